/*
 * Sets up the memory behind the block handed to the engine, and handles host calls that are more
 * than one whole, event-free engine block. Init has to succeed before audio runs: it maps the
 * pages, lays out the channels and points mBlock at them, and Terminate undoes this. ProcessSplit
 * walks through the host block, fills the engine block from mFillPosition and runs it whenever it
 * is full. mFillPosition, the events waiting in mBlock and the carry list link one host call to
 * the next. SplitParams and SplitMidi turn host offsets into engine block offsets.
 */
#include "QuarvinProcessor/Rebufferizer.h"

#include "CLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace Quarvin::WrapperLib
{
using namespace Quarvin::Processor;

namespace
{
void ZeroChannels(const std::vector<float*>& channels, uint32_t samples)
{
    for (float* c : channels) std::fill(c, c + samples, 0.f);
}

float Interpolate(int32_t oa, float va, int32_t ob, float vb, int32_t p)
{
    // Two events at one offset would divide by zero below, so the later value wins.
    if (ob == oa) return vb;
    return va + float(p - oa) * (vb - va) / float(ob - oa);
}
} // namespace

Rebufferizer::Rebufferizer()
{
    mBlock.mTime.mSampleRate = 44100.f;
    mBlock.mTime.mTempo = 120.f;
    mBlock.mTimeV3.mSampleRate = 44100.f;
    mBlock.mTimeV3.mTempo = 120.f;
}

bool Rebufferizer::Init(const SProcessorInfo& info)
{
    // Each channel holds kMaxBlock samples: a larger engine block would be
    // written into the next channel.
    if (info.mBlockSize > kMaxBlock)
    {
        CLog::Log("process", CLog::kError, "Engine block size (", info.mBlockSize, ") is bigger than max allowed (",
                  kMaxBlock, ")");
        Terminate();
        return false;
    }
    mInfo = info;
    const size_t channels = size_t(info.mOutputNumber) + info.mInputNumber + info.mSideChainNumber +
                            info.mFeedbackNumber;
    ReleaseLists();
    try
    {
        // This sum must match the Allocate calls below: the samples, two parameter lists (block
        // and carry), one MIDI list and one data list.
        mPages.Map(ZeroPages::BytesFor<float>(channels * kMaxBlock) +
                   2 * ZeroPages::BytesFor<SParameterEvent>(kEventCapacity) +
                   ZeroPages::BytesFor<SMidiEvent>(kEventCapacity) + ZeroPages::BytesFor<SDataItem>(kEventCapacity));
    }
    catch (const std::bad_alloc&)
    {
        // No pointer may be left into the mapping just released.
        CLog::Log("process", CLog::kError, "No memory for the engine's buffers (", channels, " channels)");
        Terminate();
        return false;
    }
    mSamples.Allocate(mPages, channels * kMaxBlock);
    // Zero tells TouchChannels that the pages are fresh. The pointer vectors must have their final
    // sizes before it runs, because it counts the channels from them and fills in the addresses.
    mTouched = 0;
    mOutputPointers.resize(info.mOutputNumber);
    mInputPointers.resize(info.mInputNumber);
    mSideChainPointers.resize(info.mSideChainNumber);
    mFeedbackPointers.resize(info.mFeedbackNumber);
    mDirectInputPointers.assign(info.mInputNumber, nullptr);
    TouchChannels(info.mBlockSize);
    mBuffersClear = true;

    mBlockParams.Allocate(mPages, kEventCapacity);
    mCarry.Allocate(mPages, kEventCapacity);
    mBlockMidi.Allocate(mPages, kEventCapacity);
    mBlockData.Allocate(mPages, kEventCapacity);
    mCarryCount = 0;

    // mBlock keeps the address of each pointer array, not of the samples, so TouchChannels can
    // move channels later without updating mBlock. Resizing one of these vectors would break that.
    mBlock.mInputs = mInputPointers.empty() ? nullptr : mInputPointers.data();
    mBlock.mSideChain = mSideChainPointers.empty() ? nullptr : mSideChainPointers.data();
    mBlock.mOutputs = mOutputPointers.empty() ? nullptr : mOutputPointers.data();
    mBlock.mFeedback = mFeedbackPointers.empty() ? nullptr : mFeedbackPointers.data();
    mBlock.mParamEvents = mBlockParams.data();
    mBlock.mParamEventNumber = 0;
    mBlock.mMidiEvents = mBlockMidi.data();
    mBlock.mMidiEventNumber = 0;
    mBlock.mDataItems = mBlockData.data();
    mBlock.mDataItemNumber = 0;

    mFillPosition = 0;
    ClearSnapshot();
    return true;
}

void Rebufferizer::ReleaseLists() noexcept
{
    // The arrays lie in the mapping, so they let go of it before it is unmapped.
    mBlockParams.Release();
    mCarry.Release();
    mBlockMidi.Release();
    mBlockData.Release();
    mSamples.Release();
    mPages.Unmap();
}

bool Rebufferizer::Terminate()
{
    ReleaseLists();
    mTouched = 0;
    // Swapping with an empty vector gives the memory back, which clear() would not. Process also
    // relies on the emptied lists: it returns false while mBlockParams is empty.
    std::vector<float*>().swap(mOutputPointers);
    std::vector<float*>().swap(mInputPointers);
    std::vector<float*>().swap(mDirectInputPointers);
    std::vector<float*>().swap(mSideChainPointers);
    std::vector<float*>().swap(mFeedbackPointers);
    mBlock.mParamEvents = nullptr;
    mBlock.mMidiEvents = nullptr;
    mBlock.mDataItems = nullptr;
    mBlock.mInputs = mBlock.mOutputs = mBlock.mFeedback = mBlock.mSideChain = nullptr;
    mBlock.mParamEventNumber = mBlock.mMidiEventNumber = mBlock.mDataItemNumber = 0;
    mCarryCount = 0;
    return true;
}

void Rebufferizer::Reset()
{
    if (!mBuffersClear)
    {
        // Beyond what was touched the pages still read as zero.
        ZeroChannels(mOutputPointers, mTouched);
        ZeroChannels(mFeedbackPointers, mTouched);
        mBuffersClear = true;
    }
    mFillPosition = 0;
    ClearSnapshot();
}

void Rebufferizer::TouchChannels(uint32_t samples)
{
    // Engines write at most one block into each channel: the channels lie
    // one after another, mTouched samples apart, so that a small block's
    // channels share their pages (one page for a dozen channels of 64
    // samples, where a page each held 256 bytes). A larger block spreads
    // them, each keeping its samples, the new ones zero as before.
    // Channels start 64 bytes apart at least, as engines may expect of a
    // buffer.
    samples = std::min((std::max(samples, 1u) + 15u) & ~15u, kMaxBlock);
    // The spacing only grows: after a block of 100 samples (rounded to 112), a change to 64 keeps
    // the channels 112 apart.
    if (samples <= mTouched || mSamples.empty()) return;
    const size_t channels = mOutputPointers.size() + mInputPointers.size() + mSideChainPointers.size() +
                            mFeedbackPointers.size();
    const size_t from = mTouched, to = samples;
    // Never written past channels * from: zero there either way.
    mSamples.TouchRuns(mSamples.size(), channels * from, channels * to);
    float* const base = mSamples.data();
    // Works from the last channel down, since each one moves to a higher address. Going from 16 to
    // 64 samples, channel 1 lands at 64, where channel 4 still lies if it has not moved yet. Old
    // and new place of one channel can overlap too, hence memmove.
    for (size_t c = channels; from > 0 && c-- > 0;) // fresh pages: nothing to move
    {
        if (c > 0)
            std::memmove(base + c * to, base + c * from, from * sizeof(float));
        // The widened part may still hold samples of channels that lay there before the move.
        std::fill(base + c * to + from, base + (c + 1) * to, 0.f);
    }
    float* next = base;
    for (std::vector<float*>* pointers : {&mOutputPointers, &mInputPointers, &mSideChainPointers, &mFeedbackPointers})
        for (float*& p : *pointers)
        {
            p = next;
            next += to;
        }
    mTouched = samples;
}

bool Rebufferizer::SetBlockSize(uint32_t size)
{
    if (size >= kMaxBlock)
    {
        CLog::Log("process", CLog::kError, "New buffer size (", size, ") is bigger than max allowed (", kMaxBlock, ")");
        return false;
    }
    mInfo.mBlockSize = size;
    TouchChannels(size);
    // A partly filled block is dropped, as its fill position was counted against the old size.
    mFillPosition = 0;
    ClearSnapshot();
    return true;
}

bool Rebufferizer::SetFixedBlockSize(std::optional<uint32_t> size)
{
    if (size && *size >= kMaxBlock)
    {
        mFixedHostBlockSize.reset();
        return false;
    }
    mFixedHostBlockSize = size;
    // Process decides from the lengths alone whether host and engine blocks line up, so the fill
    // has to start at zero for that to hold.
    if (size) mFillPosition = 0;
    return true;
}

void Rebufferizer::ClearSnapshot()
{
    mBlockTempo = 0.f;
    mBlockPosition = 0.f;
    mBlockPlaying = 0;
}

// Adds to target the value each parameter has at host sample p, placed at engine offset o; len is
// the length of the stretch the caller is handling. The host's events must be grouped by id and
// ordered by offset within a group. A full list drops further events without notice.
void Rebufferizer::SplitParams(const SProcessData& host, EventList target, EventList known, int32_t p, int32_t len,
                               int32_t o, void* readContext, ReadCallback read)
{
    const SParameterEvent* src = host.mParamEvents;
    const uint32_t count = src ? host.mParamEventNumber : 0;
    auto append = [&](EventList list, uint32_t id, int32_t offset, float value) {
        if (*list.mCount >= kEventCapacity) return;
        list.mData[(*list.mCount)++] = SParameterEvent{id, offset, value};
    };

    uint32_t b = 0;
    while (b < count)
    {
        const uint32_t id = src[b].mId;
        uint32_t e = b + 1;
        while (e < count && src[e].mId == id) ++e;

        // Several events all at offset 0 are a sequence rather than a ramp, so they are passed on
        // in order instead of being reduced to one value.
        if (e - b >= 2 && src[b].mOffset == 0 && src[e - 1].mOffset == 0 && p < len)
        {
            for (uint32_t i = b; i < e; ++i) append(target, id, o, src[i].mValue);
            b = e;
            continue;
        }

        int64_t last = -1;
        for (uint32_t i = b; i < e; ++i)
            if (src[i].mOffset <= p) last = i;

        if (last >= 0)
        {
            const SParameterEvent& l = src[last];
            if (l.mOffset == p)
                append(target, id, o, l.mValue);
            else if (uint32_t(last) == e - 1)
            {
                // Sends a final value only if it lies less than len samples back; an older one
                // went out with an earlier block. With p = 128 and len = 64, an event at 100 is
                // sent, while one at 60 was already sent at p = 64.
                if (!(l.mOffset <= p - len)) append(target, id, o, l.mValue);
            }
            else
            {
                const SParameterEvent& nx = src[last + 1];
                append(target, id, o, Interpolate(l.mOffset, l.mValue, nx.mOffset, nx.mValue, p));
            }
        }
        else
        {
            // The first event is still ahead, so the ramp starts from the carried value. With 0
            // carried at offset -1 and an event of 1 at offset 63, p = 31 gives 32 / 64 = 0.5.
            const SParameterEvent* s = nullptr;
            for (uint32_t i = 0; i < *known.mCount; ++i)
                if (known.mData[i].mId == id)
                {
                    s = &known.mData[i];
                    break;
                }
            SParameterEvent fromEngine{id, 0, 0.f};
            if (!s)
            {
                fromEngine.mValue = read ? read(readContext, id) : 0.f;
                // Remembered so that later blocks of this host call ramp from the same start
                // value, not from one the engine has since been given.
                append(known, id, 0, fromEngine.mValue);
                s = &fromEngine;
            }
            if (s->mOffset == p)
                append(target, id, o, s->mValue);
            else
                append(target, id, o, Interpolate(s->mOffset, s->mValue, src[b].mOffset, src[b].mValue, p));
        }
        b = e;
    }
}

// Takes the host events in [a, a + n) and moves them to engine offset o. With a = 0, n = 48 and o
// = 16, an event at 10 lands at 26.
void Rebufferizer::SplitMidi(const SProcessData& host, uint32_t hostLength, uint32_t a, uint32_t n, uint32_t o)
{
    if (!host.mMidiEvents) return;
    const uint32_t room = kEventCapacity - mBlock.mMidiEventNumber;
    const uint32_t k = std::min(room, host.mMidiEventNumber);
    const bool reachesEnd = a + n >= hostLength;
    for (uint32_t i = 0; i < k; ++i)
    {
        SMidiEvent ev = host.mMidiEvents[i];
        const int64_t off = ev.mOffset;
        if (off >= int64_t(a) && off < int64_t(a) + n)
            ev.mOffset = int32_t(off - a + o);
        else if (reachesEnd && off >= int64_t(hostLength))
            ev.mOffset = int32_t(int64_t(hostLength) - 1 - a + o);
        else
            continue;
        if (mBlock.mMidiEventNumber < kEventCapacity) mBlockMidi[mBlock.mMidiEventNumber++] = ev;
    }
}

bool Rebufferizer::RefuseLayout(const SProcessData& h) const
{
    if (h.mInputNumber > mInfo.mInputNumber)
        CLog::Log("process", CLog::kError, "Data input (", h.mInputNumber, ") bigger than rebufferizer init (",
                  mInfo.mInputNumber, ")");
    else if (h.mOutputNumber > mInfo.mOutputNumber)
        CLog::Log("process", CLog::kError, "Data output (", h.mOutputNumber, ") bigger than rebufferizer init (",
                  mInfo.mOutputNumber, ")");
    else
        CLog::Log("process", CLog::kError, "Data feedback (", h.mFeedbackNumber, ") not equal to rebufferizer init (",
                  mInfo.mFeedbackNumber, ")");
    return false;
}

bool Rebufferizer::ProcessSplit(SProcessData& h, const Step& hostStep, void* readContext, ReadCallback read,
                                void* blockContext, BlockCallback block)
{
    // A copy of its own: the blocks' writes cannot reach it.
    const Step step = hostStep;
    const uint32_t bs = mInfo.mBlockSize;
    const bool hostParams = step.mHostParams;
    const bool hostMidi = step.mHostMidi;
    const float tempo = step.mTempo, x0 = step.mPosition, d = step.mBeatsPerSample;
    const uint8_t playing = step.mPlaying;
    float** const sideChainPtrs = step.mSideChain;
    const uint32_t sideChain = step.mSideChainNumber;

    // Values carried from the last host block for parameters without events now.
    for (uint32_t c = 0; c < mCarryCount; ++c)
    {
        bool hasEvent = false;
        for (uint32_t i = 0; h.mParamEvents && i < h.mParamEventNumber && !hasEvent; ++i)
            hasEvent = h.mParamEvents[i].mId == mCarry[c].mId;
        // Parameters with events now are left out, because SplitParams uses their carried value as
        // the start of a ramp.
        if (!hasEvent && mBlock.mParamEventNumber < kEventCapacity)
        {
            SParameterEvent ev = mCarry[c];
            if (ev.mOffset == -1) ev.mOffset = 0;
            mBlockParams[mBlock.mParamEventNumber++] = ev;
        }
    }

    EventList blockList{mBlockParams.data(), &mBlock.mParamEventNumber};
    EventList carryList{mCarry.data(), &mCarryCount};

    uint32_t s = 0;
    uint32_t r = h.mBlockLength;
    uint32_t f = mFillPosition;
    // A host block of zero samples skips the loop and keeps -1, so its parameter events still
    // reach the carry list.
    int32_t endPos = -1;
    int32_t endLen = int32_t(bs) - 1;

    while (r > 0)
    {
        // Taken only when a block starts: one that spans two host calls keeps the tempo and
        // position of its first sample.
        if (f == 0) TakeSnapshot(s, tempo, x0, d, playing);
        const uint32_t n = bs - f;
        if (r < n)
        {
            // Tail: the engine block stays open for the next host call.
            CopySamples(h.mInputs, s, mInputPointers.data(), f, h.mInputNumber, r);
            CopySamples(sideChainPtrs, s, mSideChainPointers.data(), f, sideChain, r);
            if (mBlock.mParamEventNumber == 0 && hostParams)
                SplitParams(h, blockList, carryList, int32_t(s), int32_t(n), int32_t(f), readContext, read);
            if (hostMidi) SplitMidi(h, h.mBlockLength, s, r, f);
            // The buffers still hold the previous engine block's output, which the host gets now.
            // With an engine block of 64 and host blocks of 48, the first call returns 48 samples
            // of the cleared buffer and leaves the fill at 48.
            CopySamples(mOutputPointers.data(), f, h.mOutputs, s, h.mOutputNumber, r);
            CopySamples(mFeedbackPointers.data(), f, h.mFeedback, s, h.mFeedbackNumber, r);
            f += r;
            endPos = int32_t(s + r) - 1;
            endLen = int32_t(r) - 1;
            r = 0;
            break;
        }

        // A block left open earlier skips the split if the host block is at least bs long. The
        // host block then reaches into the next engine block, whose split picks up those events.
        if ((f == 0 || h.mBlockLength < bs) && hostParams)
            SplitParams(h, blockList, carryList, int32_t(s), int32_t(n), int32_t(f), readContext, read);
        if (hostMidi) SplitMidi(h, h.mBlockLength, s, n, f);
        RunBlock(h, step, s, f, n, blockContext, block);

        f = 0;
        s += n;
        r -= n;
        if (r == 0)
        {
            // With endLen = bs - 1, endPos - endLen is the start of the last block. For 128 host
            // samples and bs = 64 that is 64: an event there was already delivered, while one at
            // 100 is carried.
            endPos = int32_t(s) - 1;
            endLen = int32_t(bs) - 1;
        }
    }

    mFillPosition = f;
    // Cleared only after the loop, whose splits read the carried values. The new entries get
    // offset -1, the sample just before the next host block.
    mCarryCount = 0;
    if (hostParams) SplitParams(h, carryList, carryList, endPos, endLen, -1, readContext, read);
    return true;
}

} // namespace Quarvin::WrapperLib
