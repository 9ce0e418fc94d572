// The motion window's drift, built from the demo's files: its generator rests
// while the window is closed and draws again once the window opens.

#include "DemoEditorSupport.h"

#include "GUI/JucedUIBuilder.h"
#include "TestSupport.h"
#include "UIActions/Animation/FunctionGenerator.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace DemoMotionDriftTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

class DemoMotionDrift : public DemoMainEditorFixture
{
protected:
    float Drift()
    {
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(0, "Motion Drift", id));
        return c->GetParamValue(id);
    }
};

TEST_F(DemoMotionDrift, RestsWhileItsWindowIsClosed)
{
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    auto* drift = dynamic_cast<J::FunctionGenerator*>(editor->GetBuilder()->FindDestination("Motion Drift Generator"));
    ASSERT_NE(drift, nullptr);
    auto& window = Widget("Motion");
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(drift->isTimerRunning()) << "nothing shows the drift";

    for (int round = 0; round < 2; ++round)
    {
        Click(Widget("Motion Button"));
        ASSERT_TRUE(window.isVisible()) << "round " << round;
        EXPECT_TRUE(drift->isTimerRunning());
        const float shown = Drift();
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return Drift() != shown; }, 4000))
            << "the bar moves while the window shows";

        juce::ComponentPeer* peer = window.getPeer();
        ASSERT_NE(peer, nullptr);
        EXPECT_TRUE(peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey)));
        ASSERT_FALSE(window.isVisible()) << "Escape closes the window";
        EXPECT_FALSE(drift->isTimerRunning());
    }
}

} // namespace DemoMotionDriftTestsLocal
