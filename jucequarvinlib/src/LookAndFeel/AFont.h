#pragma once

#include "CSingleton.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>
#include <unordered_map>

namespace Quarvin::JuceQuarvinLib
{

// Font files of the resources' "fonts/" folder that the interface asks for.
namespace FontNames
{
inline constexpr const char* kIconFont = "fontawesome-webfont.ttf";
inline constexpr const char* kGlyphFont = "Quarvin.ttf";
// Debian's Inter ships OpenType (CFF) files.
inline constexpr const char* kTextFont = "Inter-Regular.otf";
inline constexpr const char* kTextSemiBoldFont = "Inter-SemiBold.otf";
}  // namespace FontNames

// Private-use characters of the glyph font.
namespace Glyphs
{
inline constexpr juce::juce_wchar kClose = 0xE905;
inline constexpr juce::juce_wchar kDropDown = 0xE908;
inline constexpr juce::juce_wchar kInfo = 0xE90E;
}  // namespace Glyphs

// The process-wide font service: a name is one of JUCE's placeholders or a
// file of the resources' "fonts/" folder, loaded once. Message thread only (creation is guarded).
class AFont : public CSingleton<AFont>
{
    friend class CSingleton<AFont>;

public:
    ~AFont() override = default;

    static AFont* GetInstance() { return CSingleton<AFont>::GetInstance(); }

    // Throws CException when a font file is missing or cannot be opened.
    juce::Font GetFont(const std::string& name);
    // The name a typeface was first requested under, else the typeface name.
    std::string GetRequestedName(const std::string& typefaceName) const;
    bool IsSystemTypeface(const std::string& name) const { return mAvailableNames.contains(juce::String::fromUTF8(name.c_str())); }

private:
    AFont();
    juce::Typeface::Ptr LoadFont(const std::string& name);

    std::map<std::string, juce::Font> mFonts;
    juce::StringArray mAvailableNames;
    std::unordered_map<std::string, std::string> mRequestedNames;
};

}  // namespace Quarvin::JuceQuarvinLib
