// What the audio thread reads of the controller while the host's threads
// change it. Its point is the run under ThreadSanitizer.

#include "ControllerFixture.h"

#include "Params/VstParam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
}
