#include "GUI/X11Keymap.h"

#include <X11/Xlib.h>

#include <mutex>

namespace Quarvin::WrapperLib
{

bool QueryX11Keymap(char (&keys)[32])
{
    // Our own connection, for keymap queries only; opened once.
    static std::once_flag once;
    static Display* display = nullptr;
    std::call_once(once, [] { display = XOpenDisplay(nullptr); });
    if (!display)
        return false;
    XQueryKeymap(display, keys);
    return true;
}

}  // namespace Quarvin::WrapperLib
