/*
 * Talks to the X server over a connection of its own, for reading window pixels and asking windows
 * to close. The connection opens at first use and is shared by the functions here, which return 0,
 * false or nothing when it could not be opened. X reports errors through a process-wide handler,
 * so a capture swaps in one that sets gFailed and syncs before and after to catch just the errors
 * of that span.
 */
#include "X11Capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <mutex>

namespace Quarvin::Tools
{
namespace
{

Display* OwnDisplay()
{
    // One attempt per process: a failed opening is not tried again, and the connection stays open
    // until exit.
    static std::once_flag once;
    static Display* display = nullptr;
    std::call_once(once, [] { display = XOpenDisplay(nullptr); });
    return display;
}

bool gFailed = false;

int RecordError(Display*, XErrorEvent*)
{
    gFailed = true;
    return 0;
}

// The byte of a channel under its mask.
uint32_t Channel(unsigned long pixel, unsigned long mask)
{
    // Without this the loop below would never find a set bit.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1ul) == 0)
        ++shift;
    const unsigned long max = mask >> shift;
    // Scales to 0..255. A 5-bit red under mask 0xF800 has shift 11 and max 31, so a value of 16
    // gives 16 * 255 / 31 = 131; an 8-bit channel comes out unchanged.
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255ul / max);
}

int Ignore(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

unsigned long RootX11Window()
{
    Display* display = OwnDisplay();
    return display == nullptr ? 0ul : static_cast<unsigned long>(DefaultRootWindow(display));
}

void InternX11WindowCloseAtoms()
{
    if (Display* display = OwnDisplay())
    {
        XInternAtom(display, "WM_PROTOCOLS", False);
        XInternAtom(display, "WM_DELETE_WINDOW", False);
        XFlush(display);
    }
}

bool RequestX11WindowClose(unsigned long window)
{
    Display* display = OwnDisplay();
    if (display == nullptr || window == 0)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. A non-zero
    // status means it was sent, not that the window closed.
    const Status sent = XSendEvent(display, static_cast<Window>(window), False, NoEventMask, &event);
    // Requests wait in Xlib's buffer; the flush sends this one now.
    XFlush(display);
    return sent != 0;
}

void InstallLenientX11ErrorHandler()
{
    XSetErrorHandler(Ignore);
}

bool CaptureX11Window(unsigned long window, int x, int y, int& width, int& height, std::vector<uint32_t>& pixels)
{
    Display* display = OwnDisplay();
    if (display == nullptr || window == 0)
        return false;
    // Lets errors of earlier requests reach the previous handler, so they do not fail this
    // capture.
    XSync(display, False);
    gFailed = false;
    const auto previous = XSetErrorHandler(RecordError);
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, static_cast<Window>(window), &attributes) != 0 && !gFailed &&
        attributes.map_state == IsViewable)
    {
        const int w = width > 0 ? width : attributes.width;
        const int h = height > 0 ? height : attributes.height;
        // The area must lie wholly inside the window: in one 800 wide, x = 700 with a width of 200
        // is refused. A width of 0 therefore works only with x = 0.
        if (x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= attributes.width && y + h <= attributes.height)
            image = XGetImage(display, static_cast<Window>(window), x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    }
    // Errors arrive late, so they are collected before the previous handler returns.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (image == nullptr || gFailed)
    {
        if (image != nullptr)
            XDestroyImage(image);
        return false;
    }
    // The caller's width, height and pixels change only from here on, once the capture has
    // succeeded.
    width = image->width;
    height = image->height;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const unsigned long pixel = XGetPixel(image, column, row);
            pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] =
                0xFF000000u | (Channel(pixel, image->red_mask) << 16) | (Channel(pixel, image->green_mask) << 8) |
                Channel(pixel, image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

} // namespace Quarvin::Tools
