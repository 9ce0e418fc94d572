/*
 * Makes, reads and steers plain X windows through Xlib, so that tests can see what the X server
 * itself holds. The calls share one connection of their own, opened at first use, and windows
 * travel as plain unsigned long ids with 0 for none. Xlib queues requests, so calls that change
 * something end in XSync: the server has handled the change before the test goes on. Without a
 * server they do nothing or return 0, an empty list or, for a single pixel, a value outside the
 * colour range.
 */
#include "HostWindowTestX11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace Quarvin::WrapperLib::Testing::HostX11
{
namespace
{

Display* TestDisplay()
{
    // Opened once per process; a failed open stays null and is not tried again.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

}  // namespace

unsigned long CreateWindow(int x, int y, int width, int height, uint32_t rgb)
{
    Display* display = TestDisplay();
    if (display == nullptr)
        return 0;
    const int screen = DefaultScreen(display);
    // The colour goes in as a raw pixel value, so it shows as 0xRRGGBB only on a visual with that
    // layout.
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y,
                                              static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                              BlackPixel(display, screen), rgb);
    XMapRaised(display, window);
    XSync(display, False);
    return window;
}

void DestroyWindow(unsigned long window)
{
    // Id 0 is let through quietly, so a teardown can run after a window was never made.
    if (Display* display = TestDisplay(); display != nullptr && window != 0)
    {
        XDestroyWindow(display, static_cast<Window>(window));
        XSync(display, False);
    }
}

uint32_t PixelAt(unsigned long window, int x, int y)
{
    Display* display = TestDisplay();
    // A real result is masked to 24 bits, so 0xFFFFFFFF cannot be mistaken for white, 0x00FFFFFF.
    if (display == nullptr)
        return 0xFFFFFFFFu;
    XSync(display, False);
    XImage* image = XGetImage(display, static_cast<Window>(window), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0xFFFFFFFFu;
    const auto pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

void Focus(unsigned long window)
{
    if (Display* display = TestDisplay(); display != nullptr)
    {
        // The window must be viewable, or the server answers with a BadMatch error. If it later
        // stops being viewable, the focus goes to its parent.
        XSetInputFocus(display, static_cast<Window>(window), RevertToParent, CurrentTime);
        XSync(display, False);
    }
}

void MovePointer(int x, int y)
{
    if (Display* display = TestDisplay(); display != nullptr)
    {
        // With no source window the move is unconditional, and the root as destination makes x and
        // y screen coordinates.
        XWarpPointer(display, None, RootWindow(display, DefaultScreen(display)), 0, 0, 0, 0, x, y);
        XSync(display, False);
    }
}

int ScreenWidth()
{
    Display* display = TestDisplay();
    // The 0 makes a test that compares its window's width with the screen's skip when there is no
    // server.
    return display == nullptr ? 0 : DisplayWidth(display, DefaultScreen(display));
}

unsigned long CreateChildWindow(unsigned long parent, int x, int y, int width, int height, uint32_t rgb)
{
    Display* display = TestDisplay();
    if (display == nullptr || parent == 0)
        return 0;
    const Window window = XCreateSimpleWindow(display, static_cast<Window>(parent), x, y,
                                              static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                              BlackPixel(display, DefaultScreen(display)), rgb);
    XMapRaised(display, window);
    XSync(display, False);
    return window;
}

unsigned long FocusedWindow()
{
    Display* display = TestDisplay();
    if (display == nullptr)
        return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // PointerRoot is a mode in which the focus follows the pointer, not a window id, so it counts
    // as none, as None (0) does.
    return focus == PointerRoot ? 0 : focus;
}

unsigned long TopChild(unsigned long window)
{
    Display* display = TestDisplay();
    if (display == nullptr || window == 0)
        return 0;
    XSync(display, False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, static_cast<Window>(window), &root, &parent, &children, &count) == 0)
        return 0;
    // Listed from the bottom of the stack to its top.
    const unsigned long top = count > 0 ? children[count - 1] : 0;
    // Xlib allocates the list and the caller frees it, after the top id has been copied out.
    if (children != nullptr)
        XFree(children);
    return top;
}

std::vector<uint32_t> ScreenPixels(int x, int y, int width, int height)
{
    std::vector<uint32_t> pixels;
    Display* display = TestDisplay();
    if (display == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0)
        return pixels;
    const int screen = DefaultScreen(display);
    // XGetImage fails with BadMatch for an area beyond the root window. On a screen 1920 wide, x
    // 1900 with width 20 passes and width 21 gives an empty list.
    if (x + width > DisplayWidth(display, screen) || y + height > DisplayHeight(display, screen))
        return pixels;
    XSync(display, False);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    // The pixel at column, row lands at index row * width + column.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

unsigned long ClaimCompositorSelection()
{
    Display* display = TestDisplay();
    if (display == nullptr)
        return 0;
    const int screen = DefaultScreen(display);
    // Never mapped: the window exists only to own the selection, which the server releases when
    // its owner is destroyed.
    const Window owner = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1, 1, 0, 0, 0);
    // The selection is named per screen, so screen 0 gives _NET_WM_CM_S0.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(screen);
    XSetSelectionOwner(display, XInternAtom(display, selection.c_str(), False), owner, CurrentTime);
    XSync(display, False);
    return owner;
}

}  // namespace Quarvin::WrapperLib::Testing::HostX11
