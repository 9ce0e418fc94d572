// What the demo lays over or beside other elements: a window opened over
// another covers it, title and close button included, and the refused
// sample's two lines end above the macros' row.

#include "DemoEditorSupport.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace DemoWindowOverlapTestsLocal
{

using namespace Quarvin::WrapperLib::Testing;

TEST_F(DemoMainEditorFixture, TheLogWindowCoversTheHelpWindowItOpensFrom)
{
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    ASSERT_NO_FATAL_FAILURE(Click(Widget("Help Button")));
    auto& help = Widget("Help Window");
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return help.isShowing(); }, 2000));
    ASSERT_NO_FATAL_FAILURE(Click(Widget("Log Button")));
    auto& log = Widget("Log Window");
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return log.isShowing(); }, 2000));
    const auto helpBounds = help.getScreenBounds();
    const auto logBounds = log.getScreenBounds();
    EXPECT_TRUE(logBounds.contains(helpBounds)) << "help " << helpBounds.toString() << ", log " << logBounds.toString();
}

TEST_F(DemoMainEditorFixture, TheRefusedSampleLinesEndAboveTheMacrosRow)
{
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    auto& file = Widget("Sample File");
    const std::string refused = "Not in the samples folders: testtone.wav\nImport it with SAMPLE, BROWSE, IMPORT FILE";
    const auto text = file.GetTextBounds(refused, false).translated(static_cast<float>(file.getX()),
                                                                    static_cast<float>(file.getY()));
    for (const char* below : {"Macros Title", "Macro Editor Button"})
    {
        auto& row = Widget(below);
        EXPECT_LE(file.getBottom(), row.getY()) << below;
        EXPECT_LE(text.getBottom(), static_cast<float>(row.getY())) << below;
    }
    EXPECT_LE(text.getHeight(), static_cast<float>(file.getHeight()) + 0.5f) << "both lines inside the label";
}

} // namespace DemoWindowOverlapTestsLocal
