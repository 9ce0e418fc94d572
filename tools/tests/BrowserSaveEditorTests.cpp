// Saving through the bundle: the browser toolbar's SAVE on a factory preset
// opens the save popup; the sound saved under a new name is a row of the
// browser that plays it, also in a fresh instance that finds it by search,
// a name differing from it only by letter case is refused while the
// popup stays open for another name, and a style chosen or a tag added in
// the information window is found by the styles or the tags filter.

#include "EditorFixture.h"
#include "X11Capture.h"
#include "ZipFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// The file's own names: its unity batch holds other test files.
namespace BrowserSaveEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;
namespace fs = std::filesystem;

const fs::path kData = fs::path(SOLVANE_TEST_DIR) / "data" / "presets";
// Editor coordinates: the browser window and the popups open centred.
const juce::Point<int> kBrowserButton{518, 77};
const juce::Point<int> kKeysType{184, 168};
const juce::Point<int> kFirstRow{548, 210};
const juce::Point<int> kSecondRow{548, 234};
const juce::Point<int> kSaveButton{608, 113};
// INIT... in the main page's header.
const juce::Point<int> kInitButton{702, 235};
// The save popup (340 x 330, centred): its name field and its SAVE button.
const juce::Point<int> kPopupName{380, 297};
const juce::Point<int> kPopupOk{484, 536};
// The message box's first button, where a lone Ok (in the middle) and the
// first of two meet.
const juce::Point<int> kMessageOk{350, 442};
// The INFO button and the comment of the information window (360 x 750, centred).
const juce::Point<int> kInfoButton{668, 113};
const juce::Point<int> kInfoComment{380, 233};
const juce::Point<int> kSearchField{495, 152};
// The information window's first style choice ("Acid") and its SAVE button;
// the browser's first style item (the same style, held by "Acid Line" too).
const juce::Point<int> kInfoFirstStyle{241, 332};
const juce::Point<int> kInfoSave{482, 758};
const juce::Point<int> kFirstStyleFilter{64, 303};
// The information window's tag choices: the button to their next page and,
// there, the add element after the demo's eight tags (the page starts at the
// fourth choice: the add element is the sixth shown, second of the second
// row); the browser's first tag item.
const juce::Point<int> kInfoNextTags{531, 719};
const juce::Point<int> kInfoAddTagChoice{327, 716};
const juce::Point<int> kFirstTagFilter{102, 701};

class BrowserSaveEditorTest : public PluginEditorTest
{
protected:
    // INIT... and the Ok of its question: the sound set back to Init.
    void InitOk()
    {
        ClickAt(kInitButton, 100, 100);
        unsigned long dialogId = 0;
        juce::Rectangle<int> dialog;
        for (int i = 0; i < 40 && (dialog = WindowOnScreen("Init Sound", dialogId)).isEmpty(); ++i)
            PumpMessages(50);
        ASSERT_FALSE(dialog.isEmpty());
        // Ok is the last button of the row along the dialog's bottom right.
        ASSERT_TRUE(Xdotool({"mousemove", juce::String(dialog.getRight() - 61), juce::String(dialog.getBottom() - 17)}));
        PumpMessages(100);
        ASSERT_TRUE(Xdotool({"click", "1"}));
    }
    void SetUp() override
    {
        mData = fs::temp_directory_path() / ("solvane-save-e2e-" + std::to_string(::getpid()));
        fs::remove_all(mData);
        mUser = mData / "Quarvin" / "Solvane X3" / "preset" / "Solvane X3" / "User";
        fs::create_directories(mUser / "Levels");
        fs::copy_file(kData / "Loud", mUser / "Levels" / "Loud");
        fs::copy_file(kData / "Quiet", mUser / "Levels" / "Quiet");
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
    void Snapshot(const char* name)
    {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile(name), error);
        }
    }
    // The popup gives its name field the focus half a second after opening.
    void TypeName(const char* name)
    {
        PumpMessages(700);
        ClickAt(kPopupName, 100, 200);
        ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
        ASSERT_TRUE(Xdotool({"type", "--delay", "30", name}));
        PumpMessages(600);
    }

    static bool WaitFor(const std::function<bool()>& done)
    {
        for (int tries = 0; tries < 40 && !done(); ++tries)
            PumpMessages(100);
        return done();
    }
    static std::string Bytes(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    juce::Point<int> FileWindowAction() const
    {
        const auto panel = FileWindowPanel(window->getLocalBounds());
        return {panel.getRight() - 60, panel.getBottom() - 26};
    }
    // The file window's replace question shows its face over the list.
    bool FileWindowAsks() const
    {
        const auto panel = FileWindowPanel(window->getLocalBounds());
        juce::Colour face;
        return ReadWindowPixel(window->GetWindowId(), panel.getCentreX() - 210, panel.getY() + 234, face) &&
               face.getARGB() == 0xFF1E2026u;
    }
    // The settings menu's Export Preset, then the path typed in the file
    // window and its action button.
    void ExportPresetTo(const fs::path& file);

    fs::path mData;
    fs::path mUser;
    std::string mPreviousData;
};

TEST_F(BrowserSaveEditorTest, ASoundSavedUnderANewNameIsABrowserRowAndACaseTwinIsRefused)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 600);
    auto& cutoff = Param("Part 1 Filter Cutoff");

    // Keys rows by name: the factory Crystal Pluck, Loud, Quiet.
    ClickAt(kKeysType, 100, 400);
    ClickAt(kFirstRow, 100, 600);
    cutoff.setValueNotifyingHost(0.2f);
    PumpMessages(200);
    ClickAt(kSaveButton, 100, 600);
    TypeName("Aaa Pluck");
    Snapshot("save-popup.png");
    ClickAt(kPopupOk, 100, 800);
    const fs::path saved = mUser / "User" / "Aaa Pluck";
    ASSERT_TRUE(fs::exists(saved)) << "a factory preset is saved as a user preset";

    // The new preset leads the Keys rows and plays its own sound.
    cutoff.setValueNotifyingHost(0.9f);
    ClickAt(kSecondRow, 100, 600);
    ClickAt(kFirstRow, 100, 600);
    Snapshot("save-listed.png");
    EXPECT_NEAR(cutoff.getValue(), 0.2f, 0.01f) << "the saved sound plays from its row";

    // The factory preset again, saved as the same name in other letter case.
    ClickAt(kSecondRow, 100, 600);
    ClickAt(kSaveButton, 100, 600);
    TypeName("aaa pluck");
    ClickAt(kPopupOk, 100, 800);
    Snapshot("save-case-refused.png");
    EXPECT_FALSE(fs::exists(mUser / "User" / "aaa pluck")) << "a case twin is refused";
    ClickAt(kMessageOk, 100, 800);
    // The popup stayed open: another name saves.
    TypeName("Bbb Pluck");
    ClickAt(kPopupOk, 100, 800);
    Snapshot("save-second-name.png");
    std::string listed;
    for (const auto& entry : fs::recursive_directory_iterator(mUser))
        listed += entry.path().string() + "\n";
    EXPECT_TRUE(fs::exists(mUser / "User" / "Bbb Pluck")) << listed;
}

TEST_F(BrowserSaveEditorTest, ACommentEditedInTheInformationWindowIsStored)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 600);
    // The factory Crystal Pluck saved as the user's Ccc Pluck, which is then current.
    ClickAt(kKeysType, 100, 400);
    ClickAt(kFirstRow, 100, 600);
    ClickAt(kSaveButton, 100, 600);
    TypeName("Ccc Pluck");
    ClickAt(kPopupOk, 100, 800);
    const fs::path saved = mUser / "User" / "Ccc Pluck";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_TRUE(juce::File(saved.string()).loadFileAsString().contains("Bright"))
        << "the styles the popup does not show are kept";

    ClickAt(kInfoButton, 100, 600);
    ClickAt(kInfoComment, 100, 300);
    ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", "Bright and clear."}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    PumpMessages(800);
    Snapshot("info-stored.png");
    const juce::String stored = juce::File(saved.string()).loadFileAsString();
    EXPECT_TRUE(stored.contains("Bright and clear.")) << "the comment is in the preset file";
}

TEST_F(BrowserSaveEditorTest, ASavedSoundIsFoundBySearchInAFreshInstanceAndPlaysAsSaved)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 600);
    auto& cutoff = Param("Part 1 Filter Cutoff");
    ClickAt(kKeysType, 100, 400);
    ClickAt(kFirstRow, 100, 600);
    cutoff.setValueNotifyingHost(0.3f);
    PumpMessages(200);
    ClickAt(kSaveButton, 100, 600);
    TypeName("Zed Pluck");
    ClickAt(kPopupOk, 100, 800);
    ASSERT_TRUE(fs::exists(mUser / "User" / "Zed Pluck"));

    // Another instance, as a host's next session makes it.
    window.reset();
    instance->releaseResources();
    instance.reset();
    juce::String error;
    instance = CreateInstance(juce::File(SOLVANE_TEST_BUNDLE), "Solvane X3", kHostRate, kHostBlock, error);
    ASSERT_TRUE(instance) << error;
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 600);
    auto& fresh = Param("Part 1 Filter Cutoff");
    fresh.setValueNotifyingHost(0.9f);
    PumpMessages(200);
    ClickAt(kSearchField, 100, 300);
    ASSERT_TRUE(Xdotool({"key", "ctrl+a", "BackSpace"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "zed"}));
    PumpMessages(900);
    Snapshot("save-found-fresh.png");
    ClickAt(kFirstRow, 100, 800);
    EXPECT_NEAR(fresh.getValue(), 0.3f, 0.01f) << "the sound found by its name plays as it was saved";
}

// A style chosen for a user preset in the information window is stored in
// it and found by the browser's styles filter.
TEST_F(BrowserSaveEditorTest, AStyleChosenInTheInformationWindowIsFoundByTheStylesFilter)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 600);
    auto& volume = Param("Master Volume");
    ClickAt(kSearchField, 100, 300);
    ASSERT_TRUE(Xdotool({"key", "ctrl+a", "BackSpace"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "quie"}));
    PumpMessages(900);
    ClickAt(kFirstRow, 100, 800);
    ASSERT_NEAR(volume.getValue(), 0.125f, 0.01f) << "Quiet is current";
    const fs::path quiet = mUser / "Levels" / "Quiet";
    const juce::String before = juce::File(quiet.string()).loadFileAsString();

    ClickAt(kInfoButton, 100, 600);
    Snapshot("style-info.png");
    ClickAt(kInfoFirstStyle, 100, 400);
    ClickAt(kInfoSave, 100, 800);
    Snapshot("style-saved.png");
    const juce::String after = juce::File(quiet.string()).loadFileAsString();
    ASSERT_FALSE(before.contains("Acid"));
    ASSERT_TRUE(after.contains("Acid")) << "the chosen style is stored in the preset";
    ClickAt(kInfoButton, 100, 600);

    // The search emptied, the styles filter narrows the list to the preset.
    ClickAt(kSearchField, 100, 300);
    ASSERT_TRUE(Xdotool({"key", "ctrl+a", "BackSpace"}));
    PumpMessages(900);
    Snapshot("style-filters.png");
    ClickAt(kFirstStyleFilter, 100, 800);
    Snapshot("style-filtered.png");
    // By name: Acid Line, then Quiet, which has no row under the style otherwise.
    volume.setValueNotifyingHost(0.5f);
    ClickAt(kSecondRow, 100, 800);
    EXPECT_NEAR(volume.getValue(), 0.125f, 0.01f) << "the styled preset is a row of the filter";
}

// A tag typed into the information window's choices and chosen is stored
// with the preset and found by the browser's tags filter.
TEST_F(BrowserSaveEditorTest, ATagAddedInTheInformationWindowIsFoundByTheTagsFilter)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 600);
    auto& volume = Param("Master Volume");
    ClickAt(kSearchField, 100, 300);
    ASSERT_TRUE(Xdotool({"key", "ctrl+a", "BackSpace"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "quie"}));
    PumpMessages(900);
    ClickAt(kFirstRow, 100, 800);
    ASSERT_NEAR(volume.getValue(), 0.125f, 0.01f) << "Quiet is current";
    const fs::path quiet = mUser / "Levels" / "Quiet";
    ASSERT_FALSE(juce::File(quiet.string()).loadFileAsString().contains("Abrasive"));

    ClickAt(kInfoButton, 100, 600);
    // The add element takes the typed tag (first of all tags by name), which
    // then is a choice to click in the add element's place.
    ClickAt(kInfoNextTags, 100, 400);
    ClickAt(kInfoAddTagChoice, 100, 500);
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "Abrasive"}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    PumpMessages(400);
    Snapshot("tag-typed.png");
    ClickAt(kInfoAddTagChoice, 100, 400);
    ClickAt(kInfoSave, 100, 800);
    Snapshot("tag-saved.png");
    ASSERT_TRUE(juce::File(quiet.string()).loadFileAsString().contains("Abrasive"))
        << "the added tag is stored in the preset";
    ClickAt(kInfoButton, 100, 600);

    // The search emptied, the tags filter narrows the list to the preset.
    ClickAt(kSearchField, 100, 300);
    ASSERT_TRUE(Xdotool({"key", "ctrl+a", "BackSpace"}));
    PumpMessages(900);
    ClickAt(kFirstTagFilter, 100, 800);
    Snapshot("tag-filtered.png");
    volume.setValueNotifyingHost(0.5f);
    ClickAt(kFirstRow, 100, 800);
    EXPECT_NEAR(volume.getValue(), 0.125f, 0.01f) << "the tagged preset leads the filtered rows";
    volume.setValueNotifyingHost(0.5f);
    ClickAt(kSecondRow, 100, 800);
    EXPECT_NEAR(volume.getValue(), 0.5f, 0.01f) << "and no other row follows it";
}

// The header's preset name (the quick toolbar's name button).
const juce::Rectangle<int> kHeaderName{460, 17, 78, 22};
// The part page's filter types: an edit of the preset from the interface.
const juce::Point<int> kFilterBandPass{472, 418};
const juce::Point<int> kFilterHighPass{526, 418};

class PresetNameMark : public BrowserSaveEditorTest
{
protected:
    std::vector<uint32_t> Name()
    {
        int width = kHeaderName.getWidth(), height = kHeaderName.getHeight();
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(CaptureX11Window(window->GetWindowId(), kHeaderName.getX(), kHeaderName.getY(), width, height,
                                     pixels));
        return pixels;
    }
    // The text's pixels: light on the dark button.
    static int Lit(const std::vector<uint32_t>& pixels)
    {
        return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t argb) {
            return juce::Colour(argb).getBrightness() > 0.5f;
        }));
    }
    // The name once it differs from (or, with same, equals) that one.
    std::vector<uint32_t> WaitForName(const std::vector<uint32_t>& other, bool same)
    {
        std::vector<uint32_t> now = Name();
        for (int i = 0; i < 60 && (now == other) != same; ++i)
        {
            PumpMessages(50);
            now = Name();
        }
        EXPECT_EQ(now == other, same) << (same ? "the name stayed" : "the name did not change");
        return now;
    }
    // The name once two looks a tenth of a second apart agree.
    std::vector<uint32_t> Settled()
    {
        std::vector<uint32_t> now = Name();
        for (int i = 0; i < 40; ++i)
        {
            PumpMessages(100);
            std::vector<uint32_t> next = Name();
            if (next == now)
                break;
            now = std::move(next);
        }
        return now;
    }
};

// The header names the preset with its modified mark: a new instance names
// the preset it starts on, INIT... gives "Init", an edited Init reads
// "Init*", INIT... gives back "Init", and an edited preset saved under a new
// name shows that name unmarked, marked again at the next edit.
TEST_F(PresetNameMark, TheHeaderNamesThePresetWithItsModifiedMark)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    const auto starting = Name();
    EXPECT_GT(Lit(starting), 0) << "the starting preset is named";
    InitOk();
    WaitForName(starting, false);
    // The page darkened under the dialog lights up again: the name once it rests.
    const auto init = Settled();
    EXPECT_NE(init, starting) << "INIT... names the sound Init";

    ClickAt(kFilterBandPass, 100, 100);
    const auto edited = WaitForName(init, false);
    EXPECT_GT(Lit(edited), Lit(init)) << "the mark follows the name, it does not replace it";
    InitOk();
    WaitForName(init, true);

    // A factory preset from the browser, edited, saved under a new name.
    ClickAt(kBrowserButton, 100, 600);
    ClickAt(kKeysType, 100, 400);
    ClickAt(kFirstRow, 100, 600);
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    const auto loaded = WaitForName(init, false);
    ClickAt(kFilterHighPass, 100, 100);
    const auto marked = WaitForName(loaded, false);
    ClickAt(kBrowserButton, 100, 600);
    ClickAt(kSaveButton, 100, 600);
    TypeName("Walk Test Lead");
    ClickAt(kPopupOk, 100, 800);
    ASSERT_TRUE(fs::exists(mUser / "User" / "Walk Test Lead"));
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    const auto saved = WaitForName(marked, false);
    ClickAt(kFilterBandPass, 100, 100);
    const auto editedAgain = WaitForName(saved, false);
    EXPECT_GT(Lit(editedAgain), Lit(saved)) << "the saved name was shown marked";
    // SAVE writes the user preset over itself: the mark goes.
    ClickAt(kBrowserButton, 100, 600);
    ClickAt(kSaveButton, 100, 600);
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    WaitForName(saved, true);
}

} // namespace

namespace
{

// The preset toolbar's commands as the demo wires them: each case works the
// interface a musician's way, then reads what came of it.
const juce::Point<int> kPresetMenuButton{464, 113};
const juce::Point<int> kSettingsButton{721, 113};
const juce::Point<int> kSettingsImport{748, 175};
// The settings menu's "Export" and its submenu's "Export Preset...".
const juce::Point<int> kSettingsExport{748, 197};
const juce::Point<int> kSettingsExportPreset{900, 197};
const juce::Point<int> kInfoSaveAs{374, 758};
// Where a lone Ok (in the middle) and the first of two meet.
const juce::Point<int> kMessageFirstButton{350, 430};
// The playlists window's MULTI, left of the part loaders.
const juce::Point<int> kPlaylistsButton{344, 77};
const juce::Point<int> kLiveMulti{353, 129};
// "DROP TO PLAY" under the list.
const juce::Point<int> kDropSound{420, 672};
const fs::path kBundles = fs::path(SOLVANE_TEST_DIR) / "data" / "bundles";
// Crystal Pluck's stored cutoffs; the bundle's "Imported" part 1 cutoff.
constexpr float kCrystalPluckPart1Cutoff = 0.615033f;
constexpr float kImportedCutoff = 0.44f;

class ToolbarCommandTest;

struct ToolbarCommandCase
{
    const char* name;
    void (*work)(ToolbarCommandTest&);
    void (*check)(ToolbarCommandTest&);
};

void PrintTo(const ToolbarCommandCase& c, std::ostream* out) { *out << c.name; }

class ToolbarCommandTest : public BrowserSaveEditorTest, public ::testing::WithParamInterface<ToolbarCommandCase>
{
public:
    using BrowserSaveEditorTest::mData;
    using BrowserSaveEditorTest::Snapshot;
    using BrowserSaveEditorTest::TypeName;
    using PluginEditorTest::ChooseFile;
    using PluginEditorTest::ClickAt;
    using PluginEditorTest::Param;
    // Keys rows by name: the factory Crystal Pluck, then the user's Loud and Quiet.
    void SelectKeysRow(juce::Point<int> row)
    {
        ClickAt(kKeysType, 100, 400);
        ClickAt(row, 100, 600);
    }
    void DragRowOnto(juce::Point<int> row, juce::Point<int> target)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(row.x), juce::String(row.y)}));
        PumpMessages(100);
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
        PumpMessages(100);
        const juce::Point<int> alongRow = row + juce::Point<int>(40, 0);
        for (int step = 1; step <= 12; ++step)
        {
            const auto at = step <= 2 ? row + (alongRow - row) * step / 2
                                      : alongRow + (target - alongRow) * (step - 2) / 10;
            ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x), juce::String(at.y)}));
            PumpMessages(60);
        }
        for (const int dx : {6, 0})
        {
            ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(target.x + dx),
                                 juce::String(target.y)}));
            PumpMessages(250);
        }
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        PumpMessages(800);
    }
    // The host hears of new values with the next blocks.
    float ValueAfterBlocks(const char* name)
    {
        Render(*instance, {}, 0.05, kHostBlock);
        PumpMessages(300);
        return Param(name).getValue();
    }
    // The factory Crystal Pluck saved under a new name by the information
    // window's SAVE AS; the copy is then the current preset.
    void SaveCrystalPluckAs(const char* name)
    {
        SelectKeysRow(kFirstRow);
        ClickAt(kInfoButton, 100, 600);
        ClickAt(kInfoSaveAs, 100, 600);
        TypeName(name);
        Snapshot("toolbar-save-as.png");
        ClickAt(kPopupOk, 100, 800);
        ASSERT_TRUE(Xdotool({"key", "Escape"}));
        PumpMessages(400);
    }
    // "Tour": a concert of one playlist holding Loud, as an export writes it.
    fs::path WriteConcertArchive()
    {
        Quarvin::ZipFile zip;
        const std::string path = "0123456780/User/Levels/Loud";
        std::ifstream preset(kData / "Loud", std::ios::binary);
        EXPECT_TRUE(zip.AddFile("Tour.qplst/Playlist/Tour/" + path, preset));
        std::istringstream concert("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode><playlist name=\"Tour\" "
                                   "notes=\"\"><preset name=\"Loud\" path=\"" + path + "\"/></playlist></rootnode>\n");
        EXPECT_TRUE(zip.AddFile("Tour.qplst/Playlist/plugin.concert.xml", concert));
        const fs::path archive = mData / "Tour.tqconcert";
        std::ofstream out(archive, std::ios::binary);
        zip.Write(out);
        return archive;
    }
    void ImportThroughTheSettingsMenu(const fs::path& file)
    {
        ClickAt(kSettingsButton, 100, 500);
        ClickAt(kSettingsImport, 100, 800);
        ChooseFile("Import", file);
    }
    float mBefore = 0.f;
    // The preset menu's last entry, then the question's Ok.
    void DeleteFromThePresetMenu()
    {
        ClickAt(kPresetMenuButton, 100, 500);
        for (const char* key : {"Up", "Return"})
        {
            ASSERT_TRUE(Xdotool({"key", key}));
            PumpMessages(200);
        }
        PumpMessages(600);
        Snapshot("toolbar-delete-asked.png");
        ClickAt(kMessageFirstButton, 100, 800);
    }
    bool UserPresetExists(const std::string& name) const
    {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(mUser, ec))
            if (entry.is_regular_file() && entry.path().filename() == name)
                return true;
        return false;
    }
};

const ToolbarCommandCase kToolbarCommands[] = {
    // SAVE AS in the information window saves the sound under a new name;
    // the preset saved from stays.
    {"SaveAsFromTheInformationWindow", [](ToolbarCommandTest& t) { t.SaveCrystalPluckAs("Pluck Twin"); },
     [](ToolbarCommandTest& t) { EXPECT_TRUE(t.UserPresetExists("Pluck Twin")) << "saved under the new name"; }},
    // The preset menu's last entry for a user preset outside a project asks,
    // and its Ok deletes the preset.
    {"DeletePresetFromThePresetMenu",
     [](ToolbarCommandTest& t) {
         t.SaveCrystalPluckAs("Pluck Gone");
         ASSERT_TRUE(t.UserPresetExists("Pluck Gone"));
         t.DeleteFromThePresetMenu();
     },
     [](ToolbarCommandTest& t) {
         EXPECT_FALSE(t.UserPresetExists("Pluck Gone")) << "the preset asked about is deleted";
         EXPECT_TRUE(t.UserPresetExists("Loud"));
     }},
    // Right after MULTI the preset is not stored as it is: the preset menu
    // ends with "Save As" and deletes nothing.
    {"AConvertedPresetOffersNoDeletion",
     [](ToolbarCommandTest& t) {
         t.SelectKeysRow(kSecondRow);
         ASSERT_TRUE(Xdotool({"key", "Escape"}));
         PumpMessages(300);
         t.ClickAt(kPlaylistsButton, 100, 800);
         t.ClickAt(kLiveMulti, 100, 600);
         ASSERT_TRUE(Xdotool({"key", "Escape"}));
         PumpMessages(300);
         t.ClickAt(kBrowserButton, 100, 600);
         t.DeleteFromThePresetMenu();
     },
     [](ToolbarCommandTest& t) { EXPECT_TRUE(t.UserPresetExists("Loud")) << "no deletion was offered"; }},
    // With other rows selected in the list, the menu's delete still names
    // and deletes the current preset only.
    {"DeleteFromThePresetMenuKeepsTheSelectedRows",
     [](ToolbarCommandTest& t) {
         t.SaveCrystalPluckAs("Pluck Gone");
         ASSERT_TRUE(Xdotool({"keydown", "ctrl"}));
         t.ClickAt(kSecondRow, 100, 400);
         t.ClickAt(kSecondRow + juce::Point<int>(0, 48), 100, 400);
         ASSERT_TRUE(Xdotool({"keyup", "ctrl"}));
         t.Snapshot("toolbar-delete-selection.png");
         t.DeleteFromThePresetMenu();
     },
     [](ToolbarCommandTest& t) {
         EXPECT_FALSE(t.UserPresetExists("Pluck Gone")) << "the current preset is deleted";
         EXPECT_TRUE(t.UserPresetExists("Loud")) << "the selected rows stay";
         EXPECT_TRUE(t.UserPresetExists("Quiet")) << "the selected rows stay";
     }},
    // Its Ok plays the first preset of the bank that came in.
    {"ImportThenOkPlaysTheImportedBank",
     [](ToolbarCommandTest& t) {
         t.ClickAt(kSettingsButton, 100, 500);
         t.ClickAt(kSettingsImport, 100, 800);
         t.ChooseFile("Import", kBundles / "Shared.bundle");
         t.Snapshot("toolbar-imported.png");
         t.ClickAt(kMessageFirstButton, 100, 800);
     },
     [](ToolbarCommandTest& t) {
         EXPECT_TRUE(t.UserPresetExists("Imported"));
         EXPECT_NEAR(t.ValueAfterBlocks("Part 1 Filter Cutoff"), kImportedCutoff, 0.01f) << "the import plays";
     }},
    // Over an edited sound its Ok asks first; Open then plays the import.
    {"ImportOverAnEditedSoundAsksBeforeItPlays",
     [](ToolbarCommandTest& t) {
         ASSERT_TRUE(Xdotool({"key", "Escape"}));
         PumpMessages(300);
         t.ClickAt(kFilterHighPass, 100, 300);
         t.mBefore = t.ValueAfterBlocks("Part 1 Filter Cutoff");
         ASSERT_GT(std::abs(t.mBefore - kImportedCutoff), 0.05f);
         t.ClickAt(kBrowserButton, 100, 600);
         t.ImportThroughTheSettingsMenu(kBundles / "Shared.bundle");
         t.ClickAt(kMessageFirstButton, 100, 800);
         PumpMessages(400);
         t.Snapshot("toolbar-import-asks.png");
         EXPECT_NEAR(t.ValueAfterBlocks("Part 1 Filter Cutoff"), t.mBefore, 0.01f) << "the edited sound stays";
         t.ClickAt(kMessageOk, 100, 800);
     },
     [](ToolbarCommandTest& t) {
         EXPECT_NEAR(t.ValueAfterBlocks("Part 1 Filter Cutoff"), kImportedCutoff, 0.01f) << "Open plays the import";
     }},
    // A concert import is no presets import: its Ok plays nothing.
    {"ConcertImportThenOkKeepsTheSound",
     [](ToolbarCommandTest& t) {
         t.SelectKeysRow(kSecondRow);
         t.mBefore = t.ValueAfterBlocks("Part 1 Filter Cutoff");
         ASSERT_GT(std::abs(t.mBefore - kCrystalPluckPart1Cutoff), 0.05f) << "Loud differs from the first row";
         t.ImportThroughTheSettingsMenu(t.WriteConcertArchive());
         t.Snapshot("toolbar-concert-imported.png");
         t.ClickAt(kMessageFirstButton, 100, 800);
     },
     [](ToolbarCommandTest& t) {
         EXPECT_TRUE(fs::exists(t.mData / "Quarvin" / "Solvane X3" / "projects" / "Tour.qplst")) << "imported";
         EXPECT_NEAR(t.ValueAfterBlocks("Part 1 Filter Cutoff"), t.mBefore, 0.01f) << "the sound stays";
     }},
    // A row dropped on "DROP TO PLAY" loads the whole sound (on a part only
    // that part would change).
    {"ARowDroppedToPlayLoadsTheWholeSound",
     [](ToolbarCommandTest& t) {
         t.Param("Part 1 Filter Cutoff").setValueNotifyingHost(0.f);
         t.Param("Part 2 Filter Cutoff").setValueNotifyingHost(0.f);
         PumpMessages(200);
         t.ClickAt(kKeysType, 100, 400);
         t.DragRowOnto(kFirstRow, kDropSound);
     },
     [](ToolbarCommandTest& t) {
         EXPECT_NEAR(t.ValueAfterBlocks("Part 1 Filter Cutoff"), kCrystalPluckPart1Cutoff, 0.01f)
             << "part 1 takes the dropped preset's sound";
         EXPECT_GT(t.Param("Part 2 Filter Cutoff").getValue(), 0.01f) << "and part 2 too";
     }},
};

TEST_P(ToolbarCommandTest, WorksThroughTheDemoInterface)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 600);
    GetParam().work(*this);
    if (HasFatalFailure())
        return;
    GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(Wiring, ToolbarCommandTest, ::testing::ValuesIn(kToolbarCommands),
                         [](const ::testing::TestParamInfo<ToolbarCommandCase>& info) { return info.param.name; });

void BrowserSaveEditorTest::ExportPresetTo(const fs::path& file)
{
    ClickAt(kSettingsButton, 100, 500);
    ClickAt(kSettingsExport, 100, 500);
    ClickAt(kSettingsExportPreset, 100, 800);
    ASSERT_TRUE(WaitForFileWindow(true)) << "Export Preset opens the file window";
    const auto panel = FileWindowPanel(window->getLocalBounds());
    ClickAt({panel.getCentreX() + 25, panel.getY() + 413}, 100, 300);
    ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "20", file.string()}));
    PumpMessages(200);
    ClickAt(FileWindowAction(), 100, 300);
}

// The settings menu's Export Preset: a typed name is used as it is; over a
// file of that name the file window asks first, writes nothing before the
// answer, and Replace writes the export in its place.
TEST_F(BrowserSaveEditorTest, AnExportOverAnExistingFileAsksThenReplacesIt)
{
    const fs::path folder = mData / "Exports";
    fs::create_directories(folder);
    const fs::path bundle = folder / "Keys";
    std::ofstream(bundle) << "old";
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 600);
    // The Keys type's first row, Crystal Pluck, plays.
    ClickAt(kKeysType, 100, 400);
    ClickAt(kFirstRow, 100, 600);
    ExportPresetTo(bundle);
    ASSERT_TRUE(WaitFor([&] { return FileWindowAsks(); })) << "replaced without asking";
    Snapshot("toolbar-export-asks.png");
    EXPECT_EQ(Bytes(bundle), "old") << "nothing written before the answer";
    ClickAt(FileWindowAction(), 100, 300);
    ASSERT_TRUE(WaitForFileWindow(false));
    ASSERT_TRUE(WaitFor([&] { return Bytes(bundle) != "old"; })) << "the export replaced it";
    Quarvin::ZipFile zip;
    std::ifstream in(bundle, std::ios::binary);
    ASSERT_NO_THROW(zip.Read(in)) << "a whole bundle";
    ASSERT_EQ(zip.mEntries.size(), 1u);
    EXPECT_NE(zip.mEntries.front().mName.find("Crystal Pluck"), std::string::npos) << zip.mEntries.front().mName;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no other file";
}

// The unnamed Init sound makes no bundle entry: its export writes nothing,
// the toolbar's error message tells it failed and its Ok closes it.
TEST_F(BrowserSaveEditorTest, ExportingTheInitSoundWritesNothingAndSaysSo)
{
    const fs::path folder = mData / "Exports";
    fs::create_directories(folder);
    const fs::path bundle = folder / "Init";
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    // A new instance starts on a factory preset: INIT... gives the unnamed sound.
    InitOk();
    PumpMessages(600);
    ClickAt(kBrowserButton, 100, 600);
    const juce::File shot(fs::path(mData / "init-export.png").string());
    const auto capture = [&] {
        juce::String error;
        return WriteWindowScreenshot(window->GetWindowId(), shot, error) ? juce::ImageFileFormat::loadFrom(shot)
                                                                          : juce::Image();
    };
    // How many pixels of a box are text (light over the dark faces).
    const auto lit = [](const juce::Image& image, juce::Rectangle<int> box) {
        int count = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                count += image.getPixelAt(x, y).getBrightness() > 0.4f ? 1 : 0;
        return count;
    };
    // The message opens centred (360 wide): its body, its one line from edge
    // to edge ("An error occured while exporting the preset(s)."; the please
    // wait line is shorter) and its lone button's face in the middle, with
    // the short "Ok" in its middle (no longer label).
    const juce::Point<int> body{262, 430}, face{340, 430};
    const juce::Rectangle<int> lineStart{240, 379, 10, 10}, lineEnd{507, 379, 10, 10};
    const auto errorShown = [&](const juce::Image& image) {
        return image.isValid() && image.getPixelAt(body.x, body.y).getARGB() == 0xFF1B1D22u &&
               image.getPixelAt(face.x, face.y).getARGB() == 0xFF2A2D35u && lit(image, lineStart) > 0 &&
               lit(image, lineEnd) > 0 && lit(image, {370, 426, 20, 10}) > 0 && lit(image, {332, 421, 36, 20}) == 0 &&
               lit(image, {392, 421, 36, 20}) == 0;
    };
    const juce::Image before = capture();
    ASSERT_TRUE(before.isValid());
    ASSERT_FALSE(errorShown(before));
    ExportPresetTo(bundle);
    ASSERT_TRUE(WaitForFileWindow(false));
    ASSERT_TRUE(WaitFor([&] { return errorShown(capture()); })) << "the export error is told";
    Snapshot("toolbar-export-init.png");
    EXPECT_FALSE(fs::exists(bundle)) << "no empty bundle";

    ClickAt(kMessageFirstButton, 100, 800);
    const auto closed = [&] {
        const juce::Image image = capture();
        return image.isValid() && !errorShown(image) &&
               image.getPixelAt(body.x, body.y) == before.getPixelAt(body.x, body.y) &&
               lit(image, lineStart) == lit(before, lineStart) && lit(image, lineEnd) == lit(before, lineEnd);
    };
    EXPECT_TRUE(WaitFor(closed)) << "Ok closes the message";
    EXPECT_FALSE(fs::exists(bundle));
}

// The standalone application (solvane-demo --standalone --editor) raises the
// settings entry: the header's settings menu then offers "Audio Midi Settings",
// which opens the application's window listing what it plays with; CLOSE hides it.
const juce::Point<int> kQuickSettingsButton{594, 28};
const juce::Point<int> kAudioSettingsClose{415, 234};

std::string ReadLine(FILE* from)
{
    char line[4096] = {};
    return std::fgets(line, sizeof(line), from) != nullptr ? std::string(line) : std::string();
}

TEST(StandaloneAudioSettings, TheSettingsMenuOpensTheApplicationsSettingsWindow)
{
    const fs::path dir = fs::temp_directory_path() / ("solvane-audio-settings-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    // A returning user: no tour offered over the page.
    fs::create_directories(dir / "data" / "Quarvin" / "Solvane X3" / "tmp");
    std::ofstream(dir / "data" / "Quarvin" / "Solvane X3" / "tmp" / "plugin.pref.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
           "  <gui name=\"StartTutoOnLaunch\" value=\"0.000000\"/>\n</rootnode>\n";
    const fs::path wav = dir / "played.wav";
    InternX11WindowCloseAtoms();
    const auto quoted = [](const fs::path& path) { return "'" + path.string() + "'"; };
    const std::string command = "XDG_RUNTIME_DIR=" + quoted(dir / "run") + " XDG_DATA_HOME=" + quoted(dir / "data") +
                                " timeout -s KILL 90 " + quoted(SOLVANE_DEMO_EXE) + " --standalone " + quoted(wav) +
                                " --editor --seconds 60 --bundle " + quoted(SOLVANE_TEST_BUNDLE);
    FILE* host = ::popen(command.c_str(), "r");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(ReadLine(host), "console ready: Solvane X3.control\n");
    const std::string opened = ReadLine(host);
    ASSERT_EQ(opened.rfind("editor window: ", 0), 0u) << opened;
    const juce::String editor(opened.substr(15));
    const auto editorId = static_cast<unsigned long>(editor.getLargeIntValue());
    // The editor has painted its header.
    juce::Colour header;
    for (int tries = 0; tries < 80 && !(ReadWindowPixel(editorId, 20, 20, header) && header != juce::Colours::black);
         ++tries)
        PumpMessages(100);
    PumpMessages(1500);

    // The menu opens under the button, over the editor at the screen's corner.
    const juce::Rectangle<int> menuRows{600, 44, 120, 36};
    const auto screenAt = [](juce::Rectangle<int> area) {
        int width = area.getWidth(), height = area.getHeight();
        std::vector<uint32_t> shown;
        CaptureX11Window(RootX11Window(), area.getX(), area.getY(), width, height, shown);
        return shown;
    };
    const std::vector<uint32_t> beforeMenu = screenAt(menuRows);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", editor.trim(), juce::String(kQuickSettingsButton.x),
                         juce::String(kQuickSettingsButton.y)}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    bool menuShown = false;
    for (int tries = 0; tries < 40 && !(menuShown = screenAt(menuRows) != beforeMenu); ++tries)
        PumpMessages(100);
    ASSERT_TRUE(menuShown) << "the settings menu opens";
    PumpMessages(300);
    // "Resize Window", then "Audio Midi Settings".
    for (const char* key : {"Down", "Down", "Return"})
    {
        ASSERT_TRUE(Xdotool({"key", key}));
        PumpMessages(250);
    }
    unsigned long settingsId = 0;
    juce::Rectangle<int> settings;
    for (int tries = 0; tries < 40 && (settings = WindowOnScreen("Audio Midi Settings", settingsId)).isEmpty(); ++tries)
        PumpMessages(100);
    ASSERT_FALSE(settings.isEmpty()) << "the menu entry opens the application's settings window";
    // What the window lists, as the application also prints it.
    std::string listed;
    for (int lines = 0; lines < 5 && listed.rfind("audio settings\t", 0) != 0; ++lines)
        listed = ReadLine(host);
    EXPECT_NE(listed.find("Audio output: WAV file " + wav.string()), std::string::npos) << listed;
    EXPECT_NE(listed.find("Sample rate: 44100 Hz"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Block size: 256 samples"), std::string::npos) << listed;
    EXPECT_NE(listed.find("MIDI input: The command console Solvane X3.control"), std::string::npos) << listed;

    // The product's background, and its rows drawn in light text.
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool drawn = false;
    for (int tries = 0; tries < 40 && !drawn; ++tries)
    {
        drawn = CaptureX11Window(settingsId, 0, 0, width, height, pixels) && width == 480 && height == 262 &&
                pixels[size_t(100) * size_t(width) + 6] == 0xFF1B1D22u;
        if (!drawn)
            PumpMessages(100);
    }
    ASSERT_TRUE(drawn) << "the window shows at its size on the product's background";
    const auto text = std::count_if(pixels.begin(), pixels.end(),
                                    [](uint32_t argb) { return juce::Colour(argb).getBrightness() > 0.6f; });
    EXPECT_GT(text, 500) << "its rows are written";

    ASSERT_TRUE(Xdotool({"mousemove", "--window", juce::String(settingsId), juce::String(kAudioSettingsClose.x),
                         juce::String(kAudioSettingsClose.y)}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    bool closed = false;
    for (int tries = 0; tries < 40 && !(closed = WindowOnScreen("Audio Midi Settings").isEmpty()); ++tries)
        PumpMessages(100);
    EXPECT_TRUE(closed) << "CLOSE hides the window";

    // Opened again, Escape closes it.
    ASSERT_TRUE(Xdotool({"mousemove", "--window", editor.trim(), juce::String(kQuickSettingsButton.x),
                         juce::String(kQuickSettingsButton.y)}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(600);
    for (const char* key : {"Down", "Down", "Return"})
    {
        ASSERT_TRUE(Xdotool({"key", key}));
        PumpMessages(250);
    }
    settings = {};
    for (int tries = 0; tries < 40 && (settings = WindowOnScreen("Audio Midi Settings", settingsId)).isEmpty(); ++tries)
        PumpMessages(100);
    ASSERT_FALSE(settings.isEmpty()) << "the entry opens the window again";
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", juce::String(settingsId)}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    closed = false;
    for (int tries = 0; tries < 40 && !(closed = WindowOnScreen("Audio Midi Settings").isEmpty()); ++tries)
        PumpMessages(100);
    EXPECT_TRUE(closed) << "Escape hides the window";

    ASSERT_TRUE(RequestX11WindowClose(editorId));
    std::string rest;
    for (std::string line; !(line = ReadLine(host)).empty();)
        rest += line;
    const int status = ::pclose(host);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rest;
    EXPECT_NE(rest.find("editor closed"), std::string::npos) << rest;
    fs::remove_all(dir);
}

} // namespace

} // namespace BrowserSaveEditorTestsLocal
