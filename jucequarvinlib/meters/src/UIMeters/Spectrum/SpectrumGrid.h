#pragma once
// The frequency grid and dB lines of a spectrum display, without a
// component: x positions in pixel columns from the left, labels as shown.

#include <cstddef>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Meters
{

// Base-2 logarithm from the float's exponent and a cubic in its mantissa
// (about 0.01 off at worst): the log axis is computed for every column.
float FastLog2(float value);

struct SpectrumGrid
{
    struct Minor
    {
        float x = 0.0f;
        int shorten = 0;  // 1: the line leaves the label band free
    };
    struct Major
    {
        float x = 0.0f;
        std::string label;
    };
    std::vector<Minor> minor;
    std::vector<Major> major;

    // Lines only inside [fmin, fmax]; nothing for fewer than two columns.
    static SpectrumGrid Build(bool logAxis, float fmin, float fmax, std::size_t columns);
    static std::string FrequencyLabel(float hz);
};

// The dB range the labels and lines use: an empty automatic range shows
// -180 .. -220 dB, otherwise the range clamped to 36 .. -280 dB.
struct SpectrumDbRange
{
    float top = 0.0f;
    float bottom = 0.0f;
    static SpectrumDbRange Displayed(float minDb, float maxDb);
    // Multiples of the interval from the top's down to above the bottom;
    // an interval below 1 gives none.
    std::vector<int> LineValues(int interval) const;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
