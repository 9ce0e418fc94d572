#include "EngineTestSupport.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "QuarvinProcessor/ProcessDataManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

using namespace EngineTest;
using namespace Quarvin::WrapperLib;

template <typename Queue, typename Item>
static size_t FillUntilFull(Queue& q, const Item& item)
{
    size_t n = 0;
    while (q.Push(item)) ++n;
    return n;
}

TEST(ProcessDataQueues, QueuesHoldTheirCapacityAndRefuseOneMore)
{
    ProcessDataManager pdm;
    auto& q = pdm.GetQueues(1);
    EXPECT_EQ(FillUntilFull(q.mMessageInputQueue, P::SDataItem{}), 4096u);
    EXPECT_EQ(FillUntilFull(q.mParamInputQueue, P::SParameterEvent{}), 16384u);
    EXPECT_EQ(FillUntilFull(q.mDeferredParamQueue, P::SParameterEvent{}), 1792u);
    EXPECT_EQ(FillUntilFull(q.mMidiInputQueue, P::SMidiEvent{}), 1024u);
    EXPECT_EQ(FillUntilFull(q.mDeferredMidiQueue, P::SMidiEvent{}), 1024u);
    EXPECT_EQ(FillUntilFull(q.mParamOutputQueue, P::SParameterEvent{}), 512u);

    // Order is kept, and an empty queue pops nothing.
    P::SParameterEvent e;
    for (uint32_t i = 0; i < 512; ++i)
    {
        ASSERT_TRUE(q.mParamOutputQueue.Pop(e));
    }
    EXPECT_FALSE(q.mParamOutputQueue.Pop(e));
    for (uint32_t i = 0; i < 3; ++i) q.mParamOutputQueue.Push({i, 0, 0.f});
    for (uint32_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(q.mParamOutputQueue.Pop(e));
        EXPECT_EQ(e.mId, i);
    }

    // Clearing without MIDI leaves both MIDI queues alone.
    pdm.ClearSlotQueues(1, false);
    EXPECT_EQ(q.mMidiInputQueue.Size(), 1024u);
    EXPECT_TRUE(q.mParamInputQueue.IsEmpty());
    pdm.ClearSlotQueues(1, true);
    EXPECT_TRUE(q.mMidiInputQueue.IsEmpty());
}

TEST(ProcessDataQueues, ArenaTakes8192BytesNeverMoreAndWrapsBelowTheReader)
{
    ProcessDataManager pdm;
    uint8_t* block = nullptr;
    EXPECT_FALSE(pdm.ArenaAllocate(0, 8193, block));
    // Four 8192-byte blocks bring the writer to exactly 32768: the next still starts there.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(pdm.ArenaAllocate(0, 8192, block));
    ASSERT_TRUE(pdm.ArenaAllocate(0, 8192, block));
    EXPECT_EQ(block, pdm.GetQueues(0).mMessageArena.mBytes.data() + 32768);
    // Above 32768 a block starts at 0 only when it is smaller than the read position (0 here).
    EXPECT_FALSE(pdm.ArenaAllocate(0, 16, block));
}

TEST(ProcessDataQueues, ArenaMessagesMustBeReleasedInOrder)
{
    ProcessDataManager pdm;
    auto& q = pdm.GetQueues(2);
    uint8_t* a = nullptr;
    uint8_t* b = nullptr;
    ASSERT_TRUE(pdm.ArenaAllocate(2, 10, a));
    ASSERT_TRUE(pdm.ArenaAllocate(2, 10, b));
    q.mMessageOutputQueue.Push(SOutputMessage{1, true, 10, a});
    q.mMessageOutputQueue.Push(SOutputMessage{2, true, 10, b});
    SOutputMessage first, second;
    ASSERT_TRUE(pdm.PopOutputMessage(2, first));
    // Popping the next one before the first was released is a bookkeeping error.
    EXPECT_THROW(pdm.PopOutputMessage(2, second), std::logic_error);
    SOutputMessage wrong{2, true, 10, b};
    EXPECT_THROW(pdm.ReleaseOutputMessage(2, wrong), std::logic_error);
    pdm.ReleaseOutputMessage(2, first);
    SOutputMessage empty;
    EXPECT_THROW(pdm.ReleaseOutputMessage(2, empty), std::logic_error);
}

// The drain sleeps until the audio side leaves it something.
TEST(ProcessDataQueues, AudioOutputRequestsTheDrain)
{
    ProcessDataManager pdm;
    EXPECT_FALSE(pdm.IsDrainRequested());
    pdm.AddParameterPacketOnOutputQueue(4, P::SParameterEvent{1, 0, 0.5f}); // refused index
    EXPECT_FALSE(pdm.IsDrainRequested());
    pdm.AddParameterPacketOnOutputQueue(2, P::SParameterEvent{1, 0, 0.5f});
    EXPECT_TRUE(pdm.IsDrainRequested());

    // Data the engine is done with goes back to be freed.
    ProcessDataManager other;
    PlugInsManager manager;
    P::SDataItem item{};
    item.mData = std::malloc(4);
    P::SProcessData d{};
    d.mDataItems = &item;
    d.mDataItemNumber = 1;
    Steinberg::Vst::ProcessData host{};
    other.TearDownQuarvinProcessData(d, host, 1, manager, false);
    EXPECT_TRUE(other.IsDrainRequested());
    other.ClearSlotQueues(1, true);
}
