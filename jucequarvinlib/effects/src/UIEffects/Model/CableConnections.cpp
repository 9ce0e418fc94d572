/*
 * Converts between normalized values and item indices, and parses index lists. The two conversions
 * undo each other: index 2 of 4 is written as 0.667, and 0.667 x 4 truncates back to 2.
 */
#include "UIEffects/Model/CableConnections.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects::Cables
{

int ValueIndex(float value, int items)
{
    if (items < 1)
        return 0;
    const float scaled = value * static_cast<float>(items);
    if (!std::isfinite(scaled))
        return scaled > 0.0f ? items - 1 : 0;
    // Clamping before the cast keeps a huge value from overflowing int. A value of 1 with 4 items
    // gives 4, which the second clamp lowers to 3.
    const float clamped = std::clamp(scaled, -1.0f, static_cast<float>(items));
    return std::clamp(static_cast<int>(clamped), 0, items - 1);
}

float IndexToValue(int index, int items)
{
    if (items <= 1)
        return 0.0f;
    return std::clamp(static_cast<float>(index) / static_cast<float>(items - 1), 0.0f, 1.0f);
}

std::optional<std::vector<int>> ParseDisplayOrder(std::string_view text)
{
    std::vector<int> out;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t end = std::min(text.find('_', start), text.size());
        const std::string_view part = text.substr(start, end - start);
        if (!part.empty())
        {
            int value = 0;
            const char* first = part.data();
            if (*first == '+')
                ++first;
            // from_chars refuses a leading plus, so it was skipped above. A number too large for
            // int also fails.
            const auto result = std::from_chars(first, part.data() + part.size(), value);
            if (result.ec != std::errc())
                return std::nullopt;
            out.push_back(value);
        }
        start = end + 1;
    }
    return out;
}

}  // namespace Quarvin::JuceQuarvinLib::Effects::Cables
