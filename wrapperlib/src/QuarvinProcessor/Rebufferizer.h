#pragma once
// Cuts host blocks of any length into the fixed blocks of an engine, splits
// parameter and MIDI events over those blocks and returns the engine's
// output (one engine block late unless the host block is fixed and a
// multiple of the engine block). Everything is sized in Init; Process
// allocates nothing.

#include "QuarvinProcessor/ProcessorInterface.h"
#include "QuarvinProcessor/ZeroPagedArray.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace Quarvin::WrapperLib
{

class Rebufferizer
{
public:
    static constexpr uint32_t kMaxBlock = 4096;
    static constexpr uint32_t kEventCapacity = 16384;
    static constexpr uint32_t kHostOutMidiCapacity = 256;

    using ReadCallback = float (*)(void* context, uint32_t engineParamId);
    using BlockCallback = bool (*)(void* context, Processor::SProcessData* block);

    Rebufferizer();

    bool Init(const Processor::SProcessorInfo& info);
    bool Terminate();
    void Reset();
    bool SetBlockSize(uint32_t size);
    bool SetFixedBlockSize(std::optional<uint32_t> size);

    // Inline: the usual call, one whole engine block with nothing carried
    // and no events, runs here; the others go through ProcessSplit.
    [[gnu::always_inline]] bool Process(Processor::SProcessData& host, void* readContext, ReadCallback read,
                                        void* blockContext, BlockCallback block);

    const Processor::SProcessorInfo& GetInfo() const { return mInfo; }
    uint32_t GetBlockSize() const { return mInfo.mBlockSize; }
    uint32_t GetFillPosition() const { return mFillPosition; }
    std::optional<uint32_t> GetFixedBlockSize() const { return mFixedHostBlockSize; }
    // The carry list: values that hold from before the next engine block.
    const Processor::SParameterEvent* GetCarry(uint32_t& count) const
    {
        count = mCarryCount;
        return mCarry.data();
    }

private:
    struct EventList
    {
        Processor::SParameterEvent* mData;
        uint32_t* mCount;
    };
    void SplitParams(const Processor::SProcessData& host, EventList target, EventList known, int32_t p,
                     int32_t len, int32_t o, void* readContext, ReadCallback read);
    void SplitMidi(const Processor::SProcessData& host, uint32_t hostLength, uint32_t a, uint32_t n, uint32_t o);
    struct Step
    {
        float** mSideChain;
        uint32_t mSideChainNumber;
        bool mInputsApart;
        bool mAligned;
        uint32_t mVersion;
        bool mHostParams;
        bool mHostMidi;
        float mTempo;
        float mPosition;
        float mBeatsPerSample;
        uint8_t mPlaying;
    };
    // Logs a host block the engine was not set up for; false.
    bool RefuseLayout(const Processor::SProcessData& h) const;
    bool ProcessSplit(Processor::SProcessData& h, const Step& hostStep, void* readContext, ReadCallback read,
                      void* blockContext, BlockCallback block);
    [[gnu::always_inline]] static void CopySamples(float* const* from, uint32_t fromPos, float* const* to,
                                                   uint32_t toPos, uint32_t channels, uint32_t n)
    {
        if (!from || !to || n == 0) return;
        for (uint32_t c = 0; c < channels; ++c)
            if (from[c] && to[c]) std::memcpy(to[c] + toPos, from[c] + fromPos, sizeof(float) * n);
    }
    [[gnu::always_inline]] void RunBlock(Processor::SProcessData& h, const Step& step, uint32_t s, uint32_t f,
                                         uint32_t n, void* blockContext, BlockCallback block);
    void ClearSnapshot();
    void TakeSnapshot(uint32_t s, float tempo, float x0, float d, uint8_t playing)
    {
        mBlockTempo = tempo;
        mBlockPosition = playing ? float(s) * d + x0 : 0.f;
        mBlockPlaying = playing;
    }

    Processor::SProcessorInfo mInfo;
    // The output and feedback buffers hold only zeros (no block ran since
    // they were cleared): a reset has nothing to clear.
    bool mBuffersClear = false;
    // The samples and event lists below, on one mapping.
    ZeroPages mPages;
    // Room for every channel's kMaxBlock samples on zero pages; the
    // channels lie mTouched samples apart (the largest engine block, rounded
    // up to 16, written here on the message thread): only those hold memory,
    // and the audio thread takes no page fault.
    ZeroPagedArray<float> mSamples;
    uint32_t mTouched = 0;
    std::vector<float*> mOutputPointers;
    std::vector<float*> mInputPointers;
    // An engine block whose input lies whole in the host's block reads it there.
    std::vector<float*> mDirectInputPointers;
    std::vector<float*> mSideChainPointers;
    std::vector<float*> mFeedbackPointers;
    void TouchChannels(uint32_t samples);
    void ReleaseLists() noexcept;

    Processor::SProcessData mBlock;
    // Sized for the fullest block; only what a block fills gets memory.
    ZeroPagedArray<Processor::SParameterEvent> mBlockParams;
    ZeroPagedArray<Processor::SMidiEvent> mBlockMidi;
    ZeroPagedArray<Processor::SDataItem> mBlockData;
    ZeroPagedArray<Processor::SParameterEvent> mCarry;
    uint32_t mCarryCount = 0;

    uint32_t mFillPosition = 0;
    float mBlockTempo = 0.f;
    float mBlockPosition = 0.f;
    uint8_t mBlockPlaying = 0;
    std::optional<uint32_t> mFixedHostBlockSize;
};

// One engine block of n samples from host sample s, f of them already
// filled, its events already split.
inline void Rebufferizer::RunBlock(Processor::SProcessData& h, const Step& step, uint32_t s, uint32_t f, uint32_t n,
                                   void* blockContext, BlockCallback block)
{
    // A block that starts here has all its input in the host's block:
    // the engine reads it in place instead of a copy.
    const bool directInput = f == 0 && step.mInputsApart && h.mInputNumber > 0;
    if (directInput)
        for (uint32_t c = 0; c < h.mInputNumber; ++c)
            mDirectInputPointers[c] = h.mInputs[c] ? h.mInputs[c] + s : mInputPointers[c];
    else
        CopySamples(h.mInputs, s, mInputPointers.data(), f, h.mInputNumber, n);
    CopySamples(step.mSideChain, s, mSideChainPointers.data(), f, step.mSideChainNumber, n);
    if (!step.mAligned)
    {
        CopySamples(mOutputPointers.data(), f, h.mOutputs, s, h.mOutputNumber, n);
        CopySamples(mFeedbackPointers.data(), f, h.mFeedback, s, h.mFeedbackNumber, n);
    }

    mBlock.mInputs = directInput ? mDirectInputPointers.data()
                                 : (mInputPointers.empty() ? nullptr : mInputPointers.data());
    mBlock.mOutputs = mOutputPointers.empty() ? nullptr : mOutputPointers.data();
    // Without host buffers (no display reads them) the engine writes none.
    mBlock.mFeedback = mFeedbackPointers.empty() || !h.mFeedback ? nullptr : mFeedbackPointers.data();
    mBlock.mTime.mTempo = mBlockTempo;
    mBlock.mTime.mPlaying = mBlockPlaying;
    if (step.mVersion >= 3)
    {
        mBlock.mTimeV3.mTempo = mBlockTempo;
        mBlock.mTimeV3.mPosition = mBlockPosition;
        mBlock.mTimeV3.mPlaying = mBlockPlaying;
    }
    mBlock.mOutMidiEvents = nullptr;
    mBlock.mOutMidiEventNumber = 0;

    if (block) block(blockContext, &mBlock);
    mBlock.mParamEventNumber = 0;
    mBlock.mMidiEventNumber = 0;

    if (step.mAligned)
    {
        CopySamples(mOutputPointers.data(), f, h.mOutputs, s, h.mOutputNumber, n);
        CopySamples(mFeedbackPointers.data(), f, h.mFeedback, s, h.mFeedbackNumber, n);
    }

    if (h.mOutMidiEvents && mBlock.mOutMidiEvents && mBlock.mOutMidiEventNumber > 0)
    {
        for (uint32_t i = 0; i < mBlock.mOutMidiEventNumber && h.mOutMidiEventNumber < kHostOutMidiCapacity; ++i)
        {
            Processor::SMidiEvent ev = mBlock.mOutMidiEvents[i];
            ev.mOffset += int32_t(s);
            h.mOutMidiEvents[h.mOutMidiEventNumber++] = ev;
        }
    }
}

inline bool Rebufferizer::Process(Processor::SProcessData& h, void* readContext, ReadCallback read,
                                  void* blockContext, BlockCallback block)
{
    mBuffersClear = false;
    if (h.mInputNumber > mInfo.mInputNumber || h.mOutputNumber > mInfo.mOutputNumber ||
        h.mFeedbackNumber != mInfo.mFeedbackNumber)
        return RefuseLayout(h);
    if (mBlockParams.empty() || mInfo.mBlockSize == 0) return false;

    const uint32_t bs = mInfo.mBlockSize;
    const uint32_t version = mInfo.mInterfaceVersion;

    Step step{};
    step.mVersion = version;
    step.mAligned = mFixedHostBlockSize && *mFixedHostBlockSize == h.mBlockLength && h.mBlockLength % bs == 0;
    // The host may announce more side-chain channels than the engine was sized for.
    if (version >= 4 && h.mSideChain)
    {
        step.mSideChainNumber = std::min(h.mSideChainNumber, mInfo.mSideChainNumber);
        step.mSideChain = h.mSideChain;
    }

    if (version >= 3) mBlock.mTimeV3 = h.mTimeV3;
    mBlock.mTime = h.mTime;
    mBlock.mInputNumber = h.mInputNumber;
    mBlock.mOutputNumber = h.mOutputNumber;
    mBlock.mFeedbackNumber = h.mFeedbackNumber;
    mBlock.mSideChainNumber = step.mSideChainNumber;
    mBlock.mBlockLength = bs;

    step.mTempo = h.mTime.mTempo;
    step.mPlaying = h.mTime.mPlaying;
    if (version >= 3)
    {
        step.mTempo = h.mTimeV3.mTempo;
        step.mPlaying = h.mTimeV3.mPlaying;
        step.mPosition = h.mTimeV3.mPosition;
        // Only a playing host's position moves through the block.
        if (step.mPlaying && h.mTimeV3.mSampleRate > 0.f)
            step.mBeatsPerSample = step.mTempo / (h.mTimeV3.mSampleRate * 60.f);
    }

    // A host may process in place: an input channel that is also an output
    // one is overwritten by the last engine block's output before the
    // engine reads it, so it is copied first as before.
    step.mInputsApart = h.mInputs != nullptr;
    if (step.mInputsApart && h.mOutputs && h.mInputNumber > 0)
        for (uint32_t o = 0; o < h.mOutputNumber; ++o)
        {
            const float* out = h.mOutputs[o];
            for (uint32_t c = 0; out && c < h.mInputNumber; ++c)
                step.mInputsApart &= h.mInputs[c] != out;
        }
    // Splits of an empty list would add nothing: most blocks have no events.
    step.mHostParams = h.mParamEvents && h.mParamEventNumber > 0;
    step.mHostMidi = h.mMidiEvents && h.mMidiEventNumber > 0;

    // The usual call: a host block that is one whole engine block, nothing
    // carried over and no events to split.
    if (mFillPosition == 0 && h.mBlockLength == bs && mCarryCount == 0 && !step.mHostParams && !step.mHostMidi)
    {
        TakeSnapshot(0, step.mTempo, step.mPosition, step.mBeatsPerSample, step.mPlaying);
        RunBlock(h, step, 0, 0, bs, blockContext, block);
        return true;
    }
    return ProcessSplit(h, step, readContext, read, blockContext, block);
}

} // namespace Quarvin::WrapperLib
