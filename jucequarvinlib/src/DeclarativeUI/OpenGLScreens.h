#pragma once
// Screens drawn by a root view's OpenGL pass inside the editor. JUCE blends
// the component layer over that pass, so the layer leaves each such screen's
// area transparent: what lies under the screen (its ancestors' backgrounds
// and everything painted before it) is left out there, and what lies above
// it (its own paint, its children, later siblings, overlays) is painted
// over the pass as before. The pass fills the area with the plain colour of
// the background the screen stands on, then the screen draws.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

class RenderContext;
class SmartComponent;

namespace OpenGLScreens
{

// Render thread, in the root view's pass (message thread locked), at the
// start of a screen's drawing: under a root view whose pass runs, fills the
// screen's area with the background under it and marks the screen drawn in
// this frame. False when the screen has no root view, or when nothing under
// it is one opaque plain colour: the screen then paints itself.
bool BeginDrawing(SmartComponent& screen);

// Render thread, at the start of every frame of the root view, before its
// tree is drawn (and when its context closes): no screen is drawn yet.
void FrameBegins(const RenderContext& context);

// True while the component layer painted now lies over the pass that drew
// the screen in this frame: its component paint stays empty.
bool DrawnByPass(SmartComponent& screen);

// The root view's painter of the component layer: the whole tree with the
// areas of the screens drawn by the pass left out, then inside each of them
// what lies above its screen. Owned by the component it is given to.
juce::CachedComponentImage* MakeLayerPainter(SmartComponent& root);

// The parts of the component layer left transparent for the screens drawn
// in this frame, in the root's coordinates (message thread locked).
juce::RectangleList<int> TransparentArea(const RenderContext& context);

}  // namespace OpenGLScreens

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
