#pragma once
// The histogram's rules apart from its component: which bar a point is
// over, the value a height gives, what the line tool writes, the bars a
// restriction locks, the classic spectra, how a discrete parameter's index
// is rotated, and the grow animation's easing.

#include <vector>

namespace Quarvin::JuceQuarvinLib::Special::HistogramModel
{

// (n x clamp(x, 0, W)) / W in integers, at most n - 1; 0 without bars or width.
int BarAt(int x, int width, int bars);
// (H - clamp(y, 0, H)) / H: 1 at the top, 0 at the bottom.
float ValueAt(int y, int height);
// The bars from lo to hi on the straight line between their values.
std::vector<float> LineValues(float vlo, float vhi, int lo, int hi);
// Which bars a restriction locks: 1 even harmonics, 2 odd ones, 3 all but
// powers of two, 4 all but three times a power of two.
std::vector<bool> LockedBars(int restriction, int bars);

enum class Spectrum
{
    kReset,
    kSine,
    kSawtooth,
    kTriangle,
    kSquare,
    kTrianglePhases
};
std::vector<float> SpectrumValues(Spectrum spectrum, int bars);

// The value sent for a drawn value x of a parameter of c discrete values:
// its index rotated by half the range, within 0..1. Counts of 0 or less
// have no index: x itself.
float RotatedIndexValue(float x, int count);
// The value shown for a parameter value v of c discrete values (the
// rotation undone).
float ShownIndexValue(float v, int count);
// fmod(shift + x, 1), 1.0 where that is 0 and the bar stood above zero.
float Shifted(float x, float shift, bool aboveZero);

// The grow animation's easing at a step (10 steps to 1).
float Ease(int step);

}  // namespace Quarvin::JuceQuarvinLib::Special::HistogramModel
