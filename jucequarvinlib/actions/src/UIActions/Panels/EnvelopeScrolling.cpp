/*
 * Scrolls a time ruler while a point is dragged past its edge, and reports the furthest last point
 * among several editors. In MouseBoundsScroll a drag runs one tick at once and starts a timer;
 * each tick replays the last drag by the step scrolled before, then measures a new step and
 * scrolls by it, until mouse-up stops the timer. MultiEnvAutoZoom is independent of this: a slot
 * call makes it query its editors and emit one position. Both Create functions throw when a named
 * component is missing or lacks the needed interface.
 */
#include "UIActions/Panels/EnvelopeScrolling.h"

#include "UIActions/ActionLookup.h"
#include "UIActions/ActionSupport.h"

#include "CException.h"
#include "actions/ActionXml.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace ActionXml = WrapperLib::ActionXml;

MouseBoundsScroll::MouseBoundsScroll(const std::string& name, ITimeRuler* ruler, IMouseBoundsScrollComp* scrolled,
                                     SmartComponent* dragged)
    : ISmartComponentListener(name), mRuler(ruler), mScrolled(scrolled), mDragged(dragged)
{
    if (mDragged)
        mDragged->AddListener(this);
}

MouseBoundsScroll::~MouseBoundsScroll()
{
    // mDragged is null once the component has announced its deletion, so no listener is removed
    // from a dead object.
    if (mDragged)
        mDragged->RemoveListener(this);
    stopTimer();
}

ISmartComponentListener* MouseBoundsScroll::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const std::string draggedName = ActionXml::RequiredText(node, "dragged-comp", shared, name);
    auto* dragged = Actions::FindComponent(shared, draggedName);
    if (!dragged)
        throw CException("Dragged Comp " + draggedName + " not found for MouseBoundsScroll " + name, "Create", __LINE__);
    // scrolled and dragged are one object seen through two types, which is why both pointers are
    // cleared together when it is deleted.
    auto* scrolled = dynamic_cast<IMouseBoundsScrollComp*>(dragged);
    if (!scrolled)
        throw CException("Dragged Comp " + draggedName + " is not a IMouseDragAutoComp ", "Create", __LINE__);
    const std::string rulerName = ActionXml::RequiredText(node, "time-ruler", shared, name);
    auto* rulerComponent = Actions::FindComponent(shared, rulerName);
    if (!rulerComponent)
        throw CException("TimeRuler " + rulerName + " not found for MouseBoundsScroll " + name, "Create", __LINE__);
    auto* ruler = dynamic_cast<ITimeRuler*>(rulerComponent);
    if (!ruler)
        throw CException("TimerRuler " + ActionXml::RawText(node, "time-ruler").value_or("") + " is not a TimeRuler ",
                         "Create", __LINE__);
    return new MouseBoundsScroll(name, ruler, scrolled, dragged);
}

int32_t MouseBoundsScroll::ScrollDistance() const
{
    auto* point = mScrolled->GetDraggablePoint(mScrolled->mDragIndex);
    // The ruler may span only the editor's time line, inset from its sides:
    // the drag is measured where the ruler is.
    int x = mScrolled->mDragX;
    // If the ruler is a component, x is converted to its coordinates: where it starts 20 pixels
    // inside the editor, an x of 5 becomes -15. Otherwise x is used unchanged.
    if (const auto* ruler = dynamic_cast<const juce::Component*>(mRuler); ruler && mDragged)
        x = ruler->getLocalPoint(mDragged, juce::Point<int>(x, 0)).x;
    // The point's half size is the margin, so the whole point is brought into view and not just
    // its centre. Without a point the margin is 0.
    return mRuler->GetScrollDelta(x, point ? point->GetHalfSize() : 0.0f);
}

void MouseBoundsScroll::onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&)
{
    if (!mScrolled || !mRuler)
        return;
    // A drag replayed by a tick can arrive here again; mInTick keeps it from starting a tick
    // inside the tick.
    if (!mInTick)
        timerCallback();
    // The step stays what the tick just scrolled: the next tick replays the
    // drag by it. Working it out again here gave 0 after a scroll, so a
    // drag that began past the edge scrolled once and the point stayed
    // behind the mouse.
    if (!isTimerRunning())
        startTimer(kTickMs);
}

void MouseBoundsScroll::onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&)
{
    stopTimer();
    // A later drag starts from its own mouse-down: nothing to replay.
    mStep = 0;
}

void MouseBoundsScroll::onSmartComponentBeingDeleted(SmartComponent* component)
{
    if (component != mDragged)
        return;
    // With mScrolled null, a drag or a timer tick that still arrives returns before touching the
    // editor.
    mDragged = nullptr;
    mScrolled = nullptr;
}

void MouseBoundsScroll::timerCallback()
{
    if (!mScrolled || !mRuler)
        return;
    Actions::UpdatingScope tick(mInTick);
    // The view moved by mStep in the last tick, so the drag anchor moves the opposite way: after a
    // scroll of 12 it is offset by -12. The first tick of a drag has step 0 and replays nothing.
    if (mStep != 0 && mScrolled->mDragIndex != -1 && mScrolled->mLastDragEvent)
        if (auto* point = mScrolled->GetDraggablePoint(mScrolled->mDragIndex))
            point->OffsetAndDrag(-mStep, *mScrolled->mLastDragEvent);
    // Measured after the replay, because the replayed drag may have recorded a new position. The
    // value is kept for the next tick to replay.
    mStep = ScrollDistance();
    if (mStep != 0)
        mRuler->ScrollBy(mStep);
}

MultiEnvAutoZoom::MultiEnvAutoZoom(const std::string& name) : ISmartComponentListener(name)
{
    RegisterSignal("SendLastPtPosition", e_void_double, &mSendLastPosition);
    RegisterSlot<void()>("LastPtPositionAsked", e_void_void,
                         Actions::Guarded<void()>("MultiEnvAutoZoom " + name, [this] { LastPointPositionAsked(); }));
}

MultiEnvAutoZoom::~MultiEnvAutoZoom()
{
    // The slot captures this, so it is disconnected while the members it uses still exist.
    DisconnectAllIncoming();
}

ISmartComponentListener* MultiEnvAutoZoom::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto zoom = std::make_unique<MultiEnvAutoZoom>(name);
    for (auto* child = node->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element = ActionXml::NodeName(child);
        const auto componentName = ActionXml::RawText(child, "name");
        // Every child element must be a named "comp"; anything else throws, and the unique_ptr
        // frees the half-built object.
        if (element != "comp" || !componentName)
            throw CException("[MultiEnvAutoZoom] Unknown node " + element + ", or missing name attribute", __FILE__,
                             __LINE__);
        auto* component = Actions::FindComponent(shared, *componentName);
        if (!component)
            throw CException("The component " + *componentName + " has not been found.", __FILE__, __LINE__);
        auto* editor = dynamic_cast<IDraggablePointOwner*>(component);
        if (!editor)
            throw CException("[MultiEnvAutoZoom] Node " + element + " is not a DraggablePoint::Owner", __FILE__,
                             __LINE__);
        zoom->AddEditor(editor);
    }
    return zoom.release();
}

void MultiEnvAutoZoom::LastPointPositionAsked()
{
    // Starting from 0 means no editors, or only negative positions, send 0. Positions 0.4, 0.9 and
    // 0.7 send 0.9.
    float last = 0.0f;
    for (auto* editor : mEditors)
        last = std::max(last, editor->GetLastPointPosition());
    mSendLastPosition(static_cast<double>(last));
}

}  // namespace Quarvin::JuceQuarvinLib
