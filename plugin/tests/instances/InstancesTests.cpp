// Sixteen instances in one process, as a project loads them: each reaches
// its first block, plays a note of its own, and closes, through each entry.
// Labelled for the sanitizer builds.
#include "InstanceDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace InstanceDriver;

namespace
{

constexpr size_t kInstances = 16;

class ManyInstances : public ::testing::TestWithParam<Entry>
{
};

TEST_P(ManyInstances, EachPlaysItsOwnNoteAndCloses)
{
    std::vector<std::unique_ptr<Running>> running;
    for (size_t i = 0; i < kInstances; ++i)
    {
        running.push_back(Start(GetParam()));
        ASSERT_TRUE(running.back()->Ok()) << "instance " << i;
    }
    // Only the instances with even index get a note: the others stay silent,
    // so no instance renders another's voices.
    std::vector<float> peaks(kInstances, 0.f);
    for (int block = 0; block < 40; ++block)
        for (size_t i = 0; i < kInstances; ++i)
        {
            const bool playing = i % 2 == 0;
            const float peak = running[i]->Play(playing && block == 0, playing && block == 30);
            peaks[i] = std::max(peaks[i], peak);
        }
    for (size_t i = 0; i < kInstances; ++i)
    {
        if (i % 2 == 0)
            EXPECT_GT(peaks[i], 1e-4f) << "instance " << i;
        else
            EXPECT_EQ(peaks[i], 0.f) << "instance " << i;
    }
    // Closed in an order other than creation, as a host closing a project may.
    for (size_t i = 0; i < kInstances; i += 2)
        running[i].reset();
    running.clear();
}

INSTANTIATE_TEST_SUITE_P(Entries, ManyInstances, ::testing::Values(Entry::Vst3, Entry::Vst2),
                         [](const ::testing::TestParamInfo<Entry>& info) { return EntryName(info.param); });

} // namespace
