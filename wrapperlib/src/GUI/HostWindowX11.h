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

enum class HostWindowFocus
{
    kUnknown,  // no X server, the window is gone, or the focus follows the pointer
    kElsewhere,
    kInHostWindow,
};

// Whether the keyboard's input focus is in the top-level window that holds
// the host's window: the host's window is the active one.
HostWindowFocus QueryHostWindowFocus(unsigned long window);

// Gives the host's window a black background and clears it, so what shows
// around and behind the editor is black.
void SetHostWindowBackgroundBlack(unsigned long window);

// Stacks a window above its siblings inside its parent. Only the stacking
// changes: the keyboard's input focus stays where it is.
void RaiseAmongSiblings(unsigned long window);

// Map changes of a host window and of its ancestors are reported to our own
// X connection, so the editor learns of a hidden host window without polling.
// The socket of that connection (-1 without an X server): readable when
// events wait.
int HostWindowEventFd();
// Asks for the map, unmap, reparent, destroy and focus events of the window
// and of every ancestor up to the root; again after a reparent.
void WatchHostWindow(unsigned long window);
// Reads the waiting events; true when one of them may change a map state or
// move the input focus.
bool DrainHostWindowEvents();
// True when our own queries left events in Xlib's queue: the socket no
// longer shows them, so they must be drained without waiting for it.
bool HostWindowEventsQueued();

}  // namespace Quarvin::WrapperLib
