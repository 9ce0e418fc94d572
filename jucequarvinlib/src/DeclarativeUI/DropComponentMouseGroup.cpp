/*
 * Tracks whether a dragged item is over a group or anything inside it, and emits signals when that
 * changes. JUCE's enter, exit and drop callbacks and a global mouse listener all lead to
 * SetDragOver, which ignores repeats. The listener is attached only while the container drags or a
 * drag is over the group, so the start and end of a container's drag must be announced through
 * ContainerDragChanged. Signals exist only once requested by name, hence the null checks before
 * emitting.
 */
#include "DeclarativeUI/DropComponentMouseGroup.h"

#include "CLog.h"

#include <exception>
#include <vector>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

DropComponentMouseGroup::DropComponentMouseGroup(const std::string& name) : SmartComponent(name) {}

DropComponentMouseGroup::~DropComponentMouseGroup()
{
    // The desktop keeps a plain pointer to the watcher, so it must be removed before this object
    // goes.
    juce::Desktop::getInstance().removeGlobalMouseListener(&mWatcher);
}

void DropComponentMouseGroup::ContainerDragChanged(juce::Component& container, bool started)
{
    auto* dragContainer = dynamic_cast<juce::DragAndDropContainer*>(&container);
    // Groups inside a nested container follow that one's drags.
    std::vector<juce::Component::SafePointer<DropComponentMouseGroup>> groups;
    std::vector<juce::Component*> pending{&container};
    while (!pending.empty())
    {
        juce::Component* c = pending.back();
        pending.pop_back();
        if (auto* group = dynamic_cast<DropComponentMouseGroup*>(c);
            group != nullptr && juce::DragAndDropContainer::findParentDragContainerFor(group) == dragContainer)
            groups.emplace_back(group);
        for (juce::Component* child : c->getChildren())
            pending.push_back(child);
    }
    for (auto& group : groups)
        if (group != nullptr)
        {
            group->mContainerDragging = started;
            group->UpdateFollowing();
        }
}

void DropComponentMouseGroup::UpdateFollowing()
{
    const bool follow = mContainerDragging || mDragOver;
    // Keeps adding and removing the listener strictly paired. If the container's drag ends while
    // mDragOver is still set, following goes on until SetDragOver(false).
    if (follow == mFollowing)
        return;
    mFollowing = follow;
    if (follow)
        juce::Desktop::getInstance().addGlobalMouseListener(&mWatcher);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener(&mWatcher);
}

bool DropComponentMouseGroup::RegisterSignalImpl(const std::string& name)
{
    if (name == "ItemDragEnterVoid" || name == "ItemDragExitVoid")
    {
        auto& member = name == "ItemDragEnterVoid" ? mEnter : mExit;
        // A repeated request keeps the existing signal, because replacing it would destroy the
        // object whose pointer was registered.
        if (member)
            return true;
        member = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal<void()>(name, e_void_void, member.get());
        return true;
    }
    if (name == "ItemDragIsOverGroup")
    {
        if (mIsOver)
            return true;
        mIsOver = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal<void(int)>(name, e_void_int, mIsOver.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

void DropComponentMouseGroup::InitAfterAllGUILoaded(SmartComponent*)
{
    // Gives receivers a defined starting state of "not over".
    if (mIsOver)
        (*mIsOver)(0);
}

void DropComponentMouseGroup::itemDragEnter(const SourceDetails&)
{
    SetDragOver(true);
}

void DropComponentMouseGroup::itemDragExit(const SourceDetails&)
{
    if (!mDragOver)
        return;
    auto& desktop = juce::Desktop::getInstance();
    const juce::MouseInputSource* dragging = desktop.getDraggingMouseSource(0);
    const juce::MouseInputSource source = dragging != nullptr ? *dragging : desktop.getMainMouseSource();
    // An exit alone proves nothing, so the pointer decides: on a nested part of the group the
    // state stays and no signal fires; elsewhere the group reports the exit.
    FollowPointer(source.getScreenPosition().roundToInt());
}

void DropComponentMouseGroup::itemDropped(const SourceDetails&)
{
    SetDragOver(false);
}

bool DropComponentMouseGroup::IsOnGroup(juce::Point<int> screenPosition) const
{
    if (!isShowing())
        return false;
    juce::ComponentPeer* peer = getPeer();
    if (peer == nullptr)
        return false;
    juce::Component& top = peer->getComponent();
    // The search starts at the top of the window, so a sibling drawn over the group is found
    // instead of it and the answer is false. Asking only the group would miss that.
    const juce::Component* hit = top.getComponentAt(top.getLocalPoint(nullptr, screenPosition));
    return hit != nullptr && (hit == this || isParentOf(hit));
}

bool DropComponentMouseGroup::IsDragActive() const
{
    const auto* container = juce::DragAndDropContainer::findParentDragContainerFor(const_cast<DropComponentMouseGroup*>(this));
    return container != nullptr && container->isDragAndDropActive();
}

void DropComponentMouseGroup::FollowPointer(juce::Point<int> screenPosition)
{
    SetDragOver(IsDragActive() && IsOnGroup(screenPosition));
}

void DropComponentMouseGroup::SetDragOver(bool over)
{
    if (over == mDragOver)
        return;
    // Set before the signals so that a handler calling IsDragOver sees the new state. Entering
    // emits "ItemDragEnterVoid" and then 1; leaving emits "ItemDragExitVoid" and then 0.
    mDragOver = over;
    if (over && mEnter)
        (*mEnter)();
    else if (!over && mExit)
        (*mExit)();
    if (mIsOver)
        (*mIsOver)(over ? 1 : 0);
    UpdateFollowing();
}

void DropComponentMouseGroup::DragWatcher::mouseDrag(const juce::MouseEvent& event)
{
    try
    {
        // mDragOver is tested too, so that a group still marked as over reports the exit once the
        // drag is no longer active.
        if (mOwner.mDragOver || mOwner.IsDragActive())
            mOwner.FollowPointer(event.getScreenPosition());
    }
    catch (const std::exception& error)
    {
        // Signal handlers run inside this call; their exceptions are logged here rather than
        // passed into JUCE's mouse handling.
        CLog::Log("gui", CLog::kError, "DropComponentMouseGroup [ mouseDrag ] ", error.what());
    }
}

void DropComponentMouseGroup::DragWatcher::mouseUp(const juce::MouseEvent&)
{
    try
    {
        // The button is up: whatever happens to the drag, it is no longer over the group.
        mOwner.SetDragOver(false);
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "DropComponentMouseGroup [ mouseUp ] ", error.what());
    }
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
