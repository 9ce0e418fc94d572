// Playlists through the bundle: a concert of three presets in the data
// folder is read when the browser starts; the PLAYLISTS button opens the
// editor and the live panel; the live panel's steps load each preset in
// turn, and a row dragged in the editor changes the order they play in.

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{

using namespace Quarvin::Tools;
namespace fs = std::filesystem;

const fs::path kData = fs::path(SOLVANE_TEST_DIR) / "data" / "presets";
// Editor coordinates: the playlists window opens centred in the editor, as
// the browser's does (its origin at 12, 62).
const juce::Point<int> kPlaylistsButton{344, 77};
// The live panel's "PRESET >" and "< PRESET" buttons.
const juce::Point<int> kNextPreset{591, 132};
const juce::Point<int> kPreviousPreset{513, 132};
// The buttons of the shown song's presets (48 high from window y 114).
juce::Point<int> LivePreset(int index)
{
    return {592, 62 + 114 + 24 + index * 48};
}
// Rows of the editor (87 high from window y 90): the header, then presets.
juce::Point<int> EditorRow(int row, int offset = 43)
{
    return {124, 62 + 90 + row * 87 + offset};
}

class PlaylistEditorTest : public PluginEditorTest
{
protected:
    void SetUp() override
    {
        mData = fs::temp_directory_path() / ("solvane-playlist-e2e-" + std::to_string(::getpid()));
        fs::remove_all(mData);
        const fs::path playlist = mData / "Quarvin" / "Solvane X3" / "Playlist" / "Gig";
        // Quiet, Loud, Kept: each in a preset folder of its own.
        const std::pair<const char*, const char*> presets[] = {
            {"Quiet", "Levels"}, {"Loud", "Levels"}, {"Kept", "E2E"}};
        fs::create_directories(playlist);
        std::ofstream concert(playlist.parent_path() / "plugin.concert.xml");
        concert << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n  <playlist name=\"Gig\" notes=\"\">\n";
        int folder = 0;
        for (const auto& [name, bank] : presets)
        {
            const std::string presetFolder = "00000000a" + std::to_string(folder++);
            const fs::path target = playlist / presetFolder / "User" / bank;
            fs::create_directories(target);
            fs::copy_file(kData / name, target / name);
            concert << "    <preset name=\"" << name << "\" path=\"" << presetFolder << "/User/" << bank << "/" << name
                    << "\"/>\n";
        }
        concert << "  </playlist>\n</rootnode>\n";
        concert.close();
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
    void StartBrowser()
    {
        Render(*instance, {}, 0.05, kHostBlock);
        PumpMessages(1500);
    }
    void Snapshot(const char* name)
    {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile(name), error);
        }
    }
    void DragRow(juce::Point<int> from, juce::Point<int> to)
    {
        const juce::String id = WindowIdText();
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(from.x), juce::String(from.y)}));
        PumpMessages(100);
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
        PumpMessages(100);
        for (int step = 1; step <= 8; ++step)
        {
            const juce::Point<int> at = from + (to - from) * step / 8;
            ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(at.x), juce::String(at.y)}));
            PumpMessages(60);
        }
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        PumpMessages(600);
    }

    fs::path mData;
    std::string mPreviousData;
};

TEST_F(PlaylistEditorTest, TheLivePanelStepsThroughTheSongAndADragReordersIt)
{
    StartBrowser();
    OpenWindow(800);
    ClickAt(kPlaylistsButton, 100, 800);
    Snapshot("playlists-open.png");
    auto& volume = Param("Master Volume");

    ClickAt(kNextPreset, 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.125f, 0.01f) << "Quiet plays first";
    ClickAt(kNextPreset, 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.875f, 0.01f) << "Loud second";
    Snapshot("playlists-live.png");

    // Loud dragged onto the lower half of the song's header (the upper half
    // is above the song, where no preset lands): it plays first now.
    DragRow(EditorRow(2), EditorRow(0, 65));
    Snapshot("playlists-reordered.png");
    ClickAt(EditorRow(2), 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.125f, 0.01f) << "a click on Quiet's row plays it";
    ClickAt(kPreviousPreset, 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.875f, 0.01f) << "Loud is now before Quiet";
    ClickAt(kNextPreset, 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.125f, 0.01f) << "then Quiet";
    // The shown song's buttons follow the new order; a click plays one.
    ClickAt(LivePreset(0), 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.875f, 0.01f) << "the first button is Loud's";
    Snapshot("playlists-live-clicked.png");
}

} // namespace
