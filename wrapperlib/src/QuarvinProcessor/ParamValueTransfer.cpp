/*
 * Passes parameter values from many pushing threads to one draining thread through a ring of
 * cells, without locks. A producer claims a position by advancing mEnqueue, fills the cell and
 * then publishes it through the cell's sequence. The consumer reads at mDequeue and gives the cell
 * back for the next lap. A sequence equal to the position means free to write, and one above it
 * means ready to read.
 */
#include "QuarvinProcessor/ParamValueTransfer.h"

#include "PopulatedPages.h"

namespace Quarvin::WrapperLib
{
// The capacity must be a power of two, since the mask replaces a modulo: 4096 gives mask 4095, and
// position 4097 lands in cell 1.
ParamValueTransfer::ParamValueTransfer(std::size_t capacityPowerOfTwo)
    : mCells(capacityPowerOfTwo), mMask(capacityPowerOfTwo - 1)
{
}

std::uint32_t ParamValueTransfer::Sequence(std::size_t index, std::memory_order order)
{
    return std::atomic_ref<std::uint32_t>(mCells[index].lap).load(order) + static_cast<std::uint32_t>(index);
}

// The release store publishes the cell's contents to whichever side loads the sequence with
// acquire, so it has to be the last access to the cell.
void ParamValueTransfer::SetSequence(std::size_t index, std::size_t sequence)
{
    std::atomic_ref<std::uint32_t>(mCells[index].lap)
        .store(static_cast<std::uint32_t>(sequence - index), std::memory_order_release);
}

namespace
{
// How far a sequence is ahead of a position, modulo 2^32.
std::int32_t Ahead(std::uint32_t sequence, std::size_t position)
{
    // The signed result survives the wrap: sequence 2 against position 4294967295 gives 3, not a
    // huge negative number.
    return static_cast<std::int32_t>(sequence - static_cast<std::uint32_t>(position));
}
} // namespace

void ParamValueTransfer::MakeResident() noexcept
{
    // One call for every page (contents unchanged); a fault per page costs far more.
    if (PopulatePages(mCells.data(), mCells.size() * sizeof(Cell)))
        return;
    // An atomic add of nothing to the first sequence starting in each page:
    // a write that changes no cell, safe beside pushes and pops.
    constexpr std::size_t kPage = 4096;
    for (std::size_t at = 0; at < mCells.size() * sizeof(Cell); at += kPage)
    {
        // Rounds up to the first cell that starts at or after this offset: 4096 gives cell 256.
        const std::size_t index = (at + sizeof(Cell) - 1) / sizeof(Cell);
        if (index < mCells.size())
            std::atomic_ref<std::uint32_t>(mCells[index].lap).fetch_add(0, std::memory_order_relaxed);
    }
}

bool ParamValueTransfer::Push(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value)
{
    std::size_t position = mEnqueue.load(std::memory_order_relaxed);
    for (;;)
    {
        const std::size_t index = position & mMask;
        const std::int32_t difference = Ahead(Sequence(index, std::memory_order_acquire), position);
        if (difference == 0)
        {
            if (mEnqueue.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                mCells[index].id = id;
                mCells[index].value = value;
                SetSequence(index, position + 1);
                return true;
            }
        }
        else if (difference < 0)
        {
            // The cell still holds a value from one lap earlier that has not been popped, so the
            // ring is full.
            return false;
        }
        else
        {
            position = mEnqueue.load(std::memory_order_relaxed);
        }
    }
}

bool ParamValueTransfer::Pop(Steinberg::Vst::ParamID& id, Steinberg::Vst::ParamValue& value)
{
    const std::size_t position = mDequeue.load(std::memory_order_relaxed);
    const std::size_t index = position & mMask;
    if (Ahead(Sequence(index, std::memory_order_acquire), position + 1) < 0)
        return false;
    id = mCells[index].id;
    value = mCells[index].value;
    mDequeue.store(position + 1, std::memory_order_relaxed);
    // Last, because a producer may overwrite the cell from here on. With 4096 cells, popping
    // position 0 sets sequence 4096, which is the position of the next push into cell 0.
    SetSequence(index, position + mMask + 1);
    return true;
}

// Pops, so it belongs to the consumer's thread.
void ParamValueTransfer::Clear()
{
    Steinberg::Vst::ParamID id;
    Steinberg::Vst::ParamValue value;
    while (Pop(id, value))
    {
    }
}

} // namespace Quarvin::WrapperLib
