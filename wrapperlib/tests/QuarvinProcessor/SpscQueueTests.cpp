/*
 * Checks the ring between one producer and one consumer, with an entry type that counts its
 * default constructions. One test builds a small and a large ring, sees that no entry was
 * constructed, and runs both through the same fill and drain helper on one thread; the other
 * passes numbered items between two threads.
 */
#include "QuarvinProcessor/SpscQueue.h"

#include <gtest/gtest.h>

#include <thread>

using Quarvin::WrapperLib::SpscQueue;

namespace
{
// Counts default constructions: a ring must not make its entries up front.
struct SpscQueueCounted
{
    // Shared by all entries of the process, so a test that reads it sets it to zero first.
    static inline int sMade = 0;
    SpscQueueCounted() { ++sMade; }
    // Leaves the counter alone, so the items the tests make themselves are not counted.
    explicit SpscQueueCounted(uint32_t value) : mValue(value) {}
    uint32_t mValue = 0;
    uint32_t mCheck = 0;
};

template <typename Queue>
void FillWrapAndDrain(Queue& queue)
{
    // Several laps, so that the indices wrap around the end.
    for (uint32_t lap = 0; lap < 3; ++lap)
    {
        // The lap is part of the value: entry 5 of lap 1 is 100005, while lap 0 of the 20000 ring
        // ends at 19999, so a stale entry cannot pass for a new one.
        for (uint32_t i = 0; i < Queue::kCapacity; ++i)
            ASSERT_TRUE(queue.Push(SpscQueueCounted(lap * 100000 + i)));
        EXPECT_FALSE(queue.Push(SpscQueueCounted(0))) << "full";
        EXPECT_EQ(queue.Size(), Queue::kCapacity);
        SpscQueueCounted out(0);
        for (uint32_t i = 0; i < Queue::kCapacity; ++i)
        {
            ASSERT_TRUE(queue.Pop(out));
            EXPECT_EQ(out.mValue, lap * 100000 + i);
        }
        EXPECT_FALSE(queue.Pop(out));
        EXPECT_TRUE(queue.IsEmpty());
    }
}
} // namespace

TEST(SpscQueue, EntriesAreNotMadeUpFrontAndKeepTheirOrderAcrossLaps)
{
    SpscQueueCounted::sMade = 0;
    auto small = std::make_unique<SpscQueue<SpscQueueCounted, 1000>>(); // plain bytes
    auto large = std::make_unique<SpscQueue<SpscQueueCounted, 20000>>(); // zero pages
    EXPECT_EQ(SpscQueueCounted::sMade, 0);
    FillWrapAndDrain(*small);
    FillWrapAndDrain(*large);
}

TEST(SpscQueue, OneProducerOneConsumerSeeEveryItemOnce)
{
    auto queue = std::make_unique<SpscQueue<SpscQueueCounted, 64>>();
    constexpr uint32_t kItems = 200000;
    std::thread producer([&] {
        for (uint32_t i = 0; i < kItems;)
        {
            SpscQueueCounted item(i);
            // The complement goes into a second field, so an entry seen half written, with a new
            // value beside an old check, fails the comparison in the consumer.
            item.mCheck = ~i;
            if (queue->Push(item))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    SpscQueueCounted out(0);
    for (uint32_t expected = 0; expected < kItems;)
        if (queue->Pop(out))
        {
            ASSERT_EQ(out.mValue, expected);
            ASSERT_EQ(out.mCheck, ~expected);
            ++expected;
        }
        else
            std::this_thread::yield();
    producer.join();
}
