/*
 * Checks that fonts load from the resources by file name, are cached, and are refused when the
 * name is missing or leads out of the font folder. The singleton is destroyed around each test,
 * since it remembers which name first asked for a family.
 */
#include "LookAndFeel/AFont.h"

#include "CException.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin;
using namespace Quarvin::JuceQuarvinLib;

namespace
{

class Fonts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        AFont::DestroyInstance();
    }
    void TearDown() override { AFont::DestroyInstance(); }
};

TEST_F(Fonts, FileFontsLoadOnceAndRememberTheirName)
{
    AFont* fonts = AFont::GetInstance();
    const juce::Font first = fonts->GetFont(FontNames::kTextFont);
    EXPECT_EQ(first.getTypefaceName(), "Inter");
    EXPECT_FLOAT_EQ(first.getHeight(), 14.0f);
    // Goes from the family name back to the file name that first loaded it; an unknown family is
    // returned as it was given.
    EXPECT_EQ(fonts->GetRequestedName("Inter"), FontNames::kTextFont);
    // Same family from another file: the first name stays.
    fonts->GetFont(FontNames::kTextSemiBoldFont);
    EXPECT_EQ(fonts->GetRequestedName("Inter"), FontNames::kTextFont);
    EXPECT_EQ(fonts->GetFont(FontNames::kTextFont).getTypefacePtr(), first.getTypefacePtr()) << "cached";
    EXPECT_EQ(fonts->GetRequestedName("Unknown"), "Unknown");
}

TEST_F(Fonts, GlyphFontHasTheInterfaceGlyphs)
{
    const juce::Font glyphs = AFont::GetInstance()->GetFont(FontNames::kGlyphFont);
    juce::GlyphArrangement arrangement;
    for (juce::juce_wchar c : {Glyphs::kClose, Glyphs::kDropDown, Glyphs::kInfo})
    {
        arrangement.clear();
        arrangement.addLineOfText(glyphs.withHeight(40.0f), juce::String::charToString(c), 0, 40);
        juce::Path outline;
        arrangement.createPath(outline);
        // An empty outline would mean that the font has no shape for this character, so the button
        // using it would look blank.
        EXPECT_FALSE(outline.isEmpty()) << std::hex << int(c);
    }
}

TEST_F(Fonts, PlaceholdersAreSystemTypefaces)
{
    const juce::Font sans = AFont::GetInstance()->GetFont("<Sans-Serif>");
    EXPECT_EQ(sans.getTypefaceName(), "<Sans-Serif>");
    EXPECT_EQ(AFont::GetInstance()->GetRequestedName("<Sans-Serif>"), "<Sans-Serif>");
    EXPECT_THROW(AFont::GetInstance()->GetFont("<sans-serif>"), CException) << "names compare exactly";
    // Installed families are not listed: that would open every system font file.
    EXPECT_FALSE(AFont::GetInstance()->IsSystemTypeface("DejaVu Sans"));
}

TEST_F(Fonts, MissingAndEscapingNamesRaiseAndAreNotCached)
{
    AFont* fonts = AFont::GetInstance();
    // One name that does not exist, one that climbs out with ".." and one absolute path: all get
    // the same message.
    for (const char* name : {"Missing.ttf", "../fonts/Quarvin.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
    {
        try
        {
            fonts->GetFont(name);
            FAIL() << name;
        }
        catch (const CException& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind(std::string("Font ") + name + " not existing on folder fonts/", 0),
                      0u);
        }
    }
    // A failure must not be stored as a result, so the same name raises again.
    EXPECT_THROW(fonts->GetFont("Missing.ttf"), CException) << "tried again";
}

}  // namespace
