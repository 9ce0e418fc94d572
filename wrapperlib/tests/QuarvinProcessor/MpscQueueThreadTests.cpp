// Several producers and one consumer at once: nothing lost, nothing
// doubled, each producer's items in its order; a full ring refuses.
#include "QuarvinProcessor/MpscQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace
{
using Quarvin::WrapperLib::MpscQueue;

struct Item
{
    uint32_t mProducer;
    uint32_t mIndex;
};

TEST(MpscQueue, ProducersAndTheConsumerRunTogether)
{
    constexpr uint32_t kProducers = 3;
    constexpr uint32_t kItems = 20000;
    MpscQueue<Item, 64> queue;
    std::vector<std::thread> producers;
    for (uint32_t p = 0; p < kProducers; ++p)
        producers.emplace_back([&queue, p] {
            // The index moves on only after a successful Push, so a refused item is offered again
            // and a producer's indices enter the queue as 0, 1, 2 and so on.
            for (uint32_t i = 0; i < kItems; ++i)
                while (!queue.Push(Item{p, i}))
                    std::this_thread::yield();
        });
    // Index the consumer expects next from each producer. Items of different producers may
    // interleave in any way, but a lost, doubled or swapped item of one producer fails the
    // comparison below.
    std::array<uint32_t, kProducers> next{};
    uint32_t taken = 0;
    while (taken < kProducers * kItems)
    {
        Item item;
        if (!queue.Pop(item))
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_LT(item.mProducer, kProducers);
        ASSERT_EQ(item.mIndex, next[item.mProducer]) << "producer " << item.mProducer;
        ++next[item.mProducer];
        ++taken;
    }
    for (auto& t : producers)
        t.join();
    // The producers have ended and 3 * 20000 = 60000 items are taken, so anything still in the
    // ring would be one too many.
    Item extra;
    EXPECT_FALSE(queue.Pop(extra));
}

TEST(MpscQueue, AFullRingRefusesUntilAnItemIsTaken)
{
    MpscQueue<Item, 4> queue;
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(queue.Push(Item{0, i}));
    EXPECT_FALSE(queue.Push(Item{0, 4}));
    Item item;
    ASSERT_TRUE(queue.Pop(item));
    EXPECT_EQ(item.mIndex, 0u);
    // Taking item 0 frees one place, so item 4, refused before, now fits behind 1, 2 and 3.
    EXPECT_TRUE(queue.Push(Item{0, 4}));
    for (uint32_t i = 1; i <= 4; ++i)
    {
        ASSERT_TRUE(queue.Pop(item));
        EXPECT_EQ(item.mIndex, i);
    }
    EXPECT_FALSE(queue.Pop(item));
}

} // namespace
