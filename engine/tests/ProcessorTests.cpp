// The demo engine's processor reports how many sixteenth notes of the
// host's tempo last 8 seconds, for the editor's bar ruler.

#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#ifndef SOLVANE_ENGINE_FILE
#define SOLVANE_ENGINE_FILE ""
#endif

namespace
{
namespace P = Quarvin::Processor;

struct TempoCase
{
    float tempo;
    float steps;
};

class TempoSteps : public ::testing::TestWithParam<TempoCase>
{
};

TEST_P(TempoSteps, FollowTheHostTempo)
{
    void* library = dlopen(SOLVANE_ENGINE_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    auto get = reinterpret_cast<P::GetFactoryFunction>(dlsym(library, "GetProcessorFactory"));
    ASSERT_NE(get, nullptr);
    P::IProcessorFactory* factory = get();
    auto* processor = static_cast<P::IProcessor_V2*>(factory->CreateProcessor());
    ASSERT_NE(processor, nullptr);
    processor->Init(nullptr);
    P::SProcessSetup setup;
    setup.mSampleRate = 48000.f;
    processor->SetUpProcessing(&setup);
    uint32_t stepsId = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < processor->GetInfo()->mParameterNumber; ++i)
    {
        uint32_t id = 0;
        P::SParameterInfo info;
        if (processor->GetParameterInfo(i, &id, &info) && std::string(info.mName) == "tempo_steps")
            stepsId = id;
    }
    ASSERT_NE(stepsId, 0xFFFFFFFFu);
    std::vector<float> left(64), right(64);
    float* outputs[2] = {left.data(), right.data()};
    P::SProcessData data;
    data.mOutputs = outputs;
    data.mOutputNumber = 2;
    data.mBlockLength = 64;
    data.mTime.mTempo = GetParam().tempo;
    ASSERT_TRUE(processor->Process(&data));
    float value = -1.f;
    ASSERT_TRUE(processor->GetParameterValue(stepsId, &value));
    EXPECT_FLOAT_EQ(value * 480.f, GetParam().steps);
    processor->Release();
    factory->Release();
}

INSTANTIATE_TEST_SUITE_P(Tempos, TempoSteps,
                         ::testing::Values(TempoCase{120.f, 64.f}, TempoCase{90.f, 48.f}, TempoCase{1000.f, 480.f},
                                           // No usable tempo keeps the last (here the 120 BPM start).
                                           TempoCase{0.f, 64.f}, TempoCase{-5.f, 64.f}));

}  // namespace
