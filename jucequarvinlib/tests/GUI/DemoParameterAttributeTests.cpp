// What the demo's parameter attributes do in its built editor: a bar that only
// shows a value takes no drag, the organ's footer tells what a control does,
// and a knob whose value runs against its turn shows it that way.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "Preset/PresetTables.h"
#include "Store/SoundStoreInstall.h"
#include "UIControls/Messages/MessageManager.h"
#include "VST3/ControllerTables.h"
#include "VST3/MessageThread.h"
#include "VST3/PresetManager.h"
#include "TestSupport.h"
#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

// The file's own names: its unity batch holds other test files.
namespace DemoParameterAttributeTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{
float ValueOf(BaseController& c, const char* name, uint32_t slot = 0)
{
    uint32_t id = kInvalidParamId;
    EXPECT_TRUE(c.GetParamDescProxy().FindParamId(slot, name, id)) << name;
    return c.GetParamValue(id);
}
} // namespace

// The motion window's drift bar shows what its function generator draws: a
// press or a drag on it leaves the drift alone.
TEST(DemoReadOnlyBar, TheDriftBarTakesNoPressOrDrag)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    SmartComponent* bar = editor.GetBuilder()->FindWidget("Drift Bar");
    ASSERT_NE(bar, nullptr);
    const float before = ValueOf(*c, "Motion Drift");
    const float x = static_cast<float>(bar->getWidth()) / 2.0f;
    const float h = static_cast<float>(bar->getHeight());
    bar->mouseDown(WidgetTests::MouseAt(*bar, {x, h * 0.9f}));
    bar->mouseDrag(WidgetTests::MouseAt(*bar, {x, h * 0.1f}));
    bar->mouseUp(WidgetTests::MouseAt(*bar, {x, h * 0.1f}));
    EXPECT_FLOAT_EQ(ValueOf(*c, "Motion Drift"), before);

    // The rate knob beside it still turns.
    SmartComponent* rate = editor.GetBuilder()->FindWidget("Drift Rate");
    ASSERT_NE(rate, nullptr);
    const float rateBefore = ValueOf(*c, "Motion Rate");
    const float centre = static_cast<float>(rate->getWidth()) / 2.0f;
    rate->mouseDown(WidgetTests::MouseAt(*rate, {centre, centre}));
    rate->mouseDrag(WidgetTests::MouseAt(*rate, {centre, centre - 30.0f}));
    rate->mouseUp(WidgetTests::MouseAt(*rate, {centre, centre - 30.0f}));
    EXPECT_NE(ValueOf(*c, "Motion Rate"), rateBefore);
}

// With the organ in part 1, resting on a footer control shows its name, its
// value and, in brackets, what it does.
TEST(DemoDescriptions, TheOrgansFooterLineTellsWhatTheHoveredControlDoes)
{
    namespace J = Quarvin::JuceQuarvinLib;
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ASSERT_TRUE(c->GetPluginPresetManager()->Load(TwoPartSound(J::kOrganInstrumentId, "Organ Layer"), 0));
    ASSERT_EQ(c->GetSlot(1).mInstrumentName, kPaddedInstrumentName);

    const EditorViewOf opened(*c);
    ASSERT_NE(opened.view, nullptr);
    auto* editor = dynamic_cast<ControllerEditor*>(c->GetEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [&] { return c->GetSlot(1).mInterfaceName == kPaddedInstrumentName && editor->GetSlotBuilder(1) != nullptr; },
        4000));
    UIBuilder* organ = editor->GetSlotBuilder(1);
    auto* line = dynamic_cast<J::MessageManager*>(organ->FindWidget("Message Manager"));
    ASSERT_NE(line, nullptr);

    struct Case
    {
        const char* widget;
        const char* starts;
        const char* description;
    } cases[] = {{"Organ Vibrato", "LFO To Pitch: ", " [how far the LFO swings the pitch]"},
                 {"Organ Rate", "LFO Rate: ", " [how fast the LFO swings]"}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.widget);
        SmartComponent* control = organ->FindWidget(k.widget);
        ASSERT_NE(control, nullptr);
        const auto centre = WidgetTests::MouseAt(*control, control->getLocalBounds().getCentre().toFloat());
        control->mouseEnter(centre);
        control->mouseMove(centre);
        const auto text = [&] { return line->GetNotificationLine().GetText(); };
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil(
            [&] {
                const std::string shown = text();
                return shown.rfind(k.starts, 0) == 0 && shown.size() > std::string(k.description).size() &&
                       shown.compare(shown.size() - std::string(k.description).size(), std::string::npos,
                                     k.description) == 0;
            },
            4000))
            << text();
        // The text fits the line in the line's own font.
        const SmartComponent& shownLine = line->GetNotificationLine();
        EXPECT_LE(shownLine.GetCurrentFont().getStringWidthFloat(text()), static_cast<float>(shownLine.getWidth()))
            << text();
        control->mouseExit(WidgetTests::MouseAt(*control, {0.0f, 0.0f}));
    }
}

// The drift's rate knob shows the drift's period: the further up it turns,
// the shorter the period the footer line gives, the one its generator runs at.
TEST(DemoReversedDirection, TheDriftRateShowsAPeriodThatShortensAsItTurnsUp)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    const EditorViewOf opened(*c);
    ASSERT_NE(opened.view, nullptr);
    auto* editor = dynamic_cast<ControllerEditor*>(c->GetEditor());
    ASSERT_NE(editor, nullptr);
    auto* line =
        dynamic_cast<Quarvin::JuceQuarvinLib::MessageManager*>(editor->GetBuilder()->FindWidget("Message Line"));
    SmartComponent* knob = editor->GetBuilder()->FindWidget("Drift Rate");
    ASSERT_NE(line, nullptr);
    ASSERT_NE(knob, nullptr);
    uint32_t id = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Motion Rate", id));
    const std::pair<float, const char*> cases[] = {
        {0.75f, "Drift Rate: 1.04 s"}, {0.0f, "Drift Rate: 4.00 s"}, {1.0f, "Drift Rate: 0.05 s"}};
    for (const auto& [position, shown] : cases)
    {
        ASSERT_TRUE(c->PerformEdit(kOriginInternal, id, ParamValue(position)));
        const auto centre = WidgetTests::MouseAt(*knob, knob->getLocalBounds().getCentre().toFloat());
        knob->mouseEnter(centre);
        knob->mouseMove(centre);
        const std::string expected = shown;
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil(
            [&] { return line->GetNotificationLine().GetText().rfind(expected, 0) == 0; }, 4000))
            << line->GetNotificationLine().GetText() << " at " << position;
        knob->mouseExit(WidgetTests::MouseAt(*knob, {0.0f, 0.0f}));
    }
}

} // namespace DemoParameterAttributeTestsLocal
