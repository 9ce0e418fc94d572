/*
 * Supplies what the list controls share: reading their style from XML, splitting a width into
 * columns, parsing colours sent to slots, and picking fonts and sort glyphs. The functions keep no
 * state of their own. Column ratios and padding are fractions of the width, so the layout has to
 * be recomputed whenever the width changes.
 */
#include "UIControls/Lists/ResultListStyle.h"

#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CLog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Controls
{

void ReadResultListStyle(SResultListInfos& infos, const xml_tools::Node* node, const std::string& context,
                         const SShared& shared)
{
    const SStyleContext styleContext = StyleAttributes::StyleContextOf(shared);
    const xml_tools::Node* style = StyleAttributes::GetPredefinedStyle(node, styleContext);
    // Starts from the defaults, so nothing from an earlier read survives; displayTitle relies on
    // this when its attribute is absent.
    infos = SResultListInfos{};
    const auto colour = [&](const char* name) {
        return AColour::GetMandatoryColourAttribute(name, node, style, styleContext, context);
    };
    const auto text = [&](const char* name) {
        return UIBuilderUtils::GetMandatoryAttributeString(context, name, node, style, shared);
    };
    const auto number = [&](const char* name) {
        return UIBuilderUtils::GetMandatoryAttributeFloat(context, name, node, style, shared.numericConstants);
    };
    infos.titleColour = colour("title-color");
    infos.headerColour = colour("header-color");
    infos.barColour = colour("bar-color");
    infos.font = text("font");
    // Falls back to infos.font, so the font has to be read before this line.
    infos.titleFont = UIBuilderUtils::GetAttributeString("font-title", node, style, infos.font, shared);
    infos.titleFontSize = number("fontsize-title");
    infos.fontSize = number("fontsize");
    infos.scrollbarWidth = number("scrollbar-width");
    infos.rowHeight = number("row-height");
    infos.bgHoverColour = colour("bg-hover-color");
    infos.bgActiveColour = colour("bg-active-color");
    infos.textHoverColour = colour("text-hover-color");
    infos.textActiveColour = colour("text-active-color");
    infos.textGreyColour = colour("text-color-grey");
    infos.paddingX = StyleAttributes::GetAttributeFloat("padding-x", node, style, styleContext, 0.0f,
                                                        std::numeric_limits<float>::max());
    infos.nonClickableIcon = UIBuilderUtils::GetAttributeString("non-clickable-icon", node, style, "", shared);
    // Read from the element only: a style never hides a list's title line.
    if (const auto* display = UIBuilderUtils::GetAttribute("display-title", node, nullptr))
        infos.displayTitle = xml_tools::GetBoolAttribute(display, UIBuilderUtils::NodeName(node));
}

// Places columns left to right inside the padding, dropping fractions. Width 400 with paddingX
// 0.125 gives pad 50 and usable 300; ratios 0.25 and 0.75 become 75 pixels at x 50 and 225 at x
// 125. An indentRatio of 0.0625 on the first moves its text by 18 to x 68 and leaves 57 for it.
// Pixels lost to rounding stay free on the right.
void LayoutResultListColumns(std::vector<SResultListColumn>& columns, int width, float paddingX)
{
    const int pad = static_cast<int>(width * paddingX);
    const int usable = width - 2 * pad;
    int x = pad;
    for (auto& column : columns)
    {
        const int w = static_cast<int>(column.widthRatio * usable);
        const int indent = static_cast<int>(column.indentRatio * usable);
        column.x = x;
        column.width = w;
        column.textX = x + indent;
        column.textWidth = w - indent;
        x += w;
    }
}

// Reads hex digits as ARGB after optional blanks and an optional 0x, and stops at the first other
// character. Alpha has to be written out: "FFFF0000" is opaque red, while "FF0000" has alpha 0.
// Text without a leading hex digit, such as "#FF0000", gives transparent white.
juce::Colour ParseListSlotColour(const std::string& text)
{
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    // The prefix is skipped only if a hex digit follows; a bare "0x" is read as the digit 0.
    if (text.size() >= pos + 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X') &&
        pos + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[pos + 2])))
        pos += 2;
    if (pos >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[pos])))
        return juce::Colours::transparentWhite;
    uint64_t value = 0;
    for (; pos < text.size() && std::isxdigit(static_cast<unsigned char>(text[pos])); ++pos)
    {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos])));
        // Only the low 32 bits count; older digits shift out.
        value = ((value << 4) | static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10)) & 0xFFFFFFFFull;
    }
    return juce::Colour(static_cast<uint32_t>(value));
}

juce::Font ListFont(const std::string& name, float height)
{
    // Heights come from a ratio times a width, so a zero width gives 0, which is raised to 1. NaN
    // needs the separate test because clamp would let it through.
    const float safeHeight = std::isfinite(height) ? std::clamp(height, 1.0f, 10000.0f) : 1.0f;
    try
    {
        return AFont::GetInstance()->GetFont(name).withHeight(safeHeight);
    }
    catch (const std::exception& e)
    {
        // A failed font lookup is logged and replaced by JUCE's default font at the same height,
        // so painting goes on.
        CLog::Log("gui", CLog::kError, "ResultList font: ", e.what());
        return juce::Font(safeHeight);
    }
}

// Only 1 selects the first glyph; every other value, 0 included, gets the second.
const char* SortGlyph(uint8_t order)
{
    return order == 1 ? "\xEF\x83\x98" : "\xEF\x83\x97";
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
