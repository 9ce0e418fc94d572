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

} // namespace
