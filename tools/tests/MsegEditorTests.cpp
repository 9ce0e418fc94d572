// The multi-segment envelope window through the bundle: what it draws,
// dragging a point of the envelope that plays onto the amp changes the note,
// and the depth knob drawn inside the window's card.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

// The file's own names: its unity batch holds other test files.
namespace MsegEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

constexpr int kBlock = 256;
// The part page sits at (0, 368) in the editor. Its "MSEG" tab is at
// (272, 161) on the page; the window lies at (8, 4) on the page, its card at
// (16, 36), the screen at (8, 26) in the card and the editor (680 x 170) at
// (8, 22) in the screen. Points are 48 pixels (widgets scale 0.75), so levels
// span 170 - 48 pixels below a half point, and times the width less the
// reach of a hovered point's ring (23 pixels) at each side, under the ruler
// (634 x 16 at (31, 4)).
const juce::Point<int> kMsegTab{272 + 34, 368 + 161 + 7};
const juce::Point<int> kEditor{8 + 16 + 8 + 8, 368 + 4 + 36 + 26 + 22};
constexpr int kWidth = 680;
constexpr int kInset = 23;
constexpr int kTimeLine = kWidth - 2 * kInset;
constexpr int kLevelTop = 24;
constexpr int kLevelRange = 170 - 48;

// Energy of the part while the key is held.
double HeldEnergy(const juce::AudioBuffer<float>& audio, int to)
{
    double energy = 0.0;
    const float* samples = audio.getReadPointer(0);
    for (int i = 0; i < std::min(to, audio.getNumSamples()); ++i)
        energy += double(samples[i]) * samples[i];
    return energy;
}

class MsegWindow : public PluginEditorTest
{
protected:
    juce::AudioBuffer<float> PlayNote()
    {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.8);
        return Render(*instance, note, 1.0, kBlock);
    }
    // With SOLVANE_E2E_SHOTS set, the window as the test left it.
    void Snapshot(const char* name)
    {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile(name), error);
        }
    }
    void Move(juce::Point<int> at)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x), juce::String(at.y)}));
        PumpMessages(60);
    }
    // Where the editor draws point i from its parameters.
    juce::Point<int> PointAt(int i)
    {
        const juce::String prefix = "Part 1 MSEG P" + juce::String(i + 1);
        const float time = Param(prefix + " Time").getValue();
        const float level = Param(prefix + " Level").getValue();
        return kEditor + juce::Point<int>(kInset + static_cast<int>(kTimeLine * time),
                                          static_cast<int>(kLevelTop + kLevelRange * (1.0f - level)));
    }
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour)) << at.toString();
        return colour;
    }
};

TEST_F(MsegWindow, DraggingThePeakDownSoftensTheHeldNote)
{
    Param("Part 2 Volume").setValueNotifyingHost(0.0f);
    Param("Part 1 MSEG To Amp").setValueNotifyingHost(1.0f);
    Param("Part 1 MSEG Length").setValueNotifyingHost(0.5f);  // about 0.7 s
    PumpMessages(200);
    const int held = static_cast<int>(0.4 * instance->getSampleRate());
    const double loud = HeldEnergy(PlayNote(), held);

    OpenWindow(600);
    ClickAt(kMsegTab, 100, 400);
    const juce::Point<int> from = PointAt(1);
    Move(from);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 6; ++step)
        Move(from + juce::Point<int>(0, step * 20));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);

    // 120 of the 122 pixels down: the peak falls to the floor.
    EXPECT_NEAR(Param("Part 1 MSEG P2 Level").getValue(), 1.0f - 120.0f / kLevelRange, 0.05f);
    const double soft = HeldEnergy(PlayNote(), held);
    EXPECT_LT(soft, loud * 0.6) << loud << " then " << soft;
}

TEST_F(MsegWindow, DrawsTheCurveTheGridAndTheBendHandles)
{
    Param("Part 1 MSEG Snap").setValueNotifyingHost(1.0f);
    OpenWindow(600);
    ClickAt(kMsegTab, 100, 500);
    const juce::Colour screen(0xFF15161Au);
    // Halfway along the straight fall from point 3 to point 4, off the handle.
    const auto a = PointAt(2);
    const auto b = PointAt(3);
    const juce::Point<int> onLine{(3 * a.x + b.x) / 4, (3 * a.y + b.y) / 4};
    const juce::Colour line = Pixel(onLine);
    EXPECT_GT(line.getRed() + line.getGreen() + line.getBlue(), 3 * 0x80) << line.toString();
    // Below the curve: the fill, fainter than the line.
    const juce::Colour fill = Pixel({onLine.x, kEditor.y + 130});
    EXPECT_GT(fill.getRed() + fill.getGreen() + fill.getBlue(), screen.getRed() + screen.getGreen() + screen.getBlue() + 6)
        << fill.toString();
    // A grid line every sixteenth of the time line, every fourth stronger:
    // lines 12 and 13 above the curve, clear of the points.
    const auto gridLine = [](int k) { return kInset + k * kTimeLine / 16; };
    const juce::Colour strong = Pixel({kEditor.x + gridLine(12), kEditor.y + 4});
    const juce::Colour weak = Pixel({kEditor.x + gridLine(13), kEditor.y + 4});
    const juce::Colour between = Pixel({kEditor.x + (gridLine(12) + gridLine(13)) / 2, kEditor.y + 4});
    EXPECT_GT(strong.getRed(), weak.getRed()) << strong.toString() << weak.toString();
    EXPECT_GT(weak.getRed(), between.getRed()) << weak.toString() << between.toString();
    // The bend handle of the segment from point 3 to point 4 sits on its middle.
    const juce::Point<int> handle{(a.x + b.x) / 2, (a.y + b.y) / 2 - 6};
    const juce::Colour arrow = Pixel(handle);
    EXPECT_GT(arrow.getRed(), screen.getRed() + 30) << arrow.toString();
}

// The preset strip in the window's title row: a click on a shape loads it.
TEST_F(MsegWindow, AShapeOfThePresetStripLoadsIntoTheEnvelope)
{
    OpenWindow(600);
    ClickAt(kMsegTab, 100, 500);
    ASSERT_EQ(Param("Part 1 MSEG Loop").getValue(), 0.0f);
    // The strip lies at (300, 3) in the card, its third slot 204 pixels in: PULSE.
    ClickAt({8 + 16 + 300 + 204 + 43, 368 + 4 + 36 + 3 + 10}, 100, 400);
    EXPECT_EQ(Param("Part 1 MSEG Loop").getValue(), 1.0f);
    EXPECT_NEAR(Param("Part 1 MSEG P3 Time").getValue(), 0.2f, 1e-3f);
    EXPECT_NEAR(Param("Part 1 MSEG P4 Level").getValue(), 0.2f, 1e-3f);
}

// The history outlives the editor: a shape load of a closed editor is undone
// and redone in the one opened after it, its values as the history keeps them.
TEST_F(MsegWindow, AShapeLoadOfAClosedEditorUndoesAndRedoesInTheReopenedOne)
{
    // The header's undo and redo buttons.
    const juce::Point<int> undo{336 + 14, 17 + 11}, redo{336 + 32 + 14, 17 + 11};
    OpenWindow(3200);  // the history keeps nothing for a while after the sound is set up
    ClickAt(kMsegTab, 100, 500);
    ASSERT_EQ(Param("Part 1 MSEG Loop").getValue(), 0.0f);
    ClickAt({8 + 16 + 300 + 204 + 43, 368 + 4 + 36 + 3 + 10}, 100, 400);
    ASSERT_EQ(Param("Part 1 MSEG Loop").getValue(), 1.0f);

    window.reset();
    PumpMessages(200);
    OpenWindow(600);
    ClickAt(undo, 100, 400);
    EXPECT_EQ(Param("Part 1 MSEG Loop").getValue(), 0.0f);
    ClickAt(redo, 100, 400);
    EXPECT_EQ(Param("Part 1 MSEG Loop").getValue(), 1.0f);
    EXPECT_NEAR(Param("Part 1 MSEG P3 Time").getValue(), 0.2f, 1e-3f);
}

// The depth knob is drawn through OpenGL on a bare OpenGL host; inside the
// window's card it paints with the component, so the card cannot hide it.
TEST_F(MsegWindow, TheDepthKnobShowsItsArcInsideTheCard)
{
    Param("Part 1 MSEG To Amp").setValueNotifyingHost(1.0f);
    OpenWindow(600);
    ClickAt(kMsegTab, 100, 500);
    // The knob (32 x 32) at (260, 230) in the card, in its dial's ring; its
    // centre 137/256 of its width above its bottom, the value arc about 11
    // pixels out.
    const float size = 32.0f;
    const float ring = size * 90.0f / 256.0f;
    const juce::Point<float> centre{8 + 16 + 260 + size / 2, 368 + 4 + 36 + 230 + size - size * 137 / 256.0f};
    // The reddest pixel across the arc's band below the centre.
    juce::Colour arc;
    for (int out = -3; out <= 2; ++out)
        if (const juce::Colour seen = Pixel({juce::roundToInt(centre.x), juce::roundToInt(centre.y + ring) + out});
            seen.getRed() > arc.getRed())
            arc = seen;
    EXPECT_GT(arc.getRed(), 0xC0) << arc.toString();
    EXPECT_GT(arc.getRed(), arc.getBlue() + 0x60) << arc.toString();
    const juce::Colour gap = Pixel({juce::roundToInt(centre.x), juce::roundToInt(centre.y - ring)});
    EXPECT_NEAR(gap.getRed(), 0x37, 6) << gap.toString();
    Snapshot("mseg-window.png");
}

// The window's preset menu with a data folder of the test's own: Save As
// opens the save popup over the window and stores the shape among the user's
// shapes, which the menu then lists and loads.
class MsegPresetMenu : public DataHomeEditorTest
{
protected:
    void Keys(const juce::StringArray& keys)
    {
        for (const auto& key : keys)
        {
            ASSERT_TRUE(Xdotool({"key", key}));
            PumpMessages(120);
        }
        PumpMessages(300);
    }
    std::filesystem::path UserShapes() const
    {
        return DataHomePath() / "Quarvin" / "Solvane X3" / "LocalPresets" / "MSEG" / "User";
    }
};

// The menu at (196, 3) in the card; the part page's save popup at
// (250, 110) on the page: its name field and its SAVE button.
const juce::Point<int> kMenu{8 + 16 + 196 + 40, 368 + 4 + 36 + 3 + 10};
const juce::Point<int> kPopupName{250 + 12 + 118, 368 + 110 + 32 + 12};
const juce::Point<int> kPopupSave{250 + 60 + 40, 368 + 110 + 68 + 12};

TEST_F(MsegPresetMenu, SaveAsStoresTheShapeAndTheMenuLoadsItBack)
{
    const juce::Point<int> menu = kMenu;
    const juce::Point<int> name = kPopupName;
    const juce::Point<int> save = kPopupSave;
    auto& level = Param("Part 1 MSEG P2 Level");
    level.setValueNotifyingHost(0.37f);
    OpenFocused();
    ClickAt(kMsegTab, 100, 500);
    ClickAt(menu, 100, 400);
    Keys({"Up", "Return"});  // the last entry: Save As
    ClickAt(name, 100, 200);
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", "Wobble"}));
    PumpMessages(200);
    ClickAt(save, 100, 500);
    EXPECT_TRUE(std::filesystem::exists(UserShapes() / "Wobble.mseg")) << "the popup did not save over the window";
    EXPECT_NEAR(level.getValue(), 0.37f, 1e-4f) << "a click meant for the popup reached the envelope";

    level.setValueNotifyingHost(0.9f);
    PumpMessages(200);
    ClickAt(menu, 100, 400);
    // Five factory shapes, then the user's.
    Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    EXPECT_NEAR(level.getValue(), 0.37f, 1e-3f) << "the saved shape was not listed or loaded";
}

// The save popup left without SAVE: it closes, so that a click where its
// SAVE was stores nothing.
class MsegSavePopupLeaving;

struct SavePopupLeaving
{
    const char* name;
    void (*leave)(MsegSavePopupLeaving&);
};

void PrintTo(const SavePopupLeaving& c, std::ostream* out) { *out << c.name; }

class MsegSavePopupLeaving : public MsegPresetMenu, public ::testing::WithParamInterface<SavePopupLeaving>
{
public:
    using PluginEditorTest::ClickAt;
};

const SavePopupLeaving kSavePopupLeavings[] = {
    {"ByEscape", [](MsegSavePopupLeaving&) { ASSERT_TRUE(Xdotool({"key", "Escape"})); }},
    // A click on the part page beside the window (744 x 332 at (8, 4))
    // closes the window, and the popup with it.
    {"WithItsWindow", [](MsegSavePopupLeaving& t) { t.ClickAt({3, 368 + 170}, 100, 300); }},
};

TEST_P(MsegSavePopupLeaving, ClosesThePopup)
{
    OpenFocused();
    ClickAt(kMsegTab, 100, 500);
    ClickAt(kMenu, 100, 400);
    Keys({"Up", "Return"});  // Save As
    ClickAt(kPopupName, 100, 200);
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", "Gone"}));
    PumpMessages(200);
    GetParam().leave(*this);
    PumpMessages(500);
    ClickAt(kPopupSave, 100, 500);
    EXPECT_FALSE(std::filesystem::exists(UserShapes() / "Gone.mseg")) << "the popup stayed open";
}

INSTANTIATE_TEST_SUITE_P(SaveAs, MsegSavePopupLeaving, ::testing::ValuesIn(kSavePopupLeavings),
                         [](const ::testing::TestParamInfo<SavePopupLeaving>& info) { return info.param.name; });

}  // namespace

} // namespace MsegEditorTestsLocal
