#pragma once
// A component that reports, through signals, when a dragged item enters or
// leaves it and everything inside it. Drops are not consumed.

#include "DeclarativeUI/SmartComponent.h"

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

class DropComponentMouseGroup : public SmartComponent, public juce::DragAndDropTarget
{
public:
    explicit DropComponentMouseGroup(const std::string& name);
    ~DropComponentMouseGroup() override;

    bool RegisterSignalImpl(const std::string& name) override;
    void InitAfterAllGUILoaded(SmartComponent* root) override;

    bool isInterestedInDragSource(const SourceDetails&) override { return true; }
    // The drag is over: the group reports it left.
    void itemDropped(const SourceDetails&) override;
    void itemDragEnter(const SourceDetails& details) override;
    // JUCE also reports an exit when the drag moves onto a nested target;
    // the group stays over while the pointer is still on one of its parts.
    void itemDragExit(const SourceDetails& details) override;
    bool IsDragOver() const { return mDragOver; }
    // Whether a point of the screen falls on the group or one of its parts
    // (not on a window or sibling drawn over them).
    bool IsOnGroup(juce::Point<int> screenPosition) const;
    // A drag of the container began or ended: the groups it holds follow the
    // pointer only meanwhile (JUCE polls the pointer for every global mouse
    // listener).
    static void ContainerDragChanged(juce::Component& container, bool started);
    bool IsFollowingPointer() const { return mFollowing; }

private:
    // JUCE tells a target only of the drags over its bare parts: a drag that
    // enters through a nested target, leaves through one or ends on one would
    // tell the group nothing. The group follows the pointer itself.
    class DragWatcher : public juce::MouseListener
    {
    public:
        explicit DragWatcher(DropComponentMouseGroup& owner) : mOwner(owner) {}
        void mouseDrag(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;

    private:
        DropComponentMouseGroup& mOwner;
    };

    bool IsDragActive() const;
    void FollowPointer(juce::Point<int> screenPosition);
    void SetDragOver(bool over);
    // Follows the pointer while its container drags or a drag is over it.
    void UpdateFollowing();

    bool mDragOver = false;
    bool mContainerDragging = false;
    bool mFollowing = false;
    std::unique_ptr<boost::signals2::signal<void()>> mEnter;
    std::unique_ptr<boost::signals2::signal<void()>> mExit;
    std::unique_ptr<boost::signals2::signal<void(int)>> mIsOver;
    DragWatcher mWatcher{*this};
};

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
