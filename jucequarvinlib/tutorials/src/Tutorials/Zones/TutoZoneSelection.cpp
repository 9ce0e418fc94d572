/*
 * Lays a dark layer over the interface with the zones cut out, and lets the mouse draw, move,
 * resize and delete those zones. A press either grabs a handle or sets an anchor, a drag records
 * the offset, and the release works out the new list and stores it through SetZones. Painting goes
 * through Snapshot on one of two paths, software or OpenGL, chosen by mSoftware. The OpenGL path
 * may run on another thread, so the zones are guarded by a lock and size and scroll are read from
 * stored members.
 */
#include "Tutorials/Zones/TutoZoneSelection.h"

#include "Tutorials/Focus/TutoFocusGeometry.h"

#include "UIControls/Layout/ZoomableComponent.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "OpenGL/OpenGLGraphicalUtility.h"

#include "CException.h"
#include "CLog.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>

namespace Quarvin::JuceQuarvinLib::Tutorials
{
namespace
{
using DeclarativeUI::SmartComponent;
namespace Z = ZoneEditing;

// The top byte is alpha: 0x7D is 125 of 255, so the black covers about 49 percent.
constexpr uint32_t kDarkColour = 0x7D000000u;
constexpr uint32_t kOutlineColour = 0xFFFF0000u;

juce::MouseCursor CursorOf(Z::Handle handle)
{
    switch (handle)
    {
        case Z::kInside: return juce::MouseCursor::DraggingHandCursor;
        case Z::kRight: return juce::MouseCursor::RightEdgeResizeCursor;
        case Z::kBottom: return juce::MouseCursor::BottomEdgeResizeCursor;
        case Z::kTop: return juce::MouseCursor::TopEdgeResizeCursor;
        case Z::kLeft: return juce::MouseCursor::LeftEdgeResizeCursor;
        default: return juce::MouseCursor::NormalCursor;
    }
}

}  // namespace

TutoZoneSelection::TutoZoneSelection(const std::string& name) : SmartComponent(name)
{
    SetOpenGLRendered(true);
}

TutoZoneSelection::~TutoZoneSelection()
{
    // The ViewportScrolled slot holds a raw pointer to this object, so incoming connections are
    // cut before it goes.
    DisconnectAllIncoming();
}

SmartComponent* TutoZoneSelection::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    auto selection = std::make_unique<TutoZoneSelection>(name);
    auto* raw = selection.get();
    // The raw pointer stays valid when the unique_ptr is released below. The signal's number is
    // ignored; the offset is read from the viewport instead.
    selection->RegisterSlot<void(int)>("ViewportScrolled", DeclarativeUI::e_void_int, [raw](int) {
        raw->mScroll = raw->ScrollOffset();
        raw->repaint();
    });
    const std::string viewport = UIBuilderUtils::GetAttributeString("viewport", node, style, {}, shared);
    if (!viewport.empty())
    {
        const auto found = shared.namedComponents.find(viewport);
        // The viewport is looked up by name at creation, so it must already be registered by then.
        // A throw here or below also frees the half-made selection.
        if (found == shared.namedComponents.end() || !found->second)
            throw CException(name + ": viewport comp " + viewport + " not found.", __FILE__, __LINE__);
        if (auto* zoomable = dynamic_cast<Controls::ZoomableComponent*>(found->second))
        {
            selection->mViewport = zoomable;
            if (!DeclarativeUI::SignalConnector(zoomable, raw).Connect("IsScrolling", "ViewportScrolled"))
                throw CException(name + ": can't connect to signal IsScrolling of zoomable " + viewport, __FILE__,
                                 __LINE__);
        }
        else
            CLog::Log("common", CLog::kWarning, "The main viewport of this plugin is not a zoomable component.");
    }
    return selection.release();
}

void TutoZoneSelection::SetZones(const juce::RectangleList<int>& zones)
{
    {
        // The lock covers only the copy and is released before repaint. The address test avoids
        // copying the list onto itself.
        const juce::SpinLock::ScopedLockType lock(mZonesLock);
        if (&zones != &mZones)
            mZones = zones;
    }
    repaint();
}

juce::RectangleList<int> TutoZoneSelection::GetZones() const
{
    // Callers get their own copy, so they can walk or change it without holding the lock.
    const juce::SpinLock::ScopedLockType lock(mZonesLock);
    return mZones;
}

SmartComponent* TutoZoneSelection::AttachedComponent() const
{
    return mViewport ? mViewport->FindChild(mViewport->GetAttachedCompName(), false) : nullptr;
}

int TutoZoneSelection::ScrollOffset() const
{
    // Without a viewport or an attached component the offset is 0, and zone and component
    // coordinates coincide.
    return mViewport && AttachedComponent() ? mViewport->GetViewArea().getY() : 0;
}

void TutoZoneSelection::mouseMove(const juce::MouseEvent& event)
{
    setMouseCursor(CursorOf(Z::Find(GetZones(), event.getPosition(), ScrollOffset(), false).first));
}

void TutoZoneSelection::mouseDown(const juce::MouseEvent& event)
{
    const int scroll = ScrollOffset();
    const auto zones = GetZones();
    if (event.mods.isRightButtonDown())
    {
        for (int i = 0; i < zones.getNumRectangles(); ++i)
        {
            const auto zone = zones.getRectangle(i);
            if (Z::HandleAt(zone, event.getPosition(), scroll, true) != Z::kInside)
                continue;
            juce::PopupMenu menu;
            menu.addItem(1, "Delete");
            // The menu answers later, when this component may be gone; the safe pointer is null
            // then. The zone is captured as a rectangle rather than an index because the list may
            // have changed meanwhile. A dismissed menu reports 0.
            juce::Component::SafePointer<TutoZoneSelection> self(this);
            menu.showMenuAsync(juce::PopupMenu::Options(), [self, zone](int chosen) {
                if (!self || chosen != 1)
                    return;
                auto remaining = self->GetZones();
                remaining.subtract(zone);
                self->SetZones(remaining);
            });
            return;
        }
    }
    else if (const auto [handle, index] = Z::Find(zones, event.getPosition(), scroll, true); handle != Z::kNone)
    {
        mHandle = handle;
        // The index refers to the list as it is now, so mouseUp checks it again before use.
        mEditedZone = index;
        mEditing = true;
        setMouseCursor(CursorOf(handle));
        return;
    }
    mHandle = Z::kNone;
    mAnchor = event.getPosition();
    mDrawing = true;
}

void TutoZoneSelection::mouseDrag(const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown())
        return;
    const auto offset = event.getOffsetFromDragStart();
    // The offset counts from the press, not from the last event. Each handle keeps just the axis
    // it can move: an offset of (12, 7) on kRight gives mDx 12 and mDy 0, and on kInside both
    // values stay.
    mDx = mHandle == Z::kInside || mHandle == Z::kRight || mHandle == Z::kLeft ? offset.x : 0;
    mDy = mHandle == Z::kInside || mHandle == Z::kBottom || mHandle == Z::kTop ? offset.y : 0;
    repaint();
}

void TutoZoneSelection::mouseUp(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    auto zones = GetZones();
    if (mHandle == Z::kNone && mDrawing)
    {
        if (const auto zone = Z::DrawnZone(mAnchor, event.getPosition(), ScrollOffset()))
            zones.add(*zone);
        mDrawing = false;
    }
    if (mEditing && mHandle != Z::kNone)
    {
        // If the index no longer fits, the empty rectangle makes the steps below do nothing:
        // subtracting it removes no area, and Moved returns an empty rectangle for it with every
        // handle.
        const auto grabbed =
            mEditedZone >= 0 && mEditedZone < zones.getNumRectangles() ? zones.getRectangle(mEditedZone)
                                                                       : juce::Rectangle<int>();
        // The old area must leave before the new one enters, since the list describes a joined
        // region. Otherwise a zone shrunk from 50 to 30 pixels wide would still cover all 50.
        zones.subtract(grabbed);
        const auto moved = Z::Moved(grabbed, mHandle, mDx, mDy);
        // An edge dropped exactly on the opposite one leaves no area, so the zone disappears.
        if (!moved.isEmpty())
            zones.add(moved);
    }
    SetZones(zones);
    mHandle = Z::kNone;
    mDx = mDy = 0;
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void TutoZoneSelection::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The overlay lies in the way of the wheel, so the event is passed on with its position
    // converted to the attached component's coordinates.
    if (auto* attached = AttachedComponent())
    {
        attached->mouseWheelMove(event.getEventRelativeTo(attached), wheel);
        return;
    }
    SmartComponent::mouseWheelMove(event, wheel);
}

void TutoZoneSelection::Snapshot(juce::RectangleList<int>& dark, std::vector<juce::Rectangle<int>>& outlines) const
{
    // Read once, so that the dark area and the outlines agree even if the offset changes
    // meanwhile.
    const int scroll = mScroll;
    const auto zones = GetZones();
    dark.clear();
    // The subtraction is done in content coordinates, where the zones live, and the result is
    // shifted back. With scroll 100, the visible part starts at y 100, and a zone at y 150 leaves
    // its hole at y 50 on screen.
    dark.add(juce::Rectangle<int>(0, 0, mWidth, mHeight).translated(0, scroll));
    for (const auto& zone : zones)
        dark.subtract(zone);
    dark.offsetAll(0, -scroll);
    outlines.clear();
    for (const auto& zone : zones)
        outlines.push_back(zone.translated(0, -scroll));
}

// Stores the size and painting mode for RenderOpenGLWithinParentContext, which reads these members
// instead of asking the component. It is called on resizing, on a change of parents and on
// painting to keep them current.
void TutoZoneSelection::TakeFrameState()
{
    mWidth = getWidth();
    mHeight = getHeight();
    mSoftware = PaintsInSoftware(*this);
}

void TutoZoneSelection::resized()
{
    SmartComponent::resized();
    TakeFrameState();
}

void TutoZoneSelection::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    TakeFrameState();
}

void TutoZoneSelection::PaintSmartComponent(juce::Graphics& g)
{
    TakeFrameState();
    // Exactly one path draws for a given mSoftware; both drawing would darken the area twice.
    if (!mSoftware)
        return;
    mScroll = ScrollOffset();
    juce::RectangleList<int> dark;
    std::vector<juce::Rectangle<int>> outlines;
    Snapshot(dark, outlines);
    g.setColour(juce::Colour(kDarkColour));
    for (const auto& r : dark)
        g.fillRect(r);
    g.setColour(juce::Colour(kOutlineColour));
    for (const auto& r : outlines)
        g.drawRect(r, 1);
}

void TutoZoneSelection::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    if (mSoftware)
        return;
    juce::RectangleList<int> dark;
    std::vector<juce::Rectangle<int>> outlines;
    Snapshot(dark, outlines);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Puts the origin at the top left with y growing downward, so the rectangles from Snapshot can
    // be used as they are.
    glOrtho(0.0, static_cast<double>(mWidth), static_cast<double>(mHeight), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    OpenGLGraphicalUtility::SetColour(juce::Colour(kDarkColour));
    for (const auto& r : dark)
        glRecti(r.getX(), r.getY(), r.getRight(), r.getBottom());
    OpenGLGraphicalUtility::SetColour(juce::Colour(kOutlineColour));
    // GL_LINES takes vertices in pairs, so each outline needs eight of them for its four separate
    // edges.
    glBegin(GL_LINES);
    for (const auto& r : outlines)
    {
        const float l = static_cast<float>(r.getX()), t = static_cast<float>(r.getY());
        const float rr = static_cast<float>(r.getRight()), b = static_cast<float>(r.getBottom());
        glVertex2f(l, t), glVertex2f(rr, t);
        glVertex2f(l, b), glVertex2f(rr, b);
        glVertex2f(l, t), glVertex2f(l, b);
        glVertex2f(rr, t), glVertex2f(rr, b);
    }
    glEnd();
}

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
