/*
 * Builds the two kinds of cable socket from their XML nodes and paints them. Each Create reads the
 * attributes into a socket held by a unique_ptr, then releases it to the caller, so a throw on the
 * way frees it. Both paint methods hand their size and own hue to the shared PaintRing, which
 * follows the shown and highlighted flags.
 */
#include "UIEffects/Cables/StackableCableSockets.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"

#include <algorithm>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Effects
{

void IStackableCableIO::PaintRing(juce::Graphics& g, int width, int height, float hue) const
{
    if (!shown)
        return;
    const float m = static_cast<float>(std::min(width, height));
    const float third = m * (1.0f / 3.0f);
    // The ring's box is two thirds of the shorter side, centred: at 40 x 30, m is 30 and the box
    // starts at (10, 5) with side 20. The integer halves put an odd size's centre on the lower
    // whole pixel.
    const juce::Rectangle<float> square(static_cast<float>(width / 2) - third, static_cast<float>(height / 2) - third,
                                        m * (2.0f / 3.0f), m * (2.0f / 3.0f));
    juce::Colour colour(hue, 1.0f, 1.0f, static_cast<juce::uint8>(153));
    if (highlighted)
        colour = colour.interpolatedWith(juce::Colours::white, 0.4f);
    g.setColour(colour);
    g.drawEllipse(square, (highlighted ? 0.12f : 0.08f) * m);
}

StackableCableInput* StackableCableInput::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto socket = std::make_unique<StackableCableInput>(name);
    const std::vector<uint32_t> ids = ReadAttributes(*socket, node, name, shared);
    // Checked before ids[1] is read below.
    if (ids.size() < 2)
        throw CException("[" + name + "] A stackable cable input needs two parameters.", "StackableCableInput",
                         __LINE__);
    socket->secondParameterId = ids[1];
    return socket.release();
}

void StackableCableInput::PaintSmartComponent(juce::Graphics& g)
{
    PaintRing(g, getWidth(), getHeight(), 0.0f);
}

StackableCableOutput* StackableCableOutput::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const std::string target = ReadTarget(node, name, shared);
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    // Without a stack-max attribute the output takes a single cable.
    int stackMax = 1;
    if (const auto* max = UIBuilderUtils::GetAttribute("stack-max", node, style))
        stackMax = UIBuilderUtils::ConvertEvaluated<int32_t>(
            UIBuilderUtils::EvaluateAttribute(max, shared.numericConstants), "stack-max");
    auto socket = std::make_unique<StackableCableOutput>(name, target, stackMax);
    socket->cableColour = ReadColour(node, shared);
    return socket.release();
}

void StackableCableOutput::PaintSmartComponent(juce::Graphics& g)
{
    PaintRing(g, getWidth(), getHeight(), 0.36f);
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
