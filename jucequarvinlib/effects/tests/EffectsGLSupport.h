#pragma once
// Read-back of what the effect screens draw through OpenGL: pixels and the
// stencil at a point of the test window (y up), and a bare root that owns a
// render context, as a part's tree has, without a root view's painting.

#include "OpenGL/GLTestHost.h"

#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_opengl/juce_opengl.h>

namespace EffectsTests
{

inline juce::Colour ReadPixel(int x, int y)
{
    using namespace juce::gl;
    GLubyte rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return juce::Colour(rgba[0], rgba[1], rgba[2], rgba[3]);
}

inline int ReadStencil(int x, int y)
{
    using namespace juce::gl;
    GLubyte value = 0xFF;
    glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &value);
    return value;
}

class RenderContextRoot : public Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent
{
public:
    RenderContextRoot() : SmartComponent("View Component") {}
    Quarvin::JuceQuarvinLib::DeclarativeUI::RenderContext* GetOwnRenderContext() override { return &context; }
    Quarvin::JuceQuarvinLib::DeclarativeUI::RenderContext context{this};
};

}  // namespace EffectsTests
