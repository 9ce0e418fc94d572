/*
 * Turns a stream of samples into a steady trace with one value per pixel column. Tick first drops
 * the samples the last drawing used, then applies new frequencies, reads what the elapsed time is
 * due and, once the history exceeds mThreshold, finds a trigger and fills the columns. The
 * history, the window and the trigger position pass between these steps as shared members, so the
 * order of the steps matters. Resume belongs before the first tick after a pause, or old samples
 * are read as new.
 */
#include "UIMeters/Scope/ScopeModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace
{
// Distance from p0 to the nearest whole multiple of x. For 11 and 4 the remainder is 3, but 12 is
// only 1 away, so the result is 1.
double Misfit(double p0, double x)
{
    const double r = std::fmod(p0, x);
    return std::min(r, x - r);
}
}  // namespace

ScopeModel::ScopeModel(std::size_t frequencyCount) : mFrequencies(frequencyCount, 0.0f)
{
}

float ScopeModel::DisplayPeriod(const std::vector<float>& frequencies, float current)
{
    std::vector<double> periods;
    for (const float f : frequencies)
        if (std::isfinite(f) && f > 0.0f)
            periods.push_back(1.0 / double(f));
    if (periods.empty())
        return current;
    std::sort(periods.begin(), periods.end(), std::greater<double>());
    // The front is the longest period throughout, and each round removes at least one entry, so
    // the loop ends.
    for (;;)
    {
        // A period that fits a longer one a whole number of times adds nothing.
        for (std::size_t i = 0; i < periods.size(); ++i)
            for (std::size_t j = periods.size(); j-- > i + 1;)
                if (std::fmod(periods[i], periods[j]) == 0.0)
                    periods.erase(periods.begin() + long(j));
        if (periods.size() == 1)
            break;
        const double p0 = periods.front();
        std::sort(periods.begin() + 1, periods.end(), [p0](double a, double b) {
            const double ma = Misfit(p0, a), mb = Misfit(p0, b);
            return ma != mb ? ma > mb : a > b;
        });
        const double p1 = periods[1];
        // k is 0 when p1 misses by at most 5% of p0, and p0 then stands for both. At 100 and 101
        // Hz the misfit is about 0.0001 s against an allowance of 0.0005 s, so 0.01 s stays.
        const double k = std::max(0.0, std::ceil((Misfit(p0, p1) - 0.05 * p0) / (0.05 * p1)));
        periods[1] = p0 + k * p1;
        periods.erase(periods.begin());
        // Past the longest period shown the rest no longer matters.
        if (periods.front() >= kMaxPeriod)
            return kMaxPeriod;
    }
    return float(std::min(periods.front(), double(kMaxPeriod)));
}

float ScopeModel::TriggerLevel(float lowest, float highest)
{
    // A signal from 0.2 to 0.6 triggers at 0.4, one from -0.5 to 0.5 at 0.
    if ((lowest < -0.001f && highest < 0.001f) || (lowest >= -0.001f && highest >= 0.001f))
        return (highest - lowest) / 2.0f + lowest;
    return 0.0f;
}

void ScopeModel::SetSampleRate(float rate)
{
    // The negated comparison also turns away NaN.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    mSampleRate = rate;
    mHistory.clear();
    UpdatePeriod();
}

void ScopeModel::SetFrequencies(const float* frequencies, std::size_t count)
{
    if (!frequencies)
        return;
    // With fewer values than slots the remaining frequencies keep what they had.
    std::copy_n(frequencies, std::min(count, mFrequencies.size()), mFrequencies.begin());
    mFrequenciesChanged = true;
}

void ScopeModel::SetWidth(int width)
{
    mColumns.assign(std::size_t(std::max(0, width)), 0.0f);
}

void ScopeModel::UpdatePeriod()
{
    mPeriod = DisplayPeriod(mFrequencies, mPeriod);
    mWindow = std::max(1, int(std::floor(double(mPeriod) * double(mSampleRate))));
    // Two windows leave a whole period to draw after a trigger in the first one, plus a few
    // samples for the interpolation.
    mThreshold = 2 * std::size_t(mWindow) + 4;
    // The old start was taken modulo the old window.
    mSearchStart = 0;
}

void ScopeModel::Read(int64_t nowNs, IScopeSource& source)
{
    // A 64-bit difference: a long stall reads what the source can still hold.
    const int64_t elapsed = nowNs - mLastReadNs;
    if (elapsed <= 0)
        return;
    mLastReadNs = nowNs;
    const double due = std::floor(double(elapsed) * 1e-9 * double(mSampleRate));
    const std::size_t wanted = std::size_t(std::min(due, double(source.Capacity())));
    const std::size_t before = mHistory.size();
    // Grown for the full request, then cut back to what Pop delivered, so a short read leaves no
    // made-up zeros.
    mHistory.resize(before + wanted);
    mSamplesThisTick = source.Pop(mHistory.data() + before, wanted);
    mHistory.resize(before + mSamplesThisTick);
}

bool ScopeModel::FindTrigger()
{
    // Tick comes here only with more than mThreshold samples, so the history is not empty.
    const auto [low, high] = std::minmax_element(mHistory.begin(), mHistory.end());
    const float level = TriggerLevel(*low, *high);
    const std::size_t last = mHistory.size() - 1;
    // A level of 0 or more is met rising, a negative one falling. The strict first comparison
    // means the two samples differ, so the division below never has a zero divisor.
    const auto crosses = [&](std::size_t i) {
        return level >= 0.0f ? mHistory[i] < level && level <= mHistory[i + 1]
                             : mHistory[i] > level && level >= mHistory[i + 1];
    };
    std::size_t i = mSearchStart;
    while (i < last && !crosses(i))
        ++i;
    if (i >= last)
        i = 0;
    // A rising pair of -0.25 and 0.75 at index 10 with level 0 gives 10.25. Without a crossing, as
    // in silence, the trace starts at 0.
    mTriggerPosition = crosses(i) ? float(i) + std::fabs(level - mHistory[i]) / (mHistory[i + 1] - mHistory[i]) : 0.0f;
    if (double(mTriggerPosition) + mWindow > double(mHistory.size()))
        return false;
    const std::size_t n = mSamplesThisTick;
    const std::size_t w = std::size_t(mWindow);
    if (n > w)
    {
        // Once these n samples are dropped, the trigger recurs whole windows later. With n 1000, w
        // 300 and position 50 it comes again at 1250, which is index 250 after the drop.
        const double ahead = double((n + w - 1) / w * w) + (double(mTriggerPosition) - double(n));
        mSearchStart = std::size_t(std::floor(ahead)) % w;
    }
    else
        mSearchStart = 0;
    return true;
}

float ScopeModel::Tap(long index) const
{
    // The interpolation reaches one sample back and two ahead, so positions outside the history or
    // past the drawn window read as 0.
    if (index < 0 || double(index) >= double(mTriggerPosition) + mWindow || std::size_t(index) >= mHistory.size())
        return 0.0f;
    return mHistory[std::size_t(index)];
}

void ScopeModel::FillColumns()
{
    if (mColumns.empty())
        return;
    const double step = double(mWindow) / double(mColumns.size());
    double p = mTriggerPosition;
    for (float& column : mColumns)
    {
        const long i = long(std::floor(p));
        const float t = float(p - double(i));
        const float ym1 = Tap(i - 1), y0 = Tap(i), y1 = Tap(i + 1), y2 = Tap(i + 2);
        const float d = y1 - y0;
        // A fifth-degree curve between y0 (t = 0) and y1 (t = 1). Neighbouring pieces meet with
        // equal slope and curvature; the slope at y0 is (y1 - ym1) / 2.
        const float c1 = (y1 - ym1) / 2.0f;
        const float c2 = (ym1 + y1) / 2.0f - y0;
        const float c3 = 4.5f * d - 1.5f * (y2 - ym1);
        const float c4 = 2.5f * (y2 - ym1) - 7.5f * d;
        const float c5 = (ym1 - y2) + 3.0f * d;
        column = ((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + y0;
        p += step;
    }
}

bool ScopeModel::AtRest() const
{
    // Silent, or nothing arrives at all (the host stopped processing).
    return (mSilent || mIdleTicks >= kIdleTicksToRest) &&
           std::none_of(mFrequencies.begin(), mFrequencies.end(), [](float f) { return f > 0.0f; });
}

void ScopeModel::Resume(int64_t nowNs, IScopeSource* source)
{
    if (source)
    {
        std::vector<float> stale(source->Capacity());
        // A short pop means the source has run empty. The empty check keeps a capacity of 0 from
        // looping for ever.
        while (!stale.empty() && source->Pop(stale.data(), stale.size()) == stale.size())
        {
        }
    }
    mHistory.clear();
    mDropPending = false;
    mSearchStart = 0;
    mIdleTicks = 0;
    mLastReadNs = nowNs;
}

bool ScopeModel::Tick(int64_t nowNs, bool showing, IScopeSource* source)
{
    if (mDropPending)
    {
        // This comes before UpdatePeriod and Read, which overwrite the mWindow and
        // mSamplesThisTick used here. Dropping at least the last read keeps the history from
        // piling up when more than a window arrives per tick.
        const double used = std::floor(double(mTriggerPosition)) + mWindow;
        const std::size_t drop = std::min(mHistory.size(), std::max(std::size_t(used), mSamplesThisTick));
        mHistory.erase(mHistory.begin(), mHistory.begin() + long(drop));
        mDropPending = false;
    }
    if (mFrequenciesChanged && showing)
    {
        UpdatePeriod();
        mFrequenciesChanged = false;
    }
    if (source)
    {
        Read(nowNs, *source);
        mIdleTicks = mSamplesThisTick == 0 ? std::min(mIdleTicks + 1, kIdleTicksToRest) : 0;
    }
    if (mHistory.size() <= mThreshold)
        return false;
    const bool silentNow = std::all_of(mHistory.begin(), mHistory.end(), [](float v) { return v == 0.0f; });
    bool drawn = false;
    if (showing)
    {
        // No whole window follows the trigger yet: the samples stay and the next tick tries again
        // with more.
        if (!FindTrigger())
            return false;
        // The first silent tick still draws, to replace the old trace by a flat one; further
        // silent ticks are skipped.
        if (!(silentNow && mSilent && !mRedrawOnShow))
        {
            FillColumns();
            mRedrawOnShow = false;
            drawn = true;
        }
    }
    mSilent = silentNow;
    mDropPending = true;
    return drawn;
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
