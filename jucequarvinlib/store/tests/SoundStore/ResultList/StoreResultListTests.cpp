/*
 * Checks the rows, cell texts and hover state of a store result list, and the column records of
 * its header. Small helpers supply a fixed style and predictable rows, and a derived list exposes
 * two inherited members and counts change signals. Each test starts the JUCE GUI, builds its own
 * component and queries it, so no state passes between tests.
 */
#include "SoundStore/ResultList/StoreResultList.h"
#include "SoundStore/ResultList/StoreResultListHeader.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::SoundStore;

namespace
{

Controls::SResultListInfos Style()
{
    Controls::SResultListInfos style;
    style.font = "Inter-Regular.otf";
    style.fontSize = 12.0f;
    style.rowHeight = 20.0f;
    return style;
}

// Gives every text field a different value, so a column wired to the wrong field shows up: "B"
// yields "B type" and "B pack".
StoreResultListRow Row(const std::string& name, bool allowed)
{
    StoreResultListRow row;
    row.name = name;
    row.designer = name + " designer";
    row.instrument = name + " instrument";
    row.type = name + " type";
    row.pack = name + " pack";
    row.allowed = allowed;
    return row;
}

class TestList : public StoreResultList
{
public:
    TestList() : StoreResultList("Store List", Style())
    {
        // The base is already constructed here, so signals it may raise while being built are not
        // counted.
        mListChanged.connect([this] { ++mChanges; });
        setBounds(0, 0, 300, 200);
    }
    using StoreResultList::mDeleteKeyEnabled;
    using StoreResultList::mMultipleSelection;
    int mChanges = 0;
};

struct CellCase
{
    int mRow;
    int mColumn;
    std::string mExpected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CellCase.
void PrintTo(const CellCase& c, std::ostream* out)
{
    *out << "row " << c.mRow << " column " << c.mColumn;
}

class StoreResultListCells : public ::testing::TestWithParam<CellCase>
{
};

} // namespace

TEST(StoreResultList, StartsWithOneEmptyUnselectableRowSingleSelectionAndNoDeleteKey)
{
    // Declared before the list so that it is destroyed after it; JUCE must outlive the component.
    juce::ScopedJuceInitialiser_GUI gui;
    TestList list;
    EXPECT_EQ(list.GetNumRows(), 1);
    EXPECT_FALSE(list.IsRowSelectable(0));
    // Runs one past the four displayed columns, because index 4 (the pack) can be read as text
    // without having a column.
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(list.GetCellText(0, column), "");
    EXPECT_FALSE(list.mMultipleSelection);
    EXPECT_FALSE(list.mDeleteKeyEnabled);
    ASSERT_EQ(list.GetColumns().size(), 4u);
    float total = 0.0f;
    for (const auto& column : list.GetColumns())
        total += column.widthRatio;
    EXPECT_FLOAT_EQ(total, 1.0f);
    EXPECT_FLOAT_EQ(list.GetColumns()[0].indentRatio, 0.005f);
}

TEST(StoreResultList, NewRowsDropTheHoverSignalOnceAndOnlyAllowedRowsAreSelectable)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TestList list;
    list.SetRows({Row("A", true), Row("B", true)});
    // With rows 20 high, position 25 lands in the second row, index 1.
    list.HoverAt(25);
    EXPECT_EQ(list.GetHoveredRow(), 1);
    // Filling and hovering may already have signalled; the reset leaves just the second SetRows to
    // be counted.
    list.mChanges = 0;
    list.SetRows({Row("A", true), Row("Locked", false), Row("C", true)});
    EXPECT_EQ(list.GetHoveredRow(), -1);
    EXPECT_EQ(list.mChanges, 1);
    EXPECT_TRUE(list.IsRowSelectable(0));
    EXPECT_FALSE(list.IsRowSelectable(1));
    EXPECT_TRUE(list.IsRowSelectable(2));
    EXPECT_FALSE(list.IsRowSelectable(-1));
    EXPECT_FALSE(list.IsRowSelectable(3));
}

TEST_P(StoreResultListCells, ColumnsGiveTheirFieldAndNothingOutside)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TestList list;
    list.SetRows({Row("A", true), Row("B", false)});
    EXPECT_EQ(list.GetCellText(GetParam().mRow, GetParam().mColumn), GetParam().mExpected);
}

// The first five cases cover one column each; the last three step outside: column 5, row -1, and
// row 2 of a two-row list.
INSTANTIATE_TEST_SUITE_P(SoundStore, StoreResultListCells,
                         ::testing::Values(CellCase{0, 0, "A"}, CellCase{0, 1, "A designer"},
                                           CellCase{1, 2, "B instrument"}, CellCase{1, 3, "B type"},
                                           CellCase{1, 4, "B pack"}, CellCase{0, 5, ""}, CellCase{-1, 0, ""},
                                           CellCase{2, 0, ""}));

TEST(StoreResultListHeader, TitlesTheFourColumnsAndKeepsAPlainFifthRecord)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StoreResultListHeader header("Store Header", Style());
    const auto& columns = header.GetColumns();
    ASSERT_EQ(columns.size(), 5u);
    const char* titles[] = {"Name", "Designer", "Instrument", "Type"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(columns[i].choiceText, titles[i]);
        EXPECT_EQ(columns[i].choices, std::vector<std::string>{titles[i]});
        EXPECT_EQ(columns[i].justification, juce::Justification::centredLeft);
    }
    // The fifth record offers no choices and has zero width, so it adds nothing to the header's
    // width ratios.
    EXPECT_TRUE(columns[4].choices.empty());
    EXPECT_EQ(columns[4].widthRatio, 0.0f);
}
