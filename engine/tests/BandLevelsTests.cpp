// The demo engine's band levels: the mixing slot reports the mixed output's
// level per octave band, so a sine lights its own band, the bands an octave
// or more away stay low, and silence lets them fall back.

#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace BandLevelsTestsLocal
{

#ifndef SOLVANE_ENGINE_FILE
#define SOLVANE_ENGINE_FILE ""
#endif

namespace
{
namespace P = Quarvin::Processor;

constexpr uint32_t kBlock = 256;
constexpr float kRate = 48000.f;

class BandLevels : public ::testing::TestWithParam<int>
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
            if (processor->GetParameterInfo(i, &id, &info) && std::string(info.mName).rfind("output_band_", 0) == 0)
                bands[std::stoul(std::string(info.mName).substr(12)) - 1] = id;
        }
        for (const uint32_t id : bands)
            ASSERT_NE(id, kMissing);
    }
    void TearDown() override
    {
        if (processor)
            processor->Release();
        if (factory)
            factory->Release();
    }
    // The first part's input carries the signal; the mixing slot sums and reports.
    void Mix(float frequency, float amplitude, int blocks)
    {
        std::vector<float> in(kBlock), silent(kBlock, 0.f), left(kBlock), right(kBlock);
        float* inputs[4] = {in.data(), in.data(), silent.data(), silent.data()};
        float* outputs[2] = {left.data(), right.data()};
        for (int b = 0; b < blocks; ++b)
        {
            for (float& s : in)
                s = amplitude * float(std::sin(6.283185307179586 * double(frequency) * double(clock++) / kRate));
            P::SProcessData data;
            data.mInputs = inputs;
            data.mInputNumber = 4;
            data.mOutputs = outputs;
            data.mOutputNumber = 2;
            data.mBlockLength = kBlock;
            ASSERT_TRUE(processor->Process(&data));
        }
    }
    std::array<float, 8> Levels()
    {
        std::array<float, 8> levels{};
        for (std::size_t b = 0; b < 8; ++b)
            EXPECT_TRUE(processor->GetParameterValue(bands[b], &levels[b]));
        return levels;
    }

    static constexpr uint32_t kMissing = 0xFFFFFFFFu;
    void* library = nullptr;
    P::IProcessorFactory* factory = nullptr;
    P::IProcessor_V2* processor = nullptr;
    std::array<uint32_t, 8> bands{kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing};
    uint64_t clock = 0;
};

TEST_P(BandLevels, ASineLightsItsOwnBand)
{
    const int band = GetParam();
    Mix(62.5f * float(1 << band), 0.5f, 100);
    const auto levels = Levels();
    // Half scale: about -6 dB of the 60 shown.
    EXPECT_NEAR(levels[std::size_t(band)], 0.9f, 0.05f);
    for (int other = 0; other < 8; ++other)
    {
        if (std::abs(other - band) >= 2)
            EXPECT_LT(levels[std::size_t(other)], levels[std::size_t(band)] - 0.15f) << other;
    }
    // Silence: the level falls back within a second.
    Mix(1000.f, 0.f, int(kRate) / int(kBlock));
    for (const float level : Levels())
        EXPECT_LT(level, 0.05f);
    // And comes to rest at exactly 0, so the display stops changing.
    Mix(1000.f, 0.f, int(kRate) / int(kBlock));
    for (const float level : Levels())
        EXPECT_EQ(level, 0.f);
}

INSTANTIATE_TEST_SUITE_P(Bands, BandLevels, ::testing::Values(0, 4, 7));

}  // namespace

} // namespace BandLevelsTestsLocal
