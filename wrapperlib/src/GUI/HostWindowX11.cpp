/*
 * Queries and adjusts the host's window through a private X connection, and watches it for
 * changes. The functions that send requests about a window share one bracket: sync, install
 * RecordError, send, sync, restore the previous handler. The error handler belongs to the whole
 * process, so it is put back before returning. WatchHostWindow has to run before
 * DrainHostWindowEvents can report anything; the caller waits on HostWindowEventFd and then
 * drains.
 */
#include "GUI/HostWindowX11.h"

#include <X11/Xlib.h>

#include <mutex>

namespace Quarvin::WrapperLib
{
namespace
{

Display* OwnDisplay()
{
    // Our own connection, for window queries only; opened once.
    static std::once_flag once;
    static Display* display = nullptr;
    // A failed open is final as well: the call does not run again, and later callers keep getting
    // null.
    std::call_once(once, [] { display = XOpenDisplay(nullptr); });
    return display;
}

// Set by RecordError and read by the code that sent the requests; it must be cleared before a
// query whose outcome matters.
bool gQueryFailed = false;

int RecordError(Display*, XErrorEvent*)
{
    gQueryFailed = true;
    return 0;
}

// The ancestor of the window just below the root: its top-level window
// (0 when the tree cannot be read). Errors must be trapped by the caller.
Window TopLevelOf(Display* display, Window window)
{
    // Bounded: a broken tree must not keep the editor walking.
    constexpr int kMaxDepth = 64;
    // Climbs parent by parent. With root R, top-level T and child H, starting at H finds parent T,
    // then T's parent is R, so T is returned.
    Window current = window;
    for (int depth = 0; depth < kMaxDepth && current != 0; ++depth)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        const Status status = XQueryTree(display, current, &root, &parent, &children, &count);
        // Xlib allocates the child list although only the parent is wanted, so it is freed before
        // any return.
        if (children != nullptr)
            XFree(children);
        if (status == 0 || gQueryFailed)
            return 0;
        // Only the root has no parent, and it is not a top-level window, so starting from it gives
        // 0.
        if (parent == root || parent == 0)
            return current == root ? 0 : current;
        current = parent;
    }
    return 0;
}

}  // namespace

HostWindowMapState QueryHostWindowMapState(unsigned long window)
{
    Display* display = OwnDisplay();
    if (display == nullptr || window == 0)
        return HostWindowMapState::kUnknown;
    // A window the host destroyed raises an X error: Xlib's default handler
    // would end the host's process, so errors are trapped around the query.
    XSync(display, False);
    // Cleared after the sync, so that errors from earlier requests have already gone to the
    // previous handler.
    gQueryFailed = false;
    const auto previous = XSetErrorHandler(RecordError);
    XWindowAttributes attributes{};
    const Status status = XGetWindowAttributes(display, static_cast<Window>(window), &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (status == 0 || gQueryFailed)
        return HostWindowMapState::kUnknown;
    // IsViewable requires the ancestors to be mapped too; a mapped window inside an unmapped one
    // therefore counts as kUnmapped.
    return attributes.map_state == IsViewable ? HostWindowMapState::kViewable : HostWindowMapState::kUnmapped;
}

// Compares top-level windows rather than the windows themselves, so focus in another child of the
// same host window still counts as kInHostWindow.
HostWindowFocus QueryHostWindowFocus(unsigned long window)
{
    Display* display = OwnDisplay();
    if (display == nullptr || window == 0)
        return HostWindowFocus::kUnknown;
    XSync(display, False);
    gQueryFailed = false;
    const auto previous = XSetErrorHandler(RecordError);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    HostWindowFocus result = HostWindowFocus::kUnknown;
    if (!gQueryFailed)
    {
        // None means that no window has the focus. PointerRoot names no particular window, so the
        // result stays kUnknown.
        if (focus == None)
            result = HostWindowFocus::kElsewhere;
        else if (focus != PointerRoot)
        {
            const Window host = TopLevelOf(display, static_cast<Window>(window));
            const Window focused = host != 0 ? TopLevelOf(display, focus) : 0;
            // A focus window without a top-level, such as the root, gives 0 and reads as
            // kElsewhere, while an X error during either climb leaves kUnknown.
            if (host != 0 && !gQueryFailed)
                result = focused == host ? HostWindowFocus::kInHostWindow : HostWindowFocus::kElsewhere;
        }
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return result;
}

void SetHostWindowBackgroundBlack(unsigned long window)
{
    Display* display = OwnDisplay();
    if (display == nullptr || window == 0)
        return;
    XSync(display, False);
    const auto previous = XSetErrorHandler(RecordError);
    const auto id = static_cast<Window>(window);
    XSetWindowBackground(display, id, BlackPixel(display, DefaultScreen(display)));
    // Setting the background does not repaint what is on screen; clearing the window does.
    XClearWindow(display, id);
    XSync(display, False);
    XSetErrorHandler(previous);
}

void RaiseAmongSiblings(unsigned long window)
{
    Display* display = OwnDisplay();
    if (display == nullptr || window == 0)
        return;
    XSync(display, False);
    const auto previous = XSetErrorHandler(RecordError);
    // The window is a child of the host's, not of the root: no window
    // manager sees the request, so nothing is activated.
    XRaiseWindow(display, static_cast<Window>(window));
    // Raising sends no reply, so an error would surface only later; the sync brings it in while
    // RecordError is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
}

// The descriptor belongs to Xlib's connection: wait on it, but do not read or close it. It is -1
// without a display.
int HostWindowEventFd()
{
    Display* display = OwnDisplay();
    return display == nullptr ? -1 : ConnectionNumber(display);
}

// Selects events on the window and its ancestors up to the top-level, because unmapping or
// reparenting an ancestor affects the editor without an event on the window itself.
void WatchHostWindow(unsigned long window)
{
    Display* display = OwnDisplay();
    if (display == nullptr || window == 0)
        return;
    XSync(display, False);
    const auto previous = XSetErrorHandler(RecordError);
    // Bounded: a broken tree must not keep the editor walking.
    constexpr int kMaxDepth = 64;
    Window current = static_cast<Window>(window);
    for (int depth = 0; depth < kMaxDepth && current != 0; ++depth)
    {
        gQueryFailed = false;
        // This request has no reply of its own; its error arrives while XQueryTree waits for one,
        // so the check below covers both calls.
        XSelectInput(display, current, StructureNotifyMask | FocusChangeMask);
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        const Status status = XQueryTree(display, current, &root, &parent, &children, &count);
        if (children != nullptr)
            XFree(children);
        // A parent equal to the root means that the top-level was just selected, so the climb ends
        // without watching the root.
        if (status == 0 || gQueryFailed || parent == root)
            break;
        current = parent;
    }
    XSync(display, False);
    XSetErrorHandler(previous);
}

bool DrainHostWindowEvents()
{
    Display* display = OwnDisplay();
    if (display == nullptr)
        return false;
    bool changed = false;
    // XPending also reads what has arrived without waiting, so XNextEvent finds an event and does
    // not block. The loop empties the queue, and several changes collapse into one true.
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type)
        {
            case MapNotify:
            case UnmapNotify:
            case ReparentNotify:
            case DestroyNotify:
            case FocusIn:
            case FocusOut:
                changed = true;
                break;
            // StructureNotifyMask also delivers moves and resizes; they are consumed here without
            // counting as a change.
            default:
                break;
        }
    }
    return changed;
}

// Replies read by the other functions can pull events into Xlib's queue, leaving the descriptor
// quiet while events wait. QueuedAlready looks at that queue alone, without reading from the
// connection.
bool HostWindowEventsQueued()
{
    Display* display = OwnDisplay();
    return display != nullptr && XEventsQueued(display, QueuedAlready) > 0;
}

}  // namespace Quarvin::WrapperLib
