// The engine's words on the demo's message line belong to the control under
// the pointer: an answer to the control just left, still on its way when
// the next control has asked for its own, never stands for that one.

#include "DemoEditorSupport.h"
#include "../Widgets/WidgetTestSupport.h"
#include "HostWindowTestX11.h"

#include "QuarvinProcessor/ProcessDataManager.h"
#include "UIControls/Messages/MessageManager.h"
#include "UIControls/Messages/TooltipManagers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

// The file's own names: its unity batch holds other test files.
namespace DemoMessageLineAnswerTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
namespace J = Quarvin::JuceQuarvinLib;

struct QuickMove
{
    const char* name;
    const char* from;
    // The engine's words for each control, in front of its own line; none
    // for a control the engine knows no more of than its hint.
    const char* fromWords;
    const char* to;
    const char* toWords;
};

void PrintTo(const QuickMove& move, std::ostream* out)
{
    *out << move.name;
}

// A quick move, and how many requests the next control has sent when the
// answer to the control left is drained.
using QuickMoveRequests = std::tuple<QuickMove, int>;

class DemoMessageLineAnswer : public DemoMainEditorFixture, public ::testing::WithParamInterface<QuickMoveRequests>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MakeDemoController());
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: nothing answers";
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        ASSERT_NO_FATAL_FAILURE(StartPlaying());
        area = dynamic_cast<J::MessageManagerControlled*>(editor->GetBuilder()->GetShared().messageManager);
        ASSERT_NE(area, nullptr) << "the main page's line asks the engine";
        // The screen's own pointer onto the page's corner, where nothing has
        // a hint: an earlier test may have left it over a control, whose
        // hint the window system would keep on the line.
        HostX11::MovePointer(4, 4);
        const auto seen = [] {
            const juce::Component* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
            return under == nullptr || under->getScreenBounds().contains(4, 4);
        };
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(seen, 4000)) << "the pointer's move reaches the editor";
        ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
    }
    std::string Line() const { return area->GetNotificationLine().GetText(); }
    // One host block, then the drain of what the engine handed back.
    void Block()
    {
        c->process(block.data);
        c->GetProcessDataManager()->timerCallback();
        JuceTestSupport::PumpMessagesUntil([] { return false; }, 25);
    }
    void Hover(SmartComponent& control)
    {
        if (auto* texts = editor->GetBuilder()->GetShared().textTooltipManager)
            texts->HideTooltip(0);
        const auto centre = WidgetTests::MouseAt(control, control.getLocalBounds().getCentre().toFloat());
        control.mouseEnter(centre);
        control.mouseMove(centre);
    }
    static void Leave(SmartComponent& control) { control.mouseExit(WidgetTests::MouseAt(control, {0.0f, 0.0f})); }

    J::MessageManagerControlled* area = nullptr;
    StereoOutputBlock block{256};
};

TEST_P(DemoMessageLineAnswer, AnAnswerToTheControlLeftNeverStandsForTheNextOne)
{
    const QuickMove& move = std::get<0>(GetParam());
    const int requests = std::get<1>(GetParam());
    SmartComponent& from = Widget(move.from);
    SmartComponent& to = Widget(move.to);

    Hover(from);
    for (int i = 0; i < 10 && Line().rfind(move.fromWords, 0) != 0; ++i)
        Block();
    ASSERT_EQ(Line().rfind(move.fromWords, 0), 0u) << "the engine describes " << move.from << ": " << Line();

    // One more request, and the block that answers it; the answer waits in
    // the shell for the drain while the pointer moves on and the next
    // control's requests go out, as under load or with large blocks.
    area->timerCallback(J::MessageManager::kRequestTimer);
    c->process(block.data);
    Leave(from);
    Hover(to);
    for (int i = 0; i < requests; ++i)
        area->timerCallback(J::MessageManager::kRequestTimer);
    ASSERT_EQ(area->GetRequestsSent(), requests);
    c->GetProcessDataManager()->timerCallback();
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 25);
    EXPECT_EQ(area->GetDescription().find(move.fromWords), std::string::npos) << area->GetDescription();
    EXPECT_EQ(Line().find(move.fromWords), std::string::npos) << Line();

    // The next blocks answer the control under the pointer: its own words,
    // or its hint alone.
    for (int i = 0; i < 6; ++i)
        Block();
    if (*move.toWords != '\0')
        EXPECT_EQ(Line().rfind(move.toWords, 0), 0u) << Line();
    else
        EXPECT_EQ(Line(), to.GetTooltipText());
    Leave(to);
}

INSTANTIATE_TEST_SUITE_P(
    QuickMoves, DemoMessageLineAnswer,
    ::testing::Combine(
        ::testing::Values(QuickMove{"VolumeToLearn", "Master Volume", "Output level, ", "MIDI Learn Button", ""},
                          QuickMove{"VolumeToPartFader", "Master Volume", "Output level, ", "Part 1 Level",
                                    "Part 1 in the mix, "},
                          QuickMove{"PartFaderToPlayPanel", "Part 1 Level", "Part 1 in the mix, ", "Play Panel Button",
                                    ""},
                          QuickMove{"PartFaderToVolume", "Part 1 Level", "Part 1 in the mix, ", "Master Volume",
                                    "Output level, "}),
        // Before the next control's first request, and after its third.
        ::testing::Values(0, 3)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "After" + std::to_string(std::get<1>(info.param)) +
               "Requests";
    });

} // namespace DemoMessageLineAnswerTestsLocal
