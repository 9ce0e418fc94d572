// Concerts through the bundle: two stored concerts in the data folder, the
// CONCERTS button opens their window with the current one lit; a click on a
// concert row brings its playlists, and the playlists' live panel then plays
// that concert's presets.

#include "EditorFixture.h"
#include "StandaloneRun.h"

#include "ZipFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <algorithm>
#include <utility>
#include <iterator>
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <sstream>

// The file's own names: its unity batch holds other test files.
namespace ProjectEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;
namespace fs = std::filesystem;

const fs::path kData = fs::path(SOLVANE_TEST_DIR) / "data" / "presets";
// Editor coordinates: the windows open centred in the editor (origin 12, 62).
const juce::Point<int> kConcertsButton{192, 235};
const juce::Point<int> kPlaylistsButton{344, 77};
const juce::Point<int> kBrowserButton{518, 77};
// The arrow beside the preset's name on the browser's toolbar.
const juce::Point<int> kPresetMenuButton{464, 113};
const juce::Point<int> kBrowserFirstRow{548, 210};
const juce::Point<int> kCloseWindow{735, 75};
const juce::Point<int> kNextPreset{591, 158};
const juce::Point<int> kPreviousPreset{513, 158};
const juce::Point<int> kDemoButton{135, 200};
const juce::Point<int> kDemoBackButton{211, 200};
const juce::Point<int> kNewConcert{59, 200};
const juce::Point<int> kSaveConcert{670, 125};
const juce::Point<int> kNewPlaylist{59, 132};
const juce::Point<int> kConcertMenu{315, 115};
// Concert rows, 80 high from window y 158.
juce::Point<int> ConcertRow(int row)
{
    return {135, 62 + 158 + row * 80 + 40};
}

// A playlist of the test presets, as the concert file and its folders.
struct Playlist
{
    std::string name;
    std::vector<std::string> presets;
};

// Each playlist numbers its preset folders from the same start, as the
// folders of separate playlists may.
std::string ConcertFile(const std::vector<Playlist>& playlists)
{
    std::string concert = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>";
    for (const Playlist& playlist : playlists)
    {
        concert += "<playlist name=\"" + playlist.name + "\" notes=\"\">";
        int folder = 0;
        for (const std::string& name : playlist.presets)
            concert += "<preset name=\"" + name + "\" path=\"012345678" + std::to_string(folder++) + "/User/Levels/"
                + name + "\"/>";
        concert += "</playlist>";
    }
    return concert + "</rootnode>\n";
}

void WritePlaylistFolder(const fs::path& folder, const std::vector<Playlist>& playlists)
{
    fs::create_directories(folder);
    std::ofstream(folder / "plugin.concert.xml") << ConcertFile(playlists);
    for (const Playlist& playlist : playlists)
    {
        int index = 0;
        for (const std::string& name : playlist.presets)
        {
            const fs::path target = folder / playlist.name / ("012345678" + std::to_string(index++)) / "User" / "Levels";
            fs::create_directories(target);
            fs::copy_file(kData / name, target / name);
        }
    }
}

// A stored concert: "<name>.qplst/Playlist/..." in a ZIP file.
void WriteConcert(const fs::path& projects, const std::string& name, const std::vector<Playlist>& playlists)
{
    const fs::path staging = projects / "staging";
    WritePlaylistFolder(staging / "Playlist", playlists);
    Quarvin::ZipFile zip;
    for (const auto& entry : fs::recursive_directory_iterator(staging))
        if (entry.is_regular_file())
        {
            std::ifstream in(entry.path(), std::ios::binary);
            ASSERT_TRUE(zip.AddFile(name + ".qplst/" + fs::relative(entry.path(), staging).generic_string(), in));
        }
    std::ofstream out(projects / (name + ".qplst"), std::ios::binary);
    zip.Write(out);
    out.close();
    fs::remove_all(staging);
}

class ProjectEditorTest : public DataHomeEditorTest
{
protected:
    void PrepareDataHome() override
    {
        const fs::path home = DataHomePath() / "Quarvin" / "Solvane X3";
        const Playlist first{"Gig", {"Quiet", "Loud"}};
        const Playlist second{"Encore", {"Loud", "Quiet"}};
        WritePlaylistFolder(home / "Playlist", {first});
        WriteConcert(home / "projects", "Set A", {first});
        WriteConcert(home / "projects", "Set B", {second});
        std::string entries = "<project name=\"Set A\" date=\"1700000000\"/><project name=\"Set B\" date=\"1700000000\"/>";
        for (const auto& [name, playlists] : ExtraConcerts())
        {
            WriteConcert(home / "projects", name, playlists);
            entries += "<project name=\"" + name + "\" date=\"1700000000\"/>";
        }
        std::ofstream(home / "projects" / "project_info.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>" << entries
            << "<current name=\"Set A\" set-as-changed=\"0\"/></rootnode>\n";
    }
    // Concerts stored after the two above, in this order.
    virtual std::vector<std::pair<std::string, std::vector<Playlist>>> ExtraConcerts() const { return {}; }
    juce::Image Shot(const char* name)
    {
        juce::String error;
        const juce::File file = mDataHome.getChildFile(name);
        if (!WriteWindowScreenshot(window->GetWindowId(), file, error))
            return {};
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
            file.copyFileTo(juce::File(folder).getChildFile(name));
        return juce::ImageFileFormat::loadFrom(file);
    }
    std::string ConcertFileText() const
    {
        std::ifstream in(DataHomePath() / "Quarvin" / "Solvane X3" / "Playlist" / "plugin.concert.xml");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(ProjectEditorTest, AConcertRowBringsItsPlaylistsAndTheirSound)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    auto& volume = Param("Master Volume");

    ClickAt(kConcertsButton, 100, 800);
    const juce::Image open = Shot("concerts-open.png");
    ASSERT_TRUE(open.isValid());
    const juce::Point<int> current = ConcertRow(0) + juce::Point<int>(40, 0);
    EXPECT_EQ(open.getPixelAt(current.x, current.y).getARGB(), 0xFF1E63B5u) << "the current concert is lit";
    const juce::Point<int> other = ConcertRow(1) + juce::Point<int>(40, 0);
    EXPECT_EQ(open.getPixelAt(other.x, other.y).getARGB(), 0xFF111015u);

    // Set B: Loud first.
    ClickAt(ConcertRow(1), 100, 1200);
    EXPECT_NE(ConcertFileText().find("name=\"Encore\""), std::string::npos) << ConcertFileText();
    Shot("concerts-switched.png");
    ClickAt(kCloseWindow, 100, 400);
    ClickAt(kPlaylistsButton, 100, 800);
    ClickAt(kNextPreset, 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.875f, 0.01f) << "Set B starts with Loud";
    ClickAt(kCloseWindow, 100, 400);

    // Back to Set A: Loud is second there, Quiet before it.
    ClickAt(kConcertsButton, 100, 800);
    ClickAt(ConcertRow(0), 100, 1200);
    EXPECT_NE(ConcertFileText().find("name=\"Gig\""), std::string::npos) << ConcertFileText();
    ClickAt(kCloseWindow, 100, 400);
    ClickAt(kPlaylistsButton, 100, 800);
    ClickAt(kPreviousPreset, 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.125f, 0.01f) << "Set A plays Quiet before Loud";
    ClickAt(kCloseWindow, 100, 400);

    // The bundled demonstration concert, and back to the user's own.
    ClickAt(kConcertsButton, 100, 800);
    ClickAt(kDemoButton, 100, 1500);
    // A concert carries one playlist: the demonstration's holds its seven presets in order.
    const std::string demo = ConcertFileText();
    EXPECT_NE(demo.find("<playlist name=\"Demo Set\""), std::string::npos) << demo;
    EXPECT_EQ(demo.find("<playlist ", demo.find("<playlist ") + 1), std::string::npos) << demo;
    EXPECT_LT(demo.find("name=\"Velvet Keys\""), demo.find("name=\"Dusk Strings\"")) << demo;
    EXPECT_LT(demo.find("name=\"Dusk Strings\""), demo.find("name=\"Frozen Choir\"")) << demo;
    Shot("concerts-demo.png");
    ClickAt(kDemoBackButton, 100, 1500);
    EXPECT_NE(ConcertFileText().find("name=\"Gig\""), std::string::npos) << ConcertFileText();
    EXPECT_FALSE(fs::exists(DataHomePath() / "Quarvin" / "Solvane X3" / "projects" / "Demo Playlist.qplst"));
}

// Inside a stored concert the browser's preset menu (the arrow beside the
// preset's name) offers "Add Preset To Playlist", its last entry: the
// current preset joins the end of the last playlist, and the playlists open
// to show it as its third row.
TEST_F(ProjectEditorTest, ThePresetMenuAddsThePresetToTheLastPlaylistAndShowsIt)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 800);
    // The factory Acid Line: "Save As" and "Add Preset To Playlist".
    ClickAt(kBrowserFirstRow, 100, 800);
    ClickAt(kPresetMenuButton, 100, 500);
    for (const char* key : {"Up", "Return"})
    {
        ASSERT_TRUE(Xdotool({"key", key}));
        PumpMessages(200);
    }
    PumpMessages(800);
    const juce::Image shown = Shot("preset-menu-added.png");
    ASSERT_TRUE(shown.isValid());
    // The playlist's rows, 87 high under its header: the second holds Loud,
    // the third the preset added.
    const auto light = [&shown](juce::Rectangle<int> area) {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += shown.getPixelAt(x, y).getBrightness() > 0.7f ? 1 : 0;
        return count;
    };
    EXPECT_GT(light({30, 340, 280, 60}), 50) << "Loud's row, as the playlists show";
    EXPECT_GT(light({30, 427, 280, 60}), 50) << "the added preset's row";
}

// The concert's playlists in the window: the arrow of the first header, its
// name, and the first preset row's text.
const juce::Rectangle<int> kFirstHeaderArrow{279, 222, 18, 18};
const juce::Rectangle<int> kFirstHeaderName{320, 222, 100, 18};
// The end of the name, right of where the preset rows' names end.
const juce::Rectangle<int> kFirstHeaderNameEnd{345, 222, 48, 18};
const juce::Rectangle<int> kFirstPresetText{262, 311, 100, 16};
const juce::Point<int> kConcertPlaylists{500, 450};

int LitPixels(const juce::Image& shot, juce::Rectangle<int> area)
{
    int lit = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            lit += shot.getPixelAt(x, y).getBrightness() > 0.45f ? 1 : 0;
    return lit;
}

// The demonstration concert's playlist is longer than the window: the wheel
// scrolls it, and its header's arrow folds its presets away and back.
TEST_F(ProjectEditorTest, TheDemonstrationsPlaylistScrollsWithTheWheelAndFolds)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kConcertsButton, 100, 800);
    ClickAt(kDemoButton, 100, 1500);
    const juce::Image open = Shot("concerts-demo-open.png");
    ASSERT_GT(LitPixels(open, kFirstHeaderArrow), 10) << "the playlist's header is at the top";
    ASSERT_GT(LitPixels(open, kFirstPresetText), 10) << "its first preset shows under it";

    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(kConcertPlaylists.x),
                         juce::String(kConcertPlaylists.y)}));
    PumpMessages(100);
    const auto wheel = [this](const char* button) {
        for (int notch = 0; notch < 5; ++notch)
        {
            ASSERT_TRUE(Xdotool({"click", button}));
            PumpMessages(80);
        }
        PumpMessages(300);
    };
    ASSERT_GT(LitPixels(open, kFirstHeaderNameEnd), 10);
    wheel("5");
    EXPECT_EQ(LitPixels(Shot("concerts-demo-scrolled.png"), kFirstHeaderNameEnd), 0) << "the wheel scrolls the list";
    wheel("4");
    EXPECT_GT(LitPixels(Shot("concerts-demo-back-up.png"), kFirstHeaderNameEnd), 10) << "and back";

    ClickAt(kFirstHeaderArrow.getCentre(), 100, 400);
    const juce::Image folded = Shot("concerts-demo-folded.png");
    EXPECT_GT(LitPixels(folded, kFirstHeaderName), 10) << "the header stays";
    EXPECT_EQ(LitPixels(folded, kFirstPresetText), 0) << "its arrow folds the presets away";
    ClickAt(kFirstHeaderArrow.getCentre(), 100, 400);
    EXPECT_GT(LitPixels(Shot("concerts-demo-unfolded.png"), kFirstPresetText), 10) << "and back";
}

// The message box, centred in the editor: its first button (here Open) and
// its second (Cancel).
const juce::Point<int> kMessageFirst{320, 442};
const juce::Point<int> kMessageSecond{440, 442};

// DEMO over an edited sound asks first: Cancel keeps the sound and the
// concert, Open brings the demonstration.
TEST_F(ProjectEditorTest, DemoAsksBeforeItReplacesAnEditedSound)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    // The sound edited on the page: Macro 1 turned up.
    auto& macro = Param("Gate");
    const juce::Point<int> knob{68, 278};
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(knob.x), juce::String(knob.y)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 4; ++step)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(knob.x),
                             juce::String(knob.y - 5 * step)}));
        PumpMessages(60);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    const float edited = macro.getValue();
    ClickAt(kConcertsButton, 100, 800);
    ClickAt(kDemoButton, 100, 800);
    Shot("demo-asks.png");
    ClickAt(kMessageSecond, 100, 1000);
    EXPECT_NE(ConcertFileText().find("name=\"Gig\""), std::string::npos) << "Cancel keeps the concert";
    EXPECT_FLOAT_EQ(macro.getValue(), edited) << "and the edited sound";

    ClickAt(kDemoButton, 100, 800);
    ClickAt(kMessageFirst, 100, 1500);
    EXPECT_NE(ConcertFileText().find("name=\"Demo Set\""), std::string::npos) << "Open brings the demonstration";
}

// A user without a concert of their own: BACK from the demonstration leaves
// an empty concert, as before DEMO, not the demonstration's playlists.
class FreshConcertsEditorTest : public ProjectEditorTest
{
protected:
    void PrepareDataHome() override {}
};

TEST_F(FreshConcertsEditorTest, BackFromTheDemonstrationEmptiesItsPlaylistsToo)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kConcertsButton, 100, 800);
    ClickAt(kDemoButton, 100, 1500);
    ASSERT_GT(LitPixels(Shot("fresh-demo.png"), kFirstPresetText), 10) << "DEMO shows its playlist";
    ClickAt(kDemoBackButton, 100, 1500);
    const juce::Image back = Shot("fresh-back.png");
    EXPECT_EQ(LitPixels(back, kFirstHeaderName), 0) << "the demonstration's playlist stays after BACK";
    EXPECT_EQ(LitPixels(back, kFirstPresetText), 0);
    EXPECT_EQ(ConcertFileText().find("Velvet Keys"), std::string::npos) << ConcertFileText();
}

// A preset row of the concert's playlists, 87 high from window y 126 (the
// playlist's header row first).
juce::Point<int> ConcertPlaylistRow(int row)
{
    return {12 + 246 + 60, 62 + 126 + row * 87 + 43};
}
// The name popup opens centred in the window: 340 by 130 at (198, 269).
const juce::Point<int> kNamePopupBody{12 + 198 + 8, 62 + 269 + 80};
const juce::Point<int> kNamePopupCancel{12 + 198 + 66, 62 + 269 + 101};

// Drags from one point to another, then waits over the target before the
// button is released.
void DragTo(const juce::String& id, juce::Point<int> from, juce::Point<int> to, int holdMs,
            const std::function<void()>& beforeRelease)
{
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(from.x), juce::String(from.y)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 10; ++step)
    {
        const juce::Point<int> at = from + (to - from) * step / 10;
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(at.x), juce::String(at.y)}));
        PumpMessages(50);
    }
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(to.x + 4), juce::String(to.y)}));
    PumpMessages(holdMs);
    beforeRelease();
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(1500);
}

int PresetCount(const std::string& concert)
{
    int count = 0;
    for (std::size_t at = concert.find("<preset "); at != std::string::npos; at = concert.find("<preset ", at + 1))
        ++count;
    return count;
}

TEST_F(ProjectEditorTest, TheNamePopupAHeldDragAndADropShowOnScreen)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kConcertsButton, 100, 800);

    // NEW asks for a name in the popup; CANCEL closes it.
    ClickAt(kNewConcert, 100, 900);
    const juce::Image naming = Shot("concerts-name-popup.png");
    ASSERT_TRUE(naming.isValid());
    EXPECT_EQ(naming.getPixelAt(kNamePopupBody.x, kNamePopupBody.y).getARGB(), 0xFF2C2F36u) << "the popup shows";
    ClickAt(kNamePopupCancel, 100, 600);
    const juce::Image cancelled = Shot("concerts-name-cancelled.png");
    EXPECT_NE(cancelled.getPixelAt(kNamePopupBody.x, kNamePopupBody.y).getARGB(), 0xFF2C2F36u);

    // A preset of Set A held over Set B's row opens Set B while the drag goes on.
    juce::Image held;
    DragTo(WindowIdText(), ConcertPlaylistRow(1), ConcertRow(1), 1500, [&] { held = Shot("concerts-hover-open.png"); });
    ASSERT_TRUE(held.isValid());
    // Left of the dragged row's image, which follows the pointer.
    const juce::Point<int> setB{30, ConcertRow(1).y + 25};
    EXPECT_EQ(held.getPixelAt(setB.x, setB.y).getARGB(), 0xFF1E63B5u) << "Set B is lit before the drop";
    EXPECT_NE(ConcertFileText().find("name=\"Encore\""), std::string::npos) << ConcertFileText();
    EXPECT_EQ(PresetCount(ConcertFileText()), 2) << "the drop on the opened concert adds nothing";

    // A quick drop on Set A opens it with the preset at the end of its playlist.
    DragTo(WindowIdText(), ConcertPlaylistRow(1), ConcertRow(0), 100, [] {});
    const juce::Image dropped = Shot("concerts-dropped.png");
    ASSERT_TRUE(dropped.isValid());
    const std::string concert = ConcertFileText();
    EXPECT_NE(concert.find("name=\"Gig\""), std::string::npos) << concert;
    EXPECT_EQ(PresetCount(concert), 3) << concert;
    const juce::Point<int> setA = ConcertRow(0) + juce::Point<int>(40, 0);
    EXPECT_EQ(dropped.getPixelAt(setA.x, setA.y).getARGB(), 0xFF1E63B5u) << "Set A is lit";
    EXPECT_EQ(dropped.getPixelAt(kSaveConcert.x, kSaveConcert.y).getARGB(), 0xFF2E9BFFu) << "the drop is unsaved";
}

// Set B exported through its row's menu and the file chooser, then imported
// through the console into the clean user folder of another process: the
// concert arrives with its playlist and both presets as they were.
TEST_F(ProjectEditorTest, AnExportedConcertImportsIntoACleanUserFolder)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenFocused();
    ClickAt(kConcertsButton, 100, 800);
    const juce::File exported = mDataHome.getChildFile("exported/Set B.tqconcert");
    ASSERT_TRUE(exported.getParentDirectory().createDirectory());

    // Right click: Export is the first item of the row's menu.
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(ConcertRow(1).x),
                         juce::String(ConcertRow(1).y)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "3"}));
    PumpMessages(800);
    // The menu opens under the row; Export is its first item.
    ClickAt({ConcertRow(1).x - 60, ConcertRow(1).y + 50}, 300, 600);
    ChooseFile("Export Playlist to", exported.getFullPathName().toStdString());
    ASSERT_TRUE(exported.existsAsFile()) << "the export is written where the chooser was told";

    // The clean folder belongs to a standalone process of its own.
    const fs::path clean = fs::path(mDataHome.getFullPathName().toStdString()) / "clean";
    fs::create_directories(clean / "run");
    fs::permissions(clean / "run", fs::perms::owner_all);
    const std::string restoreData = std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
    const std::string restoreRun = std::getenv("XDG_RUNTIME_DIR") != nullptr ? std::getenv("XDG_RUNTIME_DIR") : "";
    ::setenv("XDG_DATA_HOME", (clean / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (clean / "run").c_str(), 1);
    const std::string command = SolvaneHostTests::Quoted(SOLVANE_DEMO_EXE) + " --standalone "
        + SolvaneHostTests::Quoted((clean / "out.wav").string()) + " --seconds 8 --bundle "
        + SolvaneHostTests::Quoted(SOLVANE_TEST_BUNDLE);
    FILE* host = ::popen(command.c_str(), "r");
    ASSERT_NE(host, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), host), nullptr);
    std::string output;
    int status = -1;
    for (int tries = 0; tries < 60 && status != 0; ++tries)
        if ((status = SolvaneHostTests::Console("import " + SolvaneHostTests::Quoted(exported.getFullPathName().toStdString()),
                                                output)) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(status, 0) << output;
    while (std::fgets(line, sizeof(line), host) != nullptr)
    {
    }
    ::pclose(host);
    restoreData.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", restoreData.c_str(), 1);
    restoreRun.empty() ? ::unsetenv("XDG_RUNTIME_DIR") : ::setenv("XDG_RUNTIME_DIR", restoreRun.c_str(), 1);

    const fs::path stored = clean / "data" / "Quarvin" / "Solvane X3" / "projects" / "Set B.qplst";
    ASSERT_TRUE(fs::exists(stored)) << output;
    juce::ZipFile zip(juce::File(juce::String(stored.string())));
    std::map<std::string, std::string> entries;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (const juce::ZipFile::ZipEntry* entry = zip.getEntry(i); !entry->filename.endsWith("/"))
        {
            std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
            entries[entry->filename.toStdString()] = in != nullptr ? in->readEntireStreamAsString().toStdString() : "";
        }
    // The root folder inside may carry the export's name; what is under it counts.
    const auto under = [&entries](const std::string& part, const std::string& ending) {
        for (const auto& [name, bytes] : entries)
            if (name.find(part) != std::string::npos && name.size() >= ending.size()
                && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                return bytes;
        return std::string();
    };
    const std::string concert = under("/Playlist/", "/Playlist/plugin.concert.xml");
    EXPECT_NE(concert.find("name=\"Encore\""), std::string::npos) << concert;
    for (const std::string name : {"Loud", "Quiet"})
    {
        std::ifstream preset(kData / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << preset.rdbuf();
        EXPECT_EQ(under("/Playlist/Encore/", "/User/Levels/" + name), bytes.str()) << name;
    }
}

// A stored concert imported through the console into a clean user folder,
// then played there by a fresh instance: the same preset of its playlist
// gives the same sound as in the folder it came from.
TEST_F(ProjectEditorTest, AnImportedConcertSoundsInACleanFolderAsWhereItCameFrom)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    // The song's second preset (Set A: Quiet, then Loud) through the
    // program change a host sends.
    const auto playSecond = [this](juce::AudioPluginInstance& plugin) {
        const int program = FindParameter(plugin, "VST_ProgramChange_0");
        EXPECT_GE(program, 0);
        auto* change = plugin.getParameters()[std::max(program, 0)];
        const int volume = FindParameter(plugin, "Master Volume");
        for (int tries = 0; tries < 40 && std::abs(plugin.getParameters()[volume]->getValue() - 0.875f) > 0.01f;
             ++tries)
        {
            change->setValue(1.f / 127.f);
            Render(plugin, {}, 0.02, kHostBlock);
            PumpMessages(100);
        }
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 57, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 57), 0.5);
        // A load keeps the engine quiet until it has settled: play the note
        // again until it sounds.
        double level = 0.;
        for (int tries = 0; tries < 10 && level < 1e-4; ++tries)
        {
            Render(plugin, {}, 0.3, kHostBlock);
            PumpMessages(200);
            const juce::AudioBuffer<float> audio = Render(plugin, note, 0.6, kHostBlock);
            level = audio.getRMSLevel(0, 4410, std::min(22050, audio.getNumSamples()) - 4410);
        }
        return std::pair<float, double>(plugin.getParameters()[volume]->getValue(), level);
    };
    const auto [originalVolume, originalLevel] = playSecond(*instance);
    ASSERT_NEAR(originalVolume, 0.875f, 0.01f) << "Loud plays here";
    ASSERT_GT(originalLevel, 1e-3);

    // The stored concert as an export writes it, imported by a standalone
    // process of the clean folder.
    const fs::path clean = DataHomePath() / "clean";
    fs::create_directories(clean / "run");
    fs::permissions(clean / "run", fs::perms::owner_all);
    const fs::path archive = DataHomePath() / "Set A.tqconcert";
    fs::copy_file(DataHomePath() / "Quarvin" / "Solvane X3" / "projects" / "Set A.qplst", archive);
    const std::string restoreData = std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
    const std::string restoreRun = std::getenv("XDG_RUNTIME_DIR") != nullptr ? std::getenv("XDG_RUNTIME_DIR") : "";
    ::setenv("XDG_DATA_HOME", (clean / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (clean / "run").c_str(), 1);
    const std::string command = SolvaneHostTests::Quoted(SOLVANE_DEMO_EXE) + " --standalone "
        + SolvaneHostTests::Quoted((clean / "out.wav").string()) + " --seconds 6 --bundle "
        + SolvaneHostTests::Quoted(SOLVANE_TEST_BUNDLE);
    FILE* host = ::popen(command.c_str(), "r");
    ASSERT_NE(host, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), host), nullptr);
    std::string output;
    int status = -1;
    for (int tries = 0; tries < 60 && status != 0; ++tries)
        if ((status = SolvaneHostTests::Console("import " + SolvaneHostTests::Quoted(archive.string()), output)) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(status, 0) << output;
    while (std::fgets(line, sizeof(line), host) != nullptr)
    {
    }
    ::pclose(host);
    // The performer picks it: the next start opens it.
    const fs::path info = clean / "data" / "Quarvin" / "Solvane X3" / "projects" / "project_info.xml";
    std::string text;
    {
        std::ifstream in(info);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t current = text.find("<current name=\"\"");
    ASSERT_NE(current, std::string::npos) << text;
    text.replace(current, std::string("<current name=\"\"").size(), "<current name=\"Set A\"");
    std::ofstream(info) << text;

    // A fresh instance of the clean folder.
    instance->releaseResources();
    instance.reset();
    juce::String error;
    auto fresh = CreateInstance(juce::File(SOLVANE_TEST_BUNDLE), "Solvane X3", kHostRate, kHostBlock, error);
    ASSERT_TRUE(fresh) << error;
    Render(*fresh, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    const auto [importedVolume, importedLevel] = playSecond(*fresh);
    fresh->releaseResources();
    fresh.reset();
    restoreData.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", restoreData.c_str(), 1);
    restoreRun.empty() ? ::unsetenv("XDG_RUNTIME_DIR") : ::setenv("XDG_RUNTIME_DIR", restoreRun.c_str(), 1);
    EXPECT_NEAR(importedVolume, originalVolume, 0.01f) << "Loud plays there too";
    EXPECT_NEAR(importedLevel, originalLevel, originalLevel * 0.02) << "and sounds the same";
    EXPECT_TRUE(fs::is_directory(clean / "data" / "Quarvin" / "Solvane X3" / "Playlist" / "Gig"));
}

// A concert named in the window starts with one playlist; an edit of its
// playlists shows SAVE, which stores the edit and goes away again.
class NewConcertEditorTest : public DataHomeEditorTest
{
protected:
    fs::path Projects() const
    {
        return fs::path(mDataHome.getFullPathName().toStdString()) / "Quarvin" / "Solvane X3" / "projects";
    }
    // The stored concert file of the project.
    std::string StoredConcert(const std::string& name) const
    {
        juce::ZipFile zip(juce::File(juce::String((Projects() / (name + ".qplst")).string())));
        const int index = zip.getIndexOfFileName(juce::String(name) + ".qplst/Playlist/plugin.concert.xml");
        std::unique_ptr<juce::InputStream> in(index >= 0 ? zip.createStreamForEntry(index) : nullptr);
        return in != nullptr ? in->readEntireStreamAsString().toStdString() : std::string();
    }
    juce::uint32 PixelAt(juce::Point<int> at, const char* name)
    {
        juce::String error;
        const juce::File file = mDataHome.getChildFile(name);
        if (!WriteWindowScreenshot(window->GetWindowId(), file, error))
            return 0;
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
            file.copyFileTo(juce::File(folder).getChildFile(name));
        return juce::ImageFileFormat::loadFrom(file).getPixelAt(at.x, at.y).getARGB();
    }
};

TEST_F(NewConcertEditorTest, ANamedConcertShowsSaveAfterAnEditAndStoresIt)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenFocused();
    ClickAt(kConcertsButton, 100, 800);
    ClickAt(kNewConcert, 100, 900);
    EXPECT_NE(PixelAt(kSaveConcert, "concert-naming.png"), 0u) << "the window is painted";
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", "Live"}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    PumpMessages(800);
    ASSERT_TRUE(fs::exists(Projects() / "Live.qplst"));
    EXPECT_NE(StoredConcert("Live").find("Untitled"), std::string::npos) << StoredConcert("Live");
    EXPECT_NE(PixelAt(kSaveConcert, "concert-new.png"), 0xFF2E9BFFu) << "nothing to save yet";
    ClickAt(kCloseWindow, 100, 400);

    // A second playlist: the concert has unsaved changes.
    ClickAt(kPlaylistsButton, 100, 800);
    ClickAt(kNewPlaylist, 100, 600);
    ClickAt(kCloseWindow, 100, 400);
    ClickAt(kConcertsButton, 100, 800);
    EXPECT_EQ(PixelAt(kSaveConcert, "concert-changed.png"), 0xFF2E9BFFu) << "SAVE shows";
    const std::string before = StoredConcert("Live");
    ClickAt(kSaveConcert, 100, 800);
    const std::string saved = StoredConcert("Live");
    EXPECT_NE(saved, before) << "the second playlist is stored";
    EXPECT_NE(PixelAt(kSaveConcert, "concert-saved.png"), 0xFF2E9BFFu) << "nothing left to save";

    // Another playlist, then "Revert changes on Playlist" from the concert menu.
    ClickAt(kCloseWindow, 100, 400);
    ClickAt(kPlaylistsButton, 100, 800);
    ClickAt(kNewPlaylist, 100, 600);
    ClickAt(kCloseWindow, 100, 400);
    ClickAt(kConcertsButton, 100, 800);
    ASSERT_EQ(PixelAt(kSaveConcert, "concert-changed-again.png"), 0xFF2E9BFFu);
    ClickAt(kConcertMenu, 100, 600);
    for (const char* key : {"Down", "Down", "Down", "Return"})
        ASSERT_TRUE(Xdotool({"key", key}));
    PumpMessages(1200);
    EXPECT_NE(PixelAt(kSaveConcert, "concert-reverted.png"), 0xFF2E9BFFu) << "the changes are gone";
    EXPECT_EQ(StoredConcert("Live"), saved);
}

} // namespace

// Eight concerts in a list six rows high: the wheel brings the last ones in,
// and the eighth opens with a click.
class ManyConcertsEditorTest : public ProjectEditorTest
{
protected:
    std::vector<std::pair<std::string, std::vector<Playlist>>> ExtraConcerts() const override
    {
        std::vector<std::pair<std::string, std::vector<Playlist>>> concerts;
        for (int leg = 1; leg <= 6; ++leg)
            concerts.push_back({"Tour " + std::to_string(leg), {Playlist{"Leg " + std::to_string(leg), {"Loud"}}}});
        return concerts;
    }
};

TEST_F(ManyConcertsEditorTest, TheWheelBringsTheLastConcertsIntoReach)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kConcertsButton, 100, 800);
    const juce::Image before = Shot("concerts-many.png");
    ASSERT_TRUE(before.isValid());
    // The list keeps to its 480 pixels (window y 158 to 638).
    EXPECT_EQ(before.getPixelAt(175, 62 + 650).getARGB(), 0xFF1B1D22u) << "the list ends at its sixth row";

    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(ConcertRow(3).x),
                         juce::String(ConcertRow(3).y)}));
    PumpMessages(100);
    for (int notch = 0; notch < 12; ++notch)
    {
        ASSERT_TRUE(Xdotool({"click", "5"}));
        PumpMessages(40);
    }
    PumpMessages(300);
    Shot("concerts-scrolled.png");

    // The bottom row is now the eighth concert.
    ClickAt(ConcertRow(5), 100, 1500);
    EXPECT_NE(ConcertFileText().find("name=\"Leg 6\""), std::string::npos) << ConcertFileText();
}

// A concert stored with two playlists (a second one made in it and saved)
// reads back as the one playlist a concert carries: the second's presets
// follow the first's, Quiet's folder moved beside the first one's of the
// same name, and each plays from its new row.
class TwoPlaylistsConcertEditorTest : public ProjectEditorTest
{
protected:
    std::vector<std::pair<std::string, std::vector<Playlist>>> ExtraConcerts() const override
    {
        return {{"Two Sets", {Playlist{"Warm Up", {"Quiet"}}, Playlist{"Main Set", {"Loud", "Quiet"}}}}};
    }
};

TEST_F(TwoPlaylistsConcertEditorTest, ItsSecondPlaylistJoinsTheFirstAndPlaysFromThere)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    auto& volume = Param("Master Volume");
    ClickAt(kConcertsButton, 100, 800);
    ClickAt(ConcertRow(2), 100, 1500);
    const std::string concert = ConcertFileText();
    const auto first = concert.find("<playlist name=\"Warm Up\"");
    ASSERT_NE(first, std::string::npos) << concert;
    EXPECT_EQ(concert.find("<playlist ", first + 1), std::string::npos) << concert;
    const auto loud = concert.find("name=\"Loud\"");
    EXPECT_LT(concert.find("name=\"Quiet\""), loud) << concert;
    EXPECT_NE(concert.find("name=\"Quiet\"", loud), std::string::npos) << concert;
    Shot("concerts-two-playlists.png");

    // Rows 87 high under the header: the second playlist's Loud, then its Quiet.
    ClickAt({314, 405}, 100, 1200);
    EXPECT_NEAR(volume.getValue(), 0.875f, 0.01f) << "Loud plays from the second row";
    ClickAt({314, 492}, 100, 1200);
    EXPECT_NEAR(volume.getValue(), 0.125f, 0.01f) << "Quiet from the third";
}

} // namespace ProjectEditorTestsLocal
