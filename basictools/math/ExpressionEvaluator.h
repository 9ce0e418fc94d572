#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Quarvin {

// Evaluates arithmetic over named constants: + - * / % (remainder) M (max)
// m (min) \ (floor of the quotient), unary signs, parentheses and spaces.
// Syntax errors throw CException; division by zero gives the IEEE result.
// The text is read in place and must outlive the evaluator.
class ExpressionEvaluator
{
public:
    using Constants = std::map<std::string, double>;

    explicit ExpressionEvaluator(std::string_view text) : mText(text.data()), mLength(text.size()) {}

    double evaluate(const Constants& constants);
    static double evaluate(std::string_view text, const Constants& constants)
    {
        return ExpressionEvaluator(text).evaluate(constants);
    }

    double expression(const Constants& constants);
    double term(const Constants& constants);
    double factor(const Constants& constants);
    double constant(const Constants& constants);

private:
    char Peek() const { return mPosition < mLength ? mText[mPosition] : mEnd; }
    void SkipSpaces();
    double Number();
    [[noreturn]] void Fail(const char* message, const char* location, int line) const;

    // Nesting of parentheses and signs; deeper input is refused, never a stack overflow.
    static constexpr uint32_t kMaxDepth = 256;
    uint32_t mDepth = 0;
    char mEnd = '$';
    const char* mText;
    uint64_t mLength;
    uint64_t mPosition = 0;
};

// A text that is a constant's name becomes its text; otherwise every name found
// inside the text is replaced (names in map order), and a result that is itself
// a name is resolved once more.
std::string ReplaceConstants(const std::string& text, const std::map<std::string, std::string>& constants);

} // namespace Quarvin
