// Through the bundle: HIDE KEYS folds the editor over the keyboard strip (the
// host's editor takes the new height); the page above keeps its size and place.

#include "EditorFixture.h"
#include "EditorHost.h"

#include <gtest/gtest.h>

namespace
{

using namespace Quarvin::Tools;

// The middle of the HIDE KEYS button and a point on the part page's
// amber oscillator plate.
const juce::Point<int> kFoldButton{272, 235};
const juce::Point<int> kPartPlate{400, 390};

class KeysFoldEditorTest : public PluginEditorTest
{
protected:
    bool PlateIsAmber()
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), kPartPlate.x, kPartPlate.y, colour));
        return colour.getRed() > 180 && colour.getBlue() < 120;
    }
};

TEST_F(KeysFoldEditorTest, TheEditorFoldsOverTheKeyboardAndUnfolds)
{
    OpenWindow(600);
    ASSERT_EQ(window->GetEditor().getHeight(), 792);
    ASSERT_TRUE(PlateIsAmber());

    ClickAt(kFoldButton, 150, 600);
    EXPECT_EQ(window->GetEditor().getWidth(), 760);
    EXPECT_EQ(window->GetEditor().getHeight(), 708);
    EXPECT_TRUE(PlateIsAmber()) << "the page was squashed";

    ClickAt(kFoldButton, 150, 600);
    EXPECT_EQ(window->GetEditor().getHeight(), 792);
    EXPECT_TRUE(PlateIsAmber());
}

} // namespace
