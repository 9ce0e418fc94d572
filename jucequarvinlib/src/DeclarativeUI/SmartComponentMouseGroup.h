#pragma once
// A component whose children share one hover area: signals tell when the
// mouse enters or leaves the group as a whole.

#include "DeclarativeUI/SmartComponent.h"

namespace Quarvin::JuceQuarvinLib
{

// Watches the mouse over a component and all its nested children, and calls
// its hooks once when the mouse comes over the group and once when it has
// left all of it. Moves between the members are decided after the pending
// enter and exit events, so they produce no call.
class MouseEnterGroup : private juce::MouseListener, private juce::AsyncUpdater
{
public:
    explicit MouseEnterGroup(juce::Component& component);
    ~MouseEnterGroup() override;

    virtual void OnMouseEnterGroup() {}
    virtual void OnMouseExitGroup() {}
    bool IsMouseOverGroup() const { return mOver; }
    // Decides now instead of on the message loop (also used by tests).
    void UpdateGroupState(bool over);

private:
    void mouseEnter(const juce::MouseEvent&) override { triggerAsyncUpdate(); }
    void mouseExit(const juce::MouseEvent&) override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override;

    juce::Component& mComponent;
    bool mOver = false;
};

namespace DeclarativeUI
{

class SmartComponentMouseGroup : public SmartComponent, public MouseEnterGroup
{
public:
    explicit SmartComponentMouseGroup(const std::string& title) : SmartComponent(title), MouseEnterGroup(static_cast<juce::Component&>(*this)) {}
    ~SmartComponentMouseGroup() override;

    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void InitAfterAllGUILoaded(SmartComponent* root) override;
    void OnMouseEnterGroup() override;
    void OnMouseExitGroup() override;
    bool AreMouseEventsEnabled() const { return mMouseEventsEnabled; }

private:
    bool mMouseEventsEnabled = true;
    std::unique_ptr<boost::signals2::signal<void()>> mEnter;
    std::unique_ptr<boost::signals2::signal<void()>> mExit;
    std::unique_ptr<boost::signals2::signal<void(int)>> mIsOver;
};

}  // namespace DeclarativeUI
}  // namespace Quarvin::JuceQuarvinLib
