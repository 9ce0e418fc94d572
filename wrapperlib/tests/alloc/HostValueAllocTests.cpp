// Host values set on the audio thread (controllers, RPN, plain parameters)
// must not allocate: the message thread handles them afterwards.
#include "../Controller/ControllerFixture.h"
#include "CountingAllocator.h"

#include "CLog.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace
{
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

// The audio thread is known from the logger's mark (inside a process call)
// or as the thread of the last process call.
class HostValueAlloc : public ::testing::TestWithParam<bool>
{
};

TEST_P(HostValueAlloc, AudioThreadValuesAllocateNothingAndAreAppliedOnTheMessageThread)
{
    const bool marked = GetParam();
    ControllerPtr c = MakeController();
    const uint32_t first = c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
    const uint32_t plain = FindPresetFloatParam(*c);
    if (first == kInvalidParamId || plain == kInvalidParamId)
        GTEST_SKIP() << "instrument without MIDI helper parameters";
    auto cc = [&](int controller, int channel) { return first + static_cast<uint32_t>(channel * 130 + controller); };
    ScopedMessageThreadAccess access;
    c->SetGlobalTakeoverMode(0);
    c->SetMIDICCAssigned(static_cast<int32_t>(plain), 77, 4, false, false);
    // An assigned controller, an RPN, an unassigned controller, a plain parameter.
    const std::vector<std::pair<uint32_t, double>> values = {
        {cc(77, 4), 30 / 127.}, {cc(101, 4), 0.},      {cc(100, 4), 1 / 127.}, {cc(6, 4), 1.},
        {cc(38, 4), 1.},         {cc(78, 4), 5 / 127.}, {plain, 0.25},          {cc(77, 4), 90 / 127.},
    };
    const float before = c->GetParamValue(plain);

    const long allocations = AllocCount::Total();
    std::thread([&] {
        std::optional<CLog::ScopedAudioThread> audio;
        if (marked)
            audio.emplace();
        else
        {
            Steinberg::Vst::ProcessData empty{};
            c->process(empty);
        }
        AllocCount::Scope counting;
        for (int round = 0; round < 20; ++round)
            for (const auto& [id, value] : values)
                c->setParamNormalized(id, value);
    }).join();
    EXPECT_EQ(AllocCount::Total() - allocations, 0);

    EXPECT_EQ(c->GetParamValue(plain), before) << "nothing edited on the audio thread";
    c->RunDeferredWork();
    EXPECT_NEAR(c->GetParamValue(plain), 90.f / 127.f, 1e-5f) << "the last value wins, on the message thread";
    c->SetMIDICCAssigned(static_cast<int32_t>(plain), -1, -1, false, false);
    EXPECT_EQ(c->GetDroppedHostValues(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AudioThreads, HostValueAlloc, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Marked" : "LastProcessCall"; });

} // namespace
