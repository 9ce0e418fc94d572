// A guided tour through the built plug-in: the first-start offer opens the
// tutorials, a tour starts from the list and darkens the page except its
// step's zone, and its Close button gives the page back.
#include "EditorFixture.h"
#include "EditorHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>

namespace
{
using namespace Quarvin::Tools;

// Page coordinates at 100 %: the offer and the warning are centred, the
// tutorials window too; the step box sits at the lower right.
const juce::Point<int> kOfferYes{320, 434};
const juce::Point<int> kOfferInside{205, 425};
const juce::Point<int> kTutorialsWindowInside{232, 536};
// Where a lone Ok (in the middle) and the first of two meet.
const juce::Point<int> kWarningOk{350, 442};
// Inside the warning, beside the tutorials window.
const juce::Point<int> kWarningInside{205, 430};
const juce::Point<int> kStepBoxInside{740, 440};
const juce::Point<int> kStepClose{705, 676};
// Outside every zone of the tour's first step, and inside its master zone.
const juce::Point<int> kDarkened{420, 640};
const juce::Point<int> kInZone{30, 170};
constexpr juce::uint32 kPanel = 0xFF1B1D22u;

class Tutorials : public DataHomeEditorTest
{
protected:
    // The tour is still to be offered.
    void PrepareDataHome() override
    {
        const auto folder = DataHomePath() / "Quarvin" / "Solvane X3" / "tmp";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "plugin.pref.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
               "  <gui name=\"StartTutoOnLaunch\" value=\"1.000000\"/>\n</rootnode>\n";
    }
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour;
    }
    bool Shows(juce::Point<int> at) { return Pixel(at) == juce::Colour(kPanel); }
    bool TourShown() { return Shows(kStepBoxInside); }
    // Polls: windows and popups fade in.
    bool WaitUntilShown(juce::Point<int> at, bool shown = true)
    {
        for (int i = 0; i < 40; ++i)
        {
            if (Shows(at) == shown)
                return true;
            PumpMessages(50);
        }
        return false;
    }
};

TEST_F(Tutorials, TheFirstStartOfferOpensTheToursAndATourDarkensThePageAroundItsStep)
{
    OpenWindow(800);
    ASSERT_TRUE(WaitUntilShown(kOfferInside)) << "the first start offers the tour";
    ClickAt(kOfferYes, 200, 600);
    ASSERT_TRUE(WaitUntilShown(kTutorialsWindowInside)) << "the tutorials window opened";
    // The first tour's title, under the list's title and its category; the
    // text's height decides the row, so the nearby rows are tried in turn.
    bool askedToConfirm = false;
    for (const int y : {327, 322, 332, 337})
    {
        ClickAt({300, y}, 100, 600);
        if (WaitUntilShown(kStepBoxInside))
            break;
        // A modified preset is first confirmed.
        if (Shows(kWarningInside))
        {
            askedToConfirm = true;
            ClickAt(kWarningOk, 100, 800);
            if (WaitUntilShown(kStepBoxInside))
                break;
        }
    }
    ASSERT_TRUE(TourShown()) << "the step box shows";
    // Nothing was edited since the start: the preset the instance started with
    // is not modified, so the tour starts without asking.
    EXPECT_FALSE(askedToConfirm);
    const juce::Colour darkened = Pixel(kDarkened);
    const juce::Colour zone = Pixel(kInZone);
    ClickAt(kStepClose, 100, 800);
    ASSERT_TRUE(WaitUntilShown(kStepBoxInside, false)) << "Close ends the tour";
    const juce::Colour page = Pixel(kDarkened);
    // About half as bright outside the zones, unchanged inside them.
    EXPECT_NEAR(darkened.getBrightness(), page.getBrightness() * 0.5f, 0.08f)
        << darkened.toString() << " over " << page.toString();
    EXPECT_EQ(zone, Pixel(kInZone));
}

// The tour box as a musician meets it: the last step has one close button
// (Next reads "Close"), a tour starts without the highlights of the one before
// (the routing help names no control), it is listed by its title rather than
// its host's name, and Escape ends it. Driven through the settings menu.
class TourBoxTest : public DataHomeEditorTest
{
protected:
    const juce::Point<int> kSettings{594, 28};
    const juce::Point<int> kStepNext{643, 676};
    const juce::Point<int> kArpButton{700, 171};
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour;
    }
    bool Shows(juce::Point<int> at) { return Pixel(at) == juce::Colour(kPanel); }
    bool WaitUntilShown(juce::Point<int> at, bool shown = true)
    {
        for (int i = 0; i < 40; ++i)
        {
            if (Shows(at) == shown)
                return true;
            PumpMessages(50);
        }
        return false;
    }
    // The settings menu's "Tutorials", then the list's row near y.
    void Launch(int y)
    {
        ClickAt(kSettings, 100, 500);
        for (const char* key : {"Down", "Down", "Return"})
        {
            ASSERT_TRUE(Xdotool({"key", key}));
            PumpMessages(250);
        }
        ASSERT_TRUE(WaitUntilShown(kTutorialsWindowInside)) << "the tutorials window opened";
        for (const int dy : {0, -5, 5, 10})
        {
            ClickAt({300, y + dy}, 100, 600);
            if (WaitUntilShown(kStepBoxInside))
                return;
        }
        FAIL() << "no tour started from the row at " << y;
    }
};

TEST_F(TourBoxTest, OneCloseOnTheLastStepNoStaleHighlightAndEscapeEndsIt)
{
    OpenFocused();
    const juce::Colour arp = Pixel(kArpButton);
    // Sound Design: its last step, after the practice curve's, lights the
    // arpeggiator's button.
    Launch(384);
    ClickAt(kStepNext, 100, 600);
    ClickAt(kStepNext, 100, 600);
    EXPECT_EQ(Pixel(kArpButton), arp) << "the last step lights ARP";
    EXPECT_TRUE(Shows({705, 676})) << "a second close button beside Next's Close";
    ClickAt(kStepNext, 100, 800);
    ASSERT_TRUE(WaitUntilShown(kStepBoxInside, false)) << "Next's Close ends the tour";

    // The routing help names no control: ARP is darkened with the page.
    Launch(425);
    EXPECT_LT(Pixel(kArpButton).getBrightness(), arp.getBrightness() * 0.75f) << "ARP is still lit";
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    PumpMessages(300);
    EXPECT_TRUE(WaitUntilShown(kStepBoxInside, false)) << "Escape did not end the tour";
    EXPECT_EQ(Pixel(kArpButton), arp);
}

// The tutorial editor through the bundle: the demo's mode file puts "Open Tuto
// Editor Window " in the settings menu; a new tutorial gets a second step, is
// saved, and "Run Tuto" plays it in the interface's tutorial player.
class TutorialEditorWindowTest : public DataHomeEditorTest
{
protected:
    // 1280 x 800 screen: the window is 960 x 640 at (160, 50); the toolbar is
    // the left third's top 30 pixels.
    // The header's settings button, left of the editor window.
    const juce::Point<int> kSettings{594, 28};
    const juce::Point<int> kMenuButton{32, 15};
    const juce::Point<int> kNameField{120, 15};
    const juce::Point<int> kPromptSave{200, 15};
    const juce::Point<int> kSaveButton{288, 15};
    const juce::Point<int> kNewStep{63, 625};
    const juce::Point<int> kComponentSelection{800, 625};
    const juce::Point<int> kZonesButton{907, 625};
    const std::string kName = "E2E Tour " + std::to_string(::getpid());

    void PrepareDataHome() override
    {
        const std::filesystem::path folder = DataHomePath() / "Quarvin";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::filesystem::path(SOLVANE_TEST_DIR).parent_path().parent_path() / "resources" /
                                       "authoring" / "tutoeditormode.txt",
                                   folder / "tutoeditormode.txt");
    }
    void TearDown() override
    {
        DataHomeEditorTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove(TutorialFile(), ignored);
    }
    std::filesystem::path TutorialFile() const
    {
        return std::filesystem::path(SOLVANE_TEST_BUNDLE) / "Contents" / "Resources" / "gui_xml" / "tutorials" /
               (kName + ".xml");
    }
    void ClickIn(const juce::String& id, juce::Point<int> at)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(at.x), juce::String(at.y)}));
        PumpMessages(150);
        ASSERT_TRUE(Xdotool({"click", "1"}));
        PumpMessages(400);
    }
    void Keys(std::initializer_list<const char*> keys)
    {
        for (const char* key : keys)
        {
            ASSERT_TRUE(Xdotool({"key", key}));
            PumpMessages(200);
        }
    }
    void Snapshot(const juce::String& id, const char* name)
    {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(static_cast<unsigned long>(id.getLargeIntValue()), juce::File(folder).getChildFile(name),
                                  error);
        }
    }
    bool Shows(juce::Point<int> at)
    {
        juce::Colour colour;
        return ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour) && colour == juce::Colour(kPanel);
    }
    std::string FileText() const
    {
        std::ifstream in(TutorialFile());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    int Screens()
    {
        const std::string text = FileText();
        int count = 0;
        for (auto at = text.find("<screen"); at != std::string::npos; at = text.find("<screen", at + 1))
            ++count;
        return count;
    }
};

TEST_F(TutorialEditorWindowTest, ANewTutorialWithASecondStepIsSavedAndPlays)
{
    OpenFocused();
    ClickAt(kSettings, 100, 500);
    // The editor's entry is the menu's last.
    Keys({"Up", "Return"});
    unsigned long editorId = 0;
    juce::Rectangle<int> bounds;
    for (int tries = 0; tries < 40 && (bounds = WindowOnScreen("Tutorial Editor", editorId)).isEmpty(); ++tries)
        PumpMessages(100);
    ASSERT_NE(editorId, 0u) << "the tutorial editor did not open";
    EXPECT_EQ(bounds, juce::Rectangle<int>(160, 50, 960, 640));
    const juce::String editor(static_cast<juce::int64>(editorId));
    // Choosing the entry again neither opens a second window nor moves the
    // first (moved aside, off the header's settings button).
    ASSERT_TRUE(Xdotool({"windowmove", editor, "1100", "0"}));
    PumpMessages(300);
    const juce::Rectangle<int> aside = WindowOnScreen("Tutorial Editor");
    ASSERT_EQ(aside.getX(), 1100);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    ClickAt(kSettings, 100, 500);
    Keys({"Up", "Return"});
    PumpMessages(500);
    EXPECT_EQ(XdotoolOutput({"search", "--onlyvisible", "--name", "^Tutorial Editor$"}).trim(), editor);
    EXPECT_EQ(WindowOnScreen("Tutorial Editor"), aside);
    ASSERT_TRUE(Xdotool({"windowmove", editor, "160", "50"}));
    PumpMessages(300);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", editor}));
    PumpMessages(300);
    Snapshot(editor, "tutorial-editor-open.png");

    // Menu, New, a name, Save: the template is written and loaded.
    ClickIn(editor, kMenuButton);
    Keys({"Down", "Return"});
    ClickIn(editor, kNameField);
    ASSERT_TRUE(Xdotool({"type", "--delay", "20", juce::String(kName)}));
    PumpMessages(200);
    ClickIn(editor, kPromptSave);
    ASSERT_TRUE(std::filesystem::exists(TutorialFile())) << "New wrote no tutorial";
    EXPECT_EQ(Screens(), 1);

    ClickIn(editor, kNewStep);
    // Component Selection, then a click on the interface picks the first part's tab for the new step.
    ClickIn(editor, kComponentSelection);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    ClickAt({67, 346}, 100, 500);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", editor}));
    PumpMessages(200);
    // Zones Editor shows the zone layer over the interface: a drag draws a
    // zone, and Save Zones puts it into the step.
    ClickIn(editor, kZonesButton);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), "20", "400"}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (const int step : {1, 2, 3, 4})
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(20 + 25 * step),
                             juce::String(400 + 15 * step)}));
        PumpMessages(80);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    Snapshot(WindowIdText(), "tutorial-editor-zone.png");
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", editor}));
    ClickIn(editor, kZonesButton);
    ClickIn(editor, kSaveButton);
    EXPECT_EQ(Screens(), 2) << "the new step was saved";
    EXPECT_NE(FileText().find("<zone x=\"20\" y=\"400\" w=\"100\" h=\"60\"/>"), std::string::npos) << FileText();
    EXPECT_NE(FileText().find("components=\"Part 1 Tab\" title=\"No Title\""), std::string::npos)
        << FileText();
    Snapshot(editor, "tutorial-editor-two-steps.png");

    // Export All, the menu's last item but one, into a folder of the chooser.
    const juce::File exportFolder = mDataHome.getChildFile("exported");
    ASSERT_TRUE(exportFolder.createDirectory());
    ClickIn(editor, kMenuButton);
    Keys({"Up", "Up", "Return"});
    ChooseFile("Export all tutorials into: ", exportFolder.getFullPathName().toStdString(), editorId);
    PumpMessages(800);
    const juce::Array<juce::File> archives = exportFolder.findChildFiles(juce::File::findFiles, false, "*.zip");
    ASSERT_EQ(archives.size(), 1) << "Export All wrote no archive";
    juce::ZipFile archive(archives[0]);
    EXPECT_NE(archive.getIndexOfFileName(juce::String(kName) + ".xml"), -1) << "the new tutorial is exported";
    EXPECT_NE(archive.getIndexOfFileName("01_Main Page Tour.xml"), -1);

    // Run Tuto, the menu's last item, plays the tutorial in the interface.
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", editor}));
    PumpMessages(200);
    ClickIn(editor, kMenuButton);
    Keys({"Up", "Return"});
    PumpMessages(500);
    ASSERT_TRUE(Xdotool({"windowmove", editor, "1100", "0"}));
    PumpMessages(500);
    bool shown = false;
    for (int i = 0; i < 40 && !shown; ++i)
    {
        shown = Shows(kStepBoxInside);
        PumpMessages(50);
    }
    Snapshot(WindowIdText(), "tutorial-editor-run.png");
    EXPECT_TRUE(shown) << "the tutorial player shows the step box";

    // Load, the third item, opens the demo's first tour in the editor.
    ASSERT_TRUE(Xdotool({"windowmove", editor, "160", "50"}));
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", editor}));
    PumpMessages(300);
    ClickIn(editor, kMenuButton);
    Keys({"Down", "Down", "Down", "Right", "Return"});
    PumpMessages(500);
    Snapshot(editor, "tutorial-editor-tour.png");
}

}  // namespace
