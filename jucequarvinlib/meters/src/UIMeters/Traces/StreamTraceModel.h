#pragma once
// The maths of the stream trace: a fixed-length history per stream, how many
// whole pixel columns a pull takes, and the per-column geometry of an audio
// envelope or a value line, rebuilt only for the newest columns as the
// picture scrolls. No component: y is in OpenGL units, 0 at the bottom.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Meters
{

// Always full: starts with L copies of a value; appending drops as many of
// the oldest samples.
class TraceHistory
{
public:
    void Reset(std::size_t length, float value);
    void Append(const float* samples, std::size_t n);
    std::size_t Size() const { return mData.size(); }
    bool Exists() const { return mExists; }
    // Every sample the same: the trace is a flat line.
    bool IsFlat() const { return mExists && mSameRun >= mData.size(); }
    // Oldest first.
    float At(std::size_t index) const { return mData[(mHead + index) % mData.size()]; }

private:
    std::vector<float> mData;
    std::size_t mHead = 0;
    bool mExists = false;
    // How many of the newest samples equal the newest one.
    std::size_t mSameRun = 0;
};

struct TracePull
{
    std::size_t samplesPerColumn = 0;
    std::size_t columns = 0;
    std::size_t take = 0;
};

struct TraceMapping
{
    bool bipolar = false;
    float height = 0.0f;  // H
    float drawHeight = 0.0f;  // H - 2 x padding
    // Y of a trace value.
    float Y(float value) const;
};

namespace StreamTraceModel
{
// Whole columns only; with fewer history samples than columns, every
// available sample is one column.
TracePull PlanPull(std::size_t available, std::size_t length, std::size_t width);
// History length for T seconds at a rate; 0 when either is not positive.
std::size_t HistoryLength(float seconds, float sampleRate);
// Scrolls the points by k columns and recomputes the k newest; points hold
// 2W (audio) or W (value) (x, y) pairs. minThickness = s x t (audio only).
void UpdateColumns(const TraceHistory& history, std::size_t width, std::size_t k, bool audio,
                   const TraceMapping& mapping, float minThickness, std::vector<float>& points);
// Interpolated history value at a fractional position (samples beyond it count as 0).
float Interpolate(const TraceHistory& history, float position);
}  // namespace StreamTraceModel

}  // namespace Quarvin::JuceQuarvinLib::Meters
