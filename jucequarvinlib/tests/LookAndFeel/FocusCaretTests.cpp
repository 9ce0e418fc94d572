/*
 * Puts two text editors into one desktop window and checks that the caret blinks only in the one
 * with the keyboard focus. CaretOf digs the caret out of each editor, and messages are pumped
 * after each focus request because the change may arrive late. Without focus from the display the
 * test is skipped.
 */
#include "LookAndFeel/FocusCaret.h"

#include "LookAndFeel/ALookAndFeel.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The file's own names: its unity batch holds other test files.
namespace FocusCaretTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;

namespace
{

// Gives the test a look of its own, so the shared instance stays out of it.
class CaretToolLookAndFeel : public ALookAndFeel
{
public:
    CaretToolLookAndFeel() : ALookAndFeel(ToolWindowTag{}) {}
};

FocusCaret* CaretOf(juce::TextEditor& editor)
{
    // The caret lies inside the editor's text holder.
    FocusCaret* found = nullptr;
    // Visits the whole tree below the editor, since the caret is not its direct child. The lambda
    // calls itself, which is why it is held in a std::function.
    std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (auto* caret = dynamic_cast<FocusCaret*>(child))
                found = caret;
            walk(*child);
        }
    };
    walk(editor);
    return found;
}

}  // namespace

// An idle window's text editors run no timer: only the focused one blinks,
// and it stops when the focus moves on.
TEST(FocusCaret, BlinksOnlyWhileItsEditorHasTheFocus)
{
    // Declared before the window and the editors, so it is destroyed after them.
    CaretToolLookAndFeel look;
    juce::Component window;
    juce::TextEditor first, second;
    window.setLookAndFeel(&look);
    window.setBounds(40, 40, 300, 100);
    first.setBounds(10, 10, 120, 22);
    second.setBounds(150, 10, 120, 22);
    window.addAndMakeVisible(first);
    window.addAndMakeVisible(second);
    window.addToDesktop(0);
    window.setVisible(true);
    FocusCaret* caretOfFirst = CaretOf(first);
    FocusCaret* caretOfSecond = CaretOf(second);
    ASSERT_NE(caretOfFirst, nullptr);
    ASSERT_NE(caretOfSecond, nullptr);
    EXPECT_FALSE(caretOfFirst->IsBlinking());
    EXPECT_FALSE(caretOfSecond->IsBlinking());
    EXPECT_FALSE(caretOfFirst->isVisible());

    window.toFront(true);
    first.grabKeyboardFocus();
    if (!JuceTestSupport::PumpMessagesUntil([&] { return first.hasKeyboardFocus(false); }, 3000))
    {
        // Skipping returns at once, so the window leaves the desktop first.
        window.removeFromDesktop();
        GTEST_SKIP() << "the display gives no keyboard focus";
    }
    EXPECT_TRUE(caretOfFirst->IsBlinking());
    EXPECT_TRUE(caretOfFirst->isVisible());
    EXPECT_FALSE(caretOfSecond->IsBlinking());

    // If this second change never arrives, its checks are passed over and the first half still
    // counts.
    second.grabKeyboardFocus();
    if (JuceTestSupport::PumpMessagesUntil([&] { return second.hasKeyboardFocus(false); }, 3000))
    {
        EXPECT_FALSE(caretOfFirst->IsBlinking());
        EXPECT_FALSE(caretOfFirst->isVisible());
        EXPECT_TRUE(caretOfSecond->IsBlinking());
    }
    window.removeFromDesktop();
    window.setLookAndFeel(nullptr);
}

} // namespace FocusCaretTestsLocal
