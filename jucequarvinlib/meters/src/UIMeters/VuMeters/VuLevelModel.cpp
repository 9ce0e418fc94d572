/*
 * Turns amplitudes and parameter positions into meter fractions, moves level and peak towards a
 * target tick by tick, and writes the peak as text. Both step functions read the same target but
 * keep separate state, so neither depends on the other having run.
 */
#include "UIMeters/VuMeters/VuLevelModel.h"

#include "math/mapping/PotardMapping.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Meters
{

float MapPpm(float amplitude)
{
    // About -70 dB. The negated test sends not a number to 0 as well.
    if (!(amplitude > 0.00031622776f))
        return 0.0f;
    // This is dB / 20, and neighbouring pieces meet without a jump: amplitude 0.01 gives -2, and
    // both 0.15 * -2 + 0.45 and 0.3 * -2 + 0.75 are 0.15.
    const float db10 = std::log10(amplitude);
    if (amplitude <= 0.001f)
        return 0.1f * db10 + 0.35f;
    if (amplitude <= 0.0031622776f)
        return 0.05f * db10 + 0.2f;
    if (amplitude <= 0.01f)
        return 0.15f * db10 + 0.45f;
    if (amplitude <= 0.031622775f)
        return 0.3f * db10 + 0.75f;
    if (amplitude <= 0.1f)
        return 0.4f * db10 + 0.9f;
    // Infinity stays finite so that pixel positions can be taken from it.
    return std::min(0.5f * db10 + 1.0f, 1.0e6f);
}

float MapParamScale(float position, const MappingTools::PotardMappingVariant& mapping)
{
    const float range = mapping.mMax - mapping.mMin;
    if (!(std::fabs(range) > 0.0f) || !std::isfinite(position))
        return 0.0f;
    const float plain = mapping.PositionToValue(position);
    const float result = (plain - mapping.mMin) / range;
    return std::isfinite(result) ? result : 0.0f;
}

bool MovesAPixel(float from, float to, int length)
{
    const auto pixel = [length](float v) {
        return std::isfinite(v) ? static_cast<int>(std::clamp(v, 0.0f, 1.0f) * static_cast<float>(length)) : 0;
    };
    return pixel(from) != pixel(to);
}

int MsToTicks(double ms)
{
    // 0.025 is 1 / 40 and must agree with kVuTickMs: 100 ms gives 2.5, hence 2 ticks.
    const double ticks = ms * 0.025;
    if (!(ticks > 0.0))
        return 0;
    return ticks >= 1.0e9 ? 1000000000 : static_cast<int>(ticks);
}

void VuBallistics::StepLevel()
{
    if (level > target && releaseTicks > 0)
        level = std::max(std::min(level - 1.0f / static_cast<float>(releaseTicks), 1.0f), target);
    else
        level = target;
}

void VuBallistics::StepPeak()
{
    if (!peakEnabled)
        return;
    if (peak > target)
    {
        if (holdCounter > 0)
            --holdCounter;
        else if (peakReleaseTicks > 0)
            peak = std::max(std::min(peak - 1.0f / static_cast<float>(peakReleaseTicks), 1.0f), target);
        else
            peak = target;
    }
    else
    {
        // An equal target also lands here and restarts the hold.
        peak = target;
        holdCounter = peakHoldTicks;
    }
}

std::string PeakText(float value, bool withUnit)
{
    if (!(value != 0.0f) || std::isnan(value))
        return "-inf";
    if (value == 1.0f)
        return "CLIP";
    // Negative values give not a number here and end as "-inf" below; 0.5 gives "-6.0".
    const double db = 20.0 * std::log10(static_cast<double>(value));
    // Below the meters' floor the meter shows nothing: neither does the text.
    if (!std::isfinite(db) || db < kPeakTextFloorDb)
        return "-inf";
    char buffer[48];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), db, std::chars_format::fixed, 1);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    if (withUnit)
        text += " dB";
    text += '\n';
    return text;
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
