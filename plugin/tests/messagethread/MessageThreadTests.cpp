#include "VST3/MessageThread.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <pluginterfaces/gui/iplugview.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

// The file's own names: its unity batch holds other test files.
namespace MessageThreadTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Steinberg;

namespace
{

// A host run loop that the test drives by hand, offered through a host
// context object.
class FakeRunLoop final : public Linux::IRunLoop
{
public:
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
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++mRefs; }
    uint32 PLUGIN_API release() override { return --mRefs; }

    void Tick()
    {
        for (auto* timer : std::vector<Linux::ITimerHandler*>(mTimers))
            timer->onTimer();
    }

    // What a host's event loop does between timer ticks: calls the handler
    // of each readable descriptor.
    void DeliverEvents()
    {
        for (const auto& [handler, fd] : std::vector(mHandlers))
        {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0)
                handler->onFDIsSet(fd);
        }
    }

    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> mHandlers;
    std::vector<Linux::ITimerHandler*> mTimers;
    std::atomic<int> mRefs{0};
};

class PlainContext final : public FUnknown
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

template <typename Predicate>
bool WaitFor(Predicate predicate, int milliseconds = 2000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return predicate();
}

// Posts a message that counts and notes the thread that ran it.
struct Probe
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

} // namespace

TEST(MessageThread, FallbackRunsMessagesWithoutAHostLoop)
{
    juce::ScopedJuceInitialiser_GUI juce;
    {
        MessageThreadAttachment attachment;
        attachment.AttachHostContext(nullptr);
        PlainContext context;
        attachment.AttachHostContext(&context);
        EXPECT_TRUE(MessageThreadAttachment::IsFallbackRunning());
        EXPECT_FALSE(MessageThreadAttachment::IsHostDriven());

        // JUCE timers are messages too; a posted message shows the loop runs.
        Probe probe;
        probe.Post();
        ASSERT_TRUE(WaitFor([&] { return probe.mRuns == 1; }));
        EXPECT_NE(probe.mThread.load(), std::this_thread::get_id());

        // While a host call holds access, the message thread runs nothing.
        {
            ScopedMessageThreadAccess access;
            probe.Post();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(probe.mRuns, 1);
        }
        ASSERT_TRUE(WaitFor([&] { return probe.mRuns == 2; }));
    }
    EXPECT_FALSE(MessageThreadAttachment::IsFallbackRunning());
    EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
}

TEST(MessageThread, HostRunLoopTakesOverAndHandsBack)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeRunLoop loop;
    {
        MessageThreadAttachment first;
        MessageThreadAttachment second; // a second instance shares the driver
        ASSERT_TRUE(MessageThreadAttachment::IsFallbackRunning());
        {
            // the host thread attaches while holding access, as initialize does
            ScopedMessageThreadAccess access;
            first.AttachHostContext(&loop);
        }
        ASSERT_EQ(loop.mTimers.size(), 1u);
        EXPECT_FALSE(loop.mHandlers.empty()); // JUCE's message queue descriptor
        // the fallback dispatches until the host's first callback
        EXPECT_TRUE(MessageThreadAttachment::IsFallbackRunning());
        loop.Tick();
        EXPECT_TRUE(MessageThreadAttachment::IsHostDriven());
        EXPECT_FALSE(MessageThreadAttachment::IsFallbackRunning());

        std::atomic<std::thread::id> ranOn{};
        juce::MessageManager::callAsync([&] { ranOn = std::this_thread::get_id(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(ranOn.load(), std::thread::id()); // nothing runs until the host ticks
        loop.Tick();
        EXPECT_EQ(ranOn.load(), std::this_thread::get_id());

        first.DetachHostContext();
        EXPECT_TRUE(loop.mTimers.empty());
        EXPECT_TRUE(loop.mHandlers.empty());
        EXPECT_TRUE(MessageThreadAttachment::IsFallbackRunning());

        first.AttachHostContext(&loop); // left attached: the destructor detaches
    }
    EXPECT_TRUE(loop.mTimers.empty());
    EXPECT_EQ(loop.mRefs.load(), 0);
    EXPECT_FALSE(MessageThreadAttachment::IsHostDriven());
}

namespace
{

// Voluntary context switches of the other threads of this process: how
// often they woke up.
long OtherThreadWakeUps()
{
    long total = 0;
    const std::string self = std::to_string(gettid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        if (task.path().filename() == self)
            continue;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

} // namespace

TEST(MessageThread, FallbackSleepsWhileThereIsNothingToDo)
{
    juce::ScopedJuceInitialiser_GUI juce;
    MessageThreadAttachment attachment;
    ASSERT_TRUE(MessageThreadAttachment::IsFallbackRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long before = OtherThreadWakeUps();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LT(OtherThreadWakeUps() - before, 10); // a 10 ms poll would give about 50

    // It still wakes at once for a message.
    Probe probe;
    probe.Post();
    EXPECT_TRUE(WaitFor([&] { return probe.mRuns == 1; }));
}

TEST(MessageThread, TimersRunOnTheMessageThreadInBothModes)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeRunLoop loop;
    MessageThreadAttachment attachment;
    std::atomic<int> runs{0};
    std::atomic<bool> onMessageThread{true};
    MessageThreadTimer timer([&] {
        ++runs;
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
            onMessageThread = false;
    });

    // Fallback: our thread runs it at its period, and nothing else wakes.
    timer.Start(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long wakeUpsBefore = OtherThreadWakeUps();
    const int runsBefore = runs.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int fallbackRuns = runs.load() - runsBefore;
    EXPECT_GE(fallbackRuns, 5); // 25 due; a loaded machine runs late, never early
    EXPECT_LE(fallbackRuns, 30);
    EXPECT_LT(OtherThreadWakeUps() - wakeUpsBefore, fallbackRuns + 10);
    timer.Stop();
    const int stopped = runs.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(runs.load(), stopped);

    // Host-driven: the host's run-loop timer runs it when due.
    attachment.AttachHostContext(&loop);
    loop.Tick(); // takes over
    ASSERT_TRUE(MessageThreadAttachment::IsHostDriven());
    // (a long period: a loaded machine may hold this thread for a while)
    timer.Start(300);
    const int hostBefore = runs.load();
    loop.Tick();
    EXPECT_EQ(runs.load(), hostBefore); // not due yet
    std::this_thread::sleep_for(std::chrono::milliseconds(310));
    loop.Tick();
    EXPECT_EQ(runs.load(), hostBefore + 1);
    timer.Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(310));
    loop.Tick();
    EXPECT_EQ(runs.load(), hostBefore + 1);
    EXPECT_TRUE(onMessageThread.load());
    attachment.DetachHostContext();
}

// An on-demand timer runs once per burst of pokes, no sooner than its
// period after its last run, and wakes nothing while nobody pokes it.
TEST(MessageThread, OnDemandTimerRunsOnlyWhenPoked)
{
    juce::ScopedJuceInitialiser_GUI juce;
    MessageThreadAttachment attachment;
    std::atomic<int> runs{0};
    std::vector<std::chrono::steady_clock::time_point> times; // message thread only
    MessageThreadTimer timer([&] {
        times.push_back(std::chrono::steady_clock::now());
        ++runs;
    });
    timer.StartOnDemand(50);

    const long wakeUpsBefore = OtherThreadWakeUps();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(runs.load(), 0);
    EXPECT_LT(OtherThreadWakeUps() - wakeUpsBefore, 8); // its 50 ms period would give 10

    // From another thread, as the audio thread does: a burst before the
    // message thread comes round is one run.
    std::thread poker([&] {
        ScopedMessageThreadAccess parked; // holds the message thread off
        for (int i = 0; i < 100; ++i)
            timer.Poke();
    });
    poker.join();
    EXPECT_TRUE(WaitFor([&] { return runs.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_FALSE(timer.IsPoked());

    // Pokes soon after a run wait for the rest of the period, then run once.
    timer.Poke();
    ASSERT_TRUE(WaitFor([&] { return runs.load() == 2; }));
    timer.Poke();
    timer.Poke();
    ASSERT_TRUE(WaitFor([&] { return runs.load() == 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(runs.load(), 3);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_GE(times[2] - times[1], std::chrono::milliseconds(45)); // 2 ms early is allowed

    // A poke while it runs asks for one more run.
    std::atomic<bool> pokeInside{true};
    MessageThreadTimer self([&] {
        ++runs;
        if (pokeInside.exchange(false))
            self.Poke();
    });
    self.StartOnDemand(10);
    const int before = runs.load();
    self.Poke();
    EXPECT_TRUE(WaitFor([&] { return runs.load() == before + 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(runs.load(), before + 2);

    // Stopped: pokes run nothing.
    self.Stop();
    timer.Stop();
    const int stopped = runs.load();
    timer.Poke();
    self.Poke();
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(runs.load(), stopped);
}

// Under a host's run loop the host timer is let go after the take-over:
// pokes come through the event handler and run at once, and a timer due
// later is woken by a descriptor of ours, not by the host's timer.
TEST(MessageThread, HostTimerIsLetGoAfterTheTakeOver)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeRunLoop loop;
    MessageThreadAttachment attachment;
    attachment.AttachHostContext(&loop);
    loop.Tick(); // takes over
    ASSERT_TRUE(MessageThreadAttachment::IsHostDriven());
    loop.DeliverEvents();
    EXPECT_TRUE(loop.mTimers.empty()) << "nothing is due, yet the host is asked to tick";

    std::atomic<int> runs{0};
    MessageThreadTimer timer([&] { ++runs; });
    timer.StartOnDemand(100);
    loop.DeliverEvents();
    EXPECT_TRUE(loop.mTimers.empty());
    EXPECT_EQ(runs.load(), 0);

    timer.Poke();
    loop.DeliverEvents();
    EXPECT_EQ(runs.load(), 1); // at once, no tick needed
    EXPECT_TRUE(loop.mTimers.empty());

    // Poked again within its period: it runs once the period is over, woken
    // through the event handler, and not before.
    const auto pokedAgain = std::chrono::steady_clock::now();
    timer.Poke();
    loop.DeliverEvents();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(loop.mTimers.empty());
    EXPECT_TRUE(WaitFor([&] {
        loop.DeliverEvents();
        return runs.load() == 2;
    }));
    EXPECT_GE(std::chrono::steady_clock::now() - pokedAgain, std::chrono::milliseconds(90));
    loop.DeliverEvents();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_TRUE(loop.mTimers.empty());

    // A periodic timer soon due runs through the descriptor as well, and
    // nothing runs once it is stopped.
    std::atomic<int> periodicRuns{0};
    MessageThreadTimer periodic([&] { ++periodicRuns; });
    periodic.Start(50);
    EXPECT_TRUE(WaitFor([&] {
        loop.DeliverEvents();
        return periodicRuns.load() >= 2;
    }));
    EXPECT_TRUE(loop.mTimers.empty());
    periodic.Stop();
    const int stoppedAt = periodicRuns.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    loop.DeliverEvents();
    EXPECT_EQ(periodicRuns.load(), stoppedAt);
    EXPECT_TRUE(loop.mTimers.empty());

    // One due later holds no tick: a descriptor of ours wakes the host's
    // loop when it is due.
    std::atomic<int> slowRuns{0};
    MessageThreadTimer slow([&] { ++slowRuns; });
    slow.Start(500);
    loop.DeliverEvents();
    EXPECT_TRUE(loop.mTimers.empty());
    EXPECT_EQ(slowRuns.load(), 0);
    EXPECT_TRUE(WaitFor([&] {
        loop.DeliverEvents();
        return slowRuns.load() >= 1;
    }));
    EXPECT_TRUE(loop.mTimers.empty());
    slow.Stop();
    timer.Stop();
    attachment.DetachHostContext();
}

namespace
{

// Where the fallback thread starts: with no host loop at all, or when the
// host's loop goes away (the editor's frame is dropped while the editor
// is being torn down).
struct HandOver
{
    const char* name;
    bool fromHostLoop;
    friend std::ostream& operator<<(std::ostream& out, const HandOver& handOver) { return out << handOver.name; }
};

class MessageThreadHandOver : public ::testing::TestWithParam<HandOver>
{
};

} // namespace

// A fallback thread started inside a host call waits for the call to end
// before it dispatches anything or becomes the message thread.
TEST_P(MessageThreadHandOver, FallbackStartedInsideAnAccessWaitsForItsEnd)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeRunLoop loop;
    std::unique_ptr<MessageThreadAttachment> attachment;
    if (GetParam().fromHostLoop)
    {
        attachment = std::make_unique<MessageThreadAttachment>();
        attachment->AttachHostContext(&loop);
        loop.Tick();
        ASSERT_TRUE(MessageThreadAttachment::IsHostDriven());
    }
    Probe probe;
    {
        ScopedMessageThreadAccess access;
        if (attachment)
            attachment->DetachHostContext();
        else
            attachment = std::make_unique<MessageThreadAttachment>();
        ASSERT_TRUE(MessageThreadAttachment::IsFallbackRunning());
        probe.Post();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(probe.mRuns, 0);
        EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
    }
    ASSERT_TRUE(WaitFor([&] { return probe.mRuns == 1; }));
    EXPECT_NE(probe.mThread.load(), std::this_thread::get_id());
    attachment.reset();
    EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
}

INSTANTIATE_TEST_SUITE_P(MessageThread, MessageThreadHandOver,
                         ::testing::Values(HandOver{"NoHostLoop", false}, HandOver{"HostLoopGoes", true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{

class MessageThreadModes : public ::testing::TestWithParam<bool>
{
};

} // namespace

// Host calls on two threads and the messages the message thread runs never
// overlap, whichever thread drives.
TEST_P(MessageThreadModes, AccessesAndMessagesNeverOverlap)
{
    const bool hostDriven = GetParam();
    juce::ScopedJuceInitialiser_GUI juce;
    FakeRunLoop loop;
    MessageThreadAttachment attachment;
    if (hostDriven)
    {
        attachment.AttachHostContext(&loop);
        loop.Tick();
        ASSERT_TRUE(MessageThreadAttachment::IsHostDriven());
    }
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    const auto occupy = [&] {
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        inside.fetch_sub(1);
    };
    constexpr int kRounds = 40;
    std::atomic<int> messages{0};
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i)
        {
            ScopedMessageThreadAccess access;
            occupy();
        }
    });
    for (int i = 0; i < kRounds; ++i)
    {
        juce::MessageManager::callAsync([&] {
            occupy();
            ++messages;
        });
        {
            ScopedMessageThreadAccess access;
            occupy();
        }
        if (hostDriven)
            loop.Tick();
    }
    worker.join();
    EXPECT_TRUE(WaitFor([&] {
        if (hostDriven)
            loop.Tick();
        return messages == kRounds;
    }));
    EXPECT_EQ(overlaps, 0);
    if (hostDriven)
        attachment.DetachHostContext();
}

INSTANTIATE_TEST_SUITE_P(MessageThread, MessageThreadModes, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "HostDriven" : "Fallback"); });

// JUCE opens a descriptor (an editor's X connection) between the host's
// offer of its loop and its first callback: the host still takes over, and
// our thread stops dispatching.
TEST(MessageThread, ANewDescriptorBeforeTheFirstCallbackKeepsTheTakeOver)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeRunLoop loop;
    MessageThreadAttachment attachment;
    attachment.AttachHostContext(&loop);
    ASSERT_TRUE(MessageThreadAttachment::IsFallbackRunning());
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    {
        ScopedMessageThreadAccess access;
        juce::LinuxEventLoop::registerFdCallback(fds[0], [](int) {});
    }
    loop.Tick();
    EXPECT_TRUE(MessageThreadAttachment::IsHostDriven());
    EXPECT_FALSE(MessageThreadAttachment::IsFallbackRunning());
    EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
    juce::LinuxEventLoop::unregisterFdCallback(fds[0]);
    ::close(fds[0]);
    ::close(fds[1]);
    attachment.DetachHostContext();
}

} // namespace MessageThreadTestsLocal
