#pragma once
// Reads the pixels of an X11 window, kept apart from JUCE (Xlib's macros clash with it).

#include <cstdint>
#include <vector>

namespace Quarvin::Tools
{

// ARGB pixels of an area of the window as the screen shows it, row by row;
// a width or height of 0 takes the window's. False without an X server, for
// a window that is not viewable or an area outside it.
bool CaptureX11Window(unsigned long window, int x, int y, int& width, int& height, std::vector<uint32_t>& pixels);

// The screen's root window, 0 without an X server: popup menus and dialogs are
// windows of their own, read through it.
unsigned long RootX11Window();

// Asks a window to close as a window manager's close button does
// (WM_DELETE_WINDOW); false without an X server.
bool RequestX11WindowClose(unsigned long window);
// Makes the close request's atoms exist, as a window manager does: a window
// made on a bare X server (Xvfb) before they exist never takes the request.
void InternX11WindowCloseAtoms();

// Keeps harmless X errors (a window manager's property missing under Xvfb)
// from ending the process: Xlib's default handler exits. A JUCE application
// installs its own; a plain main() with the GUI initialiser has none.
void InstallLenientX11ErrorHandler();

} // namespace Quarvin::Tools
