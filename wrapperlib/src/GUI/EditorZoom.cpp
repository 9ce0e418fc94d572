/*
 * Turns a list of named resolutions into zoom scales and converts sizes between interface units
 * and pixels. ScaleOf is the filter behind both Steps and UnitSize, so a name that is no
 * percentage or is out of range counts for neither. FitScale yields a free scale within the range
 * of the steps; Nearest or AtScale maps such a scale back to a listed step. The pointers they
 * return point into the caller's vector and last only as long as its elements stay in place.
 */
#include "GUI/EditorZoom.h"

#include "DeclarativeUI/UIBuilder.h"
#include "math/SaturatingCast.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::WrapperLib::EditorZoom
{

namespace
{
bool ScaleOf(const JuceQuarvinLib::Resolution& resolution, float& scale)
{
    int percent = 0;
    if (!JuceQuarvinLib::DeclarativeUI::UIBuilder::ReadPercentage(resolution.name, percent))
        return false;
    // "75%" gives 0.75; the range test comes after the write, so scale is meaningful only when the
    // result is true.
    scale = static_cast<float>(percent) / 100.0f;
    return scale >= kMinScale && scale <= kMaxScale;
}
}  // namespace

std::vector<Step> Steps(const std::vector<JuceQuarvinLib::Resolution>& resolutions)
{
    std::vector<Step> steps;
    for (const auto& resolution : resolutions)
        if (float scale = 0.0f; ScaleOf(resolution, scale))
            steps.push_back({resolution.name, scale});
    return steps;
}

bool UnitSize(const std::vector<JuceQuarvinLib::Resolution>& resolutions, int& width, int& height)
{
    for (const auto& resolution : resolutions)
    {
        float scale = 0.0f;
        if (!ScaleOf(resolution, scale) || resolution.width <= 0 || resolution.height <= 0)
            continue;
        // The listed size is divided by its own scale: 950 wide at 125% becomes 950 * 0.8 = 760
        // units.
        width = Scaled(resolution.width, 1.0f / scale);
        height = Scaled(resolution.height, 1.0f / scale);
        return width > 0 && height > 0;
    }
    return false;
}

float FitScale(int areaWidth, int areaHeight, int unitWidth, int unitHeight, const std::vector<Step>& steps)
{
    float low = kMinScale, high = kMaxScale;
    if (!steps.empty())
    {
        const auto [min, max] = std::minmax_element(steps.begin(), steps.end(),
                                                    [](const Step& a, const Step& b) { return a.scale < b.scale; });
        low = min->scale;
        high = max->scale;
    }
    if (unitWidth <= 0 || unitHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return low;
    // The tighter direction decides: 1000 x 800 units in a 1500 x 600 area give 1.5 and 0.75, so
    // 0.75.
    const float fit = std::min(static_cast<float>(areaWidth) / static_cast<float>(unitWidth),
                               static_cast<float>(areaHeight) / static_cast<float>(unitHeight));
    return std::clamp(fit, low, high);
}

const Step* Nearest(const std::vector<Step>& steps, float scale)
{
    const Step* best = nullptr;
    // The strict comparison keeps the earlier step on a tie: 0.875 between 0.75 and 1.0 picks
    // whichever is listed first.
    for (const auto& step : steps)
        if (best == nullptr || std::fabs(step.scale - scale) < std::fabs(best->scale - scale))
            best = &step;
    return best;
}

const Step* AtScale(const std::vector<Step>& steps, float scale)
{
    const Step* nearest = Nearest(steps, scale);
    return nearest != nullptr && std::fabs(nearest->scale - scale) <= 0.005f * nearest->scale ? nearest : nullptr;
}

int Scaled(int units, float scale)
{
    return SaturatingCast<int>(std::round(static_cast<double>(units) * static_cast<double>(scale)));
}

int Units(int pixels, float scale)
{
    // Written as a negation so that NaN is caught along with zero and negative scales.
    if (!(scale > 0.0f))
        return pixels;
    // A hair of tolerance: 950 pixels at 1.25 hold 760 units, not 759.
    return SaturatingCast<int>(std::floor(static_cast<double>(pixels) / static_cast<double>(scale) + 1e-3));
}

}  // namespace Quarvin::WrapperLib::EditorZoom
