#pragma once
// A stroke drawn as a triangle strip has stair-stepped edges without
// multisampling; the same centre line drawn first as a smooth OpenGL line of
// its width gives it the soft edge its software painting has.

#include "OpenGL/OpenGLGraphicalUtility.h"

#include <juce_opengl/juce_opengl.h>

namespace Quarvin::JuceQuarvinLib::Effects
{

// Render thread: thickness in pixels of the current projection.
inline void DrawSmoothEdge(const OpenGLGraphicalUtility::Polyline& points, juce::Colour colour, float thickness)
{
    using namespace juce::gl;
    if (points.size() < 2 || !(thickness > 0.0f))
        return;
    const GLboolean smooth = glIsEnabled(GL_LINE_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glLineWidth(thickness);
    OpenGLGraphicalUtility::SetColour(colour);
    glBegin(GL_LINE_STRIP);
    for (const auto& point : points)
        glVertex2f(point.x, point.y);
    glEnd();
    glLineWidth(1.0f);
    if (!smooth)
        glDisable(GL_LINE_SMOOTH);
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
