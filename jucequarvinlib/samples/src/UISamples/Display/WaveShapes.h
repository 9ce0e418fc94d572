#pragma once
// One period of the oscillator shapes that the waveform display draws, as
// pure functions: the samples per pixel column and their pixel rows.

#include <vector>

namespace Quarvin::JuceQuarvinLib::Samples::WaveShapes
{

enum Shape : int
{
    kSine = 0,
    kTriangle = 1,
    kRisingSaw = 2,
    kFallingSaw = 3,
    kSquare = 4,
};

// The shape of a normalised parameter value: value x 4 truncated (1.25 and
// above, negatives and NaN give a shape outside 0..4, which draws nothing).
int ShapeOfValue(float value);
bool IsDrawable(int shape);
// width samples of one period, column i at t = i / width, shifted by phase.
std::vector<float> Samples(int shape, float phase, bool centered, int width);
// The larger of 1 and the greatest magnitude.
float Peak(const std::vector<float>& samples);
// The pixel row of a sample: +1 five pixels above the bottom, -1 five below the top.
float Row(float value, int height, float peak);

}  // namespace Quarvin::JuceQuarvinLib::Samples::WaveShapes
