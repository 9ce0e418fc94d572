#pragma once
// The EQ spectrum's own response curves, in dB per display column: a low
// shelf, bell and high shelf, or a low pass and high pass, as second-order
// analogue prototypes in single precision. Also the spectrum's axis
// helpers: the fast logarithm, frequency to column, the dB labels and the
// handle rules.

#include <cstdint>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

// Band values in their own units; the curves are plain normalized values.
struct EqBands
{
    float lowFreq = 100.0f, lowGain = 0.0f, lowCurve = 0.0f;
    float bellFreq = 1000.0f, bellGain = 0.0f, bellQ = 1.0f;
    float highFreq = 10000.0f, highGain = 0.0f, highCurve = 0.0f;
};

struct FilterBands
{
    float lowPassFreq = 20000.0f, lowPassRes = 0.0f;
    float highPassFreq = 20.0f, highPassRes = 0.0f;
    bool lowPassOn = false;
    bool highPassOn = false;
};

// (e^(a n) - 1) / (e^a - 1) onto [lo, hi], n clamped to [0, 1].
float FixedExponential(float n, float order, float lo, float hi);
// The bell's Q from its normalized value: 0.1 .. 12, order 5.
float BellQFromNormalized(float n);
// A filter resonance from its normalized value: 0 .. 1, order -2.26.
float ResonanceFromNormalized(float n);

// One value per frequency (the column edge frequencies); out is resized.
void ComputeEqResponse(const EqBands& bands, const std::vector<float>& freqs, std::vector<float>& out);
void ComputeFilterResponse(const FilterBands& bands, const std::vector<float>& freqs, std::vector<float>& out);

// log2 of v = 2^e (1 + m) by the cubic in m; log10 = 0.30103 log2.
float FastLog2(float v);
inline float FastLog10(float v) { return 0.30103f * FastLog2(v); }

// Column of a frequency on the spectrum's axis of columns columns.
float FrequencyToColumn(float f, float fmin, float fmax, int columns, bool logarithmic);

// The dB values labelled at the right edge, top first: multiples of interval
// below the integer top and above the integer bottom, top itself left out.
std::vector<int> DbLabelValues(float maxDb, float minDb, int interval);

// A handle at (hx, hy) (y up from the bottom) is hit by the mouse at
// (mx, my) (y down) when strictly closer than 20 scale.
bool HandleHit(float hx, float hy, float height, float mx, float my, float scale);

}  // namespace Quarvin::JuceQuarvinLib::Effects
