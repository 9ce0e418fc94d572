/*
 * Exercises a float ring that one thread fills while another resizes and drains it, guarded by a
 * flag. SetLength turns a sample rate into a ring, and TryAppend and Drain return how many samples
 * they moved, so a short or zero count is an ordinary result. The last test runs both sides at
 * once.
 */
#include "Interfaces/SpinLockedFloatBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using Quarvin::WrapperLib::SpinLockedFloatBuffer;

TEST(SpinLockedFloatBuffer, SizedForAFifthOfASecond)
{
    SpinLockedFloatBuffer buffer;
    buffer.SetLength(48000.f);
    ASSERT_TRUE(buffer.mRing);
    std::vector<float> block(20000, 1.f);
    // 48000 / 5 = 9600: the append takes what fits of the 20000, and the drain gives back that
    // many.
    EXPECT_EQ(buffer.TryAppend(block.data(), 20000), 9600u);
    std::vector<float> out(20000);
    EXPECT_EQ(buffer.Drain(out.data(), 20000), 9600u);

    // The same rate again changes nothing; a rate of 0 holds nothing.
    const auto* ring = buffer.mRing.get();
    buffer.SetLength(48000.f);
    EXPECT_EQ(buffer.mRing.get(), ring);
    buffer.SetLength(0.f);
    EXPECT_EQ(buffer.TryAppend(block.data(), 1), 0u);
    buffer.SetLength(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(buffer.mSampleRate, 0.f);
}

TEST(SpinLockedFloatBuffer, RefusedRateKeepsTheOldRingAndRate)
{
    SpinLockedFloatBuffer buffer;
    buffer.SetLength(44100.f);
    const auto* ring = buffer.mRing.get();
    // Infinity and the finite 1e30 must both be refused before the existing ring or its rate is
    // touched.
    EXPECT_THROW(buffer.SetLength(std::numeric_limits<float>::infinity()), std::length_error);
    EXPECT_THROW(buffer.SetLength(1e30f), std::length_error);
    EXPECT_EQ(buffer.mRing.get(), ring);
    EXPECT_EQ(buffer.mSampleRate, 44100.f) << "the rate follows only a ring that exists";
    float one = 1.f;
    EXPECT_EQ(buffer.TryAppend(&one, 1), 1u) << "the flag was released";
}

TEST(SpinLockedFloatBuffer, AudioThreadSkipsWhileTheFlagIsHeld)
{
    SpinLockedFloatBuffer buffer;
    buffer.SetLength(1000.f);
    // The test holds the flag on its own thread, so an append that waited for it would hang here
    // instead of returning 0.
    buffer.Lock();
    float value = 2.f;
    EXPECT_EQ(buffer.TryAppend(&value, 1), 0u);
    buffer.Unlock();
    EXPECT_EQ(buffer.TryAppend(&value, 1), 1u);
}

// An appending thread and a resizing one: with the old scheme the append
// wrote into a ring being freed (seen under AddressSanitizer).
TEST(SpinLockedFloatBuffer, ResizeWhileTheAudioThreadAppends)
{
    SpinLockedFloatBuffer buffer;
    buffer.SetLength(44100.f);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> block(256, 0.5f);
        while (!stop.load())
            buffer.TryAppend(block.data(), 256);
    });
    std::vector<float> out(20000);
    for (int i = 0; i < 200; ++i)
    {
        buffer.SetLength(i % 2 ? 48000.f : 44100.f);
        buffer.Drain(out.data(), uint32_t(out.size()));
    }
    // The thread loops until it sees this, so it has to come before the join.
    stop = true;
    audio.join();
    // The last pass has i = 199, which is odd, so 48000 is the rate left.
    EXPECT_EQ(buffer.mSampleRate, 48000.f);
}

} // namespace
