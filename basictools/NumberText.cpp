/*
 * Reads and writes numbers with from_chars and to_chars, which ignore the locale, and adds what
 * strtod accepts and from_chars does not: leading blanks, a plus sign, a 0x prefix and a result
 * for values out of range. ReadDouble and ReadFloat share the Read template, and the two
 * formatters share Format. ReadLeadingInteger stands apart and parses its digits by hand, so that
 * it can saturate. Text without a number gives 0, not an exception.
 */
#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace Quarvin
{

namespace
{
constexpr std::string_view kBlanks = " \t\n\v\f\r";

// A matched number too large or too small for T: +-inf or +-0, as strtod.
template <typename T>
T OutOfRange(const char* first, const char* last)
{
    const bool negative = *first == '-';
    // from_chars stores no value when the number is out of range, so the text is read again as
    // long double to tell which way it failed: for float, "1e39" gives infinity and "1e-50" gives
    // 0.
    long double wide = 0;
    const auto [end, error] = std::from_chars(first, last, wide);
    bool huge;
    if (error == std::errc())
        huge = std::fabs(wide) > 1;
    else
    {
        // Beyond long double too: the sign of the exponent tells which way.
        const std::string_view matched(first, static_cast<std::size_t>(end - first));
        const std::size_t e = matched.find_first_of("eE");
        huge = e == std::string_view::npos || e + 1 >= matched.size() || matched[e + 1] != '-';
    }
    const T magnitude = huge ? std::numeric_limits<T>::infinity() : T(0);
    return negative ? -magnitude : magnitude;
}

template <typename T>
T Read(std::string_view text, std::size_t* used)
{
    if (used)
        *used = 0;
    std::size_t start = std::min(text.find_first_not_of(kBlanks), text.size());
    // from_chars takes '-' but not '+'; "+-1" stays invalid.
    if (start < text.size() && text[start] == '+')
    {
        ++start;
        if (start < text.size() && text[start] == '-')
            return T(0);
    }
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    // strtod also reads hexadecimal: "0x1.8p1", "-0X10".
    const bool negative = first < last && *first == '-';
    const char* digits = first + (negative ? 1 : 0);
    // At least one character must follow the prefix. If it is no hex digit, as in "0xg", the
    // decimal read below takes the "0" and reports one character.
    if (last - digits > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    {
        T magnitude = 0;
        const auto [end, error] = std::from_chars(digits + 2, last, magnitude, std::chars_format::hex);
        if (end != digits + 2 && error == std::errc())
        {
            if (used)
                *used = static_cast<std::size_t>(end - text.data());
            return negative ? -magnitude : magnitude;
        }
    }
    T value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (end == first)
        return T(0);
    if (error == std::errc::result_out_of_range)
        value = OutOfRange<T>(first, last);
    else if (error != std::errc())
        return T(0);
    // Counted from the start of text, blanks and sign included: " +1.5x" gives 5.
    if (used)
        *used = static_cast<std::size_t>(end - text.data());
    return value;
}

std::string Format(double value, std::chars_format format, int precision)
{
    // Room for the longest case: a sign, 309 digits, a point and the 60 decimals to which
    // FormatFixed clamps make 371.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value, format, precision);
    if (error != std::errc())
        return {};
    return std::string(buffer, end);
}
} // namespace

double ReadDouble(std::string_view text, std::size_t* used)
{
    return Read<double>(text, used);
}

float ReadFloat(std::string_view text, std::size_t* used)
{
    return Read<float>(text, used);
}

std::string FormatFixed(double value, int decimals)
{
    return Format(value, std::chars_format::fixed, std::clamp(decimals, 0, 60));
}

std::string FormatGeneral(double value, int significant)
{
    return Format(value, std::chars_format::general, std::clamp(significant, 1, 60));
}

int64_t ReadLeadingInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    // The cap is applied at each digit, so the product stays near 1.1e13 at most and cannot
    // overflow, however long the number.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 40);
    return negative ? -value : value;
}

} // namespace Quarvin
