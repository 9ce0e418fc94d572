// The part page's BEND RANGE box, built from the demo's files with the real
// controller: however a typed edit ends, by Return or by the keys going
// elsewhere, the host's gesture ends with it, and the next control moved is
// an undo step of its own.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "VST3/UndoSystem.h"
#include "Widgets/TextBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoTextBoxGestureTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using Quarvin::JuceQuarvinLib::TextBoxControlled;

struct BendEditEnd
{
    const char* name;
    bool byReturn;  // else the keys go elsewhere, with no validation
};

class DemoBendRangeBox : public DemoMainEditorFixture, public ::testing::WithParamInterface<BendEditEnd>
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        part = c->GetSlot(1).mInstrumentName;
        if (part.empty() || !c->GetParamDescProxy().FindParamId(1, "pitchbend_range", bendId) ||
            !c->GetParamDescProxy().FindParamId(1, "glide", glideId))
            GTEST_SKIP() << "the demo engine is not built: no parts";
        HoldMessageThread();
        c->setComponentHandler(&host);
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(BuildPartPage(part));
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        box = dynamic_cast<TextBoxControlled*>(editor->GetSlotBuilder(1)->FindWidget("P1 Bend Range"));
        ASSERT_NE(box, nullptr);
        // Edits close together merge into one step: the clock is the test's.
        c->GetUndoSystem().SetClock([this] { return now; });
    }
    void TearDown() override
    {
        if (c)
        {
            c->GetUndoSystem().SetClock({});
            c->setComponentHandler(nullptr);
        }
        DemoMainEditorFixture::TearDown();
    }
    int Count(char kind) const
    {
        int count = 0;
        for (const auto& entry : host.gestures)
            count += entry.first == kind;
        return count;
    }
    float Value(uint32_t id) { return c->GetParameter(id).GetValue().GetFloat(); }

    std::string part;
    uint32_t bendId = kInvalidParamId;
    uint32_t glideId = kInvalidParamId;
    RecordingComponentHandler host;
    TextBoxControlled* box = nullptr;
    UndoSystem::TimePoint now = UndoSystem::Clock::now();
};

TEST_P(DemoBendRangeBox, TheEditsGestureEndsWithItAndTheNextControlIsItsOwnUndoStep)
{
    ASSERT_TRUE(box->isShowing()) << "on the part's page";
    ASSERT_NO_FATAL_FAILURE(Click(*box));
    if (!JuceTestSupport::PumpMessagesUntil([this] { return box->GetEditor().hasKeyboardFocus(true); }, 3000))
        GTEST_SKIP() << "the display gives no keyboard focus";
    ASSERT_TRUE(box->IsEditing());
    const float bendBefore = Value(bendId);
    const int32_t stepsBefore = c->GetUndoSystem().GetCurrentTransactionNumber();
    host.gestures.clear();
    now += std::chrono::seconds(2);

    juce::TextEditor& typing = box->GetEditor();
    typing.selectAll();
    typing.insertTextAtCaret("12");
    if (GetParam().byReturn)
        EXPECT_TRUE(typing.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    else
        typing.giveAwayKeyboardFocus();
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return !box->IsEditing(); }, 3000))
        << "the editor tells its end through the message queue";
    EXPECT_FLOAT_EQ(Value(bendId), 12.0f / 24.0f) << "semitones 0 to 24";
    EXPECT_EQ(Count('b'), 1);
    EXPECT_EQ(Count('e'), 1) << "the host sees the edit end: a gesture left open would keep the control touched";

    // A knob moved a while later: a step of its own, which undo takes back alone.
    now += std::chrono::seconds(2);
    const float glideBefore = Value(glideId);
    const int32_t source = c->NewSourceId();
    c->BeginEdit(source, glideId);
    c->PerformEdit(source, glideId, ParamValue(glideBefore > 0.5f ? 0.2f : 0.8f));
    c->EndEdit(source, glideId);
    UndoSystem& undo = c->GetUndoSystem();
    ASSERT_EQ(undo.GetCurrentTransactionNumber(), stepsBefore + 2) << "the typed range and the knob are two steps";
    undo.Undo();
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return undo.GetCurrentTransactionNumber() == stepsBefore + 1; }, 3000));
    EXPECT_FLOAT_EQ(Value(glideId), glideBefore);
    EXPECT_FLOAT_EQ(Value(bendId), 12.0f / 24.0f) << "the typed range stays";
    undo.Undo();
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return undo.GetCurrentTransactionNumber() == stepsBefore; }, 3000));
    EXPECT_FLOAT_EQ(Value(bendId), bendBefore);
    EXPECT_EQ(box->GetCommittedText(), std::to_string(static_cast<int>(bendBefore * 24.0f + 0.5f)));
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoBendRangeBox,
                         ::testing::Values(BendEditEnd{"ByReturn", true}, BendEditEnd{"ByTheKeysGoingElsewhere", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace DemoTextBoxGestureTestsLocal
