// Host blocks that are whole engine blocks take the short way through the
// rebufferizer; mixed with other lengths, notes still land on their sample
// and a value carried over from the last host block still reaches the next
// engine block.
#include "EngineTestSupport.h"
#include "QuarvinProcessor/PlugInHandler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace RebufferizerWholeBlockTestsLocal
{

using namespace EngineTest;

namespace
{
constexpr uint32_t kEngineBlock = 64;

struct WholeBlockRun
{
    std::string name;
    std::vector<uint32_t> lengths; // repeated until the run is long enough
};
void PrintTo(const WholeBlockRun& run, std::ostream* os) { *os << run.name; }

struct WholeBlockRig
{
    FakeFactory* mFactory = new FakeFactory([] { return new FakeProcessor(4, 4, kEngineBlock); });
    std::unique_ptr<Quarvin::WrapperLib::PlugInHandler> mHandler =
        Quarvin::WrapperLib::MakePlugInHandler("fake", {nullptr, mFactory});
    FakeProcessor* mEngine = mFactory->mLast;
    std::vector<float> mLeft = std::vector<float>(4096), mRight = std::vector<float>(4096);
    float* mOut[2] = {mLeft.data(), mRight.data()};

    WholeBlockRig()
    {
        EXPECT_TRUE(mHandler->Initialize(false));
        P::SProcessSetup setup;
        setup.mSampleRate = 48000.f;
        EXPECT_TRUE(mHandler->SetUpProcessing(&setup));
    }
    ~WholeBlockRig() { mFactory->Release(); }

    bool Run(uint32_t length, std::vector<P::SMidiEvent> midi, std::vector<P::SParameterEvent> params)
    {
        P::SProcessData data;
        data.mBlockLength = length;
        data.mOutputs = mOut;
        data.mOutputNumber = 2;
        data.mMidiEvents = midi.data();
        data.mMidiEventNumber = uint32_t(midi.size());
        data.mParamEvents = params.data();
        data.mParamEventNumber = uint32_t(params.size());
        return mHandler->Process(&data);
    }
};
} // namespace

class WholeEngineBlocks : public ::testing::TestWithParam<WholeBlockRun>
{
};

// Notes at fixed times and a ramp of parameter 1 from 0 to 1 over the host
// block that starts at sample 256: the engine hears each note at its sample,
// the output comes one engine block late, and from the block after the ramp
// on the engine holds the ramp's last value.
TEST_P(WholeEngineBlocks, KeepNotesSamplesAndCarriedValues)
{
    WholeBlockRig rig;
    constexpr uint32_t kTotal = 2048;
    const std::vector<uint32_t> noteTimes = {0, 5, 63, 64, 130, 300, 1000, 2047};
    std::vector<float> heard;
    uint32_t at = 0;
    bool ramped = false;
    for (size_t k = 0; at < kTotal; ++k)
    {
        const uint32_t length = std::min(GetParam().lengths[k % GetParam().lengths.size()], kTotal - at);
        std::vector<P::SMidiEvent> midi;
        for (uint32_t time : noteTimes)
            if (time >= at && time < at + length)
            {
                P::SMidiEvent e;
                e.mBytes[0] = 0x90;
                e.mBytes[1] = uint8_t(time % 128);
                e.mBytes[2] = 100;
                e.mOffset = int32_t(time - at);
                e.mSize = 3;
                midi.push_back(e);
            }
        std::vector<P::SParameterEvent> params;
        if (!ramped && at >= 256)
        {
            params = {{1, 0, 0.f}, {1, int32_t(length) - 1, 1.f}};
            ramped = true;
        }
        ASSERT_TRUE(rig.Run(length, midi, params)) << "call " << k;
        heard.insert(heard.end(), rig.mLeft.begin(), rig.mLeft.begin() + length);
        at += length;
    }
    for (uint32_t i = 0; i < kTotal; ++i)
        ASSERT_EQ(heard[i], i >= kEngineBlock ? float(i - kEngineBlock + 1) : 0.f) << "sample " << i;

    std::vector<uint32_t> seen;
    int64_t rampStart = -1, rampEnd = -1;
    const auto& blocks = rig.mEngine->mBlocks;
    for (uint32_t b = 0; b < blocks.size(); ++b)
    {
        EXPECT_EQ(blocks[b].mLength, kEngineBlock);
        for (const auto& e : blocks[b].mMidi) seen.push_back(b * kEngineBlock + uint32_t(e.mOffset));
        for (const auto& p : blocks[b].mParams)
        {
            if (p.mId == 1 && rampStart < 0) rampStart = b;
            if (p.mId == 1 && p.mValue == 1.f && rampEnd < 0) rampEnd = b;
        }
    }
    EXPECT_EQ(seen, noteTimes);
    ASSERT_GE(rampStart, 4) << "the ramp starts at sample 256 or later";
    // A ramp within one sample gives both values to one block.
    ASSERT_GE(rampEnd, rampStart) << "the ramp's end reaches the engine";
    EXPECT_LE(rampEnd - rampStart, 2) << "in the engine block after the host block that ends it";
}

INSTANTIATE_TEST_SUITE_P(Runs, WholeEngineBlocks,
                         ::testing::Values(WholeBlockRun{"EngineBlocks", {64}},
                                           WholeBlockRun{"EngineBlocksAndTails", {64, 64, 17, 47, 64, 1, 63}},
                                           WholeBlockRun{"TwoEngineBlocks", {128}},
                                           WholeBlockRun{"OddThenWhole", {100, 28, 64, 64}}),
                         [](const ::testing::TestParamInfo<WholeBlockRun>& info) { return info.param.name; });

} // namespace RebufferizerWholeBlockTestsLocal
