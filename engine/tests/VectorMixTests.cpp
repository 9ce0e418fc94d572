// The demo engine's vector mix: after a note from silence the part moves
// from its first point to its last in the time set, left to right by X and
// dark to open by Y; off, the part stays in the middle at its level.

#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace VectorMixTestsLocal
{

#ifndef SOLVANE_ENGINE_FILE
#define SOLVANE_ENGINE_FILE ""
#endif

namespace
{
namespace P = Quarvin::Processor;

constexpr uint32_t kBlock = 256;
constexpr float kRate = 48000.f;

struct Played
{
    std::vector<float> left, right;
};

class VectorMix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library = dlopen(SOLVANE_ENGINE_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr);
        auto get = reinterpret_cast<P::GetFactoryFunction>(dlsym(library, "GetProcessorFactory"));
        ASSERT_NE(get, nullptr);
        factory = get();
        processor = static_cast<P::IProcessor_V2*>(factory->CreateProcessor());
        ASSERT_NE(processor, nullptr);
        processor->Init(nullptr);
        P::SProcessSetup setup;
        setup.mSampleRate = kRate;
        processor->SetUpProcessing(&setup);
        for (uint32_t i = 0; i < processor->GetInfo()->mParameterNumber; ++i)
        {
            uint32_t id = 0;
            P::SParameterInfo info;
            if (processor->GetParameterInfo(i, &id, &info))
                ids[info.mName] = id;
        }
    }
    void TearDown() override
    {
        if (processor)
            processor->Release();
        if (factory)
            factory->Release();
    }
    void Set(const std::string& name, float value)
    {
        ASSERT_TRUE(ids.count(name)) << name;
        EXPECT_TRUE(processor->SetParameterValue(ids[name], value)) << name;
    }
    // Every point at (x, y), or a path from (x0, y) to (x1, y).
    void Path(float x0, float x1, float y)
    {
        for (int k = 1; k <= 5; ++k)
        {
            Set("vec_x" + std::to_string(k), x0 + (x1 - x0) * float(k - 1) / 4.f);
            Set("vec_y" + std::to_string(k), y);
        }
    }
    // A note held from the first sample of silence.
    Played Play(int samples)
    {
        Played out;
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        P::SMidiEvent note;
        note.mBytes[0] = 0x90;
        note.mBytes[1] = 60;
        note.mBytes[2] = 100;
        for (bool first = true; static_cast<int>(out.left.size()) < samples; first = false)
        {
            P::SProcessData data;
            data.mOutputs = outputs;
            data.mOutputNumber = 2;
            data.mBlockLength = kBlock;
            data.mMidiEvents = first ? &note : nullptr;
            data.mMidiEventNumber = first ? 1 : 0;
            EXPECT_TRUE(processor->Process(&data));
            out.left.insert(out.left.end(), left.begin(), left.end());
            out.right.insert(out.right.end(), right.begin(), right.end());
        }
        Set("all_sounds_off", 1.f);
        Set("all_sounds_off", 0.f);
        return out;
    }
    static double Rms(const std::vector<float>& audio, int from, int to)
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += double(audio[size_t(i)]) * audio[size_t(i)];
        return std::sqrt(sum / (to - from));
    }

    void* library = nullptr;
    P::IProcessorFactory* factory = nullptr;
    P::IProcessor_V2* processor = nullptr;
    std::map<std::string, uint32_t> ids;
};

TEST_F(VectorMix, OffKeepsTheMiddleAndOnTravelsFromLeftToRight)
{
    const auto plain = Play(48000);
    Path(0.f, 1.f, 1.f);
    const auto off = Play(48000);
    EXPECT_NEAR(Rms(off.left, 24000, 48000) / Rms(plain.left, 24000, 48000), 1.0, 0.05);
    EXPECT_NEAR(Rms(off.right, 24000, 48000) / Rms(off.left, 24000, 48000), 1.0, 0.05);
    Set("vec_on", 1.f);
    Set("vec_time", 0.f);  // 50 ms
    const auto moved = Play(48000);
    // Hard right once the 50 ms are over: the left is silent, the right louder than plain.
    EXPECT_LT(Rms(moved.left, 24000, 48000), 1e-4);
    EXPECT_NEAR(Rms(moved.right, 24000, 48000) / Rms(plain.right, 24000, 48000), std::sqrt(2.0), 0.02);
    // At the very start it is hard left.
    EXPECT_LT(Rms(moved.right, 0, 200), 0.2 * Rms(moved.left, 0, 200));
}

TEST_F(VectorMix, DarkPointsTakeTheTopOff)
{
    const auto plain = Play(24000);
    Set("vec_on", 1.f);
    Path(0.5f, 0.5f, 0.f);
    const auto dark = Play(24000);
    // A 200 Hz low pass over a sawtooth keeps much less of its level.
    EXPECT_LT(Rms(dark.left, 4800, 24000), 0.7 * Rms(plain.left, 4800, 24000));
    Path(0.5f, 0.5f, 1.f);
    const auto open = Play(24000);
    EXPECT_NEAR(Rms(open.left, 4800, 24000) / Rms(plain.left, 4800, 24000), 1.0, 1e-3);
}

}  // namespace

} // namespace VectorMixTestsLocal
