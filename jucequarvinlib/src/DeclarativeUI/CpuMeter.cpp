/*
 * Shows the bound parameter, a fraction such as 0.42, as whole percent text on a flat background.
 */
#include "DeclarativeUI/CpuMeter.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

void CpuMeter::UpdateViewFromModel(uint32_t)
{
    const float value = GetParameterController(kNoParam)->GetValue() * 100.0f;
    // Engine values are outside input: no conversion of NaN or out-of-range values.
    const int32_t percentage = std::isfinite(value) && std::fabs(value) < 2.0e9f ? static_cast<int32_t>(value) : 0;
    // The cast drops decimals, so 0.421 and 0.429 both give 42 and cause no second text change or
    // repaint.
    if (percentage == mShownPercentage)
        return;
    mShownPercentage = percentage;
    SetText(std::to_string(percentage) + "%");
    repaint();
}

void CpuMeter::PaintSmartComponent(juce::Graphics& g)
{
    g.setColour(mBackgroundColour);
    g.fillRect(getLocalBounds());
    if (mBorder)
        DrawOutline(g, mBorderColour, GetEffectiveBorderThickness(), 0.0f, 0.0f, 0.0f, 0.0f);
    DrawText(g, false);
}

}  // namespace Quarvin::JuceQuarvinLib
