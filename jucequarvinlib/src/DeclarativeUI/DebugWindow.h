#pragma once
// The interface's debug window: Alt-click selects a component of the built
// interface; the mover shows and changes its bounds, the parameter editor
// the parameter it controls, and a button rebuilds the interface.

#include "DeclarativeUI/DebugEditors.h"
#include "DeclarativeUI/SmartComponent.h"

#include <functional>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class Button;
namespace DeclarativeUI
{
class BaseView;
}
}  // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::Debug
{

class DebugController : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::SmartComponent,
                        public juce::Timer
{
public:
    static constexpr int kRebuildDelayMs = 100;
    static constexpr int kDeselectDelayMs = 20;

    DebugController();
    ~DebugController() override;

    // The view asked to rebuild; none keeps the button idle.
    void SetOwnerView(DeclarativeUI::BaseView* view);
    DeclarativeUI::BaseView* GetOwnerView() const { return mOwnerView; }
    juce::Component* GetSelected() const { return mSelected; }
    SmartComponentMover& GetMover() { return *mMover; }
    SmartComponentParamEditor& GetParamEditor() { return *mParamEditor; }
    Button& GetRebuildButton() { return *mRebuildButton; }

    void Deselect();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void UpdateLayout() override;
    void timerCallback() override;

private:
    DeclarativeUI::SmartComponent* mSelected = nullptr;
    DeclarativeUI::BaseView* mOwnerView = nullptr;
    std::unique_ptr<SmartComponentMover> mMover;
    std::unique_ptr<SmartComponentParamEditor> mParamEditor;
    std::unique_ptr<Button> mRebuildButton;
};

class DebugWindow : public juce::DocumentWindow
{
public:
    // The builder passes true; false keeps the window above the others.
    explicit DebugWindow(bool addToDesktop);
    ~DebugWindow() override;

    DebugController& GetController() { return mController; }
    // Run when the window's close button is pressed.
    std::function<void()> onClose;
    void closeButtonPressed() override;

private:
    DebugController mController;
};

}  // namespace Quarvin::JuceQuarvinLib::Debug
