#include "HostWindowTestX11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Quarvin::WrapperLib::Testing::HostX11
{
namespace
{

Display* TestDisplay()
{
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
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y,
                                              static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                              BlackPixel(display, screen), rgb);
    XMapRaised(display, window);
    XSync(display, False);
    return window;
}

void DestroyWindow(unsigned long window)
{
    if (Display* display = TestDisplay(); display != nullptr && window != 0)
    {
        XDestroyWindow(display, static_cast<Window>(window));
        XSync(display, False);
    }
}

uint32_t PixelAt(unsigned long window, int x, int y)
{
    Display* display = TestDisplay();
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
        XSetInputFocus(display, static_cast<Window>(window), RevertToParent, CurrentTime);
        XSync(display, False);
    }
}

void MovePointer(int x, int y)
{
    if (Display* display = TestDisplay(); display != nullptr)
    {
        XWarpPointer(display, None, RootWindow(display, DefaultScreen(display)), 0, 0, 0, 0, x, y);
        XSync(display, False);
    }
}

int ScreenWidth()
{
    Display* display = TestDisplay();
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
    if (children != nullptr)
        XFree(children);
    return top;
}

}  // namespace Quarvin::WrapperLib::Testing::HostX11
