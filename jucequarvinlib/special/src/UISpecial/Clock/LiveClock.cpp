/*
 * Draws the clock from a history of angles, not from the parameter itself. A parameter update
 * pushes the controller's value into mHistory and asks for a repaint; the paint then reads the
 * stored angles, of which the front one is the hand and the rest form the trail.
 */
#include "UISpecial/Clock/LiveClock.h"

#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/ParametersAttributes.h"

#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

using namespace DeclarativeUI;

LiveClock::LiveClock(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

LiveClock::~LiveClock() = default;

LiveClock* LiveClock::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // The single id wins; the first of the id list is used when there is no single one.
    const uint32_t id = record.paramId != kNoParam || record.paramIds.empty() ? record.paramId : record.paramIds.front();
    return std::make_unique<LiveClock>(name, shared.generator, id).release();
}

void LiveClock::UpdateViewFromModel(uint32_t)
{
    IParameterController* controller = GetParameterController(kNoParam);
    // Without a controller the history stays as it was.
    if (controller == nullptr)
        return;
    mHistory.Push(controller->GetValue());
    repaint();
}

void LiveClock::PaintSmartComponent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.setColour(mBackgroundColour);
    g.fillEllipse(0.0f, 0.0f, w, h);
    // The twelve o'clock mark, a darker shade of the face.
    const auto dim = [](juce::uint8 c) { return static_cast<juce::uint8>(static_cast<float>(c) * 0.71428573f); };
    g.setColour(juce::Colour(dim(mBackgroundColour.getRed()), dim(mBackgroundColour.getGreen()),
                             dim(mBackgroundColour.getBlue()), mBackgroundColour.getAlpha()));
    g.drawLine(w / 2.0f, 1.0f, w / 2.0f, h / 2.0f, 0.11f * w);
    const auto& angles = mHistory.Angles();
    // Until the first update there is a face and its mark, but no hand.
    if (angles.empty())
        return;
    const juce::Colour foreground(GetForegroundColour());
    const int n = static_cast<int>(angles.size());
    // The oldest wedge comes first, so newer ones paint over it. With n = 3, i = 1 joins angles 2
    // and 1 at a third of the alpha and i = 2 joins angles 1 and 0 at two thirds; a lone angle
    // leaves no trail.
    for (int i = 1; i < n; ++i)
    {
        juce::Path segment;
        segment.addPieSegment(0.1f * w, 0.1f * w, 0.8f * w, h - 0.2f * w, angles[static_cast<std::size_t>(n - i)],
                              angles[static_cast<std::size_t>(n - i - 1)], 0.0f);
        g.setColour(foreground.withAlpha(static_cast<juce::uint8>(
            ClockHistory::TrailAlpha(foreground.getAlpha(), i, n))));
        g.fillPath(segment);
    }
    const float a = angles.front();
    g.setColour(foreground);
    // At angle 0 the tip lies at (w/2, 0.1w); a quarter turn puts it at (0.9w, h/2).
    g.drawLine(w / 2.0f, h / 2.0f, w / 2.0f + 0.4f * w * std::sin(a), h / 2.0f + (0.1f * w - h / 2.0f) * std::cos(a),
               0.11f * w);
}

const AttributesMap& LiveClock::GetAttributesMap() const
{
    static const AttributesMap map("liveclock", SmartComponent::GetAttributesMap());
    return map;
}

}  // namespace Quarvin::JuceQuarvinLib::Special
