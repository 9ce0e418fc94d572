/*
 * Draws and edits one quadratic curve whose start level, control point and end level live in bound
 * parameters. The level and control members are a cache: a press or drag is converted from pixels
 * to model coordinates, written to the controllers, then read back by ReadValues before the
 * repaint. A change reported by the model takes the same last two steps. mSelectedPoint ties the
 * mouse methods together: the press sets it and opens the gestures, drags write through it, and
 * the release ends the gestures and clears it.
 */
#include "UICurves/Modulation/ModulationCurve.h"

#include "UICurves/Points/DraggablePoint.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "DeclarativeUI/IParamTooltipRegistrar.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

ModulationCurve::ModulationCurve(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
}

ModulationCurve::~ModulationCurve()
{
    // A drag cut short still closes its gestures.
    if (mSelectedPoint != kNone)
        for (const int index : IndicesOf(mSelectedPoint))
            if (auto* controller = ControllerAt(index))
                controller->EndEdit();
}

ModulationCurve* ModulationCurve::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto context = StyleAttributes::StyleContextOf(shared);
    const auto colour = [&](const char* attribute) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? AColour::GetColourFromAttribute(found, context) : juce::Colour();
    };
    std::vector<uint32_t> ids = record.paramIds;
    // With an empty list the single id takes its place. It lands at index 0, the start level, so
    // the other three roles have no binding and read as 0.
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    auto curve = std::make_unique<ModulationCurve>(name, shared.generator, ids);
    curve->mLineColour = colour("line-color");
    curve->mBackgroundFill = colour("background-color");
    curve->mArrowColour = colour("arrow-color");
    curve->SetClickOnMouseDown(true);
    curve->ReadValues();
    if (shared.paramTooltipRegistrar != nullptr && record.showTooltip)
        shared.paramTooltipRegistrar->RegisterParamTooltip(curve.get(), curve.get(), node, shared);
    // A value of 2 leaves the component's own popup setting untouched; 0 switches it off and other
    // values switch it on.
    if (record.tooltipPopup != 2)
        curve->SetTooltipPopup(record.tooltipPopup != 0);
    return curve.release();
}

IParameterController* ModulationCurve::ControllerAt(int index)
{
    // A role without its parameter is left alone, never written through another one.
    if (index < 0 || static_cast<std::size_t>(index) >= mBindings.size() || mBindings[static_cast<std::size_t>(index)].paramId == kNoParam)
        return nullptr;
    return mBindings[static_cast<std::size_t>(index)].controller.get();
}

// A missing controller and a non-finite value both read as 0, so the cached curve holds finite
// numbers.
float ModulationCurve::ValueAt(int index)
{
    auto* controller = ControllerAt(index);
    const float value = controller ? controller->GetValue() : 0.0f;
    return std::isfinite(value) ? value : 0.0f;
}

void ModulationCurve::Write(int index, float value)
{
    if (auto* controller = ControllerAt(index))
        controller->SetValueFromGui(false, std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f);
}

void ModulationCurve::ReadValues()
{
    mStartLevel = ValueAt(0);
    mControlX = ValueAt(1);
    mControlY = ValueAt(2);
    mEndLevel = ValueAt(3);
}

std::vector<int> ModulationCurve::IndicesOf(int handle) const
{
    switch (handle)
    {
    case kStart:
        return {0};
    case kControl:
        return {1, 2};
    case kEnd:
        return {3};
    default:
        return {};
    }
}

// The model window runs from -0.055 to 1.045 across and from 1.1 down to -0.1, which leaves a
// margin for handles at the ends. At a width of 221, x = 0 gives 0.055 * 220 / 1.1 + 0.5 = 11.5,
// so pixel 11. The clamp keeps the cast to int within range.
juce::Point<int> ModulationCurve::ToPixels(float x, float y) const
{
    const float w = static_cast<float>(getWidth() - 1);
    const float h = static_cast<float>(getHeight() - 1);
    const float px = (x - mMinX) * w / mRangeX + 0.5f;
    const float py = (mMaxY - y) * h / mRangeY + 0.5f;
    const auto toInt = [](float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0; };
    return {toInt(px), toInt(py)};
}

// The result is not clamped: a press in the margin gives values outside 0..1, such as -0.055 at
// the left edge. Write and mouseDrag limit them.
juce::Point<float> ModulationCurve::ToModel(juce::Point<float> mouse) const
{
    const float w = static_cast<float>(std::max(getWidth(), 1));
    const float h = static_cast<float>(std::max(getHeight(), 1));
    return {mMinX + mouse.x * mRangeX / w, mMaxY - mouse.y * mRangeY / h};
}

// Distances stay squared, so kReach of 0.02 means about 0.14 model units. The strict comparison
// settles ties in the order start, control, end.
int ModulationCurve::HandleAt(juce::Point<float> model) const
{
    const auto distance = [&](float x, float y) {
        return (model.x - x) * (model.x - x) + (model.y - y) * (model.y - y);
    };
    int best = kStart;
    float nearest = distance(0.0f, mStartLevel);
    if (const float d = distance(mControlX, mControlY); d < nearest)
    {
        best = kControl;
        nearest = d;
    }
    if (const float d = distance(1.0f, mEndLevel); d < nearest)
    {
        best = kEnd;
        nearest = d;
    }
    return nearest > kReach ? kNone : best;
}

void ModulationCurve::mouseDown(const juce::MouseEvent& e)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    const auto model = ToModel(e.position);
    mSelectedPoint = HandleAt(model);
    if (mSelectedPoint == kNone)
    {
        SmartComponent::mouseDown(e);
        return;
    }
    // The gestures open before the first write, so that the jump to the click belongs to the same
    // edit as the drag that follows.
    for (const int index : IndicesOf(mSelectedPoint))
        if (auto* controller = ControllerAt(index))
            controller->BeginEdit();
    // Start value and start position are equal for the level, so they cancel in mouseDrag and y
    // follows the pointer. For the two end handles x is fixed at 0 or 1 and is not written.
    mDragStartValueX = mSelectedPoint == kStart ? 0.0f : mSelectedPoint == kControl ? model.x : 1.0f;
    mDragStartValueY = model.y;
    mDragStartX = model.x;
    mDragStartY = model.y;
    // The handle jumps to the click, within the curve's range.
    switch (mSelectedPoint)
    {
    case kStart:
        Write(0, model.y);
        break;
    case kControl:
        Write(1, model.x);
        Write(2, model.y);
        break;
    default:
        Write(3, model.y);
        break;
    }
    // Reading back shows what the controllers hold after the write, not the raw mouse position.
    ReadValues();
    repaint();
    SmartComponent::mouseDown(e);
}

void ModulationCurve::mouseDrag(const juce::MouseEvent& e)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    if (mSelectedPoint == kNone)
    {
        SmartComponent::mouseDrag(e);
        return;
    }
    const auto model = ToModel(e.position);
    const float x = std::clamp(model.x + mDragStartValueX - mDragStartX, 0.0f, 1.0f);
    const float y = std::clamp(model.y + mDragStartValueY - mDragStartY, 0.0f, 1.0f);
    switch (mSelectedPoint)
    {
    case kStart:
        Write(0, y);
        break;
    case kControl:
        Write(1, x);
        Write(2, y);
        break;
    default:
        Write(3, y);
        break;
    }
    ReadValues();
    repaint();
    SmartComponent::mouseDrag(e);
}

void ModulationCurve::mouseUp(const juce::MouseEvent& e)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    mDragStartX = 0.0f;
    mDragStartY = 0.0f;
    if (mSelectedPoint != kNone)
    {
        for (const int index : IndicesOf(mSelectedPoint))
            if (auto* controller = ControllerAt(index))
                controller->EndEdit();
        mSelectedPoint = kNone;
    }
    SmartComponent::mouseUp(e);
}

// The id is ignored: all four values are read again, whichever parameter changed.
void ModulationCurve::UpdateViewFromModel(uint32_t)
{
    ReadValues();
    repaint();
}

void ModulationCurve::PaintSmartComponent(juce::Graphics& g)
{
    const float h = static_cast<float>(getHeight());
    g.setColour(mBackgroundFill);
    g.fillRect(getLocalBounds());
    g.setColour(mArrowColour);
    const auto arrow = [&](juce::Point<int> from, juce::Point<int> to) {
        juce::Path path;
        path.addArrow(juce::Line<float>(from.toFloat(), to.toFloat()), 0.01f * h, 0.04f * h, 0.08f * h);
        g.fillPath(path);
    };
    arrow(ToPixels(0.0f, 0.0f), ToPixels(0.0f, 1.0f));
    arrow(ToPixels(0.0f, 0.5f), ToPixels(1.0f, 0.5f));
    g.setColour(mLineColour);
    // Sizes scale with the height: at 250 pixels a handle is a circle of 10, shifted by its radius
    // of 5 to sit on the centre.
    const float d = 0.04f * h;
    for (const auto centre : {ToPixels(0.0f, mStartLevel), ToPixels(1.0f, mEndLevel), ToPixels(mControlX, mControlY)})
        g.fillEllipse(static_cast<float>(centre.x) - 0.02f * h, static_cast<float>(centre.y) - 0.02f * h, d, d);
    juce::Path curve;
    curve.startNewSubPath(ToPixels(0.0f, mStartLevel).toFloat());
    curve.quadraticTo(ToPixels(mControlX, mControlY).toFloat(), ToPixels(1.0f, mEndLevel).toFloat());
    g.strokePath(curve, juce::PathStrokeType(0.01f * h, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

}  // namespace Quarvin::JuceQuarvinLib
