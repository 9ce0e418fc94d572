#pragma once

#include "CSingleton.h"
#include "LookAndFeel/StyleContext.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

// Names of the default named colours.
namespace ColourNames
{
inline constexpr const char* kComboboxText = "combobox-text";
inline constexpr const char* kComboboxBg = "combobox-bg";
inline constexpr const char* kPopupMenuBg = "popupmenu-bg";
inline constexpr const char* kPopupMenuActiveBg = "popupmenu-active-bg";
inline constexpr const char* kPopupMenuText = "popupmenu-text";
inline constexpr const char* kPopupMenuActiveText = "popupmenu-active-text";
inline constexpr const char* kScrollbarBg = "scrollbar-bg";
inline constexpr const char* kScrollbarThumb = "scrollbar-thumb";
inline constexpr const char* kLabelPassive = "label-passive";
inline constexpr const char* kLabelActiveBlue = "label-active-blue";
inline constexpr const char* kLabelActiveOrange = "label-active-orange";
inline constexpr const char* kBgDarkBlue = "bg-darkblue";
inline constexpr const char* kLumexDarkGrey = "lumex-darkgrey";
inline constexpr const char* kLumexGrey = "lumex-grey";
inline constexpr const char* kLumexBlue = "lumex-blue";
inline constexpr const char* kScDefaultText = "sc-default-text";
inline constexpr const char* kScHover = "sc-hover";
inline constexpr const char* kWindowBg = "window-bg";
inline constexpr const char* kWindowTitleText = "window-title-text";
inline constexpr const char* kWindowTitleTextInactive = "window-title-text-inactive";
inline constexpr const char* kWindowTitleBg = "window-title-bg";
}  // namespace ColourNames

// A colour an XML element did not give: transparent white.
inline const juce::Colour kUnsetColour(0x00FFFFFFu);
// What a failed name lookup gives: opaque red.
inline const juce::Colour kFallbackColour(0xFFFF0000u);

// The process-wide colour registry: the 21 default named colours, the colours
// of each skin, and the reader of every colour text of the GUI files.
// Message thread only (creation is guarded).
class AColour : public CSingleton<AColour>
{
    friend class CSingleton<AColour>;

public:
    using ColourTable = std::map<std::string, juce::Colour>;

    ~AColour() override = default;

    static AColour* GetInstance() { return CSingleton<AColour>::GetInstance(); }

    // Replaces a default named colour; an unknown name throws.
    void SetColour(const std::string& name, juce::Colour colour);
    // A default named colour; an unknown name logs and gives opaque red.
    juce::Colour GetColour(const std::string& name) const;
    // A colour of a skin: an unknown skin throws std::out_of_range, an
    // unknown name CException.
    juce::Colour GetColour(const std::string& skin, const std::string& name) const;
    // A colour of the skin in use: from that skin when it was read, else
    // from the default named colours; a missing name logs and gives opaque red.
    juce::Colour GetSkinColour(const std::string& skin, const std::string& name) const;

    // Stores the "style" colours of one "skin" element.
    void ReadSkin(const xml_tools::Node* skinNode, const SStyleContext& context);

    const ColourTable& GetDefaultColours() const { return mColours; }
    bool HasSkin(const std::string& skin) const { return mSkins.count(skin) != 0; }

    static juce::Colour GetColourFromAttribute(const xml_tools::Attribute* attribute, const SStyleContext& context);
    static juce::Colour GetColourFromString(const SStyleContext& context, const std::string& text);
    // "0xAARRGGBB", "AARRGGBB", "RRGGBB" (opaque) or a JUCE colour name.
    static juce::Colour ParseColour(const std::string& text);
    static juce::Colour GetMandatoryColourAttribute(const std::string& name, const xml_tools::Node* node,
                                                    const xml_tools::Node* fallback, const SStyleContext& context,
                                                    const std::string& contextText);
    static juce::Colour GetOptionalColourAttribute(const std::string& name, const xml_tools::Node* node,
                                                   const xml_tools::Node* fallback, juce::Colour defaultColour,
                                                   const SStyleContext& context);

    // Lookup of a default named colour as GetColour does it, for callers that
    // must not create the registry twice in one paint.
    static juce::Colour FindNamedColour(const std::string& name) { return GetInstance()->GetColour(name); }

private:
    AColour();

    ColourTable mColours;
    std::map<std::string, ColourTable> mSkins;
};

}  // namespace Quarvin::JuceQuarvinLib
