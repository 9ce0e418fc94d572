#pragma once
// "mouse_dispatcher": passes the presses, drags and releases of a mask
// component on to the components under it, split by button.
// "multicomponentlistener": emits "sendfirstvisible" with the index of the
// first visible component of a list whenever one of them is shown or hidden.

#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class MouseDispatcher : public DeclarativeUI::ISmartComponentListener
{
public:
    enum EEventType : int32_t
    {
        kRightClick = 0,
        kLeftClick = 1,
    };
    struct SMouseTarget
    {
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> component;
        int32_t eventType = kLeftClick;
    };

    static MouseDispatcher* Create(xml_tools::Node* element, const std::string& name, SShared& shared);
    MouseDispatcher(const std::string& name, DeclarativeUI::SmartComponent* mask);

    void AddTarget(DeclarativeUI::SmartComponent* target, int32_t eventType);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    // Right-button targets for a popup press (on Linux only the right button:
    // Ctrl is not a popup modifier), then left-button targets.
    template <typename F>
    void Forward(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event, F&& send);

    DeclarativeUI::SmartComponent* mMaskComponent;
    std::vector<SMouseTarget> mMouseTargets;
};

class MultiComponentListener : public DeclarativeUI::ISmartComponentListener,
                               public DeclarativeUI::Signals,
                               public DeclarativeUI::Slots
{
public:
    static MultiComponentListener* Create(xml_tools::Node* element, const std::string& name, SShared& shared);
    explicit MultiComponentListener(const std::string& name);

    void AddComponent(DeclarativeUI::SmartComponent* component);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentShowingChanged(DeclarativeUI::SmartComponent* component, bool showing) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    bool RegisterSignalImpl(const std::string&) override { return false; }
    bool RegisterSlotImpl(const std::string&) override { return false; }

private:
    std::vector<DeclarativeUI::SmartComponent*> mComponents;
    boost::signals2::signal<void(int)> mSendFirstVisible;
};

}  // namespace Quarvin::JuceQuarvinLib
