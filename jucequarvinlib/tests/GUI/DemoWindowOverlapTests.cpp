// Windows of the demo opened over one another: the one in front covers the
// one behind, title and close button included, so nothing of it peeks out.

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

} // namespace DemoWindowOverlapTestsLocal
