// What the audio thread reads of the controller while the host's threads
// change it. Its point is the run under ThreadSanitizer.

#include "ControllerFixture.h"
#include "EngineTestSupport.h"

#include "Params/VstParam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

// The mixer reads "MIDI Channel" and the slot routing parameters through
// GetParamFloat in every block; the host sets and reads the same parameters.
TEST(ControllerThreads, AudioReadsPublishedValuesWhileTheHostSetsThem)
{
    ControllerPtr c = MakeController();
    const uint32_t index = FindPresetFloatParam(*c);
    ASSERT_NE(index, kInvalidParamId);
    Steinberg::Vst::ParameterInfo info{};
    ASSERT_EQ(c->getParameterInfo(static_cast<Steinberg::int32>(index), info), Steinberg::kResultOk);
    const uint32_t id = info.id;

    // The host's side as setParamNormalized and getParamNormalized touch the
    // parameter object (without the edit they post to the message thread).
    auto* param = dynamic_cast<VstParam*>(c->FindParameterQuiet(id));
    ASSERT_NE(param, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::thread audio([&] {
        float value = 0.f;
        while (!stop.load())
            if (c->GetParamFloat(id, value) && value >= 0.f && value <= 1.f)
                ++reads;
    });
    for (int i = 0; i < 3000; ++i)
    {
        param->setNormalized((i % 100) / 100.0);
        EXPECT_NEAR(param->GetValue().GetFloat(), (i % 100) / 100.0, 1e-6);
    }
    while (reads.load() < 100)
        std::this_thread::yield();
    stop = true;
    audio.join();
    float last = -1.f;
    ASSERT_TRUE(c->GetParamFloat(id, last));
    EXPECT_FLOAT_EQ(last, 0.99f);
    // As a host does: terminate stops the message-thread drain that calls
    // into the controller before the controller goes.
    c->terminate();
}

// Several instances in one process, each processing on its own audio thread
// with notes and automation while the others run, as a host with several
// tracks does: they share the process-wide tables, the logger and JUCE.
TEST(ControllerThreads, SeveralInstancesProcessAtOnce)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "engine library not built";
    constexpr int kInstances = 3, kBlocks = 120, kFrames = 256;
    std::vector<ControllerPtr> instances;
    for (int i = 0; i < kInstances; ++i)
    {
        instances.push_back(MakeController());
        TestController& c = *instances.back();
        ASSERT_TRUE(c.IsInitialized());
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, kFrames, 48000.};
        ASSERT_EQ(c.setupProcessing(setup), Steinberg::kResultOk);
        ASSERT_EQ(c.setActive(true), Steinberg::kResultOk);
        c.setProcessing(true);
    }
    const uint32_t index = FindPresetFloatParam(*instances[0]);
    ASSERT_NE(index, kInvalidParamId);
    Steinberg::Vst::ParameterInfo info{};
    ASSERT_EQ(instances[0]->getParameterInfo(static_cast<Steinberg::int32>(index), info), Steinberg::kResultOk);

    std::vector<std::vector<float>> outputs(kInstances);
    std::vector<std::thread> audio;
    for (int i = 0; i < kInstances; ++i)
        audio.emplace_back([&, i] {
            TestController& c = *instances[size_t(i)];
            std::vector<float> left(kFrames), right(kFrames);
            float* channels[2] = {left.data(), right.data()};
            Steinberg::Vst::AudioBusBuffers out{};
            out.numChannels = 2;
            out.channelBuffers32 = channels;
            for (int block = 0; block < kBlocks; ++block)
            {
                EngineTest::EventList events;
                if (block % 10 == 0)
                    events.NoteOn(block % kFrames, 48 + block % 24, 0.8f);
                if (block % 10 == 6)
                    events.NoteOff(0, 48 + (block - 6) % 24);
                EngineTest::ParamChanges changes;
                changes.Add(info.id, {{0, 0.3 + 0.002 * block}});
                Steinberg::Vst::ProcessData data{};
                data.processMode = Steinberg::Vst::kRealtime;
                data.numSamples = kFrames;
                data.numOutputs = 1;
                data.outputs = &out;
                data.inputEvents = &events;
                data.inputParameterChanges = &changes;
                if (c.process(data) != Steinberg::kResultOk)
                    return;
                outputs[size_t(i)].insert(outputs[size_t(i)].end(), left.begin(), left.end());
            }
        });
    for (auto& thread : audio)
        thread.join();
    for (auto& c : instances)
    {
        c->setProcessing(false);
        c->setActive(false);
        c->terminate();
    }
    ASSERT_EQ(outputs[0].size(), size_t(kBlocks * kFrames));
    double energy = 0.0;
    for (float v : outputs[0])
        energy += double(v) * v;
    EXPECT_GT(energy, 1e-3);
    for (int i = 1; i < kInstances; ++i)
        EXPECT_EQ(outputs[size_t(i)], outputs[0]) << "instance " << i;
}
