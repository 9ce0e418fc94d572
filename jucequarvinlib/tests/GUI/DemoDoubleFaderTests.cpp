// The main page's "Part Balance" double fader, built from the demo's files
// with the real controller: a press that switches it to its second level
// reaches its first level too, as MIDI learn shows.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "../Widgets/WidgetTestSupport.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "Widgets/DoubleSlider.h"

#include <gtest/gtest.h>

#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoDoubleFaderTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using Quarvin::JuceQuarvinLib::DoubleSlider;

struct BalancePress
{
    const char* name;
    juce::ModifierKeys::Flags mods;
    bool firstFreed;   // the first level's controller assignment removed
    bool secondFreed;  // the second level's
};

class DemoPartBalance : public DemoMainEditorFixture, public ::testing::WithParamInterface<BalancePress>
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        if (c->GetMidiAssignParamId() == -1 || !c->GetParamDescProxy().FindParamId(0, "part1_level", first) ||
            !c->GetParamDescProxy().FindParamId(0, "part2_level", second))
            GTEST_SKIP() << "no MIDI learn or no part levels";
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        balance = dynamic_cast<DoubleSlider*>(&Widget("Part Balance"));
        ASSERT_NE(balance, nullptr);
    }
    void TearDown() override
    {
        if (c && c->GetMidiAssignParamId() != -1)
            c->SetMidiLearnActive(false);
        DemoMainEditorFixture::TearDown();
    }
    bool Assigned(int32_t cc) const
    {
        int32_t param = -1;
        float low = 0.0f;
        float high = 1.0f;
        bool relative = false;
        int32_t takeover = 0;
        return c->GetAssignedParam(cc, kChannel, param, low, high, relative, takeover) && param != -1;
    }

    static constexpr int32_t kChannel = 0;
    static constexpr int32_t kFirstCc = 102;
    static constexpr int32_t kSecondCc = 103;
    uint32_t first = kInvalidParamId;
    uint32_t second = kInvalidParamId;
    DoubleSlider* balance = nullptr;
};

// Under MIDI learn a popup press removes the assignment of each level it
// reaches: a Ctrl or right press reaches the first level before the switch
// and the second after it; Shift only the second; a plain press neither.
TEST_P(DemoPartBalance, UnderLearnAPopupPressFreesTheLevelsItReaches)
{
    c->SetMidiLearnActive(true);
    ASSERT_TRUE(c->AssignMidiController(static_cast<int32_t>(first), kFirstCc, kChannel, false, false));
    ASSERT_TRUE(c->AssignMidiController(static_cast<int32_t>(second), kSecondCc, kChannel, false, false));
    ASSERT_TRUE(Assigned(kFirstCc));
    ASSERT_TRUE(Assigned(kSecondCc));

    const auto centre = balance->getLocalBounds().getCentre().toFloat();
    const juce::ModifierKeys mods(GetParam().mods);
    balance->mouseDown(WidgetTests::MouseAt(*balance, centre, mods));
    balance->mouseUp(WidgetTests::MouseAt(*balance, centre, mods));
    EXPECT_EQ(!Assigned(kFirstCc), GetParam().firstFreed);
    EXPECT_EQ(!Assigned(kSecondCc), GetParam().secondFreed);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoPartBalance,
    ::testing::Values(
        BalancePress{"RightButton", juce::ModifierKeys::rightButtonModifier, true, true},
        BalancePress{"Ctrl", juce::ModifierKeys::Flags(juce::ModifierKeys::ctrlModifier |
                                                        juce::ModifierKeys::leftButtonModifier),
                     true, true},
        BalancePress{"Shift", juce::ModifierKeys::Flags(juce::ModifierKeys::shiftModifier |
                                                         juce::ModifierKeys::leftButtonModifier),
                     false, false},
        BalancePress{"Plain", juce::ModifierKeys::leftButtonModifier, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace DemoDoubleFaderTestsLocal
