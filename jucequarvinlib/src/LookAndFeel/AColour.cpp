/*
 * Turns colour texts and names into colours and keeps two tables: the default named colours, whose
 * names are fixed by the constructor, and one table per skin, filled by ReadSkin. A text goes from
 * its XML attribute through the context's constants to ParseColour, while the lookups by name
 * parse nothing. Failures differ by route: parsing and the two-argument GetColour throw, whereas
 * the one-argument GetColour and GetSkinColour log and return kFallbackColour.
 */
#include "LookAndFeel/AColour.h"

#include "CException.h"
#include "CLog.h"
#include "LookAndFeel/StyleAttributes.h"
#include "ReadBudget.h"
#include "math/ExpressionEvaluator.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
constexpr const char* kColourSource = "jucequarvinlib/src/AColour";
}

AColour::AColour()
{
    using namespace ColourNames;
    // These are the names SetColour accepts. ALookAndFeel::ApplyColours asks for several of them,
    // so removing one of those would turn that part of the interface opaque red.
    mColours = {
        {kComboboxText, juce::Colour(0xFFFFFFFFu)},
        {kComboboxBg, juce::Colour(0xFF050505u)},
        {kPopupMenuBg, juce::Colour(0xFF2E3033u)},
        {kPopupMenuActiveBg, juce::Colour(0xFF2E3033u)},
        {kPopupMenuText, juce::Colour(0xFFBCBCD1u)},
        {kPopupMenuActiveText, juce::Colour(0xFFF7F5FFu)},
        {kScrollbarBg, kUnsetColour},
        {kScrollbarThumb, juce::Colour(0xFF6B6B6Fu)},
        {kLabelPassive, juce::Colour(0xFF7AACDEu)},
        {kLabelActiveBlue, juce::Colour(0xFFBFDFFFu)},
        {kLabelActiveOrange, juce::Colour(0xFFFF9900u)},
        {kBgDarkBlue, juce::Colour(0xFF0F1D2Au)},
        {kLumexDarkGrey, juce::Colour(0xFF1A1A1Au)},
        {kLumexGrey, juce::Colour(0xFFD1D1D1u)},
        {kLumexBlue, juce::Colour(0xFF008FF7u)},
        {kScDefaultText, juce::Colour(0xFF000000u)},
        {kScHover, kUnsetColour},
        {kWindowBg, juce::Colour(0xFF27272Du)},
        {kWindowTitleText, juce::Colour(0xFFB3B3B3u)},
        {kWindowTitleTextInactive, juce::Colour(0xFFB3B3B3u)},
        {kWindowTitleBg, juce::Colour(0xFF111015u)},
    };
}

void AColour::SetColour(const std::string& name, juce::Colour colour)
{
    const auto found = mColours.find(name);
    if (found == mColours.end())
        throw CException("Colour " + name + " not defined.", "SetColour", 76);
    found->second = colour;
}

juce::Colour AColour::GetColour(const std::string& name) const
{
    const auto found = mColours.find(name);
    if (found != mColours.end())
        return found->second;
    CLog::Log("gui", CLog::kError, "AColour:", 86, " [ GetColour ] ", "Colour ", name, " not found.");
    return kFallbackColour;
}

juce::Colour AColour::GetColour(const std::string& skin, const std::string& name) const
{
    const ColourTable& table = mSkins.at(skin);
    const auto found = table.find(name);
    if (found == table.end())
        throw CException("Colour " + name + " not found in skin " + skin, kColourSource, 97);
    return found->second;
}

juce::Colour AColour::GetSkinColour(const std::string& skin, const std::string& name) const
{
    const auto table = mSkins.find(skin);
    // Only a skin that was not stored falls back to the default table. A stored skin without the
    // name gives kFallbackColour, even if the default table has that name.
    if (table == mSkins.end())
        return GetColour(name);
    const auto found = table->second.find(name);
    if (found != table->second.end())
        return found->second;
    CLog::Log("gui", CLog::kError, "AColour:", 86, " [ GetColour ] ", "Colour ", name, " not found.");
    return kFallbackColour;
}

void AColour::ReadSkin(const xml_tools::Node* skinNode, const SStyleContext& context)
{
    const std::string skin(StyleAttributes::AttributeText(skinNode->first_attribute("name")));
    for (const auto* style = skinNode->first_node("style"); style; style = style->next_sibling())
    {
        const juce::Colour colour = GetColourFromAttribute(style->first_attribute("color"), context);
        const auto* nameAttribute = style->first_attribute("name");
        if (!nameAttribute || nameAttribute->value_size() == 0)
            throw CException("Style without name in skin " + skin, kColourSource, __LINE__);
        // The skin's table is created by its first style, so a skin without styles leaves HasSkin
        // false. A repeated name keeps the last colour, and styles stored before one that throws
        // remain.
        mSkins[skin][std::string(StyleAttributes::AttributeText(nameAttribute))] = colour;
    }
}

juce::Colour AColour::GetColourFromAttribute(const xml_tools::Attribute* attribute, const SStyleContext& context)
{
    if (!attribute)
        throw CException("Attribute color empty - should be tested before calling function", kColourSource, 179);
    return GetColourFromString(context, std::string(StyleAttributes::AttributeText(attribute)));
}

juce::Colour AColour::GetColourFromString(const SStyleContext& context, const std::string& text)
{
    // The text is tried as written first, because a constant's whole name must match before
    // ReplaceConstants rewrites parts of it.
    if (const auto found = context.mColourConstants.find(text); found != context.mColourConstants.end())
        return found->second;
    const std::string replaced = ReplaceConstants(text, context.mTextConstants);
    if (const auto found = context.mColourConstants.find(replaced); found != context.mColourConstants.end())
        return found->second;
    // The replaced text is parsed only when the original is no colour. If it fails as well, that
    // second exception is the one the caller sees.
    try
    {
        return ParseColour(text);
    }
    catch (...)
    {
        return ParseColour(replaced);
    }
}

juce::Colour AColour::ParseColour(const std::string& text)
{
    // Hex first: most colours are written so, and no colour name is six or
    // eight hex digits, so the name table is searched only for names.
    std::string_view hex = text;
    // from_chars does not accept a 0x prefix, so it is taken off first: "0xFF112233" leaves eight
    // digits, and the length tests below count only these.
    if (hex.size() >= 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X'))
        hex.remove_prefix(2);
    juce::uint32 value = 0;
    const auto parsed = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // Every character must be a hex digit: "12zz5678" is no colour.
    const bool allHex = parsed.ec == std::errc() && parsed.ptr == hex.data() + hex.size();
    if (allHex && hex.size() == 8)
        return juce::Colour(value);
    // Six digits leave the top byte zero, which would be fully transparent, so alpha is filled in:
    // "FF9900" becomes 0xFFFF9900.
    if (allHex && hex.size() == 6)
        return juce::Colour(value).withAlpha(juce::uint8(0xFF));

    // The name search reports a miss by returning the default it was given, and opaque white is
    // also a real named colour, so white is told apart by its text. Hex of another length, such as
    // "FFF", ends here too and throws.
    const juce::Colour opaqueWhite(0xFFFFFFFFu);
    const juce::Colour named = juce::Colours::findColourForName(juce::String::fromUTF8(text.c_str()), opaqueWhite);
    if (named != opaqueWhite)
        return named;
    if (text == "white")
        return opaqueWhite;
    throw CException("Attribute color malformed " + CutForMessage(text) + " (a colour name, RRGGBB or AARRGGBB in hex)",
                     kColourSource, 134);
}

juce::Colour AColour::GetMandatoryColourAttribute(const std::string& name, const xml_tools::Node* node,
                                                  const xml_tools::Node* fallback, const SStyleContext& context,
                                                  const std::string& contextText)
{
    const auto* attribute = StyleAttributes::GetAttribute(name, node, fallback);
    ThrowRequiredAttributeMissing(attribute, kColourSource, 189, name, contextText);
    return GetColourFromAttribute(attribute, context);
}

juce::Colour AColour::GetOptionalColourAttribute(const std::string& name, const xml_tools::Node* node,
                                                 const xml_tools::Node* fallback, juce::Colour defaultColour,
                                                 const SStyleContext& context)
{
    // Only an absent attribute gives the default; one that is present but malformed still throws
    // from ParseColour.
    const auto* attribute = StyleAttributes::GetAttribute(name, node, fallback);
    if (!attribute)
        return defaultColour;
    return GetColourFromAttribute(attribute, context);
}

}  // namespace Quarvin::JuceQuarvinLib
