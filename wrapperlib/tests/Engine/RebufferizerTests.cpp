/*
 * Drives a plug-in handler with host blocks of chosen lengths and checks what comes out against a
 * fake engine that records each block it is given. The engine's left output counts up from 1, so
 * the value of a heard sample tells which engine sample it is: with engine blocks of 64, host
 * sample 70 must carry 70 - 64 + 1 = 7. Events and parameters are traced the other way, from the
 * host's offset to the engine block and offset where they arrive. Handlers are initialized and set
 * up before any processing, and a fixed host block size is set after that.
 */
#include "EngineTestSupport.h"
#include "QuarvinProcessor/PlugInHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace EngineTest;
using Quarvin::WrapperLib::MakePlugInHandler;
using Quarvin::WrapperLib::PlugInHandler;

namespace
{
// One handler around one fake engine, with host buffers that outlive each call. It can be neither
// copied nor moved, because of the unique_ptr and the declared destructor, so the pointers in mOut
// and mData stay good.
struct Rig
{
    FakeFactory* mFactory;
    std::unique_ptr<PlugInHandler> mHandler;
    // Borrowed: read from the factory to inspect what the engine was given, never deleted here.
    FakeProcessor* mEngine;
    std::vector<float> mLeft = std::vector<float>(8192), mRight = std::vector<float>(8192);
    // Takes its pointers from the two vectors, so it has to be declared after them, and they must
    // not be resized later. Their 8192 samples bound the length a test may pass to Run.
    float* mOut[2] = {mLeft.data(), mRight.data()};
    std::vector<P::SMidiEvent> mMidi;
    std::vector<P::SParameterEvent> mParams;
    P::SProcessData mData;

    explicit Rig(uint32_t blockSize, std::optional<uint32_t> fixed = std::nullopt)
    {
        mFactory = new FakeFactory([blockSize] { return new FakeProcessor(4, 4, blockSize); });
        mHandler = MakePlugInHandler("fake", {nullptr, mFactory});
        // Read before Initialize, so this relies on MakePlugInHandler having already asked the
        // factory for the engine.
        mEngine = mFactory->mLast;
        EXPECT_TRUE(mHandler->Initialize(false));
        P::SProcessSetup setup;
        setup.mSampleRate = 48000.f;
        EXPECT_TRUE(mHandler->SetUpProcessing(&setup));
        if (fixed)
        {
            EXPECT_TRUE(mHandler->SetFixedBlockSize({*fixed, 1}));
        }
        mData.mOutputs = mOut;
        mData.mOutputNumber = 2;
    }
    ~Rig() { mFactory->Release(); }

    // Event pointers and counts are taken afresh on each call, since filling the vectors may move
    // their storage. Both lists are emptied afterwards, even when the block is refused, so an
    // event is sent once and a test only sets what is new.
    bool Run(uint32_t length)
    {
        mData.mBlockLength = length;
        mData.mMidiEvents = mMidi.data();
        mData.mMidiEventNumber = uint32_t(mMidi.size());
        mData.mParamEvents = mParams.data();
        mData.mParamEventNumber = uint32_t(mParams.size());
        const bool ok = mHandler->Process(&mData);
        mMidi.clear();
        mParams.clear();
        return ok;
    }
};
} // namespace

// The host hears every engine sample exactly one engine block late, whatever
// its own block length, and events land on the sample they were sent for.
TEST(Rebufferizer, OddHostBlocksKeepSamplesAndEventsInPlace)
{
    // One sample, two lengths that do not divide evenly into engine blocks, and one that spans
    // many engine blocks in a single call.
    for (uint32_t hostBlock : {1u, 17u, 100u, 4097u})
    {
        SCOPED_TRACE(hostBlock);
        const uint32_t bs = 64;
        Rig rig(bs);
        const std::vector<uint32_t> noteTimes = {0, 5, 63, 64, 130, 1000, 4100, 8000};
        std::vector<float> heard;
        uint64_t t = 0;
        // Runs on well past the last note at 8000, so the engine block holding it is complete
        // before the results are read.
        while (t < 9000)
        {
            for (uint32_t time : noteTimes)
                if (time >= t && time < t + hostBlock)
                {
                    P::SMidiEvent e;
                    e.mBytes[0] = 0x90;
                    e.mBytes[1] = uint8_t(time % 128);
                    e.mBytes[2] = 100;
                    // Offsets count from the start of the host block: with blocks of 100, the note
                    // at 130 goes out in the second call with offset 30.
                    e.mOffset = int32_t(time - t);
                    e.mSize = 3;
                    rig.mMidi.push_back(e);
                }
            ASSERT_TRUE(rig.Run(hostBlock));
            heard.insert(heard.end(), rig.mLeft.begin(), rig.mLeft.begin() + hostBlock);
            t += hostBlock;
        }
        for (size_t i = 0; i < heard.size(); i += 7)
            ASSERT_EQ(heard[i], i >= bs ? float(i - bs + 1) : 0.f) << "sample " << i;

        std::vector<uint64_t> seen;
        for (size_t b = 0; b < rig.mEngine->mBlocks.size(); ++b)
        {
            EXPECT_EQ(rig.mEngine->mBlocks[b].mLength, bs);
            // Turns block and offset back into absolute time: the note at 130 should sit in block
            // 2 at offset 2, as 2 * 64 + 2 = 130.
            for (const auto& e : rig.mEngine->mBlocks[b].mMidi) seen.push_back(b * bs + uint64_t(e.mOffset));
        }
        // Comparing whole lists also catches a note that is lost, doubled or out of order.
        EXPECT_EQ(seen, std::vector<uint64_t>(noteTimes.begin(), noteTimes.end()));
    }
}

// Two calls bring 200 samples, too few for a block of 256; the third brings 300. That call starts
// at host sample 200, so its index 56 is host sample 256.
TEST(Rebufferizer, FirstBlockCompletesOnThirdCallOfHundredSamples)
{
    Rig rig(256);
    ASSERT_TRUE(rig.Run(100));
    ASSERT_TRUE(rig.Run(100));
    EXPECT_TRUE(rig.mEngine->mBlocks.empty());
    EXPECT_EQ(rig.mLeft[99], 0.f);
    ASSERT_TRUE(rig.Run(100));
    ASSERT_EQ(rig.mEngine->mBlocks.size(), 1u);
    EXPECT_EQ(rig.mLeft[55], 0.f);
    EXPECT_EQ(rig.mLeft[56], 1.f); // host sample 256 plays the engine's first sample
}

// A reset drops what the engine played: the host hears silence until the
// next engine block, however many resets came between.
TEST(Rebufferizer, ResetSilencesTheBlockTheEngineAlreadyPlayed)
{
    for (int resets : {1, 2})
    {
        SCOPED_TRACE(resets);
        Rig rig(64);
        ASSERT_TRUE(rig.Run(100));
        ASSERT_EQ(rig.mEngine->mBlocks.size(), 1u);
        // Host sample 99 plays engine sample 99 - 64 + 1 = 36, which proves that engine output was
        // being heard before the reset.
        ASSERT_EQ(rig.mLeft[99], 36.f);
        for (int i = 0; i < resets; ++i)
            rig.mHandler->Reset();
        ASSERT_TRUE(rig.Run(32));
        // The first call left 36 samples waiting beyond its full block. Had the reset kept them,
        // these 32 would make 68 and start a second engine block.
        EXPECT_EQ(rig.mEngine->mBlocks.size(), 1u);
        for (uint32_t i = 0; i < 32; ++i)
            ASSERT_EQ(rig.mLeft[i], 0.f) << "sample " << i;
    }
}

// 512 is a whole multiple of 256, so each call holds exactly two engine blocks and the very first
// host sample is already the engine's 1.
TEST(Rebufferizer, AlignedFixedHostBlockHasNoDelay)
{
    Rig rig(256, 512);
    ASSERT_TRUE(rig.Run(512));
    EXPECT_EQ(rig.mEngine->mBlocks.size(), 2u);
    for (uint32_t i = 0; i < 512; i += 31) EXPECT_EQ(rig.mLeft[i], float(i + 1));
    // The fixed size is a promise: another length is refused.
    EXPECT_FALSE(rig.Run(256));
}

// The points 0 at sample 0 and 1 at sample 100 form a ramp. Engine blocks start at 0, 64, 128 and
// 192: the second gets 64 / 100 = 0.64, the third lies past the last point and gets 1, and the
// fourth has nothing new to hear.
TEST(Rebufferizer, ParameterValuesAreInterpolatedAtEachEngineBlockStart)
{
    Rig rig(64);
    rig.mParams = {{1, 0, 0.f}, {1, 100, 1.f}};
    ASSERT_TRUE(rig.Run(256));
    const auto& blocks = rig.mEngine->mBlocks;
    ASSERT_EQ(blocks.size(), 4u);
    ASSERT_EQ(blocks[0].mParams.size(), 1u);
    EXPECT_FLOAT_EQ(blocks[0].mParams[0].mValue, 0.f);
    ASSERT_EQ(blocks[1].mParams.size(), 1u);
    EXPECT_FLOAT_EQ(blocks[1].mParams[0].mValue, 0.64f);
    ASSERT_EQ(blocks[2].mParams.size(), 1u);
    EXPECT_FLOAT_EQ(blocks[2].mParams[0].mValue, 1.f);
    EXPECT_TRUE(blocks[3].mParams.empty());
    uint32_t carry = 0;
    rig.mHandler->GetRebufferizer().GetCarry(carry);
    EXPECT_EQ(carry, 0u);

    // Several values at offset 0 all reach the engine, in order.
    rig.mParams = {{2, 0, 0.25f}, {2, 0, 0.75f}};
    // A call of exactly one engine block, so the last recorded block is the one that received both
    // values.
    ASSERT_TRUE(rig.Run(64));
    ASSERT_EQ(rig.mEngine->mBlocks.back().mParams.size(), 2u);
    EXPECT_FLOAT_EQ(rig.mEngine->mBlocks.back().mParams[1].mValue, 0.75f);
}

// Each call has only offset 0, so the position inside the engine block must come from the samples
// already gathered. Sample 100 belongs to the second block, 64 to 127.
TEST(Rebufferizer, ParameterChangeInsideOneSampleBlocksReachesItsBlock)
{
    Rig rig(64);
    for (uint32_t t = 0; t < 256; ++t)
    {
        if (t == 100) rig.mParams = {{3, 0, 0.5f}};
        ASSERT_TRUE(rig.Run(1));
    }
    // The value sent at sample 100 reaches the engine block that holds that sample.
    ASSERT_EQ(rig.mEngine->mBlocks.size(), 4u);
    EXPECT_TRUE(rig.mEngine->mBlocks[0].mParams.empty());
    // Only the last value is checked, which leaves room for interpolated values before it in the
    // same block.
    ASSERT_FALSE(rig.mEngine->mBlocks[1].mParams.empty());
    EXPECT_FLOAT_EQ(rig.mEngine->mBlocks[1].mParams.back().mValue, 0.5f);
    EXPECT_TRUE(rig.mEngine->mBlocks[2].mParams.empty());
    EXPECT_FLOAT_EQ(rig.mEngine->mValues[3], 0.5f);
}

// Offset 500 is pulled back to 127, the last sample of the host block, which is offset 63 of the
// second engine block.
TEST(Rebufferizer, EventBeyondHostBlockLandsOnItsLastSample)
{
    Rig rig(64);
    P::SMidiEvent e;
    e.mBytes[0] = 0x90;
    e.mOffset = 500;
    rig.mMidi.push_back(e);
    ASSERT_TRUE(rig.Run(128));
    ASSERT_EQ(rig.mEngine->mBlocks.size(), 2u);
    ASSERT_EQ(rig.mEngine->mBlocks[1].mMidi.size(), 1u);
    EXPECT_EQ(rig.mEngine->mBlocks[1].mMidi[0].mOffset, 63);
}

TEST(Rebufferizer, RefusesMoreChannelsThanTheEngineTakes)
{
    Rig rig(64);
    float* in[1] = {rig.mLeft.data()};
    rig.mData.mInputs = in;
    rig.mData.mInputNumber = 1; // the fake engine takes no input
    EXPECT_FALSE(rig.Run(64));
    EXPECT_TRUE(rig.mEngine->mBlocks.empty());
    // With the input gone again, the next refusal can only come from the null output pointers; the
    // output count is still 2.
    rig.mData.mInputNumber = 0;
    float* noOutput[2] = {nullptr, nullptr};
    rig.mData.mOutputs = noOutput;
    EXPECT_FALSE(rig.Run(64));
}

// A length of 0 succeeds even with a parameter pending, but must not start an engine block.
TEST(Rebufferizer, EmptyHostBlockRunsNothing)
{
    Rig rig(64);
    rig.mParams = {{0, 0, 0.3f}};
    ASSERT_TRUE(rig.Run(0));
    EXPECT_TRUE(rig.mEngine->mBlocks.empty());
}

// An engine whose block grows at set-up is heard whole, and a reset silences
// all of its larger block.
TEST(Rebufferizer, BlockGrownAtSetUpIsHeardWholeAndResetSilencesIt)
{
    constexpr uint32_t kGrown = 1024;
    auto* factory = new FakeFactory([] { return new FakeProcessor(4, 4, 64); });
    auto handler = MakePlugInHandler("fake", {nullptr, factory});
    ASSERT_TRUE(handler->Initialize(false));
    // Changed after Initialize, so set-up has to read the engine's block size again instead of
    // keeping 64.
    factory->mLast->mEngineInfo.mBlockSize = kGrown;
    P::SProcessSetup setup;
    ASSERT_TRUE(handler->SetUpProcessing(&setup));
    ASSERT_EQ(handler->GetRebufferizer().GetBlockSize(), kGrown);

    std::vector<float> left(kGrown), right(kGrown);
    float* out[2] = {left.data(), right.data()};
    P::SProcessData data;
    data.mOutputs = out;
    data.mOutputNumber = 2;
    data.mBlockLength = kGrown;
    std::vector<float> heard;
    for (int block = 0; block < 2; ++block)
    {
        ASSERT_TRUE(handler->Process(&data));
        heard.insert(heard.end(), left.begin(), left.end());
    }
    for (uint32_t i = 0; i < 2 * kGrown; ++i)
        ASSERT_EQ(heard[i], i >= kGrown ? float(i - kGrown + 1) : 0.f) << "sample " << i;

    // The second engine block is still waiting to be heard here. The next call is 1024 samples
    // long and covers all of it, so clearing only the first 64 would show.
    handler->Reset();
    ASSERT_TRUE(handler->Process(&data));
    for (uint32_t i = 0; i < kGrown; ++i)
        ASSERT_EQ(left[i], 0.f) << "sample " << i;
    handler.reset();
    factory->Release();
}

// An engine block grown after blocks were played: each channel keeps what
// it held and the ramp goes on with no sample lost, none taken from another
// channel (the left carries the engine's count, the right the host's input,
// negative).
TEST(Rebufferizer, BlockGrownAfterPlayingKeepsEachChannelApart)
{
    auto* factory = new FakeFactory([] { return new FakeProcessor(4, 4, 64, 1); });
    auto handler = MakePlugInHandler("fake", {nullptr, factory});
    ASSERT_TRUE(handler->Initialize(false));
    P::SProcessSetup setup;
    ASSERT_TRUE(handler->SetUpProcessing(&setup));
    std::vector<float> left(256), right(256), input(256);
    float* out[2] = {left.data(), right.data()};
    float* in[1] = {input.data()};
    P::SProcessData data;
    data.mOutputs = out;
    data.mOutputNumber = 2;
    data.mInputs = in;
    data.mInputNumber = 1;
    std::vector<float> heardLeft, heardRight;
    uint32_t sent = 0;
    // The input runs on as -1, -2, -3 across calls, so no value repeats and the sign alone tells
    // the two channels apart.
    const auto play = [&](uint32_t length) {
        data.mBlockLength = length;
        for (uint32_t i = 0; i < length; ++i)
            input[i] = -float(++sent);
        ASSERT_TRUE(handler->Process(&data));
        heardLeft.insert(heardLeft.end(), left.begin(), left.begin() + length);
        heardRight.insert(heardRight.end(), right.begin(), right.begin() + length);
    };
    for (int block = 0; block < 3; ++block)
        play(64);
    factory->mLast->mEngineInfo.mBlockSize = 256;
    ASSERT_TRUE(handler->SetUpProcessing(&setup));
    ASSERT_EQ(handler->GetRebufferizer().GetBlockSize(), 256u);
    for (int block = 0; block < 3; ++block)
        play(256);
    // Zeros are skipped because the longer block may add silence as the delay grows. The remaining
    // values must move by exactly one, so a lost, repeated or foreign sample breaks the chain.
    float lastLeft = 0.f, lastRight = 0.f;
    for (size_t i = 0; i < heardLeft.size(); ++i)
    {
        if (heardLeft[i] != 0.f)
        {
            ASSERT_EQ(heardLeft[i], lastLeft + 1.f) << "left sample " << i;
            lastLeft = heardLeft[i];
        }
        if (heardRight[i] != 0.f)
        {
            ASSERT_EQ(heardRight[i], lastRight - 1.f) << "right sample " << i;
            lastRight = heardRight[i];
        }
    }
    EXPECT_EQ(lastLeft, float(factory->mLast->mCounter - 256)) << "all but the last engine block heard";
    // 3 * 64 + 3 * 256 = 960 samples were sent, so the right channel must get beyond -448. Without
    // this, a silent right channel would pass the loop above.
    EXPECT_LT(lastRight, -float(sent - 512));
    handler.reset();
    factory->Release();
}

// An engine block larger than a channel holds is refused at set-up rather
// than written into the next channel; a smaller one plays.
TEST(Rebufferizer, EngineBlockLargerThanAChannelIsRefused)
{
    const std::pair<uint32_t, bool> cases[] = {{4095u, true}, {4097u, false}, {1u << 20, false}};
    for (const auto& [blockSize, accepted] : cases)
    {
        // A plain copy for the factory's lambda, since capturing a structured binding is not
        // allowed before C++20.
        const uint32_t size = blockSize;
        auto* factory = new FakeFactory([size] { return new FakeProcessor(4, 4, size); });
        auto handler = MakePlugInHandler("fake", {nullptr, factory});
        EXPECT_EQ(handler->Initialize(false), accepted) << blockSize;
        if (accepted)
        {
            P::SProcessSetup setup;
            ASSERT_TRUE(handler->SetUpProcessing(&setup));
            std::vector<float> left(blockSize), right(blockSize);
            float* out[2] = {left.data(), right.data()};
            P::SProcessData data;
            data.mOutputs = out;
            data.mOutputNumber = 2;
            data.mBlockLength = blockSize;
            EXPECT_TRUE(handler->Process(&data));
        }
        handler.reset();
        factory->Release();
    }
}

// The host leaves its feedback buffers out while no display reads them: the
// engine's blocks then get none to write either.
TEST(Rebufferizer, EngineBlocksGetFeedbackBuffersOnlyWhenTheHostGivesThem)
{
    auto* factory = new FakeFactory([] {
        auto* p = new FakeProcessor(4, 4, 64);
        p->mEngineInfo.mFeedbackNumber = 1;
        return p;
    });
    auto handler = MakePlugInHandler("fake", {nullptr, factory});
    ASSERT_TRUE(handler->Initialize(false));
    P::SProcessSetup setup;
    setup.mSampleRate = 48000.f;
    ASSERT_TRUE(handler->SetUpProcessing(&setup));
    std::vector<float> left(256), right(256), stream(256);
    float* outputs[2] = {left.data(), right.data()};
    float* feedback[1] = {stream.data()};
    P::SProcessData data;
    data.mOutputs = outputs;
    data.mOutputNumber = 2;
    data.mBlockLength = 256;
    // The count is 1 in both calls; only the mFeedback pointer, set before the second, tells the
    // engine blocks whether there are buffers.
    data.mFeedbackNumber = 1;
    ASSERT_TRUE(handler->Process(&data));
    data.mFeedback = feedback;
    ASSERT_TRUE(handler->Process(&data));
    const auto& blocks = factory->mLast->mBlocks;
    // Each call of 256 samples runs four engine blocks of 64, so blocks 0 to 3 belong to the call
    // without buffers and 4 to 7 to the one with them.
    ASSERT_EQ(blocks.size(), 8u);
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i].mFeedbackGiven, i >= 4) << "engine block " << i;
    handler.reset();
    factory->Release();
}
