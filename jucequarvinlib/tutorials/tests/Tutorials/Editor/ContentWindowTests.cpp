/*
 * Drives the content window over tutorial files written to disk and reads the result back from its
 * child components. The list tests call buttonClicked directly with the button as argument, so the
 * controller changes its steps and the list is up to date when the call returns. The layout suite
 * opens the window at two widths and compares the bounds with worked-out numbers.
 */
#include "Tutorials/Editor/EditorTestSupport.h"


namespace
{
using namespace EditorTests;

class ContentWindowTest : public EditorFixture
{
protected:
    // Joins number, title and a "*" for the selected step, so one comparison covers order,
    // renumbering, titles and selection together. An empty list gives an empty vector.
    std::vector<std::string> Numbers()
    {
        std::vector<std::string> numbers;
        for (int i = 0; i < content->GetStepList().getNumChildComponents(); ++i)
            numbers.push_back(Item(i)->GetNumberLabel().getText().toStdString() +
                              Item(i)->GetTitleLabel().getText().toStdString() + (Item(i)->IsSelected() ? "*" : ""));
        return numbers;
    }
};

TEST_F(ContentWindowTest, BeforeALoadOnlyTheToolbarAndAnEmptyListShow)
{
    Open();
    EXPECT_EQ(content->GetStepList().getNumChildComponents(), 0);
    EXPECT_TRUE(content->GetToolbar().isVisible());
    for (juce::Component* hidden : std::initializer_list<juce::Component*>{
             &content->GetStepEditor(), &content->GetNewStepButton(), &content->GetMoveUpButton(),
             &content->GetMoveDownButton()})
        EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(content->GetStepViewport().getScrollBarThickness(), 5);
}

TEST_F(ContentWindowTest, TheListFollowsTheStepsThroughSelectNewMoveAndDelete)
{
    const std::string path = Tutorial("Tour", kThreeSteps);
    Open();
    controller->LoadTutoFile(path);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"Step 1: One*", "Step 2: Two", "Step 3: Three"}));
    // Three steps make 105, which comes to 35 a step.
    EXPECT_EQ(content->GetStepList().getHeight(), 105);
    EXPECT_TRUE(content->GetStepEditor().isVisible());

    // Clicking an item selects its step; the click deletes the item itself.
    Item(1)->buttonClicked(Item(1));
    // The new step goes in right after the selected one, takes the selection and pushes "Three"
    // from number 3 to 4.
    content->buttonClicked(&content->GetNewStepButton());
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"Step 1: One", "Step 2: Two", "Step 3: No Title*", "Step 4: Three"}));

    // The first click moves the step from place 3 to 4; the second finds it last and changes
    // nothing.
    content->buttonClicked(&content->GetMoveDownButton());
    content->buttonClicked(&content->GetMoveDownButton());
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"Step 1: One", "Step 2: Two", "Step 3: Three", "Step 4: No Title*"}))
        << "the last step does not move further down";
    // Moving the first step up is the same edge case at the other end.
    Item(0)->buttonClicked(Item(0));
    content->buttonClicked(&content->GetMoveUpButton());
    EXPECT_EQ(Numbers()[0], "Step 1: One*");

    // Three loaded steps and one new one make four. Each removal shifts the rest up, so the next
    // one to remove is again item 0, fetched afresh.
    for (int left = 4; left > 0; --left)
        Item(0)->buttonClicked(&Item(0)->GetRemoveButton());
    EXPECT_TRUE(Numbers().empty());
    EXPECT_TRUE(content->GetStepEditor().isVisible()) << "the tutorial stays loaded";
    EXPECT_TRUE(content->GetNewStepButton().isVisible());
}

struct LayoutCase
{
    int width;
    // A third of the width, less 60, split over three buttons: 900 gives (300 - 60) / 3 = 80, and
    // 1000 gives (333 - 60) / 3 = 91.
    int buttonWidth;
    int editorX;
    // Twice the rounded-down third, not the rest of the window: at 1000 it is 2 * 333 = 666, which
    // leaves one pixel over.
    int editorWidth;
};

class ContentWindowLayout : public EditorFixture, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(ContentWindowLayout, SplitsTheWindowInThirds)
{
    const auto& c = GetParam();
    Open(c.width, 600);
    EXPECT_EQ(content->GetNewStepButton().getBounds(), juce::Rectangle<int>(20, 570, c.buttonWidth, 30));
    EXPECT_EQ(content->GetMoveUpButton().getX(), 20 + c.buttonWidth);
    EXPECT_EQ(content->GetMoveDownButton().getX(), 20 + 2 * c.buttonWidth);
    EXPECT_EQ(content->GetStepEditor().getBounds(), juce::Rectangle<int>(c.editorX, 0, c.editorWidth, 600));
    EXPECT_EQ(content->GetToolbar().getBounds(), juce::Rectangle<int>(0, 0, c.width / 3, 30));
}

INSTANTIATE_TEST_SUITE_P(Widths, ContentWindowLayout,
                         ::testing::Values(LayoutCase{900, 80, 300, 600}, LayoutCase{1000, 91, 333, 666}));

}  // namespace
