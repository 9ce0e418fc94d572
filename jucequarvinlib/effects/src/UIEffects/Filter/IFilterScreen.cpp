#include "UIEffects/Filter/IFilterScreen.h"

#include "UIEffects/Model/FilterResponse.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace Utils = UIBuilderUtils;

IFilterScreen::IFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& ids, const std::vector<std::string>& names)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    SetOpenGLRendered(true);
    for (std::size_t i = 0; i < ids.size() && i < names.size(); ++i)
    {
        const uint32_t id = ids[i];
        if (names[i] == "Cutoff")
            mCutoffId = id;
        else if (names[i] == "Resonance")
            mResonanceId = id;
        else if (names[i] == "Cutoff_Cont")
            mCutoffContId = id;
        else if (names[i] == "Resonance_Cont")
            mResonanceContId = id;
    }
    const auto copy = [this](uint32_t preferred, uint32_t fallback, MappingTools::PotardMappingVariant& out) {
        const uint32_t id = preferred != kNoParam ? preferred : fallback;
        if (id == kNoParam)
            return;
        if (auto* controller = GetParameterController(id))
            out = controller->GetMapping();
    };
    copy(mCutoffContId, mCutoffId, mCutoffMapping);
    copy(mResonanceContId, mResonanceId, mResonanceMapping);
}

IFilterScreen::~IFilterScreen() = default;

void IFilterScreen::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    if (const auto* found = Utils::GetAttribute("draw-shadows", node, style))
        mDrawShadows = xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), shared.numericConstants);
    if (const auto* found = Utils::GetAttribute("draw-glow", node, style))
        mDrawGlow = xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), shared.numericConstants);
    const auto low = static_cast<float>(Utils::GetAttributeDouble("dB-scale-min", node, style, -80.0,
                                                                  shared.numericConstants, 3.4028235e38));
    const auto high = static_cast<float>(Utils::GetAttributeDouble("dB-scale-max", node, style, 60.0,
                                                                   shared.numericConstants, 3.4028235e38));
    // An upper end at or below the lower one keeps the default scale.
    if (std::isfinite(low) && std::isfinite(high) && high > low)
    {
        mDbMin = low;
        mDbMax = high;
    }
}

float IFilterScreen::MappedValue(const MappingTools::PotardMappingVariant& mapping, float position)
{
    return mapping.PositionToValue(std::isfinite(position) ? std::clamp(position, 0.0f, 1.0f) : 0.0f);
}

float IFilterScreen::NormalizedValue(uint32_t id)
{
    auto* controller = GetParameterController(id);
    return controller ? controller->GetValue() : 0.0f;
}

float IFilterScreen::ResonancePosition() const
{
    const float p = mResonanceMapping.ValueToPosition(mResonance);
    return std::isfinite(p) ? std::clamp(p, 0.0f, 1.0f) : 0.0f;
}

void IFilterScreen::UpdateViewFromModel(uint32_t paramId)
{
    try
    {
        const uint32_t id = paramId;
        bool changed = false;
        if (id == kNoParam)
            return;
        if (id == mCutoffId)
        {
            const float value = MappedValue(mCutoffMapping, NormalizedValue(paramId));
            changed = value != mCutoff;
            mCutoff = value;
        }
        else if (id == mResonanceId)
        {
            const float value = MappedValue(mResonanceMapping, NormalizedValue(paramId));
            changed = value != mResonance;
            mResonance = value;
        }
        else if (id == mCutoffContId || id == mResonanceContId)
            return;
        else
            UpdateFilterParam(paramId, changed);
        if (changed)
        {
            mCurveDirty = true;
            repaint();
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "FilterScreen [ UpdateViewFromModel ] ", e.what());
    }
}

void IFilterScreen::UpdateAfterChildrenLoading()
{
    for (std::size_t i = 0; i < GetBindingCount(); ++i)
        UpdateViewFromModel(GetParamIdFromIdx(static_cast<int32_t>(i)));
    mCurveDirty = true;
}

void IFilterScreen::UpdateLayout()
{
    mFrequencies = Filters::SampleFrequencies(2 * std::max(0, getWidth()));
    mCurveDirty = true;
    repaint();
}

const std::vector<juce::Point<float>>& IFilterScreen::Curve()
{
    if (!mCurveDirty)
        return mCurve;
    ComputeResponseDb(mFrequencies, mDb);
    const float h = static_cast<float>(getHeight());
    mCurve.resize(mDb.size());
    for (std::size_t i = 0; i < mDb.size(); ++i)
    {
        const float db = mDb[i];
        float y = 0.0f;
        if (db < mDbMin || (std::isnan(db)))
            y = -10.0f;
        else if (db > mDbMax)
            y = h + 10.0f;
        else
            y = h * std::clamp((db - mDbMin) / (mDbMax - mDbMin), 0.0f, 1.0f);
        mCurve[i] = {static_cast<float>(i), y};
    }
    mCurveDirty = false;
    return mCurve;
}

bool IFilterScreen::EditsDisabled() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return true;
    return false;
}

void IFilterScreen::mouseDown(const juce::MouseEvent& event)
{
    mPress = event.getMouseDownPosition();
    mDrag.Begin(mPress.x, mPress.y);
    event.source.enableUnboundedMouseMovement(true);
}

void IFilterScreen::mouseDrag(const juce::MouseEvent& event)
{
    try
    {
        if (EditsDisabled())
            return;
        const juce::Point<int> at = event.getPosition();
        const DragLock::Step step = mDrag.Move(at.x, at.y);
        if (step.axis == DragLock::Axis::None)
            return;
        const uint32_t id =
            step.axis == DragLock::Axis::Horizontal ? GetHorizontalDragParamId() : GetVerticalDragParamId();
        // An axis without its parameter is left alone.
        if (id == kNoParam || !GetParameterController(id))
            return;
        const float value = NormalizedValue(id) + step.delta;
        SetValue(id, true, std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f));
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "FilterScreen [ mouseDrag ] ", e.what());
    }
}

void IFilterScreen::mouseUp(const juce::MouseEvent& event)
{
    mDrag.End();
    event.source.enableUnboundedMouseMovement(false);
    // The pointer comes back where the drag began.
    juce::Desktop::setMousePosition(localPointToGlobal(mPress));
}

void IFilterScreen::PaintSmartComponent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (w <= 0.0f || h <= 0.0f)
        return;
    const std::vector<juce::Point<float>>& curve = Curve();
    const juce::Colour fg(GetForegroundColour());
    // Drawing units are half pixels across; y grows upwards.
    const auto toPixel = [h](juce::Point<float> p) { return juce::Point<float>(p.x * 0.5f, h - p.y); };
    const float zero = h * std::clamp((0.0f - mDbMin) / (mDbMax - mDbMin), 0.0f, 1.0f);
    g.setColour(juce::Colour(GetBackgroundColour()));
    g.fillRect(0.0f, h - zero, w, 1.0f);
    if (curve.empty())
        return;
    juce::Path line;
    line.startNewSubPath(toPixel(curve.front()));
    for (std::size_t i = 1; i < curve.size(); ++i)
        line.lineTo(toPixel(curve[i]));
    juce::Path fill(line);
    fill.lineTo(w, h);
    fill.lineTo(0.0f, h);
    fill.closeSubPath();
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(juce::Rectangle<int>(0, 0, getWidth(), static_cast<int>(std::ceil(0.85f * h))));
        g.setGradientFill(juce::ColourGradient(fg.withMultipliedAlpha(0.4f), 0.0f, 0.0f, fg.withAlpha(0.0f), 0.0f,
                                               0.85f * h, false));
        g.fillPath(fill);
    }
    const float s = GetGlobalScale();
    if (mDrawGlow)
    {
        // A wide faint stroke under the curve stands in for the blur.
        for (int pass = 3; pass >= 1; --pass)
        {
            g.setColour(fg.withMultipliedAlpha(0.08f));
            g.strokePath(line, juce::PathStrokeType(4.0f * s * static_cast<float>(pass) * 2.0f,
                                                    juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }
    g.setColour(fg);
    g.strokePath(line, juce::PathStrokeType(2.0f * s, juce::PathStrokeType::curved));
    if (mDrawShadows)
    {
        const juce::Colour dark = juce::Colours::black.withAlpha(0.6f);
        const float side = 30.0f * s, band = 30.0f * s;
        g.setGradientFill(juce::ColourGradient(dark, 0.0f, 0.0f, dark.withAlpha(0.0f), side, 0.0f, false));
        g.fillRect(0.0f, 0.0f, side, h);
        g.setGradientFill(juce::ColourGradient(dark, w, 0.0f, dark.withAlpha(0.0f), w - side, 0.0f, false));
        g.fillRect(w - side, 0.0f, side, h);
        g.setGradientFill(juce::ColourGradient(dark, 0.0f, 0.0f, dark.withAlpha(0.0f), 0.0f, band, false));
        g.fillRect(0.0f, 0.0f, w, band);
        g.setGradientFill(juce::ColourGradient(dark, 0.0f, h, dark.withAlpha(0.0f), 0.0f, h - band, false));
        g.fillRect(0.0f, h - band, w, band);
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
