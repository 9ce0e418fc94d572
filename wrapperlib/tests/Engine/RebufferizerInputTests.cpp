// An engine's input through its handler: whether an engine block lies whole
// in the host's block (read in place) or spans two host blocks (gathered),
// the engine hears each input sample once, in order, one engine block late
// at the output, also when the host processes in place.
#include "EngineTestSupport.h"
#include "QuarvinProcessor/PlugInHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace RebufferizerInputTestsLocal
{

using namespace EngineTest;

namespace
{
struct HostBlockRun
{
    std::string name;
    std::vector<uint32_t> lengths; // repeated until the run is long enough
    bool inPlace = false;          // the first input is the left output's buffer
};
} // namespace

class EngineInput : public ::testing::TestWithParam<HostBlockRun>
{
};

// The fake engine copies its first input to its right output.
TEST_P(EngineInput, ReachesTheEngineOnceInOrder)
{
    constexpr uint32_t kEngineBlock = 64;
    constexpr uint32_t kTotal = 6000;
    auto* factory = new FakeFactory([] { return new FakeProcessor(4, 4, kEngineBlock, 2); });
    std::unique_ptr<Quarvin::WrapperLib::PlugInHandler> handler = Quarvin::WrapperLib::MakePlugInHandler("fake", {nullptr, factory});
    ASSERT_TRUE(handler->Initialize(false));
    P::SProcessSetup setup;
    setup.mSampleRate = 48000.f;
    ASSERT_TRUE(handler->SetUpProcessing(&setup));

    std::vector<float> input(kTotal), heard;
    for (uint32_t i = 0; i < kTotal; ++i)
        input[i] = float(i + 1);
    std::vector<float> left(4200), right(4200), otherInput(4200);
    float* outs[2] = {left.data(), right.data()};
    uint32_t at = 0;
    for (size_t k = 0; at < kTotal; ++k)
    {
        const uint32_t length = std::min(GetParam().lengths[k % GetParam().lengths.size()], kTotal - at);
        // The host's input buffer is its own for each call, as hosts reuse theirs.
        std::vector<float> hostInput(input.begin() + at, input.begin() + at + length);
        if (GetParam().inPlace)
            std::copy(hostInput.begin(), hostInput.end(), left.begin());
        float* ins[2] = {GetParam().inPlace ? left.data() : hostInput.data(), otherInput.data()};
        P::SProcessData data;
        data.mBlockLength = length;
        data.mOutputs = outs;
        data.mOutputNumber = 2;
        data.mInputs = ins;
        data.mInputNumber = 2;
        ASSERT_TRUE(handler->Process(&data)) << "call " << k;
        heard.insert(heard.end(), right.begin(), right.begin() + length);
        at += length;
    }
    for (uint32_t t = 0; t < kTotal; ++t)
        ASSERT_EQ(heard[t], t < kEngineBlock ? 0.f : input[t - kEngineBlock]) << "sample " << t;
    factory->Release();
}

INSTANTIATE_TEST_SUITE_P(Runs, EngineInput,
                         ::testing::Values(HostBlockRun{"EngineBlocks", {64}}, HostBlockRun{"LongBlocks", {256}},
                                           HostBlockRun{"OddBlocks", {100, 28, 1, 63, 17, 4097}},
                                           HostBlockRun{"SingleSamples", {1}}, HostBlockRun{"MixedLengths", {64, 37, 91, 128}},
                                           HostBlockRun{"InPlaceOddBlocks", {100, 28, 1, 63, 17, 4097}, true},
                                           HostBlockRun{"InPlaceEngineBlocks", {64, 128}, true}),
                         [](const ::testing::TestParamInfo<HostBlockRun>& info) { return info.param.name; });

} // namespace RebufferizerInputTestsLocal
