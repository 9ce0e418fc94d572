/*
 * Reduces a sample to what a view of a given width can show, then turns that into line vertices.
 * ComputeWaveform fills an SWaveformOutput either as single points or as per-column extremes, and
 * its pointList flag tells MakeWaveformGeometry which vectors to read. FadeStep advances the
 * caller's progress and returns an alpha that MakeWaveformGeometry takes as a scale on the height.
 * Nothing is kept between calls; the caller owns the output and the progress.
 */
#include "UISamples/Waveform/WaveformModel.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Samples
{
namespace
{
float Shown(float value)
{
    // NaN in a file shows as silence rather than poisoning min/max.
    if (!(value == value))
        return 0.0f;
    return -std::clamp(value, -1.0f, 1.0f);
}
}  // namespace

void ComputeWaveform(const float* samples, std::size_t count, double length, double zoomStart, double zoomEnd,
                     int width, SWaveformOutput& out)
{
    if (width < 1 || count == 0 || samples == nullptr || !std::isfinite(zoomStart) || !std::isfinite(zoomEnd) ||
        !(length > 0.0))
    {
        out.points.clear();
        out.top.clear();
        out.bottom.clear();
        return;
    }
    // total never exceeds count, so lastIndex below stays inside the buffer even when length is
    // larger.
    const double total = std::min(length, double(count));
    const double first = zoomStart * total;
    const double visible = (zoomEnd - zoomStart) * total;
    const double w = double(width);
    if (visible > w)
    {
        out.pointList = false;
        out.top.assign(std::size_t(width - 1), 0.0f);
        out.bottom.assign(std::size_t(width - 1), 0.0f);
        if (width < 2)
            return;
        const double perColumn = visible / w;
        const double lastIndex = total - 1.0;
        for (int i = 0; i + 1 < width; ++i)
        {
            // Each column starts one sample early, so it shares a value with its neighbour. With
            // 1000 visible samples on 100 pixels from 0, column 3 reads samples 29 to 39.
            double lo = std::max(double(i) * perColumn + first - 1.0, 0.0);
            double hi = std::min(double(i + 1) * perColumn + first, lastIndex);
            // The window runs past the end here; the remaining columns keep the zeros from assign.
            if (hi < lo)
                break;
            lo = std::min(lo, lastIndex);
            const std::size_t from = std::size_t(lo);
            const std::size_t to = std::size_t(hi);
            float smallest = samples[from];
            float largest = samples[from];
            for (std::size_t k = from; k < to; ++k)
            {
                const float v = samples[k];
                if (v < smallest)
                    smallest = v;
                if (v >= largest)
                    largest = v;
            }
            out.bottom[std::size_t(i)] = Shown(smallest);
            out.top[std::size_t(i)] = Shown(largest);
        }
        return;
    }
    out.pointList = true;
    out.top.clear();
    out.bottom.clear();
    // Also takes a zero or reversed window, so the division by visible below gets more than 1.
    if (visible <= 1.0)
    {
        out.points.assign({{0.0f, 0.0f}, {float(w), 0.0f}});
        return;
    }
    out.points.clear();
    const double perSample = w / visible;
    const double clampedFirst = std::clamp(first, 0.0, total);
    const std::size_t firstIndex = std::size_t(clampedFirst);
    // The window rarely starts on a whole sample: shift by the fraction so
    // that scrolling moves the curve smoothly instead of in sample steps.
    const double phase = double(firstIndex) - clampedFirst;
    for (std::size_t k = 0; firstIndex + k < count; ++k)
    {
        const double x = (double(k) + phase) * perSample;
        out.points.emplace_back(float(x), Shown(samples[firstIndex + k]));
        // The test follows the push, so the line includes the first point at or beyond the right
        // edge.
        if (x >= w)
            break;
    }
    // When the samples end early the last point is stretched. Ten samples on 100 pixels end at x
    // 90, which becomes 101.
    if (!out.points.empty() && out.points.back().first < float(w))
        out.points.back().first = float(w) + 1.0f;
}

float FadeStep(float& progress, bool& done)
{
    const float previous = progress;
    progress = previous + 0.1f;
    // From -0.1, c is 1 and the alpha 0.
    const float c = 0.9f - previous;
    done = progress >= 1.0f - 1e-6f;
    if (done)
        return 1.0f;
    return 1.0f + c * (std::sin(3.14159265358979f * c) / 6.0f - c * c);
}

SWaveformGeometry MakeWaveformGeometry(const SWaveformOutput& out, int height, float fadeAlpha)
{
    SWaveformGeometry geometry;
    const float h = float(height);
    geometry.mid = h / 2.0f;
    geometry.amplitude = 0.4f * h * fadeAlpha;
    geometry.glow = h * fadeAlpha * 0.05f;
    if (out.pointList)
    {
        if (out.points.size() >= 2)
            for (const auto& [x, y] : out.points)
                geometry.strip.emplace_back(x, y * geometry.amplitude + geometry.mid);
    }
    else if (out.top.size() == out.bottom.size())
    {
        geometry.strip.reserve(out.top.size() * 2);
        for (std::size_t i = 0; i < out.top.size(); ++i)
        {
            // The extra pixel each way keeps silence visible: at height 100 it spans 49 to 51.
            geometry.strip.emplace_back(float(i), out.top[i] * geometry.amplitude + geometry.mid - 1.0f);
            geometry.strip.emplace_back(float(i), out.bottom[i] * geometry.amplitude + geometry.mid + 1.0f);
        }
    }
    return geometry;
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
