#include "Tutorials/Editor/EditorTestSupport.h"

#include "Tutorials/Editor/TELookAndFeel.h"

namespace
{
using namespace EditorTests;

class ContentWindowTest : public EditorFixture
{
protected:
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
    EXPECT_EQ(content->GetStepList().getHeight(), 105);
    EXPECT_TRUE(content->GetStepEditor().isVisible());

    // Clicking an item selects its step; the click deletes the item itself.
    Item(1)->buttonClicked(Item(1));
    content->buttonClicked(&content->GetNewStepButton());
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"Step 1: One", "Step 2: Two", "Step 3: No Title*", "Step 4: Three"}));

    content->buttonClicked(&content->GetMoveDownButton());
    content->buttonClicked(&content->GetMoveDownButton());
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"Step 1: One", "Step 2: Two", "Step 3: Three", "Step 4: No Title*"}))
        << "the last step does not move further down";
    Item(0)->buttonClicked(Item(0));
    content->buttonClicked(&content->GetMoveUpButton());
    EXPECT_EQ(Numbers()[0], "Step 1: One*");

    for (int left = 4; left > 0; --left)
        Item(0)->buttonClicked(&Item(0)->GetRemoveButton());
    EXPECT_TRUE(Numbers().empty());
    EXPECT_TRUE(content->GetStepEditor().isVisible()) << "the tutorial stays loaded";
    EXPECT_TRUE(content->GetNewStepButton().isVisible());
}

struct LayoutCase
{
    int width;
    int buttonWidth;
    int editorX;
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

TEST(TutoStepItemTitle, KeepsFiftyCharactersAndDropsLineFeeds)
{
    const juce::String sixty = juce::String::repeatedString("abcdef", 10);
    EXPECT_EQ(Ed::ShortStepTitle(sixty), sixty.substring(0, 50));
    EXPECT_EQ(Ed::ShortStepTitle("first\nsecond"), "firstsecond");
    EXPECT_EQ(Ed::ShortStepTitle(""), "");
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
    EXPECT_EQ(image.getPixelAt(0, 17).getARGB(), Ed::TutoStepItem::kSelected);
    EXPECT_EQ(image.getPixelAt(100, 3).getARGB(), Ed::TutoStepItem::kBackground);
}

struct FillCase
{
    const char* what;
    bool enabled;
    bool highlighted;
    bool down;
    juce::uint8 alpha;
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

INSTANTIATE_TEST_SUITE_P(States, TELookAndFeelFill,
                         ::testing::Values(FillCase{"plain", true, false, false, 255, 0.0f},
                                           FillCase{"disabled", false, false, false, 128, 0.0f},
                                           FillCase{"hovered", true, true, false, 255, 0.05f},
                                           FillCase{"pressed", true, true, true, 255, 0.2f}));

TEST(TELookAndFeel, SquareUnlessJoinedLeftOrRight)
{
    Ed::TELookAndFeel look;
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
    EXPECT_LT(cornerOf(juce::Button::ConnectedOnRight), 100) << "the left corner is rounded";
    EXPECT_GT(cornerOf(juce::Button::ConnectedOnLeft), 200);
}

}  // namespace
