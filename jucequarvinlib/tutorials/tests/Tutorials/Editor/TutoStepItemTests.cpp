/*
 * Checks how a step item shortens its title, places its child labels and button, and paints
 * itself, with no owner behind it: its first argument is null here. Layout is read from the
 * children's bounds once setSize has run, painting from pixels of an off-screen snapshot.
 */
#include "Tutorials/Editor/TutoStepItem.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace TutoStepItemTestsLocal
{

namespace
{
namespace Ed = Quarvin::JuceQuarvinLib::TutoEditor;

TEST(TutoStepItemTitle, KeepsFiftyCharactersAndDropsLineFeeds)
{
    const juce::String sixty = juce::String::repeatedString("abcdef", 10);
    EXPECT_EQ(Ed::ShortStepTitle(sixty), sixty.substring(0, 50));
    EXPECT_EQ(Ed::ShortStepTitle("first\nsecond"), "firstsecond");
    EXPECT_EQ(Ed::ShortStepTitle(""), "");
    // Ten line feeds plus sixty letters give 40: the cut to fifty characters counts the line
    // feeds, which are dropped only afterwards. Dropping them first would give 50.
    EXPECT_EQ(Ed::ShortStepTitle(juce::String::repeatedString("\n", 10) + sixty).length(), 40);
}

TEST(TutoStepItem, LaysOutItsLabelsAndRemoveAndDrawsTheSelectedOutline)
{
    for (const auto& [width, titleWidth] : {std::pair{1000, 400}, std::pair{600, 300}})
    {
        Ed::TutoStepItem item(nullptr, 0, 2, "Title", true);
        item.setSize(width, 35);
        EXPECT_EQ(item.GetNumberLabel().getBounds(), juce::Rectangle<int>(20, 7, 50, 20));
        EXPECT_EQ(item.GetTitleLabel().getWidth(), titleWidth);
        EXPECT_EQ(item.GetRemoveButton().getRight(), width - 20);
        EXPECT_EQ(item.GetNumberLabel().getText(), "Step 2: ");
        bool self = true;
        bool children = true;
        item.GetTitleLabel().getInterceptsMouseClicks(self, children);
        EXPECT_FALSE(self) << "a click on the title selects the step";
    }
    Ed::TutoStepItem item(nullptr, 0, 1, "", true);
    item.setSize(200, 35);
    const juce::Image image = item.createComponentSnapshot(item.getLocalBounds());
    // Column 0 at mid-height lies on the outline, while row 3 is already background, so the top
    // line is at most three pixels thick.
    EXPECT_EQ(image.getPixelAt(0, 17).getARGB(), Ed::TutoStepItem::kSelected);
    EXPECT_EQ(image.getPixelAt(100, 3).getARGB(), Ed::TutoStepItem::kBackground);
}

}  // namespace

} // namespace TutoStepItemTestsLocal
