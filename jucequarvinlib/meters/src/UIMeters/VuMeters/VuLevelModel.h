#pragma once
// The level meters' maths without a component: value scales, millisecond to
// tick conversion, the 40 ms ballistics of level and peak, and the peak text.

#include <string>

namespace Quarvin::MappingTools
{
class PotardMappingVariant;
}

namespace Quarvin::JuceQuarvinLib::Meters
{

enum class VuScale
{
    kPpm = 0,
    kParam = 1,
};

constexpr int kVuTickMs = 40;

// Peak-programme scale: piecewise linear in dB, -70 dB -> 0, -20 dB -> 0.5,
// 0 dB -> 1 (above 0 dB gives more than 1). Not a number and below -70 dB
// give 0.
float MapPpm(float amplitude);
// The parameter's own range: (plain - min) / (max - min) of the position;
// 0 when the range is empty.
float MapParamScale(float position, const MappingTools::PotardMappingVariant& mapping);
// Milliseconds to whole 40 ms ticks, truncated; negative or not a number
// gives 0, huge values are capped.
int MsToTicks(double ms);

// Whether a bar or peak cursor over that many pixels moves between the two
// levels: it is drawn in whole pixels, limited to 0..1; not a number draws
// as 0.
bool MovesAPixel(float from, float to, int length);

// Level and peak as the meters step them every tick.
struct VuBallistics
{
    int releaseTicks = 0;
    int peakHoldTicks = 0;
    int peakReleaseTicks = 0;
    bool peakEnabled = false;

    float target = 0.0f;
    float level = 0.0f;
    float peak = 0.0f;
    int holdCounter = 0;

    // A linear fall of 1/releaseTicks per tick; rises are immediate.
    void StepLevel();
    // Holds peakHoldTicks after the target last reached it, then falls.
    void StepPeak();
    bool NeedsTimer() const { return releaseTicks > 0 || peakEnabled; }
    // Level, peak and hold alike: the meter is at rest for this target.
    bool SameState(const VuBallistics& other) const
    {
        return level == other.level && peak == other.peak && holdCounter == other.holdCounter &&
               target == other.target;
    }
};

// Clipping as the clip light and the peak text count it.
constexpr float kClipThreshold = 0.999f;
// "-inf", "CLIP" or the level in dB with one decimal, then " dB" when asked,
// then a newline.
// Below kPeakTextFloorDb, the meters' floor, the text is "-inf".
inline constexpr double kPeakTextFloorDb = -70.0;
std::string PeakText(float value, bool withUnit);

}  // namespace Quarvin::JuceQuarvinLib::Meters
