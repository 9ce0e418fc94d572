#pragma once
// Plain X windows standing in for a host's windows, kept apart from JUCE
// (Xlib's macros clash with it).

#include <cstdint>
#include <vector>

namespace Quarvin::WrapperLib::Testing::HostX11
{

// A mapped window at a point of the screen, filled with the colour
// (0xRRGGBB); 0 without an X server.
unsigned long CreateWindow(int x, int y, int width, int height, uint32_t rgb);
void DestroyWindow(unsigned long window);
// The colour (0xRRGGBB) the screen shows at a point of the window.
uint32_t PixelAt(unsigned long window, int x, int y);
// Gives the window the keyboard's input focus, as a window manager would
// when the user clicks it.
void Focus(unsigned long window);
// Moves the pointer to a point of the screen, as the user's mouse does.
void MovePointer(int x, int y);
int ScreenWidth();
// A plain child window of the host's window, filled with the colour.
unsigned long CreateChildWindow(unsigned long parent, int x, int y, int width, int height, uint32_t rgb);
// The window that holds the keyboard's input focus (0 for none).
unsigned long FocusedWindow();
// The topmost child of the window (0 without children).
unsigned long TopChild(unsigned long window);
// The colours (0xRRGGBB, row by row) the screen shows in an area; empty
// without an X server or outside the screen.
std::vector<uint32_t> ScreenPixels(int x, int y, int width, int height);
// A window that owns the screen's compositor selection, as a compositing
// window manager does (0 without an X server); DestroyWindow lets it go.
unsigned long ClaimCompositorSelection();

}  // namespace Quarvin::WrapperLib::Testing::HostX11
