/*
 * Turns a list of waveforms and a few control values into one period of an LFO curve, one value
 * per column. BuildTables samples the waveforms; ComputeShape then picks two neighbouring list
 * entries, warps the read position for phase and symmetry, blends the two table reads and
 * optionally smooths the result. Table slots, names and Waveform values share one order and must
 * be changed together.
 */
#include "UIEffects/Model/LfoShapeModel.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects::Lfo
{
namespace
{
constexpr std::array<std::string_view, kWaveformCount> kNames{"Sine", "Triangle", "Square",
                                                             "SampleAndHold", "Saw", "Ramp"};
constexpr float kPi = 3.14159265358979f;

bool IsSmooth(Waveform w) { return w == Waveform::Sine || w == Waveform::Triangle; }

float ReadWrapped(const std::vector<float>& table, int k, float g)
{
    // The double modulo also brings a negative k into range, and the last entry interpolates
    // towards the first, so the period closes. The table must not be empty, since n is the
    // divisor.
    const int n = static_cast<int>(table.size());
    const int i0 = ((k % n) + n) % n;
    const int i1 = (i0 + 1) % n;
    return table[static_cast<std::size_t>(i0)] +
           (table[static_cast<std::size_t>(i1)] - table[static_cast<std::size_t>(i0)]) * g;
}
}  // namespace

int WaveformFromName(std::string_view name)
{
    for (int i = 0; i < kWaveformCount; ++i)
        if (kNames[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

Tables BuildTables(int points)
{
    Tables tables;
    if (points <= 0)
        return tables;
    for (auto& t : tables)
        t.resize(static_cast<std::size_t>(points));
    float p = 0.0f;
    const float step = 1.0f / static_cast<float>(points);
    for (int i = 0; i < points; ++i)
    {
        const auto at = static_cast<std::size_t>(i);
        // Sine and triangle start at their lowest point, so MorphOffset's shift of 0.5 moves the
        // start to the rising zero crossing.
        tables[0][at] = std::sin(2.0f * kPi * p - kPi / 2.0f);
        tables[1][at] = p <= 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        tables[2][at] = p <= 0.5f ? 1.0f : -1.0f;
        tables[3][at] = tables[2][at];
        tables[4][at] = 1.0f - 2.0f * p;
        tables[5][at] = 2.0f * p - 1.0f;
        // Repeated adding can drift past 1, so the position is capped.
        p = std::min(p + step, 1.0f);
    }
    return tables;
}

float MorphOffset(Waveform current, Waveform next, float f)
{
    const bool s = IsSmooth(current), t = IsSmooth(next);
    if (s == t)
        return 0.5f;
    if (f < 0.5f)
    {
        // For Sine to Square at f 0.25 this gives 0.5 / 1.5, about 0.33; Square to Sine gives
        // 0.25.
        if (static_cast<int>(current) < static_cast<int>(next))
            return (1.0f - 2.0f * f) / (2.0f * (1.0f - f));
        return f;
    }
    return s ? 0.5f : 0.0f;
}

ShapeResult ComputeShape(const Tables& tables, const std::vector<Waveform>& list, const ShapeInput& input)
{
    ShapeResult out;
    const int n = static_cast<int>(tables[0].size());
    out.values.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    if (n <= 0 || list.empty())
        return out;
    const float position = std::isfinite(input.shapePosition)
                               ? std::clamp(input.shapePosition, 0.0f, static_cast<float>(list.size() - 1))
                               : 0.0f;
    const std::size_t index = static_cast<std::size_t>(position);
    const float f = position - static_cast<float>(index);
    const Waveform current = list[index];
    // At the end of the list f is 0 and next falls back to the last entry, so there is no read
    // past the list.
    const Waveform next = list[std::min(index + 1, list.size() - 1)];
    const float nf = static_cast<float>(n);
    const float symmetry = std::isfinite(input.symmetry) ? std::clamp(input.symmetry, 0.0f, 1.0f) : 0.5f;
    const float l = symmetry * nf;
    const float a = MorphOffset(current, next, f);
    const float phase = std::isfinite(input.phase) ? input.phase : 0.0f;
    const auto& cur = tables[static_cast<std::size_t>(current)];
    const auto& nxt = tables[static_cast<std::size_t>(next)];
    for (int i = 0; i < n; ++i)
    {
        float p = std::fmod(phase * nf + static_cast<float>(i) + a * l, nf);
        if (p < 0.0f)
            p += nf;
        // A symmetry of 0 or 1 leaves one half empty: the other takes the period.
        float q = 0.0f;
        // The first l columns stretch over the table's first half and the rest over its second.
        // With n 100 and symmetry 0.25, l is 25: p 10 reads q 20 and p 40 reads q 60.
        if (p < l)
            q = p * (nf / 2.0f) / l;
        else
            q = nf - l > 0.0f ? (p - l) * (nf / 2.0f) / (nf - l) + nf / 2.0f : nf / 2.0f;
        const int k = static_cast<int>(q);
        const float g = q - static_cast<float>(k);
        const float c = ReadWrapped(cur, k, g);
        const float x = ReadWrapped(nxt, k, g);
        out.values[static_cast<std::size_t>(i)] = c + (x - c) * f;
    }
    if (input.smoothTime > 0.0f && std::isfinite(input.smoothTime))
    {
        // Half of smoothTime, counted in periods, is the time constant: 0.2 over 100 columns gives
        // exp(-1 / 10), so a column closes about 9.5% of the gap. The filter starts from 0, so the
        // left edge grows from the middle.
        const float coeff = std::exp(-1.0f / (std::max(0.5f * input.smoothTime, 1e-6f) * nf));
        float y = 0.0f;
        for (float& v : out.values)
        {
            y = y + (v - y) * (1.0f - coeff);
            v = y;
        }
    }
    if (current == Waveform::SampleAndHold)
        out.sampleAndHoldWeight = 1.0f;
    else if (next == Waveform::SampleAndHold)
        out.sampleAndHoldWeight = f;
    return out;
}

}  // namespace Quarvin::JuceQuarvinLib::Effects::Lfo
