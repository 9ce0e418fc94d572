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
    std::call_once(once, [] { display = XOpenDisplay(nullptr); });
    return display;
}

bool gQueryFailed = false;

int RecordError(Display*, XErrorEvent*)
{
    gQueryFailed = true;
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
    gQueryFailed = false;
    const auto previous = XSetErrorHandler(RecordError);
    XWindowAttributes attributes{};
    const Status status = XGetWindowAttributes(display, static_cast<Window>(window), &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (status == 0 || gQueryFailed)
        return HostWindowMapState::kUnknown;
    return attributes.map_state == IsViewable ? HostWindowMapState::kViewable : HostWindowMapState::kUnmapped;
}

}  // namespace Quarvin::WrapperLib
