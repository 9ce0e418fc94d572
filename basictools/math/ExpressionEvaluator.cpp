/*
 * Parses and computes arithmetic in one pass by recursive descent, without building a tree. The
 * control path runs from evaluate to expression (sums), term (products) and factor, which reads a
 * number, a constant or a sign, or goes back to expression for a parenthesis. They share one
 * cursor that moves past whatever has been consumed. ReplaceConstants stands apart: it substitutes
 * names in text and computes nothing.
 */
#include "math/ExpressionEvaluator.h"

#include "CException.h"
#include "ReadBudget.h"

#include <cmath>
#include <string>
#include <string_view>

namespace Quarvin {

void ExpressionEvaluator::Fail(const char* message, const char* location, int line) const
{
    // A 200,000-character expression is not echoed whole into a message.
    throw CException(std::string(message) + CutForMessage(std::string_view(mText, mLength)), location, line);
}

void ExpressionEvaluator::SkipSpaces()
{
    while (Peek() == ' ')
        ++mPosition;
}

double ExpressionEvaluator::evaluate(const Constants& constants)
{
    // Resetting both lets one evaluator run again with other constants, even after a throw.
    mPosition = 0;
    mDepth = 0;
    const double value = expression(constants);
    // expression returns at the first character it cannot use, so leftover text is an error: "2 3"
    // stops at the 3.
    if (mPosition < mLength)
        Fail("Unknown character in expression ", "evaluate", 28);
    return value;
}

double ExpressionEvaluator::expression(const Constants& constants)
{
    double result = term(constants);
    for (;;)
    {
        SkipSpaces();
        const char c = Peek();
        if (c == '+')
        {
            ++mPosition;
            result += term(constants);
        }
        else if (c == '-')
        {
            ++mPosition;
            result -= term(constants);
        }
        else
            return result;
    }
}

double ExpressionEvaluator::term(const Constants& constants)
{
    // The six operators share one precedence and group to the left: 2+3M4 is 2+4 = 6, and 12/3*2
    // is 8.
    double result = factor(constants);
    for (;;)
    {
        SkipSpaces();
        const char c = Peek();
        if (c != '*' && c != '/' && c != '%' && c != 'M' && c != 'm' && c != '\\')
            return result;
        ++mPosition;
        const double rhs = factor(constants);
        switch (c)
        {
            case '*': result = result * rhs; break;
            case '/': result = result / rhs; break;
            // fmod keeps the sign of the left side, so -7%3 is -1, whereas the floor below makes
            // -7\2 equal -4.
            case '%': result = std::fmod(result, rhs); break;
            case 'M': result = result > rhs ? result : rhs; break;
            case 'm': result = result < rhs ? result : rhs; break;
            default: result = std::floor(result / rhs); break;
        }
    }
}

double ExpressionEvaluator::factor(const Constants& constants)
{
    // Undoes the increment on return and on throw alike, so depth counts only the factor calls
    // still open.
    struct DepthGuard
    {
        uint32_t& depth;
        ~DepthGuard() { --depth; }
    } guard{++mDepth};
    if (mDepth > kMaxDepth)
        Fail("Expression nested too deeply ", "factor", 100);
    const char c = Peek();
    // Past the end Peek yields mEnd, which could also occur in the text, so the position decides.
    if (mPosition >= mLength)
        Fail("Unexpected end of expression ", "factor", 120);
    if (c == ' ' || c == '+')
    {
        ++mPosition;
        return factor(constants);
    }
    if (c == '-')
    {
        ++mPosition;
        // The sign binds to a single factor, so 2--3 is 5.
        return -factor(constants);
    }
    if ((c >= '0' && c <= '9') || c == '.')
        return Number();
    if (c == '(')
    {
        ++mPosition;
        const double inner = expression(constants);
        // expression has skipped the spaces before the parenthesis by now.
        if (Peek() != ')' || mPosition >= mLength)
            Fail("Mismatching parenthesis in expression", "factor", 112);
        ++mPosition;
        return inner;
    }
    return constant(constants);
}

double ExpressionEvaluator::Number()
{
    double value = 0.0;
    while (Peek() >= '0' && Peek() <= '9')
    {
        value = value * 10.0 + (Peek() - '0');
        ++mPosition;
    }
    if (Peek() == '.' && mPosition < mLength)
    {
        ++mPosition;
        // Each digit weighs a tenth of the one before: 1.25 becomes 1 + 2*0.1 + 5*0.01. Exponents
        // are not read.
        double weight = 0.1;
        while (Peek() >= '0' && Peek() <= '9')
        {
            value += (Peek() - '0') * weight;
            weight *= 0.1;
            ++mPosition;
        }
    }
    return value;
}

double ExpressionEvaluator::constant(const Constants& constants)
{
    const uint64_t remaining = mLength - mPosition;
    const char* rest = mText + mPosition;
    // The first name in map order that starts the remaining text wins.
    for (const auto& [name, value] : constants)
    {
        if (name.empty() || name.size() > remaining)
            continue;
        if (name.compare(0, name.size(), rest, name.size()) == 0)
        {
            mPosition += name.size();
            return value;
        }
    }
    Fail("Unknown character in expression ", "constant", 86);
}

namespace {

bool ReplaceEveryOccurrence(std::string& text, const std::string& search, const std::string& replacement)
{
    bool replaced = false;
    size_t pos = 0;
    while ((pos = text.find(search, pos)) != std::string::npos)
    {
        text.replace(pos, search.size(), replacement);
        // Stepping over the inserted text keeps a replacement that contains the search text from
        // being replaced endlessly.
        pos += replacement.size();
        replaced = true;
    }
    return replaced;
}

} // namespace

std::string ReplaceConstants(const std::string& text, const std::map<std::string, std::string>& constants)
{
    if (const auto it = constants.find(text); it != constants.end())
        return it->second;
    std::string result = text;
    bool replaced = false;
    // Later names also see text inserted by earlier ones: with A=B1 and B=2, "A+1" becomes "B1+1",
    // then "21+1".
    for (const auto& [name, value] : constants)
    {
        if (!name.empty() && ReplaceEveryOccurrence(result, name, value))
            replaced = true;
    }
    if (replaced)
        if (const auto it = constants.find(result); it != constants.end())
            return it->second;
    return result;
}

} // namespace Quarvin
