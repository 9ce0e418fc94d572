// The demo engine's LFO trace: a part reports its LFO's recent outputs as
// one data item per full window, through the processor interface.

#include "DemoEnginePartSupport.h"
#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoLfoTraceTestsLocal
{

namespace
{
namespace P = Quarvin::Processor;

constexpr uint32_t kBlock = 256;

// One part of the demo engine, loaded through its library.
class DemoLfoTrace : public ::testing::Test, protected DemoEnginePartTesting::DemoEnginePart
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenDemoEnginePart());
        if (const auto trace = ids.find("lfo_trace"); trace != ids.end())
            traceId = trace->second;
        if (const auto rate = ids.find("lfo_rate"); rate != ids.end())
            rateId = rate->second;
        ASSERT_NE(traceId, kNone);
        ASSERT_NE(rateId, kNone);
        Read(true);
    }
    // What the shell tells the part when a display of the trace comes or goes.
    void Read(bool reading)
    {
        const uint8_t flag = reading ? 1 : 0;
        uint32_t size = 1;
        EXPECT_TRUE(processor->SetData(traceId, &flag, &size));
    }
    // One block, with a MIDI message or a parameter value when given; the
    // trace item it sent, if any.
    const P::SDataItem* Render(const P::SMidiEvent* midi = nullptr, const P::SParameterEvent* value = nullptr)
    {
        P::SProcessData data;
        data.mOutputs = outputs;
        data.mOutputNumber = 2;
        data.mBlockLength = kBlock;
        if (midi)
        {
            data.mMidiEvents = const_cast<P::SMidiEvent*>(midi);
            data.mMidiEventNumber = 1;
        }
        if (value)
        {
            data.mParamEvents = const_cast<P::SParameterEvent*>(value);
            data.mParamEventNumber = 1;
        }
        processor->Process(&data);
        P::SDataItem* items = nullptr;
        uint32_t count = 0;
        EXPECT_TRUE(processor->GetOutputDataValues(&items, &count));
        for (uint32_t i = 0; i < count; ++i)
            if (items[i].mId == traceId)
                return &items[i];
        return nullptr;
    }
    // Trace windows sent over that many blocks.
    int WindowsOver(int blocks)
    {
        int windows = 0;
        for (int i = 0; i < blocks; ++i)
            windows += Render() != nullptr ? 1 : 0;
        return windows;
    }

    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    uint32_t traceId = kNone;
    uint32_t rateId = kNone;
    std::vector<float> left = std::vector<float>(kBlock);
    std::vector<float> right = std::vector<float>(kBlock);
    float* outputs[2] = {left.data(), right.data()};
};

TEST_F(DemoLfoTrace, OneWindowOfEightOutputsEvery2048Samples)
{
    for (int block = 1; block < 8; ++block)
        EXPECT_EQ(Render(), nullptr) << block;
    const P::SDataItem* item = Render();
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
    EXPECT_EQ(Render(), nullptr) << "sent once";
}

// A silent part's trace rests (nothing for the display to take in); a
// sounding note or a change of an LFO setting sends it again.
TEST_F(DemoLfoTrace, SentWhileAVoiceSoundsAndForAWhileAfterAnLfoChange)
{
    // Some seconds after the start, with nothing played.
    WindowsOver(8 * 200);
    EXPECT_EQ(WindowsOver(8 * 20), 0);

    const P::SMidiEvent noteOn{{0x90, 60, 100, 0}, 0, 3};
    Render(&noteOn);
    EXPECT_EQ(WindowsOver(8 * 10), 10) << "every window while the note sounds";
    const P::SMidiEvent noteOff{{0x80, 60, 0, 0}, 0, 3};
    Render(&noteOff);
    WindowsOver(8 * 200);  // the release ends
    EXPECT_EQ(WindowsOver(8 * 20), 0);

    const P::SParameterEvent rate{rateId, 0, 0.9f};
    Render(nullptr, &rate);
    EXPECT_EQ(WindowsOver(8 * 20), 20) << "the new rate is shown";
    WindowsOver(8 * 200);
    EXPECT_EQ(WindowsOver(8 * 20), 0);
}

// Each window wakes the shell: without a display nothing is sent, a note
// or a setting change included; a display that comes gets a window at once,
// even from a silent part, and the shell's echo of a whole window is no such
// note.
TEST_F(DemoLfoTrace, SentOnlyWhileADisplayReadsIt)
{
    Read(false);
    const P::SMidiEvent noteOn{{0x90, 60, 100, 0}, 0, 3};
    Render(&noteOn);
    const P::SParameterEvent rate{rateId, 0, 0.9f};
    Render(nullptr, &rate);
    EXPECT_EQ(WindowsOver(8 * 20), 0) << "no reader";

    Read(true);
    EXPECT_EQ(WindowsOver(8 * 10), 10) << "a reader gets every window while the note sounds";
    const P::SMidiEvent noteOff{{0x80, 60, 0, 0}, 0, 3};
    Render(&noteOff);
    WindowsOver(8 * 200);
    EXPECT_EQ(WindowsOver(8 * 20), 0) << "silent again";

    Read(false);
    const float window[8] = {};
    uint32_t size = sizeof(window);
    EXPECT_TRUE(processor->SetData(traceId, window, &size));
    EXPECT_EQ(WindowsOver(8 * 20), 0) << "an echo is not a reader";
    Read(true);
    EXPECT_EQ(WindowsOver(8), 1) << "a new display is shown the silent part's LFO";
}

}  // namespace

} // namespace DemoLfoTraceTestsLocal
