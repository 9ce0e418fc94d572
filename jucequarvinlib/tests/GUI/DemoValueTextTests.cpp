// The value a demo widget shows in its tooltip and in the message line: the
// widget's own text of it, completed by the parameter's unit. A knob with a
// display mapping of its own shows that one; a widget without one shows the
// parameter's value at the parameter's precision.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "UIControls/Messages/MessageManager.h"
#include "VST3/MessageThread.h"
#include "TestSupport.h"
#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace DemoValueTextTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

struct ShownValueCase
{
    const char* name;
    const char* widget;
    bool onPartPage;
    float position;
    const char* shown;
};

void PrintTo(const ShownValueCase& c, std::ostream* out) { *out << c.name; }

class DemoShownValue : public DemoMainEditorFixture, public ::testing::WithParamInterface<ShownValueCase>
{
};

// The tooltip's value line, which the message line shows after the name.
TEST_P(DemoShownValue, IsTheWidgetsOwnTextWithTheUnit)
{
    const ShownValueCase& k = GetParam();
    MakeDemoController();
    ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
    if (k.onPartPage)
    {
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        ASSERT_NO_FATAL_FAILURE(BuildPartPage(c->GetSlot(1).mInstrumentName));
    }
    UIBuilder* builder = k.onPartPage ? static_cast<UIBuilder*>(editor->GetSlotBuilder(1)) : editor->GetBuilder();
    auto* view = dynamic_cast<IViewControlled*>(builder->FindWidget(k.widget));
    ASSERT_NE(view, nullptr) << k.widget;
    const uint32_t id = view->GetParameterController(IViewControlled::kNoParam)->GetParamId();
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, id, ParamValue(k.position)));
    std::vector<STooltipEntry> entries;
    view->GetDisplayedParamInfo(entries);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().valueText, k.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoShownValue,
    ::testing::Values(
        // The part strip's level reads -60 to 12 at one decimal (the host's text has two).
        ShownValueCase{"LevelAtItsPrecision", "Part 1 Volume", true, 0.75f, "-6.0 dB"},
        ShownValueCase{"LevelWithFinerDigits", "Part 1 Volume", true, 56.75f / 72.0f, "-3.25 dB"},
        // The roll's key box counts keys, not a fraction of the range.
        ShownValueCase{"KeyBoxByItsMapping", "Zone First", true, 60.0f / 127.0f, "60"},
        // The zone keyboard has no display of its own: the parameter's whole keys.
        ShownValueCase{"KeyboardByTheParameter", "Zone Keys", true, 60.0f / 127.0f, "60"},
        // A time read from the widget's text in seconds, shown in s or ms.
        ShownValueCase{"LongestAttackInSeconds", "Env Attack Value", true, 1.0f, "10.000 s"},
        ShownValueCase{"ShortestAttackInMilliseconds", "Env Attack Value", true, 0.0f, "1 ms"}),
    [](const auto& info) { return std::string(info.param.name); });

// Resting on the part strip's level shows its name and the level as the
// strip writes it on the part's message line.
TEST_F(DemoMainEditorFixture, TheMessageLineShowsTheLevelAsThePartStripWritesIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ASSERT_NO_FATAL_FAILURE(BuildPartPage(c->GetSlot(1).mInstrumentName));
    auto* line =
        dynamic_cast<Quarvin::JuceQuarvinLib::MessageManager*>(editor->GetSlotBuilder(1)->FindWidget("Part Message Line"));
    SmartComponent* level = editor->GetSlotBuilder(1)->FindWidget("Part 1 Volume");
    ASSERT_NE(line, nullptr);
    ASSERT_NE(level, nullptr);
    auto* view = dynamic_cast<IViewControlled*>(level);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, view->GetParameterController(IViewControlled::kNoParam)->GetParamId(), ParamValue(0.75f)));
    const auto centre = WidgetTests::MouseAt(*level, level->getLocalBounds().getCentre().toFloat());
    level->mouseEnter(centre);
    level->mouseMove(centre);
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [&] { return line->GetNotificationLine().GetText().rfind("Volume: -6.0 dB", 0) == 0; }, 4000))
        << line->GetNotificationLine().GetText();
    level->mouseExit(WidgetTests::MouseAt(*level, {0.0f, 0.0f}));
}

} // namespace DemoValueTextTestsLocal
