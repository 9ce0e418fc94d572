#pragma once
// An editor paints its components over the OpenGL pass of its root view, so
// a screen drawn only in that pass would be hidden there: under a root view
// the screens paint what the pass draws. In a tree whose render context has
// no root view (a part's tree drawn on its own) the pass alone draws them.

#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/SmartComponent.h"

namespace Quarvin::JuceQuarvinLib::Effects
{

inline bool PaintedOverOpenGL(DeclarativeUI::SmartComponent& component)
{
    const DeclarativeUI::RenderContext* context = component.FindRenderContext();
    return context != nullptr && dynamic_cast<DeclarativeUI::ViewComp*>(context->GetRoot()) != nullptr;
}

// Without any render context no pass runs: the paint is all there is.
inline bool DrawnByOpenGLAlone(DeclarativeUI::SmartComponent& component)
{
    const DeclarativeUI::RenderContext* context = component.FindRenderContext();
    return context != nullptr && dynamic_cast<DeclarativeUI::ViewComp*>(context->GetRoot()) == nullptr;
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
