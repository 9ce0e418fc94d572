// Through the bundle: the PLAY panel closes as the editor's windows do, by
// its ×, by one Escape after a click inside it, and by PLAY again; PLAY's
// light follows each time.

#include "EditorFixture.h"
#include "EditorHost.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace PlayPanelClosingEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

const juce::Point<int> kPlayButton{720, 75};
// The panel's × at its top right, and the gate knob on it.
const juce::Point<int> kCloseButton{760 + 172, 28};
const juce::Point<int> kGateKnob{760 + 48, 56 + 104};
constexpr int kFolded = 760;
constexpr int kWide = 960;

class PlayPanelClosing : public DataHomeEditorTest
{
protected:
    bool WaitForWidth(int width)
    {
        for (int i = 0; i < 60 && window->GetEditor().getWidth() != width; ++i)
            PumpMessages(50);
        if (window->GetEditor().getWidth() != width)
            return false;
        window->setSize(width, window->GetEditor().getHeight());
        PumpMessages(200);
        return window->GetEditor().getWidth() == width;
    }
    // PLAY lit: its fill is the active blue.
    bool PlayLit()
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), kPlayButton.x - 18, kPlayButton.y, colour));
        return colour.getBlue() > 150 && colour.getRed() < 60;
    }
    void Open()
    {
        ClickAt(kPlayButton, 150, 300);
        ASSERT_TRUE(WaitForWidth(kWide));
        EXPECT_TRUE(PlayLit());
    }
};

TEST_F(PlayPanelClosing, ItsCloseButtonEscapeAndPlayFoldIt)
{
    OpenFocused();
    ASSERT_EQ(window->GetEditor().getWidth(), kFolded);
    EXPECT_FALSE(PlayLit());

    ASSERT_NO_FATAL_FAILURE(Open());
    ClickAt(kCloseButton, 150, 300);
    ASSERT_TRUE(WaitForWidth(kFolded)) << "the × folds the panel";
    EXPECT_FALSE(PlayLit());

    ASSERT_NO_FATAL_FAILURE(Open());
    ClickAt(kGateKnob, 150, 300);
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    PumpMessages(300);
    ASSERT_TRUE(WaitForWidth(kFolded)) << "one Escape after a click inside folds the panel";
    EXPECT_FALSE(PlayLit());

    ASSERT_NO_FATAL_FAILURE(Open());
    ClickAt(kPlayButton, 150, 300);
    ASSERT_TRUE(WaitForWidth(kFolded)) << "PLAY again folds the panel";
    EXPECT_FALSE(PlayLit());
}

} // namespace

} // namespace PlayPanelClosingEditorTestsLocal
