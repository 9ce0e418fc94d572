#pragma once
// The host's X11 window, kept apart from JUCE (Xlib's macros clash with it).

namespace Quarvin::WrapperLib
{

enum class HostWindowMapState
{
    kUnknown,  // no X server, or the window is gone
    kUnmapped,
    kViewable,
};

// The map state of a window of the host (an X11 window id).
HostWindowMapState QueryHostWindowMapState(unsigned long window);

}  // namespace Quarvin::WrapperLib
