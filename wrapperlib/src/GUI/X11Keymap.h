#pragma once
// The X server's keymap, kept apart from JUCE (Xlib's macros clash with it).

namespace Quarvin::WrapperLib
{

// Fills keys with the bitmap of the keys that are down (bit k of byte k / 8
// for hardware code k); false without an X server.
bool QueryX11Keymap(char (&keys)[32]);

}  // namespace Quarvin::WrapperLib
