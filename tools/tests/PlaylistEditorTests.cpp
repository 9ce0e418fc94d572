// Playlists through the bundle: a concert of three presets in the data
// folder is read when the browser starts; the PLAYLISTS button opens the
// editor and the live panel; the live panel's steps load each preset in
// turn, and a row dragged in the editor changes the order they play in.
// A playlist exported, deleted and imported again comes back whole.

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

using namespace Quarvin::Tools;
namespace fs = std::filesystem;

const fs::path kData = fs::path(SOLVANE_TEST_DIR) / "data" / "presets";
// Editor coordinates: the playlists window opens centred in the editor, as
// the browser's does (its origin at 12, 62).
const juce::Point<int> kPlaylistsButton{344, 77};
// The live panel's "PRESET >" and "< PRESET" buttons.
const juce::Point<int> kNextPreset{591, 158};
const juce::Point<int> kPreviousPreset{513, 158};
// The buttons of the shown song's presets (48 high from window y 140).
juce::Point<int> LivePreset(int index)
{
    return {592, 62 + 140 + 24 + index * 48};
}
// The editor's DELETE, IMPORT... and EXPORT... buttons.
const juce::Point<int> kDelete{211, 132};
const juce::Point<int> kImport{78, 704};
const juce::Point<int> kExport{192, 704};
// The line of the editor's help (window 90, 34, 222 x 20).
const juce::Rectangle<int> kHelpLine{102, 96, 222, 20};
// The message popup (centred in the editor): its first button.
const juce::Point<int> kPopupFirstButton{320, 428};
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

    // Gives the file chooser of that title a path, typed into its name box.
    void ChooseFile(const juce::String& title, const fs::path& path)
    {
        unsigned long dialog = 0;
        juce::Rectangle<int> chooser;
        for (int tries = 0; tries < 20 && (chooser = WindowOnScreen(title, dialog)).isEmpty(); ++tries)
            PumpMessages(200);
        ASSERT_NE(dialog, 0u) << "the file chooser did not open: " << title;
        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", juce::String(dialog)}));
        ASSERT_TRUE(Xdotool({"mousemove", juce::String(chooser.getX() + chooser.getWidth() / 2 + 25),
                             juce::String(chooser.getBottom() - 63)}));
        PumpMessages(100);
        ASSERT_TRUE(Xdotool({"click", "--repeat", "3", "1"}));
        PumpMessages(300);
        ASSERT_TRUE(Xdotool({"type", "--delay", "20", path.string()}));
        PumpMessages(300);
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        for (int tries = 0; tries < 10 && !WindowOnScreen(title).isEmpty(); ++tries)
        {
            PumpMessages(500);
            ASSERT_TRUE(
                Xdotool({"mousemove", juce::String(chooser.getRight() - 55), juce::String(chooser.getBottom() - 24)}));
            PumpMessages(100);
            ASSERT_TRUE(Xdotool({"click", "1"}));
        }
        PumpMessages(1500);
        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    }
    std::string ConcertText() const
    {
        std::ifstream in(mData / "Quarvin" / "Solvane X3" / "Playlist" / "plugin.concert.xml");
        return std::string(std::istreambuf_iterator<char>(in), {});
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

// The song exported through EXPORT... and the file chooser, deleted through
// DELETE and its question, then imported through IMPORT...: it comes back
// with its three presets, in order, and plays.
TEST_F(PlaylistEditorTest, AnExportedSongDeletedAndImportedComesBackWhole)
{
    StartBrowser();
    OpenWindow(800);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    ClickAt(kPlaylistsButton, 100, 800);
    const fs::path archive = mData / "exported" / "Gig.tqplaylist";
    fs::create_directories(archive.parent_path());
    const fs::path song = mData / "Quarvin" / "Solvane X3" / "Playlist" / "Gig";
    ASSERT_TRUE(fs::is_directory(song));

    // Resting on the song's row shows the editor's help above it.
    const auto helpPixels = [this](const char* name) {
        juce::String error;
        const juce::File file = juce::File(mData.string()).getChildFile(name);
        if (!WriteWindowScreenshot(window->GetWindowId(), file, error))
            return -1;
        Snapshot(name);
        const juce::Image shot = juce::ImageFileFormat::loadFrom(file);
        int light = 0;
        for (int y = kHelpLine.getY(); y < kHelpLine.getBottom(); ++y)
            for (int x = kHelpLine.getX(); x < kHelpLine.getRight(); ++x)
                light += shot.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
        return light;
    };
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(EditorRow(0, 20).x),
                         juce::String(EditorRow(0, 20).y)}));
    PumpMessages(400);
    EXPECT_GT(helpPixels("playlists-help.png"), 20) << "the help shows";
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(EditorRow(1).x),
                         juce::String(EditorRow(1).y)}));
    PumpMessages(400);
    EXPECT_EQ(helpPixels("playlists-help-gone.png"), 0) << "and goes with the pointer";

    ClickAt(EditorRow(0, 20), 100, 400);
    ClickAt(kExport, 100, 800);
    ChooseFile("Export the playlists", archive);
    ASSERT_TRUE(fs::is_regular_file(archive)) << "the export is written where the chooser was told";

    ClickAt(EditorRow(0, 20), 100, 400);
    ClickAt(kDelete, 100, 800);
    Snapshot("playlists-delete-question.png");
    EXPECT_TRUE(fs::is_directory(song)) << "nothing goes before the answer";
    ClickAt(kPopupFirstButton, 100, 800);
    EXPECT_FALSE(fs::exists(song)) << "the song and its presets are gone";
    EXPECT_EQ(ConcertText().find("name=\"Gig\""), std::string::npos) << ConcertText();

    ClickAt(kImport, 100, 800);
    ChooseFile("Import", archive);
    Snapshot("playlists-imported.png");
    const std::string concert = ConcertText();
    ASSERT_NE(concert.find("name=\"Gig\""), std::string::npos) << concert;
    EXPECT_LT(concert.find("name=\"Quiet\""), concert.find("name=\"Loud\"")) << concert;
    EXPECT_LT(concert.find("name=\"Loud\""), concert.find("name=\"Kept\"")) << concert;
    int presetFolders = 0;
    for (const auto& item : fs::directory_iterator(song))
        presetFolders += item.is_directory() ? 1 : 0;
    EXPECT_EQ(presetFolders, 3);
    ClickAt(kNextPreset, 100, 600);
    EXPECT_NEAR(Param("Master Volume").getValue(), 0.125f, 0.01f) << "Quiet plays first again";
}

} // namespace
