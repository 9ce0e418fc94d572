/*
 * Pins down the evaluator's grammar, its error texts and its nesting limit, then the separate text
 * substitution of ReplaceConstants. Most cases are tables of input and expected result, with the
 * input printed on failure. The error cases compare complete messages, so rewording one or
 * changing the number in its suffix breaks them.
 */
#include "CException.h"
#include "math/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Quarvin::CException;
using Quarvin::ExpressionEvaluator;
using Quarvin::ReplaceConstants;

namespace {
const ExpressionEvaluator::Constants kNoConstants;
}

TEST(ExpressionEvaluator, OperatorsPrecedenceAndNumbers)
{
    // M and m act as maximum and minimum, from left to right: "2 M 3 m 1" becomes 3, then 1. The
    // backslash divides and rounds down, so -7 by 2 gives -4, while % keeps the sign of the left
    // operand.
    const std::vector<std::pair<std::string, double>> cases = {
        {"1+2*3", 7.0},     {"(1+2)*3", 9.0},   {"7-2-1", 4.0},      {"8/2/2", 2.0},
        {"2 M 3 m 1", 1.0}, {"-2 M -3", -2.0},  {"7\\2", 3.0},       {"-7\\2", -4.0},
        {"7 % -2", 1.0},    {"-7 % 2", -1.0},   {"- -2", 2.0},       {"+ +2", 2.0},
        {" 4 ", 4.0},       {"0.25", 0.25},     {".5", 0.5},         {"5.", 5.0},
        {"-2*3", -6.0},     {"2*-3", -6.0},     {"2--3", 5.0},       {"((2))", 2.0},
        {"0.3", 3 * 0.1},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so 0.3 and 3 * 0.1 count as equal
    // although their bits differ.
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(ExpressionEvaluator::evaluate(text, kNoConstants), expected) << text;

    // Division by zero follows floating-point rules and does not throw; 0/0 and a remainder by
    // zero are NaN.
    EXPECT_EQ(ExpressionEvaluator::evaluate("1/0", kNoConstants), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(ExpressionEvaluator::evaluate("0/0", kNoConstants)));
    EXPECT_TRUE(std::isnan(ExpressionEvaluator::evaluate("1%0", kNoConstants)));
}

TEST(ExpressionEvaluator, ConstantsMatchFirstNameInMapOrder)
{
    const ExpressionEvaluator::Constants constants = {{"PI", 3.14}, {"PIX", 1.0}, {"W", 10.0}};
    EXPECT_DOUBLE_EQ(ExpressionEvaluator::evaluate("2*PI", constants), 6.28);
    EXPECT_DOUBLE_EQ(ExpressionEvaluator::evaluate("W+W/2", constants), 15.0);
    EXPECT_THROW(ExpressionEvaluator::evaluate("PIX", constants), CException); // PI, then a stray X
    // Names are case-sensitive, so "pi" does not find PI.
    EXPECT_THROW(ExpressionEvaluator::evaluate("pi", constants), CException);
}

TEST(ExpressionEvaluator, ErrorsNameTheStepAndTheText)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Unexpected end of expression (factor:120)"},
        {"1+", "Unexpected end of expression 1+(factor:120)"},
        {"(1+2", "Mismatching parenthesis in expression(1+2(factor:112)"},
        {"1+2)", "Unknown character in expression 1+2)(evaluate:28)"},
        {"1 2", "Unknown character in expression 1 2(evaluate:28)"},
        {"1e3", "Unknown character in expression 1e3(evaluate:28)"},
        {"2PI", "Unknown character in expression 2PI(evaluate:28)"},
        {"1\t+2", "Unknown character in expression 1\t+2(evaluate:28)"},
        {"abc", "Unknown character in expression abc(constant:86)"},
        // Long texts are cut in messages.
        {std::string(200000, '1') + "x",
         "Unknown character in expression " + std::string(120, '1') + "... (200001 characters)(evaluate:28)"},
    };
    for (const auto& [text, message] : cases)
    {
        try
        {
            ExpressionEvaluator::evaluate(text, kNoConstants);
            // Reached when no exception was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted: " << text;
        }
        catch (const CException& e)
        {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(ExpressionEvaluator, DeepNestingIsRefusedNotOverflowed)
{
    const auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
    // Together with the next check this places the limit somewhere above 200 and at or below 300
    // levels. The run of minus signs shows that unary operators count too, not just parentheses.
    EXPECT_DOUBLE_EQ(ExpressionEvaluator::evaluate(nested(200), kNoConstants), 1.0);
    EXPECT_THROW(ExpressionEvaluator::evaluate(nested(300), kNoConstants), CException);
    EXPECT_THROW(ExpressionEvaluator::evaluate(std::string(100000, '-') + "1", kNoConstants), CException);
    // The limit is per evaluation, not for the evaluator's life.
    ExpressionEvaluator evaluator("((2))");
    // The expression has two levels, so 300 runs add up to 600, which would exceed the limit if
    // depth carried over between calls.
    for (int i = 0; i < 300; ++i)
        ASSERT_DOUBLE_EQ(evaluator.evaluate(kNoConstants), 2.0);
}

TEST(ReplaceConstants, WholeNamesAndSubstrings)
{
    using Table = std::map<std::string, std::string>;
    struct Case
    {
        Table table;
        std::string text;
        std::string expected;
    };
    // The results fix the order of work. Names are replaced in key order, so A becomes B and then
    // 1, but an A inserted for B stays, as A's turn is over. A text that is a whole name is looked
    // up directly, so "WIDTH" gives 300, whereas in "WIDTH*2" the shorter W comes first. "B2"
    // turns into "A2", which is then found as a whole name. An empty key changes nothing.
    const std::vector<Case> cases = {
        {{{"A", "B"}, {"B", "1"}}, "A+A", "1+1"},
        {{{"A", "1"}, {"B", "A"}}, "B+1", "A+1"},
        {{{"A2", "7"}, {"B", "A"}}, "B2", "7"},
        {{{"W", "10"}, {"WIDTH", "300"}}, "WIDTH", "300"},
        {{{"W", "10"}, {"WIDTH", "300"}}, "WIDTH*2", "10IDTH*2"},
        {{{"X", "Y"}, {"Y", "Z"}}, "X", "Y"},
        {{{"A", "AA"}}, "xAx", "xAAx"}, // inserted text is not searched again
        {{{"", "boom"}, {"K", "1"}}, "plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceConstants(c.text, c.table), c.expected) << c.text;
}
