// What a musician meets on a walk through the built plug-in's editor: the
// part windows open below their openers, the live playlist line stays empty
// until something is chosen, the envelope's level axis and the MSEG's TO AMP
// knob read as their neighbours, the hardware knob's menu offers only what it
// holds, a tour's close button is spelt one way, and dialog windows take the
// editor's zoom.

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

// The file's own names: its unity batch holds other test files.
namespace MusicianWalkEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;
namespace fs = std::filesystem;

// Window title bars and the page's faces.
constexpr juce::uint32 kTitleBar = 0xFF111015u;
constexpr juce::uint32 kStepPanel = 0xFF1B1D22u;

// Text on the interface's dark faces: light grey to white.
bool Text(juce::Colour colour)
{
    return colour.getRed() + colour.getGreen() + colour.getBlue() > 3 * 150;
}

class WalkTest : public DataHomeEditorTest
{
protected:
    juce::Image Shot()
    {
        const juce::File file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                    .getChildFile("solvane-walk-" + juce::String(::getpid()) + ".png");
        juce::String error;
        EXPECT_TRUE(WriteWindowScreenshot(window->GetWindowId(), file, error)) << error;
        const juce::Image image = juce::ImageFileFormat::loadFrom(file);
        file.deleteFile();
        return image;
    }
    static int Count(const juce::Image& image, juce::Rectangle<int> area, const std::function<bool(juce::Colour)>& is)
    {
        int count = 0;
        area = area.getIntersection(image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += is(image.getPixelAt(x, y)) ? 1 : 0;
        return count;
    }
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour;
    }
    // The top-level windows of this process that show now.
    static juce::StringArray ShownWindows()
    {
        auto ids = juce::StringArray::fromLines(
            XdotoolOutput({"search", "--onlyvisible", "--pid", juce::String(::getpid())}).trim());
        ids.trim();
        ids.removeEmptyStrings();
        return ids;
    }
    static int NewWindows(const juce::StringArray& before)
    {
        int count = 0;
        for (const auto& id : ShownWindows())
            count += before.contains(id) ? 0 : 1;
        return count;
    }
};

// ---- The part windows open below their openers ------------------------------------------

struct OpenerCase
{
    const char* name;
    // The opener on the page (editor coordinates at 100 %) and a column of
    // the window beside it.
    juce::Rectangle<int> opener;
    int column;
};

void PrintTo(const OpenerCase& c, std::ostream* out) { *out << c.name; }

class OpenerAboveItsWindow : public WalkTest, public ::testing::WithParamInterface<OpenerCase>
{
};

// The window's title bar starts below its opener, which stays in sight: no
// title line under it.
TEST_P(OpenerAboveItsWindow, TheTitleBarStartsBelowTheOpener)
{
    const OpenerCase& c = GetParam();
    OpenWindow(800);
    ClickAt(c.opener.getCentre(), 100, 800);
    int top = -1;
    for (int y = 368; y < 470 && top < 0; ++y)
        if (Pixel({c.column, y}) == juce::Colour(kTitleBar))
            top = y;
    ASSERT_GE(top, 0) << "the window did not open";
    EXPECT_GE(top, c.opener.getBottom()) << "the title bar starts under the opener";
    EXPECT_NE(Pixel(c.opener.getCentre().translated(0, -5)).getARGB(), kTitleBar) << "the opener is covered";
    ClickAt(c.opener.getCentre(), 100, 800);
    EXPECT_NE(Pixel({c.column, top + 4}).getARGB(), kTitleBar) << "a second click on the opener closes it";
}

const OpenerCase kOpeners[] = {
    {"Perform", {206, 382, 74, 16}, 180},
    {"LfoShape", {632, 382, 44, 16}, 600},
};

INSTANTIATE_TEST_SUITE_P(Walk, OpenerAboveItsWindow, ::testing::ValuesIn(kOpeners),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The live playlist line ---------------------------------------------------------------

// The playlists window opens centred in the editor, at (12, 62); LIVE's line
// under its buttons: the shown song over the songs, the preset over the presets.
const juce::Point<int> kPlaylistsButton{344, 77};
const juce::Rectangle<int> kLiveSongLine{12 + 324, 62 + 114, 150, 20};
const juce::Rectangle<int> kLivePresetLine{12 + 480, 62 + 114, 244, 20};
const juce::Point<int> kNextPreset{591, 158};

TEST_F(WalkTest, NothingChosenLeavesTheLiveLineEmpty)
{
    OpenWindow(800);
    ClickAt(kPlaylistsButton, 100, 800);
    const juce::Image image = Shot();
    EXPECT_EQ(Count(image, kLiveSongLine, Text), 0) << "no song is shown";
    EXPECT_EQ(Count(image, kLivePresetLine, Text), 0) << "no preset is chosen";
}

// A concert of one song whose presets are the test's own.
class WalkConcertTest : public WalkTest
{
protected:
    void PrepareDataHome() override
    {
        const fs::path data = fs::path(SOLVANE_TEST_DIR) / "data" / "presets";
        const fs::path playlist = DataHomePath() / "Quarvin" / "Solvane X3" / "Playlist" / "Gig";
        fs::create_directories(playlist);
        std::ofstream concert(playlist.parent_path() / "plugin.concert.xml");
        concert << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n  <playlist name=\"Gig\" notes=\"\">\n";
        int folder = 0;
        for (const char* name : {"Quiet", "Loud"})
        {
            const std::string presetFolder = "00000000b" + std::to_string(folder++);
            const fs::path target = playlist / presetFolder / "User" / "Levels";
            fs::create_directories(target);
            fs::copy_file(data / name, target / name);
            concert << "    <preset name=\"" << name << "\" path=\"" << presetFolder << "/User/Levels/" << name
                    << "\"/>\n";
        }
        concert << "  </playlist>\n</rootnode>\n";
    }
};

TEST_F(WalkConcertTest, TheLiveLineNamesTheSongAndThePresetChosen)
{
    // The browser starts with the first block and reads the concert.
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(800);
    ClickAt(kPlaylistsButton, 100, 800);
    EXPECT_EQ(Count(Shot(), kLivePresetLine, Text), 0) << "no preset is chosen yet";
    ClickAt(kNextPreset, 100, 800);
    const juce::Image image = Shot();
    EXPECT_GT(Count(image, kLiveSongLine, Text), 10) << "the song's name";
    EXPECT_GT(Count(image, kLivePresetLine, Text), 10) << "the preset's name";
}

// ---- The envelope's level axis and the MSEG's TO AMP knob --------------------------------

// The envelopes window (EDIT ENV) over the part page; its level axis beside
// the curve at (34, 476), 32 x 124, ticks 4 long and 1 high.
const juce::Point<int> kEditEnvButton{162, 535};
const juce::Rectangle<int> kEnvLevels{34, 476, 32, 124};

// Each label stands left of its tick, which points at the curve: no tick
// in front of a number reads as its minus sign.
TEST_F(WalkTest, TheEnvelopeLevelsReadWithoutAMinus)
{
    OpenWindow(800);
    ClickAt(kEditEnvButton, 100, 800);
    const juce::Image image = Shot();
    const auto lit = [&](int x, int y) { return image.getPixelAt(x, y).getBrightness() > 0.4f; };
    const int left = kEnvLevels.getX();
    const int right = kEnvLevels.getRight();
    const auto litIn = [&](juce::Rectangle<int> area) {
        return Count(image, area, [](juce::Colour c) { return c.getBrightness() > 0.4f; }) > 0;
    };
    // A tick: exactly four lit pixels in a row, dark on both sides and above
    // and below, at the middle of its label (which is lit above and below it).
    const auto tickAt = [&](int x, int y) {
        if (lit(x - 1, y) || lit(x + 4, y))
            return false;
        for (int i = 0; i < 4; ++i)
            if (!lit(x + i, y) || lit(x + i, y - 1) || lit(x + i, y + 1))
                return false;
        return litIn({left, y - 4, right - left, 3}) && litIn({left, y + 2, right - left, 3});
    };
    int ticks = 0;
    for (int y = kEnvLevels.getY(); y < kEnvLevels.getBottom(); ++y)
        for (int x = left; x + 4 <= right; ++x)
        {
            if (!tickAt(x, y))
                continue;
            EXPECT_GE(x, right - 6) << "a tick before the numbers at row " << y;
            EXPECT_TRUE(litIn({left, y - 5, x - 1 - left, 11})) << "no label left of the tick at row " << y;
            ++ticks;
        }
    EXPECT_GE(ticks, 3) << "the inner ticks, at the axis's right edge";
}

// The MSEG window; TO AMP's knob at (254, 224) of its card, 44 across, the
// card at (16, 36) of the window at (8, 368 + 2).
const juce::Point<int> kMsegButton{306, 535};
const juce::Point<int> kToAmpCentre{8 + 16 + 254 + 22, 370 + 36 + 224 + 22};
const juce::Point<int> kLengthCentre{8 + 16 + 134 + 22, 370 + 36 + 224 + 22};

// At the same value TO AMP's knob shows the ring LENGTH's shows beside it:
// the same track and arc all the way round, only the caps in their middles
// differ.
TEST_F(WalkTest, TheToAmpKnobWearsItsNeighboursRing)
{
    for (const char* name : {"Part 1 MSEG Length", "Part 1 MSEG To Amp"})
        Param(name).setValueNotifyingHost(0.5f);
    PumpMessages(200);
    OpenWindow(800);
    ClickAt(kMsegButton, 100, 800);
    const juce::Image image = Shot();
    int samples = 0, alike = 0;
    for (int k = 0; k < 16; ++k)
    {
        const float angle = juce::MathConstants<float>::twoPi * static_cast<float>(k) / 16.0f;
        for (float r = 16.0f; r <= 21.0f; r += 1.0f)
        {
            const juce::Point<int> offset{juce::roundToInt(r * std::cos(angle)), juce::roundToInt(r * std::sin(angle))};
            const juce::Colour length = image.getPixelAt(kLengthCentre.x + offset.x, kLengthCentre.y + offset.y);
            const juce::Colour toAmp = image.getPixelAt(kToAmpCentre.x + offset.x, kToAmpCentre.y + offset.y);
            ++samples;
            alike += std::abs(length.getRed() - toAmp.getRed()) < 40 &&
                             std::abs(length.getGreen() - toAmp.getGreen()) < 40 &&
                             std::abs(length.getBlue() - toAmp.getBlue()) < 40
                         ? 1
                         : 0;
        }
    }
    EXPECT_GT(alike, samples * 8 / 10) << alike << " of " << samples << " ring pixels as LENGTH's";
    // The labels' letters as drawn: TO AMP's as LENGTH's, 4.5:1 on the card.
    const auto brightest = [&](juce::Rectangle<int> area) {
        juce::Colour best;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                    best = image.getPixelAt(x, y);
        return best;
    };
    const auto luminance = [](juce::Colour c) {
        const auto linear = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * linear(c.getFloatRed()) + 0.7152f * linear(c.getFloatGreen()) +
               0.0722f * linear(c.getFloatBlue());
    };
    const juce::Colour card = image.getPixelAt(kToAmpCentre.x + 120, kToAmpCentre.y + 18);
    const juce::Colour lengthLabel = brightest({8 + 16 + 182, 370 + 36 + 230, 70, 14});
    const juce::Colour toAmpLabel = brightest({8 + 16 + 304, 370 + 36 + 230, 80, 14});
    EXPECT_NEAR(toAmpLabel.getPerceivedBrightness(), lengthLabel.getPerceivedBrightness(), 0.05f);
    EXPECT_GE((luminance(toAmpLabel) + 0.05f) / (luminance(card) + 0.05f), 4.5f) << toAmpLabel.toDisplayString(false);
}

// ---- The hardware knob's menu --------------------------------------------------------------

// The MIDI list's window (at 185, 241); the hardware knob's selector at (128, 246) in it.
const juce::Point<int> kListButton{239, 28};
const juce::Point<int> kKnobSelector{185 + 128 + 40, 241 + 246 + 10};

// What the knob drives is listed under Main, the menu's first row.
TEST_F(WalkTest, TheHardwareKnobsMenuOffersWhatItDrivesUnderMain)
{
    OpenFocused();
    ClickAt(kListButton, 100, 800);
    const juce::StringArray before = ShownWindows();
    ClickAt(kKnobSelector, 100, 800);
    ASSERT_TRUE(WaitUntil([&] { return NewWindows(before) == 1; })) << "the selector's menu opens";
    const juce::StringArray withMenu = ShownWindows();
    for (const char* key : {"Down", "Right"})
    {
        ASSERT_TRUE(Xdotool({"key", key}));
        PumpMessages(400);
    }
    EXPECT_TRUE(WaitUntil([&] { return NewWindows(withMenu) == 1; })) << "the first row is Main, with an entry";
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    PumpMessages(400);
}

// ---- A tour's close button -----------------------------------------------------------------

const juce::Point<int> kSettings{594, 28};
const juce::Point<int> kTutorialsWindowInside{232, 536};
const juce::Point<int> kStepBoxInside{740, 440};
// The step box's buttons: NEXT (which reads the tour's Close on the last
// step) and CLOSE.
const juce::Rectangle<int> kNextButton{612, 664, 56, 24};
const juce::Rectangle<int> kCloseButton{674, 664, 62, 24};

// The letters of a button: its white text, cropped to their bounds.
juce::Image Letters(const juce::Image& image, juce::Rectangle<int> area)
{
    const auto white = [](juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };
    juce::Rectangle<int> bounds;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (white(image.getPixelAt(x, y)))
                bounds = bounds.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                          : bounds.getUnion(juce::Rectangle<int>(x, y, 1, 1));
    juce::Image letters(juce::Image::SingleChannel, std::max(1, bounds.getWidth()), std::max(1, bounds.getHeight()),
                        true);
    for (int y = 0; y < bounds.getHeight(); ++y)
        for (int x = 0; x < bounds.getWidth(); ++x)
            if (white(image.getPixelAt(bounds.getX() + x, bounds.getY() + y)))
                letters.setPixelAt(x, y, juce::Colours::white);
    return letters;
}

// The share of lit pixels the two crops have in common.
float Alike(const juce::Image& a, const juce::Image& b)
{
    int both = 0, either = 0;
    for (int y = 0; y < std::max(a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < std::max(a.getWidth(), b.getWidth()); ++x)
        {
            const bool inA = x < a.getWidth() && y < a.getHeight() && a.getPixelAt(x, y).getAlpha() > 0;
            const bool inB = x < b.getWidth() && y < b.getHeight() && b.getPixelAt(x, y).getAlpha() > 0;
            both += inA && inB ? 1 : 0;
            either += inA || inB ? 1 : 0;
        }
    return either == 0 ? 0.0f : static_cast<float>(both) / static_cast<float>(either);
}

class TourCloseSpelling : public WalkTest
{
protected:
    bool Shows(juce::Point<int> at) { return Pixel(at) == juce::Colour(kStepPanel); }
    bool WaitUntilShown(juce::Point<int> at, bool shown = true)
    {
        return WaitUntil([&] { return Shows(at) == shown; }, 2000);
    }
};

// The main page tour (three steps): the first step's CLOSE and the last
// step's Close (its NEXT) read the same word in the same letters, and the
// last step has no second close button.
TEST_F(TourCloseSpelling, EveryStepHasOneCloseSpeltAlike)
{
    OpenFocused();
    ClickAt(kSettings, 100, 500);
    for (const char* key : {"Down", "Down", "Return"})
    {
        ASSERT_TRUE(Xdotool({"key", key}));
        PumpMessages(250);
    }
    ASSERT_TRUE(WaitUntilShown(kTutorialsWindowInside)) << "the tutorials window opened";
    bool started = false;
    for (const int y : {327, 322, 332, 337})
    {
        ClickAt({300, y}, 100, 600);
        if ((started = WaitUntilShown(kStepBoxInside)))
            break;
    }
    ASSERT_TRUE(started) << "the main page tour did not start";
    const juce::Image first = Letters(Shot(), kCloseButton);
    ASSERT_GT(first.getWidth(), 10) << "the first step's close button";
    for (int step = 0; step < 2; ++step)
        ClickAt(kNextButton.getCentre(), 100, 600);
    const juce::Image shot = Shot();
    EXPECT_EQ(Count(shot, kCloseButton.reduced(4), [](juce::Colour c) { return c == juce::Colour(kStepPanel); }),
              kCloseButton.reduced(4).getWidth() * kCloseButton.reduced(4).getHeight())
        << "a second close button on the last step";
    const juce::Image last = Letters(shot, kNextButton);
    EXPECT_NEAR(last.getWidth(), first.getWidth(), 2) << "the last step's close reads another word";
    EXPECT_NEAR(last.getHeight(), first.getHeight(), 1);
    EXPECT_GT(Alike(first, last), 0.6f) << "the two closes are spelt differently";
    ClickAt(kNextButton.getCentre(), 100, 800);
    EXPECT_TRUE(WaitUntilShown(kStepBoxInside, false)) << "the last step's close ends the tour";
}

// ---- Dialog windows at the editor's zoom ---------------------------------------------------

struct ZoomCase
{
    const char* name;
    int scale;
};

void PrintTo(const ZoomCase& c, std::ostream* out) { *out << c.name; }

class DialogZoom : public WalkTest, public ::testing::WithParamInterface<ZoomCase>
{
protected:
    void Open()
    {
        const int scale = GetParam().scale;
        OpenFocused();
        if (scale == 1)
            return;
        const auto screen = juce::StringArray::fromTokens(XdotoolOutput({"getdisplaygeometry"}), false);
        if (screen.size() < 2 || screen[0].getIntValue() < 760 * scale || screen[1].getIntValue() < 792 * scale)
            GTEST_SKIP() << "the screen cannot show the editor at this zoom";
        window->setSize(760 * scale, 792 * scale);
        PumpMessages(1000);
        ASSERT_EQ(window->GetEditor().getWidth(), 760 * scale) << "the editor follows its window";
    }
    void Click(juce::Point<int> at, int afterMs) { ClickAt(at * GetParam().scale, 100, afterMs); }
    // The dialog's window by its title, with its place on the screen.
    static juce::Rectangle<int> Dialog(const juce::String& title, unsigned long& id)
    {
        return WindowOnScreen(title, id);
    }
    static bool Gone(const juce::String& title)
    {
        return WaitUntil([&] {
            unsigned long id = 0;
            return Dialog(title, id).isEmpty();
        });
    }
    static void Key(unsigned long id, const char* key)
    {
        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", juce::String(id)}));
        PumpMessages(200);
        ASSERT_TRUE(Xdotool({"key", key}));
        PumpMessages(500);
    }
};

// The Credits dialog (360 x 262 under its title bar) and the INIT question
// (600 x 130) open at the editor's zoom; Escape closes each, and so does the
// Credits dialog's CLOSE (at the middle of its button row, 23 from the bottom).
TEST_P(DialogZoom, DialogsTakeTheEditorsZoomAndCloseByButtonAndEscape)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    if (IsSkipped())
        return;
    const int s = GetParam().scale;
    const juce::Point<int> kAboutButton{654, 28};
    const juce::Point<int> kCreditsButton{380, 421};
    const juce::Point<int> kInitButton{702, 235};

    Click(kAboutButton, 800);
    Click(kCreditsButton, 1000);
    unsigned long id = 0;
    juce::Rectangle<int> credits;
    ASSERT_TRUE(WaitUntil([&] { return !(credits = Dialog("Credits", id)).isEmpty(); })) << "Credits opened";
    EXPECT_NEAR(credits.getWidth(), 362 * s, 6 * s) << "Credits at the editor's zoom";
    EXPECT_GE(credits.getHeight(), 262 * s);
    EXPECT_LE(credits.getHeight(), 300 * s);
    ASSERT_NO_FATAL_FAILURE(Key(id, "Escape"));
    EXPECT_TRUE(Gone("Credits")) << "Escape closes Credits";

    Click(kCreditsButton, 1000);
    ASSERT_TRUE(WaitUntil([&] { return !(credits = Dialog("Credits", id)).isEmpty(); })) << "Credits opened again";
    ASSERT_TRUE(Xdotool({"mousemove", "--window", juce::String(id), juce::String(credits.getWidth() / 2),
                         juce::String(credits.getHeight() - 23 * s)}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(600);
    EXPECT_TRUE(Gone("Credits")) << "CLOSE closes Credits";

    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    PumpMessages(500);
    Click(kInitButton, 1000);
    juce::Rectangle<int> question;
    ASSERT_TRUE(WaitUntil([&] { return !(question = Dialog("Init Sound", id)).isEmpty(); })) << "INIT asks";
    EXPECT_NEAR(question.getWidth(), 602 * s, 6 * s) << "the question at the editor's zoom";
    EXPECT_GE(question.getHeight(), 130 * s);
    ASSERT_NO_FATAL_FAILURE(Key(id, "Escape"));
    EXPECT_TRUE(Gone("Init Sound")) << "Escape closes the question";
}

INSTANTIATE_TEST_SUITE_P(Zooms, DialogZoom, ::testing::Values(ZoomCase{"At100", 1}, ZoomCase{"At200", 2}),
                         [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace MusicianWalkEditorTestsLocal
