#pragma once
// The recent samples of a feedback value, kept as straight segments: runs of
// samples whose slope stays close to the slope that opened the run are
// merged, so a trace draws one point per segment instead of per sample.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Meters
{

class FeedbackHistory
{
public:
    struct Segment
    {
        float length = 0.0f;  // samples covered
        float value = 0.0f;   // value at the segment's end
    };

    // A segment never covers more samples than this.
    static constexpr float kMaxSegmentLength = 8.0f;

    void SetCapacity(uint64_t capacity);
    uint64_t GetCapacity() const { return mCapacity; }
    uint64_t GetTotal() const { return mTotal; }
    const std::deque<Segment>& GetSegments() const { return mSegments; }
    float GetFlatValue() const { return mFlatValue; }

    // Appends the samples, dropping the oldest beyond the capacity; an
    // update longer than the capacity keeps only its newest samples. Returns
    // whether the drawing changes: a full history that stays flat at the
    // same value does not.
    bool Append(const float* samples, std::size_t count);
    void Clear();

    // Samples of a data value: 32-bit floats, or bytes read as 0..1.
    static std::vector<float> DecodeFloats(const std::vector<uint8_t>& data);
    static std::vector<float> DecodeBytes(const std::vector<uint8_t>& data);

private:
    void DropOldest(float count);
    bool DecideRepaint();

    uint64_t mCapacity = 0;
    uint64_t mTotal = 0;
    std::deque<Segment> mSegments;
    float mFlatValue = -1.0f;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
