// The demo engine's processor reports how many sixteenth notes of the
// host's tempo last 8 seconds, for the editor's bar ruler, and where its
// LFO is, for the LFO screen's dot.

#include "EngineLibrary.h"
#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace ProcessorTestsLocal
{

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

TEST(LfoReport, ThePhaseAndTheOutputFollowTheLfoAndAreNotWrittenFromOutside)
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
    uint32_t phaseId = 0xFFFFFFFFu, valueId = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < processor->GetInfo()->mParameterNumber; ++i)
    {
        uint32_t id = 0;
        P::SParameterInfo info;
        if (!processor->GetParameterInfo(i, &id, &info))
            continue;
        if (std::string(info.mName) == "lfo_phase")
            phaseId = id;
        if (std::string(info.mName) == "lfo_value")
            valueId = id;
    }
    ASSERT_NE(phaseId, 0xFFFFFFFFu);
    ASSERT_NE(valueId, 0xFFFFFFFFu);
    std::vector<float> left(64), right(64);
    float* outputs[2] = {left.data(), right.data()};
    P::SProcessData data;
    data.mOutputs = outputs;
    data.mOutputNumber = 2;
    data.mBlockLength = 64;
    data.mTime.mTempo = 120.f;
    // Ten blocks of the default 5 Hz sine: the last one starts 0.06 into the period.
    for (int block = 0; block < 10; ++block)
        ASSERT_TRUE(processor->Process(&data));
    EXPECT_TRUE(processor->SetParameterValue(phaseId, 0.9f));
    float phase = -1.f, value = -1.f;
    ASSERT_TRUE(processor->GetParameterValue(phaseId, &phase));
    ASSERT_TRUE(processor->GetParameterValue(valueId, &value));
    EXPECT_NEAR(phase, 0.06f, 0.01f);
    EXPECT_NEAR(value, 0.5f + 0.5f * std::sin(6.2831853f * phase), 1e-4f);
    processor->Release();
    factory->Release();
}

}  // namespace

namespace
{
namespace P = Quarvin::Processor;

struct ArpEngineCase
{
    const char* library; // the demo engine's file name part
    const char* release; // the voice's release parameter
};

class ArpeggiatedEngine : public ::testing::TestWithParam<ArpEngineCase>
{
};

// Both engines: a held chord with the arpeggiator Up comes out as separate
// notes a sixteenth of 120 BPM apart; Off plays it as one.
TEST_P(ArpeggiatedEngine, PlaysAHeldChordAsSeparateNotes)
{
    std::string file = SOLVANE_ENGINE_FILE;
    const size_t at = file.rfind("solvanex3engine");
    ASSERT_NE(at, std::string::npos);
    file.replace(at, std::strlen("solvanex3engine"), GetParam().library);
    P::IProcessorFactory* factory = EngineTests::OpenFactory(file);
    ASSERT_NE(factory, nullptr) << file;
    for (const float mode : {0.f, 0.25f})
    {
        auto* processor = EngineTests::StartProcessor(*factory, 48000.f);
        ASSERT_NE(processor, nullptr);
        const auto ids = EngineTests::ParameterIds(*processor);
        const auto set = [&](const std::string& name, float value) {
            if (const auto it = ids.find(name); it != ids.end())
                processor->SetParameterValue(it->second, value);
        };
        set("arp_mode", mode);
        set("arp_gate", 0.f);
        set(GetParam().release, 0.f);
        P::SMidiEvent keys[3];
        for (int k = 0; k < 3; ++k)
        {
            keys[k].mBytes[0] = 0x90;
            keys[k].mBytes[1] = uint8_t(60 + 4 * k);
            keys[k].mBytes[2] = 100;
        }
        std::vector<float> left(64), right(64);
        float* outputs[2] = {left.data(), right.data()};
        P::SProcessData data;
        data.mOutputs = outputs;
        data.mOutputNumber = 2;
        data.mBlockLength = 64;
        data.mMidiEvents = keys;
        data.mMidiEventNumber = 3;
        // Onsets: sound after at least 10 ms of silence.
        std::vector<long> onsets;
        long quiet = 1 << 20;
        for (long block = 0; block < 750; ++block) // 1 s
        {
            ASSERT_TRUE(processor->Process(&data));
            data.mMidiEventNumber = 0;
            for (int i = 0; i < 64; ++i)
            {
                if (std::abs(left[size_t(i)]) < 1e-4f)
                {
                    ++quiet;
                    continue;
                }
                if (quiet >= 480) onsets.push_back(block * 64 + i);
                quiet = 0;
            }
        }
        if (mode == 0.f)
            EXPECT_EQ(onsets.size(), 1u) << GetParam().library;
        else
        {
            ASSERT_EQ(onsets.size(), 8u) << GetParam().library;
            for (size_t i = 1; i < onsets.size(); ++i) EXPECT_NEAR(onsets[i] - onsets[i - 1], 6000, 2);
        }
        processor->Release();
    }
    factory->Release();
}

INSTANTIATE_TEST_SUITE_P(Engines, ArpeggiatedEngine,
                         ::testing::Values(ArpEngineCase{"solvanex3engine", "amp_release"},
                                           ArpEngineCase{"solvanex3fm", "fm_release"}));

}  // namespace

namespace
{
namespace P = Quarvin::Processor;

struct LfoSettingCase
{
    const char* name;
    bool refreshes; // whether a change sends the silent part's trace again
};

class LfoSettingChange : public ::testing::TestWithParam<LfoSettingCase>
{
};

// A silent part's LFO trace rests; moving a setting that changes what the
// LFO draws sends it again, so that the screen shows the new shape.
TEST_P(LfoSettingChange, SendsTheSilentPartsTraceAgain)
{
    P::IProcessorFactory* factory = EngineTests::OpenFactory();
    ASSERT_NE(factory, nullptr);
    auto* processor = EngineTests::StartProcessor(*factory, 48000.f);
    ASSERT_NE(processor, nullptr);
    const auto ids = EngineTests::ParameterIds(*processor);
    ASSERT_TRUE(ids.count("lfo_trace") && ids.count(GetParam().name)) << GetParam().name;
    const uint32_t traceId = ids.at("lfo_trace");
    const uint8_t reading = 1;
    uint32_t size = 1;
    ASSERT_TRUE(processor->SetData(traceId, &reading, &size));
    EngineTests::StereoBlock silence(256);
    // Trace windows sent over that many blocks of silence.
    const auto windowsOver = [&](int blocks) {
        int windows = 0;
        P::SDataItem* items = nullptr;
        uint32_t count = 0;
        for (int block = 0; block < blocks; ++block)
            if (processor->Process(&silence.mData) && processor->GetOutputDataValues(&items, &count))
                windows += int(std::count_if(items, items + count,
                                             [&](const P::SDataItem& item) { return item.mId == traceId; }));
        return windows;
    };
    windowsOver(8 * 100); // the start's windows pass
    ASSERT_EQ(windowsOver(8 * 10), 0) << "silent";

    EXPECT_TRUE(processor->SetParameterValue(ids.at(GetParam().name), 0.9f));
    EXPECT_EQ(windowsOver(8 * 10), GetParam().refreshes ? 10 : 0) << GetParam().name;
    processor->Release();
    factory->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LfoSettingChange,
    ::testing::Values(LfoSettingCase{"lfo_wave", true}, LfoSettingCase{"lfo_rate", true},
                      LfoSettingCase{"lfo_custom", true}, LfoSettingCase{"lfo_symmetry", true},
                      LfoSettingCase{"lfo_offset", true}, LfoSettingCase{"lfo_unipolar", true},
                      LfoSettingCase{"lfo_smooth", true}, LfoSettingCase{"lfo_keytrack", true},
                      LfoSettingCase{"lfo_fade", true},
                      // A route's depth moves what the LFO drives, not the LFO.
                      LfoSettingCase{"lfo_to_cutoff", false}, LfoSettingCase{"osc1_level", false}),
    [](const ::testing::TestParamInfo<LfoSettingCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace
{
namespace P = Quarvin::Processor;

struct ModelSwitchCase
{
    const char* name;
    float from, to; // the model setting before and after
};

class ModelSwitch : public ::testing::TestWithParam<ModelSwitchCase>
{
};

// Both parts hold a steady level into the mixing slot: the only steps in the
// output are the mix's own.
TEST_P(ModelSwitch, DoesNotStepTheOutput)
{
    P::IProcessorFactory* factory = EngineTests::OpenFactory();
    ASSERT_NE(factory, nullptr);
    P::IProcessor_V2* processor = EngineTests::StartProcessor(*factory, 48000.f);
    ASSERT_NE(processor, nullptr);
    const auto ids = EngineTests::ParameterIds(*processor);
    ASSERT_EQ(ids.count("synth_mode"), 1u);
    const uint32_t mode = ids.at("synth_mode");
    constexpr uint32_t kLength = 256;
    std::vector<float> part1(kLength, 0.5f), part2(kLength, 0.5f);
    float* inputs[4] = {part1.data(), part1.data(), part2.data(), part2.data()};
    EngineTests::StereoBlock block(kLength);
    block.mData.mInputs = inputs;
    block.mData.mInputNumber = 4;
    float last = 0.f;
    // The largest step between two samples over the blocks played.
    auto play = [&](int blocks) {
        float largest = 0.f;
        for (int b = 0; b < blocks; ++b)
        {
            EXPECT_TRUE(processor->Process(&block.mData));
            for (const float sample : block.mLeft)
            {
                largest = std::max(largest, std::fabs(sample - last));
                last = sample;
            }
        }
        return largest;
    };
    EXPECT_TRUE(processor->SetParameterValue(mode, GetParam().from));
    play(200); // a second: a quarter of the sweep in the VS model
    const float steady = play(1);
    EXPECT_TRUE(processor->SetParameterValue(mode, GetParam().to));
    const float atSwitch = play(20);
    EXPECT_LT(atSwitch, steady + 0.005f);
    // And the new model is reached: the classic sum or the sweep's share.
    EXPECT_GT(std::fabs(block.mLeft.back()), 0.05f);
    processor->Release();
    factory->Release();
}

INSTANTIATE_TEST_SUITE_P(Models, ModelSwitch,
                         ::testing::Values(ModelSwitchCase{"ClassicToVs", 0.f, 0.5f},
                                           ModelSwitchCase{"VsToClassic", 0.5f, 0.f}),
                         [](const ::testing::TestParamInfo<ModelSwitchCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

} // namespace ProcessorTestsLocal
