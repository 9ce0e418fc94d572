// The about box's credits, built from the demo's files: a dialog made from
// the description opens in a window of its own in the product's look, over
// the darkened box, and closes by its button and by Escape. Pointer and key
// events are sent to the windows as the window system would.

#include "DemoEditorSupport.h"

#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "Widgets/QuarvinDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoCreditsDialogTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

class DemoCreditsDialog : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
        dialog = dynamic_cast<J::QuarvinDialog*>(&Widget("Credits Dialog"));
        ASSERT_NE(dialog, nullptr);
        // What the header's info button has the editor's view do.
        editor->GetBuilder()->OpenAboutBox();
        ASSERT_TRUE(Widget("AboutPanel").isShowing());
    }
    void OpenCredits()
    {
        Click(Widget("About Credits Button"));
        ASSERT_NE(dialog->GetWindow(), nullptr) << "CREDITS opens the credits";
        ASSERT_TRUE(dialog->GetWindow()->isShowing());
    }
    bool Closed()
    {
        return JuceTestSupport::PumpMessagesUntil([this] { return dialog->GetWindow() == nullptr; }, 3000);
    }

    J::QuarvinDialog* dialog = nullptr;
};

TEST_F(DemoCreditsDialog, OpensInItsOwnWindowInTheProductsLookOverTheDarkenedBox)
{
    OpenCredits();
    J::QuarvinDialog::TempDialog& window = *dialog->GetWindow();
    EXPECT_EQ(window.getName(), "Credits");
    EXPECT_EQ(&window.getLookAndFeel(), J::ALookAndFeel::GetInstance()) << "not a stock dialog";
    EXPECT_EQ(window.getBackgroundColour().getARGB(), 0xFF27272Du) << "the skin's window colour";
    EXPECT_EQ(window.getContentComponent(), dialog);
    EXPECT_EQ(dialog->getWidth(), 360);
    EXPECT_EQ(dialog->getHeight(), 262);
    EXPECT_TRUE(Widget("Credits Close").isShowing());
    EXPECT_EQ(Widget("Credits 1 Name").GetText(), "JUCE 7");

    J::DeclarativeUI::SmartComponent& panel = dialog->GetPanel();
    J::DeclarativeUI::SmartComponent& box = Widget("AboutPanel");
    EXPECT_EQ(panel.getParentComponent(), &box);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.getBounds(), box.getLocalBounds()) << "the whole box is covered";
    EXPECT_EQ(panel.mBackgroundColour.getARGB(), 0x80000000u) << "and darkened";
}

// Its button closes it, then Escape does; each time the box behind is usable again.
TEST_F(DemoCreditsDialog, ClosesByItsButtonAndByEscape)
{
    OpenCredits();
    Click(Widget("Credits Close"));
    ASSERT_TRUE(Closed()) << "CLOSE closes the window";
    EXPECT_FALSE(dialog->GetPanel().isVisible());
    EXPECT_TRUE(Widget("AboutPanel").isShowing()) << "the box stays, no longer covered";

    OpenCredits();
    juce::ComponentPeer* peer = dialog->GetWindow()->getPeer();
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey)));
    ASSERT_TRUE(Closed()) << "Escape closes the window";
    EXPECT_FALSE(dialog->GetPanel().isVisible());

    OpenCredits();
    EXPECT_EQ(Widget("Credits 8 Name").GetText(), "eSpeak NG") << "opened a third time, whole";
    Click(Widget("Credits Close"));
    EXPECT_TRUE(Closed());
}

} // namespace DemoCreditsDialogTestsLocal
