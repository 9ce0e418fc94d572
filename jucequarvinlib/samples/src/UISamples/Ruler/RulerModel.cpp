/*
 * Does the ruler's arithmetic without drawing or keeping state. MakeTicks turns the window into
 * pixels per unit, has ChooseTickSteps pick the spacing and places the ticks, while DragZoom
 * returns a new window for the caller to store.
 */
#include "UISamples/Ruler/RulerModel.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdlib>

namespace Quarvin::JuceQuarvinLib::Samples
{

STickSteps ChooseTickSteps(double labelWidth, double pixelsPerUnit)
{
    struct Row
    {
        double factor, tick, label;
    };
    static constexpr Row kRows[] = {{0.25, 0.125, 0.25}, {0.5, 0.25, 0.5}, {1, 0.5, 1},     {2, 1, 5},
                                    {10, 5, 10},         {20, 10, 20},     {40, 20, 100},   {200, 100, 500},
                                    {1000, 500, 1000},   {2000, 1000, 1000}};
    // The first row whose label spacing has room wins, so rows must stay in ascending order. A 40
    // pixel label at 30 pixels per unit passes 7.5, 15 and 30, then fits 60: tick 1, label 5.
    for (const auto& row : kRows)
        if (labelWidth < row.factor * pixelsPerUnit)
            return {row.tick, row.label};
    return {1, 1};
}

std::vector<STick> MakeTicks(const SZoomWindow& window, double maxValue, double width, double labelWidth)
{
    std::vector<STick> ticks;
    const double span = window.Width() * maxValue;
    // Negated comparisons also reject NaN.
    if (!(span > 0.0) || !std::isfinite(span) || !(width > 0.0) || !std::isfinite(width))
        return ticks;
    const double perUnit = width / span;
    const STickSteps steps = ChooseTickSteps(labelWidth, perUnit);
    const double lo = window.start * maxValue;
    const double hi = window.end * maxValue;
    const bool everyTick = steps.tick * perUnit >= labelWidth;
    const double first = std::floor(lo);
    const double last = std::ceil(hi);
    // Counting steps rather than adding keeps quarter values exact.
    const double count = (last - first) / steps.tick;
    // Caps the loop for huge ranges.
    if (!(count < 100000.0))
        return ticks;
    for (long k = 0; first + double(k) * steps.tick <= last; ++k)
    {
        const double t = first + double(k) * steps.tick;
        if (t < lo || t > hi)
            continue;
        STick tick;
        tick.value = t;
        tick.x = (t - lo) * perUnit;
        if (everyTick)
            tick.labelled = true;
        else
        {
            // The tolerance absorbs rounding in the division.
            const double q = t / steps.label;
            tick.labelled = std::abs(q - std::round(q)) < 1e-9;
        }
        tick.full = tick.labelled;
        ticks.push_back(tick);
    }
    return ticks;
}

int LabelLeft(double x, int labelWidth)
{
    const double left = x - double(labelWidth / 2);
    if (!std::isfinite(left))
        return 0;
    // The clamp keeps the value within int range before the cast.
    return int(std::clamp(left, -1.0e9, 1.0e9));
}

std::string TickLabel(double value)
{
    char buffer[64];
    int precision = 3;
    if (value == std::floor(value))
        precision = 0;
    else if (value * 4.0 == std::floor(value * 4.0))
        precision = 2;
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr).substr(0, 15);
}

std::optional<SZoomWindow> DragZoom(const SZoomWindow& window, int dx, int dy, double width, double anchor,
                                    double shortest)
{
    if (std::abs(dx) > std::abs(dy))
    {
        if (!(width > 0.0))
            return std::nullopt;
        double shift = double(dx) * window.Width() / width;
        // Panning stops at the edges with the width kept: 0.2..0.6 shifted by 0.5 is cut to 0.4
        // and gives 0.6..1.0.
        shift = std::min(shift, 1.0 - window.end);
        shift = std::max(shift, -window.start);
        return SZoomWindow{window.start + shift, window.end + shift};
    }
    const double factor = 1.0 + 0.01 * double(dy);
    if (factor <= 0.0)
        return std::nullopt;
    const double a = std::clamp(anchor, 0.0, 1.0);
    const double w = window.Width();
    // The anchor point stays put while both sides shrink or grow: 0.2..0.6 with anchor 0.5 and dy
    // 100 has factor 2 and becomes 0.3..0.5, unless shortest asks for more.
    const double centre = window.start + w * a;
    SZoomWindow next;
    next.start = std::max(0.0, centre - std::max(shortest * a, w * a / factor));
    next.end = std::min(1.0, centre + std::max(shortest * (1.0 - a), (window.end - centre) / factor));
    return next;
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
