/*
 * Turns a normalized parameter value into display text: the mapping gives the plain value, which
 * is written as text with the mapping's precision and, under a time unit, parsed back and
 * rewritten in s or ms. A time is therefore built from that text, not from the original float.
 */
#include "Params/ParamValueText.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include <cctype>
#include <charconv>

namespace Quarvin::WrapperLib
{
namespace
{
std::string Fixed(double value, int decimals)
{
    // Fixed notation of the largest double has 309 digits before the point; callers ask for at
    // most 9 decimals, so 400 characters hold it.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}
}  // namespace

bool FormatTimeUnit(const std::string& unit, const std::string& valueText, std::string& out)
{
    const bool seconds = unit.size() >= 4 && unit.compare(0, 4, "s-ms") == 0;
    const bool millis = unit.size() >= 4 && unit.compare(0, 4, "ms-s") == 0;
    if (!seconds && !millis)
        return false;
    // p is the decimals for seconds, q for ms: "s-ms-prec-2-1" has 2 at index 10 and 1 at index
    // 12.
    int p = 3;
    int q = 0;
    if (unit.size() >= 11 && unit.compare(5, 5, "prec-") == 0 && std::isdigit(static_cast<unsigned char>(unit[10])))
    {
        p = unit[10] - '0';
        if (unit.size() >= 13 && unit[11] == '-' && std::isdigit(static_cast<unsigned char>(unit[12])))
            q = unit[12] - '0';
    }
    double v = 0;
    const auto parsed = std::from_chars(valueText.data(), valueText.data() + valueText.size(), v);
    if (parsed.ec != std::errc())
        v = 0;  // a text that is no number shows as zero
    // With the default decimals, 0.25 under "s-ms" gives "250 ms".
    if (seconds)
        out = v >= 1 ? Fixed(v, p) + " s" : Fixed(v * 1000.0, q) + " ms";
    else
        out = v >= 1000 ? Fixed(v * 0.001, p) + " s" : Fixed(v, q) + " ms";
    return true;
}

std::string MappedValueText(const MappingTools::PotardMappingVariant& mapping, const std::string& unit,
                            float normalized)
{
    // Without a mapping the position is the value.
    const float plain = mapping.mMappingPtr ? mapping.PositionToValue(normalized) : normalized;
    const std::string value = JuceQuarvinLib::UIBuilderUtils::FloatToString(mapping.mPrecision, plain);
    std::string timed;
    if (FormatTimeUnit(unit, value, timed))
        return timed;
    return unit.empty() ? value : value + " " + unit;
}

}  // namespace Quarvin::WrapperLib
