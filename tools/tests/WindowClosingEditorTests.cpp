// Closing the editor's windows through the bundle: each closes by its close
// button, by Escape pressed once (also after a menu or a file chooser used
// inside it), and by a second click on the button that opened it where that
// button shows beside it; the button's light goes out and one click opens the
// window again. The first-start offer and the tutorials list close on Escape.

#include "EditorFixture.h"
#include "EditorHost.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

// The file's own names: its unity batch holds other test files.
namespace WindowClosingEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

// Editor coordinates at 100 %. The pointer rests here while a light is read:
// nothing under it reacts to the hover.
const juce::Point<int> kRest{380, 360};

struct WindowCase
{
    const char* name;
    juce::Point<int> opener;
    // A point inside the window and its colour there while it is open.
    juce::Point<int> inside;
    juce::uint32 insideColour;
    juce::Point<int> closeButton;
    // A point of the opener's face, whose light follows the window; none for
    // an opener without a light.
    std::optional<juce::Point<int>> openerFace;
    // The opener shows beside the open window (not under it).
    bool openerShows;
    // Something inside that takes the keys away: a menu or a file chooser.
    std::optional<juce::Point<int>> keysTaker;
    // A click that brings the opener in sight first (the window it sits in).
    std::optional<juce::Point<int>> opensOpener = std::nullopt;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

const WindowCase kWindows[] = {
    {"MIDI Assignments", {238, 28}, {300, 400}, 0xFF111015u, {559, 267}, juce::Point<int>{229, 21}, true, {}},
    {"Help", {620, 28}, {380, 540}, 0xFF1B1D22u, {593, 207}, juce::Point<int>{611, 20}, true, {}},
    {"Store", {582, 76}, {600, 450}, 0xFF111015u, {735, 186}, juce::Point<int>{573, 69}, true, {}},
    {"Layer Sample", {150, 390}, {380, 480}, 0xFF15161Au, {725, 398}, juce::Point<int>{135, 387}, false, {}},
    {"Tremolo", {524, 390}, {380, 470}, 0xFF15171Bu, {575, 423}, juce::Point<int>{515, 387}, true, {}},
    // The spread window (712 x 300) centred on the part page, at (24, 388), over its opener.
    {"Voice Spread", {472, 515}, {100, 388 + 74}, 0xFF111015u, {719, 388 + 12}, juce::Point<int>{447, 512}, false, {}},
    // The spectrum's opener is the output trace: it has no light of its own.
    {"Output Spectrum", {423, 77}, {300, 300}, 0xFF0E0F12u, {735, 207}, {}, true, juce::Point<int>{418, 230}},
    // PLAYLISTS stays above the window's title bar.
    {"Playlists", {343, 77}, {170, 400}, 0xFF111015u, {731, 73}, juce::Point<int>{318, 71}, true,
     juce::Point<int>{78, 704}},
    // The concerts' opener sits under their list: the concert menu takes the keys.
    {"Concerts", {192, 235}, {500, 400}, 0xFF111015u, {733, 73}, juce::Point<int>{155, 230}, false,
     juce::Point<int>{315, 115}},
    {"Envelopes", {157, 536}, {420, 600}, 0xFF26282Fu, {737, 383}, juce::Point<int>{128, 533}, false, {}},
    {"Effects", {518, 213}, {60, 520}, 0xFF0E0F12u, {735, 57}, juce::Point<int>{478, 206}, false,
     juce::Point<int>{610, 99}},
    // DRAWBARS stays above the darkening left of the window.
    {"Drawbars", {327, 390}, {260, 600}, 0xFF27272Du, {505, 444}, juce::Point<int>{292, 386}, true, {}},
    // MACROS sits in the part's row of editor buttons, left of the window.
    {"Part Macros", {84, 535}, {140, 520}, 0xFF1E2026u, {631, 487}, juce::Point<int>{60, 532}, true, {}},
    // SUBTYPES, in the browser, above its window.
    {"Subtypes", {301, 146}, {300, 400}, 0xFF22252Cu, {665, 197}, juce::Point<int>{270, 146}, true, {},
     juce::Point<int>{517, 76}},
};

class WindowClosingBase : public DataHomeEditorTest
{
protected:
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour;
    }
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
        PumpMessages(150);
    }
    void MoveTo(juce::Point<int> at)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x), juce::String(at.y)}));
        PumpMessages(150);
    }
};

class WindowClosing : public WindowClosingBase, public ::testing::WithParamInterface<WindowCase>
{
protected:
    bool Shown() { return Pixel(GetParam().inside).getARGB() == GetParam().insideColour; }
};

TEST_P(WindowClosing, ByItsCloseButtonByEscapeOnceAndByItsOpener)
{
    const WindowCase& c = GetParam();
    OpenFocused();
    if (c.opensOpener)
        ClickAt(*c.opensOpener, 100, 800);
    MoveTo(kRest);
    const juce::Colour unlit = c.openerFace ? Pixel(*c.openerFace) : juce::Colour();
    ASSERT_FALSE(Shown()) << "the point inside shows the page before the window opens";

    struct Way
    {
        const char* how;
        std::function<void()> close;
        bool applies;
    };
    const Way ways[] = {
        {"its close button", [&] { ClickAt(c.closeButton, 100, 150); }, true},
        {"Escape", [&] { Key("Escape"); }, true},
        {"a second click on its opener", [&] { ClickAt(c.opener, 100, 150); }, c.openerShows},
        {"Escape after a menu or chooser inside",
         [&] {
             ClickAt(*c.keysTaker, 100, 800);
             Key("Escape");  // the menu's or the chooser's own
             PumpMessages(300);
             Key("Escape");
         },
         c.keysTaker.has_value()},
    };
    for (const Way& way : ways)
    {
        if (!way.applies)
            continue;
        SCOPED_TRACE(way.how);
        ClickAt(c.opener, 100, 150);
        ASSERT_TRUE(WaitFor([this] { return Shown(); })) << "one click on the opener opens the window";
        way.close();
        EXPECT_TRUE(WaitFor([this] { return !Shown(); })) << "the window is still open";
        MoveTo(kRest);
        if (c.openerFace)
        {
            EXPECT_TRUE(WaitFor([&] { return Pixel(*c.openerFace) == unlit; })) << "the opener stays lit";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowClosing, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)) != 0)
                                     name += c;
                             return name;
                         });

// The file window (here the MIDI menu's Export) opens over the editor at the
// editor's zoom, its bottom row inside the editor, and closes by its close
// button, by Cancel and by Escape once, choosing nothing.
struct ZoomCase
{
    const char* name;
    float scale;
    // The size menu's item, below the menu's button; none keeps 100 %.
    std::optional<juce::Point<int>> sizeItem;
};

void PrintTo(const ZoomCase& c, std::ostream* out) { *out << c.name; }

class FileWindowClosing : public WindowClosingBase, public ::testing::WithParamInterface<ZoomCase>
{
protected:
    // Root units of the editor at 100 %, drawn at the zoom.
    juce::Point<int> At(int x, int y) const
    {
        return {juce::roundToInt(static_cast<float>(x) * GetParam().scale),
                juce::roundToInt(static_cast<float>(y) * GetParam().scale)};
    }
    bool Shows(juce::Point<int> at, juce::uint32 argb) { return Pixel(at).getARGB() == argb; }
    // Its title bar and its side, not darkened as the page is.
    bool Shown() { return Shows(At(78, 164), 0xFF111015u) && Shows(At(74, 216), 0xFF27272Du); }
};

TEST_P(FileWindowClosing, OpensOverTheEditorAtItsZoomAndClosesByEachWay)
{
    OpenFocused();
    if (const auto item = GetParam().sizeItem)
    {
        ClickAt({706, 28}, 100, 400);
        ClickAt(*item, 100, 800);
        ASSERT_EQ(window->GetEditor().getWidth(), At(760, 0).x) << "the size menu zooms the editor";
    }
    const juce::File configurations = mDataHome.getChildFile("Quarvin/Solvane X3/MIDI Configurations");
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"its close button", [&] { ClickAt(At(673, 173), 100, 150); }},
        {"Cancel", [&] { ClickAt(At(518, 610), 100, 150); }},
        {"Escape", [&] { Key("Escape"); }},
    };
    for (const auto& [how, close] : ways)
    {
        SCOPED_TRACE(how);
        // The MIDI menu, driven by its keys: Export is its third enabled item.
        ClickAt(At(266, 28), 100, 400);
        for (const char* key : {"Down", "Down", "Down", "Return"})
            Key(key);
        ASSERT_TRUE(WaitFor([this] { return Shown(); })) << "the file window opens over the editor";
        EXPECT_TRUE(Shows(At(480, 600), 0xFF33343Bu)) << "Cancel shows at the bottom, inside the editor";
        close();
        EXPECT_TRUE(WaitFor([this] { return !Shown(); })) << "the file window is still open";
        MoveTo(At(380, 360));
    }
    EXPECT_TRUE(configurations.findChildFiles(juce::File::findFiles, false, "*.midiconf").isEmpty())
        << "nothing was exported";
}

INSTANTIATE_TEST_SUITE_P(Zooms, FileWindowClosing,
                         ::testing::Values(ZoomCase{"At100", 1.0f, std::nullopt},
                                           ZoomCase{"At75", 0.75f, juce::Point<int>{706, 77}}),
                         [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

// A question before something goes (here the MIDI menu's Delete Current
// Config, on a configuration of the user's) closes by Cancel and by Escape
// once, leaving it there, with its title and buttons readable.
class DeleteQuestionClosing : public WindowClosingBase
{
protected:
    // A configuration of the user's, the current one.
    void PrepareDataHome() override
    {
        const auto folder = DataHomePath() / "Quarvin" / "Solvane X3" / "tmp";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "plugin.prefmidi.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
               "  <defaultmidiconfig name=\"Stage\"/>\n  <midiconfig name=\"Stage\"/>\n</rootnode>\n";
    }
};

TEST_F(DeleteQuestionClosing, ClosesByCancelAndByEscapeAndKeepsTheConfiguration)
{
    OpenFocused();
    // The user's configurations are kept in the MIDI preferences.
    const juce::File preferences = mDataHome.getChildFile("Quarvin/Solvane X3/tmp/plugin.prefmidi.xml");
    const auto kept = [&] { return preferences.loadFileAsString().contains("<midiconfig name=\"Stage\""); };

    // Inside the question, its face; its title and its Cancel in light text.
    const juce::Point<int> inside{380, 375};
    const juce::Rectangle<int> title{228, 342, 130, 14};
    const juce::Rectangle<int> cancel{420, 424, 40, 14};
    const auto shown = [&] { return Pixel(inside).getARGB() == 0xFF1B1D22u; };
    const auto light = [&](juce::Rectangle<int> area) {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); y += 2)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += Pixel({x, y}).getBrightness() > 0.8f ? 1 : 0;
        return count;
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Cancel", [&] { ClickAt({440, 431}, 100, 150); }},
        {"Escape", [&] { Key("Escape"); }},
    };
    for (const auto& [how, close] : ways)
    {
        SCOPED_TRACE(how);
        // Delete Current Config, the first enabled item after Save As.
        ClickAt({266, 28}, 100, 400);
        MoveTo({100, 600});
        for (const char* key : {"Down", "Down", "Return"})
            Key(key);
        ASSERT_TRUE(WaitFor(shown)) << "the question opens";
        EXPECT_GT(light(title), 10) << "its title reads light on its bar";
        EXPECT_GT(light(cancel), 5) << "Cancel reads light on its face";
        close();
        EXPECT_TRUE(WaitFor([&] { return !shown(); })) << "the question is still open";
        EXPECT_TRUE(kept()) << "the configuration went";
    }
}

// The first-start offer and the tutorials list (from the settings menu) close
// on Escape once.
class OfferAndToursClosing : public WindowClosingBase
{
protected:
    void PrepareDataHome() override
    {
        const auto folder = DataHomePath() / "Quarvin" / "Solvane X3" / "tmp";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "plugin.pref.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
               "  <gui name=\"StartTutoOnLaunch\" value=\"1.000000\"/>\n</rootnode>\n";
    }
    bool Is(juce::Point<int> at, juce::uint32 argb) { return Pixel(at).getARGB() == argb; }
};

TEST_F(OfferAndToursClosing, EscapeClosesTheFirstStartOfferAndTheTutorialsList)
{
    const juce::Point<int> offerInside{205, 425};
    const juce::Point<int> settings{595, 28};
    const juce::Point<int> tutorialsItem{626, 78};
    const juce::Point<int> tutorialsInside{232, 536};
    constexpr juce::uint32 kPanel = 0xFF1B1D22u;
    OpenFocused();
    ASSERT_TRUE(WaitFor([&] { return Is(offerInside, kPanel); })) << "the first start offers the tour";
    Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return !Is(offerInside, kPanel); })) << "the offer is still open";

    ClickAt(settings, 100, 500);
    ClickAt(tutorialsItem, 100, 300);
    ASSERT_TRUE(WaitFor([&] { return Is(tutorialsInside, kPanel); })) << "the settings menu opens the tutorials";
    Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return !Is(tutorialsInside, kPanel); })) << "the tutorials list is still open";
}

}  // namespace

} // namespace WindowClosingEditorTestsLocal
