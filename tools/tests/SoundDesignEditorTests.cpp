// The sound-design window through the bundle: the demo's sound-design mode
// file puts "Open Sound Design Window " in the preset toolbar's settings
// menu; the window opens, and choosing a factory pack validates it: the
// factory packs list no result and the information bar gives the verdict.

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

// The file's own names: its unity batch holds other test files.
namespace SoundDesignEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;
namespace fs = std::filesystem;

// Editor coordinates: the BROWSER button and the settings button of the browser page's toolbar.
const juce::Point<int> kBrowserButton{518, 77};
const juce::Point<int> kSettingsButton{721, 113};

// The X window of that title, or an empty text.
juce::String FindWindowNamed(const juce::String& title)
{
    juce::ChildProcess search;
    if (!search.start(juce::StringArray{"xdotool", "search", "--name", title}))
        return {};
    const juce::String out = search.readAllProcessOutput().trim();
    return out.upToFirstOccurrenceOf("\n", false, false).trim();
}

class SoundDesignEditorTest : public DataHomeEditorTest
{
protected:
    void PrepareDataHome() override
    {
        const fs::path folder = DataHomePath() / "Quarvin";
        fs::create_directories(folder);
        fs::copy_file(fs::path(SOLVANE_TEST_DIR).parent_path().parent_path() / "resources" / "authoring" /
                          "sounddesignmode.txt",
                      folder / "sounddesignmode.txt");
    }
    void Snapshot(const juce::String& windowId, const char* name)
    {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(static_cast<unsigned long>(windowId.getLargeIntValue()),
                                  juce::File(folder).getChildFile(name), error);
        }
    }
    // Non-background pixels of the validation page's left half (errors) and right half (warnings).
    int ResultPixels(const juce::String& windowId, int width, int height)
    {
        const unsigned long id = static_cast<unsigned long>(windowId.getLargeIntValue());
        int count = 0;
        for (int y = height / 8; y < height * 7 / 8; y += 4)
            for (int x = 60; x < width - 10; x += 4)
            {
                juce::Colour colour;
                if (ReadWindowPixel(id, x, y, colour) && colour.getARGB() != 0xFF27272Du &&
                    colour.getARGB() != 0xFF1B1B20u)
                    ++count;
            }
        return count;
    }
    // Light pixels of the information bar's text (the window's bottom row).
    int BarTextPixels(const juce::String& windowId, int width, int height)
    {
        const unsigned long id = static_cast<unsigned long>(windowId.getLargeIntValue());
        int count = 0;
        for (int y = height - 24; y < height - 4; y += 2)
            for (int x = 10; x < width - 10; x += 2)
            {
                juce::Colour colour;
                if (ReadWindowPixel(id, x, y, colour) && colour.getBrightness() > 0.7f)
                    ++count;
            }
        return count;
    }
};

TEST_F(SoundDesignEditorTest, TheSettingsMenuOpensTheWindowAndAFactoryPackIsValidated)
{
    OpenFocused();
    ClickAt(kBrowserButton, 100, 800);
    ClickAt(kSettingsButton, 100, 500);
    // The window's entry is the menu's last.
    ASSERT_TRUE(Xdotool({"key", "Up"}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    juce::String designer;
    for (int tries = 0; tries < 40 && designer.isEmpty(); ++tries)
    {
        PumpMessages(100);
        designer = FindWindowNamed("Sound Design Manager");
    }
    ASSERT_TRUE(designer.isNotEmpty()) << "the sound-design window did not open";
    PumpMessages(500);
    Snapshot(designer, "sound-design-open.png");

    // 1280 x 800 screen: the window is 480 x 700; its toolbar (a 21 pixel row
    // under the 26 pixel title bar) holds the pack box on the left.
    const int before = ResultPixels(designer, 480, 700);
    const int barBefore = BarTextPixels(designer, 480, 700);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", designer, "120", "37"}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(500);
    ASSERT_TRUE(Xdotool({"key", "Down"}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    // The bar changes while the pack validates, then settles on the verdict.
    int bar = barBefore;
    int settled = 0;
    for (int tries = 0; tries < 60 && settled < 5; ++tries)
    {
        PumpMessages(200);
        const int now = BarTextPixels(designer, 480, 700);
        settled = now != barBefore && now == bar ? settled + 1 : 0;
        bar = now;
    }
    Snapshot(designer, "sound-design-validated.png");
    EXPECT_NE(bar, barBefore) << "the information bar gave no verdict";
    EXPECT_LE(ResultPixels(designer, 480, 700), before + 50) << "the factory pack listed results";
}

}  // namespace

} // namespace SoundDesignEditorTestsLocal
