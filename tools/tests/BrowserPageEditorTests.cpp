// The browser page and the popups opened from menus, as a musician meets them
// through the bundle: the preset menu opens at its arrow at every size, a
// popup opened from a menu closes by one Escape, the preset count has a line
// of its own, the bank icons stand in a row by their label, transpose 0
// shows its digits and the store marks only the packs that cost nothing as
// the user's.

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <unistd.h>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace BrowserPageEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

// Editor coordinates at 100 %, drawn at the zoom.
const juce::Point<int> kBrowserButton{518, 77};
const juce::Point<int> kStoreButton{583, 77};
const juce::Point<int> kSettingsButton{594, 28};
// The arrow beside the preset's name on the browser's toolbar.
const juce::Rectangle<int> kPresetMenuArrow{450, 98, 28, 30};
// The save popup's face, centred on the editor: a corner of it above its fields.
const juce::Rectangle<int> kSavePopupCorner{216, 238, 24, 10};
constexpr juce::uint32 kSavePopupFace = 0xFF2C2F36u;
// The MIDI menu (left of the configuration's name) and its save popup's left
// margin, beside its name field.
const juce::Point<int> kMidiMenuButton{266, 28};
const juce::Rectangle<int> kMidiSaveMargin{252, 114, 8, 30};
// The About box's name, white on the box.
const juce::Rectangle<int> kAboutName{364, 218, 60, 12};

struct ZoomCase
{
    const char* name;
    int scale;
};

void PrintTo(const ZoomCase& c, std::ostream* out) { *out << c.name; }

class BrowserPageEditorTest : public DataHomeEditorTest
{
protected:
    void Open(int scale)
    {
        mScale = scale;
        Render(*instance, {}, 0.05, kHostBlock);
        PumpMessages(1500);
        OpenFocused();
        if (scale == 1)
            return;
        const auto screen = juce::StringArray::fromTokens(XdotoolOutput({"getdisplaygeometry"}), false);
        if (screen.size() < 2 || screen[0].getIntValue() < 760 * scale || screen[1].getIntValue() < 792 * scale)
            GTEST_SKIP() << "the screen cannot show the editor at this zoom";
        // The host's window resized: the editor takes the zoom of that size.
        window->setSize(760 * scale, 792 * scale);
        PumpMessages(1000);
        ASSERT_EQ(window->GetEditor().getWidth(), 760 * scale) << "the editor follows its window";
    }
    juce::Point<int> At(juce::Point<int> at) const { return at * mScale; }
    juce::Rectangle<int> At(juce::Rectangle<int> area) const { return area * mScale; }
    void Click(juce::Point<int> at, int afterClickMs) { ClickAt(At(at), 100, afterClickMs); }
    juce::Image Shot()
    {
        const juce::File file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                    .getChildFile("solvane-browser-page-" + juce::String(::getpid()) + ".png");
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
    // Text and pictures on the page's dark faces.
    static bool Lit(juce::Colour colour) { return colour.getBrightness() > 0.45f; }
    bool SavePopupShown()
    {
        const juce::Image image = Shot();
        const auto area = At(kSavePopupCorner);
        return Faced(image, area);
    }
    // Most of the area in the save popups' face colour.
    static bool Faced(const juce::Image& image, juce::Rectangle<int> area)
    {
        const auto face = [](juce::Colour c) { return c.getARGB() == kSavePopupFace; };
        return Count(image, area, face) * 2 > area.getWidth() * area.getHeight();
    }
    bool MidiSavePopupShown() { return Faced(Shot(), At(kMidiSaveMargin)); }
    // The name's white letters; the page under the box has none there.
    bool AboutShown()
    {
        const auto white = [](juce::Colour c) { return c.getRed() > 190 && c.getGreen() > 190 && c.getBlue() > 190; };
        return Count(Shot(), At(kAboutName), white) > 20 * mScale;
    }
    // The top-level windows of this process that were not there before: the menus.
    juce::StringArray ShownWindows()
    {
        auto ids = juce::StringArray::fromLines(
            XdotoolOutput({"search", "--onlyvisible", "--pid", juce::String(::getpid())}).trim());
        ids.trim();
        ids.removeEmptyStrings();
        return ids;
    }
    std::vector<juce::Rectangle<int>> MenusBesides(const juce::StringArray& before)
    {
        std::vector<juce::Rectangle<int>> menus;
        for (const auto& id : ShownWindows())
        {
            if (before.contains(id))
                continue;
            std::map<juce::String, int> values;
            for (const auto& line :
                 juce::StringArray::fromLines(XdotoolOutput({"getwindowgeometry", "--shell", id.trim()})))
                values[line.upToFirstOccurrenceOf("=", false, false)] =
                    line.fromFirstOccurrenceOf("=", false, false).getIntValue();
            menus.emplace_back(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
        }
        return menus;
    }
    // Opens the menu of that button and clicks its first entry (that far
    // into the menu at 100 %), as the mouse does; the menu's place on the
    // screen, empty when none opened.
    juce::Rectangle<int> ClickFirstEntryOfTheMenuAt(juce::Point<int> button, juce::Point<int> entry = {30, 13})
    {
        const juce::StringArray before = ShownWindows();
        Click(button, 800);
        std::vector<juce::Rectangle<int>> menus;
        if (!WaitUntil([&] {
                menus = MenusBesides(before);
                return menus.size() == 1;
            }))
            return {};
        ClickAt(menus[0].getPosition() - window->getScreenPosition() + entry * mScale, 100, 1000);
        return menus[0];
    }
    int mScale = 1;
};

std::string Ranges(const std::vector<juce::Range<int>>& ranges)
{
    std::string text;
    for (const auto& range : ranges)
        text += " " + std::to_string(range.getStart()) + ".." + std::to_string(range.getEnd());
    return text;
}

class MenuPopups : public BrowserPageEditorTest, public ::testing::WithParamInterface<ZoomCase>
{
};

} // namespace

// The menu hangs under its arrow, not under the preset's name at the far
// left; its first entry there opens the save popup, which one Escape closes.
TEST_P(MenuPopups, ThePresetMenuOpensAtItsArrowAndItsSaveAsClosesByOneEscape)
{
    Open(GetParam().scale);
    Click(kBrowserButton, 1500);
    // The factory Welcome: the first entry is "Save As".
    const juce::Rectangle<int> menu = ClickFirstEntryOfTheMenuAt(kPresetMenuArrow.getCentre());
    ASSERT_FALSE(menu.isEmpty()) << "the preset menu opens";
    const auto arrow = At(kPresetMenuArrow) + window->getScreenPosition();
    EXPECT_GE(menu.getX(), arrow.getX() - 4 * GetParam().scale) << "the menu starts at the arrow";
    EXPECT_LE(menu.getX(), arrow.getRight()) << "the menu starts at the arrow";
    EXPECT_GE(menu.getY(), arrow.getBottom() - 4 * GetParam().scale) << "the menu hangs under the arrow";
    EXPECT_LE(menu.getY(), arrow.getBottom() + 8 * GetParam().scale) << "the menu hangs under the arrow";
    ASSERT_TRUE(WaitUntil([&] { return SavePopupShown(); })) << "Save As opens the save popup";
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    EXPECT_TRUE(WaitUntil([&] { return !SavePopupShown(); }, 1500)) << "one Escape closes it";
}

// The MIDI configuration's save popup, opened from its menu's first entry
// "Save Current Config As...", gives its name field the keys and still
// closes by one Escape.
TEST_P(MenuPopups, TheMidiSavePopupOpenedFromItsMenuClosesByOneEscape)
{
    Open(GetParam().scale);
    ASSERT_FALSE(MidiSavePopupShown());
    // Under the menu's title.
    ASSERT_FALSE(ClickFirstEntryOfTheMenuAt(kMidiMenuButton, {40, 34}).isEmpty()) << "the MIDI menu opens";
    ASSERT_TRUE(WaitUntil([&] { return MidiSavePopupShown(); })) << "the save popup opens";
    PumpMessages(500);
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    EXPECT_TRUE(WaitUntil([&] { return !MidiSavePopupShown(); }, 1500)) << "one Escape closes it";
}

// Another kind of popup, opened from the settings menu's last entry.
TEST_P(MenuPopups, TheAboutBoxOpenedFromTheSettingsMenuClosesByOneEscape)
{
    Open(GetParam().scale);
    ASSERT_FALSE(AboutShown());
    Click(kSettingsButton, 800);
    for (const char* key : {"Up", "Return"})
    {
        ASSERT_TRUE(Xdotool({"key", key}));
        PumpMessages(300);
    }
    ASSERT_TRUE(WaitUntil([&] { return AboutShown(); })) << "About opens";
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    EXPECT_TRUE(WaitUntil([&] { return !AboutShown(); }, 1500)) << "one Escape closes it";
}

INSTANTIATE_TEST_SUITE_P(Zooms, MenuPopups, ::testing::Values(ZoomCase{"At100", 1}, ZoomCase{"At200", 2}),
                         [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

// The count of the listed presets has the line under the list; the
// instruments row below keeps its label alone.
TEST_F(BrowserPageEditorTest, TheCountStandsOnTheLineUnderTheList)
{
    Open(1);
    Click(kBrowserButton, 1500);
    const juce::Image page = Shot();
    EXPECT_GT(Count(page, {362, 634, 100, 16}, Lit), 30) << "\"17 presets\" under the list";
    // Between the label's last letter and the row's arrow nothing is drawn.
    EXPECT_EQ(Count(page, {444, 696, 10, 18}, Lit), 0) << "nothing over the instruments label";
}

// The banks' pictures stand as round chips side by side beside "BANKS", each
// the same size, centred on the label's line.
TEST_F(BrowserPageEditorTest, TheBankIconsStandInARowBesideTheirLabel)
{
    Open(1);
    Click(kBrowserButton, 1500);
    const juce::Image page = Shot();
    const auto coloured = [](juce::Colour c) { return c.getSaturation() > 0.35f && c.getBrightness() > 0.3f; };
    // The chips' columns along the label's line, above the tiles' pictures.
    std::vector<juce::Range<int>> chips;
    for (int x = 70; x < 250; ++x)
        if (Count(page, {x, 440, 1, 26}, coloured) > 0)
        {
            if (!chips.empty() && chips.back().getEnd() == x)
                chips.back().setEnd(x + 1);
            else
                chips.emplace_back(x, x + 1);
        }
    ASSERT_EQ(chips.size(), 2u) << "one chip for each of the demo's two banks" << Ranges(chips);
    for (const auto& chip : chips)
        EXPECT_NEAR(chip.getLength(), 18, 2);
    EXPECT_LE(chips[1].getStart() - chips[0].getEnd(), 6) << "side by side, not spread by the banks' names";
    // The chip's rows and the label's letters share their middle.
    const auto middle = [&](juce::Rectangle<int> area, const std::function<bool(juce::Colour)>& is) {
        int top = -1, bottom = -1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (Count(page, {area.getX(), y, area.getWidth(), 1}, is) > 0)
            {
                top = top < 0 ? y : top;
                bottom = y;
            }
        return (top + bottom) / 2.0;
    };
    EXPECT_NEAR(middle({chips[0].getStart(), 440, chips[0].getLength(), 26}, coloured),
                middle({24, 440, 46, 26}, [](juce::Colour c) { return c.getBrightness() > 0.5f; }), 2.0);
}

// The transpose box at 0 shows its digits, not the minus sign alone.
TEST_F(BrowserPageEditorTest, TransposeZeroShowsItsDigits)
{
    Open(1);
    const juce::Image page = Shot();
    const auto digit = [](juce::Colour c) { return c.getBlue() > 180 && c.getBrightness() > 0.6f; };
    // The box's right slot, where the last digit ends.
    EXPECT_GT(Count(page, {708, 197, 12, 16}, digit), 15) << "a digit in the right slot";
    EXPECT_GT(Count(page, {696, 197, 12, 16}, digit), 15) << "a digit in the middle slot";
}

// A pack the user may take for nothing is marked "Owned"; one with a price
// (Pulse Machine, $7) is not.
TEST_F(BrowserPageEditorTest, TheStoreMarksOnlyThePacksThatCostNothingAsOwned)
{
    Open(1);
    Click(kStoreButton, 3000);
    const auto text = [](juce::Colour c) { return c.getBrightness() > 0.3f; };
    juce::Image store;
    // Brass Foundry (free this month) and Pulse Machine, the promotions' first row.
    ASSERT_TRUE(WaitUntil([&] {
        store = Shot();
        return Count(store, {194, 286, 40, 14}, text) > 20;
    })) << "Brass Foundry is marked as the user's";
    EXPECT_EQ(Count(store, {414, 286, 40, 14}, text), 0) << "no mark on the priced pack";
}

} // namespace BrowserPageEditorTestsLocal
