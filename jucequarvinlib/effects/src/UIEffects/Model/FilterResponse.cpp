/*
 * Computes the decibel curves of a comb filter and a multi-mode filter. A type name becomes a
 * number through TypeFromName, ApplyType turns that into family and slope in the state, and
 * MultiModeResponse reads the state to pick its formula. SampleFrequencies makes a logarithmic
 * frequency list of the kind both response functions take.
 */
#include "UIEffects/Model/FilterResponse.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects::Filters
{
namespace
{
struct TypeRow
{
    const char* name;
    int32_t family;
    int32_t slope;  // -1: unchanged
};
// The position of a row is its type number. ApplyType and MultiModeResponse test those numbers
// directly (0, 4, 1 .. 10), so reordering or inserting rows breaks them.
constexpr std::array<TypeRow, 14> kTypes{{{"eLP6", 3, -1},
                                          {"eLP12", 0, 0},
                                          {"eLP24", 0, 1},
                                          {"eLP36", 0, 2},
                                          {"eHP6", 3, -1},
                                          {"eHP12", 1, 0},
                                          {"eHP24", 1, 1},
                                          {"eHP36", 1, 2},
                                          {"eBP12", 2, 0},
                                          {"eBP24", 2, 1},
                                          {"eBP36", 2, 2},
                                          {"eNotch12", 3, 0},
                                          {"eNotch24", 3, 1},
                                          {"eNotch36", 3, 2}}};
}  // namespace

int32_t TypeFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kTypes.size(); ++i)
        if (name == kTypes[i].name)
            return static_cast<int32_t>(i);
    return -1;
}

void ApplyType(MultiModeState& state, int32_t type)
{
    state.type = type;
    state.family = type >= 1 && type <= 10 ? kTypes[static_cast<std::size_t>(type)].family : 3;
    // eLP6 and eHP6 have no slope of their own and an unknown type has no row, so the earlier
    // slope stays in the state.
    if (type >= 1 && type <= 13 && kTypes[static_cast<std::size_t>(type)].slope >= 0)
        state.slope = kTypes[static_cast<std::size_t>(type)].slope;
}

float QFromPosition(float p)
{
    p = std::isfinite(p) ? std::clamp(p, 0.0f, 1.0f) : 0.0f;
    // Covers 0.1 .. 15 with most of the travel on low values: the middle position gives about
    // 1.23.
    return 0.1f + 14.9f * (std::exp(5.0f * p) - 1.0f) / (std::exp(5.0f) - 1.0f);
}

void CombResponse(float combHz, float gain, bool feedForward, const std::vector<float>& freqs,
                  std::vector<float>& out)
{
    out.resize(freqs.size());
    for (std::size_t i = 0; i < freqs.size(); ++i)
    {
        // A comb frequency of 0 or less has no teeth: flat.
        if (!(combHz > 0.0f))
        {
            out[i] = 0.0f;
            continue;
        }
        // For a positive gain both forms peak at multiples of combHz, where c is 1: gain 0.5 gives
        // about +3.5 dB fed forward and +6 dB fed back.
        const float c = std::cos(6.2831855f * freqs[i] / combHz);
        out[i] = feedForward ? 10.0f * std::log10(1.0f + gain * gain + 2.0f * gain * c)
                             : 10.0f * std::log10(1.0f / (1.0f + gain * gain - 2.0f * gain * c));
    }
}

void MultiModeResponse(const MultiModeState& state, float cutoff, float q, const std::vector<float>& freqs,
                       std::vector<float>& out)
{
    out.resize(freqs.size());
    // A cascade of equal second-order stages multiplies the dB value, so one, two or three stages
    // use 10, 20 or 30.
    const float m = state.slope == 1 ? 20.0f : state.slope == 2 ? 30.0f : 10.0f;
    const float k = q != 0.0f ? 1.0f / (q * q) : 0.0f;
    for (std::size_t i = 0; i < freqs.size(); ++i)
    {
        const float x = cutoff > 0.0f ? freqs[i] / cutoff : 0.0f;
        const float u = x * x;
        // Types 0 and 4 are first-order, about -3 dB at the cutoff, and ignore q, slope and
        // family.
        if (state.type == 0)
        {
            out[i] = 10.0f * std::log10(1.0f / (1.0f + u));
            continue;
        }
        if (state.type == 4)
        {
            out[i] = 10.0f * std::log10(u / (1.0f + u));
            continue;
        }
        // At the cutoff u is 1 and d is just k, so a low or high pass there gives q squared: q = 2
        // is about +6 dB per stage.
        const float d = (1.0f - u) * (1.0f - u) + u * k;
        switch (static_cast<Family>(state.family))
        {
        case Family::HighPass: out[i] = m * std::log10(u * u / d); break;
        case Family::BandPass: out[i] = m * std::log10(u / (d * q)); break;
        case Family::Notch: out[i] = m * std::log10((u - 1.0f) * (u - 1.0f) / d); break;
        default: out[i] = m * std::log10(1.0f / d); break;
        }
    }
}

std::vector<float> SampleFrequencies(int units)
{
    std::vector<float> freqs(static_cast<std::size_t>(std::max(units, 0)));
    for (int i = 0; i < units; ++i)
    {
        const float t = std::min(static_cast<float>(i) / static_cast<float>(units), 1.0f);
        // This is 10^(3t + log10 20), as 3.321928 is log2(10): three decades up from 20 Hz. With
        // 300 units, entry 100 is about 200 Hz. The clamp catches rounding at the ends.
        freqs[static_cast<std::size_t>(i)] =
            std::clamp(std::exp2((t * 3.0f + 1.30103004f) * 3.321928f), 20.0f, 20000.0f);
    }
    return freqs;
}

}  // namespace Quarvin::JuceQuarvinLib::Effects::Filters
