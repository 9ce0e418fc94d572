// Sort buttons, choices and the drawn sort glyph of the header.
#include "UIControls/Lists/ResultListHeader.h"

#include "LookAndFeel/AFont.h"
#include "Widgets/Button.h"

#include "UIControls/Lists/ResultListTestSupport.h"
#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Controls;

// Keeps the reports in order of arrival. The last argument of a choice report and the middle one
// of a sort report are dropped, so no test here checks them.
struct SortRecorder : ResultListHeader::IListener
{
    void OnResultListHeaderChoiceChanged(int column, int choice, bool) override { choices.push_back({column, choice}); }
    void OnResultListHeaderSortChanged(int column, int, bool order) override { sorts.push_back({column, order}); }
    std::vector<std::pair<int, int>> choices;
    std::vector<std::pair<int, bool>> sorts;
};

class Header : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        header.setBounds(0, 0, 300, 40);
        for (int k = 1; k <= 2; ++k)
        {
            // Buttons are numbered from 1 and columns from 0: button k serves column k - 1, so
            // sortButtons[1] selects column 1.
            auto* sort = new Button("H Sort Button " + std::to_string(k), false);
            sort->setBounds(0, 0, 20, 20);
            header.AddRelativeChild(sort);
            sortButtons.push_back(sort);
        }
        SResultListColumn column;
        column.widthRatio = 0.5f;
        column.choices = {"Name", "Author"};
        column.choiceText = "Name";
        // Both columns are copies with the default sort order, which the tests below rely on being
        // 0.
        header.GetColumns() = {column, column};
        header.UpdateAfterChildrenLoading();
        header.AddListener(&recorder);
    }
    // The recorder is declared after the header and so is destroyed first; removing it here keeps
    // the header from holding a pointer to a dead listener.
    void TearDown() override { header.RemoveListener(&recorder); }

    ResultListHeader header{"H", ResultListTests::TestStyle()};
    std::vector<Button*> sortButtons;
    SortRecorder recorder;
};

// Column 0 is the selected one from the start, so the first click already flips its order from 0
// to 1 and the second flips it back. Button text and reported order must change together.
TEST_F(Header, SortButtonOfTheSelectedColumnFlipsTheGlyph)
{
    const auto event = WidgetTests::MouseAt(*sortButtons[0], {2.0f, 2.0f});
    header.onSmartComponentClicked(sortButtons[0], event);
    EXPECT_EQ(sortButtons[0]->GetText(), "\xEF\x83\x98");
    header.onSmartComponentClicked(sortButtons[0], event);
    EXPECT_EQ(sortButtons[0]->GetText(), "\xEF\x83\x97");
    EXPECT_EQ(recorder.sorts, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}}));
}

TEST_F(Header, SortButtonOfAnotherColumnSelectsItKeepingItsOrder)
{
    // The first click on an unselected column selects it without flipping: its order stays 0 and
    // is reported as false.
    header.onSmartComponentClicked(sortButtons[1], WidgetTests::MouseAt(*sortButtons[1], {2.0f, 2.0f}));
    EXPECT_EQ(header.GetSelectedColumn(), 1u);
    EXPECT_EQ(recorder.sorts, (std::vector<std::pair<int, bool>>{{1, false}}));
    EXPECT_EQ(header.GetColumns()[1].sortOrder, 0);
}

TEST_F(Header, MenuChoiceOfTheCurrentItemStillReports)
{
    // The second argument counts menu items from 1, and 0 means nothing was picked. So 1 reports
    // choice 0, which was already current, 0 reports nothing, and 2 on the other column reports
    // choice 1.
    header.ApplyMenuChoice(0, 1);
    header.ApplyMenuChoice(0, 0);
    header.ApplyMenuChoice(1, 2);
    EXPECT_EQ(recorder.choices, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
    // The other column became the sort column.
    EXPECT_EQ(recorder.sorts, (std::vector<std::pair<int, bool>>{{1, false}}));
    EXPECT_EQ(header.GetColumns()[1].choiceText, "Author");
    // Choice 9 does not exist, so the column reads back as 0 and not as the 1 it had; a column
    // that does not exist also reads as 0.
    header.SetColumnChoice(1, 9);
    EXPECT_EQ(header.GetColumnChoice(1), 0u);
    EXPECT_EQ(header.GetColumnChoice(5), 0u);
}

// Ink width of the topmost and bottommost inked rows of a glyph drawing.
std::pair<int, int> EdgeInkWidths(const juce::Image& image)
{
    // Rows without ink are left out, so the front and back entries belong to the glyph's edges
    // wherever it sits in the image. Alpha of 128 or less is ignored to keep soft edges from
    // counting.
    std::vector<int> widths;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        int count = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt(x, y).getAlpha() > 128 ? 1 : 0;
        if (count > 0)
            widths.push_back(count);
    }
    if (widths.empty())
        return {0, 0};
    return {widths.front(), widths.back()};
}

TEST(SortGlyph, UpCaretForOrderOneDownCaretForZero)
{
    JuceTestSupport::UseRepoResources();
    const auto draw = [](uint8_t order) {
        // The image starts fully transparent, so alpha alone tells ink from background.
        juce::Image image(juce::Image::ARGB, 40, 40, true);
        juce::Graphics g(image);
        g.setFont(AFont::GetInstance()->GetFont(FontNames::kIconFont).withHeight(32.0f));
        g.setColour(juce::Colours::white);
        g.drawText(juce::String::fromUTF8(SortGlyph(order)), 0, 0, 40, 40, juce::Justification::centred, false);
        return EdgeInkWidths(image);
    };
    const auto up = draw(1);
    const auto down = draw(0);
    // Fails plainly when no glyph was drawn, before the shapes are compared. The factor of 2 below
    // asks for a clear difference between the edges, not one of a few pixels.
    ASSERT_GT(up.second, 0);
    ASSERT_GT(down.first, 0);
    // A caret pointing up is narrow on top and wide below; down the reverse.
    EXPECT_LT(up.first * 2, up.second);
    EXPECT_GT(down.first, down.second * 2);
}

}  // namespace
