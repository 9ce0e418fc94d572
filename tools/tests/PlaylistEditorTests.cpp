// Playlists through the bundle: a concert of three presets in the data
// folder is read when the browser starts; the PLAYLISTS button opens the
// editor and the live panel; the live panel's steps load each preset in
// turn, and a row dragged in the editor changes the order they play in.
// A playlist exported, deleted and imported again comes back whole; one
// whose preset plays a sample of the user's brings the sample back with it.

#include "EditorFixture.h"

#include "ZipFile.h"

#include <functional>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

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
// A message's lone Ok, in the middle of the popup.
const juce::Point<int> kPopupLoneOk{380, 428};
// Inside the message popup, on its face.
const juce::Point<int> kQuestionFace{380, 375};
// Rows of the editor (87 high from window y 90): the header, then presets.
juce::Point<int> EditorRow(int row, int offset = 43)
{
    return {124, 62 + 90 + row * 87 + offset};
}

// The part page's SAMPLE button, the "Layer Sample" window's BROWSE, and
// in its browser IMPORT FILE... and DONE; the BROWSER button, the browser's
// Keys type, first row and SAVE, the save popup's name field and its SAVE.
const juce::Point<int> kSampleButton{163, 390};
const juce::Point<int> kSampleBrowse{472, 644};
const juce::Point<int> kSampleImportFile{96, 662};
const juce::Point<int> kSampleDone{680, 662};
const juce::Point<int> kBesideSampleWindow{380, 750};
const juce::Point<int> kBrowserButton{518, 77};
const juce::Point<int> kKeysType{184, 168};
const juce::Point<int> kFirstBrowserRow{548, 210};
const juce::Point<int> kBrowserSave{608, 113};
const juce::Point<int> kPopupName{380, 297};
const juce::Point<int> kPopupSave{484, 536};

double Rms(const juce::AudioBuffer<float>& audio, int from, int to)
{
    const float* samples = audio.getReadPointer(0);
    double sum = 0.0;
    to = std::min(to, audio.getNumSamples());
    for (int i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / (to - from)) : 0.0;
}

// The files below the folder whose names start with the stem.
std::vector<fs::path> FilesNamed(const fs::path& folder, const std::string& stem)
{
    std::vector<fs::path> found;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return found;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().filename().string().rfind(stem, 0) == 0)
            found.push_back(entry.path());
    return found;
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

    // An archive import runs on while the interface draws; its end shows a
    // message (the concert file is written just before it), closed on its Ok.
    void WaitForImportEnd(const std::string& song)
    {
        const std::string mark = "name=\"" + song + "\"";
        for (int tries = 0; tries < 300 && ConcertText().find(mark) == std::string::npos; ++tries)
            PumpMessages(100);
        PumpMessages(300);
        Snapshot(("import-end-" + song + ".png").c_str());
        ClickAt(kPopupLoneOk, 100, 400);
    }
    std::string ConcertText() const
    {
        std::ifstream in(mData / "Quarvin" / "Solvane X3" / "Playlist" / "plugin.concert.xml");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The engine reads a new sample file away from the audio thread: a
    // first note lets it arrive, the second is the one measured.
    double NoteRms()
    {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.4);
        Render(*instance, note, 0.4, kHostBlock);
        PumpMessages(300);
        return Rms(Render(*instance, note, 0.4, kHostBlock), 0, 4000);
    }

    fs::path mData;
    std::string mPreviousData;
};

// COPY puts the copied playlist after the last one: the list shows it, and
// selects it, even when it lands below the rows in view.
TEST_F(PlaylistEditorTest, ACopiedPlaylistIsShownSelected)
{
    const juce::Point<int> copy{135, 132};
    // The editor's rows in view, and the colour of a selected row.
    const juce::Rectangle<int> rowsInView{24, 152, 290, 446};
    const juce::Colour selected{0xFF174A87u};
    StartBrowser();
    OpenWindow(800);
    ClickAt(kPlaylistsButton, 100, 800);
    ClickAt(EditorRow(0), 100, 400);
    // Gig's copy is the fifth row; the copy of that copy the ninth, below the view.
    ClickAt(copy, 100, 800);
    ClickAt(copy, 100, 800);
    Snapshot("playlists-copied.png");
    const auto selectedIn = [&](juce::Rectangle<int> area) {
        int count = 0;
        juce::Colour colour;
        for (int y = area.getY(); y < area.getBottom(); y += 2)
            for (int x = area.getX(); x < area.getRight(); x += 4)
                if (ReadWindowPixel(window->GetWindowId(), x, y, colour) && colour == selected)
                    ++count;
        return count;
    };
    EXPECT_EQ(selectedIn(rowsInView.withHeight(87)), 0) << "Gig's header is no longer the selected row";
    EXPECT_GT(selectedIn(rowsInView), 100) << "the last copy shows selected";
}

// The live panel's SEL under each part's preset chooses the part the page
// edits, as the part tabs do, and lights while that part is shown.
TEST_F(PlaylistEditorTest, SelEditsItsPartAndLightsWhileItIsShown)
{
    struct Sel
    {
        juce::Point<int> at;
        float editPart;
    };
    const Sel sels[] = {{{617, 129}, 1.f}, {{459, 129}, 0.f}, {{617, 129}, 1.f}};
    const juce::Colour lit{0xFF1E63B5u};
    StartBrowser();
    OpenWindow(800);
    ClickAt(kPlaylistsButton, 100, 800);
    auto& editPart = Param("Edit Part");
    const auto litAt = [this, &lit](juce::Point<int> at) {
        juce::Colour colour;
        return ReadWindowPixel(window->GetWindowId(), at.x - 12, at.y - 8, colour) && colour == lit;
    };
    for (const Sel& sel : sels)
    {
        ClickAt(sel.at, 100, 500);
        EXPECT_NEAR(editPart.getValue(), sel.editPart, 0.01f) << "the part SEL names is edited";
        for (const Sel& other : sels)
            EXPECT_EQ(litAt(other.at), other.at == sel.at) << "only the SEL of the shown part is lit";
    }
}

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

    // The question closes by Escape once and by Cancel, keeping the song.
    const auto asking = [this] {
        juce::Colour colour;
        return ReadWindowPixel(window->GetWindowId(), kQuestionFace.x, kQuestionFace.y, colour) &&
               colour.getARGB() == 0xFF1B1D22u;
    };
    const auto waitFor = [](const std::function<bool()>& done) {
        for (int tries = 0; tries < 40 && !done(); ++tries)
            PumpMessages(100);
        return done();
    };
    for (const bool escape : {true, false})
    {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        ClickAt(EditorRow(0, 20), 100, 400);
        ClickAt(kDelete, 100, 800);
        ASSERT_TRUE(waitFor(asking)) << "the question opens";
        if (escape)
            ASSERT_TRUE(Xdotool({"key", "Escape"}));
        else
            ClickAt(kPopupFirstButton + juce::Point<int>(120, 0), 100, 400);
        EXPECT_TRUE(waitFor([&] { return !asking(); })) << "the question stays open";
        EXPECT_TRUE(fs::is_directory(song)) << "the song went";
    }
    ClickAt(EditorRow(0, 20), 100, 400);
    ClickAt(kDelete, 100, 800);
    Snapshot("playlists-delete-question.png");
    EXPECT_TRUE(fs::is_directory(song)) << "nothing goes before the answer";
    ClickAt(kPopupFirstButton, 100, 800);
    EXPECT_FALSE(fs::exists(song)) << "the song and its presets are gone";
    EXPECT_EQ(ConcertText().find("name=\"Gig\""), std::string::npos) << ConcertText();

    ClickAt(kImport, 100, 800);
    ChooseFile("Import", archive);
    WaitForImportEnd("Gig");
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

// An archive of two thousand songs imported through IMPORT...: the window
// runs on while it imports (its progress counts the songs made), then shows
// the end, and every song is there.
TEST_F(PlaylistEditorTest, ALargeArchiveImportedThroughTheWindowEndsWithItsMessage)
{
    constexpr int kSongs = 2000;
    const fs::path archive = mData / "many" / "Many.tqplaylist";
    fs::create_directories(archive.parent_path());
    {
        std::ifstream presetFile(kData / "Quiet", std::ios::binary);
        const std::string preset((std::istreambuf_iterator<char>(presetFile)), {});
        std::string concert = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode>";
        Quarvin::ZipFile zip;
        for (int i = 0; i < kSongs; ++i)
        {
            const std::string name = "Song " + std::to_string(i);
            concert += "<playlist name=\"" + name + "\" notes=\"\"><preset name=\"Quiet\" path=\"a/Quiet\"/></playlist>";
            std::istringstream in(preset);
            ASSERT_TRUE(zip.AddFile("Many.tqplaylist/" + name + "/a/Quiet", in));
        }
        std::istringstream description(concert + "</rootnode>");
        ASSERT_TRUE(zip.AddFile("Many.tqplaylist/plugin.concert.xml", description));
        std::ofstream out(archive, std::ios::binary);
        zip.Write(out);
    }
    StartBrowser();
    OpenWindow(800);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    ClickAt(kPlaylistsButton, 100, 800);
    ClickAt(kImport, 100, 800);
    ChooseFile("Import", archive);
    Snapshot("playlists-importing.png");
    WaitForImportEnd("Song " + std::to_string(kSongs - 1));
    const std::string concert = ConcertText();
    EXPECT_NE(concert.find("name=\"Gig\""), std::string::npos);
    EXPECT_NE(concert.find("name=\"Song 0\""), std::string::npos);
    EXPECT_NE(concert.find("name=\"Song " + std::to_string(kSongs - 1) + "\""), std::string::npos);
}

// A song whose preset plays a sample the user imported, exported with its
// sample; the song, the preset and the sample then deleted; the archive
// imported through IMPORT...: the sample is back and the preset plays it.
TEST_F(PlaylistEditorTest, AnImportedSongBringsBackTheSampleItsPresetPlays)
{
    const juce::File bundleSample = juce::File(SOLVANE_TEST_BUNDLE)
                                        .getChildFile("Contents/Resources/Samples/Solvane/Factory/Plucked/bell_c4.wav");
    ASSERT_TRUE(bundleSample.existsAsFile());
    // The process id in the name: copies other runs left are not counted.
    const std::string bellName = "Song Bell " + std::to_string(::getpid());
    const fs::path outside = mData / "outside" / (bellName + ".wav");
    fs::create_directories(outside.parent_path());
    ASSERT_TRUE(bundleSample.copyFileTo(juce::File(outside.string())));

    StartBrowser();
    OpenWindow(800);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    // A factory preset with a type to save under (the Keys rows begin with
    // Crystal Pluck); Escape from the list closes the browser.
    ClickAt(kBrowserButton, 100, 600);
    ClickAt(kKeysType, 100, 400);
    ClickAt(kFirstBrowserRow, 100, 600);
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    PumpMessages(400);
    // Only the layer sample sounds.
    for (const char* name : {"Part 1 Osc 1 Level", "Part 1 Osc 2 Level"})
        Param(name).setValueNotifyingHost(0.0f);
    Param("Part 2 Mute").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    const double silent = NoteRms();

    // The user's sample imported into part 1's layer.
    ClickAt(kSampleButton, 100, 400);
    ClickAt(kSampleBrowse, 100, 400);
    ClickAt(kSampleImportFile, 100, 1500);
    ChooseFile("Import a sample", outside);
    ClickAt(kSampleDone, 100, 400);
    // A click beside the sample window closes it.
    ClickAt(kBesideSampleWindow, 100, 400);
    // The plug-in keeps the samples folder it found first in the process:
    // the copy is in this test's data folder or in an earlier test's.
    std::vector<fs::path> homes{mData};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec))
        if (entry.path().filename().string().find("solvane") != std::string::npos && entry.path() != mData)
            homes.push_back(entry.path());
    std::vector<fs::path> copies;
    for (const fs::path& home : homes)
        for (const fs::path& file : FilesNamed(home / "Quarvin" / "Samples", bellName))
            copies.push_back(file);
    ASSERT_EQ(copies.size(), 1u) << "the import copied the sample into the user samples";
    const fs::path userSamples = copies[0].parent_path().parent_path();
    const double played = NoteRms();
    ASSERT_GT(played, 0.01) << "the imported sample sounds";

    // The sound saved as a user preset, then made the song's fourth preset.
    ClickAt(kBrowserButton, 100, 600);
    ClickAt(kBrowserSave, 100, 600);
    PumpMessages(700);
    ClickAt(kPopupName, 100, 200);
    ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", "Bell Song"}));
    PumpMessages(600);
    ClickAt(kPopupSave, 100, 800);
    const fs::path saved = mData / "Quarvin" / "Solvane X3" / "preset" / "Solvane X3" / "User" / "User" / "Bell Song";
    ASSERT_TRUE(fs::exists(saved)) << "the sound is saved";
    // The instance closed first: nothing of it writes the concert after us.
    window.reset();
    instance->releaseResources();
    instance.reset();
    const fs::path song = mData / "Quarvin" / "Solvane X3" / "Playlist" / "Gig";
    fs::create_directories(song / "00000000a3" / "User" / "User");
    fs::copy_file(saved, song / "00000000a3" / "User" / "User" / "Bell Song");
    std::string concert = ConcertText();
    const size_t end = concert.find("</playlist>");
    ASSERT_NE(end, std::string::npos) << concert;
    concert.insert(end, "<preset name=\"Bell Song\" path=\"00000000a3/User/User/Bell Song\"/>\n");
    std::ofstream(mData / "Quarvin" / "Solvane X3" / "Playlist" / "plugin.concert.xml") << concert;

    // Another instance reads the song of four presets.
    juce::String error;
    instance = CreateInstance(juce::File(SOLVANE_TEST_BUNDLE), "Solvane X3", kHostRate, kHostBlock, error);
    ASSERT_TRUE(instance) << error;
    StartBrowser();
    OpenWindow(800);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    ClickAt(kPlaylistsButton, 100, 800);
    const fs::path archive = mData / "exported" / "Gig.tqplaylist";
    fs::create_directories(archive.parent_path());
    ClickAt(EditorRow(0, 20), 100, 400);
    ClickAt(kExport, 100, 800);
    ChooseFile("Export the playlists", archive);
    ASSERT_TRUE(fs::is_regular_file(archive));
    {
        Quarvin::ZipFile zip;
        std::ifstream in(archive, std::ios::binary);
        zip.Read(in);
        size_t carried = 0;
        std::string entries;
        for (const auto& [name, data] : zip.mDatas)
        {
            entries += name + "\n";
            if (name.size() > 13 && name.compare(name.size() - 13, 13, ".SampleExport") == 0)
                carried = std::max(carried, data.size());
        }
        EXPECT_GE(carried, static_cast<size_t>(bundleSample.getSize())) << "the archive carries the sample:\n" << entries;
    }

    // Song, preset and sample gone: only the archive holds them.
    ClickAt(EditorRow(0, 20), 100, 400);
    ClickAt(kDelete, 100, 800);
    ClickAt(kPopupFirstButton, 100, 800);
    ASSERT_FALSE(fs::exists(song));
    fs::remove(saved);
    fs::remove(copies[0]);
    ASSERT_TRUE(FilesNamed(userSamples, bellName).empty());

    ClickAt(kImport, 100, 800);
    ChooseFile("Import", archive);
    WaitForImportEnd("Bell Song");
    Snapshot("playlists-imported-samples.png");
    const std::vector<fs::path> back = FilesNamed(userSamples, bellName);
    ASSERT_EQ(back.size(), 1u) << "the sample comes back into the user samples";
    EXPECT_EQ(juce::File(back[0].string()).getSize(), bundleSample.getSize());
    const std::string imported = ConcertText();
    EXPECT_NE(imported.find("name=\"Bell Song\""), std::string::npos) << imported;

    // The live panel's fourth step plays the preset, with its sample.
    for (int step = 0; step < 4; ++step)
        ClickAt(kNextPreset, 100, 600);
    EXPECT_NEAR(Param("Part 1 Osc 1 Level").getValue(), 0.0f, 1e-4f) << "the song's preset is current";
    const double replayed = NoteRms();
    EXPECT_GT(replayed, 0.01) << "the imported preset plays its sample";
    EXPECT_GT(replayed, 10.0 * silent);
    std::error_code ignored;
    fs::remove(back[0], ignored);
}

} // namespace
