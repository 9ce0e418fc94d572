/*
 * Runs the debug window: the controller receives component clicks, keeps one selected component
 * and hands it to both editors. An Alt-click selects, a second one on the same component
 * deselects, and the rebuild button passes its request to the owner view. The controller and both
 * editors each hold a non-owning pointer to the selection, so the three must be set and cleared
 * together.
 */
#include "DeclarativeUI/DebugWindow.h"

#include "DeclarativeUI/RootViews.h"
#include "LookAndFeel/AColour.h"
#include "Widgets/Button.h"

namespace Quarvin::JuceQuarvinLib::Debug
{

using DeclarativeUI::SmartComponent;

namespace
{
const std::string kRebuildButtonName = "Rebuild_Button";
}

DebugController::DebugController() : ISmartComponentListener("Debug Tool Listener"), SmartComponent("Debug Tool")
{
    mRebuildButton = std::make_unique<Button>(kRebuildButtonName, false);
    mRebuildButton->mBackgroundColour = AColour::FindNamedColour("popupmenu-bg");
    mRebuildButton->SetTextColour(AColour::FindNamedColour("popupmenu-text"));
    mRebuildButton->SetText("Rebuild");
    mRebuildButton->FitSizeToCurrentText();
    mRebuildButton->AddListener(this);
    addAndMakeVisible(*mRebuildButton);

    mMover = std::make_unique<SmartComponentMover>();
    addAndMakeVisible(*mMover);
    mParamEditor = std::make_unique<SmartComponentParamEditor>();
    addAndMakeVisible(*mParamEditor);
}

DebugController::~DebugController()
{
    // The order matters: no timer may fire during teardown, Deselect still calls both editors, and
    // the listener and children are detached before their objects go.
    stopTimer();
    Deselect();
    mRebuildButton->RemoveListener(this);
    removeAllChildren();
    mRebuildButton.reset();
    mParamEditor.reset();
    mMover.reset();
}

void DebugController::SetOwnerView(DeclarativeUI::BaseView* view)
{
    mOwnerView = view;
}

void DebugController::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr)
        return;
    // Tested before the Alt key, so a plain click on the button is enough.
    if (component == mRebuildButton.get())
    {
        if (mOwnerView != nullptr)
            mOwnerView->ScheduleRebuild();
        return;
    }
    if (!event.mods.isAltDown())
        return;
    if (mSelected == component)
    {
        // Deselected a moment later, once the click has been handled.
        startTimer(kDeselectDelayMs);
        return;
    }
    // Takes the highlight and the editors' listeners off the old component before the new one is
    // stored.
    if (mSelected != nullptr)
        Deselect();
    mSelected = component;
    component->SetHighlighted(true);
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
    mParamEditor->SetComponent(component);
    mMover->SetComponent(component);
}

void DebugController::Deselect()
{
    if (mSelected == nullptr)
        return;
    mSelected->SetHighlighted(false);
    mSelected = nullptr;
    mParamEditor->SetComponent(nullptr);
    mMover->SetComponent(nullptr);
}

void DebugController::timerCallback()
{
    Deselect();
    // JUCE timers repeat, so stopping here makes the delay a single shot.
    stopTimer();
}

void DebugController::onSmartComponentBeingDeleted(SmartComponent* component)
{
    if (component == nullptr || component != mSelected)
        return;
    // Uses ForgetComponent instead of Deselect, which would change the highlight and the listener
    // list of a component that is being destroyed.
    mParamEditor->ForgetComponent(component);
    mMover->ForgetComponent(component);
    mSelected = nullptr;
}

void DebugController::UpdateLayout()
{
    const int width = getWidth();
    const int height = getHeight();
    // At 400 by 480 the mover gets y 0 to 240, the parameter editor 240 to 420, and the button 420
    // to 460, 100 wide from x 50.
    mMover->setBounds(0, 0, width, height / 2);
    mParamEditor->setBounds(0, height / 2, width, 3 * height / 8);
    mRebuildButton->setBounds(width / 8, 7 * height / 8, width / 4, height / 12);
    mParamEditor->LayoutFields();
    mParamEditor->repaint();
    mMover->LayoutFields();
    mMover->repaint();
}

// ---- DebugWindow ---------------------------------------------------------------------

DebugWindow::DebugWindow(bool addToDesktop)
    : juce::DocumentWindow("Debug Tool Window", juce::Colour::fromString("FF1b1b20"), juce::DocumentWindow::allButtons,
                           true)
{
    // The controller is a member, so the window must not own or delete it.
    setContentNonOwned(&mController, false);
    if (!addToDesktop)
        setAlwaysOnTop(true);
}

DebugWindow::~DebugWindow()
{
    // mController is destroyed before the base window, which must let go of it first.
    clearContentComponent();
}

void DebugWindow::closeButtonPressed()
{
    // The window does not hide itself; without a handler the close button does nothing.
    if (onClose)
        onClose();
}

}  // namespace Quarvin::JuceQuarvinLib::Debug
