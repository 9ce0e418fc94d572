/*
 * Computes the size that a corner drag gives, without touching a component. LimitsForDrag prepares
 * the limits, SizeForDrag applies them and the aspect ratio to the start size plus the drag, and
 * NearestScaleForDrag picks an entry from a list of scales instead. The functions share no state;
 * what carries over from before comes in as an argument.
 */
#include "UIControls/Layout/CornerModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quarvin::JuceQuarvinLib::CornerModel
{

namespace
{

int TruncToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

EMode ModeFromText(const char* text)
{
    // The match is case-sensitive and unknown text gives kFree.
    if (std::strcmp(text, "uniform") == 0)
        return EMode::kUniform;
    if (std::strcmp(text, "vertical") == 0)
        return EMode::kVertical;
    if (std::strcmp(text, "horizontal") == 0)
        return EMode::kHorizontal;
    return EMode::kFree;
}

SSizeLimits LimitsForDrag(int minWidth, int minHeight, int maxHeight, float scale, int room, double ratio,
                          SSizeLimits previous)
{
    // Only maxWidth survives from previous; it is neither scaled nor capped here.
    SSizeLimits limits = previous;
    limits.ratio = ratio;
    limits.minWidth = TruncToInt(static_cast<double>(minWidth) * scale);
    limits.minHeight = std::min(room, TruncToInt(static_cast<double>(minHeight) * scale));
    limits.maxHeight = std::min(room, TruncToInt(static_cast<double>(maxHeight) * scale));
    return limits;
}

SSize SizeForDrag(EMode mode, const SSizeLimits& limits, SSize start, SSize current, int dx, int dy)
{
    if (mode == EMode::kVertical)
        dx = 0;
    if (mode == EMode::kHorizontal)
        dy = 0;
    const auto limit = [](int64_t value, int low, int high) {
        // The lower limit is applied last and so wins when low exceeds high, a case std::clamp
        // does not allow.
        return static_cast<int>(std::max<int64_t>(std::min<int64_t>(value, high), low));
    };
    int width = limit(static_cast<int64_t>(start.width) + dx, limits.minWidth, limits.maxWidth);
    int height = limit(static_cast<int64_t>(start.height) + dy, limits.minHeight, limits.maxHeight);
    const double r = limits.ratio;
    if (width > 0 && height > 0 && r > 0.0)
    {
        // Height leads when the drag made the shape narrower than the current one. With ratio 2
        // and 200x100 as start and current size, dy 50 gives 200x150 and then 300x150, while dx 50
        // gives 250x100 and then 250x125.
        const bool widthLeads = current.height > 0 && std::abs(static_cast<double>(current.width) / current.height) >
                                                           std::abs(static_cast<double>(width) / height);
        if (widthLeads)
        {
            width = TruncToInt(height * r);
            if (width < limits.minWidth || width > limits.maxWidth)
            {
                width = std::clamp(width, limits.minWidth, std::max(limits.minWidth, limits.maxWidth));
                height = TruncToInt(width / r + 0.5);
            }
        }
        else
        {
            height = TruncToInt(width / r);
            if (height < limits.minHeight || height > limits.maxHeight)
            {
                height = std::clamp(height, std::min(limits.minHeight, limits.maxHeight), limits.maxHeight);
                width = TruncToInt(r * height + 0.5);
            }
        }
    }
    return {width, height};
}

int NearestScaleForDrag(const std::vector<double>& scales, double startScale, SSize start, int dx, int dy)
{
    if (scales.empty() || start.width <= 0 || start.height <= 0 || !std::isfinite(startScale) || startScale <= 0.0)
        return -1;
    const double byWidth = static_cast<double>(dx) / start.width;
    const double byHeight = static_cast<double>(dy) / start.height;
    // At scale 1.0 and size 400x200, a drag of (100, 20) moves 0.25 against 0.1, so 1.25 is
    // wanted; of the scales 1.0 and 1.5 the first wins, as a tie keeps the earlier index.
    const double wanted = startScale * (1.0 + (std::abs(byWidth) >= std::abs(byHeight) ? byWidth : byHeight));
    int nearest = -1;
    for (std::size_t i = 0; i < scales.size(); ++i)
        if (std::isfinite(scales[i]) &&
            (nearest < 0 || std::abs(scales[i] - wanted) < std::abs(scales[static_cast<std::size_t>(nearest)] - wanted)))
            nearest = static_cast<int>(i);
    return nearest;
}

}  // namespace Quarvin::JuceQuarvinLib::CornerModel
