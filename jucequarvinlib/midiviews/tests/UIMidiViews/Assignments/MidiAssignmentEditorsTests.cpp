// The row editors: moving an assignment to another channel or controller,
// and the minimum and maximum sliders in the parameter's own units.
#include "UIMidiViews/Assignments/MidiAssignmentEditors.h"

#include "AssignmentTestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::MidiViews;
using namespace MidiViewTests;

namespace
{

// One row of the channel menu test. menuResult is the item the menu returns, while expectedChannel
// is the zero-based channel the assignment must end up on.
struct ChannelCase
{
    const char* label;
    int menuResult;
    int32_t expectedChannel;
};

class ChannelMenu : public ::testing::TestWithParam<ChannelCase>
{
};

// A move writes the assignment to the new pair, carries its range along and displaces whoever held
// that pair. Results that change nothing must leave the assignment alone, mode included.
TEST_P(ChannelMenu, MovesTheAssignmentWithItsRange)
{
    const auto& c = GetParam();
    LearnManager manager;
    manager.SetMIDICCAssigned(10, 7, 1, false, true);
    manager.SetControllerMinMax(7, 1, 0.2f, 0.8f, false);
    manager.SetControllerRelative(true, 7, 1, false);
    // Parameter 11 occupies controller 7 on channel index 4, the target of the first case, so that
    // move has to evict it.
    manager.SetMIDICCAssigned(11, 7, 4, false, true);
    MidiAssignementChannel selector("ch", manager, 7, 1);
    selector.ApplyMenuResult(c.menuResult);

    EXPECT_EQ(selector.GetChannel(), c.expectedChannel) << c.label;
    EXPECT_EQ(selector.GetController(), 7);
    // The busy flag may only be up while the change runs. The result list relies on it to decide
    // whether a selector can be destroyed.
    EXPECT_FALSE(selector.IsBusy());
    EXPECT_EQ(manager.ParamOf(7, c.expectedChannel), 10) << c.label;
    EXPECT_NEAR(manager.GetCurrentMIDIConfig(false).GetMin(7, c.expectedChannel), 0.2f, 0.01f);
    EXPECT_NEAR(manager.GetCurrentMIDIConfig(false).GetMax(7, c.expectedChannel), 0.8f, 0.01f);
    // Only a real move empties the old pair. With result 0 or 2 the channel stays 1, and the else
    // branch checks that the relative mode set above survived.
    if (c.expectedChannel != 1)
    {
        EXPECT_EQ(manager.ParamOf(7, 1), -1);
        int32_t cc = -1, ch = -1;
        // The parameter that held the target pair lost it.
        EXPECT_FALSE(manager.GetControllerForParam(11, cc, ch, false));
        // A new assignment: relative is not carried over.
        EXPECT_FALSE(manager.IsControllerRelative(7, c.expectedChannel, false));
    }
    else
        EXPECT_TRUE(manager.IsControllerRelative(7, 1, false));
}

// Item numbers are one above the channel index: item 5 gives channel 4, item 2 gives the present
// channel 1. Result 0 is what JUCE returns for a menu closed without a choice, so it must not be
// read as channel -1.
INSTANTIATE_TEST_SUITE_P(Items, ChannelMenu,
                         ::testing::Values(ChannelCase{"item 5 takes channel index 4", 5, 4},
                                           ChannelCase{"dismissed", 0, 1}, ChannelCase{"same channel", 2, 1}));

TEST(ChannelMenu, OffersSixteenChannels)
{
    const juce::PopupMenu menu = MidiAssignementChannel::BuildMenu();
    EXPECT_EQ(menu.getNumItems(), 16);
    juce::PopupMenu::MenuItemIterator it(menu);
    int expected = 1;
    while (it.next())
    {
        // Item ids start at 1 because JUCE keeps 0 for a dismissed menu. The text shows the same
        // number, so the user sees channels 1 to 16.
        EXPECT_EQ(it.getItem().itemID, expected);
        EXPECT_EQ(it.getItem().text, juce::String(expected));
        ++expected;
    }
}

struct TypedCase
{
    const char* text;
    int32_t controller;
};

class ControllerText : public ::testing::TestWithParam<TypedCase>
{
};

// Parsing never fails: leading blanks are skipped, reading stops at the first non-digit, and the
// result is held within 0 to 127.
TEST_P(ControllerText, ReadsLikeAtoiClampedToSevenBits)
{
    EXPECT_EQ(MidiAssignementCC::ParseController(GetParam().text), GetParam().controller) << GetParam().text;
}

// "  42x" stops at the x and gives 42, and text without digits gives 0. The twenty nines exceed
// every integer type, so they must end at 127 and not wrap round.
INSTANTIATE_TEST_SUITE_P(Texts, ControllerText,
                         ::testing::Values(TypedCase{"200", 127}, TypedCase{"", 0}, TypedCase{"  42x", 42},
                                           TypedCase{"-5", 0}, TypedCase{"007", 7},
                                           TypedCase{"99999999999999999999", 127}, TypedCase{"abc", 0}));

TEST(ControllerBox, ReturnMovesTheAssignmentUnlessTheNumberIsTheSame)
{
    LearnManager manager;
    manager.SetMIDICCAssigned(10, 7, 0, false, true);
    manager.SetMIDICCAssigned(12, 20, 0, false, true);
    MidiAssignementCC box("cc", manager, 7, 0);
    EXPECT_EQ(box.GetEditor().getText(), "7");

    box.GetEditor().setText("7");
    // The listener callback is called directly, so the test needs neither keyboard focus nor a
    // message loop.
    box.textEditorReturnKeyPressed(box.GetEditor());
    EXPECT_EQ(manager.ParamOf(7, 0), 10);

    // Controller 20 belongs to parameter 12. Parameter 10 takes it over, leaves 7 free, and
    // parameter 12 ends with no controller.
    box.GetEditor().setText("20");
    box.textEditorReturnKeyPressed(box.GetEditor());
    EXPECT_EQ(box.GetController(), 20);
    EXPECT_EQ(manager.ParamOf(20, 0), 10);
    EXPECT_EQ(manager.ParamOf(7, 0), -1);
    int32_t cc = -1, ch = -1;
    EXPECT_FALSE(manager.GetControllerForParam(12, cc, ch, false));
}

struct SliderCase
{
    const char* label;
    bool flipped;
    float value;
    const char* text;
};

class SliderText : public ::testing::TestWithParam<SliderCase>
{
};

// The text comes from the position passed in, so no assignment is needed in the manager. With a
// range of 0 to 100 and precision 0, position 0.25 reads "25 %".
TEST_P(SliderText, ShowsTheParameterValueAtThePosition)
{
    const auto& c = GetParam();
    LearnManager manager;
    Param param;
    param.unit = "%";
    param.mapping.mMin = 0.0f;
    param.mapping.mMax = 100.0f;
    param.mapping.mPrecision = 0;
    param.mapping.mFlipped = c.flipped;
    NamedController controller(10, param);
    MidiMinMaxSlider slider("s", manager, &controller, 7, 0, MidiMinMaxSlider::kMin);
    EXPECT_EQ(slider.GetValueText(c.value), c.text) << c.label;
}

// A flipped parameter mirrors the position: 1 - 0.25 = 0.75, shown as "75 %". Position 1.5 is held
// at 1, and a NaN, which no ordinary comparison would catch, falls back to the minimum.
INSTANTIATE_TEST_SUITE_P(Positions, SliderText,
                         ::testing::Values(SliderCase{"quarter", false, 0.25f, "25 %"},
                                           SliderCase{"inverted quarter", true, 0.25f, "75 %"},
                                           SliderCase{"clamped", false, 1.5f, "100 %"},
                                           SliderCase{"not a number", false, std::nanf(""), "0 %"}));

TEST(MinMaxSlider, EditsOnlyItsEndAndNeverReorders)
{
    LearnManager manager;
    manager.SetMIDICCAssigned(10, 7, 0, false, true);
    manager.SetControllerMinMax(7, 0, 0.0f, 0.5f, false);
    Param param;
    NamedController controller(10, param);
    MidiMinMaxSlider min("min", manager, &controller, 7, 0, MidiMinMaxSlider::kMin);
    MidiMinMaxSlider max("max", manager, &controller, 7, 0, MidiMinMaxSlider::kMax);
    // Kind 5 is neither kMin nor kMax. Such a slider reads 0 and its writes must reach neither end
    // of the range.
    MidiMinMaxSlider other("other", manager, &controller, 7, 0, 5);
    EXPECT_NEAR(max.GetValue(), 0.5f, 0.01f);
    EXPECT_EQ(other.GetValue(), 0.0f);

    // The minimum goes above the maximum of 0.5 on purpose. The two ends are neither swapped nor
    // pushed along, so the configuration may hold a minimum greater than its maximum.
    min.SetValue(0.9f);
    const auto& config = manager.GetCurrentMIDIConfig(false);
    EXPECT_NEAR(config.GetMin(7, 0), 0.9f, 0.01f);
    EXPECT_NEAR(config.GetMax(7, 0), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(min.GetValue(), 0.9f);

    other.SetValue(0.1f);
    EXPECT_NEAR(config.GetMin(7, 0), 0.9f, 0.01f);
    EXPECT_NEAR(config.GetMax(7, 0), 0.5f, 0.01f);

    // Without a controller there is no unit or range to format with, so the text is empty.
    MidiMinMaxSlider unbound("unbound", manager, nullptr, 7, 0, MidiMinMaxSlider::kMin);
    EXPECT_EQ(unbound.GetValueText(0.3f), "");
}

}  // namespace
