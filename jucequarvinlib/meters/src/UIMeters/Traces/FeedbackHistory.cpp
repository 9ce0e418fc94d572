/*
 * Stores a bounded run of samples as a deque of straight segments. The first entry is a start
 * point, and the lengths of the entries add up to mTotal, which stays within mCapacity. Append
 * trims the front through DropOldest, then extends or opens segments at the back, and ends in
 * DecideRepaint, which remembers the last flat level in mFlatValue. The capacity has to be set
 * before samples can be kept: at zero, Append discards them.
 */
#include "UIMeters/Traces/FeedbackHistory.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace Quarvin::JuceQuarvinLib::Meters
{

void FeedbackHistory::SetCapacity(uint64_t capacity)
{
    mCapacity = capacity;
    Clear();
}

void FeedbackHistory::Clear()
{
    mTotal = 0;
    mSegments.clear();
    mFlatValue = -1.0f;
}

std::vector<float> FeedbackHistory::DecodeFloats(const std::vector<uint8_t>& data)
{
    // Trailing bytes short of a whole float are dropped, so 10 bytes give 2 samples.
    std::vector<float> samples(data.size() / sizeof(float));
    if (!samples.empty())
        std::memcpy(samples.data(), data.data(), samples.size() * sizeof(float));
    return samples;
}

std::vector<float> FeedbackHistory::DecodeBytes(const std::vector<uint8_t>& data)
{
    std::vector<float> samples;
    samples.reserve(data.size());
    for (const uint8_t byte : data)
        samples.push_back(static_cast<float>(byte) * 0.003921569f);
    return samples;
}

void FeedbackHistory::DropOldest(float count)
{
    float drop = count;
    while (!mSegments.empty())
    {
        Segment& first = mSegments[0];
        if (drop <= first.length)
        {
            first.length -= drop;
            return;
        }
        if (mSegments.size() == 1)
        {
            first.length = 0.0f;
            return;
        }
        Segment& second = mSegments[1];
        drop -= first.length;
        // A second segment that ends within the cut becomes the new start, and the next pass takes
        // off its length.
        if (second.length <= drop)
        {
            mSegments.pop_front();
            if (!(drop > 0.0f))
                return;
            continue;
        }
        // The start point moves to the cut, on the line between the two.
        first.value = (first.value - second.value) * (second.length - drop) / second.length + second.value;
        first.length = 0.0f;
        second.length -= drop;
        return;
    }
}

bool FeedbackHistory::Append(const float* samples, std::size_t count)
{
    if (count > mCapacity)
    {
        // Nothing older survives; the newest capacity samples are the history.
        samples += count - mCapacity;
        count = static_cast<std::size_t>(mCapacity);
        mTotal = 0;
        mSegments.clear();
    }
    if (count > 0)
    {
        mTotal += count;
        if (mTotal > mCapacity)
        {
            const float excess = static_cast<float>(mTotal - mCapacity);
            mTotal = mCapacity;
            DropOldest(excess);
        }
        float slope = 0.0f;
        if (mSegments.empty())
            mSegments.push_back({0.0f, samples[0]});
        else if (mSegments.size() == 1)
            slope = FLT_MAX;
        else
        {
            const Segment& last = mSegments.back();
            const Segment& previous = mSegments[mSegments.size() - 2];
            slope = last.length > 0.0f ? (last.value - previous.value) / last.length : 0.0f;
        }
        float anchor = mSegments.back().value;
        float anchorCount = 1.0f;
        for (std::size_t i = 0; i < count; ++i)
        {
            const float x = samples[i];
            const float candidate = (x - anchor) / anchorCount;
            Segment& last = mSegments.back();
            // With a slope of 0.1 the tolerance is 0.009, so a sample implying 0.108 extends the
            // segment and one implying 0.11 opens another.
            if (mSegments.size() == 1 || last.length >= kMaxSegmentLength ||
                std::fabs(slope - candidate) > std::fabs(slope) * 0.08f + 0.001f)
            {
                mSegments.push_back({1.0f, x});
                slope = candidate;
                anchor = x;
                anchorCount = 1.0f;
            }
            else
            {
                last.length += 1.0f;
                last.value = x;
                anchorCount += 1.0f;
            }
        }
    }
    return DecideRepaint();
}

bool FeedbackHistory::DecideRepaint()
{
    if (mCapacity == 0)
        return false;
    // A flat run still needs one segment per kMaxSegmentLength samples besides the start point, so
    // a full history of 64 samples may hold up to 10 segments and count as flat.
    bool flat = !mSegments.empty() && mTotal == mCapacity && mSegments.size() <= mTotal / 8 + 2;
    if (flat)
    {
        const float first = mSegments.front().value;
        for (const Segment& segment : mSegments)
            if (!(std::fabs(first - segment.value) < 0.001f))
            {
                flat = false;
                break;
            }
    }
    if (!flat)
    {
        mFlatValue = -1.0f;
        return true;
    }
    // -1 marks that no flat picture was reported, so the first flat state repaints and later ones
    // do so when the level moved.
    const float previous = mFlatValue;
    mFlatValue = mSegments.back().value;
    return previous == -1.0f || previous != mFlatValue;
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
