#include "Interfaces/FeedbackStreamTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Quarvin::WrapperLib::FeedbackStreamTable;
using Quarvin::WrapperLib::SpinLockedFloatBuffer;

// Drains the stream until it holds a ring that its reader has just read.
void StartReading(SpinLockedFloatBuffer& stream)
{
    std::vector<float> out(16);
    stream.Drain(out.data(), 16);
    stream.Drain(out.data(), 16);
}

// Fills the ring past its end: the reader has gone.
void LeaveFull(SpinLockedFloatBuffer& stream)
{
    std::vector<float> block(20000, 0.25f);
    stream.TryAppend(block.data(), 20000);
    stream.TryAppend(block.data(), 1);
}

// The table answers "no reader" from its count of read holders; a reader of
// a hidden holder still counts there but never makes a shown stream read.
TEST(FeedbackStreamReaders, OnlyShownStreamsWithAReaderCount)
{
    FeedbackStreamTable table;
    table.Resize(3, 48000.f);
    SpinLockedFloatBuffer& first = *table.Get(0);
    SpinLockedFloatBuffer& third = *table.Get(2);

    StartReading(third);
    StartReading(first);
    EXPECT_TRUE(table.AnyReader());
    LeaveFull(first);
    EXPECT_TRUE(first.mRing && !first.HasReader());
    EXPECT_TRUE(table.AnyReader()) << "the third stream is still read";

    table.Resize(2, 48000.f);
    EXPECT_TRUE(third.HasReader());
    EXPECT_FALSE(table.AnyReader()) << "a hidden holder's reader is no reader of the slot";

    table.Resize(3, 48000.f);
    EXPECT_TRUE(table.AnyReader()) << "shown again, still read";
    LeaveFull(third);
    EXPECT_FALSE(table.AnyReader());

    // A drain of a stream already read, or a second fill, counts it once.
    StartReading(first);
    StartReading(first);
    EXPECT_TRUE(table.AnyReader());
    LeaveFull(first);
    LeaveFull(first);
    EXPECT_FALSE(table.AnyReader());
    StartReading(third);
    EXPECT_TRUE(table.AnyReader());
}

} // namespace
