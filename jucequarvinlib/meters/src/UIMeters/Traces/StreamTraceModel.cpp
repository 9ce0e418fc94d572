/*
 * Turns a ring of recent samples into screen points that scroll left. HistoryLength sizes the
 * ring, PlanPull turns waiting samples into whole columns, Append stores them and UpdateColumns
 * rebuilds just that many columns at the right edge. The functions hold no state of their own: the
 * history and the points array carry over between calls, so k must match the columns appended
 * since the last update, or the kept columns stop matching their samples.
 */
#include "UIMeters/Traces/StreamTraceModel.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Meters
{

void TraceHistory::Reset(std::size_t length, float value)
{
    mData.assign(length, value);
    mHead = 0;
    mExists = true;
    // A history filled with one value counts as flat from the start.
    mSameRun = length;
}

void TraceHistory::Append(const float* samples, std::size_t n)
{
    const std::size_t length = mData.size();
    if (length == 0 || n == 0)
        return;
    // More than the history holds: only the newest L count.
    if (n > length)
    {
        samples += n - length;
        n = length;
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        // mHead marks the oldest sample, which is the next to be overwritten, so the newest sits
        // one slot before it. Adding length first keeps the unsigned index from wrapping at 0.
        const float newest = mData[(mHead + length - 1) % length];
        mSameRun = samples[i] == newest ? std::min(mSameRun + 1, length) : 1;
        mData[mHead] = samples[i];
        mHead = (mHead + 1) % length;
    }
}

// With height 100 and drawHeight 90, bipolar values -1, 0 and 1 land on 5, 50 and 95, while
// unipolar 0 and 1 land on 0 and 90. NaN and infinities are drawn as 0.
float TraceMapping::Y(float value) const
{
    if (!std::isfinite(value))
        value = 0.0f;
    if (bipolar)
        return std::clamp(value, -1.0f, 1.0f) * drawHeight / 2.0f + height / 2.0f;
    return std::clamp(value, 0.0f, 1.0f) * drawHeight;
}

namespace StreamTraceModel
{

TracePull PlanPull(std::size_t available, std::size_t length, std::size_t width)
{
    TracePull pull;
    if (width == 0)
        return pull;
    // 132300 samples over 400 columns give 330.75, cut to 330. With 1000 samples available that
    // makes 3 columns and a take of 990; the other 10 are left for a later pull.
    pull.samplesPerColumn = static_cast<std::size_t>(static_cast<float>(length) / static_cast<float>(width));
    if (pull.samplesPerColumn == 0)
    {
        pull.columns = available;
        pull.take = available;
        return pull;
    }
    pull.columns = available / pull.samplesPerColumn;
    pull.take = pull.columns * pull.samplesPerColumn;
    return pull;
}

std::size_t HistoryLength(float seconds, float sampleRate)
{
    // The negated test below also catches NaN, and an infinite product gives 0 instead of the cap.
    const double length = static_cast<double>(seconds) * static_cast<double>(sampleRate);
    // A minute at 384 kHz at most: beyond that a wrong setting, not a display.
    if (!(length > 0.0) || !std::isfinite(length))
        return 0;
    return static_cast<std::size_t>(std::min(length, 60.0 * 384000.0));
}

// A fifth-degree polynomial through y0 at f = 0 and y1 at f = 1. Its slope and second derivative
// at both ends equal the central differences of the neighbouring samples, so adjacent segments
// join without a kink.
float Interpolate(const TraceHistory& history, float position)
{
    const long long n = static_cast<long long>(history.Size());
    const float floor = std::floor(position);
    const long long m = static_cast<long long>(floor);
    const float f = position - floor;
    const auto sample = [&](long long index) {
        return index >= 0 && index < n ? history.At(static_cast<std::size_t>(index)) : 0.0f;
    };
    const float ym1 = sample(m - 1);
    const float y0 = sample(m);
    const float y1 = sample(m + 1);
    const float y2 = sample(m + 2);
    const float d = y1 - y0;
    const float e = y2 - ym1;
    const float c5 = (ym1 - y2) + 3.0f * d;
    const float c4 = 2.5f * e - 7.5f * d;
    const float c3 = 4.5f * d - 1.5f * e;
    const float c2 = (ym1 + y1) / 2.0f - y0;
    const float c1 = (y1 - ym1) / 2.0f;
    return ((((c5 * f + c4) * f + c3) * f + c2) * f + c1) * f + y0;
}

void UpdateColumns(const TraceHistory& history, std::size_t width, std::size_t k, bool audio,
                   const TraceMapping& mapping, float minThickness, std::vector<float>& points)
{
    const std::size_t w = width;
    const std::size_t pairs = audio ? 2 * w : w;
    // A changed size discards the old points, so the caller must then pass k of at least the width
    // to have every column rebuilt.
    if (points.size() != 2 * pairs)
        points.assign(2 * pairs, 0.0f);
    k = std::min(k, w);
    const std::size_t n = history.Size();
    if (w == 0 || n == 0)
        return;
    if (k < w)
    {
        // Move the kept columns left by k, then shift their x.
        std::copy(points.begin() + 2 * k, points.begin() + 2 * w, points.begin());
        if (audio)
            std::copy_backward(points.begin() + 2 * w, points.begin() + 2 * (2 * w - k), points.end());
        for (std::size_t p = 0; p < pairs; ++p)
            points[2 * p] -= static_cast<float>(k);
    }
    const float spc = static_cast<float>(n) / static_cast<float>(w);
    float position = 0.0f;
    std::size_t start = 0;
    for (std::size_t j = 0; j < w; ++j)
    {
        const float columnStart = position;
        position += spc;
        // Skipped columns still advance the position, so boundaries match those of a full rebuild.
        // Ten samples over four columns end at 2, 5, 7 and 10.
        const std::size_t end = std::min(n, static_cast<std::size_t>(position));
        const std::size_t a = start;
        start = end;
        if (j < w - k)
            continue;
        float top = 0.0f;
        float bottom = 0.0f;
        float v = 0.0f;
        if (spc >= 1.0f)
        {
            float lo = 0.0f;
            float hi = 0.0f;
            for (std::size_t i = a; i < end; ++i)
            {
                const float x = history.At(i);
                if (i == a || x < lo)
                    lo = x;
                if (i == a || x > hi)
                    hi = x;
            }
            // The envelope is stretched to include zero, so it is filled from the zero line even
            // when all samples share one sign.
            top = std::max(hi, 0.0f);
            bottom = std::min(lo, 0.0f);
            v = (lo + hi) / 2.0f;
        }
        else
        {
            v = Interpolate(history, columnStart);
            top = std::max(v, 0.0f);
            bottom = std::min(v, 0.0f);
        }
        const float x = static_cast<float>(j);
        if (audio)
        {
            const float yTop = mapping.Y(top);
            // Silence keeps a visible band at least minThickness high.
            const float yBottom = std::min(yTop - minThickness, mapping.Y(bottom));
            points[2 * j] = x;
            points[2 * j + 1] = yTop;
            const std::size_t b = 2 * w - 1 - j;
            points[2 * b] = x;
            points[2 * b + 1] = yBottom;
        }
        else
        {
            points[2 * j] = x;
            points[2 * j + 1] = mapping.Y(v);
        }
    }
}

}  // namespace StreamTraceModel

}  // namespace Quarvin::JuceQuarvinLib::Meters
