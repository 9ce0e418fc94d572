/*
 * Shows the controller's VST3 editor view in an X11 window given by a VST 2.4 host, and serves
 * that view as plug frame and run loop. The view is created on first need by GetRect or Open;
 * Close detaches and drops it, so the next use creates a new one. File descriptors and timers
 * registered here are served from Idle alone, so they stand still unless it is called regularly.
 * mAttached tells a view that sits in a window from one that was merely created.
 */
#include "VST3/VST2/Vst2Editor.h"

#include "math/SaturatingCast.h"

#include <poll.h>

#include <algorithm>

namespace Quarvin::WrapperLib::Vst2
{
using namespace Steinberg;

Vst2Editor::Vst2Editor(Vst::IEditController* controller, SizeWindowRequest sizeWindow)
    : mController(controller), mSizeWindow(std::move(sizeWindow))
{
}

Vst2Editor::~Vst2Editor()
{
    Close();
    // Covers a view that GetRect created but Open never attached, which Close skips. Handlers are
    // released after the view, since it may still unregister some of them while going down.
    ReleaseView();
    for (const EventHandlerEntry& entry : mEventHandlers)
        entry.handler->release();
    for (const TimerEntry& entry : mTimers)
        entry.handler->release();
}

bool Vst2Editor::EnsureView()
{
    if (mView != nullptr)
        return true;
    if (mController == nullptr)
        return false;
    // createView hands over a reference, which ReleaseView gives back.
    mView = mController->createView(Vst::ViewType::kEditor);
    return mView != nullptr;
}

void Vst2Editor::ReleaseView()
{
    if (mView == nullptr)
        return;
    // Cleared first because the view could outlive this release if someone else holds a reference,
    // and would then keep a pointer to this object.
    mView->setFrame(nullptr);
    mView->release();
    mView = nullptr;
}

bool Vst2Editor::GetRect(ERect** rect)
{
    if (rect == nullptr || !EnsureView())
        return false;
    ViewRect size;
    if (mView->getSize(&size) != kResultOk)
        return false;
    // The caller receives a pointer to mRect, so the values live in a member; the next call
    // overwrites them.
    mRect.top = 0;
    mRect.left = 0;
    mRect.bottom = SaturatingCast<short>(size.getHeight());
    mRect.right = SaturatingCast<short>(size.getWidth());
    *rect = &mRect;
    return true;
}

bool Vst2Editor::Open(void* parentWindow)
{
    if (mAttached)
        Close();
    if (!EnsureView())
        return false;
    if (mView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return false;
    // Set before attaching, because a view may ask its frame for the run loop or a resize from
    // within attached().
    mView->setFrame(this);
    if (mView->attached(parentWindow, kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        ReleaseView();
        return false;
    }
    mAttached = true;
    return true;
}

void Vst2Editor::Close()
{
    if (!mAttached)
        return;
    // Cleared before removed(), so that a nested Close returns at once instead of detaching twice.
    mAttached = false;
    mView->removed();
    ReleaseView();
}

void Vst2Editor::Idle()
{
    // Handlers may unregister themselves (or others) from their callbacks,
    // so work on copies and check membership before each call.
    if (!mEventHandlers.empty())
    {
        std::vector<pollfd> fds;
        fds.reserve(mEventHandlers.size());
        for (const EventHandlerEntry& entry : mEventHandlers)
            fds.push_back({entry.fd, POLLIN, 0});
        // A timeout of 0 only looks at the descriptors and never blocks the calling thread.
        if (::poll(fds.data(), fds.size(), 0) > 0)
        {
            // Copied before the first callback, so entries[i] still belongs to fds[i] even when
            // handlers change the list.
            const std::vector<EventHandlerEntry> entries = mEventHandlers;
            for (std::size_t i = 0; i < entries.size(); ++i)
            {
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;
                // Handler and descriptor are both compared, since one handler may be registered
                // for several descriptors.
                const bool stillRegistered =
                    std::any_of(mEventHandlers.begin(), mEventHandlers.end(), [&](const EventHandlerEntry& e) {
                        return e.handler == entries[i].handler && e.fd == entries[i].fd;
                    });
                if (stillRegistered)
                    entries[i].handler->onFDIsSet(entries[i].fd);
            }
        }
    }

    const auto now = std::chrono::steady_clock::now();
    std::vector<Linux::ITimerHandler*> due;
    for (TimerEntry& entry : mTimers)
    {
        if (entry.due <= now)
        {
            due.push_back(entry.handler);
            // Counted from now, not from the old due time, so missed ticks are not made up: a 10
            // ms timer served 35 ms late fires once and is next due 10 ms from now.
            entry.due = now + entry.interval;
        }
    }
    for (Linux::ITimerHandler* handler : due)
    {
        const bool stillRegistered = std::any_of(mTimers.begin(), mTimers.end(),
                                                 [&](const TimerEntry& e) { return e.handler == handler; });
        if (stillRegistered)
            handler->onTimer();
    }
}

bool Vst2Editor::OnWheel(float distance)
{
    return mView != nullptr && mView->onWheel(distance) == kResultTrue;
}

tresult PLUGIN_API Vst2Editor::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr || view != mView)
        return kInvalidArgument;
    // The host window is resized first; if that is refused, the view is not told and keeps its
    // size. Without a request function the view is resized directly.
    if (mSizeWindow && !mSizeWindow(newSize->getWidth(), newSize->getHeight()))
        return kResultFalse;
    return view->onSize(newSize);
}

tresult PLUGIN_API Vst2Editor::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // Each registration holds its own reference. Unregistering a handler removes all its entries
    // and releases once for each.
    handler->addRef();
    mEventHandlers.push_back({handler, fd});
    return kResultOk;
}

tresult PLUGIN_API Vst2Editor::unregisterEventHandler(Linux::IEventHandler* handler)
{
    bool found = false;
    for (auto it = mEventHandlers.begin(); it != mEventHandlers.end();)
    {
        if (it->handler == handler)
        {
            Linux::IEventHandler* removed = it->handler;
            // Erased before the release, so the list never holds an entry whose reference has been
            // given up.
            it = mEventHandlers.erase(it);
            removed->release();
            found = true;
        }
        else
        {
            ++it;
        }
    }
    return found ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API Vst2Editor::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // A zero interval is refused, as such a timer would be due at each Idle.
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    handler->addRef();
    const std::chrono::milliseconds interval(milliseconds);
    mTimers.push_back({handler, interval, std::chrono::steady_clock::now() + interval});
    return kResultOk;
}

tresult PLUGIN_API Vst2Editor::unregisterTimer(Linux::ITimerHandler* handler)
{
    bool found = false;
    for (auto it = mTimers.begin(); it != mTimers.end();)
    {
        if (it->handler == handler)
        {
            Linux::ITimerHandler* removed = it->handler;
            it = mTimers.erase(it);
            removed->release();
            found = true;
        }
        else
        {
            ++it;
        }
    }
    return found ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API Vst2Editor::queryInterface(const TUID iid, void** obj)
{
    // Both base interfaces derive from FUnknown, so a request for it is answered through
    // IPlugFrame to give one consistent pointer.
    if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}
} // namespace Quarvin::WrapperLib::Vst2
