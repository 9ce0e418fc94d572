#pragma once
// Where the effect screens are drawn. Under an editor's root view the OpenGL
// pass draws them over the background they stand on and the component layer
// leaves their areas transparent (DeclarativeUI/OpenGLScreens.h); without
// that pass (no OpenGL, rendering off, a picture painted in software) they
// paint what the pass would draw. In a tree whose render context has no
// root view (a part's tree drawn on its own) the pass alone draws them.

#include "DeclarativeUI/OpenGLScreens.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/SmartComponent.h"

namespace Quarvin::JuceQuarvinLib::Effects
{

// Without any render context no pass runs: the paint is all there is.
inline bool DrawnByOpenGLAlone(DeclarativeUI::SmartComponent& component)
{
    const DeclarativeUI::RenderContext* context = component.FindRenderContext();
    return context != nullptr && dynamic_cast<DeclarativeUI::ViewComp*>(context->GetRoot()) == nullptr;
}

// The component paint leaves the screen to the OpenGL pass.
inline bool PaintLeftToOpenGL(DeclarativeUI::SmartComponent& component)
{
    return DrawnByOpenGLAlone(component) || DeclarativeUI::OpenGLScreens::DrawnByPass(component);
}

// The OpenGL pass draws the screen now (the pass's own check begins its drawing).
inline bool OpenGLDrawsNow(DeclarativeUI::SmartComponent& component)
{
    return DrawnByOpenGLAlone(component) || DeclarativeUI::OpenGLScreens::BeginDrawing(component);
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
