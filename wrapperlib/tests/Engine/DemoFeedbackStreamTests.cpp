// The demo engine's display streams: every block it writes its output summed
// to mono (stream 0) and its LFO (stream 1) into whatever buffers the shell
// hands it.

#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoFeedbackStreamTestsLocal
{

#ifndef SOLVANE_ENGINE_FILE
#define SOLVANE_ENGINE_FILE ""
#endif

namespace
{
namespace P = Quarvin::Processor;

// Length of the output and stream buffers and of each processed block. They must agree, as the
// engine is told this length for all of them.
constexpr uint32_t kBlock = 256;
// Fills the streams before a render. It lies outside the LFO's 0 to 1, so finding it afterwards
// shows that the engine left the buffer alone.
constexpr float kUntouched = -7.f;

// Holds one engine at 48 kHz with its output and stream buffers. SetUp loads the library and
// initializes the processor before any test renders, and successive renders within a test continue
// the same sound.
class DemoFeedbackStreams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLibrary = dlopen(SOLVANE_ENGINE_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(mLibrary, nullptr);
        auto get = reinterpret_cast<P::GetFactoryFunction>(dlsym(mLibrary, "GetProcessorFactory"));
        ASSERT_NE(get, nullptr);
        mFactory = get();
        ASSERT_NE(mFactory, nullptr);
        mProcessor = static_cast<P::IProcessor_V2*>(mFactory->CreateProcessor());
        ASSERT_NE(mProcessor, nullptr);
        mProcessor->Init(nullptr);
        P::SProcessSetup setup;
        setup.mSampleRate = 48000.f;
        mProcessor->SetUpProcessing(&setup);
        for (auto& stream : mStreams) stream.assign(kBlock, kUntouched);
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion stops SetUp, so either pointer may still be null.
        // The processor is released before its factory.
        if (mProcessor) mProcessor->Release();
        if (mFactory) mFactory->Release();
    }

    // One block; inputs make the engine mix them instead of playing.
    void Render(float** feedback, uint32_t streams, float** inputs = nullptr, uint32_t inputCount = 0)
    {
        P::SProcessData data;
        float* outputs[2] = {mLeft.data(), mRight.data()};
        data.mOutputs = outputs;
        data.mOutputNumber = 2;
        data.mInputs = inputs;
        data.mInputNumber = inputCount;
        data.mBlockLength = kBlock;
        data.mFeedback = feedback;
        data.mFeedbackNumber = streams;
        P::SMidiEvent note{};
        note.mBytes[0] = 0x90;
        note.mBytes[1] = 69;
        note.mBytes[2] = 100;
        data.mMidiEvents = &note;
        // The note-on goes out with the fixture's first block and no note-off follows, so later
        // calls continue a held note.
        data.mMidiEventNumber = mNotePlayed ? 0 : 1;
        mNotePlayed = true;
        ASSERT_TRUE(mProcessor->Process(&data));
    }

    // Compares with the output of the latest Render, so call it before the next one. Left 0.2 and
    // right 0.4 must give 0.3. A failed assertion leaves this helper, not the calling test.
    void ExpectMonoOutput(const std::vector<float>& stream)
    {
        for (uint32_t i = 0; i < kBlock; ++i)
            ASSERT_FLOAT_EQ(stream[i], 0.5f * (mLeft[i] + mRight[i])) << i;
    }

    void* mLibrary = nullptr;
    P::IProcessorFactory* mFactory = nullptr;
    P::IProcessor_V2* mProcessor = nullptr;
    std::vector<float> mLeft = std::vector<float>(kBlock), mRight = std::vector<float>(kBlock);
    std::vector<float> mStreams[2];
    bool mNotePlayed = false;
};

TEST_F(DemoFeedbackStreams, PartWritesItsOutputAndItsLfo)
{
    // The output, the LFO, and the output six times more for views of their own.
    EXPECT_EQ(mProcessor->GetInfo()->mFeedbackNumber, 8u);
    // The engine reports eight streams but is handed two, which it must accept.
    float* feedback[2] = {mStreams[0].data(), mStreams[1].data()};
    std::vector<float> lfoPerBlock;
    for (int block = 0; block < 16; ++block)
    {
        Render(feedback, 2);
        ExpectMonoOutput(mStreams[0]);
        // One LFO sample per block is enough. The first and last are 15 blocks, or 80 ms, apart,
        // which is 0.4 of a 5 Hz cycle.
        lfoPerBlock.push_back(mStreams[1][0]);
        for (float v : mStreams[1])
        {
            ASSERT_GE(v, 0.f);
            ASSERT_LE(v, 1.f);
        }
    }
    // Looks at the last block alone, when the note has been held for about 80 ms.
    float loudest = 0.f;
    for (float v : mStreams[0]) loudest = std::max(loudest, std::fabs(v));
    EXPECT_GT(loudest, 0.01f) << "a held note is heard in the stream";
    EXPECT_NE(lfoPerBlock.front(), lfoPerBlock.back()) << "a 5 Hz LFO moves over 85 ms";
}

// With inputs the engine mixes, and its streams must show the mixed result. Streams 2 and 3 are
// two of the further copies of the output and must match stream 0 exactly.
TEST_F(DemoFeedbackStreams, MixerWritesThePostMixOutput)
{
    std::vector<float> in[4];
    float* inputs[4];
    for (int i = 0; i < 4; ++i)
    {
        in[i].resize(kBlock);
        // Amplitudes run from 0.1 to 0.4, so the four inputs differ from one another.
        for (uint32_t s = 0; s < kBlock; ++s) in[i][s] = 0.1f * float(i + 1) * std::sin(0.05f * float(s));
        inputs[i] = in[i].data();
    }
    std::vector<float> copies[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    float* feedback[4] = {mStreams[0].data(), mStreams[1].data(), copies[0].data(), copies[1].data()};
    Render(feedback, 4, inputs, 4);
    ExpectMonoOutput(mStreams[0]);
    // Silence would pass the mono check too. At sample 20 the inputs' sine is at 1 radian, about
    // 0.84, well away from a zero crossing.
    EXPECT_NE(mStreams[0][20], 0.f);
    EXPECT_EQ(copies[0], mStreams[0]);
    EXPECT_EQ(copies[1], mStreams[0]);
}

// The shell may give fewer streams than reported, or holes in the list.
TEST_F(DemoFeedbackStreams, MissingBuffersAreSkipped)
{
    // No list at all despite a count of 2: the block must still process.
    Render(nullptr, 2);
    float* onlyLfo[2] = {nullptr, mStreams[1].data()};
    Render(onlyLfo, 2);
    EXPECT_NE(mStreams[1][0], kUntouched);
    float* both[2] = {mStreams[0].data(), mStreams[1].data()};
    // The render before wrote this buffer, so it needs the marker again for the last check to mean
    // anything.
    mStreams[1].assign(kBlock, kUntouched);
    Render(both, 1);
    ExpectMonoOutput(mStreams[0]);
    EXPECT_EQ(mStreams[1][0], kUntouched) << "beyond the count given";
}

// The scope's period comes from the held notes: the mixing slot sends them
// once per change; a part does not.
TEST_F(DemoFeedbackStreams, HeldNoteFrequenciesAreSentOnChange)
{
    // Stands for "not found" until the loop meets the parameter's name.
    uint32_t notesId = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < mProcessor->GetInfo()->mParameterNumber; ++i)
    {
        uint32_t id = 0;
        P::SParameterInfo info;
        if (mProcessor->GetParameterInfo(i, &id, &info) && std::string(info.mName) == "played_freqs")
            notesId = id;
    }
    ASSERT_NE(notesId, 0xFFFFFFFFu);
    std::vector<float> silence(kBlock, 0.f);
    float* inputs[4] = {silence.data(), silence.data(), silence.data(), silence.data()};
    bool mixing = false;
    // Processes one block and returns the eight frequencies sent with it, or an empty vector if
    // none were. It reads the mixing flag by reference, so setting that flag later turns the
    // following calls into mixing ones.
    const auto block = [&](std::vector<P::SMidiEvent> events) -> std::vector<float> {
        P::SProcessData data;
        float* outputs[2] = {mLeft.data(), mRight.data()};
        data.mOutputs = outputs;
        data.mOutputNumber = 2;
        data.mInputs = mixing ? inputs : nullptr;
        data.mInputNumber = mixing ? 4 : 0;
        data.mBlockLength = kBlock;
        data.mMidiEvents = events.data();
        data.mMidiEventNumber = uint32_t(events.size());
        EXPECT_TRUE(mProcessor->Process(&data));
        P::SDataItem* items = nullptr;
        uint32_t count = 0;
        mProcessor->GetOutputDataValues(&items, &count);
        for (uint32_t i = 0; i < count; ++i)
            if (items[i].mId == notesId && items[i].mSize == 8 * sizeof(float))
            {
                // Copied out, so the result does not depend on the engine's own memory.
                std::vector<float> hz(8);
                std::memcpy(hz.data(), items[i].mData, items[i].mSize);
                return hz;
            }
        return {};
    };
    const auto midi = [](uint8_t status, uint8_t a, uint8_t b) {
        P::SMidiEvent e{};
        e.mBytes[0] = status;
        e.mBytes[1] = a;
        e.mBytes[2] = b;
        return e;
    };
    EXPECT_TRUE(block({midi(0x90, 69, 100)}).empty()) << "a part tells nothing";
    // Lets go of the key before the switch to mixing, so that nothing is held when the next check
    // runs.
    block({midi(0x80, 69, 0)});
    mixing = true;
    EXPECT_TRUE(block({}).empty()) << "nothing held, nothing to tell";
    auto hz = block({midi(0x90, 69, 100), midi(0x90, 81, 100), midi(0x90, 69, 90)});
    ASSERT_EQ(hz.size(), 8u);
    EXPECT_FLOAT_EQ(hz[0], 440.f);
    EXPECT_FLOAT_EQ(hz[1], 880.f);
    EXPECT_EQ(hz[2], 0.f) << "a repeated key is held once";
    // The same keys are still held, so nothing is sent a second time.
    EXPECT_TRUE(block({}).empty());
    // A note-on with velocity 0 is a note-off in MIDI. Slot 0 falls to 0 while 880 Hz stays in
    // slot 1, so the remaining keys do not move up.
    hz = block({midi(0x90, 69, 0)});
    ASSERT_EQ(hz.size(), 8u);
    EXPECT_EQ(hz[0], 0.f);
    EXPECT_FLOAT_EQ(hz[1], 880.f);
    // Controller 123 is All Notes Off. The change is sent as eight zeros, which is not the same as
    // the empty result for no change.
    EXPECT_EQ(block({midi(0xB0, 123, 0)}), std::vector<float>(8, 0.f));
    // More keys than slots: the first eight are kept.
    std::vector<P::SMidiEvent> many;
    // Ten keys, 60 to 69. The eighth is 67, about 392 Hz, and must be in the last slot.
    for (uint8_t key = 60; key < 70; ++key)
        many.push_back(midi(0x90, key, 100));
    hz = block(many);
    ASSERT_EQ(hz.size(), 8u);
    EXPECT_NEAR(hz[7], 440.f * std::exp2((67.f - 69.f) / 12.f), 1e-3f);
}

}  // namespace

} // namespace DemoFeedbackStreamTestsLocal
