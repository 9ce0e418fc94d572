// The latency the bundle reports against the delay a host measures: a note
// starts sounding exactly the reported number of samples after its offset,
// whatever the host's block size.

#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TestHost;

namespace
{

struct LatencyCase
{
    int32 block;
    int32 offset; // of the note in the first block
};

class ReportedLatency : public testing::TestWithParam<LatencyCase>
{
};

std::string CaseName(const testing::TestParamInfo<LatencyCase>& info)
{
    return "Block" + std::to_string(info.param.block) + "Offset" + std::to_string(info.param.offset);
}

// Index of the first sample that is not silent, -1 when none.
long FirstSound(const std::vector<float>& signal)
{
    for (size_t i = 0; i < signal.size(); ++i)
        if (std::fabs(signal[i]) > 1e-7f)
            return long(i);
    return -1;
}

} // namespace

TEST_P(ReportedLatency, IsTheDelayOfANoteOnset)
{
    const LatencyCase c = GetParam();
    Instance instance(c.block);
    ASSERT_TRUE(instance.Ok());
    const uint32 latency = instance.Processor()->getLatencySamples();
    EXPECT_GT(latency, 0u);

    Events on;
    on.NoteOn(69, 1.f, c.offset);
    const std::vector<float> out = instance.Render(0.1, &on, nullptr, c.block);
    const long onset = FirstSound(out);
    ASSERT_GE(onset, 0) << "the note never sounded";
    // An attack starts from zero: the onset may show a sample after its due time.
    EXPECT_GE(onset, long(latency) + c.offset);
    EXPECT_LE(onset, long(latency) + c.offset + 1);
}

INSTANTIATE_TEST_SUITE_P(HostBlocks, ReportedLatency,
                         testing::Values(LatencyCase{32, 0}, LatencyCase{64, 0}, LatencyCase{100, 37},
                                         LatencyCase{256, 0}, LatencyCase{256, 200}, LatencyCase{1024, 5}),
                         CaseName);
