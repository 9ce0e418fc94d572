#pragma once
// The VST 2.4 editor calls handed to the plug-in's VST3 view: the host's X11
// window id goes to the view as "X11EmbedWindowID"; the frame offers the view
// a run loop that the host's editor idle calls drive.

#include "VST3/VST2/FstInclude.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <chrono>
#include <functional>
#include <vector>

namespace Quarvin::WrapperLib::Vst2
{
class Vst2Editor final : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    // Asks the host for a new window size; true when it agreed.
    using SizeWindowRequest = std::function<bool(int width, int height)>;

    Vst2Editor(Steinberg::Vst::IEditController* controller, SizeWindowRequest sizeWindow);
    ~Vst2Editor();
    Vst2Editor(const Vst2Editor&) = delete;
    Vst2Editor& operator=(const Vst2Editor&) = delete;

    bool GetRect(ERect** rect);
    bool Open(void* parentWindow);
    void Close();
    // Runs due timers and ready file descriptors of the view.
    void Idle();
    bool OnWheel(float distance);
    bool IsOpen() const { return mAttached; }

    // IPlugFrame
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    // Linux::IRunLoop
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // Lives as long as the adapter; the view's references do not own it.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    bool EnsureView();
    void ReleaseView();

    struct EventHandlerEntry
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };
    struct TimerEntry
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };

    Steinberg::Vst::IEditController* mController;
    SizeWindowRequest mSizeWindow;
    Steinberg::IPlugView* mView = nullptr;
    bool mAttached = false;
    ERect mRect{};
    std::vector<EventHandlerEntry> mEventHandlers;
    std::vector<TimerEntry> mTimers;
};
} // namespace Quarvin::WrapperLib::Vst2
