#pragma once
// The parametric EQ screens' band model: fixed tables from normalized values
// to Hz, dB and Q, the logarithmic axis in pixels, one digital section per
// band at 44100 Hz, their magnitude, the curve samples and the grid labels.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects::ParamEq
{

// Far beyond any screen: margins, sizes and line loops built from these stay
// small and inside int.
constexpr int kMaxPointSize = 256;
constexpr int kMaxGridLines = 256;

enum class BandKind : int32_t { LowShelf, Peak, HighShelf };

struct Axis
{
    int lowest = 12;
    int highest = 20000;
    int left = 0, bottom = 0, right = 0, top = 0;
    int gainRange = 20;
    int width = 0, height = 0;

    // highest / lowest in whole numbers; at least 2 so the axis has a span.
    int Ratio() const;
    int PlotHeight() const { return height - bottom - top; }
};

struct Band
{
    BandKind kind = BandKind::Peak;
    float freqValue = 0.5f;
    float gainValue = 0.5f;
    float qValue = 0.0f;
    bool on = true;
    bool invertQ = false;
    float customLow = -1.0f;
    float customHigh = -1.0f;

    bool HasCustomRange() const { return customLow >= 0.0f && customLow < customHigh; }
};

struct Section
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// Index of f in the 11-point frequency table (-1 below 20 Hz).
int FrequencyTableIndex(float f);
float BandFrequency(const Band& band, const Axis& axis);
int FrequencyToX(double f, const Axis& axis);
inline int FreqValueToX(const Band& band, const Axis& axis) { return FrequencyToX(BandFrequency(band, axis), axis); }
float XToFreqValue(const Band& band, int x, const Axis& axis);
// dB, -20 .. +20; 0.5 is 0 dB.
float GainDb(float value);
float TableQ(float value);
float EffectiveQ(float tableQ, const Axis& axis);
Section DesignSection(const Band& band, const Axis& axis);
// Product of the sections of the bands that are on (1 when none is).
double Magnitude(const std::vector<Band>& bands, const std::vector<Section>& sections, double f);
inline double ResponseDb(double magnitude) { return -20.0 * std::log10(magnitude); }
float ResponseToY(float responseDb, const Axis& axis);
int CurveEndX(const Axis& axis);

struct Curve
{
    std::vector<float> xs;
    std::vector<float> ys;  // smoothed
    float startY = 0.0f;  // y at the lowest frequency
};
// The sampled curve before it becomes paths (see RebuildCurve's steps).
Curve SampleCurve(const std::vector<Band>& bands, const Axis& axis);

std::string FormatValue(double x);

}  // namespace Quarvin::JuceQuarvinLib::Effects::ParamEq
