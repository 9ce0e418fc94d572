// The demo engine's LFO trace: a part reports its LFO's recent outputs as
// one data item per full window, through the processor interface.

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

constexpr uint32_t kBlock = 256;

TEST(DemoLfoTrace, OneWindowOfEightOutputsEvery2048Samples)
{
    void* library = dlopen(SOLVANE_ENGINE_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    auto get = reinterpret_cast<P::GetFactoryFunction>(dlsym(library, "GetProcessorFactory"));
    ASSERT_NE(get, nullptr);
    P::IProcessorFactory* factory = get();
    ASSERT_NE(factory, nullptr);
    auto* processor = static_cast<P::IProcessor_V2*>(factory->CreateProcessor());
    ASSERT_NE(processor, nullptr);
    processor->Init(nullptr);
    P::SProcessSetup setup;
    setup.mSampleRate = 48000.f;
    processor->SetUpProcessing(&setup);
    uint32_t traceId = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < processor->GetInfo()->mParameterNumber; ++i)
    {
        uint32_t id = 0;
        P::SParameterInfo info;
        if (processor->GetParameterInfo(i, &id, &info) && std::string(info.mName) == "lfo_trace")
            traceId = id;
    }
    ASSERT_NE(traceId, 0xFFFFFFFFu);

    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    const auto render = [&] {
        P::SProcessData data;
        data.mOutputs = outputs;
        data.mOutputNumber = 2;
        data.mBlockLength = kBlock;
        processor->Process(&data);
        P::SDataItem* items = nullptr;
        uint32_t count = 0;
        EXPECT_TRUE(processor->GetOutputDataValues(&items, &count));
        return count == 1 ? items : nullptr;
    };
    for (int block = 1; block < 8; ++block)
        EXPECT_EQ(render(), nullptr) << block;
    const P::SDataItem* item = render();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mId, traceId);
    ASSERT_EQ(item->mSize, 32u);
    float samples[8];
    std::memcpy(samples, item->mData, sizeof(samples));
    for (float sample : samples)
    {
        EXPECT_GE(sample, 0.0f);
        EXPECT_LE(sample, 1.0f);
    }
    EXPECT_NE(samples[0], samples[7]) << "a 5 Hz LFO moves over 43 ms";
    EXPECT_EQ(render(), nullptr) << "sent once";

    processor->Release();
    factory->Release();
}

}  // namespace
