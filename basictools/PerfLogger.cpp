/*
 * Collects timings of named measures and prints their statistics periodically. A counter set keeps
 * two buffers of statistics, and the logger's active index tells the measuring calls which one to
 * fill. A printing cycle clears the idle buffer, flips the index, waits briefly and prints the
 * retired buffer, so measuring threads take no lock. Settings are read when the logger is
 * constructed, and a set copies those it needs when it is created. A set registers under the
 * logger's mutex and removes itself in its destructor, while it still holds its reference to the
 * logger.
 */
#include "PerfLogger.h"

#include "NumberText.h"
#include "PathUtils.h"
#include "Resources.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>

namespace Quarvin
{

namespace PerfLoggerDetail
{

std::atomic<int64_t> gPrintPeriodMs{2000};

// Like atoi, but out-of-range numbers clamp instead of being undefined.
int ReadInt(const std::string& text)
{
    // Empty or blank text gives npos, which min turns into the text's end; from_chars then sees an
    // empty range and the result is 0.
    const std::size_t start = std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size());
    const char* first = text.data() + start;
    // from_chars rejects a leading plus sign, which atoi accepts.
    if (start < text.size() && *first == '+')
        ++first;
    long long value = 0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // Too big even for long long: value was left untouched, so the sign has to come from the text.
    if (error == std::errc::result_out_of_range)
        return *first == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (error != std::errc())
        return 0;
    // "3000000000" fits long long and is clamped here to 2147483647; "12abc" gives 12, as parsing
    // stops at the first non-digit.
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// Tries three places in order and accepts a candidate once it can be opened: the resource lookup,
// the binary's own folder, then the folder two levels above that.
std::optional<std::string> FindLogConf()
{
    std::string found;
    if (Resources::GetInstance()->FindFile("log.conf", found, false) && std::ifstream(found).is_open())
        return found;
    const std::string binary = GetDyLibFullPath();
    if (binary.empty())
        return std::nullopt;
    const std::string beside = GetParentFolder(binary) + "/log.conf";
    if (std::ifstream(beside).is_open())
        return beside;
    // For "/p/q/r/s.so" the folder tried before was "/p/q/r"; this one is "/p".
    const std::string above = GetParentFolder(GetParentFolder(GetParentFolder(binary))) + "/log.conf";
    if (std::ifstream(above).is_open())
        return above;
    return std::nullopt;
}

// Nanoseconds per display unit: 0 gives 1, 1 gives 1000, 2 gives 1000000. The index matches
// UnitName, so the two must change together.
int64_t PowerOf1000(int32_t unit)
{
    int64_t divisor = 1;
    for (int32_t i = 0; i < unit; ++i)
        divisor *= 1000;
    return divisor;
}

const char* UnitName(int32_t unit)
{
    static constexpr const char* kNames[] = {"ns", "us", "ms"};
    return kNames[std::clamp(unit, 0, 2)];
}

// An odd blank goes to the left: "7" in width 4 becomes two blanks, "7", one blank. Text that is
// already wide enough is returned uncut.
std::string Centred(const std::string& text, std::size_t width)
{
    if (text.size() >= width)
        return text;
    const std::size_t missing = width - text.size();
    return std::string((missing + 1) / 2, ' ') + text + std::string(missing / 2, ' ');
}

std::string RightAligned(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Any double into int64 without undefined behaviour.
int64_t SaturatedRound(double value)
{
    // Has to come first: NaN fails both comparisons below and would reach llround.
    if (std::isnan(value))
        return 0;
    // 9.2e18 lies a little below 2^63, so whatever passes both limits fits llround's result.
    if (value >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return std::llround(value);
}

// A plain load and store instead of a compare-exchange loop, which keeps the measuring path cheap.
// The result is exact as long as one thread at a time updates a given field; the same holds for
// StoreMax and Add.
template <typename T>
void StoreMin(std::atomic<T>& field, T value)
{
    if (value < field.load(std::memory_order_relaxed))
        field.store(value, std::memory_order_relaxed);
}

template <typename T>
void StoreMax(std::atomic<T>& field, T value)
{
    if (value > field.load(std::memory_order_relaxed))
        field.store(value, std::memory_order_relaxed);
}

template <typename T>
void Add(std::atomic<T>& field, T value)
{
    field.store(field.load(std::memory_order_relaxed) + value, std::memory_order_relaxed);
}

}  // namespace PerfLoggerDetail

namespace PLD = PerfLoggerDetail;

// ---------------------------------------------------------------------------
// Settings

std::map<std::string, std::string> PerfLoggerConf::ReadConfFile(const std::string& path)
{
    std::ifstream file(path);
    if (!file.is_open())
        return {};
    return ReadConf(file);
}

// Reads one setting per line: a key, blanks, then a quoted or bare value. The line PERF_HISTO_MAX
// 5ms # limit stores "5ms". A key without a value is stored with an empty string.
std::map<std::string, std::string> PerfLoggerConf::ReadConf(std::istream& in)
{
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line))
    {
        std::size_t pos = line.find_first_not_of(" \t\r\n\v\f");
        if (pos == std::string::npos)
            continue;
        const std::size_t wordEnd = std::min(line.find_first_of(" \t\r\n\v\f", pos), line.size());
        const std::string word = line.substr(pos, wordEnd - pos);
        if (word.size() < 5 || word.compare(0, 5, "PERF_") != 0)
            continue;  // comments and the logger's own settings
        pos = wordEnd;
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        std::string value;
        if (pos < line.size() && line[pos] == '"')
        {
            // Inside quotes, blanks, '#' and '/' belong to the value. Without a closing quote the
            // rest of the line is taken.
            const std::size_t close = line.find('"', pos + 1);
            value = line.substr(pos + 1, close == std::string::npos ? std::string::npos : close - pos - 1);
        }
        else
        {
            // A bare value also ends at '#' or '/', so a name such as a/b needs quotes. Stopping
            // at '\r' keeps Windows line ends out of the value.
            const std::size_t end = std::min(line.find_first_of(" \t#/\r", pos), line.size());
            value = line.substr(pos, end - pos);
        }
        values[word] = value;
    }
    return values;
}

void PerfLoggerConf::Configure(const Lookup& lookup, std::ostream& out)
{
    // An empty lookup function counts as "no key set"; calling it would throw.
    auto get = [&](const char* key) -> std::optional<std::string> { return lookup ? lookup(key) : std::nullopt; };
    auto present = [](const std::optional<std::string>& v) { return v && !v->empty(); };

    // Logging needs exactly "1", whereas colour stays on unless the value is exactly "0".
    mEnabled = get("PERF_LOGGER").value_or("") == "1";
    const auto colour = get("PERF_LOGGER_COLOR");
    mColor = !(colour && *colour == "0");
    // Without a histogram name no measure can be selected, so the remaining histogram settings are
    // left as they are.
    mHistoName = get("PERF_HISTO").value_or("");
    if (mHistoName.empty())
        return;

    const auto height = get("PERF_HISTO_HEIGHT");
    mHistoHeight = present(height) ? PLD::ReadInt(*height) : 4;
    const auto bars = get("PERF_HISTO_NB_BARS");
    mHistoNbBars = present(bars) ? PLD::ReadInt(*bars) : 10;
    // Counters 20 and 21 are reserved for values outside the range, so a request for 50 bars
    // becomes 20. The height must be at least 1 because PrintHistogram divides by it.
    mHistoNbBars = std::clamp(mHistoNbBars, 1, kMaxBars);
    mHistoHeight = std::max(mHistoHeight, 1);

    const std::string charset = get("PERF_HISTO_CHARSET").value_or("");
    if (charset.empty() || charset == "FillBlock")
        mHistoCharset = kFillBlock;
    else if (charset == "Shaded")
        mHistoCharset = kShaded;
    else if (charset == "Ascii")
        mHistoCharset = kAscii;
    else
    {
        out << "PerfLogger error: unknown PERF_HISTO_CHARSET : " << charset << std::endl;
        mHistoCharset = kFillBlock;
    }

    const auto minText = get("PERF_HISTO_MIN");
    const auto maxText = get("PERF_HISTO_MAX");
    // Both limits are needed. The fallback fills in the ratio range (0 to 100 %) and the time
    // range (0 to 1 ms), since the measure's mode is not known here.
    if (!present(minText) || !present(maxText))
    {
        out << "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX are required if PERF_HISTO is not empty."
            << std::endl;
        mHistoMinRatio = 0.0f;
        mHistoMaxRatio = 1.0f;
        mHistoMinNs = 0;
        mHistoMaxNs = 1000000;
        return;
    }

    // The characters behind the number are the unit: "20ms" splits into 20 and "ms".
    std::size_t minUsed = 0;
    std::size_t maxUsed = 0;
    const double minValue = ReadDouble(*minText, &minUsed);
    const double maxValue = ReadDouble(*maxText, &maxUsed);
    const std::string minUnit = minText->substr(minUsed);
    const std::string maxUnit = maxText->substr(maxUsed);
    // The unit of the minimum decides which pair of limits is set; the other pair keeps its
    // values.
    if (minUnit == "%")
    {
        double upper = maxValue;
        if (maxUnit != "%")
        {
            out << "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have the same unit." << std::endl;
            upper = 100.0;
        }
        // Ratios are stored as fractions of the reference, so "80%" becomes 0.8.
        mHistoMinRatio = float(minValue * 0.01);
        mHistoMaxRatio = float(upper * 0.01);
        // The bar of a measure is computed from these: NaN or infinity would
        // make it undefined.
        if (!std::isfinite(mHistoMinRatio) || !std::isfinite(mHistoMaxRatio))
        {
            out << "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must be finite." << std::endl;
            mHistoMinRatio = 0.0f;
            mHistoMaxRatio = 1.0f;
        }
    }
    else
    {
        // Each limit falls back on its own, so the pair can end up reversed: a minimum of 5 ms
        // with an unusable maximum gives 5000000 and 1000000. Create puts them in order.
        mHistoMinNs = PerfLogger::ParseDuration(minValue, minUnit, out).value_or(0);
        mHistoMaxNs = PerfLogger::ParseDuration(maxValue, maxUnit, out).value_or(1000000);
    }
}

// ---------------------------------------------------------------------------
// Logger

void PerfLogger::SetPrintPeriod(int64_t milliseconds)
{
    // Register treats only 0 as "no thread". A negative period would start one whose wait ends at
    // once, so it is raised to 0.
    PLD::gPrintPeriodMs.store(std::max<int64_t>(milliseconds, 0));
}

PerfLogger::PerfLogger()
    : mPrintPeriodMs(PLD::gPrintPeriodMs.load())
{
    std::map<std::string, std::string> fromFile;
    if (auto path = PLD::FindLogConf())
        fromFile = ReadConfFile(*path);
    // The environment wins over the file, even when the variable is set but empty: the empty
    // string then hides the file's value.
    Configure(
        [&](const std::string& key) -> std::optional<std::string> {
            if (const char* env = std::getenv(key.c_str()))
                return std::string(env);
            if (auto it = fromFile.find(key); it != fromFile.end())
                return it->second;
            return std::nullopt;
        },
        std::cout);
}

PerfLogger::~PerfLogger()
{
    {
        // Setting the flag under the mutex keeps the printing thread from missing the wake-up
        // between testing the flag and going to sleep.
        std::lock_guard<std::mutex> lock(mMutex);
        mStop.store(true);
    }
    // The lock is released by now because the thread needs mMutex to finish its cycle; joining
    // while holding it would deadlock.
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

std::optional<int64_t> PerfLogger::ParseDuration(double x, const std::string& unit, std::ostream& out)
{
    // 2^63 is exact as a double, while the largest int64, one less, is not.
    constexpr double kTwoPow63 = 9223372036854775808.0;
    auto tooBig = [&] {
        out << "PerfLogger error: " << x << unit << " is too big for a measure duration." << std::endl;
        return std::nullopt;
    };
    // Beyond int64 either way (or not a number) would overflow the conversion.
    if (!(x <= kTwoPow63) || x < -kTwoPow63)
        return tooBig();

    int64_t factor = 0;
    if (unit == "s")
        factor = 1000000000;
    else if (unit == "ns")
        factor = 1;
    else if (unit == "us")
        factor = 1000;
    else if (unit == "ms")
        factor = 1000000;
    else
    {
        out << "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have one of these units: %, ns, us, ms, s."
            << std::endl;
        return std::nullopt;
    }
    // The first test lets 2^63 itself through; it is one more than int64 can hold, so it is
    // refused before the conversion.
    if (x >= kTwoPow63)
        return tooBig();
    const int64_t n = int64_t(x);
    // Checking against the limit before multiplying avoids overflow: for "s" it is 9223372036, so
    // 9223372037 seconds is refused. 3 with "ms" gives 3000000.
    const int64_t limit = std::numeric_limits<int64_t>::max() / factor;
    if (n > limit || n < -limit)
        return tooBig();
    return n * factor;
}

// The first set starts the thread, so a logger without sets, or with logging off, runs none. The
// joinable test keeps a thread that is still running after the last set went and a new one
// arrived.
void PerfLogger::Register(PerfCounterSet* set)
{
    // Called with mMutex held.
    mSets.push_back(set);
    if (mSets.size() == 1 && !mThread.joinable() && mEnabled && mPrintPeriodMs != 0)
    {
        mStop.store(false);
        mThread = std::thread(&PerfLogger::PrintLoop, this);
    }
}

// Printing walks mSets under the same mutex, so this waits for a running print to end. Once it
// returns, the printer no longer has the pointer and the set may be destroyed.
void PerfLogger::Unregister(PerfCounterSet* set)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSets.erase(std::remove(mSets.begin(), mSets.end(), set), mSets.end());
}

bool PerfLogger::PrintCycle(std::ostream& out)
{
    int retired = 0;
    {
        // The idle buffer is cleared before the flip, so measuring threads switch to an empty one.
        // Clearing after the flip would wipe fresh values.
        std::lock_guard<std::mutex> lock(mMutex);
        const int active = mActiveBuffer.load();
        for (PerfCounterSet* set : mSets)
            set->ResetBuffer(1 - active);
        mActiveBuffer.store(1 - active);
        retired = active;
    }
    // Lets values recorded just before the flip land.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The mutex was free during the wait, so sets may have come or gone and the list is walked
    // anew. A set registered meanwhile has nothing in the retired buffer and prints no line.
    std::lock_guard<std::mutex> lock(mMutex);
    std::size_t nameWidth = 0;
    for (PerfCounterSet* set : mSets)
        nameWidth = std::max(nameWidth, set->LongestName());
    bool printed = false;
    // The non-short-circuit |= matters: with || the sets after the first one that printed would be
    // skipped.
    for (PerfCounterSet* set : mSets)
        printed |= set->Print(out, retired, nameWidth, mColor);
    if (printed)
    {
        out << "\n";
        out.flush();
    }
    return printed;
}

// Prints first and waits afterwards. The wait releases mMutex, and its predicate ignores spurious
// wake-ups, so the period is cut short only by the destructor's stop flag.
void PerfLogger::PrintLoop()
{
    while (!mStop.load())
    {
        PrintCycle(std::cout);
        std::unique_lock<std::mutex> lock(mMutex);
        mWake.wait_for(lock, std::chrono::milliseconds(mPrintPeriodMs), [this] { return mStop.load(); });
    }
}

// ---------------------------------------------------------------------------
// Counter sets

void PerfCounterSet::Record::Reset(bool ratioMode)
{
    // The mode decides how the fields are read. In time mode count is the number of values; in
    // ratio mode ratioCount is, and count holds those above the reference.
    ratio.store(ratioMode, std::memory_order_relaxed);
    // Minima start at the largest value so that the first measure replaces them. Print skips
    // records without values, so this start value does not show up in the output.
    minNs.store(std::numeric_limits<int64_t>::max(), std::memory_order_relaxed);
    minRatio.store(std::numeric_limits<double>::max(), std::memory_order_relaxed);
    maxNs.store(0, std::memory_order_relaxed);
    maxRatio.store(0, std::memory_order_relaxed);
    totalNs.store(0, std::memory_order_relaxed);
    totalRatio.store(0, std::memory_order_relaxed);
    count.store(0, std::memory_order_relaxed);
    ratioCount.store(0, std::memory_order_relaxed);
}

// The clock's origin is arbitrary, so only differences have a meaning. Stop reads a start time of
// 0 as "not started".
int64_t PerfCounterSet::Now()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<PerfCounterSet> PerfCounterSet::Create(std::vector<std::string> names, int32_t unit)
{
    // Holds the logger for the whole function; the set takes its own reference in mLogger further
    // down.
    PerfLogger::Ref creation;
    PerfLogger* logger = creation.operator->();

    std::unique_ptr<PerfCounterSet> set(new PerfCounterSet());
    set->mUnit = std::clamp(unit, int32_t(kNanoseconds), int32_t(kMilliseconds));
    // The set reads the logger's index through this pointer while measuring, so the logger must
    // outlive it. The reference in mLogger sees to that.
    set->mActiveBuffer = &logger->mActiveBuffer;
    set->mEnabled = logger->mEnabled;
    set->mLogger.emplace();

    // The search has to run before the names are moved out below. With duplicate names the first
    // one gets the histogram.
    int32_t histoIndex = -1;
    if (!logger->mHistoName.empty())
    {
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            if (names[i] == logger->mHistoName)
            {
                histoIndex = int32_t(i);
                break;
            }
        }
    }

    // Measure and Record contain atomics, which can be neither copied nor moved, so the vectors
    // are built at their final size and replaced as a whole.
    set->mMeasures = std::vector<Measure>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        set->mMeasures[i].name = std::move(names[i]);
    for (auto& stats : set->mStats)
    {
        stats = std::vector<Record>(set->mMeasures.size());
        for (auto& record : stats)
            record.Reset(false);
    }
    for (auto& histogram : set->mHistogram)
        for (auto& counter : histogram)
            counter.store(0, std::memory_order_relaxed);

    // Held until the function returns. Registering may start the printing thread, which then
    // blocks on this mutex until the histogram fields below are complete.
    std::lock_guard<std::mutex> lock(logger->mMutex);
    logger->Register(set.get());
    if (histoIndex >= 0)
    {
        set->mHistoIndex = histoIndex;
        set->mHistoOn = true;
        set->mHistoNbBars = std::clamp(logger->mHistoNbBars, 1, PerfLoggerConf::kMaxBars);
        set->mHistoHeight = std::max(logger->mHistoHeight, 1);
        set->mHistoCharset = std::clamp(logger->mHistoCharset, 0, 2);
        double lowRatio = logger->mHistoMinRatio;
        double highRatio = logger->mHistoMaxRatio;
        if (!std::isfinite(lowRatio) || !std::isfinite(highRatio))
        {
            lowRatio = 0.0;
            highRatio = 1.0;
        }
        // AddMeasure divides by the width of the range, so it must not be zero or negative. 80 %
        // to 20 % is swapped; 50 % to 50 % becomes 0.5 to 1.5.
        if (lowRatio > highRatio)
            std::swap(lowRatio, highRatio);
        if (!(lowRatio < highRatio))
            highRatio = lowRatio + 1.0;
        int64_t lowNs = logger->mHistoMinNs;
        int64_t highNs = logger->mHistoMaxNs;
        if (lowNs > highNs)
            std::swap(lowNs, highNs);
        // An empty time range is widened by 1 ns, downwards when the upper limit is already the
        // largest int64 and cannot grow.
        if (lowNs == highNs)
        {
            if (highNs == std::numeric_limits<int64_t>::max())
                --lowNs;
            else
                ++highNs;
        }
        set->mHistoMinRatio = lowRatio;
        set->mHistoMaxRatio = highRatio;
        set->mHistoMinNs = lowNs;
        set->mHistoMaxNs = highNs;
        for (auto& counter : set->mHistogram[logger->mActiveBuffer.load()])
            counter.store(0, std::memory_order_relaxed);
    }
    return set;
}

// Unregisters before giving up the reference, while the logger is sure to exist. mLogger is empty
// if Create failed before taking it.
PerfCounterSet::~PerfCounterSet()
{
    if (mLogger)
        CSingleton<PerfLogger>::GetInstance()->Unregister(this);
    mLogger.reset();
}

void PerfCounterSet::Start(int index)
{
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
    if (std::size_t(index) >= mMeasures.size())
        return;
    mMeasures[std::size_t(index)].start.store(Now(), std::memory_order_relaxed);
}

// Returns the duration even when logging is off, as AddMeasure then just clears the measure. A
// second Stop without a new Start returns 0.
int64_t PerfCounterSet::Stop(int index)
{
    if (std::size_t(index) >= mMeasures.size())
        return 0;
    const int64_t now = Now();
    Measure& m = mMeasures[std::size_t(index)];
    const int64_t start = m.start.load(std::memory_order_relaxed);
    int64_t v = m.accumulated.load(std::memory_order_relaxed);
    if (start != 0)
        v += now - start;
    if (v == 0)
        return 0;
    AddMeasure(index, v);
    return v;
}

void PerfCounterSet::AddMeasure(int index, int64_t v)
{
    if (std::size_t(index) >= mMeasures.size())
        return;
    Measure& m = mMeasures[std::size_t(index)];
    if (mEnabled)
    {
        // Read once, so that the statistics and the histogram counter of one value land in the
        // same buffer.
        const int buffer = mActiveBuffer->load(std::memory_order_relaxed) & 1;
        Record& r = mStats[buffer][std::size_t(index)];
        const int64_t reference = m.reference.load(std::memory_order_relaxed);
        int counter = -1;
        if (reference > 0)
        {
            // In ratio mode count tallies overruns: values longer than the reference.
            if (v > reference)
                PLD::Add(r.count, 1);
            // 2500000 ns against a reference of 10000000 ns gives 0.25.
            const double ratio = double(v) / double(reference);
            PLD::Add(r.totalRatio, ratio);
            PLD::StoreMin(r.minRatio, ratio);
            PLD::StoreMax(r.maxRatio, ratio);
            PLD::Add(r.ratioCount, 1);
            // Counter 21 takes values below the range, 20 those at or above its end. Otherwise,
            // with 0 to 1 and 10 bars, 0.25 gives int(2.5), bar 2. The min catches a ratio just
            // below the end that rounds up to the bar count.
            if (mHistoOn && index == mHistoIndex)
            {
                if (ratio < mHistoMinRatio)
                    counter = 21;
                else if (ratio >= mHistoMaxRatio)
                    counter = 20;
                else
                    counter = std::min(int((ratio - mHistoMinRatio) * mHistoNbBars / (mHistoMaxRatio - mHistoMinRatio)),
                                       mHistoNbBars - 1);
            }
        }
        else
        {
            PLD::StoreMin(r.minNs, v);
            PLD::StoreMax(r.maxNs, v);
            PLD::Add(r.totalNs, v);
            PLD::Add(r.count, 1);
            // The differences and the product with the bar count can exceed int64, hence the
            // 128-bit arithmetic. 250000 in 0 to 1000000 with 10 bars lands in bar 2. Integer
            // division keeps a value below the end under the bar count, so no cap is needed.
            if (mHistoOn && index == mHistoIndex)
            {
                if (v < mHistoMinNs)
                    counter = 21;
                else if (v >= mHistoMaxNs)
                    counter = 20;
                else
                    counter = int((__int128(v) - mHistoMinNs) * mHistoNbBars / (__int128(mHistoMaxNs) - mHistoMinNs));
            }
        }
        if (counter >= 0)
            PLD::Add(mHistogram[buffer][std::size_t(counter)], 1);
    }
    // Cleared even when recording is off; otherwise the next Stop would count this span again.
    m.start.store(0, std::memory_order_relaxed);
    m.accumulated.store(0, std::memory_order_relaxed);
}

// Switching between time and ratio mode clears the active record, so the two kinds of values are
// not mixed. Going from one positive reference to another keeps the record. The other buffer takes
// on the new mode in ResetBuffer.
void PerfCounterSet::SetReference(int index, int64_t referenceNs)
{
    if (std::size_t(index) >= mMeasures.size())
        return;
    Measure& m = mMeasures[std::size_t(index)];
    const int64_t previous = m.reference.load(std::memory_order_relaxed);
    Record& r = mStats[mActiveBuffer->load(std::memory_order_relaxed) & 1][std::size_t(index)];
    if (previous <= 0 && referenceNs > 0)
        r.Reset(true);
    else if (previous > 0 && referenceNs <= 0)
        r.Reset(false);
    m.reference.store(referenceNs, std::memory_order_relaxed);
}

void PerfCounterSet::SetName(int index, const std::string& name)
{
    if (std::size_t(index) >= mMeasures.size())
        return;
    // This is the set's own mutex. It guards the names against the printing thread; the measuring
    // calls don't read them.
    std::lock_guard<std::mutex> lock(mMutex);
    mMeasures[std::size_t(index)].name = name;
}

// Integer division drops the fraction: 1999 ns shown in microseconds is "1us".
std::string PerfCounterSet::FormatDuration(int64_t durationNs) const
{
    return std::to_string(durationNs / PLD::PowerOf1000(mUnit)) + PLD::UnitName(mUnit);
}

int32_t PerfCounterSet::GetHistogramBucket(int buffer, int counter) const
{
    if (counter < 0 || counter > 21)
        return 0;
    return mHistogram[buffer & 1][std::size_t(counter)].load(std::memory_order_relaxed);
}

void PerfCounterSet::ResetBuffer(int buffer)
{
    for (std::size_t i = 0; i < mMeasures.size(); ++i)
        mStats[buffer][i].Reset(mMeasures[i].reference.load(std::memory_order_relaxed) > 0);
    for (auto& counter : mHistogram[buffer])
        counter.store(0, std::memory_order_relaxed);
}

std::size_t PerfCounterSet::LongestName()
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::size_t longest = 0;
    for (std::size_t i = 0; i < mMeasures.size(); ++i)
        longest = std::max(longest, mMeasures[i].name.size());
    return longest;
}

bool PerfCounterSet::Print(std::ostream& out, int buffer, std::size_t nameWidth, bool colour)
{
    // Taken while PrintCycle holds the logger's mutex. Keep that order: code holding a set's mutex
    // must not ask for the logger's. PrintHistogram runs under this lock too and must not take it
    // again.
    std::lock_guard<std::mutex> lock(mMutex);
    const std::string reset = colour ? "\x1b[0m" : "";
    bool printed = false;
    // Collecting the text in a local stream keeps the number formatting set below from sticking to
    // the caller's stream.
    std::ostringstream text;
    for (std::size_t i = 0; i < mMeasures.size(); ++i)
    {
        const Record& r = mStats[buffer][i];
        const std::string& name = mMeasures[i].name;
        const std::string padded = name + std::string(nameWidth > name.size() ? nameWidth - name.size() : 0, ' ');
        // Uses the mode stored with the record, not the current reference, which may have changed
        // since these values were recorded.
        if (r.ratio.load(std::memory_order_relaxed))
        {
            const int32_t n = r.ratioCount.load(std::memory_order_relaxed);
            if (n == 0)
                continue;
            const double maxPercent = r.maxRatio.load(std::memory_order_relaxed) * 100.0;
            std::string colourText;
            // The worst value picks the colour: red from 100 %, yellow from 40 %, green from 10 %,
            // none below that.
            if (colour)
            {
                if (maxPercent >= 100.0)
                    colourText = "\x1b[1;31m";
                else if (maxPercent >= 40.0)
                    colourText = "\x1b[1;33m";
                else if (maxPercent >= 10.0)
                    colourText = "\x1b[1;32m";
            }
            text << std::fixed << std::setprecision(1);
            text << colourText << padded << reset << "| Avg: " << std::setw(4)
                 << r.totalRatio.load(std::memory_order_relaxed) * 100.0 / n << "%, Min: " << std::setw(4)
                 << r.minRatio.load(std::memory_order_relaxed) * 100.0 << "%, Max: " << colourText << std::setw(4)
                 << maxPercent << reset << "%. >100%: " << r.count.load(std::memory_order_relaxed) << ", N: " << n
                 << ".\n";
        }
        else
        {
            const int32_t n = r.count.load(std::memory_order_relaxed);
            if (n == 0)
                continue;
            text << padded << "| Avg: " << FormatDuration(r.totalNs.load(std::memory_order_relaxed) / n)
                 << ", Min: " << FormatDuration(r.minNs.load(std::memory_order_relaxed))
                 << ", Max: " << FormatDuration(r.maxNs.load(std::memory_order_relaxed)) << ", N: " << n << ".\n";
        }
        printed = true;
    }
    out << text.str();
    if (mHistoOn)
        PrintHistogram(out, buffer);
    return printed;
}

// Draws the rows from top to bottom, with the below-range column at the left, the bars, and the
// above-range column at the right, followed by an axis line with the limits. Expects the set's
// mutex to be held.
void PerfCounterSet::PrintHistogram(std::ostream& out, int buffer)
{
    // Each ramp runs from empty to full; their lengths differ, so cell scales by the glyph count.
    static const std::vector<std::string> kRamps[] = {
        {" ", "\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"},
        {" ", "\u2591", "\u2592", "\u2593", "\u2588"},
        {" ", "_", ".", ":", "!", "|"},
    };
    const std::vector<std::string>& ramp = kRamps[std::clamp(mHistoCharset, 0, 2)];
    const int64_t glyphs = int64_t(ramp.size());

    int64_t c[22];
    int64_t m = 0;
    for (int i = 0; i < 22; ++i)
    {
        c[i] = mHistogram[buffer][std::size_t(i)].load(std::memory_order_relaxed);
        m = std::max(m, c[i]);
    }
    if (m == 0)
        return;

    std::ostringstream text;
    const std::string& name = mMeasures[std::size_t(mHistoIndex)].name;
    if (!name.empty())
        text << name << ":\n";

    // Having no more rows than the highest count m keeps s, the count one row stands for, at 1 or
    // more. With m 10 and height 4, s is 2.
    const int64_t h = std::min<int64_t>(mHistoHeight, m);
    const int64_t s = m / h;
    const bool ratioMode = mStats[buffer][std::size_t(mHistoIndex)].ratio.load(std::memory_order_relaxed);
    const int64_t divisor = PLD::PowerOf1000(mUnit);
    const int64_t low = ratioMode ? PLD::SaturatedRound(mHistoMinRatio * 100.0) : mHistoMinNs / divisor;
    const int64_t high = ratioMode ? PLD::SaturatedRound(mHistoMaxRatio * 100.0) : mHistoMaxNs / divisor;
    const std::string unitText = ratioMode ? "%" : PLD::UnitName(mUnit);
    // Columns are as wide as the longer of the two limits; the left margin fits both the highest
    // count with "|" and the unit with " |".
    const std::size_t w = std::max(std::to_string(low).size(), std::to_string(high).size());
    const std::size_t a = std::max(std::to_string(m).size() + 1, unitText.size() + 2);

    // d is the part of the counter above the base of this row. With s 8 and the nine block glyphs,
    // d 4 gives glyph 4, the half block. In the bottom row a non-zero count gets at least glyph 1,
    // so that a rare value stays visible.
    auto cell = [&](int64_t counter, int64_t row) {
        const int64_t d = counter - row * s;
        int64_t index = 0;
        if (d <= 0)
            index = 0;
        else if (d >= s)
            index = glyphs - 1;
        else
            index = std::max<int64_t>(d * glyphs / s, row == 0 ? 1 : 0);
        std::string glyph;
        for (std::size_t k = 0; k < w; ++k)
            glyph += ramp[std::size_t(index)];
        return glyph;
    };

    for (int64_t row = h - 1; row >= 0; --row)
    {
        text << PLD::RightAligned(row == h - 1 ? std::to_string(m) + "|" : "|", a);
        text << cell(c[21], row);
        for (int j = 0; j < mHistoNbBars; ++j)
            text << " " << cell(c[j], row);
        text << " " << cell(c[20], row) << "|\n";
    }

    // Starting half a column in centres each label near the gap before its bar, since a tick is
    // the lower limit of that bar. With 0 to 100 % and 10 bars, bar 3 is labelled 30.
    text << PLD::RightAligned(unitText + " |", a) << std::string(w / 2 + 1, ' ');
    for (int i = 0; i < mHistoNbBars; ++i)
    {
        int64_t tick = 0;
        if (ratioMode)
            tick = PLD::SaturatedRound((mHistoMinRatio + (mHistoMaxRatio - mHistoMinRatio) * i / mHistoNbBars) * 100.0);
        else
            tick = int64_t((__int128(mHistoMinNs) + (__int128(mHistoMaxNs) - mHistoMinNs) * i / mHistoNbBars) / divisor);
        text << PLD::Centred(std::to_string(tick), w) << " ";
    }
    // The trailing blanks complement the w / 2 at the start, so the closing bar lines up with the
    // rows above for odd widths too.
    text << PLD::Centred(std::to_string(high), w) << std::string((w + 1) / 2, ' ') << "|\n";
    out << text.str();
}

}  // namespace Quarvin
