#pragma once

#include "CSingleton.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Quarvin
{

// Settings of the performance logger, from "PERF_..." environment variables
// and, for those not set, the "PERF_" lines of log.conf.
struct PerfLoggerConf
{
    enum Charset : int32_t
    {
        kFillBlock = 0,
        kShaded = 1,
        kAscii = 2,
    };
    static constexpr int32_t kMaxBars = 20;

    bool mEnabled = false;
    bool mColor = true;
    std::string mHistoName;
    int32_t mHistoNbBars = 10;
    int32_t mHistoHeight = 4;
    int64_t mHistoMinNs = 0;
    int64_t mHistoMaxNs = 1000000;
    float mHistoMinRatio = 0.0f;
    float mHistoMaxRatio = 100.0f;
    int32_t mHistoCharset = kFillBlock;

    using Lookup = std::function<std::optional<std::string>(const std::string& key)>;

    // Applies the settings found through lookup (absent keys: nullopt).
    // Messages about bad values go to out. Out-of-range bar counts and
    // heights are clamped so the histogram never indexes past its counters.
    void Configure(const Lookup& lookup, std::ostream& out);

    // The "PERF_" keys of a log.conf file (later keys win); empty when the
    // file cannot be opened.
    static std::map<std::string, std::string> ReadConfFile(const std::string& path);
    static std::map<std::string, std::string> ReadConf(std::istream& in);
};

class PerfCounterSet;

// Process-wide printer of the counter sets: every two seconds, one line per
// measure with average, minimum, maximum and count.
class PerfLogger : public CRefCountedSingleton<PerfLogger>, public PerfLoggerConf
{
public:
    PerfLogger();
    ~PerfLogger() override;

    // x with a unit "ns", "us", "ms" or "s" as nanoseconds; nullopt (after a
    // message on out) when the unit is unknown or the value does not fit.
    static std::optional<int64_t> ParseDuration(double x, const std::string& unit, std::ostream& out);

    // One printing cycle on out: flip the buffers, wait 1 ms, print what the
    // retired buffers hold. Returns whether anything was printed.
    bool PrintCycle(std::ostream& out);

    // Print period of loggers created from now on (2000 ms by default); 0
    // starts no printing thread, cycles are then run through PrintCycle.
    static void SetPrintPeriod(int64_t milliseconds);

private:
    friend class PerfCounterSet;

    void Register(PerfCounterSet* set);
    void Unregister(PerfCounterSet* set);
    void PrintLoop();

    const int64_t mPrintPeriodMs;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<int32_t> mActiveBuffer{0};
    std::mutex mMutex;
    std::vector<PerfCounterSet*> mSets;
    std::condition_variable mWake;
};

// Named measures bracketed by Start/Stop on the audio path. The measuring
// calls take no lock and allocate nothing.
class PerfCounterSet
{
public:
    enum Unit : int32_t
    {
        kNanoseconds = 0,
        kMicroseconds = 1,
        kMilliseconds = 2,
    };

    static std::unique_ptr<PerfCounterSet> Create(std::vector<std::string> names, int32_t unit);
    ~PerfCounterSet();

    void Start(int index);
    // Records the elapsed time plus what was accumulated; returns it in
    // nanoseconds, or 0 when nothing was recorded.
    int64_t Stop(int index);
    void AddMeasure(int index, int64_t durationNs);
    // A positive reference switches the measure to ratio mode.
    void SetReference(int index, int64_t referenceNs);
    void SetName(int index, const std::string& name);

    // Monotonic nanoseconds (our "cycle counter").
    static int64_t Now();
    std::string FormatDuration(int64_t durationNs) const;

    std::size_t GetMeasureCount() const { return mMeasures.size(); }
    // Whether measures are recorded for printing (performance logging on).
    bool IsEnabled() const { return mEnabled; }
    int32_t GetHistogramBucket(int buffer, int counter) const;

private:
    friend class PerfLogger;
    PerfCounterSet() = default;

    struct Record
    {
        std::atomic<bool> ratio{false};
        std::atomic<int64_t> minNs{0}, maxNs{0}, totalNs{0};
        std::atomic<double> minRatio{0}, maxRatio{0}, totalRatio{0};
        std::atomic<int32_t> count{0};
        std::atomic<int32_t> ratioCount{0};
        void Reset(bool ratioMode);
    };
    struct Measure
    {
        std::string name;
        std::atomic<int64_t> start{0};
        std::atomic<int64_t> accumulated{0};
        std::atomic<int64_t> reference{0};
    };
    using Histogram = std::array<std::atomic<int32_t>, 22>;

    void ResetBuffer(int buffer);
    std::size_t LongestName();
    bool Print(std::ostream& out, int buffer, std::size_t nameWidth, bool colour);
    void PrintHistogram(std::ostream& out, int buffer);

    int32_t mUnit = kMicroseconds;
    const std::atomic<int32_t>* mActiveBuffer = nullptr;
    std::vector<Record> mStats[2];
    std::vector<Measure> mMeasures;
    std::mutex mMutex;
    bool mEnabled = false;
    Histogram mHistogram[2] = {};
    int32_t mHistoIndex = -1;
    bool mHistoOn = false;
    int32_t mHistoNbBars = 10;
    int32_t mHistoHeight = 4;
    int64_t mHistoMinNs = 0;
    int64_t mHistoMaxNs = 1000000;
    double mHistoMinRatio = 0.0;
    double mHistoMaxRatio = 1.0;
    int32_t mHistoCharset = PerfLoggerConf::kFillBlock;
    std::optional<PerfLogger::Ref> mLogger;
};

// Starts a measure now and stops it when leaving the scope; index -1 (or no
// set) does nothing.
class PerfScopedMeasure
{
public:
    PerfScopedMeasure(PerfCounterSet* set, int index)
        : mSet(index >= 0 ? set : nullptr), mIndex(index)
    {
        if (mSet)
            mSet->Start(mIndex);
    }
    ~PerfScopedMeasure() { Stop(); }

    int64_t Stop()
    {
        PerfCounterSet* set = mSet;
        mSet = nullptr;
        return set ? set->Stop(mIndex) : 0;
    }

private:
    PerfScopedMeasure(const PerfScopedMeasure&) = delete;
    PerfScopedMeasure& operator=(const PerfScopedMeasure&) = delete;

    PerfCounterSet* mSet;
    int mIndex;
};

}  // namespace Quarvin
