// Kept apart from JUCE: Xlib's macros clash with its names.
#include "UIControls/Messages/DesktopCompositor.h"

#include <X11/Xlib.h>

#include <mutex>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

Display* CompositorQueryDisplay()
{
    // Our own connection, for this query only; opened once.
    static std::once_flag once;
    static Display* display = nullptr;
    std::call_once(once, [] { display = XOpenDisplay(nullptr); });
    return display;
}

}  // namespace

bool DesktopHasCompositor()
{
    Display* display = CompositorQueryDisplay();
    if (display == nullptr)
        return false;
    // The window manager's convention: a compositor owns _NET_WM_CM_S<screen>.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom atom = XInternAtom(display, selection.c_str(), True);
    return atom != None && XGetSelectionOwner(display, atom) != None;
}

}  // namespace Quarvin::JuceQuarvinLib
