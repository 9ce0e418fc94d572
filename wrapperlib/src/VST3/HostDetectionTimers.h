#pragma once
// Two message-thread timers serving host-specific needs of the editor.

#include "VST3/VST2/NKSHostNotifier.h"

#include <juce_events/juce_events.h>

namespace Quarvin::WrapperLib
{
// Keeps the root GUI component in step with pending editor sizes and the
// display scale; started at 100 ms by the component that owns it.
template <typename RootComponent>
class SizeUpdaterTimer : public juce::Timer
{
public:
    static constexpr int kIntervalMs = 100;

    explicit SizeUpdaterTimer(RootComponent* component) : mComponent(component) {}
    void timerCallback() override { mComponent->CheckSizeAndScale(); }

private:
    RootComponent* mComponent; // owns the timer
};

// Repeats the slot-0 listener notification once, some time after the editor
// was created inside an NKS host, so that the host receives values that the
// interface set up after its first notification.
template <typename PlugIn>
class NKSColorUpdaterTimer : public juce::Timer
{
public:
    static constexpr int kIntervalMs = 500;
    static constexpr int kOriginTag = 2;

    explicit NKSColorUpdaterTimer(PlugIn* plugIn) : mPlugIn(plugIn) {}
    void timerCallback() override
    {
        stopTimer();
        mPlugIn->NotifyParameterListeners(0, kOriginTag);
    }

private:
    PlugIn* mPlugIn; // owns the timer
};

// The editor creation starts the NKS colour updater only inside the VST 2.4
// adapter (which gives the plug-in its notifier), with an editor, in a host
// that answers the NKS capability query.
inline bool ShouldStartNKSColorUpdater(const Quarvin::NKSHostNotifier* notifier)
{
    return notifier != nullptr && notifier->HostSupportsVendorCallbacks();
}
} // namespace Quarvin::WrapperLib
