// The preset browser through the bundle: the header's BROWSER button opens
// it, a type filter and a row load a preset, next steps through the
// filtered list only, and a heart set there is still set in a new instance;
// the bank tiles show their pictures and a tile narrows the list to its bank.
// The bundle's factory presets are listed beside the test's user presets.

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace
{

using namespace Quarvin::Tools;
namespace fs = std::filesystem;

const fs::path kData = fs::path(SOLVANE_TEST_DIR) / "data" / "presets";
// Editor coordinates: the browser window opens centred in the editor.
const juce::Point<int> kBrowserButton{518, 77};
// Types in their fixed order: Bass, Keys, ...
const juce::Point<int> kKeysType{184, 168};
const juce::Point<int> kSecondRow{548, 234};
// Loud is the eleventh row of the whole list: the four featured presets
// lead it, then the rest by name.
const juce::Point<int> kLoudRowHeart{372, 450};
const juce::Point<int> kNextButton{497, 113};
const juce::Point<int> kPreviousButton{39, 113};
// Crystal Pluck's stored part 1 cutoff.
constexpr float kCrystalPluckCutoff = 0.615033f;
const juce::Point<int> kHeartButton{539, 113};
const juce::Colour kHeartColour{0xFFFF5A7Au};
// Bank tiles, by name: Essentials, Levels, Textures; a point in the lower
// part of the first tile's picture, where its waves are.
const juce::Point<int> kLevelsTile{184, 520};
const juce::Point<int> kEssentialsPicture{88, 520};
const juce::Point<int> kFirstRow{548, 210};
const juce::Point<int> kFourthRow{548, 282};
// The background of the list's selected row.
const juce::Colour kSelectedRow{0xFF1E63B5u};
// Acid Line's stored part 1 cutoff (420 Hz).
constexpr float kAcidLineCutoff = 0.44074f;
// The SUBTYPES button beside the types' title, and a point inside the first type's card of its window.
const juce::Point<int> kSubtypesButton{302, 148};
const juce::Point<int> kFirstTypeCard{140, 330};
// The message popup's first button, the popup centred in the editor.
const juce::Point<int> kDeleteOk{320, 442};

// A data folder of its own: the user's presets (the "Keys" presets Loud and
// Quiet of bank Levels, and Kept of another type) and the database.
class BrowserEditorTest : public PluginEditorTest
{
protected:
    void SetUp() override
    {
        mData = fs::temp_directory_path() / ("solvane-browser-e2e-" + std::to_string(::getpid()));
        fs::remove_all(mData);
        const fs::path user = mData / "Quarvin" / "Solvane X3" / "preset" / "Solvane X3" / "User";
        fs::create_directories(user / "Levels");
        fs::create_directories(user / "E2E");
        fs::copy_file(kData / "Loud", user / "Levels" / "Loud");
        fs::copy_file(kData / "Quiet", user / "Levels" / "Quiet");
        fs::copy_file(kData / "Kept", user / "E2E" / "Kept");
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
    // The browser is made after the first blocks, its database filled on a worker.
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
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour;
    }
    int HeartPixels(juce::Point<int> centre)
    {
        int count = 0;
        for (int y = centre.y - 6; y <= centre.y + 6; ++y)
            for (int x = centre.x - 6; x <= centre.x + 6; ++x)
            {
                const juce::Colour c = Pixel({x, y});
                count += std::abs(c.getRed() - kHeartColour.getRed()) < 30 &&
                                 std::abs(c.getGreen() - kHeartColour.getGreen()) < 30 &&
                                 std::abs(c.getBlue() - kHeartColour.getBlue()) < 30
                             ? 1
                             : 0;
            }
        return count;
    }

    fs::path mData;
    std::string mPreviousData;
};

TEST_F(BrowserEditorTest, ATypeAndARowLoadAPresetNextStaysInTheListAndALikeLasts)
{
    StartBrowser();
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 600);
    Snapshot("browser-open.png");
    auto& volume = Param("Master Volume");

    auto& cutoff = Param("Part 1 Filter Cutoff");

    // Keys rows by name: the factory Crystal Pluck, Loud, Quiet.
    ClickAt(kKeysType, 100, 400);
    ClickAt(kSecondRow, 100, 600);
    Snapshot("browser-loaded.png");
    EXPECT_NEAR(volume.getValue(), 0.875f, 0.01f) << "Loud plays";

    ClickAt(kNextButton, 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.125f, 0.01f) << "Quiet plays";
    volume.setValueNotifyingHost(0.5f);
    ClickAt(kNextButton, 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.5f, 0.01f) << "Quiet ends the list: next loads nothing";
    ClickAt(kPreviousButton, 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.875f, 0.01f) << "previous steps back to Loud";
    ClickAt(kPreviousButton, 100, 600);
    EXPECT_NEAR(cutoff.getValue(), kCrystalPluckCutoff, 0.01f) << "the factory Keys preset opens the list";
    cutoff.setValueNotifyingHost(0.f);
    ClickAt(kPreviousButton, 100, 600);
    EXPECT_NEAR(cutoff.getValue(), 0.f, 0.01f) << "previous stops on the first row";
    ClickAt(kNextButton, 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.875f, 0.01f) << "Loud again";

    ClickAt(kHeartButton, 100, 400);
    Snapshot("browser-liked.png");

    // A new instance on the same data folder.
    window.reset();
    instance->releaseResources();
    instance.reset();
    PumpMessages(300);
    juce::String error;
    instance = CreateInstance(juce::File(SOLVANE_TEST_BUNDLE), "Solvane X3", kHostRate, kHostBlock, error);
    ASSERT_TRUE(instance) << error;
    StartBrowser();
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 600);
    Snapshot("browser-second.png");
    EXPECT_GT(HeartPixels(kLoudRowHeart), 10) << "Loud's heart is filled";
}

// The featured presets lead the list, the last listed first, down to the
// sound a new instance starts on; a row loads its preset.
TEST_F(BrowserEditorTest, TheFeaturedPresetsLeadTheListDownToTheStartingSound)
{
    StartBrowser();
    OpenWindow(800);
    auto& cutoff = Param("Part 1 Filter Cutoff");
    const float startingCutoff = cutoff.getValue();
    EXPECT_NEAR(startingCutoff, cutoff.getDefaultValue(), 1e-4f) << "the instance starts on its defaults";
    ClickAt(kBrowserButton, 100, 600);
    Snapshot("browser-featured.png");
    ClickAt(kFirstRow, 100, 600);
    EXPECT_NEAR(cutoff.getValue(), kAcidLineCutoff, 0.01f) << "the last listed leads";
    ClickAt(kFourthRow, 100, 600);
    EXPECT_NEAR(cutoff.getValue(), startingCutoff, 1e-4f) << "the first listed, the starting sound, ends them";
}

// On a new data folder the sound the instance starts on was loaded before its
// database was filled: the browser opens with its row selected all the same.
TEST_F(BrowserEditorTest, TheStartingSoundsRowIsSelectedWhenTheBrowserFirstOpens)
{
    StartBrowser();
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 600);
    Snapshot("browser-starting-sound.png");
    // Right of the row's text, on its background.
    const auto background = [this](juce::Point<int> row) { return Pixel({row.x + 152, row.y}); };
    EXPECT_EQ(background(kFourthRow), kSelectedRow) << "the starting sound's row";
    EXPECT_NE(background(kFirstRow), kSelectedRow);
}

TEST_F(BrowserEditorTest, BankTilesShowTheirPicturesAndATileNarrowsTheList)
{
    StartBrowser();
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 600);
    const juce::Colour picture = Pixel(kEssentialsPicture);
    EXPECT_GT(picture.getBlue(), picture.getRed() + 60) << "the Essentials picture is blue";

    auto& volume = Param("Master Volume");
    ClickAt(kLevelsTile, 100, 400);
    Snapshot("browser-bank-tile.png");
    // Levels holds Loud and Quiet only: the first row is Loud.
    ClickAt(kFirstRow, 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.875f, 0.01f) << "Loud plays";
    ClickAt(kNextButton, 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.125f, 0.01f) << "Quiet plays";
    volume.setValueNotifyingHost(0.5f);
    ClickAt(kNextButton, 100, 600);
    EXPECT_NEAR(volume.getValue(), 0.5f, 0.01f) << "the list holds the bank's two presets only and stops at Quiet";

    // A right click on the user bank: its menu's first entry deletes it after the question.
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(kLevelsTile.x),
                         juce::String(kLevelsTile.y)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "3"}));
    PumpMessages(600);
    Snapshot("browser-bank-menu.png");
    ASSERT_TRUE(Xdotool({"key", "Down"}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    PumpMessages(600);
    Snapshot("browser-bank-delete.png");
    const fs::path levels = mData / "Quarvin" / "Solvane X3" / "preset" / "Solvane X3" / "User" / "Levels";
    EXPECT_TRUE(fs::exists(levels)) << "nothing goes before the answer";
    ClickAt(kDeleteOk, 100, 800);
    EXPECT_FALSE(fs::exists(levels / "Loud")) << "Ok deletes the bank's presets";
}

TEST_F(BrowserEditorTest, TheSubtypesWindowShowsEachTypeWithItsSubtypes)
{
    StartBrowser();
    OpenWindow(800);
    ClickAt(kBrowserButton, 100, 600);
    const juce::Colour before = Pixel(kFirstTypeCard);
    ClickAt(kSubtypesButton, 100, 600);
    Snapshot("browser-subtypes.png");
    const juce::Colour card = Pixel(kFirstTypeCard);
    EXPECT_NE(card, before) << "the window opened over the page";
    EXPECT_LT(std::abs(card.getRed() - 0x22) + std::abs(card.getGreen() - 0x25) + std::abs(card.getBlue() - 0x2C), 24)
        << "a type's card";
}

} // namespace

namespace
{

// The browser window's close button, a point of its result list, its search
// field, its settings button and SAVE; the BROWSER button's face, unlit; a
// point inside the save popup, centred in the editor.
const juce::Point<int> kBrowserClose{733, 73};
const juce::Point<int> kResultList{600, 300};
const juce::Point<int> kSearchField{495, 152};
const juce::Point<int> kSettingsButton{721, 113};
const juce::Point<int> kSaveButton{608, 113};
const juce::Point<int> kBrowserButtonFace{474, 70};
const juce::Point<int> kSavePopupInside{220, 400};
// Part 1's page sits at (0, 368) in the editor: the accent strip along its
// top, in the colour of the instrument it shows (the own part's amber, the
// organ's green), and the plate over the organ's tone hall.
const juce::Point<int> kPartAccent{380, 369};
const juce::Point<int> kToneHallPlate{400, 368 + 12 + 4};
constexpr juce::uint32 kOwnAccent = 0xFFE8A33Du;
constexpr juce::uint32 kOrganAccent = 0xFF3DB88Au;
// The browser's "DROP ON PART 1".
const juce::Point<int> kDropPart1{554, 672};

class BrowserClosing : public BrowserEditorTest
{
protected:
    bool Is(juce::Point<int> at, juce::uint32 argb) { return Pixel(at).getARGB() == argb; }
    bool BrowserShown() { return Is(kResultList, 0xFF111015u); }
    bool SavePopupShown() { return Is(kSavePopupInside, 0xFF2C2F36u); }
    // Polls: windows fade in and out.
    bool WaitFor(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 60; ++i)
        {
            if (condition())
                return true;
            PumpMessages(50);
        }
        return false;
    }
    void Key(const char* key)
    {
        ASSERT_TRUE(Xdotool({"key", key}));
        PumpMessages(100);
    }
    // Types into the browser's search field in place of what it held.
    void Search(const char* text)
    {
        ClickAt(kSearchField, 100, 300);
        ASSERT_TRUE(Xdotool({"key", "ctrl+a", "BackSpace"}));
        ASSERT_TRUE(Xdotool({"type", "--delay", "40", text}));
        PumpMessages(900);
    }
    // Within a step of the colour: the page is drawn through GL.
    bool Near(juce::Point<int> at, juce::uint32 argb)
    {
        const juce::Colour shown = Pixel(at), wanted(argb);
        return std::abs(shown.getRed() - wanted.getRed()) < 12 && std::abs(shown.getGreen() - wanted.getGreen()) < 12 &&
               std::abs(shown.getBlue() - wanted.getBlue()) < 12;
    }
    bool PartAccentIs(juce::uint32 argb) { return Near(kPartAccent, argb); }
    // Drags the list's first row along itself, then down onto the point.
    void DragFirstRowOnto(juce::Point<int> onto)
    {
        const auto move = [this](juce::Point<int> at, int ms) {
            ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x), juce::String(at.y)}));
            PumpMessages(ms);
        };
        move(kFirstRow, 100);
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
        PumpMessages(100);
        const juce::Point<int> alongRow = kFirstRow + juce::Point<int>(40, 0);
        for (int step = 1; step <= 12; ++step)
            move(step <= 2 ? kFirstRow + (alongRow - kFirstRow) * step / 2
                           : alongRow + (onto - alongRow) * (step - 2) / 10,
                 60);
        // A little movement over the target lets the drag catch up.
        move(onto + juce::Point<int>(6, 0), 250);
        move(onto, 250);
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        PumpMessages(800);
    }
};

// The browser closes by its cross, by Escape pressed once whatever was used
// inside it, and by a second click on BROWSER, whose light goes out; its save
// popup closes on Escape and leaves the browser open.
TEST_F(BrowserClosing, ByItsCrossByEscapeOnceAndByItsButton)
{
    StartBrowser();
    OpenWindow(800);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    struct Case
    {
        const char* how;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"its cross", [this] { ClickAt(kBrowserClose, 100, 100); }},
        {"Escape", [this] { Key("Escape"); }},
        {"Escape in the search field",
         [this] {
             ClickAt(kSearchField, 100, 100);
             Key("a");
             Key("Escape");
         }},
        {"its button", [this] { ClickAt(kBrowserButton, 100, 100); }},
        {"Escape after the settings menu",
         [this] {
             ClickAt(kSettingsButton, 100, 400);
             Key("Escape");  // the menu's own
             Key("Escape");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        ClickAt(kBrowserButton, 100, 100);
        ASSERT_TRUE(WaitFor([this] { return BrowserShown(); })) << "the browser opened";
        c.close();
        EXPECT_TRUE(WaitFor([this] { return !BrowserShown(); })) << "the browser is still open";
        EXPECT_TRUE(WaitFor([this] { return Is(kBrowserButtonFace, 0xFF2A2D35u); })) << "BROWSER stays lit";
    }

    ClickAt(kBrowserButton, 100, 100);
    ASSERT_TRUE(WaitFor([this] { return BrowserShown(); }));
    ClickAt(kSaveButton, 100, 100);
    ASSERT_TRUE(WaitFor([this] { return SavePopupShown(); })) << "SAVE opens the save popup";
    Key("Escape");
    EXPECT_TRUE(WaitFor([this] { return !SavePopupShown(); })) << "the save popup ignores Escape";
    EXPECT_TRUE(WaitFor([this] { return BrowserShown(); })) << "the browser stays open under it";
    Key("Escape");
    EXPECT_TRUE(WaitFor([this] { return !BrowserShown(); }));
}

// The factory Gospel Organ, a multi preset of the multi instrument: the
// browser lists it, and found by its name it puts the organ into part 1
// with its drawbars, its page shown there at once; a preset of the
// instrument's own part dropped on part 1 then brings part 1's own page back.
TEST_F(BrowserClosing, TheGospelOrganFoundByItsNamePutsTheOrganIntoPart1)
{
    StartBrowser();
    OpenWindow(800);
    ASSERT_TRUE(WaitFor([this] { return PartAccentIs(kOwnAccent); })) << "part 1's own page to begin with";
    ClickAt(kBrowserButton, 100, 600);
    auto& drawbar = Param("Part 1 Drawbar 2");
    auto& cutoff = Param("Part 1 Filter Cutoff");
    Search("gospel");
    ClickAt(kFirstRow, 100, 800);
    EXPECT_TRUE(WaitFor([&] { return std::abs(drawbar.getValue() - 0.85f) < 0.01f; })) << "the organ's drawbars";
    EXPECT_NEAR(cutoff.getValue(), 0.884404f, 0.001f) << "the preset's open filter";
    ClickAt(kBrowserClose, 100, 100);
    EXPECT_TRUE(WaitFor([this] { return !BrowserShown(); })) << "the load leaves the editor working";
    EXPECT_TRUE(WaitFor([this] { return PartAccentIs(kOrganAccent) && Near(kToneHallPlate, kOrganAccent); }))
        << "the organ's page with its tone hall in part 1, not " << Pixel(kPartAccent).toDisplayString(true);
    Snapshot("gospel-organ.png");

    ClickAt(kBrowserButton, 100, 600);
    Search("crystal");
    DragFirstRowOnto(kDropPart1);
    EXPECT_TRUE(WaitFor([&] { return std::abs(cutoff.getValue() - kCrystalPluckCutoff) < 0.001f; }))
        << "the plain preset plays on part 1";
    ClickAt(kBrowserClose, 100, 100);
    ASSERT_TRUE(WaitFor([this] { return !BrowserShown(); }));
    EXPECT_TRUE(WaitFor([this] { return PartAccentIs(kOwnAccent); }))
        << "part 1's own page back, not " << Pixel(kPartAccent).toDisplayString(true);
    Snapshot("part1-own.png");
}

}  // namespace
