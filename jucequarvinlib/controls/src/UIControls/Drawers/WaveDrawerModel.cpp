/*
 * Converts between slider values, mouse positions and pixels for the wave drawer, without any
 * state. BaseX spaces the row, SliderBounds places a slider for its value, and NearestSlider
 * inverts the horizontal part for the mouse. Both use the same 0.015 shift to the right, which
 * must stay equal or clicks would miss the drawn edges.
 */
#include "UIControls/Drawers/WaveDrawerModel.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::WaveDrawerModel
{

namespace
{
// Casting a non-finite or too large double to int is undefined, so the value is limited first.
int ClampedInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -1.0e9, 1.0e9));
}
}  // namespace

int ParseCount(const std::string& text)
{
    return static_cast<int>(std::clamp<int64_t>(ReadLeadingInteger(text), std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// With 4 sliders in a width of 200, index 3 starts at 147.
int BaseX(int index, int width, int count)
{
    if (count <= 0)
        return 0;
    return static_cast<int>(std::roundf(float(index) * 0.98f * float(width) / float(count)));
}

int NearestSlider(const std::vector<int>& baseX, int referenceWidth, int width, int height,
                                     float mx, float my)
{
    if (baseX.empty())
        return 0;
    const float depth = height > 0 ? my * 0.015f / float(height) : 0.0f;
    // The mouse is brought into reference units: x = 300 in a width of 400 becomes 150 for a
    // reference width of 200.
    const float m = width > 0 ? float(referenceWidth) * mx / float(width) : 0.0f;
    int best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < baseX.size(); ++i)
    {
        const float edge = float(ClampedInt(double(baseX[i]) * double(depth + 1.0f)));
        const float distance = std::fabs(m - edge);
        // The strict comparison lets the lower index win a tie.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return std::clamp(best, 0, static_cast<int>(baseX.size()) - 1);
}

juce::Rectangle<int> SliderBounds(int baseX, float value, int width, int height,
                                                     int referenceWidth, juce::Point<int> sliderSize)
{
    // t is 0 at value 1 and 1 at value 0. At t = 1 a base of 147 moves to 149.
    const float t = 1.0f - (std::isfinite(value) ? value : 0.5f);
    const int x = ClampedInt(double(baseX) * (1.0 + 0.015 * double(t)));
    // The transform scales y later, so the height is divided by that scale here. Height 100 at
    // twice the reference width counts as 50; a slider 10 high at value 0.5 then gets y = 20.
    const double unscaledHeight = width > 0 ? double(height) * double(referenceWidth) / double(width) : double(height);
    const int y = ClampedInt((unscaledHeight - double(sliderSize.y)) * double(t));
    return {x, y, sliderSize.x, sliderSize.y};
}

}  // namespace Quarvin::JuceQuarvinLib::WaveDrawerModel
