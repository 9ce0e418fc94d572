/*
 * Checks the button look in two ways: the fill colour is computed through the static FillColour
 * and compared with the same steps done by hand, while the corner shape is judged from a painted
 * image, by how opaque a pixel near the corner is.
 */
#include "Tutorials/Editor/TELookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
namespace Ed = Quarvin::JuceQuarvinLib::TutoEditor;

struct FillCase
{
    const char* what;
    bool enabled;
    bool highlighted;
    bool down;
    juce::uint8 alpha;
    // Zero stands for no contrast step at all, as in the plain and disabled rows.
    float contrast;
};

class TELookAndFeelFill : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(TELookAndFeelFill, FollowsTheButtonsState)
{
    const auto& c = GetParam();
    const juce::Colour base(0xFF2060A0);
    const juce::Colour fill = Ed::TELookAndFeel::FillColour(base, false, c.enabled, c.highlighted, c.down);
    juce::Colour expected = base.withMultipliedSaturation(0.9f).withAlpha(c.alpha);
    if (c.contrast > 0.0f)
        expected = expected.contrasting(c.contrast);
    EXPECT_EQ(fill.getARGB(), expected.getARGB()) << c.what;
}

// The pressed row is also highlighted, yet expects 0.2 and not 0.05: being down outranks hovering,
// and the two are not added up.
INSTANTIATE_TEST_SUITE_P(States, TELookAndFeelFill,
                         ::testing::Values(FillCase{"plain", true, false, false, 255, 0.0f},
                                           FillCase{"disabled", false, false, false, 128, 0.0f},
                                           FillCase{"hovered", true, true, false, 255, 0.05f},
                                           FillCase{"pressed", true, true, true, 255, 0.2f}));

TEST(TELookAndFeel, SquareUnlessJoinedLeftOrRight)
{
    Ed::TELookAndFeel look;
    // Fill and outline are both white, so the alpha at (1, 1) tells only whether the shape covers
    // that pixel: near 255 for a square corner, low where a curve cuts it off.
    auto cornerOf = [&look](int edges) {
        juce::TextButton button("b");
        button.setLookAndFeel(&look);
        button.setColour(juce::TextButton::buttonColourId, juce::Colours::white);
        button.setColour(juce::ComboBox::outlineColourId, juce::Colours::white);
        button.setConnectedEdges(edges);
        button.setSize(40, 20);
        const juce::Image image = button.createComponentSnapshot(button.getLocalBounds());
        button.setLookAndFeel(nullptr);
        return image.getPixelAt(1, 1).getAlpha();
    };
    EXPECT_GT(cornerOf(0), 200) << "square corner";
    EXPECT_GT(cornerOf(juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom), 200);
    // A button joined on its right is the left end of a row, so its free left side is the rounded
    // one. Joined on the left, the same corner stays square.
    EXPECT_LT(cornerOf(juce::Button::ConnectedOnRight), 100) << "the left corner is rounded";
    EXPECT_GT(cornerOf(juce::Button::ConnectedOnLeft), 200);
}

}  // namespace
