/*
 * Turns slider values into hidden drag positions and back, so that a drag can travel through a
 * magnet while the value stands still. Set checks and sorts the zones, and the other non-static
 * methods read that list without changing it. Drag finds the value's zone with ValueZone, moves to
 * a position with PositionOf, adds the delta and comes back through ValueOf, while WheelTarget
 * picks a neighbouring zone directly. The sort order matters, because ValueOf takes the first
 * match and wrapping uses the end of the last zone. ExpandTooltip needs no zones and works on its
 * arguments alone.
 */
#include "UISliders/MagnetZones.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Sliders
{

// The list is stored after all checks have passed, so a throw leaves the zones of an earlier call
// in place.
void MagnetZones::Set(std::vector<SMagnetZone> zones, const std::string& sliderName)
{
    const std::string prefix = "(" + sliderName + ") WithMagnetism: ";
    for (const auto& zone : zones)
    {
        if (zone.IsPunctual() && !zone.IsPoint())
            throw CException(prefix + "punctual zone can't have a val-from and a val-to", __FILE__, __LINE__);
        if (zone.from > zone.to)
            throw CException(prefix + "zone attribute 'to' must be greater than attribute 'from'.", __FILE__,
                             __LINE__);
        if (!zone.IsPoint() && zone.skipAtDragStart)
            throw CException(prefix + "skip-at-drag-start is only for zones with a single 'val'.", __FILE__,
                             __LINE__);
    }
    // Ordering by start and then by end puts a zone from 0.4 to 0.4 ahead of one from 0.4 to 0.6,
    // so ValueOf(0.4) meets the punctual one first.
    std::stable_sort(zones.begin(), zones.end(), [](const SMagnetZone& a, const SMagnetZone& b) {
        return a.from != b.from ? a.from < b.from : a.to < b.to;
    });
    if (zones.empty())
        throw CException(prefix + "need at least one <zone>.", __FILE__, __LINE__);
    mZones = std::move(zones);
}

// A zone holds its valFrom but not its valTo, which goes to a zone starting there if one exists.
// In a gap the nearer edge wins: with values 0 to 0.3 and 0.6 to 1, 0.4 gives the first zone and
// 0.5 the second.
int MagnetZones::ValueZone(float value) const
{
    for (std::size_t i = 0; i < mZones.size(); ++i)
        if (mZones[i].valFrom == value || (mZones[i].valFrom < value && value < mZones[i].valTo))
            return static_cast<int>(i);
    int candidate = -1;
    for (std::size_t i = 0; i < mZones.size(); ++i)
    {
        const auto& zone = mZones[i];
        if (zone.valFrom < value)
        {
            candidate = static_cast<int>(i);
            continue;
        }
        if (candidate < 0 ||
            std::fabs(zone.valFrom - value) < std::fabs(value - mZones[static_cast<std::size_t>(candidate)].valTo))
            return static_cast<int>(i);
    }
    return candidate;
}

// A magnet has many positions for one value, so its middle stands for it. The two early returns
// also keep the division away from a zone whose valFrom equals valTo. For positions 0 to 0.4 and
// values 0 to 0.5, value 0.25 lies at 0.2.
float MagnetZones::PositionOf(float value, const SMagnetZone& zone) const
{
    if (zone.IsPunctual())
        return zone.from;
    if (zone.IsPoint())
        return (zone.from + zone.to) * 0.5f;
    return (zone.to - zone.from) * (value - zone.valFrom) / (zone.valTo - zone.valFrom) + zone.from;
}

// The inverse of PositionOf inside a range zone: 0.2 in the zone above gives 0.25 again. A
// position that no zone holds is returned unchanged as the value.
float MagnetZones::ValueOf(float position) const
{
    for (const auto& zone : mZones)
        if (position == zone.from || (zone.from < position && position < zone.to))
        {
            if (zone.IsPunctual() || zone.IsPoint())
                return zone.valFrom;
            return (zone.valTo - zone.valFrom) * (position - zone.from) / (zone.to - zone.from) + zone.valFrom;
        }
    return position;
}

MagnetZones::SDragResult MagnetZones::Drag(float value, float delta, bool atDragStart, bool leftDragStart,
                                           bool wrap) const
{
    const int index = ValueZone(value);
    float position = value + delta;
    bool reanchor = false;
    if (index >= 0)
    {
        const auto& zone = mZones[static_cast<std::size_t>(index)];
        // Skipping starts from the magnet's edge instead of its middle. For a magnet from 0.4 to
        // 0.6, a delta of 0.02 leads to 0.62 and one of -0.02 to 0.38, both already outside.
        if (zone.IsPoint() && zone.skipAtDragStart && (atDragStart || leftDragStart))
            position = (delta > 0.0f ? zone.to : zone.from) + delta;
        else
            position = PositionOf(value, zone) + delta;
        reanchor = zone.skipAtDragStart && leftDragStart;
    }
    if (wrap && !mZones.empty())
    {
        // Zones that end at 0 have no length to wrap on.
        const float length = mZones.back().to;
        if (length > 0.0f)
        {
            // fmod keeps the sign of its first argument, hence the correction below: with length
            // 1, 1.05 becomes 0.05 and -0.05 becomes 0.95.
            position = std::fmod(position, length);
            if (position < 0.0f)
                position += length;
        }
    }
    return {ValueOf(position), reanchor};
}

// Three outcomes: a value with consumed set is a jump, no value with consumed set means there is
// no zone further that way and the step is swallowed, and no value with consumed clear leaves the
// step to the caller.
std::optional<float> MagnetZones::WheelTarget(float value, float delta, bool& consumed) const
{
    consumed = false;
    if (delta == 0.0f)
        return std::nullopt;
    const int index = ValueZone(value);
    if (index < 0)
        return std::nullopt;
    const auto& zone = mZones[static_cast<std::size_t>(index)];
    // Inside a range zone the wheel is left to the caller, except at the edge it is moving
    // towards.
    if (!zone.IsPoint() && !zone.IsPunctual() &&
        !((value == zone.valFrom && delta <= 0.0f) || (value == zone.valTo && delta > 0.0f)))
        return std::nullopt;
    const SMagnetZone* neighbour = nullptr;
    float best = 0.0f;
    for (std::size_t i = 0; i < mZones.size(); ++i)
    {
        if (static_cast<int>(i) == index)
            continue;
        const auto& other = mZones[i];
        const bool beyond = delta > 0.0f ? other.from >= zone.to : other.to <= zone.from;
        const float distance = delta > 0.0f ? other.from - zone.to : zone.from - other.to;
        if (beyond && (!neighbour || distance < best))
        {
            neighbour = &other;
            best = distance;
        }
    }
    if (!neighbour)
    {
        consumed = true;
        return std::nullopt;
    }
    const float target = delta > 0.0f ? neighbour->valFrom : neighbour->valTo;
    // Adjoining zones can share a value. Leaving a magnet at 0.5 upwards into a range that starts
    // at 0.5 is no progress, so the caller gets the step.
    if (delta > 0.0f ? target > value : target < value)
    {
        consumed = true;
        return target;
    }
    return std::nullopt;
}

// In "{zval*100:1}" the expression is zval*100 and the precision 1. Without a readable number
// after the colon the precision is -1, and an unclosed brace ends the search with the rest kept as
// text.
std::optional<std::string> MagnetZones::ExpandTooltip(const std::string& text,
                                                      const std::map<std::string, double>& variables)
{
    std::string result = text;
    std::size_t start = result.find('{');
    while (start != std::string::npos)
    {
        const std::size_t close = result.find('}', start);
        if (close == std::string::npos)
            break;
        // The search may run past this placeholder, so a colon counts only when it comes before
        // the closing brace.
        const std::size_t colon = result.find(':', start);
        int precision = -1;
        std::size_t end = close;
        if (colon != std::string::npos && colon < close)
        {
            end = colon;
            const auto parsed =
                std::from_chars(result.data() + colon + 1, result.data() + close, precision);
            if (parsed.ec != std::errc())
                precision = -1;
        }
        double value = 0.0;
        try
        {
            value = ExpressionEvaluator::evaluate(std::string_view(result).substr(start + 1, end - start - 1),
                                                  variables);
        }
        catch (const std::exception&)
        {
            return std::nullopt;
        }
        const std::string shown = UIBuilderUtils::FloatToString(precision, static_cast<float>(value));
        result.replace(start, close - start + 1, shown);
        // Continues after the inserted text, so a result is not itself scanned for placeholders.
        start = result.find('{', start + shown.size());
    }
    return result;
}

}  // namespace Quarvin::JuceQuarvinLib::Sliders
