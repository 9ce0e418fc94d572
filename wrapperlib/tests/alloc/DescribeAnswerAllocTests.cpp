// The engine's description answers are made and handed to the shell on the
// audio thread: the blocks that carry them allocate nothing.
#include "../Controller/ControllerFixture.h"
#include "CountingAllocator.h"

#include "QuarvinProcessor/ProcessDataManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

TEST(DescribeAnswerAlloc, BlocksThatAnswerAllocateNothing)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    const auto request = c->GetParamDescProxy().GetParamId(0, "describe_request");
    const auto answer = c->GetParamDescProxy().GetParamId(0, "describe_answer");
    const auto master = c->GetParamDescProxy().GetParamId(0, "master_volume");
    const auto part1 = c->GetParamDescProxy().GetParamId(0, "part1_level");
    ASSERT_TRUE(request && answer && master && part1);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, 48000.};
    ASSERT_EQ(c->setupProcessing(setup), kResultOk);
    ASSERT_EQ(c->setActive(true), kResultOk);
    c->setProcessing(true);
    StereoOutputBlock block(256);

    // Requests as the message area sends them, blocks on an audio thread of
    // their own (the first ones outside the count: one-time set-ups), and the
    // answers drained on the message thread.
    long allocations = 0;
    int answers = 0;
    for (int round = 0; round < 24; ++round)
    {
        const uint32_t hovered = round % 2 == 0 ? *master : *part1;
        c->PerformEdit(kOriginInternal, *request, ParamValue(static_cast<float>(hovered)));
        const bool counted = round >= 4;
        const long before = AllocCount::Total();
        std::thread([&] {
            AllocCount::Scope counting;
            for (int i = 0; i < 2; ++i)
                c->process(block.data);
        }).join();
        if (counted)
            allocations += AllocCount::Total() - before;
        c->GetProcessDataManager()->timerCallback();
        const ParamValue& value = c->GetParameter(*answer).GetValue();
        const std::string text(reinterpret_cast<const char*>(value.GetData()), static_cast<size_t>(value.GetSize()));
        if (counted && text.rfind(round % 2 == 0 ? "Output level@" : "Part 1 in the mix@", 0) == 0)
            ++answers;
    }
    c->setProcessing(false);
    c->setActive(false);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(answers, 20) << "every counted round's answer came through";
}

} // namespace
