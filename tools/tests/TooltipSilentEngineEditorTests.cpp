// The main page's message line while the host does not process: a stopped
// audio device or a host that suspends idle plug-ins. The engine then never
// answers the line's description requests, and the line is left with the
// control's own text. One click under a resting pointer must still put the
// new value there, as a fresh hover does.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"
#include "MessageLineMask.h"
#include "X11Capture.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own names: its unity batch holds other test files.
namespace TooltipSilentEngineEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;
using namespace Quarvin::Tools::MessageLineMask;

struct SilentClickedControl
{
    const char* name;
    juce::Point<int> at;
};

void PrintTo(const SilentClickedControl& control, std::ostream* os)
{
    *os << control.name;
}

} // namespace

class SilentEngineMessageLine : public PluginEditorTest, public ::testing::WithParamInterface<SilentClickedControl>
{
protected:
    void SetUp() override
    {
        PluginEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        OpenWindow(600);
        id = WindowIdText();
    }
    void MoveTo(juce::Point<int> at)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(at.x), juce::String(at.y)}));
    }
    // Away, then onto the control, resting there: the line as a fresh hover shows it.
    juce::String FreshHover(juce::Point<int> at)
    {
        MoveTo(kNowhere);
        PumpMessages(300);
        MoveTo(at);
        PumpMessages(600);
        return TextMask(*window, kMainLine);
    }

    juce::String id;
};

// Nothing calls the processor here, so no description ever comes back.
TEST_P(SilentEngineMessageLine, OneClickUnderARestingPointerShowsTheNewValue)
{
    const juce::Point<int> at = GetParam().at;
    const juce::String before = FreshHover(at);
    ASSERT_GT(LitPixels(before), 20) << "no text on the message line";

    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(300);
    const juce::String soon = TextMask(*window, kMainLine);
    PumpMessages(1500);
    const juce::String later = TextMask(*window, kMainLine);

    const juce::String fresh = FreshHover(at);
    // Masks compared as a whole: printing them says nothing.
    ASSERT_TRUE(fresh != before) << "the click changed nothing a fresh hover shows";
    EXPECT_TRUE(soon == fresh) << "0.3 s after the click the line shows another text than a fresh hover";
    EXPECT_TRUE(later == fresh) << "1.8 s after the click the line shows another text than a fresh hover";
}

INSTANTIATE_TEST_SUITE_P(MainPage, SilentEngineMessageLine,
                         ::testing::Values(SilentClickedControl{"TransposeUp", {736, 205}},
                                           SilentClickedControl{"Limiter", {171, 125}}),
                         [](const ::testing::TestParamInfo<SilentClickedControl>& info) {
                             return std::string(info.param.name);
                         });

} // namespace TooltipSilentEngineEditorTestsLocal
