#include "VST3/VST2/Vst2HostBuffers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <thread>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace Vst2HostBuffersTestsLocal
{

using namespace Steinberg;
using namespace Steinberg::Vst;
// The SDK's, not the shell's one that a neighbour in the unity batch brings in.
using Steinberg::Vst::ParamValue;
using Quarvin::WrapperLib::Vst2::HostEventList;
using Quarvin::WrapperLib::Vst2::HostParameterChanges;
using Quarvin::WrapperLib::Vst2::ParamValueTransfer;

namespace
{

// Queues made on first use keep points apart, are reused after a clear, and
// none is made beyond the capacity.
TEST(HostChangeQueues, MadeOnDemandKeepTheirOwnPoints)
{
    HostParameterChanges changes(3);
    for (int block = 0; block < 2; ++block)
    {
        changes.Clear();
        EXPECT_TRUE(changes.Add(10, 0, 0.1));
        EXPECT_TRUE(changes.Add(20, 5, 0.2));
        EXPECT_TRUE(changes.Add(10, 7, 0.3));
        EXPECT_TRUE(changes.Add(30, 1, 0.4));
        EXPECT_FALSE(changes.Add(40, 0, 0.5)) << "a fourth parameter has no room";
        ASSERT_EQ(changes.getParameterCount(), 3);
        IParamValueQueue* first = changes.getParameterData(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getParameterId(), 10u);
        ASSERT_EQ(first->getPointCount(), 2);
        int32 offset = -1;
        ParamValue value = 0.0;
        ASSERT_EQ(first->getPoint(1, offset, value), kResultOk);
        EXPECT_EQ(offset, 7);
        EXPECT_DOUBLE_EQ(value, 0.3);
        IParamValueQueue* second = changes.getParameterData(1);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->getParameterId(), 20u);
        ASSERT_EQ(second->getPointCount(), 1);
        ASSERT_EQ(second->getPoint(0, offset, value), kResultOk);
        EXPECT_EQ(offset, 5);
        EXPECT_DOUBLE_EQ(value, 0.2);
        EXPECT_EQ(changes.getParameterData(3), nullptr);
    }
}

long ThreadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// What the audio thread does in blocks with the adapter's buffers that are
// made resident, to their full capacity.
void FillAsBlocksDo(ParamValueTransfer& transfer, HostEventList& events)
{
    ParamID id = 0;
    ParamValue value = 0.0;
    for (int round = 0; round < 2; ++round)
    {
        while (transfer.Push(id, 0.5))
            ++id;
        while (transfer.Pop(id, value))
        {
        }
    }
    Event e{};
    while (events.addEvent(e) == kResultOk)
    {
    }
}

// Made resident when processing starts, the transfer cells and event lists
// take no page fault when blocks fill them (fresh ones do); a value already
// queued stays queued.
TEST(HostBuffersResident, BlocksFillingThemTakeNoPageFault)
{
    {
        // The code paths' own pages first.
        ParamValueTransfer transfer(16);
        HostEventList events(4);
        FillAsBlocksDo(transfer, events);
    }
    {
        ParamValueTransfer transfer(4096);
        HostEventList events(2048);
        const long before = ThreadMinorFaults();
        FillAsBlocksDo(transfer, events);
        EXPECT_GT(ThreadMinorFaults() - before, 40);
    }
    ParamValueTransfer transfer(4096);
    HostEventList events(2048);
    ASSERT_TRUE(transfer.Push(7, 0.75));
    transfer.MakeResident();
    events.MakeResident();
    ParamID id = 0;
    ParamValue value = 0.0;
    ASSERT_TRUE(transfer.Pop(id, value));
    EXPECT_EQ(id, 7u);
    EXPECT_DOUBLE_EQ(value, 0.75);

    const long before = ThreadMinorFaults();
    FillAsBlocksDo(transfer, events);
    EXPECT_EQ(ThreadMinorFaults() - before, 0);
    EXPECT_EQ(events.getEventCount(), 2048);
}

} // namespace

} // namespace Vst2HostBuffersTestsLocal
