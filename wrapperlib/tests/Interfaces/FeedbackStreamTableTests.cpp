#include "Interfaces/FeedbackStreamTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using Quarvin::WrapperLib::FeedbackStreamTable;
using Quarvin::WrapperLib::SpinLockedFloatBuffer;

TEST(FeedbackStreamTable, ShrinkingHidesHoldersWithoutFreeingThem)
{
    FeedbackStreamTable table;
    EXPECT_EQ(table.Resize(3, 48000.f), 3u);
    SpinLockedFloatBuffer* third = table.Get(2);
    ASSERT_NE(third, nullptr);
    table.Resize(1, 48000.f);
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Get(2), nullptr);
    // A display still holding the address may drain it safely.
    float out[4];
    EXPECT_EQ(third->Drain(out, 4), 0u);
    table.Resize(3, 48000.f);
    EXPECT_EQ(table.Get(2), third);
}

TEST(FeedbackStreamTable, CountIsCappedAndRatesReachHiddenHolders)
{
    FeedbackStreamTable table;
    EXPECT_EQ(table.Resize(FeedbackStreamTable::kMaxStreams + 5, 0.f), FeedbackStreamTable::kMaxStreams);
    EXPECT_EQ(table.Get(FeedbackStreamTable::kMaxStreams), nullptr);
    SpinLockedFloatBuffer* last = table.Get(FeedbackStreamTable::kMaxStreams - 1);
    table.Resize(1, 0.f);
    table.SetSampleRate(44100.f);
    EXPECT_EQ(last->mSampleRate, 44100.f);
}

// A stream no display drains holds no ring and asks for no copies; the
// first drain makes its ring, and a ring left full means its reader went.
TEST(FeedbackStreamTable, RingsComeWithTheirReaderAndCopiesStopWhenItLeaves)
{
    FeedbackStreamTable table;
    table.Resize(3, 48000.f);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(table.Get(i)->mRing) << i;
    EXPECT_FALSE(table.AnyReader());

    SpinLockedFloatBuffer* shown = table.Get(1);
    std::vector<float> block(20000, 0.5f), out(20000);
    EXPECT_EQ(shown->TryAppend(block.data(), 256), 0u);
    EXPECT_EQ(shown->Drain(out.data(), 20000), 0u);
    ASSERT_TRUE(shown->mRing);
    EXPECT_TRUE(table.AnyReader());
    EXPECT_EQ(shown->TryAppend(block.data(), 20000), 9600u) << "sized for 0.2 s at the table's rate";
    EXPECT_EQ(shown->Drain(out.data(), 20000), 9600u);

    EXPECT_EQ(shown->TryAppend(block.data(), 20000), 9600u);
    EXPECT_TRUE(table.AnyReader()) << "full only now";
    EXPECT_EQ(shown->TryAppend(block.data(), 1), 0u);
    EXPECT_FALSE(table.AnyReader());
    EXPECT_EQ(shown->Drain(out.data(), 100), 100u);
    EXPECT_TRUE(table.AnyReader());

    // A rate change rebuilds only rings that exist.
    table.SetSampleRate(44100.f);
    EXPECT_FALSE(table.Get(0)->mRing);
    EXPECT_EQ(table.Get(0)->mSampleRate, 44100.f);
    EXPECT_EQ(shown->TryAppend(block.data(), 20000), 8820u);
}

// The audio side appends through Get while the message side grows and
// shrinks the slot's list: the old vector resize freed holders under it
// (seen under AddressSanitizer).
TEST(FeedbackStreamTable, ResizeWhileTheAudioThreadAppends)
{
    FeedbackStreamTable table;
    table.Resize(2, 48000.f);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> appended{0};
    std::thread audio([&] {
        std::vector<float> block(64, 0.25f);
        while (!stop.load())
        {
            const uint32_t count = table.Size();
            for (uint32_t i = 0; i < count; ++i)
                if (SpinLockedFloatBuffer* holder = table.Get(i))
                    appended += holder->TryAppend(block.data(), 64);
        }
    });
    std::vector<float> out(10000);
    for (int i = 0; i < 300; ++i)
    {
        table.Resize(uint32_t(1 + i % 8), i % 3 ? 48000.f : 44100.f);
        if (SpinLockedFloatBuffer* holder = table.Get(0))
            holder->Drain(out.data(), uint32_t(out.size()));
    }
    // Rings come with their first drain: keep draining a settled table until
    // the audio thread has written into one.
    for (int i = 0; i < 2000 && appended.load() == 0; ++i)
    {
        if (SpinLockedFloatBuffer* holder = table.Get(0))
            holder->Drain(out.data(), uint32_t(out.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    audio.join();
    EXPECT_GT(appended.load(), 0u);
}

} // namespace
