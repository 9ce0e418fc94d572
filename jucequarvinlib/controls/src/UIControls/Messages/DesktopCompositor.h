#pragma once
// Whether a compositing window manager draws the desktop: only then do the
// transparent pixels of a window let what lies behind it through (without
// one, the X server shows them black).

namespace Quarvin::JuceQuarvinLib
{

// Asks the X server (the display of $DISPLAY) whether the compositor
// selection of its default screen has an owner; false without a server.
// Message thread only.
bool DesktopHasCompositor();

}  // namespace Quarvin::JuceQuarvinLib
