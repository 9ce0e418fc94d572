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
#include <functional>

// The file's own names: its unity batch holds other test files.
namespace MacroEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

const juce::Point<int> kEditButton{118, 235};
// The editor at (40, 420) over the part page, its panel 24 lower; Macro 5's
// name at (340, 8) in the panel, the destination rows from (12, 110), their
// names at their left ("text-justify"), and ADD at (12, 270).
const juce::Point<int> kMacro5Name{419, 462};
const juce::Point<int> kAddDestination{117, 726};
const juce::Rectangle<int> kFirstRowText{54, 564, 120, 14};
const juce::Rectangle<int> kSecondRowText{54, 602, 120, 14};
// Macro 1's knob in the editor, and the header's next-preset arrow.
const juce::Point<int> kMacro1Knob{91, 498};
const juce::Point<int> kNextPreset{549, 28};
// The editor's cross at the right of its title, an empty spot of its
// background, and a spot of EDIT's face away from its text.
const juce::Point<int> kEditorClose{40 + 664, 420 + 13};
const juce::Point<int> kEditorInside{600, 700};
const juce::Point<int> kEditButtonFace{101, 231};
// LINK GROUPS: group 2, its EDIT and CLEAR; the main page's first macros and
// a point on the left edge of each one's frame (drawn at x 36 + 90 k).
const juce::Point<int> kLinkGroup2{502, 235};
const juce::Point<int> kLinksEdit{590, 235};
const juce::Point<int> kLinksClear{632, 235};
const juce::Point<int> kMainMacro1{68, 278};
const juce::Point<int> kMainMacro2{158, 278};
const juce::Point<int> kMacro1FrameEdge{37, 278};
const juce::Point<int> kMacro2FrameEdge{127, 278};
const juce::Point<int> kMacro3FrameEdge{217, 278};
const juce::Colour kGroup2Colour{0xFFEC9CF9u};
const juce::Point<int> kMasterKnob{68, 128};
// The name field under the main page's fifth macro knob (390, 309, 76 x 16).
const juce::Point<int> kMainMacro5Name{428, 317};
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
    // Presses there, moves the pointer by dy in two steps and lets go.
    void Nudge(juce::Point<int> at, int dy)
    {
        Move(at);
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
        PumpMessages(100);
        Move(at + juce::Point<int>(0, dy / 2));
        Move(at + juce::Point<int>(0, dy));
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        PumpMessages(300);
    }
    bool Is(juce::Point<int> at, juce::uint32 argb)
    {
        juce::Colour c;
        return ReadWindowPixel(window->GetWindowId(), at.x, at.y, c) && c.getARGB() == argb;
    }
    // Whether a pixel within two of that point (across the frame's edge) has
    // nearly that colour.
    bool FrameIn(juce::Point<int> edge, juce::Colour colour)
    {
        for (int x = edge.x - 2; x <= edge.x + 2; ++x)
        {
            juce::Colour c;
            if (!ReadWindowPixel(window->GetWindowId(), x, edge.y, c))
                continue;
            const int d = std::abs(c.getRed() - colour.getRed()) + std::abs(c.getGreen() - colour.getGreen()) +
                          std::abs(c.getBlue() - colour.getBlue());
            if (d < 60)
                return true;
        }
        return false;
    }
    bool EditorShown() { return Is(kEditorInside, 0xFF27272Du); }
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
    void Snapshot(const char* name)
    {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile(name), error);
        }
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

// After a preset change from the header, the editor shows the macros the
// sound has: its knobs where the main page's are, the first macro's default
// destination in its list; a destination added by a nudge of a control joins
// the list and the control stays where it was.
TEST_F(MacroEditor, ShowsTheLoadedSoundsMacrosAndAddsADestinationWithoutMovingIt)
{
    OpenFocused();
    ClickAt(kNextPreset, 100, 1500);
    auto& macro = Param("Gate");
    macro.setValueNotifyingHost(0.928f);
    PumpMessages(300);
    ClickAt(kEditButton, 100, 400);
    Snapshot("macro-editor-loaded.png");
    EXPECT_GT(LightPixels(kFirstRowText), 10) << "the first macro's destination is listed";

    Nudge(kMacro1Knob, -5);
    EXPECT_NEAR(macro.getValue(), 0.928f, 0.08f) << "the editor's knob moves the macro from where it is";

    auto& master = Param("Master Volume");
    const float level = master.getValue();
    ClickAt(kAddDestination, 100, 300);
    Nudge(kMasterKnob, -5);
    Snapshot("macro-editor-added.png");
    EXPECT_EQ(master.getValue(), level) << "the touch that adds the master volume does not move it";
    EXPECT_GT(LightPixels(kFirstRowText), 10) << "the first destination stays";
    EXPECT_GT(LightPixels(kSecondRowText), 10) << "the touched control is added below it";
}

// A name typed under a macro's knob is the macro's name for the host.
TEST_F(MacroEditor, ANameTypedUnderAMacroKnobNamesTheMacroForTheHost)
{
    OpenFocused();
    const int index = FindParameter(*instance, "Macro 5");
    ASSERT_GE(index, 0);
    juce::AudioProcessorParameter& macro = *instance->getParameters()[index];
    ClickAt(kMainMacro5Name, 100, 300);
    ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", "Bite"}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    for (int i = 0; i < 40 && macro.getName(64) != "Bite"; ++i)
        PumpMessages(50);
    Snapshot("macro-named.png");
    EXPECT_EQ(macro.getName(64), "Bite");
}

// The editor closes by its cross, by Escape pressed once (after a click in
// it too) and by a second click on EDIT, whose light goes out.
TEST_F(MacroEditor, ClosesByItsCrossByEscapeOnceAndByEdit)
{
    OpenFocused();
    struct Case
    {
        const char* how;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"its cross", [this] { ClickAt(kEditorClose, 100, 100); }},
        {"Escape", [this] { Key("Escape"); }},
        {"Escape after a click on a macro and its knob",
         [this] {
             ClickAt(kMacro5Name, 100, 200);
             ClickAt(kMacro1Knob, 100, 200);
             Key("Escape");
         }},
        {"EDIT", [this] { ClickAt(kEditButton, 100, 100); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        ClickAt(kEditButton, 100, 300);
        ASSERT_TRUE(WaitFor([this] { return EditorShown(); })) << "EDIT opens the editor";
        EXPECT_TRUE(Is(kEditButtonFace, 0xFF1E63B5u)) << "EDIT is lit while it is open";
        c.close();
        EXPECT_TRUE(WaitFor([this] { return !EditorShown(); })) << "the editor is still open";
        EXPECT_TRUE(WaitFor([this] { return Is(kEditButtonFace, 0xFF2A2D34u); })) << "EDIT stays lit";
    }
}

// LINK GROUPS: group 2 chosen, then EDIT and a click on two macros puts
// them in the group: their frames take its colour and a drag of one moves the
// other by as much, while a macro outside stays; CLEAR unlinks them.
TEST_F(MacroEditor, MacrosPutInALinkGroupTakeItsColourAndMoveTogether)
{
    OpenFocused();
    auto& gate = Param("Gate");
    auto& swing = Param("Swing");
    auto& level = Param("Level");
    ClickAt(kLinkGroup2, 100, 300);
    ClickAt(kLinksEdit, 100, 300);
    ClickAt(kMainMacro1, 100, 300);
    ClickAt(kMainMacro2, 100, 300);
    ClickAt(kLinksEdit, 100, 300);
    Snapshot("link-groups.png");
    EXPECT_TRUE(FrameIn(kMacro1FrameEdge, kGroup2Colour)) << "Macro 1's frame is drawn in group 2's colour";
    EXPECT_TRUE(FrameIn(kMacro2FrameEdge, kGroup2Colour)) << "Macro 2's frame is drawn in group 2's colour";
    EXPECT_FALSE(FrameIn(kMacro3FrameEdge, kGroup2Colour)) << "Macro 3 is in no group";

    const float gate0 = gate.getValue(), swing0 = swing.getValue(), level0 = level.getValue();
    Nudge(kMainMacro1, -20);
    const float moved = gate.getValue() - gate0;
    ASSERT_GT(moved, 0.02f) << "the drag moves Macro 1";
    EXPECT_NEAR(swing.getValue() - swing0, moved, 0.01f) << "Macro 2 moves with it";
    EXPECT_EQ(level.getValue(), level0) << "Macro 3 stays";

    ClickAt(kLinksClear, 100, 300);
    EXPECT_FALSE(FrameIn(kMacro1FrameEdge, kGroup2Colour)) << "CLEAR empties the group";
    const float swing1 = swing.getValue();
    Nudge(kMainMacro1, -20);
    EXPECT_EQ(swing.getValue(), swing1) << "Macro 2 no longer follows";
}

} // namespace

} // namespace MacroEditorTestsLocal
