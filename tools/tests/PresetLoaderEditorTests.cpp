// The part preset loaders through the bundle: a two-part preset played from
// a playlist gives each part its own loader in the playlists window; a part
// of another preset chosen from a part's loader replaces that part's sound
// alone.

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace PresetLoaderEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;
namespace fs = std::filesystem;

const fs::path kData = fs::path(SOLVANE_TEST_DIR) / "data" / "presets";
// Editor coordinates of the playlists window (its origin at 12, 62).
const juce::Point<int> kPlaylistsButton{344, 77};
const juce::Point<int> kNextPreset{591, 158};
const juce::Point<int> kPartOneLoader{529, 104};
const juce::Point<int> kPartTwoLoader{679, 104};
// Under each loader: SEL, the group number, SAVE and RESET (part 2's).
const juce::Point<int> kPartTwoSave{699, 129};
const juce::Point<int> kPartTwoReset{722, 129};
// The message popup (centred in the editor): its first button.
const juce::Point<int> kPopupFirstButton{320, 428};
// The save popup (centred in the editor): its name field and SAVE.
const juce::Point<int> kPartTwoSaveMiddle{677, 129};
const juce::Point<int> kPartTwoGroup{641, 129};
const juce::Point<int> kSavePopupName{380, 297};
const juce::Point<int> kSavePopupOk{484, 536};
const juce::Point<int> kSavePopupCancel{276, 536};
// Left of the loaders, under LIVE: MULTI, 1 → 2 and SINGLE.
const juce::Point<int> kSplitParts{353, 129};
const juce::Point<int> kDoublePart{386, 129};
const juce::Point<int> kSinglePreset{420, 129};
// A spot of part 2's loader clear of its text and corners.
const juce::Point<int> kPartTwoLoaderFace{649, 95};
const uint32_t kLoaderEnabled = 0xFF2A2D35u;
// The two loaders and the two group numbers, as equal areas.
const juce::Rectangle<int> kPartOneLoaderFace{482, 94, 76, 20};
const juce::Rectangle<int> kPartTwoLoaderName{640, 94, 76, 20};
const juce::Rectangle<int> kPartOneGroupFace{476, 120, 22, 18};
const juce::Rectangle<int> kPartTwoGroupFace{634, 120, 22, 18};
constexpr float kAcidLinePart1Cutoff = 0.44074f;

class PresetLoaderEditorTest : public PluginEditorTest
{
protected:
    void SetUp() override
    {
        mData = fs::temp_directory_path() / ("solvane-loader-e2e-" + std::to_string(::getpid()));
        fs::remove_all(mData);
        const fs::path root = mData / "Quarvin" / "Solvane X3";
        // "Duo" (parts Soft and Warm, both cutoffs at 0.5) in a playlist;
        // "Bright" (cutoffs 0.75 and 0.875) among the user presets.
        const fs::path song = root / "Playlist" / "Gig" / "00000000a0" / "User" / "E2E";
        fs::create_directories(song);
        const fs::path user = root / "preset" / "Solvane X3" / "User" / "Parts";
        fs::create_directories(user);
        fs::copy_file(kData / "Bright", user / "Bright");
        fs::copy_file(kData / "Duo", song / "Duo");
        std::ofstream(root / "Playlist" / "plugin.concert.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n  <playlist name=\"Gig\" notes=\"\">\n"
               "    <preset name=\"Duo\" path=\"00000000a0/User/E2E/Duo\"/>\n  </playlist>\n</rootnode>\n";
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            mPreviousData = previous;
        ::setenv("XDG_DATA_HOME", mData.c_str(), 1);
        PluginEditorTest::SetUp();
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
    void Keys(std::initializer_list<const char*> keys)
    {
        for (const char* key : keys)
        {
            ASSERT_TRUE(Xdotool({"key", key}));
            PumpMessages(250);
        }
    }
    void Snapshot(const char* name)
    {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile(name), error);
        }
    }
    // The host sees a part's new values once the edits have gone round the
    // processor: render and poll.
    float Settled(juce::AudioProcessorParameter& parameter, float expected)
    {
        for (int tries = 0; tries < 30 && std::abs(parameter.getValue() - expected) > 0.005f; ++tries)
        {
            Render(*instance, {}, 0.02, kHostBlock);
            PumpMessages(100);
        }
        return parameter.getValue();
    }
    juce::Image Shot(const char* name)
    {
        juce::String error;
        const juce::File file = juce::File(mData.string()).getChildFile(name);
        if (!WriteWindowScreenshot(window->GetWindowId(), file, error))
            return {};
        Snapshot(name);
        return juce::ImageFileFormat::loadFrom(file);
    }

    // True once part 2's loader shows its enabled face (or, with false, its
    // disabled one), within four seconds.
    bool PartTwoLoaderShows(bool enabled)
    {
        juce::Colour face;
        for (int tries = 0; tries < 40; ++tries)
        {
            if (ReadWindowPixel(window->GetWindowId(), kPartTwoLoaderFace.x, kPartTwoLoaderFace.y, face) &&
                (face.getARGB() == kLoaderEnabled) == enabled)
                return true;
            PumpMessages(100);
        }
        return false;
    }

    fs::path mData;
    std::string mPreviousData;
};

TEST_F(PresetLoaderEditorTest, APresetChosenInAPartsLoaderReplacesThatPartsSound)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    ClickAt(kPlaylistsButton, 100, 800);
    Snapshot("loaders-start.png");
    ClickAt(kNextPreset, 100, 800);
    auto& cutoff1 = Param("Part 1 Filter Cutoff");
    auto& cutoff2 = Param("Part 2 Filter Cutoff");
    ASSERT_NEAR(cutoff1.getValue(), 0.5f, 0.01f) << "Duo plays";
    ASSERT_NEAR(cutoff2.getValue(), 0.5f, 0.01f);
    Snapshot("loaders-duo.png");

    // The menu: All Packs, All Types, Bright, its first part.
    ClickAt(kPartTwoLoader, 100, 800);
    // The pointer away from the menus, which would otherwise follow it.
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), "100", "600"}));
    PumpMessages(200);
    Keys({"Down", "Right", "Right", "Right", "Return"});
    PumpMessages(600);
    EXPECT_NEAR(cutoff2.getValue(), 0.75f, 0.01f) << "Bright's part 1 in part 2";
    EXPECT_NEAR(cutoff1.getValue(), 0.5f, 0.01f) << "part 1 keeps its sound";
    Snapshot("loaders-part2.png");

    // Bright's second part in part 1.
    ClickAt(kPartOneLoader, 100, 800);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), "100", "600"}));
    PumpMessages(200);
    Keys({"Down", "Right", "Right", "Right", "Down", "Return"});
    PumpMessages(600);
    EXPECT_NEAR(cutoff1.getValue(), 0.875f, 0.01f) << "Bright's part 2 in part 1";
    EXPECT_NEAR(cutoff2.getValue(), 0.75f, 0.01f);
}

// The buttons under part 2's loader: RESET asks, then gives the part its
// first sound back, part 1 keeping its own.
TEST_F(PresetLoaderEditorTest, APartsResetButtonAsksThenResetsThatPartAlone)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    ClickAt(kPlaylistsButton, 100, 800);
    ClickAt(kNextPreset, 100, 800);
    auto& cutoff1 = Param("Part 1 Filter Cutoff");
    auto& cutoff2 = Param("Part 2 Filter Cutoff");
    ASSERT_NEAR(cutoff2.getValue(), 0.5f, 0.01f) << "Duo plays";
    const juce::Image buttons = Shot("loaders-buttons.png");
    ASSERT_TRUE(buttons.isValid());
    EXPECT_EQ(buttons.getPixelAt(kPartTwoReset.x - 18, kPartTwoReset.y - 9).getARGB(), 0xFF2A2D35u) << "RESET shows";
    EXPECT_EQ(buttons.getPixelAt(kPartTwoSave.x - 17, kPartTwoSave.y - 9).getARGB(), 0xFF2A2D35u) << "SAVE shows";

    // Bright's first part into part 2, then RESET: the question first.
    ClickAt(kPartTwoLoader, 100, 800);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), "100", "600"}));
    PumpMessages(200);
    Keys({"Down", "Right", "Right", "Right", "Return"});
    PumpMessages(600);
    ASSERT_NEAR(cutoff2.getValue(), 0.75f, 0.01f);
    ClickAt(kPartTwoReset, 100, 800);
    Shot("loaders-reset-question.png");
    EXPECT_NEAR(cutoff2.getValue(), 0.75f, 0.01f) << "nothing before the answer";
    ClickAt(kPopupFirstButton, 100, 800);
    Shot("loaders-reset-answered.png");
    EXPECT_NEAR(Settled(cutoff2, cutoff2.getDefaultValue()), cutoff2.getDefaultValue(), 0.01f) << "part 2 is reset";
    EXPECT_NEAR(cutoff1.getValue(), 0.5f, 0.01f) << "part 1 keeps its sound";
}

// SAVE under a part's loader asks for the name over the playlists window,
// where the keys and clicks reach it.
TEST_F(PresetLoaderEditorTest, APartsSaveButtonOpensThePopupOverTheWindow)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    ClickAt(kPlaylistsButton, 100, 800);
    ClickAt(kNextPreset, 100, 800);
    ClickAt(kPartTwoSaveMiddle, 100, 1000);
    const juce::Image open = Shot("loaders-save-popup.png");
    ASSERT_TRUE(open.isValid());
    const juce::Point<int> blank{kSavePopupOk.x - 104, kSavePopupOk.y - 5};
    EXPECT_EQ(open.getPixelAt(blank.x, blank.y).getARGB(), 0xFF2C2F36u) << "the popup is drawn over the window";
    ClickAt(kSavePopupName, 100, 200);
    ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", "Kept"}));
    PumpMessages(600);
    ClickAt(kSavePopupCancel, 100, 800);
    const juce::Image closed = Shot("loaders-save-cancelled.png");
    ASSERT_TRUE(closed.isValid());
    EXPECT_NE(closed.getPixelAt(blank.x, blank.y).getARGB(), 0xFF2C2F36u) << "CANCEL closes it";
    for (const auto& entry : fs::recursive_directory_iterator(mData))
        EXPECT_NE(entry.path().filename(), "Kept") << "nothing is written";
}

// A part put into another part's group plays that part's sound.
TEST_F(PresetLoaderEditorTest, APartJoiningAGroupTakesTheGroupsSound)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    ClickAt(kPlaylistsButton, 100, 800);
    ClickAt(kNextPreset, 100, 800);
    auto& cutoff1 = Param("Part 1 Filter Cutoff");
    auto& cutoff2 = Param("Part 2 Filter Cutoff");
    // Bright's second part in part 1.
    ClickAt(kPartOneLoader, 100, 800);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), "100", "600"}));
    PumpMessages(200);
    Keys({"Down", "Right", "Right", "Right", "Down", "Return"});
    PumpMessages(600);
    ASSERT_NEAR(cutoff1.getValue(), 0.875f, 0.01f);
    ASSERT_NEAR(cutoff2.getValue(), 0.5f, 0.01f);
    // Part 2's group menu: its first group is part 1's.
    ClickAt(kPartTwoGroup, 100, 800);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), "100", "600"}));
    PumpMessages(200);
    Keys({"Down", "Return"});
    PumpMessages(600);
    Shot("loaders-group-joined.png");
    EXPECT_NEAR(Settled(cutoff2, 0.875f), 0.875f, 0.01f) << "part 2 plays part 1's sound";
    EXPECT_NEAR(cutoff1.getValue(), 0.875f, 0.01f);
}

// The live panel's MULTI, 1 → 2 and SINGLE on the demo's own single preset:
// MULTI makes it a multi of its two parts whose loaders open, each part
// keeping its sound; 1 → 2 on a multi does nothing, and after SINGLE it gives
// part 2 the sound of part 1; the parts' loaders then load them together.
TEST_F(PresetLoaderEditorTest, MultiCopyAndSingleConvertThePresetAndTheLoadersFollow)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    ClickAt(kPlaylistsButton, 100, 800);
    auto& cutoff1 = Param("Part 1 Filter Cutoff");
    auto& cutoff2 = Param("Part 2 Filter Cutoff");
    cutoff1.setValueNotifyingHost(0.7f);
    cutoff2.setValueNotifyingHost(0.2f);
    PumpMessages(300);
    ASSERT_TRUE(PartTwoLoaderShows(false)) << "a single preset gives the parts no loader";
    Shot("convert-single.png");

    ClickAt(kSplitParts, 100, 600);
    EXPECT_TRUE(PartTwoLoaderShows(true)) << "the multi's part 2 has its loader";
    Shot("convert-split.png");
    EXPECT_NEAR(Settled(cutoff2, 0.2f), 0.2f, 0.01f) << "part 2 keeps its sound";
    EXPECT_NEAR(cutoff1.getValue(), 0.7f, 0.01f);
    ClickAt(kDoublePart, 100, 600);
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(300);
    EXPECT_NEAR(cutoff2.getValue(), 0.2f, 0.01f) << "a multi is not converted again";

    ClickAt(kSinglePreset, 100, 600);
    ClickAt(kDoublePart, 100, 600);
    EXPECT_NEAR(Settled(cutoff2, 0.7f), 0.7f, 0.01f) << "part 2 plays part 1's sound";
    EXPECT_NEAR(cutoff1.getValue(), 0.7f, 0.01f);
    EXPECT_TRUE(PartTwoLoaderShows(true));
    Shot("convert-double.png");

    // Both parts play the converted preset, so they load together: the
    // menu's first factory preset, Acid Line, goes to both.
    ClickAt(kPartTwoLoader, 100, 800);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), "100", "600"}));
    PumpMessages(200);
    Keys({"Down", "Right", "Right", "Right", "Return"});
    PumpMessages(600);
    EXPECT_NEAR(Settled(cutoff1, kAcidLinePart1Cutoff), kAcidLinePart1Cutoff, 0.01f) << "part 1 plays Acid Line";
    const juce::Image loaded = Shot("convert-loaded.png");
    ASSERT_TRUE(loaded.isValid());
    const auto sameFace = [&](juce::Rectangle<int> a, juce::Rectangle<int> b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (loaded.getPixelAt(a.getX() + x, a.getY() + y) != loaded.getPixelAt(b.getX() + x, b.getY() + y))
                    return false;
        return true;
    };
    EXPECT_TRUE(sameFace(kPartOneLoaderFace, kPartTwoLoaderName)) << "part 2's loader names Acid Line too";
    EXPECT_TRUE(sameFace(kPartOneGroupFace, kPartTwoGroupFace)) << "and the two parts stay one group";
}

} // namespace

} // namespace PresetLoaderEditorTestsLocal
