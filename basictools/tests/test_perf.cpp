/*
 * Tests the performance counters: how settings are read and checked, how measures become averages,
 * ratios and histograms, and how the shared logger lives and dies with its counter sets. Settings
 * come from a lookup function, a configuration text or environment variables. The set tests put
 * the variables in place first, create a set, add measures with known durations in nanoseconds and
 * compare the text of one report. Taking a report empties the counters, so the order of measures
 * and reports matters. One last test leaves the printing to the logger's own thread.
 */
#include "PerfLogger.h"
#include "LogTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

using Quarvin::PerfCounterSet;
using Quarvin::PerfLogger;
using Quarvin::PerfLoggerConf;

namespace
{

// Sets environment variables for one test and removes them afterwards.
class Environment
{
public:
    Environment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        // All the known keys are cleared first, so that settings from the shell running the tests
        // cannot change a result.
        for (const char* key : kKeys)
            unsetenv(key);
        for (const auto& [key, value] : values)
            setenv(key, value, 1);
    }
    ~Environment()
    {
        for (const char* key : kKeys)
            unsetenv(key);
    }

private:
    // Both clearing loops rely on this list. A variable that a test sets but that is absent here
    // would leak into the tests after it.
    static constexpr const char* kKeys[] = {"PERF_LOGGER", "PERF_LOGGER_COLOR", "PERF_HISTO", "PERF_HISTO_NB_BARS",
                                            "PERF_HISTO_HEIGHT", "PERF_HISTO_MIN", "PERF_HISTO_MAX",
                                            "PERF_HISTO_CHARSET"};
};

// Raw settings and the state expected after Configure. The messages are compared as a whole, so an
// empty string means that nothing may be reported.
struct ConfigureCase
{
    const char* name;
    std::map<std::string, std::string> values;
    std::string messages;
    bool enabled, colour;
    int bars, height, charset;
    int64_t minNs, maxNs;
    float minRatio, maxRatio;
};

class PerfConfigureTest : public ::testing::TestWithParam<ConfigureCase>
{
};

TEST_P(PerfConfigureTest, SettingsAndMessages)
{
    const auto& c = GetParam();
    PerfLoggerConf conf;
    std::ostringstream out;
    // The lookup returns nullopt for an absent key and an empty string for one set to nothing, so
    // Configure can tell the two apart.
    conf.Configure(
        [&](const std::string& key) -> std::optional<std::string> {
            auto it = c.values.find(key);
            return it == c.values.end() ? std::nullopt : std::optional<std::string>(it->second);
        },
        out);
    EXPECT_EQ(out.str(), c.messages);
    EXPECT_EQ(conf.mEnabled, c.enabled);
    EXPECT_EQ(conf.mColor, c.colour);
    EXPECT_EQ(conf.mHistoNbBars, c.bars);
    EXPECT_EQ(conf.mHistoHeight, c.height);
    EXPECT_EQ(conf.mHistoCharset, c.charset);
    EXPECT_EQ(conf.mHistoMinNs, c.minNs);
    EXPECT_EQ(conf.mHistoMaxNs, c.maxNs);
    EXPECT_FLOAT_EQ(conf.mHistoMinRatio, c.minRatio);
    EXPECT_FLOAT_EQ(conf.mHistoMaxRatio, c.maxRatio);
}

const std::string kRequired =
    "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX are required if PERF_HISTO is not empty.\n";
const std::string kUnits =
    "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have one of these units: %, ns, us, ms, s.\n";

// Only "1" turns the logger on and only "0" turns colour off; "yes" and "false" change nothing.
// Durations are cut to whole units before scaling, so 1.5ms is stored as 1000000 ns, and
// percentages become fractions: 250% is 2.5. A bad unit is reported once per bound. The bar count
// is held between 1 and 20 and the height to at least 1, so 50 bars become 20 and -3 becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Perf, PerfConfigureTest,
    ::testing::Values(
        ConfigureCase{"Defaults", {}, "", false, true, 10, 4, 0, 0, 1000000, 0.0f, 100.0f},
        ConfigureCase{"OnlyOneIsOn", {{"PERF_LOGGER", "yes"}, {"PERF_LOGGER_COLOR", "false"}}, "", false, true,
                      10, 4, 0, 0, 1000000, 0.0f, 100.0f},
        ConfigureCase{"OnWithoutColour", {{"PERF_LOGGER", "1"}, {"PERF_LOGGER_COLOR", "0"}}, "", true, false,
                      10, 4, 0, 0, 1000000, 0.0f, 100.0f},
        ConfigureCase{"Durations",
                      {{"PERF_HISTO", "p"}, {"PERF_HISTO_MIN", "1.5ms"}, {"PERF_HISTO_MAX", "250us"},
                       {"PERF_HISTO_CHARSET", "Ascii"}},
                      "", false, true, 10, 4, 2, 1000000, 250000, 0.0f, 100.0f},
        ConfigureCase{"MixedUnits", {{"PERF_HISTO", "p"}, {"PERF_HISTO_MIN", "10%"}, {"PERF_HISTO_MAX", "20ms"}},
                      "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have the same unit.\n", false, true,
                      10, 4, 0, 0, 1000000, 0.1f, 1.0f},
        ConfigureCase{"Ratios", {{"PERF_HISTO", "p"}, {"PERF_HISTO_MIN", "5%"}, {"PERF_HISTO_MAX", "250%"}}, "",
                      false, true, 10, 4, 0, 0, 1000000, 0.05f, 2.5f},
        ConfigureCase{"BadUnit", {{"PERF_HISTO", "p"}, {"PERF_HISTO_MIN", "5xs"}, {"PERF_HISTO_MAX", "7"}},
                      kUnits + kUnits, false, true, 10, 4, 0, 0, 1000000, 0.0f, 100.0f},
        ConfigureCase{"MissingBound", {{"PERF_HISTO", "p"}, {"PERF_HISTO_MIN", "1ms"}, {"PERF_HISTO_MAX", ""}},
                      kRequired, false, true, 10, 4, 0, 0, 1000000, 0.0f, 1.0f},
        ConfigureCase{"TooBig", {{"PERF_HISTO", "p"}, {"PERF_HISTO_MIN", "1e19ns"}, {"PERF_HISTO_MAX", "9300000000s"}},
                      "PerfLogger error: 1e+19ns is too big for a measure duration.\n"
                      "PerfLogger error: 9.3e+09s is too big for a measure duration.\n",
                      false, true, 10, 4, 0, 0, 1000000, 0.0f, 100.0f},
        // Out-of-range shapes are clamped: the histogram has 20 bar counters.
        ConfigureCase{"ClampedShape",
                      {{"PERF_HISTO", "p"}, {"PERF_HISTO_NB_BARS", "50"}, {"PERF_HISTO_HEIGHT", "0"},
                       {"PERF_HISTO_CHARSET", "Fancy"}, {"PERF_HISTO_MIN", "0ns"}, {"PERF_HISTO_MAX", "1s"}},
                      "PerfLogger error: unknown PERF_HISTO_CHARSET : Fancy\n", false, true, 20, 1, 0, 0,
                      1000000000, 0.0f, 100.0f},
        ConfigureCase{"NegativeBars",
                      {{"PERF_HISTO", "p"}, {"PERF_HISTO_NB_BARS", "-3"}, {"PERF_HISTO_HEIGHT", "-1"},
                       {"PERF_HISTO_MIN", "-5us"}, {"PERF_HISTO_MAX", "1us"}},
                      "", false, true, 1, 1, 0, -5000, 1000, 0.0f, 100.0f},
        ConfigureCase{"NotFiniteRatios", {{"PERF_HISTO", "p"}, {"PERF_HISTO_MIN", "nan%"}, {"PERF_HISTO_MAX", "1e300%"}},
                      "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must be finite.\n", false, true, 10, 4, 0, 0,
                      1000000, 0.0f, 1.0f},
        ConfigureCase{"HugeShape", {{"PERF_HISTO", "p"}, {"PERF_HISTO_NB_BARS", "99999999999999999999"},
                                    {"PERF_HISTO_HEIGHT", "+7"}, {"PERF_HISTO_MIN", "0ns"}, {"PERF_HISTO_MAX", "1s"}},
                      "", false, true, 20, 7, 0, 0, 1000000000, 0.0f, 100.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines beginning with # or / and keys without the PERF_ prefix are dropped. A repeated key takes
// its last value. Quotes keep blanks, and what follows the closing quote is ignored; an unclosed
// quote runs to the end of the line. A slash ends an unquoted value, and a key without a value
// maps to an empty string.
TEST(PerfConfTest, ReadConfKeepsOnlyPerfKeys)
{
    std::istringstream in("# PERF_LOGGER 1\n"
                          "/PERF_LOGGER 1\n"
                          "LogInRelease 1\n"
                          "PERF_LOGGER 0\n"
                          "  PERF_LOGGER\t1   # later wins\n"
                          "PERF_HISTO \"slot 1 wait\" x\n"
                          "PERF_HISTO_MIN 1.5ms/comment\n"
                          "PERF_HISTO_MAX \"open\n"
                          "PERF_HISTO_CHARSET\n"
                          "PERF_ 3\n");
    const auto values = PerfLoggerConf::ReadConf(in);
    const std::map<std::string, std::string> expected{
        {"PERF_LOGGER", "1"},       {"PERF_HISTO", "slot 1 wait"}, {"PERF_HISTO_MIN", "1.5ms"},
        {"PERF_HISTO_MAX", "open"}, {"PERF_HISTO_CHARSET", ""},    {"PERF_", "3"}};
    EXPECT_EQ(values, expected);
    // A file that cannot be found gives an empty map, not an error.
    EXPECT_TRUE(PerfLoggerConf::ReadConfFile("/no/such/log.conf").empty());
}

class PerfSetTest : public ::testing::Test
{
protected:
    // The tests take their reports by hand. One printed by the logger's thread in between would
    // empty the counters and leave Cycle with nothing to compare.
    void SetUp() override { PerfLogger::SetPrintPeriod(0); }
    void TearDown() override { PerfLogger::SetPrintPeriod(2000); }

    // Runs one cycle of the current logger into a string.
    static std::string Cycle()
    {
        std::ostringstream out;
        // The report covers what was measured since the previous one, so a second call without new
        // measures returns an empty string. A set must exist, since the logger goes away with the
        // last one.
        PerfLogger::GetInstance()->PrintCycle(out);
        return out.str();
    }

    LogTestSupport::CoutCapture mCout;
};

// With PERF_LOGGER at 0 reports stay empty, but Start and Stop still return real durations, so
// callers can rely on them whatever the setting.
TEST_F(PerfSetTest, DisabledSetStillMeasures)
{
    Environment env({{"PERF_LOGGER", "0"}});
    PerfLogger::SetPrintPeriod(2000);
    auto set = PerfCounterSet::Create({"a", "b"}, PerfCounterSet::kMicroseconds);
    EXPECT_EQ(PerfLogger::GetUserCount(), 1);

    set->Start(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // In nanoseconds: the sleep lasts at least 2 ms, hence 2000000.
    EXPECT_GE(set->Stop(0), 2000000);
    EXPECT_EQ(set->Stop(1), 0);  // never started, nothing accumulated
    EXPECT_EQ(set->Stop(7), 0);  // out of range: ignored
    {
        // An index of -1 makes a measure that is ignored, so a caller may pass it for "nothing to
        // measure".
        Quarvin::PerfScopedMeasure skipped(set.get(), -1);
        Quarvin::PerfScopedMeasure measured(set.get(), 1);
        EXPECT_GT(measured.Stop(), 0);
    }
    EXPECT_EQ(Cycle(), "");
    // Durations are truncated, not rounded: 1999999 ns is 1999us.
    EXPECT_EQ(set->FormatDuration(1999999), "1999us");

    // The logger counts its sets; releasing the last one destroys it.
    set.reset();
    EXPECT_EQ(PerfLogger::GetUserCount(), 0);
    EXPECT_FALSE(PerfLogger::IsCreated());
}

// Names are padded to the longest, and "idle" has no line because it was never measured. For
// "process" the sum 1743999 divided by 3 is 581333 ns, shown as 581us. With a reference of 1000000
// ns "slot0" is reported in percent: 50 and 150 average 100, and one measure exceeds the
// reference.
TEST_F(PerfSetTest, TimeAndRatioLines)
{
    Environment env({{"PERF_LOGGER", "1"}, {"PERF_LOGGER_COLOR", "0"}});
    auto set = PerfCounterSet::Create({"process", "slot0", "idle"}, PerfCounterSet::kMicroseconds);
    set->AddMeasure(0, 380000);
    set->AddMeasure(0, 951000);
    set->AddMeasure(0, 412999);
    set->SetReference(1, 1000000);
    set->AddMeasure(1, 500000);
    set->AddMeasure(1, 1500000);
    EXPECT_EQ(Cycle(), "process| Avg: 581us, Min: 380us, Max: 951us, N: 3.\n"
                       "slot0  | Avg: 100.0%, Min: 50.0%, Max: 150.0%. >100%: 1, N: 2.\n"
                       "\n");
    EXPECT_EQ(Cycle(), "");  // nothing measured since

    // The next report shows only its own values.
    set->AddMeasure(0, 7000);
    EXPECT_EQ(Cycle(), "process| Avg: 7us, Min: 7us, Max: 7us, N: 1.\n\n");

    // Back to time mode once the reference goes.
    set->SetReference(1, 0);
    set->AddMeasure(1, 3000);
    EXPECT_EQ(Cycle(), "slot0  | Avg: 3us, Min: 3us, Max: 3us, N: 1.\n\n");
}

TEST_F(PerfSetTest, RatioColours)
{
    Environment env({{"PERF_LOGGER", "1"}});
    auto set = PerfCounterSet::Create({"a", "bb", "ccc", "d"}, PerfCounterSet::kMilliseconds);
    const int64_t percents[] = {150, 40, 10, 9};
    for (int i = 0; i < 4; ++i)
    {
        // With a reference of 100 the added value is the percentage itself.
        set->SetReference(i, 100);
        set->AddMeasure(i, percents[i]);
    }
    const std::string red = "\x1b[1;31m", yellow = "\x1b[1;33m", green = "\x1b[1;32m", reset = "\x1b[0m";
    // The maximum picks the colour: 150 is red, 40 yellow, 10 green, and 9 has none. The reset
    // codes are written even for the uncoloured line, and percentages are padded to four
    // characters, as in " 9.0".
    EXPECT_EQ(Cycle(), red + "a  " + reset + "| Avg: 150.0%, Min: 150.0%, Max: " + red + "150.0" + reset +
                           "%. >100%: 1, N: 1.\n" + yellow + "bb " + reset + "| Avg: 40.0%, Min: 40.0%, Max: " +
                           yellow + "40.0" + reset + "%. >100%: 0, N: 1.\n" + green + "ccc" + reset +
                           "| Avg: 10.0%, Min: 10.0%, Max: " + green + "10.0" + reset + "%. >100%: 0, N: 1.\n" +
                           "d  " + reset + "| Avg:  9.0%, Min:  9.0%, Max:  9.0" + reset + "%. >100%: 0, N: 1.\n\n");
}

TEST_F(PerfSetTest, Histogram)
{
    Environment env({{"PERF_LOGGER", "1"}, {"PERF_HISTO", "process"}, {"PERF_HISTO_MIN", "0us"},
                     {"PERF_HISTO_MAX", "10us"}, {"PERF_HISTO_NB_BARS", "5"}, {"PERF_HISTO_CHARSET", "Ascii"}});
    auto set = PerfCounterSet::Create({"process"}, PerfCounterSet::kMicroseconds);
    for (int64_t v : {1000, 1000, 9999, 10000, -1})
        set->AddMeasure(0, v);
    // Five bars over 0 to 10 us are 2 us wide, so both 1000 ns values fall in bar 0 and 9999 in
    // bar 4. The upper bound is exclusive: 10000 is counted in bucket 20, for values above the
    // range, and -1 in bucket 21, for values below it.
    EXPECT_EQ(set->GetHistogramBucket(0, 0), 2);
    EXPECT_EQ(set->GetHistogramBucket(0, 4), 1);
    EXPECT_EQ(set->GetHistogramBucket(0, 20), 1);
    EXPECT_EQ(set->GetHistogramBucket(0, 21), 1);

    // m = 2, height 4: two rows with step 1.
    EXPECT_EQ(Cycle(), "process| Avg: 4us, Min: 0us, Max: 10us, N: 5.\n"
                       "process:\n"
                       "  2|   ||               |\n"
                       "   ||| ||          || |||\n"
                       "us |   0  2  4  6  8 10 |\n"
                       "\n");
}

TEST_F(PerfSetTest, HistogramRowsAndClampedBounds)
{
    // Equal bounds get one more nanosecond on top; a huge bar count is clamped.
    Environment env({{"PERF_LOGGER", "1"}, {"PERF_HISTO", "p"}, {"PERF_HISTO_MIN", "1ms"},
                     {"PERF_HISTO_MAX", "1ms"}, {"PERF_HISTO_NB_BARS", "1000"}, {"PERF_HISTO_CHARSET", "Shaded"}});
    auto set = PerfCounterSet::Create({"other", "p"}, PerfCounterSet::kNanoseconds);
    set->AddMeasure(1, 1000000);
    set->AddMeasure(1, 1000001);
    set->AddMeasure(1, 999999);
    // The range is a single nanosecond: 1000000 is inside, 1000001 is above and 999999 below. "p"
    // is measure 1 yet its buckets are read with 0, so the first argument is not the measure's
    // index.
    EXPECT_EQ(set->GetHistogramBucket(0, 0), 1);
    EXPECT_EQ(set->GetHistogramBucket(0, 20), 1);
    EXPECT_EQ(set->GetHistogramBucket(0, 21), 1);
    // Ten more hits bring bar 0 to 11, the figure expected at the top of the scale.
    for (int i = 0; i < 10; ++i)
        set->AddMeasure(1, 1000000);
    const std::string out = Cycle();
    // m = 11, height 4: four rows with step 2; the top row carries m.
    EXPECT_NE(out.find("p:\n"), std::string::npos) << out;
    EXPECT_NE(out.find("p:\n 11|"), std::string::npos) << out;
    std::size_t rows = 0;
    for (std::size_t pos = out.find("|\n"); pos != std::string::npos; pos = out.find("|\n", pos + 1))
        ++rows;
    EXPECT_EQ(rows, 5u) << out;  // four rows and the axis
}

// Infinite ratio bounds would make the bar of every measure NaN.
TEST_F(PerfSetTest, HistogramWithInfiniteRatioBounds)
{
    Environment env({{"PERF_LOGGER", "1"}, {"PERF_HISTO", "p"}, {"PERF_HISTO_MIN", "-inf%"},
                     {"PERF_HISTO_MAX", "inf%"}, {"PERF_HISTO_NB_BARS", "10"}});
    auto set = PerfCounterSet::Create({"p"}, PerfCounterSet::kNanoseconds);
    set->SetReference(0, 100);
    set->AddMeasure(0, 50);
    // 50 of 100 is a ratio of 0.5, which in ten bars over 0 to 1 is bar 5.
    EXPECT_EQ(set->GetHistogramBucket(0, 5), 1);
}

// A histogram name that fits no measure is no error; the ordinary line is printed without a chart.
TEST_F(PerfSetTest, HistogramNameMatchingNoMeasure)
{
    Environment env({{"PERF_LOGGER", "1"}, {"PERF_HISTO", "missing"}, {"PERF_HISTO_MIN", "0us"},
                     {"PERF_HISTO_MAX", "10us"}});
    auto set = PerfCounterSet::Create({"a"}, 7);  // unit clamped to ms
    set->AddMeasure(0, 5000000);
    EXPECT_EQ(Cycle(), "a| Avg: 5ms, Min: 5ms, Max: 5ms, N: 1.\n\n");
}

TEST(PerfLoggerThreadTest, PrintsOnItsOwnAndStopsWithTheLastSet)
{
    Environment env({{"PERF_LOGGER", "1"}, {"PERF_LOGGER_COLOR", "0"}});
    LogTestSupport::CoutCapture capture;
    // The short period has to be in place before the set is created, and the usual one is put back
    // right after for later tests. The loop lasts at least 150 ms, several periods of 20 ms.
    PerfLogger::SetPrintPeriod(20);
    auto set = PerfCounterSet::Create({"tick"}, PerfCounterSet::kNanoseconds);
    PerfLogger::SetPrintPeriod(2000);
    for (int i = 0; i < 30; ++i)
    {
        set->AddMeasure(0, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    set.reset();  // joins the printing thread
    EXPECT_FALSE(PerfLogger::IsCreated());
    // The count after "N: " is left open, because how many measures fall into one report depends
    // on scheduling.
    EXPECT_NE(capture.Text().find("tick| Avg: 5ns, Min: 5ns, Max: 5ns, N: "), std::string::npos);
}

}  // namespace
