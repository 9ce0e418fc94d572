/*
 * Draws a waveform that follows bound parameters. Create collects the parameter ids with their
 * role names, and UpdateViewFromModel uses the role to decide whether a new value changes the
 * shape or the phase, then asks for a repaint. Painting recomputes the samples from these two
 * fields each time, so no curve is cached. The height at load serves as the reference for the
 * stroke width.
 */
#include "UISamples/Display/WaveformDisplay.h"

#include "UISamples/Display/WaveShapes.h"

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include <cmath>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Samples
{
using namespace DeclarativeUI;

WaveformDisplay::WaveformDisplay(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& ids, const std::vector<std::string>& names)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    if (ids.size() != names.size())
        throw std::runtime_error("The lists of param id and param name must have the same size");
    // If an id occurs twice, the later name replaces the earlier one.
    for (std::size_t i = 0; i < ids.size(); ++i)
        mRoles[ids[i]] = names[i];
}

WaveformDisplay* WaveformDisplay::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    std::vector<std::string> names = record.paramNames;
    // A node bound to a single parameter may fill only the single fields of the record; it is
    // turned into lists of one entry.
    if (ids.empty() && record.paramId != IViewControlled::kNoParam)
    {
        ids.push_back(record.paramId);
        names.push_back(record.paramName);
    }
    auto display = std::make_unique<WaveformDisplay>(name, shared.generator, ids, names);
    // Read from the element itself; a predefined style does not apply here.
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    if (const auto* attribute = UIBuilderUtils::GetAttribute("wave-color", node))
        display->mWaveColour = AColour::GetColourFromAttribute(attribute, context);
    if (const auto* attribute = UIBuilderUtils::GetAttribute("centered", node))
        display->mCentered =
            xml_tools::ParseBool(UIBuilderUtils::AttributeText(attribute), UIBuilderUtils::NodeName(node), "centered");
    if (const auto* attribute = UIBuilderUtils::GetAttribute("axis-color", node))
        display->mAxisColour = AColour::GetColourFromAttribute(attribute, context);
    return display.release();
}

void WaveformDisplay::UpdateAfterChildrenLoading()
{
    // Must be recorded before any later zoom, since StrokeScale compares the current height with
    // it.
    mReferenceHeight = getHeight();
    UpdateLayout();
}

void WaveformDisplay::UpdateViewFromModel(uint32_t paramId)
{
    // Ids without a role are ignored. A known id with another role name changes neither field but
    // still repaints.
    const auto role = mRoles.find(paramId);
    if (role == mRoles.end())
        return;
    IParameterController* controller = GetParameterController(paramId);
    if (controller == nullptr)
        return;
    const float value = controller->GetValue();
    if (role->second == "WaveForm")
        mShape = WaveShapes::ShapeOfValue(value);
    else if (role->second == "Phase")
        mPhase = std::isfinite(value) ? value : 0.0f;
    repaint();
}

float WaveformDisplay::StrokeScale() const
{
    // Without a height at load time the stroke keeps its unscaled width.
    return mReferenceHeight > 0 ? float(getHeight()) / float(mReferenceHeight) : 1.0f;
}

void WaveformDisplay::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    // Restores the graphics state on every way out, including the early return below.
    juce::Graphics::ScopedSaveState state(g);
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(mAxisColour);
    if (w > 0)
        g.fillRect(0, h / 2, w, 1);
    if (mCentered && h > 0)
        g.fillRect(w / 2, 0, 1, h);
    // An undrawable shape or a zero width gives no samples, and then only the axes appear.
    const std::vector<float> samples = WaveShapes::Samples(mShape, mPhase, mCentered, w);
    if (samples.empty())
        return;
    const float peak = WaveShapes::Peak(samples);
    juce::Path path;
    // The path starts outside the left edge, where the climb from the bottom stays out of sight,
    // and then runs level into column 0 at the first sample's row.
    path.startNewSubPath(-100.0f, float(h));
    path.lineTo(-50.0f, WaveShapes::Row(samples.front(), h, peak));
    for (int i = 0; i < w; ++i)
        path.lineTo(float(i), WaveShapes::Row(samples[std::size_t(i)], h, peak));
    const float scale = StrokeScale();
    // The stroke comes before the path is closed; otherwise the right and bottom edges of the fill
    // area would glow as well.
    ALookAndFeel::GetInstance()->StrokeGlowingPath(g, path, mWaveColour, 6.0f * scale, 32.0f * scale);
    path.lineTo(float(w), float(h));
    path.closeSubPath();
    // Alpha 0x26 is 38 of 255, about 15 percent, so the axes stay visible through the fill.
    g.setColour(mWaveColour.withAlpha(uint8_t(0x26)));
    g.fillPath(path);
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
