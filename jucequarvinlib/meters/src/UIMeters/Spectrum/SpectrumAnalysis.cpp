/*
 * Turns sample streams into smoothed dB values, one per pixel column. SetSampleRate derives frame
 * size, window, hop, smoothing factor and column tables from the stored settings, so new settings
 * need a call to it; SetColumns makes that call itself once a rate is known. Feed collects samples
 * and hands each full frame to AnalyseFrame, which windows and transforms it and asks ColumnValue
 * for one magnitude per column. The transform and the magnitudes are shared by the streams, so
 * frames must be analysed one at a time.
 */
#include "UIMeters/Spectrum/SpectrumAnalysis.h"
#include "UIMeters/Spectrum/SpectrumGrid.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace
{
constexpr float kPi = 3.14159265358979f;

// Positive levels are not clamped: 1e-16 gives -320 dB, below kSilentDb, so silence has to be
// tested with > and not with equality.
float ToDb(float linear)
{
    return linear > 0.0f ? 20.0f * std::log10(linear) : SpectrumAnalysis::kSilentDb;
}

// count values from start to end, evenly or geometrically, into out[first..].
void Spread(std::vector<float>& out, std::size_t first, std::size_t count, float start, float end, bool geometric)
{
    for (std::size_t k = 0; k < count; ++k)
    {
        // A single value sits at start; the check avoids 0 / 0.
        const float t = count > 1 ? static_cast<float>(k) / static_cast<float>(count - 1) : 0.0f;
        out[first + k] = geometric ? start * std::pow(end / start, t) : start + (end - start) * t;
    }
}
}  // namespace

SpectrumAnalysis::SpectrumAnalysis(std::size_t streams) : mStreams(streams)
{
    SetColumns(1);
}

void SpectrumAnalysis::SetSettings(const SpectrumSettings& settings)
{
    // Checked before anything is stored, so a throw leaves the old settings in place.
    if (!RealFft::IsValidSize(settings.windowSize))
        throw std::invalid_argument("window size must be a power of two from 2 to 262144");
    mSettings = settings;
    mSettings.minFrequency = std::isfinite(settings.minFrequency) ? std::max(1.0f, settings.minFrequency) : 1.0f;
    mSettings.maxFrequency =
        std::isfinite(settings.maxFrequency) ? std::min(22050.0f, settings.maxFrequency) : 22050.0f;
}

void SpectrumAnalysis::SetColumns(std::size_t columns)
{
    mColumns = std::max<std::size_t>(1, columns);
    for (Stream& stream : mStreams)
    {
        stream.level.assign(mColumns, 0.0f);
        stream.levelDb.assign(mColumns, kSilentDb);
        stream.hasSignal = false;
    }
    // The column tables depend on the count. This also empties partly filled frames.
    if (mSampleRate > 0.0f)
        SetSampleRate(mSampleRate);
}

void SpectrumAnalysis::SetSampleRate(float sampleRate)
{
    // The negated comparison rejects NaN too; the previous rate then stays in force.
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    mSampleRate = sampleRate;
    std::size_t size = mSettings.windowSize;
    if (mSettings.windowFollowsRate)
    {
        // Rounded to whole octaves so the size stays a power of two: 96 kHz is 1.12 octaves up and
        // doubles 16384 once, 48 kHz rounds to 0. Lower rates never shrink it.
        const long octaves = std::lround(std::log2(sampleRate / 44100.0f));
        for (long i = 0; i < octaves && size < RealFft::kMaxSize; ++i)
            size *= 2;
    }
    // Planned at the first frame that needs it: a page opens without
    // waiting for the planner's first start.
    if (mFft && mFft->Size() != size)
        mFft.reset();
    mFftSize = size;
    mWindow.resize(size);
    double sum = 0.0;
    for (std::size_t k = 0; k < size; ++k)
    {
        mWindow[k] = 0.5f - 0.5f * std::cos(2.0f * kPi * static_cast<float>(k) / static_cast<float>(size - 1));
        sum += mWindow[k];
    }
    // Makes up for the level the window takes away, close to 2 for a long Hann window. A
    // two-sample window is all zeros, hence the fallback.
    mWindowGain = sum > 0.0 ? static_cast<float>(static_cast<double>(size) / sum) : 1.0f;

    // Hop between 1 and N samples; absent settings fall back to half a window.
    double hop = static_cast<double>(size) / 2.0;
    if (mSettings.overlapFactor > 0.0f)
        hop = static_cast<double>(size) / static_cast<double>(mSettings.overlapFactor);
    else if (mSettings.hopMs > 0.0f)
        hop = static_cast<double>(sampleRate) * static_cast<double>(mSettings.hopMs) / 1000.0;
    // A hop of 0 would leave a full frame full and Feed would loop forever; one above the size
    // would wrap the tail length below. Overlap 4 on 16384 gives 4096.
    mHop = static_cast<std::size_t>(std::clamp(std::floor(hop), 1.0, static_cast<double>(size)));
    for (Stream& stream : mStreams)
    {
        stream.frame.assign(2 * size, 0.0f);
        stream.tail.assign(size - mHop, 0.0f);
        stream.fill = 0;
    }
    // Smoothing over the hop's duration, whichever setting gave it.
    const float hopMs = static_cast<float>(mHop) * 1000.0f / sampleRate;
    // With 70 ms averaging and a 10 ms hop this is 1 - exp(-0.314), about 0.27 of the way to the
    // new value per frame.
    mAlpha = mSettings.timeAverageMs > 0.0f ? 1.0f - std::exp(-2.2f * hopMs / mSettings.timeAverageMs) : 1.0f;
    mAlpha = std::clamp(mAlpha, 1.0e-6f, 1.0f);

    const std::size_t bins = size / 2;
    mMagnitudes.assign(bins, 0.0f);
    mBinWidth = (sampleRate / 2.0f) / static_cast<float>(bins);
    // Kept at least one bin below half the rate: at 44.1 kHz and 16384 samples a bin is 2.69 Hz
    // wide, so top is 22050 - 3 = 22047.
    const float top = sampleRate / 2.0f - std::ceil(mBinWidth);
    mMaxFrequency = std::min(mSettings.maxFrequency, top);
    mMinFrequency = mSettings.minFrequency;
    // A minimum at or above the usable maximum would give an empty axis, so the octave below the
    // maximum is shown.
    if (!(mMaxFrequency > mMinFrequency))
        mMinFrequency = std::max(1.0f, mMaxFrequency / 2.0f);
    BuildColumns(top);
}

void SpectrumAnalysis::BuildColumns(float top)
{
    const std::size_t m = mColumns;
    const bool log = mSettings.logAxis;
    const float fmin = mMinFrequency;
    const float fmax = mMaxFrequency;
    const float delta = (fmax - fmin) / static_cast<float>(std::max<std::size_t>(1, m - 1));
    mCentres.assign(m, fmin);
    const float ratio = std::pow(10.0f, (std::log10(fmax) - std::log10(fmin)) / static_cast<float>(std::max<std::size_t>(1, m - 1)));
    for (std::size_t j = 1; j < m; ++j)
        mCentres[j] = log ? mCentres[j - 1] * ratio : fmin + static_cast<float>(j) * delta;

    constexpr float kLog2Of10 = 3.321928f;
    // Half a column as a frequency factor. For 3 columns from 100 to 10000 Hz the centres are 100,
    // 1000 and 10000, half is about 2.15, and the edges run from about 46 to 21500 in equal
    // ratios.
    const float half = std::pow(10.0f, FastLog2(fmax / fmin) / kLog2Of10 / static_cast<float>(m) / 2.0f);
    float start = log ? fmin / half : fmin - delta / 2.0f;
    float end = log ? fmax * half : fmax + delta / 2.0f;
    mEdges.assign(m + 1, 0.0f);
    std::size_t first = 0;
    std::size_t last = m;
    // A linear axis can start below 0 Hz. With centres 1, 101 and 201 the first edge would be -49:
    // it is pinned to 0 and the spread begins at 51.
    if (start < 0.0f)
    {
        mEdges[0] = 0.0f;
        first = 1;
        start = fmin + delta / 2.0f;
    }
    // The same at the upper end: the last edge is pinned to top and the spread stops half a column
    // below fmax.
    if (end > top)
    {
        mEdges[m] = top;
        last = m - 1;
        end = log ? fmax / half : fmax - delta / 2.0f;
    }
    // With one column both edges may be pinned already, leaving nothing to spread.
    if (last >= first)
        Spread(mEdges, first, last - first + 1, start, end, log && start > 0.0f);

    mTilt.assign(m, 1.0f);
    if (mSettings.tiltAmount != 0.0f && mSettings.tiltCentre > 0.0f)
        for (std::size_t j = 0; j < m; ++j)
            mTilt[j] = std::pow(10.0f, mSettings.tiltAmount * std::log2(mCentres[j] / mSettings.tiltCentre) / 20.0f);
}

// Distance is measured in Hz on either axis, and a tie goes to the lower column.
std::size_t SpectrumAnalysis::ColumnOf(float frequency) const
{
    std::size_t best = 0;
    for (std::size_t j = 1; j < mCentres.size(); ++j)
        if (std::fabs(mCentres[j] - frequency) < std::fabs(mCentres[best] - frequency))
            best = j;
    return best;
}

void SpectrumAnalysis::SetVisible(std::size_t stream, bool visible)
{
    if (stream >= mStreams.size())
        return;
    Stream& s = mStreams[stream];
    // Only the change from hidden to shown clears the levels; levelDb keeps its old values until
    // the next frame.
    if (visible && !s.visible)
        std::fill(s.level.begin(), s.level.end(), 0.0f);
    s.visible = visible;
}

bool SpectrumAnalysis::Feed(std::size_t stream, const float* samples, std::size_t count)
{
    // Until a sample rate is set there is no frame to fill, and the samples are dropped.
    if (stream >= mStreams.size() || mFftSize == 0 || !samples)
        return false;
    Stream& s = mStreams[stream];
    bool completed = false;
    while (count > 0)
    {
        const std::size_t take = std::min(count, mFftSize - s.fill);
        std::copy(samples, samples + take, s.frame.begin() + static_cast<std::ptrdiff_t>(s.fill));
        s.fill += take;
        samples += take;
        count -= take;
        if (s.fill == mFftSize)
        {
            AnalyseFrame(s);
            completed = true;
        }
    }
    return completed;
}

float SpectrumAnalysis::ColumnValue(std::size_t column) const
{
    const std::size_t bins = mMagnitudes.size();
    const auto at = [&](float position) {
        const float clamped = std::clamp(position, 0.0f, static_cast<float>(bins - 1));
        const std::size_t low = static_cast<std::size_t>(clamped);
        const std::size_t high = std::min(low + 1, bins - 1);
        const float t = clamped - static_cast<float>(low);
        return mMagnitudes[low] + (mMagnitudes[high] - mMagnitudes[low]) * t;
    };
    // Edges in bins. Interpolating there gives columns narrower than a bin a smooth value, while
    // the loop keeps peaks inside wide ones. From 2.3 to 5.6 it visits bins 3, 4 and 5; from 2.3
    // to 2.6 none.
    const float a = mEdges[column] / mBinWidth;
    const float b = mEdges[column + 1] / mBinWidth;
    float value = std::max(at(a), at(b));
    const std::size_t from = static_cast<std::size_t>(std::clamp(a, 0.0f, static_cast<float>(bins - 1))) + 1;
    const std::size_t to = static_cast<std::size_t>(std::clamp(b, 0.0f, static_cast<float>(bins - 1)));
    for (std::size_t k = from; k <= to; ++k)
        value = std::max(value, mMagnitudes[k]);
    return value * mTilt[column];
}

void SpectrumAnalysis::AnalyseFrame(Stream& s)
{
    const std::size_t n = mFftSize;
    // Saved before windowing, which overwrites the frame; the next frame needs these samples
    // unweighted.
    std::copy(s.frame.begin() + static_cast<std::ptrdiff_t>(mHop), s.frame.begin() + static_cast<std::ptrdiff_t>(n),
              s.tail.begin());
    float sum = 0.0f;
    for (std::size_t k = 0; k < n; ++k)
    {
        s.frame[k] *= mWindow[k];
        sum += s.frame[k];
    }
    if (sum == 0.0f || !s.visible)
    {
        // Silent (or hidden) frames are not transformed: a visible curve decays.
        if (s.visible)
        {
            bool any = false;
            for (std::size_t j = 0; j < mColumns; ++j)
            {
                s.level[j] *= 1.0f - mAlpha;
                s.levelDb[j] = ToDb(s.level[j]);
                any = any || s.levelDb[j] > kSilentDb;
            }
            s.hasSignal = any;
        }
    }
    else
    {
        if (!mFft)
        {
            mFft = std::make_unique<RealFft>(n);
            mFftInput.assign(n, 0.0f);
            mFftOutput.assign(n + 2, 0.0f);
        }
        std::copy(s.frame.begin(), s.frame.begin() + static_cast<std::ptrdiff_t>(n), mFftInput.begin());
        mFft->Forward(mFftInput.data(), mFftOutput.data());
        for (std::size_t k = 0; k < mMagnitudes.size(); ++k)
            mMagnitudes[k] = std::hypot(mFftOutput[2 * k], mFftOutput[2 * k + 1]);
        const float scale = mWindowGain / (static_cast<float>(n) / 2.0f);
        for (std::size_t j = 0; j < mColumns; ++j)
        {
            // Smoothing works on linear levels; the silent branch is the same step with a target
            // of 0.
            s.level[j] += mAlpha * (ColumnValue(j) * scale - s.level[j]);
            s.levelDb[j] = ToDb(s.level[j]);
        }
        s.hasSignal = true;
    }
    // Hidden streams slide on as well, so their frame holds current samples when shown again. The
    // fill becomes size minus hop, exactly the tail.
    std::copy(s.tail.begin(), s.tail.end(), s.frame.begin());
    std::fill(s.frame.begin() + static_cast<std::ptrdiff_t>(s.tail.size()), s.frame.end(), 0.0f);
    s.fill -= mHop;
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
