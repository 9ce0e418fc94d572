/*
 * Builds a table of text styles from the children of a tutorial element, with the style number as
 * index, and measures how high a wrapped text becomes. The text display keeps the table from its
 * creation on and later gives a style's font, scaled, to MeasureTextHeight to size each block.
 */
#include "Tutorials/List/TutoTextStyle.h"

#include "Tutorials/TutorialModel.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "LookAndFeel/StyleAttributes.h"

#include <limits>

namespace Quarvin::JuceQuarvinLib::Tutorials
{

TutoTextStyles ReadTextStyles(xml_tools::Node* node, SShared& shared, bool readTextX)
{
    namespace Utils = UIBuilderUtils;
    TutoTextStyles styles;
    for (int32_t index = 0; index < kTextStyleCount; ++index)
    {
        const std::string name = TextStyleName(index);
        auto* child = node ? node->first_node(name.c_str()) : nullptr;
        // A style without a child keeps the defaults of TutoTextStyle, and a null node leaves the
        // whole table at them.
        if (!child)
            continue;
        const xml_tools::Node* style = Utils::GetPredefinedStyle(child, shared);
        auto& s = styles[static_cast<std::size_t>(index)];
        const std::string font = Utils::GetMandatoryAttributeString(name, "font", child, style, shared);
        const auto integer = [&](const char* attribute) {
            return static_cast<float>(
                Utils::GetMandatoryAttributeInt(name, attribute, child, style, shared.numericConstants,
                                                std::numeric_limits<int32_t>::max()));
        };
        s.fontSize = integer("fontsize");
        // The colour getter below would quietly fall back to the default, so the attribute's
        // presence is checked first to make it required like the others.
        if (!Utils::GetAttribute("text-color", child, style))
            ThrowAttributeMissing(__FILE__, __LINE__, "text-color", name);
        s.textColour = AColour::GetOptionalColourAttribute("text-color", child, style, juce::Colour(s.textColour),
                                                           StyleAttributes::StyleContextOf(shared))
                           .getARGB();
        s.textY = integer("text-y");
        if (readTextX)
            s.textX = integer("text-x");
        s.font = AFont::GetInstance()->GetFont(font);
    }
    return styles;
}

float MeasureTextHeight(const std::string& text, const juce::Font& font, float width,
                        juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(font, juce::String::fromUTF8(text.c_str()), 0.0f, 0.0f, width, justification, 0.0f);
    // The range 0, -1 takes in all glyphs, and true counts white space as well.
    return glyphs.getBoundingBox(0, -1, true).getHeight();
}

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
