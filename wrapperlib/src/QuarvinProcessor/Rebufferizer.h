#pragma once
// Cuts host blocks of any length into the fixed blocks of an engine, splits
// parameter and MIDI events over those blocks and returns the engine's
// output (one engine block late unless the host block is fixed and a
// multiple of the engine block). Everything is sized in Init; Process
// allocates nothing.

#include "QuarvinProcessor/ProcessorInterface.h"
#include "QuarvinProcessor/ZeroPagedArray.h"

#include <cstdint>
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

    bool Process(Processor::SProcessData& host, void* readContext, ReadCallback read,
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
    };
    void RunBlock(Processor::SProcessData& h, const Step& step, uint32_t s, uint32_t f, uint32_t n,
                  void* blockContext, BlockCallback block);
    void ClearSnapshot();
    void TakeSnapshot(uint32_t s, float tempo, float x0, float d, uint8_t playing);

    Processor::SProcessorInfo mInfo;
    // The output and feedback buffers hold only zeros (no block ran since
    // they were cleared): a reset has nothing to clear.
    bool mBuffersClear = false;
    // Every channel's kMaxBlock samples on zero pages; only the first
    // mTouched samples of each (the engine block, written here on the
    // message thread) hold memory, so the audio thread takes no page fault.
    ZeroPagedArray<float> mSamples;
    uint32_t mTouched = 0;
    std::vector<float*> mOutputPointers;
    std::vector<float*> mInputPointers;
    // An engine block whose input lies whole in the host's block reads it there.
    std::vector<float*> mDirectInputPointers;
    std::vector<float*> mSideChainPointers;
    std::vector<float*> mFeedbackPointers;
    void TouchChannels(uint32_t samples);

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

} // namespace Quarvin::WrapperLib
