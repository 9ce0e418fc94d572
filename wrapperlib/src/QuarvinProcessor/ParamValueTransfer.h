#pragma once
// Cells live on fresh zero pages: an instance pays resident memory only for
// what it uses, and MakeResident takes the page faults off the audio thread.

#include <pluginterfaces/vst/vsttypes.h>

#include "QuarvinProcessor/ZeroPagedArray.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Quarvin::WrapperLib
{
// Bounded multi-producer single-consumer queue of parameter values: a host
// may set parameters from several threads (its audio thread among them,
// without lock or allocation) while one thread drains.
class ParamValueTransfer
{
public:
    explicit ParamValueTransfer(std::size_t capacityPowerOfTwo = 4096);

    // False (value dropped) when full.
    bool Push(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);
    bool Pop(Steinberg::Vst::ParamID& id, Steinberg::Vst::ParamValue& value);
    void Clear();
    // Off the audio thread: every cell's page resident, values kept (pushes
    // may run meanwhile).
    void MakeResident() noexcept;

private:
    // A cell's sequence number is kept less its index, so that fresh zero
    // pages are ready cells and only the cells a session uses become resident.
    // Sequences are compared modulo 2^32 (a queue holds far fewer), which
    // keeps a cell at 16 bytes.
    struct Cell
    {
        std::uint32_t lap;
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };
    static_assert(sizeof(Cell) == 16);
    std::uint32_t Sequence(std::size_t index, std::memory_order order);
    void SetSequence(std::size_t index, std::size_t sequence);

    ZeroPagedArray<Cell> mCells;
    std::size_t mMask;
    std::atomic<std::size_t> mEnqueue{0};
    std::atomic<std::size_t> mDequeue{0};
};

} // namespace Quarvin::WrapperLib
