/*
 * Checks the text that FormatTwoLineDisplayText builds for a display of two 16-column lines, from
 * a table of inputs and exact results. The first string prints on the lower line and the second on
 * the upper, where brackets take two columns. When the padding is uneven the extra space goes
 * right: "Leads" in 14 columns gets 4 before and 5 after.
 */
#include "VST3/HardwareDisplayText.h"

#include <gtest/gtest.h>

using namespace Quarvin::WrapperLib;
using Quarvin::JuceQuarvinLib::TwoLineDisplay;

struct TwoLineCase
{
    // Becomes part of the gtest name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* mName;
    TwoLineDisplay mLines;
    bool mBrackets;
    const char* mExpected;
};

class TwoLineDisplayText : public ::testing::TestWithParam<TwoLineCase>
{
};

TEST_P(TwoLineDisplayText, SixteenWideCentredLines)
{
    const TwoLineCase& c = GetParam();
    EXPECT_EQ(FormatTwoLineDisplayText(c.mLines, c.mBrackets), c.mExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TwoLineDisplayText,
    ::testing::Values(
        TwoLineCase{"BracketsAndModifiedMark", {"Pad", "Leads", true}, true, "<    Leads     >\n      *Pad      "},
        TwoLineCase{"PlainLongLowerLineCut", {"A very long preset name", "Leads", false}, false,
                    "     Leads      \nA very long pres"},
        TwoLineCase{"FourCharactersInBrackets", {"", "Bass", false}, true, "<     Bass     >\n                "},
        // An upper text of 15 characters or more is cut to 14 even without brackets.
        TwoLineCase{"LongUpperCutTo14", {"x", "0123456789ABCDEF", false}, false,
                    " 0123456789ABCD \n       x        "},
        // "é" is two bytes at the cut: it goes whole.
        TwoLineCase{"Utf8NeverSplit", {"abcdefghijklmno\xC3\xA9", "", false}, true,
                    "<              >\nabcdefghijklmno "}),
    [](const auto& info) { return std::string(info.param.mName); });
