/*
 * Checks that IsShownInWindow holds only while the component and its ancestors are visible and the
 * topmost is on the desktop, by changing one thing at a time in a three-level tree.
 */
#include "DeclarativeUI/Showing.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

// Agrees with juce::Component::isShowing() for a window that is not minimised.
TEST(Showing, NeedsEveryAncestorVisibleAndAWindow)
{
    juce::Component window, panel, meter;
    window.setBounds(0, 0, 60, 40);
    window.addAndMakeVisible(panel);
    panel.addAndMakeVisible(meter);
    window.setVisible(true);
    EXPECT_FALSE(IsShownInWindow(meter)) << "no window yet";
    window.addToDesktop(0);
    EXPECT_TRUE(IsShownInWindow(meter));
    EXPECT_EQ(IsShownInWindow(meter), meter.isShowing());
    // Hiding the middle level hides what is below it, not the window above.
    panel.setVisible(false);
    EXPECT_FALSE(IsShownInWindow(meter));
    EXPECT_TRUE(IsShownInWindow(window));
    panel.setVisible(true);
    window.setVisible(false);
    EXPECT_FALSE(IsShownInWindow(meter));
    EXPECT_EQ(IsShownInWindow(meter), meter.isShowing());
    window.removeFromDesktop();
}

}  // namespace
