#pragma once
// A triggered oscilloscope without a component: it pulls the samples that
// real time has produced from a stream, picks a display period that holds
// whole cycles of every played note so chords stand still, finds a trigger
// crossing and stretches one period across the pixel columns. Message
// thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Meters
{

// Where the scope reads its samples from.
class IScopeSource
{
public:
    virtual ~IScopeSource() = default;
    // Pops up to max samples, oldest first; returns the count popped.
    virtual std::size_t Pop(float* out, std::size_t max) = 0;
    // How many samples the source can hold: a longer stall cannot have
    // produced more than this.
    virtual std::size_t Capacity() const = 0;
};

class ScopeModel
{
public:
    static constexpr float kDefaultPeriod = 0.02f;
    static constexpr float kMaxPeriod = 0.08f;

    explicit ScopeModel(std::size_t frequencyCount = 0);

    // A display period in seconds holding whole cycles of every frequency
    // (Hz, those <= 0 or not finite ignored), at most kMaxPeriod; current
    // when none is usable.
    static float DisplayPeriod(const std::vector<float>& frequencies, float current);
    // Zero for a signal that swings through zero or stays within +-0.001,
    // the middle of a one-sided one.
    static float TriggerLevel(float lowest, float highest);

    // Clears the history and sizes the window for a rate above 0.
    void SetSampleRate(float rate);
    // Copies as many frequencies as the model holds; the period follows at
    // the next shown tick.
    void SetFrequencies(const float* frequencies, std::size_t count);
    void SetWidth(int width);
    // The time the next read counts from (steady clock, nanoseconds).
    void StartReading(int64_t nowNs) { mLastReadNs = nowNs; }

    // One refresh. True when the columns were recomputed (repaint).
    bool Tick(int64_t nowNs, bool showing, IScopeSource* source);
    // Showing again redraws even a silent trace.
    void RequestRedraw() { mRedrawOnShow = true; }
    // A flat trace drawn (or no sample for a few reads) and no frequency
    // played: nothing to refresh until the played frequencies change.
    bool AtRest() const;
    // Reading again after a pause: what the source kept meanwhile is stale
    // and is dropped; the next read counts from nowNs.
    void Resume(int64_t nowNs, IScopeSource* source);

    float SampleRate() const { return mSampleRate; }
    float Period() const { return mPeriod; }
    int Window() const { return mWindow; }
    float TriggerPosition() const { return mTriggerPosition; }
    std::size_t SearchStart() const { return mSearchStart; }
    std::size_t HistorySize() const { return mHistory.size(); }
    std::size_t SamplesThisTick() const { return mSamplesThisTick; }
    const std::vector<float>& Columns() const { return mColumns; }
    const std::vector<float>& Frequencies() const { return mFrequencies; }

private:
    void UpdatePeriod();
    void Read(int64_t nowNs, IScopeSource& source);
    bool FindTrigger();
    void FillColumns();
    float Tap(long index) const;

    std::vector<float> mColumns;
    std::vector<float> mFrequencies;
    std::vector<float> mHistory;
    float mSampleRate = 44100.0f;
    float mPeriod = kDefaultPeriod;
    int mWindow = 882;
    float mTriggerPosition = 0.0f;
    std::size_t mSearchStart = 0;
    std::size_t mSamplesThisTick = 0;
    std::size_t mThreshold = 2 * 882 + 4;
    int64_t mLastReadNs = 0;
    bool mFrequenciesChanged = false;
    bool mDropPending = false;
    bool mSilent = false;
    bool mRedrawOnShow = false;
    // Reads in a row that found no sample.
    int mIdleTicks = 0;
    static constexpr int kIdleTicksToRest = 5;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
