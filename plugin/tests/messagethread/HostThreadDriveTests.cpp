// An editor's frame offers the host's run loop: the host's thread drives
// from that call on, so the calls that open the editor wait for nothing our
// own thread runs.
#include "VST3/MessageThread.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <pluginterfaces/gui/iplugview.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <poll.h>

// The file's own names: its unity batch holds other test files.
namespace HostThreadDriveTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Steinberg;

namespace
{

// An editor frame whose run loop the test turns by hand.
class LoopFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultTrue; }
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        mHandlers.push_back({handler, fd});
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        std::erase_if(mHandlers, [handler](const auto& entry) { return entry.first == handler; });
        return kResultTrue;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        mTimers.push_back(handler);
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        std::erase(mTimers, handler);
        return kResultTrue;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        {
            addRef();
            *obj = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            addRef();
            *obj = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++mRefs; }
    uint32 PLUGIN_API release() override { return --mRefs; }

    // One turn of the host's loop: the readable descriptors, then the timers.
    void Turn()
    {
        for (const auto& [handler, fd] : std::vector(mHandlers))
        {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0)
                handler->onFDIsSet(fd);
        }
        for (auto* timer : std::vector<Linux::ITimerHandler*>(mTimers))
            timer->onTimer();
    }

    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> mHandlers;
    std::vector<Linux::ITimerHandler*> mTimers;
    std::atomic<int> mRefs{0};
};

template <typename Predicate>
bool WaitUntil(Predicate predicate, int milliseconds = 2000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The thread a posted message ran on.
struct RanOn
{
    void Post()
    {
        juce::MessageManager::callAsync([this] {
            mThread = std::this_thread::get_id();
            ++mRuns;
        });
    }
    std::atomic<int> mRuns{0};
    std::atomic<std::thread::id> mThread{};
};

// The view's setFrame: the frame is offered inside a host call's access.
void OfferFrame(MessageThreadAttachment& attachment, IPlugFrame* frame)
{
    ScopedMessageThreadAccess access;
    attachment.AttachPlugFrame(frame);
}

} // namespace

TEST(HostThreadDrive, TheFramesThreadDrivesOnceTheOfferEnds)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LoopFrame frame;
    {
        MessageThreadAttachment attachment;
        ASSERT_TRUE(MessageThreadAttachment::IsFallbackRunning());
        OfferFrame(attachment, &frame);
        ASSERT_FALSE(frame.mHandlers.empty());
        EXPECT_FALSE(MessageThreadAttachment::IsHostDriven()) << "taken over at the first callback until asked";

        ASSERT_TRUE(MessageThreadAttachment::DriveFromHostThread());
        EXPECT_TRUE(MessageThreadAttachment::IsHostDriven());
        EXPECT_FALSE(MessageThreadAttachment::IsFallbackRunning());
        EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
        // Asked again, nothing changes.
        EXPECT_TRUE(MessageThreadAttachment::DriveFromHostThread());

        // A message waits for the host's loop and runs on its thread.
        RanOn probe;
        probe.Post();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(probe.mRuns, 0);
        frame.Turn();
        EXPECT_EQ(probe.mRuns, 1);
        EXPECT_EQ(probe.mThread.load(), std::this_thread::get_id());

        // The frame goes: our thread drives again.
        OfferFrame(attachment, nullptr);
        EXPECT_TRUE(MessageThreadAttachment::IsFallbackRunning());
        EXPECT_FALSE(MessageThreadAttachment::DriveFromHostThread()) << "no host loop left";
    }
    EXPECT_EQ(frame.mRefs.load(), 0);
}

// Inside an access our thread is parked in a message: the host's thread may
// not take over there, the loop's first callback does.
TEST(HostThreadDrive, InsideAnAccessTheFirstCallbackTakesOver)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LoopFrame frame;
    MessageThreadAttachment attachment;
    {
        ScopedMessageThreadAccess access;
        attachment.AttachPlugFrame(&frame);
        EXPECT_FALSE(MessageThreadAttachment::DriveFromHostThread());
        EXPECT_TRUE(MessageThreadAttachment::IsFallbackRunning());
    }
    frame.Turn();
    EXPECT_TRUE(MessageThreadAttachment::IsHostDriven());
    EXPECT_FALSE(MessageThreadAttachment::IsFallbackRunning());
    attachment.AttachPlugFrame(nullptr);
}

// A message our thread is running when the host takes over ends there first;
// after it, every message runs on the host's thread.
TEST(HostThreadDrive, AMessageInProgressEndsBeforeTheHostDrives)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LoopFrame frame;
    MessageThreadAttachment attachment;
    OfferFrame(attachment, &frame);
    std::atomic<bool> started{false}, ended{false};
    std::atomic<std::thread::id> longOn{};
    juce::MessageManager::callAsync([&] {
        longOn = std::this_thread::get_id();
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        ended = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    ASSERT_TRUE(MessageThreadAttachment::DriveFromHostThread());
    EXPECT_TRUE(ended.load());
    EXPECT_NE(longOn.load(), std::this_thread::get_id());
    RanOn probe;
    probe.Post();
    frame.Turn();
    EXPECT_EQ(probe.mThread.load(), std::this_thread::get_id());
    attachment.AttachPlugFrame(nullptr);
}

// A host whose frame call came on another thread than its loop's callbacks:
// the thread the loop calls back on becomes the message thread.
TEST(HostThreadDrive, TheLoopsThreadIsTheMessageThread)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LoopFrame frame;
    MessageThreadAttachment attachment;
    OfferFrame(attachment, &frame);
    std::thread other([] { EXPECT_TRUE(MessageThreadAttachment::DriveFromHostThread()); });
    other.join();
    EXPECT_FALSE(juce::MessageManager::getInstance()->isThisTheMessageThread());
    RanOn probe;
    probe.Post();
    frame.Turn();
    EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
    EXPECT_EQ(probe.mThread.load(), std::this_thread::get_id());
    attachment.AttachPlugFrame(nullptr);
}

} // namespace HostThreadDriveTestsLocal
