// The macro editor through the bundle: EDIT in the MACROS row opens it, a
// macro's name shows that macro's destinations, ADD and a touched control
// give the macro a new destination, which then follows the macro in the
// rendered sound; the destination's row names it.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The file's own names: its unity batch holds other test files.
namespace MacroEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

const juce::Point<int> kEditButton{118, 235};
// The editor at (40, 420) over the part page, its panel 24 lower; Macro 5's
// name at (340, 8) in the panel, the destination rows from (12, 110), their
// names centred, and ADD at (12, 270).
const juce::Point<int> kMacro5Name{419, 462};
const juce::Point<int> kAddDestination{117, 726};
const juce::Rectangle<int> kFirstRowText{320, 564, 120, 14};
const juce::Point<int> kMasterKnob{68, 128};
// The first row's curve (60 x 30 at (594, 2) in the row, points of 8
// pixels): its end point, at full macro and full effect, is drawn at the
// top right corner.
const juce::Point<int> kFirstCurveEnd{52 + 594 + 57, 554 + 2 + 4};
// Halfway along the first row's curve, near its floor: away from the line,
// so a click there adds a point.
const juce::Point<int> kFirstCurveMiddleFloor{52 + 594 + 30, 554 + 2 + 27};

class MacroEditor : public DataHomeEditorTest
{
protected:
    double NoteLevel()
    {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.3);
        const auto audio = Render(*instance, note, 0.3, kHostBlock);
        return audio.getRMSLevel(0, 0, audio.getNumSamples());
    }
    // Macro 5 gets the master volume as its first destination.
    void AddMasterToMacro5()
    {
        ClickAt(kEditButton, 100, 400);
        ClickAt(kMacro5Name, 100, 300);
        ClickAt(kAddDestination, 100, 300);
        ClickAt(kMasterKnob, 100, 400);
    }
    double LevelAtMacro(juce::AudioProcessorParameter& macro, float value)
    {
        macro.setValueNotifyingHost(value);
        PumpMessages(200);
        return NoteLevel();
    }
    // The level once the previous value's fade has passed.
    double SettledLevelAtMacro(juce::AudioProcessorParameter& macro, float value)
    {
        LevelAtMacro(macro, value);
        return LevelAtMacro(macro, value);
    }
    void Move(juce::Point<int> at)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x), juce::String(at.y)}));
        PumpMessages(60);
    }
    int LightPixels(juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); y += 2)
            for (int x = area.getX(); x < area.getRight(); x += 2)
            {
                juce::Colour c;
                EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), x, y, c));
                n += c.getBrightness() > 0.6f && c.getSaturation() < 0.3f ? 1 : 0;
            }
        return n;
    }
};

TEST_F(MacroEditor, ADestinationAddedToAMacroFollowsItInTheSound)
{
    OpenFocused();
    auto& macro = Param("Macro 5");
    macro.setValueNotifyingHost(1.f);
    PumpMessages(100);
    const double before = NoteLevel();
    macro.setValueNotifyingHost(0.f);
    PumpMessages(100);
    const double after = NoteLevel();
    ASSERT_LT(std::abs(after - before), 0.3 * std::max(after, before)) << "macro 5 drives nothing yet";

    ClickAt(kEditButton, 100, 400);
    ClickAt(kMacro5Name, 100, 300);
    EXPECT_EQ(LightPixels(kFirstRowText), 0) << "macro 5 has no destination row";
    ClickAt(kAddDestination, 100, 300);
    ClickAt(kMasterKnob, 100, 400);
    EXPECT_GT(LightPixels(kFirstRowText), 10) << "the touched control is the macro's first destination";

    macro.setValueNotifyingHost(1.f);
    PumpMessages(200);
    const double loud = NoteLevel();
    macro.setValueNotifyingHost(0.f);
    PumpMessages(200);
    const double quiet = NoteLevel();
    EXPECT_GT(loud, quiet * 2.0 + 1e-3) << "the macro now moves the master volume";
}

TEST_F(MacroEditor, DraggingADestinationCurveChangesWhatTheMacroDoes)
{
    OpenFocused();
    auto& macro = Param("Macro 5");
    AddMasterToMacro5();
    const double loud = LevelAtMacro(macro, 1.f);
    const double quiet = LevelAtMacro(macro, 0.f);
    ASSERT_GT(loud, quiet * 2.0 + 1e-3) << "the macro moves the master volume";

    // The curve's end point pulled to the bottom: the macro's full course
    // now adds nothing.
    Move(kFirstCurveEnd);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 4; ++step)
        Move(kFirstCurveEnd + juce::Point<int>(0, step * 10));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    const double flattened = LevelAtMacro(macro, 1.f);
    EXPECT_LT(flattened, loud * 0.5) << loud << " then " << flattened;
    EXPECT_NEAR(flattened, LevelAtMacro(macro, 0.f), 0.2 * loud) << "the macro no longer moves the volume";
}

TEST_F(MacroEditor, APointAddedInAMacrosRowGivesThatMacroAThreePointCurve)
{
    OpenFocused();
    auto& macro = Param("Macro 5");
    AddMasterToMacro5();
    const double threeQuarters = SettledLevelAtMacro(macro, 0.75f);
    const double loud = SettledLevelAtMacro(macro, 1.f);
    ASSERT_GT(loud, threeQuarters * 2.0 + 1e-3) << "the macro moves the master volume";

    // A third point at half course, near the floor: macro 5's own curve now
    // holds three points, so three quarters of the course give less than
    // before and the full course still everything (were the count written
    // to another macro's row, macro 5's curve would end on the new point
    // and its full course would give nothing).
    ClickAt(kFirstCurveMiddleFloor, 100, 300);
    const double lowered = SettledLevelAtMacro(macro, 0.75f);
    const double full = SettledLevelAtMacro(macro, 1.f);
    EXPECT_GT(full, loud * 0.5) << loud << " then " << full;
    EXPECT_LT(lowered, threeQuarters * 0.5) << threeQuarters << " then " << lowered;
}

} // namespace

} // namespace MacroEditorTestsLocal
