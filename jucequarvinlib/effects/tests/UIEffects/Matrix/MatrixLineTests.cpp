// Matrix rows over fake parameters: the mask kept to the columns, a click
// toggling one bit of the whole value, columns without a cell, and the
// highlight following the cell under the mouse.
#include "UIEffects/Matrix/MatrixLine.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Effects::MatrixHighlight;
using Effects::MatrixLine;

struct MaskCase
{
    int64_t mask;
    int columns;
    int kept;
};

class MatrixMask : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(MatrixMask, KeepsTheLowColumnBits)
{
    EXPECT_EQ(MatrixLine::KeepColumns(GetParam().mask, GetParam().columns), GetParam().kept);
}

// Bits at or past the column count are dropped: 0xFF over 4 columns keeps 0xF, and the 25 set bits
// of 0x1FFFFFF over 24 columns keep 24. A count of 25 gives 0, although 0xFF has bits set.
INSTANTIATE_TEST_SUITE_P(Masks, MatrixMask,
                         ::testing::Values(MaskCase{0x5, 3, 0x5}, MaskCase{0xFF, 4, 0xF}, MaskCase{0x5, 24, 0x5},
                                           MaskCase{0x1FFFFFF, 24, 0xFFFFFF}, MaskCase{0xFF, 25, 0}));

// Builds one row of three columns inside a highlight, bound to parameter 1. Both widget pointers
// stay null when the build fails, so tests check the ones they use first.
class MatrixWidget : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        // 5 is binary 101, so columns 0 and 2 start set.
        builder.generator.params[1].value = 5.0f;
    }
    void TearDown() override { std::remove(path.c_str()); }
    void Build(const std::string& mask)
    {
        path = ::testing::TempDir() + "/matrix-" + std::to_string(::getpid()) + "_gui.xml";
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"300\" h=\"100\"><matrixhighlight title=\"Matrix\" x=\"0\" y=\"0\" w=\"300\" "
                               "h=\"100\" columns=\"3\" color=\"FF808080\" hl-color=\"FFFFFFFF\">"
                               "<matrixline title=\"Row\" x=\"0\" y=\"10\" w=\"300\" h=\"20\" param=\"1\" "
                               "nb-column=\"3\" mask=\""
                            << mask << "\"/></matrixhighlight></components></rootnode>\n";
        builder.BuildUI(path, "", false);
        line = dynamic_cast<MatrixLine*>(builder.FindWidget("Row"));
        highlight = dynamic_cast<MatrixHighlight*>(builder.FindWidget("Matrix"));
    }
    float Value() { return builder.generator.params[1].value; }

    SmartComponent root{"View Component"};
    EffectsTests::IndexedBuilder builder{&root};
    std::string path;
    MatrixLine* line = nullptr;
    MatrixHighlight* highlight = nullptr;
};

TEST_F(MatrixWidget, AClickTogglesItsColumnsBitAndColumnsWithoutACellIgnoreIt)
{
    Build("0x5");
    ASSERT_NE(line, nullptr) << builder.GetLastError();
    line->UpdateLayout();
    // The first of the three columns starts at 0 and the last at 280, so a step is 280 / 2 = 140.
    ASSERT_FLOAT_EQ(line->ColumnStep(), 140.0f);
    // x = 280 is column 2, whose bit is worth 4: 5 becomes 1, and the second click brings 5 back.
    line->ClickAt(280);
    EXPECT_FLOAT_EQ(Value(), 1.0f) << "bit 2 of 5 cleared";
    line->ClickAt(280);
    EXPECT_FLOAT_EQ(Value(), 5.0f);
    line->ClickAt(140);
    EXPECT_FLOAT_EQ(Value(), 5.0f) << "column 1 has no cell";
}

// The plug-in's values are normalised: a discrete parameter carries the mask
// as its value index, and a mask past its values is not written.
TEST_F(MatrixWidget, ADiscreteParameterHoldsTheMaskAsItsValueIndex)
{
    // Eight values give the indexes 0 to 7 in steps of 1/7, so 5/7 stands for the mask 5. Clearing
    // bit 2 leaves 1, and setting bit 1 then gives 3.
    builder.generator.params[1].discreteCount = 8;
    builder.generator.params[1].value = 5.0f / 7.0f;
    Build("0x7");
    ASSERT_NE(line, nullptr) << builder.GetLastError();
    line->UpdateLayout();
    EXPECT_EQ(line->CurrentBits(), 5);
    line->ClickAt(280);
    EXPECT_FLOAT_EQ(Value(), 1.0f / 7.0f);
    line->ClickAt(140);
    EXPECT_FLOAT_EQ(Value(), 3.0f / 7.0f);

    // With four values the highest index is 3. Setting bit 2 would need 7, so the value stays;
    // clearing bit 0 still works and turns 3 into 2, written as 2/3.
    builder.generator.params[1].discreteCount = 4;
    builder.generator.params[1].value = 1.0f;
    EXPECT_EQ(line->CurrentBits(), 3);
    line->ClickAt(280);
    EXPECT_FLOAT_EQ(Value(), 1.0f) << "7 has no value index among 4";
    line->ClickAt(0);
    EXPECT_FLOAT_EQ(Value(), 2.0f / 3.0f);
}

TEST_F(MatrixWidget, AMaskThatIsNoNumberLeavesTheLineWithoutCells)
{
    // The row is still built, but with an empty mask, so a click leaves the 5 from SetUp as it is.
    Build("abc");
    ASSERT_NE(line, nullptr) << builder.GetLastError();
    EXPECT_EQ(line->Mask(), 0);
    line->UpdateLayout();
    line->ClickAt(0);
    EXPECT_FLOAT_EQ(Value(), 5.0f);
}

TEST_F(MatrixWidget, TheHighlightFollowsTheCellUnderTheMouseAndRepaintsOnlyOnAChange)
{
    Build("0x7");
    ASSERT_NE(highlight, nullptr) << builder.GetLastError();
    ASSERT_NE(line, nullptr);
    highlight->UpdateLayout();
    EXPECT_EQ(highlight->ColumnCentres(), std::vector<int>({10, 150, 290}));
    EXPECT_TRUE(highlight->HoverAt(line, 12));
    EXPECT_EQ(highlight->HoveredColumn(), 0);
    // The row is given as the line's y from the gui file, 10, and not as a row number.
    EXPECT_EQ(highlight->HoveredRow(), 10);
    // HoverAt returns whether the hovered cell changed: x = 40 still counts as column 0, so there
    // is nothing to repaint.
    EXPECT_FALSE(highlight->HoverAt(line, 40)) << "still inside the first cell";
    EXPECT_TRUE(highlight->HoverAt(line, 150));
    EXPECT_EQ(highlight->HoveredColumn(), 1);
}

}  // namespace
