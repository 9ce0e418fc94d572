// Every hint of the demo shows whole on the message line it goes to, at
// each size of the editor: a long one takes the line's second row, at a
// readable size, and none ends in an ellipsis.

#include "DemoEditorSupport.h"
#include "../Widgets/WidgetTestSupport.h"

#include "DeclarativeUI/IViewControlled.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "UIControls/Messages/MessageManager.h"
#include "UIControls/Messages/TooltipManagers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoMessageLineFitTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
namespace J = Quarvin::JuceQuarvinLib;

class DemoMessageLineFit : public DemoMainEditorFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    // The hints of a builder's widgets, each once.
    static std::vector<std::string> Hints(UIBuilder& builder)
    {
        std::vector<std::string> hints;
        std::function<void(juce::Component&)> walk = [&](juce::Component& component) {
            if (auto* smart = dynamic_cast<SmartComponent*>(&component))
            {
                const std::string& text = smart->GetTooltipText();
                if (!text.empty() && std::find(hints.begin(), hints.end(), text) == hints.end())
                    hints.push_back(text);
            }
            for (auto* child : component.getChildren())
                walk(*child);
        };
        if (auto* root = builder.GetShared().rootComponent)
            walk(*root);
        return hints;
    }
    // The text the line shows now, when it does not show it whole, or shows
    // it below four fifths of its own size; else nothing.
    static std::string CutNow(J::MessageManager& line)
    {
        SmartComponent& shown = line.GetNotificationLine();
        const std::string text = shown.GetText();
        const auto bounds = shown.GetOwnTextBounds(false);
        const float size = shown.GetCurrentFont().getHeight();
        const float own = line.GetCurrentFont().getHeight() * static_cast<float>(shown.getHeight()) /
                          static_cast<float>(std::max(1, line.getHeight()));
        // One row is drawn on one row: it must be no wider than the line.
        const float oneRow = shown.GetCurrentFont().getStringWidthFloat(juce::String::fromUTF8(text.c_str()));
        if ((!shown.IsMultiline() && oneRow > static_cast<float>(shown.GetTextWidth())) ||
            // Rows deeper than the line, by any fraction, drop the last row
            // for an ellipsis when drawn.
            bounds.getHeight() > static_cast<float>(shown.GetTextHeight()) ||
            bounds.getWidth() > static_cast<float>(shown.GetTextWidth()) + 0.5f || size < 0.79f * own)
            return "\"" + text + "\" (" + std::to_string(size) + " px, " + std::to_string(bounds.getHeight()) + " of " +
                   std::to_string(shown.GetTextHeight()) + ", " + std::to_string(bounds.getWidth()) + " of " +
                   std::to_string(shown.GetTextWidth()) + ")\n";
        return {};
    }
    // The texts the line does not show whole, or shows below four fifths of
    // its own size.
    static std::string Cut(J::MessageManager& line, const std::vector<std::string>& hints)
    {
        std::string cut;
        for (const std::string& hint : hints)
        {
            line.ShowNotification(hint);
            cut += CutNow(line);
        }
        line.ShowNotification(std::string());
        return cut;
    }
};

// The same with the instrument playing: each control is hovered as the
// pointer does, the engine answers, and the line shows its words with the
// control's own line after them.
class DemoMessageLineFitPlaying : public DemoMessageLineFit
{
protected:
    void Play()
    {
        ASSERT_NO_FATAL_FAILURE(StartPlaying());
    }
    // Blocks go to the engine while the messages run, until the area has the
    // engine's answer for the hovered control (or the engine gave none).
    void LetTheEngineAnswer(const J::MessageManagerControlled* area)
    {
        for (int i = 0; area != nullptr && i < 10 && area->GetDescription() == "waitingforengine"; ++i)
            Block();
        JuceTestSupport::PumpMessagesUntil([] { return false; }, 25);
    }
    void Block()
    {
        JuceTestSupport::PumpMessagesUntil([] { return false; }, 25);
        c->process(block.data);
        c->GetProcessDataManager()->timerCallback();
    }
    // The pointer left: the answers still on their way land while nothing
    // is hovered.
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            Block();
    }
    // The pointer onto a control; a control the window's own pointer rests
    // on (another test's last position) counts as left first.
    static void Hover(UIBuilder& builder, SmartComponent& control)
    {
        if (auto* texts = builder.GetShared().textTooltipManager)
            texts->HideTooltip(0);
        const auto centre = WidgetTests::MouseAt(control, control.getLocalBounds().getCentre().toFloat());
        control.mouseEnter(centre);
        control.mouseMove(centre);
    }
    // Every control of a builder with a hint or a value for the line, each
    // hovered in turn; the texts the line cut, and how many it showed.
    std::string CutWhileHovered(UIBuilder& builder, J::MessageManager& area, int& shownCount)
    {
        std::vector<SmartComponent*> controls;
        std::function<void(juce::Component&)> walk = [&](juce::Component& component) {
            if (auto* smart = dynamic_cast<SmartComponent*>(&component))
                if (!smart->GetTooltipText().empty() || dynamic_cast<IViewControlled*>(smart) != nullptr)
                    controls.push_back(smart);
            for (auto* child : component.getChildren())
                walk(*child);
        };
        if (auto* root = builder.GetShared().rootComponent)
            walk(*root);
        std::string cut;
        std::vector<std::string> seen;
        for (SmartComponent* control : controls)
        {
            Hover(builder, *control);
            LetTheEngineAnswer(dynamic_cast<J::MessageManagerControlled*>(&area));
            const std::string text = area.GetNotificationLine().GetText();
            if (area.GetNotificationLine().isVisible() && !text.empty() &&
                std::find(seen.begin(), seen.end(), text) == seen.end())
            {
                seen.push_back(text);
                cut += CutNow(area);
            }
            control->mouseExit(WidgetTests::MouseAt(*control, {0.0f, 0.0f}));
            Settle();
        }
        shownCount = static_cast<int>(seen.size());
        return cut;
    }

    StereoOutputBlock block{256};
};

TEST_P(DemoMessageLineFit, EveryHintShowsWhole)
{
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    const ResolutionBackAtEnd back{*editor};
    editor->SetGuiResolution(GetParam());
    auto* line = dynamic_cast<J::MessageManager*>(editor->GetBuilder()->FindWidget("Message Line"));
    ASSERT_NE(line, nullptr);
    const auto hints = Hints(*editor->GetBuilder());
    ASSERT_GT(hints.size(), 50u) << "the main page's hints";
    EXPECT_EQ(Cut(*line, hints), "") << "on the main line at " << GetParam();
    // The long ones the line used to cut.
    for (const char* text : {"Show the PLAY panel beside the page, or fold it away",
                             "MIDI learn: click a control, then move a controller"})
        EXPECT_NE(std::find(hints.begin(), hints.end(), std::string(text)), hints.end()) << text;

    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ASSERT_NO_FATAL_FAILURE(BuildPartPage(c->GetSlot(1).mInstrumentName));
    auto* partLine = dynamic_cast<J::MessageManager*>(editor->GetSlotBuilder(1)->FindWidget("Part Message Line"));
    ASSERT_NE(partLine, nullptr);
    EXPECT_EQ(Cut(*partLine, Hints(*editor->GetSlotBuilder(1))), "") << "on the part's line at " << GetParam();
}

TEST_P(DemoMessageLineFitPlaying, EveryLineShowsWholeWithTheEnginesWords)
{
    ASSERT_NO_FATAL_FAILURE(MakeDemoController());
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: nothing answers";
    ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
    ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
    const ResolutionBackAtEnd back{*editor};
    editor->SetGuiResolution(GetParam());
    ASSERT_NO_FATAL_FAILURE(Play());
    auto* area = dynamic_cast<J::MessageManagerControlled*>(editor->GetBuilder()->GetShared().messageManager);
    ASSERT_NE(area, nullptr) << "the main page's line asks the engine";

    int shown = 0;
    EXPECT_EQ(CutWhileHovered(*editor->GetBuilder(), *area, shown), "") << "on the main line at " << GetParam();
    EXPECT_GT(shown, 50) << "texts the main line showed";

    // The engine's words where it has some of the control's own, completed
    // by the control's line; none in front of the rest.
    SmartComponent& volume = Widget("Master Volume");
    Hover(*editor->GetBuilder(), volume);
    LetTheEngineAnswer(area);
    EXPECT_EQ(area->GetNotificationLine().GetText().rfind("Output level, Master Volume: ", 0), 0u)
        << area->GetNotificationLine().GetText();
    volume.mouseExit(WidgetTests::MouseAt(volume, {0.0f, 0.0f}));
    Settle();
    const auto longHints = [&] {
    for (const char* hint : {"Show the PLAY panel beside the page, or fold it away",
                             "MIDI learn: click a control, then move a controller"})
    {
        SmartComponent* control = nullptr;
        std::function<void(juce::Component&)> find = [&](juce::Component& component) {
            if (auto* smart = dynamic_cast<SmartComponent*>(&component); smart && smart->GetTooltipText() == hint)
                control = smart;
            for (auto* child : component.getChildren())
                find(*child);
        };
        find(*editor->GetBuilder()->GetShared().rootComponent);
        ASSERT_NE(control, nullptr) << hint;
        Settle();
        Hover(*editor->GetBuilder(), *control);
        LetTheEngineAnswer(area);
        EXPECT_EQ(area->GetNotificationLine().GetText(), hint);
        EXPECT_EQ(CutNow(*area), "");
        control->mouseExit(WidgetTests::MouseAt(*control, {0.0f, 0.0f}));
        Settle();
    }
    };
    longHints();

    ASSERT_NO_FATAL_FAILURE(BuildPartPage(c->GetSlot(1).mInstrumentName));
    // The main line again, with a part's page shown beside it as the editor opens.
    {
        SCOPED_TRACE("part page shown");
        longHints();
    }
    auto* partArea = dynamic_cast<J::MessageManager*>(editor->GetSlotBuilder(1)->FindWidget("Part Message Line"));
    ASSERT_NE(partArea, nullptr);
    EXPECT_EQ(CutWhileHovered(*editor->GetSlotBuilder(1), *partArea, shown), "") << "on the part's line at "
                                                                                  << GetParam();
    EXPECT_GT(shown, 20) << "texts the part's line showed";
}

INSTANTIATE_TEST_SUITE_P(Zooms, DemoMessageLineFitPlaying, ::testing::Values("75%", "100%", "200%"),
                         [](const auto& info) {
                             return "At" + std::string(info.param).substr(0, std::string(info.param).size() - 1);
                         });

INSTANTIATE_TEST_SUITE_P(Zooms, DemoMessageLineFit, ::testing::Values("75%", "100%", "200%"),
                         [](const auto& info) {
                             return "At" + std::string(info.param).substr(0, std::string(info.param).size() - 1);
                         });

} // namespace DemoMessageLineFitTestsLocal
