/*
 * Checks the limits that keep reading a document bounded: one shared allowance for work, rules for
 * nested includes, and conversions that turn numbers and text into counts or ids. The tests
 * provoke each refusal and compare the start or a part of the thrown text, because callers rely on
 * the message naming the element or file. An include stays open for as long as its scope object
 * lives, so the braces in the include test decide which files count as open.
 */
#include "ReadBudget.h"
#include "ThrownText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Quarvin;

namespace
{

TEST(ReadBudgetTest, WorkIsSharedAndBoundedWithoutOverflow)
{
    ReadBudget budget(ReadBudget::Limits{100, 4, 2});
    budget.Spend(60, "for");
    // 60 + 40 lands exactly on the limit of 100, which is still accepted; the next single unit is
    // refused.
    budget.Spend(40, "array");
    EXPECT_EQ(budget.Spent(), 100u);
    EXPECT_NE(ThrownText([&] { budget.Spend(1, "block r"); }).find("block r: too much to read"), std::string::npos);
    // A huge request must not wrap the sum around.
    ReadBudget fresh(ReadBudget::Limits{100, 4, 2});
    fresh.Spend(10, "a");
    // The sum 10 + (max - 5) would wrap to 4, which looks well under 100.
    EXPECT_NE(ThrownText([&] { fresh.Spend(std::numeric_limits<uint64_t>::max() - 5, "b"); }), "<no throw>");
    // A refused amount is not added to the total.
    EXPECT_EQ(fresh.Spent(), 10u);
}

TEST(ReadBudgetTest, IncludesRefuseCyclesAtTheClosingFileDepthAndFanOut)
{
    ReadBudget budget(ReadBudget::Limits{100, 4, 2});
    {
        ReadBudget::IncludeScope a(budget, "a.xml", "main.xml");
        const std::string cycle = ThrownText([&] { ReadBudget::IncludeScope again(budget, "a.xml", "b.xml"); });
        EXPECT_NE(cycle.find("Include cycle: a.xml is already open (included from b.xml)"), std::string::npos) << cycle;
        ReadBudget::IncludeScope b(budget, "b.xml", "a.xml");
        // With a and b open the depth is already 2, so c would be the third level.
        EXPECT_NE(ThrownText([&] { ReadBudget::IncludeScope c(budget, "c.xml", "b.xml"); }).find("nested deeper than 2"),
                  std::string::npos);
    }
    EXPECT_TRUE(budget.OpenIncludes().empty());
    // Two included so far (a, b); the failed ones are not counted.
    for (const char* file : {"c.xml", "d.xml"})
        ReadBudget::IncludeScope scope(budget, file, "");
    // c and d closed at the end of each loop pass, so depth is not the cause here: a, b, c and d
    // used up the total of 4.
    EXPECT_NE(ThrownText([&] { ReadBudget::IncludeScope e(budget, "e.xml", "main.xml"); }).find("More than 4 includes"),
              std::string::npos);
}

// The count is compared only for accepted rows; refused rows carry a filler 0.
struct CountCase
{
    const char* name;
    double value;
    uint64_t max;
    bool accepted;
    uint64_t count;
};

class CheckedCountTest : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(CheckedCountTest, RefusesWhatCannotBeACount)
{
    const auto& c = GetParam();
    if (c.accepted)
        EXPECT_EQ(CheckedCount(c.value, c.max, "nb"), c.count);
    else
        EXPECT_EQ(ThrownText([&] { CheckedCount(c.value, c.max, "nb"); }).rfind("nb: count out of range", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CheckedCountTest,
    ::testing::Values(CountCase{"Zero", 0.0, 10, true, 0}, CountCase{"Truncated", 9.9, 10, true, 9},
                      CountCase{"AtMax", 10.0, 10, true, 10}, CountCase{"AboveMax", 11.0, 10, false, 0},
                      CountCase{"MinusOne", -1.0, 10, false, 0}, CountCase{"Nan", std::nan(""), 10, false, 0},
                      CountCase{"Infinity", HUGE_VAL, 10, false, 0},
                      CountCase{"BeyondInt64", 1e30, std::numeric_limits<uint64_t>::max(), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole text must be consumed, so blanks, trailing letters, fractions and a lone minus fail,
// as does a value of twenty digits that exceeds 64 bits.
TEST(ReadWholeIntegerTest, OnlyWholeDecimalText)
{
    EXPECT_EQ(ReadWholeInteger("12", "id"), 12);
    EXPECT_EQ(ReadWholeInteger("-1", "id"), -1);
    for (const char* bad : {"", " 1", "1 ", "64abc", "1.5", "0x10", "99999999999999999999", "-"})
        EXPECT_EQ(ThrownText([&] { ReadWholeInteger(bad, "slot id"); }).rfind("slot id: not a whole number", 0), 0u)
            << bad;
}

TEST(CutForMessageTest, LongTextIsCutWithItsLength)
{
    EXPECT_EQ(CutForMessage("short"), "short");
    // The cut keeps 10 characters but reports the full length of 200000.
    EXPECT_EQ(CutForMessage(std::string(200000, 'x'), 10), "xxxxxxxxxx... (200000 characters)");
}

} // namespace
