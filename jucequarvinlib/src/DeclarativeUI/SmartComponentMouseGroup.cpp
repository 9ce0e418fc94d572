/*
 * Turns the raw mouse events of a component tree into one over/not-over state and reports its
 * changes as signals. A mouse event merely triggers an asynchronous update, which asks where the
 * mouse is by then; UpdateGroupState calls a hook when the answer differs from mOver. The smart
 * component's hooks fire signals that exist once RegisterSignalImpl was asked for them.
 */
#include "DeclarativeUI/SmartComponentMouseGroup.h"

namespace Quarvin::JuceQuarvinLib
{

MouseEnterGroup::MouseEnterGroup(juce::Component& component) : mComponent(component)
{
    mComponent.addMouseListener(this, true);
}

MouseEnterGroup::~MouseEnterGroup()
{
    // No update may still be waiting when the object it would call is gone.
    cancelPendingUpdate();
    mComponent.removeMouseListener(this);
}

void MouseEnterGroup::handleAsyncUpdate()
{
    UpdateGroupState(mComponent.isMouseOverOrDragging(true));
}

void MouseEnterGroup::UpdateGroupState(bool over)
{
    // Repeated answers stop here, so enter and exit hooks strictly alternate.
    if (over == mOver)
        return;
    mOver = over;
    if (over)
        OnMouseEnterGroup();
    else
        OnMouseExitGroup();
}

namespace DeclarativeUI
{

SmartComponentMouseGroup::~SmartComponentMouseGroup()
{
    mIsOver.reset();
    mExit.reset();
    mEnter.reset();
}

bool SmartComponentMouseGroup::RegisterSignalImpl(const std::string& name)
{
    if (name == "MouseEnterVoid" || name == "MouseExitVoid")
    {
        auto& member = name == "MouseEnterVoid" ? mEnter : mExit;
        if (member)
            return true;
        // A second request for a name returns above: replacing the signal would destroy the one
        // whose raw pointer was registered.
        member = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal<void()>(name, e_void_void, member.get());
        return true;
    }
    if (name == "MouseIsOverGroup")
    {
        if (mIsOver)
            return true;
        mIsOver = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal<void(int)>(name, e_void_int, mIsOver.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

bool SmartComponentMouseGroup::RegisterSlotImpl(const std::string& name)
{
    if (name != "DisableMouseEvents")
        return SmartComponent::RegisterSlotImpl(name);
    // The value says "disable": 0 enables the events, any other number disables them.
    RegisterSlot<void(int)>(name, e_void_int, [this](int value) { mMouseEventsEnabled = value == 0; });
    return true;
}

void SmartComponentMouseGroup::InitAfterAllGUILoaded(SmartComponent*)
{
    // Connected slots start from "not over", as no exit has been fired yet.
    if (mIsOver)
        (*mIsOver)(0);
}

void SmartComponentMouseGroup::OnMouseEnterGroup()
{
    // mOver has changed already, so an enter held back here is not sent later when events are
    // enabled.
    if (!mMouseEventsEnabled)
        return;
    if (mEnter)
        (*mEnter)();
    if (mIsOver)
        (*mIsOver)(1);
}

void SmartComponentMouseGroup::OnMouseExitGroup()
{
    if (!mMouseEventsEnabled)
        return;
    if (mExit)
        (*mExit)();
    if (mIsOver)
        (*mIsOver)(0);
}

}  // namespace DeclarativeUI
}  // namespace Quarvin::JuceQuarvinLib
