/*
 * Checks the value type that holds either a float or a run of bytes, and the arithmetic of
 * parameter ids. Up to 16 bytes are stored inside the value and more go to a heap block, which is
 * kept or replaced according to the new size. The tests watch kind, size and capacity through
 * SetData, copies and moves, then feed a value its own bytes to check the order of copying and
 * freeing.
 */
#include "Params/ParamValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace ParamValueTestsLocal
{

using namespace Quarvin::WrapperLib;

namespace
{
// Neighbouring bytes differ, so a copy from a wrong offset shows up in the comparison.
std::vector<uint8_t> Bytes(size_t size, uint8_t first = 1)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}
} // namespace

TEST(ParamValue, StorageKindFollowsSize)
{
    // 16 bytes is the last size kept inline and 17 the first on the heap, where a new block is
    // exactly as large as the data.
    struct Case
    {
        size_t size;
        int32_t kind;
        uint64_t capacity;
    } cases[] = {{0, ParamValue::kDataInline, 16}, {4, ParamValue::kDataInline, 16},
                 {16, ParamValue::kDataInline, 16}, {17, ParamValue::kDataOnHeap, 17}};
    for (const auto& c : cases)
    {
        ParamValue value;
        const auto bytes = Bytes(c.size);
        value.SetData(bytes.data(), bytes.size());
        EXPECT_EQ(value.GetKind(), c.kind) << c.size;
        EXPECT_EQ(value.GetSize(), c.size);
        EXPECT_EQ(value.GetCapacity(), c.capacity);
        EXPECT_TRUE(c.size == 0 || std::memcmp(value.GetData(), bytes.data(), c.size) == 0);
    }
    ParamValue fresh;
    EXPECT_TRUE(fresh.IsFloat());
    EXPECT_EQ(fresh.GetSize(), 4u);
    EXPECT_EQ(fresh.GetFloat(), 0.f);
}

TEST(ParamValue, HeapBlockIsReusedWithinHalfToFullCapacity)
{
    ParamValue value;
    const auto big = Bytes(100);
    // 30 fits the 40-byte block and is at least half of it, so the block stays. 10 goes inline and
    // gives the block up. 49 is less than half of 100, so a new block of 49 replaces the old one.
    struct Step
    {
        size_t size;
        int32_t kind;
        uint64_t capacity;
    } steps[] = {{40, ParamValue::kDataOnHeap, 40}, {30, ParamValue::kDataOnHeap, 40},
                 {10, ParamValue::kDataInline, 16}, {100, ParamValue::kDataOnHeap, 100},
                 {49, ParamValue::kDataOnHeap, 49}};
    for (const auto& s : steps)
    {
        value.SetData(big.data(), s.size);
        EXPECT_EQ(value.GetKind(), s.kind) << s.size;
        EXPECT_EQ(value.GetCapacity(), s.capacity) << s.size;
        EXPECT_EQ(std::memcmp(value.GetData(), big.data(), s.size), 0);
    }
    // Copies follow the same rule: a 40-byte copy into a 64-byte block reuses it.
    ParamValue target;
    target.SetData(big.data(), 64);
    ParamValue forty(big.data(), 40);
    target = forty;
    EXPECT_EQ(target.GetCapacity(), 64u);
    EXPECT_EQ(target, forty);
}

TEST(ParamValue, NullDataIsZeroedAndEqualityIgnoresStorage)
{
    ParamValue zeros;
    // A null source with a size is allowed and fills the value with zeros.
    zeros.SetData(nullptr, 20);
    EXPECT_EQ(zeros.GetSize(), 20u);
    for (uint64_t i = 0; i < 20; ++i)
        EXPECT_EQ(zeros.GetData()[i], 0);

    const uint8_t fourZeros[4] = {};
    // Both hold four zero bytes, but a float and data are never equal here: the kind counts, not
    // only the bytes.
    EXPECT_NE(ParamValue(0.f), ParamValue(fourZeros, 4));
    EXPECT_NE(ParamValue(fourZeros, 4), 0.f);
    EXPECT_EQ(ParamValue(nullptr, 0), ParamValue(fourZeros, 0));
    EXPECT_EQ(ParamValue(0.25f), 0.25f);

    ParamValue data(fourZeros, 4);
    EXPECT_EQ(data.GetFloat(), 0.f); // logs, never throws
}

TEST(ParamValue, CopyDataAndMove)
{
    ParamValue value(1.5f);
    uint8_t two[2] = {};
    // A size below the value's own copies just the leading bytes, here the first two of the float.
    value.CopyData(two, 2);
    float expected = 1.5f;
    EXPECT_EQ(std::memcmp(two, &expected, 2), 0);
    float four = 0.f;
    value.CopyData(&four, 4);
    EXPECT_EQ(four, 1.5f);

    const auto bytes = Bytes(40);
    ParamValue heap(bytes.data(), bytes.size());
    const uint8_t* block = heap.GetData();
    ParamValue moved(std::move(heap));
    EXPECT_EQ(moved.GetData(), block); // the block changed owner
    // The source is left as a float of 0, not as data pointing to a block it no longer owns.
    EXPECT_TRUE(heap.IsFloat());
    EXPECT_EQ(heap.GetSize(), 4u);
    EXPECT_EQ(heap.GetFloat(), 0.f);
}

TEST(ParamValue, SelfAssignmentAndOverlappingSourcesKeepTheBytes)
{
    // 12 bytes are held inline and 40 on the heap, so both kinds of storage go through each step.
    for (size_t size : {size_t(12), size_t(40)})
    {
        const auto bytes = Bytes(size);
        ParamValue value(bytes.data(), bytes.size());
        ParamValue& alias = value;
        value = alias;
        EXPECT_EQ(value.GetSize(), size);
        EXPECT_EQ(std::memcmp(value.GetData(), bytes.data(), size), 0);
        // A move normally resets its source to 0; moving a value onto itself must skip that or the
        // bytes are lost.
        value = std::move(alias);
        EXPECT_EQ(std::memcmp(value.GetData(), bytes.data(), size), 0);

        // The tail of its own bytes, into a shorter value: reuse (40 -> 30
        // keeps the block) or a switch to inline storage (12 -> 8).
        const size_t tail = size == 40 ? 30 : 8;
        // Source and target overlap: with 12 bytes, offsets 4 to 11 move to 0 to 7. The copy has
        // to allow for that.
        value.SetData(value.GetData() + (size - tail), tail);
        ASSERT_EQ(value.GetSize(), tail);
        EXPECT_EQ(std::memcmp(value.GetData(), bytes.data() + (size - tail), tail), 0) << size;
    }
    // Heap bytes copied inline: the block is freed only after the copy.
    const auto bytes = Bytes(40);
    ParamValue value(bytes.data(), bytes.size());
    // 10 bytes go inline, but they are read from the block that the switch gives up.
    value.SetData(value.GetData() + 30, 10);
    EXPECT_EQ(std::memcmp(value.GetData(), bytes.data() + 30, 10), 0);
}

TEST(ParamIds, SlotAndIndexRoundTrip)
{
    // An id is slot times 1000000 plus index, with the top bit added for an internal one. Slot 3
    // can be taken apart and rebuilt like the others but is not valid; 2999999 is the last id of
    // slot 2.
    struct Case
    {
        uint32_t id;
        uint32_t slot;
        uint32_t index;
        bool internal;
        bool valid;
    } cases[] = {{1 * 1000000 + 5, 1, 5, false, true},
                 {0x80000000u + 2 * 1000000 + 3, 2, 3, true, true},
                 {3 * 1000000, 3, 0, false, false},
                 {2999999, 2, 999999, false, true}};
    // 1000000 is 64 times 15625, so each slot starts on a multiple of 64 and clearing the low six
    // bits cannot drop an id into the slot below: 2999999 becomes 2999936.
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetSlotFromParamId(c.id), c.slot) << c.id;
        EXPECT_EQ(GetIndexFromParamId(c.id), c.index);
        EXPECT_EQ(IsInternalParamId(c.id), c.internal);
        EXPECT_EQ(IsValidSlotParamId(c.id), c.valid);
        EXPECT_EQ(MakeParamId(c.slot, c.index, c.internal), c.id);
        // Masking the low six bits gives the same slot.
        EXPECT_EQ((c.id & 0x7FFFFFC0u) / kParamIdsPerSlot, c.slot);
    }
}

} // namespace ParamValueTestsLocal
