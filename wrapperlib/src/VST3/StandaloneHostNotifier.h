#pragma once
// The plug-in's side of the standalone application link: empty in a plug-in host.

#include "StandaloneHostLink.h"

#include <pluginterfaces/base/smartpointer.h>

namespace Quarvin::WrapperLib
{

class StandaloneHostNotifier
{
public:
    void SetListener(IStandaloneHost* host) { mHost = host; }
    bool HasListener() const { return mHost != nullptr; }
    // Passes the event to the application at once; nothing without one.
    void NotifyHost(Steinberg::int32 kind, const void* data)
    {
        if (mHost)
            mHost->onPluginEvent(kind, data);
    }

private:
    Steinberg::IPtr<IStandaloneHost> mHost;
};

} // namespace Quarvin::WrapperLib
