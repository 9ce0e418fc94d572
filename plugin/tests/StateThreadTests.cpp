// State calls from a host worker while the host's UI thread, which drives the
// plug-in's message thread through its run loop, waits for that worker.
#include "TestHost.h"

#include <gtest/gtest.h>
#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace TestHost;

namespace
{

// A host context with a run loop that the test's "UI thread" turns by hand.
class RunLoopHost final : public IHostApplication, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API getName(String128 name) override { return mApplication.getName(name); }
    tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) override
    {
        return mApplication.createInstance(cid, iid, obj);
    }
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor) override
    {
        mHandlers.push_back(handler);
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        std::erase(mHandlers, handler);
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
            *obj = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(iid, IHostApplication::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = static_cast<IHostApplication*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    void Tick()
    {
        for (auto* timer : std::vector<Linux::ITimerHandler*>(mTimers))
            timer->onTimer();
    }

    // Turns the loop until the future is ready (a worker that needed the UI
    // thread still ends, so a failing test does not hang).
    template <typename T>
    void TurnUntil(std::future<T>& done)
    {
        while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            Tick();
    }

private:
    HostApplication mApplication;
    std::vector<Linux::IEventHandler*> mHandlers;
    std::vector<Linux::ITimerHandler*> mTimers;
};

MemoryStream* StreamOf(const std::vector<char>& bytes)
{
    auto* stream = new MemoryStream();
    int32 written = 0;
    stream->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    return stream;
}

TEST(StateThreads, StateCallsFromAWorkerEndWhileTheUIThreadWaitsForIt)
{
    RunLoopHost host;
    IPluginFactory* factory = GetBundle().mFactory;
    PClassInfo info;
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, &obj), kResultOk);
    auto* component = static_cast<IComponent*>(obj);
    ASSERT_EQ(component->initialize(static_cast<IHostApplication*>(&host)), kResultOk);
    host.Tick();  // this thread now runs the plug-in's messages

    std::vector<char> saved;
    auto calls = std::async(std::launch::async, [component, &saved] {
        auto* out = new MemoryStream();
        tresult result = component->getState(out);
        saved.assign(out->getData(), out->getData() + out->getSize());
        out->release();
        if (result != kResultOk || saved.empty())
            return false;
        auto* in = StreamOf(saved);
        result = component->setState(in);
        in->release();
        if (result != kResultOk)
            return false;
        in = StreamOf(saved);
        if (FUnknownPtr<IEditController> controller(component); controller)
            controller->setComponentState(in);
        in->release();
        return true;
    });
    // The UI thread blocks on the worker, turning no loop meanwhile.
    const bool ended = calls.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    host.TurnUntil(calls);
    EXPECT_TRUE(ended) << "a state call waited for the message thread";
    EXPECT_TRUE(calls.get());

    // The state read by setState is applied by the message thread, later.
    for (int i = 0; i < 5; ++i)
        host.Tick();
    auto* again = new MemoryStream();
    EXPECT_EQ(component->getState(again), kResultOk);
    EXPECT_EQ(std::vector<char>(again->getData(), again->getData() + again->getSize()), saved);
    again->release();

    EXPECT_EQ(component->terminate(), kResultOk);
    component->release();
}

}  // namespace
