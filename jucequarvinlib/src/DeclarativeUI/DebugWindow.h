#pragma once
// The interface's debug window: a component inspector that listens to the
// named components and shows the last one pointed at or clicked.

#include "DeclarativeUI/SmartComponent.h"

#include <functional>
#include <string>

namespace Quarvin::JuceQuarvinLib::Debug
{

class ComponentInspector : public juce::Component, public DeclarativeUI::ISmartComponentListener
{
public:
    ComponentInspector() : ISmartComponentListener("ComponentInspector") {}

    void SetBaseView(DeclarativeUI::SmartComponent* baseView) { mBaseView = baseView; }
    DeclarativeUI::SmartComponent* GetBaseView() const { return mBaseView; }
    // "name (x, y, w, h)" of the last component inspected, empty before.
    const std::string& GetDescription() const { return mDescription; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void paint(juce::Graphics& g) override;

private:
    void Inspect(DeclarativeUI::SmartComponent* component);

    DeclarativeUI::SmartComponent* mBaseView = nullptr;
    DeclarativeUI::SmartComponent* mInspected = nullptr;
    std::string mDescription;
};

class DebugWindow : public juce::DocumentWindow
{
public:
    explicit DebugWindow(bool constructed);
    ~DebugWindow() override;

    ComponentInspector& GetInspector() { return mInspector; }
    // Run when the window's close button is pressed.
    std::function<void()> onClose;
    void closeButtonPressed() override;

private:
    ComponentInspector mInspector;
};

}  // namespace Quarvin::JuceQuarvinLib::Debug
