// The screens drawn by the root view's OpenGL pass: which component the
// pass drew in its current frame and which areas the component layer leaves
// transparent for it.
#include "DeclarativeUI/OpenGLScreens.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/Showing.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

namespace OpenGLScreens
{

namespace
{

struct DrawnScreen
{
    juce::Component::SafePointer<SmartComponent> screen;
    // The render context whose pass drew the screen in its current frame.
    const RenderContext* drawnIn = nullptr;
    // The part of the component layer left transparent, root coordinates.
    juce::RectangleList<int> area;
};

// Touched on the render thread while the message thread is locked, and on
// the message thread: never at the same time.
std::vector<DrawnScreen>& Screens()
{
    static std::vector<DrawnScreen> screens;
    return screens;
}

DrawnScreen* Find(const SmartComponent& screen)
{
    for (auto& entry : Screens())
        if (entry.screen.getComponent() == &screen)
            return &entry;
    return nullptr;
}

bool PassPaintsNow(const RenderContext& context)
{
    const juce::OpenGLContext* gl = context.GetContext();
    return gl != nullptr && juce::OpenGLContext::getCurrentContext() == gl;
}

// The screen's rectangle as far as its ancestors show it, in the root's
// coordinates (empty when a transform lies on the way).
juce::Rectangle<int> VisibleArea(const juce::Component& screen, const juce::Component& root)
{
    juce::Rectangle<int> area = screen.getLocalBounds();
    const juce::Component* child = &screen;
    for (const juce::Component* parent = screen.getParentComponent(); child != &root && parent != nullptr;
         child = parent, parent = parent->getParentComponent())
    {
        if (child->isTransformed())
            return {};
        area = (area + child->getPosition()).getIntersection(parent->getLocalBounds());
    }
    return child == &root ? area : juce::Rectangle<int>();
}

// The nearest ancestor that paints a background under the screen, when that
// background is one opaque plain colour.
const SmartComponent* Backdrop(const SmartComponent& screen)
{
    for (const juce::Component* c = screen.getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        const auto* smart = dynamic_cast<const SmartComponent*>(c);
        if (smart == nullptr)
            continue;
        const juce::Colour colour(smart->GetBackgroundColour());
        if (smart->GetBackgroundImage().isValid() || smart->GetBackgroundHoverImage().isValid())
            return nullptr;
        if (colour.getAlpha() == 0)
            continue;
        return colour.isOpaque() ? smart : nullptr;
    }
    return nullptr;
}

// Whether a is painted before b: an ancestor before its descendants, and
// otherwise in the child order where their branches part.
bool PaintedBefore(const juce::Component& a, const juce::Component& b)
{
    if (a.isParentOf(&b))
        return true;
    for (const juce::Component* branch = &a; branch->getParentComponent() != nullptr;
         branch = branch->getParentComponent())
    {
        const juce::Component* parent = branch->getParentComponent();
        if (!parent->isParentOf(&b))
            continue;
        const juce::Component* other = &b;
        while (other->getParentComponent() != parent)
            other = other->getParentComponent();
        return other != branch && parent->getIndexOfChildComponent(branch) < parent->getIndexOfChildComponent(other);
    }
    return false;
}

// Paints what lies at or above chain[0] (the screen) under parent, in paint
// order: parent's own paint lies below and is left out.
void PaintLevel(juce::Component& parent, const std::vector<juce::Component*>& chain, std::size_t depth,
                juce::Graphics& g)
{
    const auto enter = [&g](juce::Component& child) {
        if (child.isTransformed())
            g.addTransform(child.getTransform());
        if (!g.reduceClipRegion(child.getBounds()))
            return false;
        g.setOrigin(child.getPosition());
        return true;
    };
    juce::Component* next = chain[depth - 1];
    bool above = false;
    for (int i = 0; i < parent.getNumChildComponents(); ++i)
    {
        juce::Component* child = parent.getChildComponent(i);
        if (child == next)
            above = true;
        else if (!above)
            continue;
        if (!child->isVisible())
            continue;
        juce::Graphics::ScopedSaveState state(g);
        if (!enter(*child))
            continue;
        if (child != next)
        {
            if (auto* cached = child->getCachedComponentImage())
                cached->paint(g);
            else
                child->paintEntireComponent(g, false);
        }
        else if (depth == 1)
            child->paintEntireComponent(g, false);
        else
            PaintLevel(*child, chain, depth - 1, g);
    }
    juce::Graphics::ScopedSaveState state(g);
    parent.paintOverChildren(g);
}

class LayerPainter : public juce::CachedComponentImage
{
public:
    explicit LayerPainter(SmartComponent& root) : mRoot(root) {}

    void paint(juce::Graphics& g) override
    {
        const RenderContext* context = mRoot.GetOwnRenderContext();
        std::vector<std::pair<SmartComponent*, juce::RectangleList<int>>> holes;
        if (context != nullptr && PassPaintsNow(*context))
            for (auto& entry : Screens())
                if (entry.drawnIn == context && entry.screen != nullptr && !entry.area.isEmpty() &&
                    IsShownInWindow(*entry.screen))
                    holes.emplace_back(entry.screen.getComponent(), entry.area);
        if (holes.empty())
        {
            mRoot.paintEntireComponent(g, false);
            return;
        }
        {
            juce::Graphics::ScopedSaveState state(g);
            for (const auto& hole : holes)
                for (const auto& rectangle : hole.second)
                    g.excludeClipRegion(rectangle);
            mRoot.paintEntireComponent(g, false);
        }
        for (const auto& [screen, area] : holes)
        {
            std::vector<juce::Component*> chain;
            for (juce::Component* c = screen; c != nullptr && c != &mRoot; c = c->getParentComponent())
                chain.push_back(c);
            if (chain.empty() || chain.back()->getParentComponent() != &mRoot)
                continue;
            juce::Graphics::ScopedSaveState state(g);
            if (!g.reduceClipRegion(area))
                continue;
            // A screen drawn later by the pass lies over this one: its area stays transparent.
            for (const auto& [other, otherArea] : holes)
                if (other != screen && PaintedBefore(*screen, *other))
                    for (const auto& rectangle : otherArea)
                        g.excludeClipRegion(rectangle);
            PaintLevel(mRoot, chain, chain.size(), g);
        }
    }
    // Repaints go on to the render target as they would without a painter.
    bool invalidateAll() override { return true; }
    bool invalidate(const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

private:
    SmartComponent& mRoot;
};

}  // namespace

bool BeginDrawing(SmartComponent& screen)
{
    RenderContext* context = screen.FindRenderContext();
    if (context == nullptr || dynamic_cast<ViewComp*>(context->GetRoot()) == nullptr || !PassPaintsNow(*context))
        return false;
    SmartComponent& root = *context->GetRoot();
    const SmartComponent* backdrop = Backdrop(screen);
    const juce::Rectangle<int> visible = VisibleArea(screen, root);
    if (backdrop == nullptr || visible.isEmpty())
        return false;
    DrawnScreen* entry = Find(screen);
    if (entry == nullptr)
    {
        auto& screens = Screens();
        // Screens that are gone leave their places.
        screens.erase(std::remove_if(screens.begin(), screens.end(),
                                     [](const DrawnScreen& e) { return e.screen == nullptr; }),
                      screens.end());
        screens.push_back({&screen, nullptr, {}});
        entry = &screens.back();
    }
    entry->drawnIn = context;
    entry->area = visible;
    // The backdrop's rounded corners stay in the component layer, over the window behind them.
    const int corner = static_cast<int>(std::ceil(std::clamp(backdrop->GetRoundedCornersSize(), 0.0f, 64.0f)));
    if (corner > 0)
    {
        const auto around = root.getLocalArea(backdrop, backdrop->getLocalBounds());
        entry->area.subtract(juce::Rectangle<int>(around.getX(), around.getY(), corner, corner));
        entry->area.subtract(juce::Rectangle<int>(around.getRight() - corner, around.getY(), corner, corner));
        entry->area.subtract(juce::Rectangle<int>(around.getX(), around.getBottom() - corner, corner, corner));
        entry->area.subtract(
            juce::Rectangle<int>(around.getRight() - corner, around.getBottom() - corner, corner, corner));
    }
    using namespace juce::gl;
    const juce::Colour colour(backdrop->GetBackgroundColour());
    // Within the scissor the pass set for the screen.
    glClearColor(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void FrameBegins(const RenderContext& context)
{
    for (auto& entry : Screens())
        if (entry.drawnIn == &context)
            entry.drawnIn = nullptr;
}

bool DrawnByPass(SmartComponent& screen)
{
    const DrawnScreen* entry = Find(screen);
    return entry != nullptr && entry->drawnIn != nullptr && PassPaintsNow(*entry->drawnIn);
}

juce::CachedComponentImage* MakeLayerPainter(SmartComponent& root)
{
    return new LayerPainter(root);
}

juce::RectangleList<int> TransparentArea(const RenderContext& context)
{
    juce::RectangleList<int> area;
    for (const auto& entry : Screens())
        if (entry.drawnIn == &context && entry.screen != nullptr)
            area.add(entry.area);
    return area;
}

}  // namespace OpenGLScreens

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
