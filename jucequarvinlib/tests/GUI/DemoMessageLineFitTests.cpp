// Every hint of the demo shows whole on the message line it goes to, at
// each size of the editor: a long one takes the line's second row, at a
// readable size, and none ends in an ellipsis.

#include "DemoEditorSupport.h"

#include "UIControls/Messages/MessageManager.h"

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
    // The texts the line does not show whole, or shows below four fifths of
    // its own size.
    static std::string Cut(J::MessageManager& line, const std::vector<std::string>& hints)
    {
        std::string cut;
        for (const std::string& hint : hints)
        {
            line.ShowNotification(hint);
            SmartComponent& shown = line.GetNotificationLine();
            const auto bounds = shown.GetOwnTextBounds(false);
            const float size = shown.GetCurrentFont().getHeight();
            const float own = line.GetCurrentFont().getHeight() * static_cast<float>(shown.getHeight()) /
                              static_cast<float>(std::max(1, line.getHeight()));
            // One row is drawn on one row: it must be no wider than the line.
            const float oneRow = shown.GetCurrentFont().getStringWidthFloat(juce::String::fromUTF8(hint.c_str()));
            if ((!shown.IsMultiline() && oneRow > static_cast<float>(shown.GetTextWidth())) ||
                bounds.getHeight() > static_cast<float>(shown.GetTextHeight()) + 0.5f ||
                bounds.getWidth() > static_cast<float>(shown.GetTextWidth()) + 0.5f || size < 0.79f * own)
                cut += "\"" + hint + "\" (" + std::to_string(size) + " px, " + std::to_string(bounds.getHeight()) +
                       " of " + std::to_string(shown.GetTextHeight()) + ", " + std::to_string(bounds.getWidth()) + " of " +
                       std::to_string(shown.GetTextWidth()) + ")\n";
        }
        line.ShowNotification(std::string());
        return cut;
    }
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

INSTANTIATE_TEST_SUITE_P(Zooms, DemoMessageLineFit, ::testing::Values("75%", "100%", "200%"),
                         [](const auto& info) {
                             return "At" + std::string(info.param).substr(0, std::string(info.param).size() - 1);
                         });

} // namespace DemoMessageLineFitTestsLocal
