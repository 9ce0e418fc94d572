// The browser's search field and drop targets through the bundle: typing a
// word narrows the list and a row of it loads; typing a type's name opens
// its chip under the field; a row dragged onto "DROP ON PART 2" plays on
// the second part only.

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

// The file's own names: its unity batch holds other test files.
namespace BrowserSearchEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;
namespace fs = std::filesystem;

const fs::path kData = fs::path(SOLVANE_TEST_DIR) / "data" / "presets";
// Editor coordinates: the browser window opens centred in the editor.
const juce::Point<int> kBrowserButton{518, 77};
const juce::Point<int> kSearchField{495, 152};
const juce::Point<int> kFirstRow{548, 210};
const juce::Point<int> kDropPart2{676, 672};
// The first chip of the dialog under the field (its type row).
const juce::Point<int> kFirstChip{445, 184};
const juce::Colour kChipBackground{0xFF2A2D35u};
// Crystal Pluck's stored part 1 cutoff.
constexpr float kCrystalPluckCutoff = 0.615033f;

class BrowserSearchEditorTest : public PluginEditorTest
{
protected:
    void SetUp() override
    {
        mData = fs::temp_directory_path() / ("solvane-search-e2e-" + std::to_string(::getpid()));
        fs::remove_all(mData);
        const fs::path user = mData / "Quarvin" / "Solvane X3" / "preset" / "Solvane X3" / "User";
        fs::create_directories(user / "Levels");
        fs::copy_file(kData / "Loud", user / "Levels" / "Loud");
        fs::copy_file(kData / "Quiet", user / "Levels" / "Quiet");
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            mPreviousData = previous;
        ::setenv("XDG_DATA_HOME", mData.c_str(), 1);
        PluginEditorTest::SetUp();
        Render(*instance, {}, 0.05, kHostBlock);
        PumpMessages(1500);
        OpenWindow(800);
        ClickAt(kBrowserButton, 100, 600);
    }
    void TearDown() override
    {
        PluginEditorTest::TearDown();
        if (mPreviousData.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", mPreviousData.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(mData, ignored);
    }
    // Clicks into the field and types; the list follows after the pause.
    void Search(const char* text)
    {
        ClickAt(kSearchField, 100, 300);
        ASSERT_TRUE(Xdotool({"key", "ctrl+a", "BackSpace"}));
        ASSERT_TRUE(Xdotool({"type", "--delay", "40", text}));
        PumpMessages(900);
    }
    void Snapshot(const char* name)
    {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile(name), error);
        }
    }
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour;
    }

    fs::path mData;
    std::string mPreviousData;
};

TEST_F(BrowserSearchEditorTest, TypingNarrowsTheListToAPresetThatThenLoads)
{
    auto& volume = Param("Master Volume");
    volume.setValueNotifyingHost(0.5f);
    Search("quie");
    Snapshot("search-typed.png");
    ClickAt(kFirstRow, 100, 800);
    EXPECT_NEAR(volume.getValue(), 0.125f, 0.01f) << "Quiet, the only match, plays";
    Search("loud");
    ClickAt(kFirstRow, 100, 800);
    EXPECT_NEAR(volume.getValue(), 0.875f, 0.01f) << "then Loud";
}

// Ctrl+F takes the search field's whole text: what is typed next replaces it.
TEST_F(BrowserSearchEditorTest, CtrlFSelectsTheSearchSoTypingReplacesIt)
{
    auto& volume = Param("Master Volume");
    volume.setValueNotifyingHost(0.5f);
    Search("quie");
    ASSERT_TRUE(Xdotool({"key", "ctrl+f"}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "loud"}));
    PumpMessages(900);
    ClickAt(kFirstRow, 100, 800);
    EXPECT_NEAR(volume.getValue(), 0.875f, 0.01f) << "Loud, not a search for \"quieloud\"";
}

TEST_F(BrowserSearchEditorTest, ATypeNameOpensItsChipUnderTheField)
{
    Search("keys");
    Snapshot("search-chips.png");
    const juce::Colour chip = Pixel(kFirstChip);
    EXPECT_LT(std::abs(chip.getRed() - kChipBackground.getRed()) + std::abs(chip.getBlue() - kChipBackground.getBlue()),
              40)
        << "the chip of the type Keys";
}

TEST_F(BrowserSearchEditorTest, ARowDraggedOntoAPartPlaysThere)
{
    auto& part1 = Param("Part 1 Filter Cutoff");
    auto& part2 = Param("Part 2 Filter Cutoff");
    part1.setValueNotifyingHost(0.f);
    part2.setValueNotifyingHost(0.f);
    Search("crystal");
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(kFirstRow.x), juce::String(kFirstRow.y)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    // The drag starts along the row, then goes down to the part.
    const juce::Point<int> alongRow = kFirstRow + juce::Point<int>(40, 0);
    for (int step = 1; step <= 12; ++step)
    {
        const auto at = step <= 2 ? kFirstRow + (alongRow - kFirstRow) * step / 2
                                  : alongRow + (kDropPart2 - alongRow) * (step - 2) / 10;
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x), juce::String(at.y)}));
        PumpMessages(60);
    }
    // A little movement over the part, as a hand would, lets the drag catch up.
    for (const int dx : {6, 0})
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(kDropPart2.x + dx),
                             juce::String(kDropPart2.y)}));
        PumpMessages(250);
    }
    Snapshot("search-drag.png");
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(800);
    // The host hears of the new values with the next blocks.
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(300);
    EXPECT_NEAR(part2.getValue(), kCrystalPluckCutoff, 0.01f) << "the dropped preset plays on part 2";
    EXPECT_NEAR(part1.getValue(), 0.f, 0.001f) << "part 1 keeps its sound";
}

} // namespace

namespace
{

// "LIKED ONLY" beside the banks' title: a filter item.
const juce::Point<int> kLikedOnly{302, 454};

TEST_F(BrowserSearchEditorTest, TheLikedOnlyItemNarrowsTheListToLikedPresetsAndBack)
{
    auto& cutoff = Param("Part 1 Filter Cutoff");
    cutoff.setValueNotifyingHost(0.33f);
    PumpMessages(200);
    ClickAt(kLikedOnly, 100, 800);
    Snapshot("liked-only.png");
    ClickAt(kFirstRow, 100, 800);
    EXPECT_NEAR(cutoff.getValue(), 0.33f, 0.01f) << "nothing is liked: no row to load";
    ClickAt(kLikedOnly, 100, 800);
    ClickAt(kFirstRow, 100, 800);
    EXPECT_GT(std::abs(cutoff.getValue() - 0.33f), 0.01f) << "every preset again: the first row loads";
}

} // namespace

} // namespace BrowserSearchEditorTestsLocal
