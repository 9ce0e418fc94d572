/*
 * Checks the queue that hands pairs of parameter id and value from writers to a reader. The first
 * test stays on one thread and goes through filling, refusal at capacity, draining in order and
 * Clear; the second has several threads push while the test thread pops. Both build the id from
 * the entry's position, so an id read back tells which push it came from.
 */
#include "QuarvinProcessor/ParamValueTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace
{
using Quarvin::WrapperLib::ParamValueTransfer;
using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;

// Fills and drains a small queue many times over: each round wraps the cells
// again, and every value comes back once, in order, until the queue is full.
TEST(ParamValueTransfer, KeepsOrderAndCapacityOverManyRounds)
{
    constexpr std::size_t kCapacity = 8;
    ParamValueTransfer transfer(kCapacity);
    ParamID id = 0;
    ParamValue value = 0.0;
    EXPECT_FALSE(transfer.Pop(id, value));
    for (int round = 0; round < 5; ++round)
    {
        // A different fill each round moves the wrap point.
        const std::size_t fill = round % 2 == 0 ? kCapacity : 3;
        // Entry 3 of round 2 carries id 203 and value 1.5, so an entry left over from an earlier
        // round would show by its id.
        for (std::size_t i = 0; i < fill; ++i)
            ASSERT_TRUE(transfer.Push(static_cast<ParamID>(round * 100 + i), 0.5 * double(i))) << round;
        if (fill == kCapacity)
        {
            EXPECT_FALSE(transfer.Push(999, 1.0)) << round;
        }
        for (std::size_t i = 0; i < fill; ++i)
        {
            ASSERT_TRUE(transfer.Pop(id, value)) << round;
            EXPECT_EQ(id, static_cast<ParamID>(round * 100 + i));
            EXPECT_DOUBLE_EQ(value, 0.5 * double(i));
        }
        EXPECT_FALSE(transfer.Pop(id, value)) << round;
    }
    ASSERT_TRUE(transfer.Push(7, 0.25));
    transfer.Clear();
    EXPECT_FALSE(transfer.Pop(id, value));
}

TEST(ParamValueTransfer, EveryValueOfSeveralWritersArrivesOnce)
{
    constexpr int kWriters = 4;
    constexpr int kEach = 5000;
    ParamValueTransfer transfer(64);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&transfer, w] {
            for (int i = 0; i < kEach; ++i)
                while (!transfer.Push(static_cast<ParamID>(w * kEach + i), double(w)))
                    std::this_thread::yield();
        });
    // Counts arrivals by id. Ids are w * kEach + i: entry 17 of writer 2 is 10017, and 10017 /
    // 5000 = 2 and 10017 % 5000 = 17 give both parts back.
    std::vector<int> seen(kWriters * kEach, 0);
    // Starts at -1 so that a writer's entry 0 already counts as later than the last one.
    std::vector<int> lastOfWriter(kWriters, -1);
    int received = 0;
    while (received < kWriters * kEach)
    {
        ParamID id = 0;
        ParamValue value = 0.0;
        if (!transfer.Pop(id, value))
        {
            std::this_thread::yield();
            continue;
        }
        // Has to stop the test here, since the id is used as an index below.
        ASSERT_LT(id, seen.size());
        const int writer = static_cast<int>(id) / kEach;
        // The value repeats the writer's number, so an id paired with another writer's value is
        // found.
        EXPECT_EQ(value, double(writer));
        // One writer's values keep their order.
        EXPECT_GT(static_cast<int>(id) % kEach, lastOfWriter[writer]);
        lastOfWriter[writer] = static_cast<int>(id) % kEach;
        ++seen[id];
        ++received;
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
}

} // namespace
