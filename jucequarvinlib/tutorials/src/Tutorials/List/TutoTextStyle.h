#pragma once
// The ten tutorial text styles ("title" ... "maintitle") as the tutorial
// list and the text display read them from their elements' children.

#include "DeclarativeXml/SShared.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <string>

namespace Quarvin::JuceQuarvinLib::Tutorials
{

struct TutoTextStyle
{
    juce::Font font;
    float fontSize = 26.0f;
    uint32_t textColour = 0xFFFFFFFFu;
    float textY = 8.0f;
    float textX = 0.0f;
};

using TutoTextStyles = std::array<TutoTextStyle, 10>;

// Each child named after a style sets it; its five attributes ("font",
// "fontsize", "text-color", "text-y" and, with readTextX, "text-x") are
// required, the child's predefined style standing in for missing ones.
TutoTextStyles ReadTextStyles(xml_tools::Node* node, SShared& shared, bool readTextX);

// The height of a text laid out left-justified (or justified) at a width.
float MeasureTextHeight(const std::string& text, const juce::Font& font, float width,
                        juce::Justification justification = juce::Justification::left);

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
