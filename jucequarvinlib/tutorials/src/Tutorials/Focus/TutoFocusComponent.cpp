/*
 * Darkens the interface around a set of bright zones and draws a glow along their outline. The
 * zones come from free rectangles and from watched components; UpdateFocusZones gathers both, has
 * FocusGeometry::Compute work out the shape and publishes it with the size and the paint mode as
 * one Frame under mShapeLock. PaintSmartComponent draws that frame in software mode,
 * RenderOpenGLWithinParentContext in the other, so just one of them is active for a given mode.
 * Moves, scrolling, layout and visibility changes lead back to UpdateFocusZones. The watched
 * components are raw pointers, kept valid through the listener callbacks.
 */
#include "Tutorials/Focus/TutoFocusComponent.h"

#include "UIControls/Layout/ZoomableComponent.h"
#include "Widgets/TopLevel.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "OpenGL/OpenGLGraphicalUtility.h"

#include "CException.h"
#include "CLog.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::Tutorials
{

// In an editor the overlay lies over the OpenGL pass and paints itself; so
// it does where no OpenGL context draws at all.
bool PaintsInSoftware(DeclarativeUI::SmartComponent& component)
{
    if (component.FindRenderContext())
        return true;
    auto* top = component.getTopLevelComponent();
    // Just the top level itself is asked: a context attached to some component further down does
    // not count here.
    return top == nullptr || juce::OpenGLContext::getContextAttachedTo(*top) == nullptr;
}

namespace
{
namespace Utils = UIBuilderUtils;
namespace GLU = OpenGLGraphicalUtility;
using DeclarativeUI::SmartComponent;

// Null entries are skipped, as the lists handed to SetFocusComponents may hold them. The list
// itself is left as it is, so callers clear or replace it afterwards.
void Unwatch(std::vector<SmartComponent*>& list, DeclarativeUI::ISmartComponentListener* listener)
{
    for (auto* component : list)
        if (component)
            component->RemoveListener(listener);
}

}  // namespace

TutoFocusComponent::TutoFocusComponent(const std::string& name, SShared* shared)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mShared(shared)
{
    SetOpenGLRendered(true);
}

// The watched components keep a pointer to this listener and must drop it before the object is
// gone. This relies on onSmartComponentBeingDeleted having taken out components that died earlier.
TutoFocusComponent::~TutoFocusComponent()
{
    // The slot registered in Create captures a raw pointer to this overlay, so incoming
    // connections are cut first.
    DisconnectAllIncoming();
    Unwatch(mFocusComponents, this);
    Unwatch(mTopLevelComponents, this);
}

// Returns an overlay that the caller owns. A viewport name that matches no component throws, while
// a component of another type is merely logged; mViewport then stays null and the zones are placed
// without a scroll offset.
SmartComponent* TutoFocusComponent::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    // Held by the unique_ptr until the release at the end, so the throws below do not leak the
    // overlay.
    auto overlay = std::make_unique<TutoFocusComponent>(name, &shared);
    auto* raw = overlay.get();
    // Registered before the Connect call below, which refers to the slot by this name. The int is
    // ignored because UpdateFocusZones reads the offset from the viewport itself.
    overlay->RegisterSlot<void(int)>("ViewportScrolled", DeclarativeUI::e_void_int,
                                     [raw](int) { raw->UpdateFocusZones(); });
    overlay->mFocusColour = AColour::GetOptionalColourAttribute("focus-color", node, style,
                                                                juce::Colour(kFocusColour),
                                                                StyleAttributes::StyleContextOf(shared))
                                .getARGB();
    const std::string viewport = Utils::GetAttributeString("viewport", node, style, {}, shared);
    if (!viewport.empty())
    {
        const auto found = shared.namedComponents.find(viewport);
        if (found == shared.namedComponents.end() || !found->second)
            throw CException(name + ": viewport comp " + viewport + " not found.", __FILE__, __LINE__);
        if (auto* zoomable = dynamic_cast<Controls::ZoomableComponent*>(found->second))
        {
            overlay->mViewport = zoomable;
            if (!DeclarativeUI::SignalConnector(zoomable, raw).Connect("IsScrolling", "ViewportScrolled"))
                throw CException(name + ": can't connect to signal IsScrolling of zoomable " + viewport, __FILE__,
                                 __LINE__);
        }
        else
            CLog::Log("common", CLog::kWarning, "The main viewport of this plugin is not a zoomable component.");
    }
    return overlay.release();
}

// Replaces the free rectangles. They are stored in scaled pixels together with the scale used,
// which UpdateLayout needs to convert them later. RectangleList::add drops empty rectangles and
// splits overlapping ones, so the stored list need not match the zones one to one.
void TutoFocusComponent::SetZoneRects(const std::vector<Zone>& zones)
{
    mZoneRects.clear();
    mZoneScale = GetGlobalScale();
    for (const auto& zone : zones)
        mZoneRects.add(FocusGeometry::Scaled(zone.mX, zone.mY, zone.mWidth, zone.mHeight, mZoneScale));
    UpdateFocusZones();
}

void TutoFocusComponent::SetFocusComponents(const std::vector<SmartComponent*>& components, bool toolbarFree)
{
    // The old components must be released before the list is overwritten; afterwards nothing would
    // be left to find them by, and they would go on calling this listener.
    Unwatch(mFocusComponents, this);
    mFocusComponents = components;
    mToolbarFree = toolbarFree;
    for (auto* component : mFocusComponents)
        if (component)
            component->AddListener(this);
    UpdateFocusZones();
}

// Root itself is not tested, and out is appended to without being cleared. A match is listed
// before the matches below it; without recursive the search stops at the direct children.
void TutoFocusComponent::CollectTopLevelComponents(SmartComponent* root, std::vector<SmartComponent*>& out,
                                                   bool recursive)
{
    if (!root)
        return;
    for (const auto& child : root->GetRelativeChildren())
    {
        auto* component = child.child.get();
        if (!component)
            continue;
        if (dynamic_cast<ATopLevelComponent*>(component))
            out.push_back(component);
        if (recursive)
            CollectTopLevelComponents(component, out, true);
    }
}

// Replaces the watched set with the popups and windows that exist at this moment; one created
// later is watched after the next call. The shape is not recomputed here.
void TutoFocusComponent::WatchTopLevelComponents()
{
    if (!mShared || !mShared->rootComponent)
        return;
    // Unwatching first keeps repeated calls from registering this listener twice on the same
    // component.
    Unwatch(mTopLevelComponents, this);
    mTopLevelComponents.clear();
    CollectTopLevelComponents(mShared->rootComponent, mTopLevelComponents, true);
    for (auto* component : mTopLevelComponents)
        component->AddListener(this);
}

void TutoFocusComponent::CloseOpenTopLevelComponents()
{
    // A copy: closing may change what the overlay watches.
    const auto list = mTopLevelComponents;
    for (auto* component : list)
        if (component && component->isVisible())
            component->CloseComponent({});
}

// How far the viewport's content is scrolled down, or 0 without a viewport or attached content.
// Compute moves the free rectangles up by it: with an offset of 120, a zone at y 300 is drawn at y
// 180.
int TutoFocusComponent::ScrollOffset() const
{
    if (!mViewport || !AttachedComponent())
        return 0;
    return mViewport->GetViewArea().getY();
}

// Looked up by name on each call, so no pointer to the scrolled content is kept that could outlive
// it.
SmartComponent* TutoFocusComponent::AttachedComponent() const
{
    return mViewport ? mViewport->FindChild(mViewport->GetAttachedCompName(), false) : nullptr;
}

// Takes a snapshot of all inputs, computes the shape and publishes it. It reads components, so it
// belongs on the message thread. Hidden components add no zone, which is why visibility changes
// have to end up here.
void TutoFocusComponent::UpdateFocusZones()
{
    FocusGeometry::Input input;
    input.width = getWidth();
    input.height = getHeight();
    for (const auto* list : {&mFocusComponents, &mTopLevelComponents})
        for (auto* component : *list)
            if (component && component->isVisible())
                input.components.push_back(getLocalArea(component, component->getLocalBounds()));
    // These are still unscrolled. The component areas above need no such offset, since
    // getLocalArea already gives their current place in overlay coordinates.
    for (const auto& r : mZoneRects)
        input.zoneRects.push_back(r);
    input.scroll = ScrollOffset();
    if (mSidePanel)
        input.sidePanel = getLocalArea(mSidePanel, mSidePanel->getLocalBounds());
    // The shape and the paint mode are worked out before the lock is taken, so a drawing thread
    // spins just for the assignments below.
    auto shape = FocusGeometry::Compute(input);
    const bool software = PaintsInSoftware(*this);
    {
        const juce::SpinLock::ScopedLockType lock(mShapeLock);
        // Shape, size and mode change under one lock, so a frame never pairs a new shape with an
        // old size.
        mFrame.shape = std::move(shape);
        mFrame.width = input.width;
        mFrame.height = input.height;
        mFrame.software = software;
    }
    repaint();
}

FocusGeometry::Shape TutoFocusComponent::GetShape() const
{
    const juce::SpinLock::ScopedLockType lock(mShapeLock);
    return mFrame.shape;
}

// Hands out a copy, so the lock is free again before any drawing starts.
TutoFocusComponent::Frame TutoFocusComponent::GetFrame() const
{
    const juce::SpinLock::ScopedLockType lock(mShapeLock);
    return mFrame;
}

void TutoFocusComponent::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    // A new top level may bring or take away the OpenGL context.
    const bool software = PaintsInSoftware(*this);
    // Taken after the hierarchy has been queried. Just the mode changes; shape and size stay as
    // last computed.
    const juce::SpinLock::ScopedLockType lock(mShapeLock);
    mFrame.software = software;
}

// The overlay lies on top and gets the wheel events meant for the content below. They are passed
// on with the position converted to that content's coordinates; the base class handles them when
// nothing is attached.
void TutoFocusComponent::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (auto* attached = AttachedComponent())
    {
        attached->mouseWheelMove(event.getEventRelativeTo(attached), wheel);
        return;
    }
    SmartComponent::mouseWheelMove(event, wheel);
}

void TutoFocusComponent::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    // The shape may be out of date from the time the overlay was hidden, so it is rebuilt on
    // showing.
    if (isVisible())
        UpdateFocusZones();
    // The keyboard draws its own dark background under the overlay.
    if (mKeyboard)
    {
        // The saved colour was read in UpdateAfterChildrenLoading, in the same step that set
        // mKeyboard, so it is valid whenever this line is reached.
        mKeyboard->mBackgroundColour = isVisible() ? juce::Colour(mOverlayColour) : mSavedKeyboardColour;
        mKeyboard->repaint();
    }
}

// False lets the mouse through to whatever lies underneath, true makes the overlay swallow it.
// Besides the outlined zones this lets through the side panel, which Compute adds to the zones,
// and the viewport's visible vertical scroll bar.
bool TutoFocusComponent::hitTest(int x, int y)
{
    {
        // The inner scope ends the lock before the scroll bar is queried.
        const juce::SpinLock::ScopedLockType lock(mShapeLock);
        if (mFrame.shape.zones.containsPoint(x, y))
            return false;
    }
    if (mViewport)
    {
        auto& bar = mViewport->GetVerticalScrollBar();
        if (bar.isVisible() && getLocalArea(&bar, bar.getLocalBounds()).contains(x, y))
            return false;
    }
    return true;
}

// Finds the side panel and the keyboard by name. Either may be absent; its pointer is then null
// and the code using it is skipped.
void TutoFocusComponent::UpdateAfterChildrenLoading()
{
    if (!mShared)
        return;
    const auto find = [this](const char* name) -> SmartComponent* {
        const auto found = mShared->namedComponents.find(name);
        return found == mShared->namedComponents.end() ? nullptr : found->second;
    };
    mSidePanel = find("SidePanel Tabs Container");
    mKeyboard = find("Keyboard");
    if (mKeyboard)
        mSavedKeyboardColour = juce::Colour(mKeyboard->GetBackgroundColour());
}

void TutoFocusComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const float scale = GetGlobalScale();
    // The check for a positive old scale protects the division below. The stored rectangles are
    // converted by the ratio of the two scales, so going from 1.0 to 1.5 uses the factor 1.5.
    if (scale != mZoneScale && mZoneScale > 0.0f)
    {
        juce::RectangleList<int> rescaled;
        for (const auto& r : mZoneRects)
            rescaled.add(FocusGeometry::Bounded(FocusGeometry::Rescale(r, static_cast<double>(scale) / mZoneScale)));
        mZoneRects = rescaled;
    }
    mZoneScale = scale;
    // Rebuilt here, on the message thread: drawing never reads components.
    UpdateFocusZones();
}

bool TutoFocusComponent::onSmartComponentVisibilityChanging(SmartComponent*, bool)
{
    // Asked before the change: the new state is taken once it is set.
    juce::Component::SafePointer<TutoFocusComponent> self(this);
    // The queued call runs after the change has been made. SafePointer turns null if the overlay
    // is deleted in the meantime, and the call then does nothing.
    juce::MessageManager::callAsync([self] {
        if (self)
            self->UpdateFocusZones();
    });
    // This immediate update still sees the old visibility of the changing component.
    UpdateFocusZones();
    return true;
}

// Both lists are searched because a component can be a step's focus and a popup at once. Leaving
// the pointer in would have the next UpdateFocusZones read a destroyed object.
void TutoFocusComponent::onSmartComponentBeingDeleted(SmartComponent* component)
{
    for (auto* list : {&mFocusComponents, &mTopLevelComponents})
        if (auto found = std::find(list->begin(), list->end(), component); found != list->end())
            list->erase(found);
}

void TutoFocusComponent::PaintSmartComponent(juce::Graphics& g)
{
    const bool software = PaintsInSoftware(*this);
    {
        const juce::SpinLock::ScopedLockType lock(mShapeLock);
        // Stored as well as used here, so that the OpenGL pass follows the same decision and the
        // overlay is not darkened twice.
        mFrame.software = software;
    }
    if (!software)
        return;
    const auto shape = GetShape();
    g.setColour(juce::Colour(mOverlayColour));
    for (const auto& r : shape.dark)
        g.fillRect(r);
    // The glow lies outside the zones, over the darkened area.
    g.saveState();
    // Strokes are centred on the outline, so half of each would otherwise fall inside the bright
    // zones.
    for (const auto& r : shape.zones)
        g.excludeClipRegion(r);
    const juce::Colour focus(mFocusColour);
    for (const auto& line : shape.outline)
    {
        // A path needs two points to have a line to stroke.
        if (line.size() < 2)
            continue;
        juce::Path path;
        path.startNewSubPath(line.front());
        for (std::size_t i = 1; i < line.size(); ++i)
            path.lineTo(line[i]);
        // Widest and faintest first, so the narrower, stronger strokes land on top. Step 5 has t =
        // 1, giving a width of 10 and an alpha of 0x1A; step 1 has t = 0.2, giving a width of 2
        // and an alpha of about 0.82.
        for (int step = 5; step >= 1; --step)
        {
            const float t = static_cast<float>(step) / 5.0f;
            g.setColour(focus.withAlpha(juce::jmap(t, 1.0f, 0x1A / 255.0f)));
            g.strokePath(path, juce::PathStrokeType(2.0f * kGlowWidth * t));
        }
    }
    g.restoreState();
}

void TutoFocusComponent::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    // One copy serves the whole pass, so size and shape stay consistent even if the message thread
    // publishes a new frame meanwhile.
    const auto frame = GetFrame();
    if (frame.software)
        return;
    const auto& shape = frame.shape;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is the height and top is 0, which makes y grow downwards as in component coordinates;
    // the rectangles can then be passed on unchanged.
    glOrtho(0.0, frame.width, frame.height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLU::SetColour(juce::Colour(mOverlayColour));
    // The rectangles in a RectangleList built by add and subtract do not overlap, so no pixel is
    // blended twice and the darkening is even.
    for (const auto& r : shape.dark)
        glRecti(r.getX(), r.getY(), r.getRight(), r.getBottom());
    const juce::Colour focus(mFocusColour);
    for (const auto& line : shape.outline)
        GLU::DrawPolylineGlow(line, focus, focus.withAlpha(static_cast<juce::uint8>(0x1A)), kGlowWidth);
}

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
