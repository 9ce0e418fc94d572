// The mixer's timing measures: each block's measures are set against the
// block period, and the "process" measure feeds the load meter.
#include "EngineShellRig.h"

#include "PerfLogger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

using namespace EngineTest;

namespace
{
// Performance logging on, printed only when asked.
class PerfLoggingOn
{
public:
    PerfLoggingOn()
    {
        setenv("PERF_LOGGER", "1", 1);
        setenv("PERF_LOGGER_COLOR", "0", 1);
        Quarvin::PerfLogger::SetPrintPeriod(0);
    }
    ~PerfLoggingOn()
    {
        unsetenv("PERF_LOGGER");
        unsetenv("PERF_LOGGER_COLOR");
        Quarvin::PerfLogger::SetPrintPeriod(2000);
    }
};

std::string PrintedLine(const std::string& printed, const std::string& name)
{
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + " ", 0) == 0 || line.rfind(name + "|", 0) == 0)
            return line;
    return {};
}

// The average of a ratio line ("Avg: 12.5%"), -1 for a time line.
double AverageRatio(const std::string& line)
{
    const auto at = line.find("Avg: ");
    const auto percent = line.find('%');
    if (at == std::string::npos || percent == std::string::npos)
        return -1.0;
    return std::stod(line.substr(at + 5, percent - at - 5));
}
} // namespace

TEST(PlugInsMixerTiming, MeasuresAreSetAgainstTheBlockPeriod)
{
    PerfLoggingOn logging;
    FakeProcessor* engine = nullptr;
    ShellRig rig(1, [&engine] {
        return new FakeFactory([&engine] {
            engine = new FakeProcessor(4, 4, 64, 0);
            engine->mBlockDelay = std::chrono::microseconds(200);
            return engine;
        });
    });
    rig.mMixer->SetActive(true);
    auto cycle = [] {
        std::ostringstream out;
        Quarvin::PerfLogger::GetInstance()->PrintCycle(out);
        return out.str();
    };

    // 4096 samples at 48 kHz: 85 ms, of which 64 fixed blocks take at least 12.8 ms.
    for (int b = 0; b < 4; ++b)
        ASSERT_TRUE(rig.Run(4096));
    std::string printed = cycle();
    EXPECT_GE(AverageRatio(PrintedLine(printed, "process")), 15.0) << printed;
    EXPECT_GE(AverageRatio(PrintedLine(printed, "slot0")), 15.0) << printed;
    // The time between two calls has no reference.
    EXPECT_EQ(AverageRatio(PrintedLine(printed, "callback")), -1.0) << printed;
    EXPECT_NE(PrintedLine(printed, "callback"), "") << printed;
    EXPECT_EQ(PrintedLine(printed, "slot0'"), "") << printed;

    // 64 samples: 1.33 ms, one fixed block of at least 0.2 ms.
    for (int b = 0; b < 16; ++b)
        ASSERT_TRUE(rig.Run(64));
    printed = cycle();
    EXPECT_GE(AverageRatio(PrintedLine(printed, "process")), 15.0) << printed;
    EXPECT_GE(AverageRatio(PrintedLine(printed, "slot0")), 15.0) << printed;

    // The same measure gives the load meter.
    EXPECT_GE(rig.mMixer->GetCpuLoad(), 0.05f);
    rig.mMixer->SetActive(false);
}
