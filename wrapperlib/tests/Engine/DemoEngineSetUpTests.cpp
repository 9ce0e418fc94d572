// The demo engine given its values before its first set-up sounds the same
// as one set up at a default rate first: instances set their engines up once,
// at the host's rate, after loading has sent the values.

#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <string>
#include <vector>

#ifndef SOLVANE_ENGINE_FILE
#define SOLVANE_ENGINE_FILE ""
#endif

namespace
{
namespace P = Quarvin::Processor;

// Frames per Process call. Play sizes both channel buffers by it, so the block length handed to
// the engine must not exceed it.
constexpr uint32_t kBlock = 128;

struct Engine
{
    P::IProcessorFactory* factory = nullptr;
    P::IProcessor_V2* processor = nullptr;
    // The processor goes before the factory that made it. The null checks cover a pass that ends
    // at an assertion before the processor exists.
    ~Engine()
    {
        if (processor) processor->Release();
        if (factory) factory->Release();
    }
};

// Every parameter gets a value of its own, away from its default, except
// those that would silence the engine.
void SendValues(P::IProcessor_V2* processor)
{
    for (uint32_t i = 0; i < processor->GetInfo()->mParameterNumber; ++i)
    {
        uint32_t id = 0;
        P::SParameterInfo info;
        if (!processor->GetParameterInfo(i, &id, &info)) continue;
        const std::string name = info.mName;
        // These are plain substring matches, so a name with "off" anywhere in it keeps its
        // default.
        if (name.find("off") != std::string::npos || name.find("mute") != std::string::npos ||
            name.find("solo") != std::string::npos)
            continue;
        // 37 shares no factor with 100, so neighbours differ and a value comes back only after 100
        // parameters: index 1 gets 0.37, index 3 gets 111 % 100, or 0.11.
        float value = float((i * 37u) % 100u) / 100.f;
        if (name.find("level") != std::string::npos || name.find("volume") != std::string::npos) value = 0.8f;
        processor->SetParameterValue(id, value);
    }
}

std::vector<float> Play(P::IProcessor_V2* processor, int blocks)
{
    std::vector<float> out, left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    P::SMidiEvent notes[2];
    for (int n = 0; n < 2; ++n)
    {
        // Note-ons on the first MIDI channel for keys 60 and 67, a fifth apart.
        notes[n].mBytes[0] = 0x90;
        notes[n].mBytes[1] = uint8_t(60 + 7 * n);
        notes[n].mBytes[2] = 100;
    }
    for (int b = 0; b < blocks; ++b)
    {
        P::SProcessData data;
        data.mOutputs = outputs;
        data.mOutputNumber = 2;
        data.mBlockLength = kBlock;
        // The notes go with the first block and get no note-off, so they stay held to the end.
        data.mMidiEvents = b == 0 ? notes : nullptr;
        data.mMidiEventNumber = b == 0 ? 2 : 0;
        EXPECT_TRUE(processor->Process(&data));
        // The result alternates whole blocks, 128 left samples and then 128 right ones. Both runs
        // share this layout, so they compare directly.
        out.insert(out.end(), left.begin(), left.end());
        out.insert(out.end(), right.begin(), right.end());
    }
    return out;
}

TEST(DemoEngineSetUp, ValuesBeforeTheFirstSetUpSoundAsAfterADefaultOne)
{
    void* library = dlopen(SOLVANE_ENGINE_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    auto get = reinterpret_cast<P::GetFactoryFunction>(dlsym(library, "GetProcessorFactory"));
    ASSERT_NE(get, nullptr);

    std::vector<float> played[2];
    for (int once = 0; once < 2; ++once)
    {
        Engine engine;
        engine.factory = get();
        engine.processor = static_cast<P::IProcessor_V2*>(engine.factory->CreateProcessor());
        ASSERT_NE(engine.processor, nullptr);
        engine.processor->Init(nullptr);
        P::SProcessSetup setup;
        // Pass 0 sets up at 44.1 kHz before the values arrive. Pass 1 skips that, so its values
        // must survive the very first set-up.
        if (!once)
        {
            setup.mSampleRate = 44100.f;
            engine.processor->SetUpProcessing(&setup);
        }
        SendValues(engine.processor);
        setup.mSampleRate = 48000.f;
        engine.processor->SetUpProcessing(&setup);
        played[once] = Play(engine.processor, 40);
    }
    // Two silent runs would also be equal, so the second one must carry some energy.
    double energy = 0;
    for (float x : played[1]) energy += double(x) * x;
    EXPECT_GT(energy, 0.0) << "the notes are heard";
    EXPECT_EQ(played[0], played[1]);
}

} // namespace
