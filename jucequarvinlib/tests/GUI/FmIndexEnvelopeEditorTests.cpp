// The FM part's index envelope, in the editor the host opens on a sound that
// plays the FM instrument: a dragged point moves the part's parameter the
// engine plays, and SNAP, never saved, adds no undo step.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "Preset/PresetTables.h"
#include "TestSupport.h"
#include "UICurves/Mseg/BasicMultiPointEnvelopEditor.h"
#include "VST3/MessageThread.h"
#include "VST3/PresetManager.h"
#include "VST3/UndoSystem.h"
#include "Widgets/Button.h"
#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// The file's own names: its unity batch holds other test files.
namespace FmIndexEnvelopeEditorTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
namespace J = Quarvin::JuceQuarvinLib;

class FmIndexEnvelope : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        HoldMessageThread();
        // A multi preset that plays the FM instrument in part 1.
        J::PresetData preset = TwoPartSound(J::kFmInstrumentId, "FM Envelope");
        preset.mValues["_Slot1_fm_ienv_on"] = 1.0f;
        ASSERT_NO_FATAL_FAILURE(OpenHostEditorOnFmSound(preset, true));
        fm = hostEditor->GetSlotBuilder(1);
    }
    float Value(const char* param)
    {
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(1, param, id)) << param;
        return id == kInvalidParamId ? -1.0f : static_cast<float>(c->GetParamValue(id));
    }

    UIBuilder* fm = nullptr;
};

TEST_F(FmIndexEnvelope, ADraggedPointMovesThePartsEnvelopeLevel)
{
    auto* envelope = dynamic_cast<J::BasicMultiPointEnvelopEditor*>(fm->FindWidget("FM Index Env Editor"));
    ASSERT_NE(envelope, nullptr);
    const float before = Value("fm_ienv_l3");
    const std::size_t steps = c->GetUndoSystem().GetTransactionCount();
    // The third point, dragged up by a quarter of the editor's height.
    const juce::Point<float> from(static_cast<float>(envelope->ModelToPixelX(2)),
                                  static_cast<float>(envelope->ModelToPixelY(2)));
    const juce::Point<float> to = from - juce::Point<float>(0.0f, static_cast<float>(envelope->getHeight()) / 4.0f);
    // The point under the mouse takes the drag, as the mouse would give it.
    juce::Component* point = envelope->getComponentAt(from.toInt());
    ASSERT_NE(point, nullptr);
    const auto on = [point, envelope](juce::Point<float> at, juce::Point<float> down) {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(source, point->getLocalPoint(envelope, at), juce::ModifierKeys::leftButtonModifier,
                                1.0f, 0.0f, 0.0f, 0.0f, 0.0f, point, point, now, point->getLocalPoint(envelope, down),
                                now, 1, at != down);
    };
    point->mouseDown(on(from, from));
    point->mouseDrag(on((from + to) / 2.0f, from));
    point->mouseDrag(on(to, from));
    point->mouseUp(on(to, from));
    EXPECT_GT(Value("fm_ienv_l3"), before + 0.1f) << "the part's third level rises";
    EXPECT_EQ(c->GetUndoSystem().GetTransactionCount(), steps + 1) << "the drag is one undo step";
}

TEST_F(FmIndexEnvelope, SnapAddsNoUndoStep)
{
    auto* snap = dynamic_cast<J::Button*>(fm->FindWidget("FM Index Snap Switch"));
    ASSERT_NE(snap, nullptr);
    UndoSystem& undo = c->GetUndoSystem();
    const std::size_t steps = undo.GetTransactionCount();
    const auto centre = snap->getLocalBounds().getCentre().toFloat();
    snap->mouseDown(WidgetTests::MouseAt(*snap, centre));
    snap->mouseUp(WidgetTests::MouseAt(*snap, centre));
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 200);
    EXPECT_GT(Value("FM Index Snap"), 0.5f) << "SNAP is on";
    EXPECT_EQ(undo.GetTransactionCount(), steps);
}

}  // namespace FmIndexEnvelopeEditorTestsLocal
