#pragma once
// The multi-band EQ screen's maths: analogue shelf and peak magnitudes, the
// logarithmic columns from 10 Hz to 30 kHz with their grid lines, and the
// summed response in pixels.

#include <cstdint>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects::MultiBand
{

enum class BandType : int32_t { LowShelf = 0, HiShelf = 1, Peak = 2 };

inline constexpr float kLowest = 10.0f;
inline constexpr float kHighest = 30000.0f;
inline constexpr float kLogLowest = 1.0f;
inline constexpr float kLogSpan = 3.47712135f;
inline constexpr float kMinGain = -15.0f;
inline constexpr float kMaxGain = 15.0f;

// Linear magnitude of one band at f (F the band's frequency, G its gain in dB).
float BandMagnitude(BandType type, float f, float bandFreq, float gainDb, float q);

struct Columns
{
    std::vector<float> frequencies;
    std::vector<std::size_t> minor;  // every multiple of the current decade
    std::vector<std::size_t> major;  // 100 Hz, 1 kHz, 10 kHz
};
// One column per pixel of a screen width columns wide.
Columns BuildColumns(int columns);

// The product of magnitudes as a y in pixels: +15 dB at 0, -15 dB at height - 1.
float MagnitudeToY(float magnitude, int height);
// A band's point: x on the column axis, y by its gain; neither clamped to the screen.
int PointX(float bandFreq, int width);
int PointY(float gainDb, int height);

}  // namespace Quarvin::JuceQuarvinLib::Effects::MultiBand
