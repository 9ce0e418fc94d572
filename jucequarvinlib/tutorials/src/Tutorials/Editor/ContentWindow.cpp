/*
 * Builds the editor window's layout and keeps the step rows matching the controller. The
 * constructor registers the window as an observer; OnTutoChanged() then deletes every row, makes
 * new ones from the controller's steps and calls resized() to place them. The rows are owned by
 * hand through the step list, while the other parts are members. Button presses run inside
 * EditorGuard and act on the controller.
 */
#include "Tutorials/Editor/ContentWindow.h"

#include "Tutorials/Editor/EditorGuard.h"
#include "Tutorials/Editor/TutoStepItem.h"

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

// The toolbar receives this window before the step list and buttons are constructed; that works
// because its constructor only stores the pointer.
ContentWindow::ContentWindow(TutoEditorController* controller)
    : mController(controller), mToolbar(controller, this), mStepEditor(controller)
{
    mStepViewport.setScrollBarThickness(5);
    addAndMakeVisible(mStepList);
    addAndMakeVisible(mToolbar);
    // Added hidden, like the three buttons below: OnTutoChanged() shows them once a tutorial is
    // loaded.
    addChildComponent(mStepEditor);
    addAndMakeVisible(mStepViewport);
    // Moves the list from the window into the viewport. The false keeps the viewport from deleting
    // it, as it is a member here.
    mStepViewport.setViewedComponent(&mStepList, false);
    mNewStep.setButtonText("New Step");
    mNewStep.setColour(juce::TextButton::buttonColourId, juce::Colours::green);
    mNewStep.setColour(juce::TextButton::buttonOnColourId, juce::Colours::green);
    mNewStep.setLookAndFeel(&mLookAndFeel);
    addChildComponent(mNewStep);
    mNewStep.addListener(this);
    for (auto* button : {&mMoveUp, &mMoveDown})
    {
        button->setButtonText(button == &mMoveUp ? "Move Up" : "Move Down");
        button->setColour(juce::TextButton::buttonColourId, juce::Colours::darkblue);
        button->setLookAndFeel(&mLookAndFeel);
        addChildComponent(button);
        button->addListener(this);
    }
    if (mController)
        mController->AddObserver(this);
}

ContentWindow::~ContentWindow()
{
    // A JUCE component does not delete its children, so the rows must go before the list does.
    ClearItems();
    for (auto* button : {&mNewStep, &mMoveUp, &mMoveDown})
        button->setLookAndFeel(nullptr);
}

void ContentWindow::ClearItems()
{
    // Detached first, then deleted, from the last child down.
    while (mStepList.getNumChildComponents() > 0)
    {
        juce::Component* item = mStepList.getChildComponent(mStepList.getNumChildComponents() - 1);
        mStepList.removeChildComponent(item);
        delete item;
    }
}

void ContentWindow::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
}

void ContentWindow::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The list's height follows the step count, which gives the viewport its scroll range: 10
    // steps make it 350 high.
    mStepCount = mController ? static_cast<int>(mController->GetSteps().size()) : 0;
    mToolbar.setBounds(0, 0, w / 3, 30);
    mStepViewport.setBounds(0, 30, w / 3 - 20, h - 60);
    mStepList.setBounds(mStepList.getX(), 30, w / 3 - 40, mStepCount * 35);
    // Bounded by both counts, because a resize can arrive when the rows do not yet match the
    // controller's steps.
    for (int i = 0; i < mStepCount && i < mStepList.getNumChildComponents(); ++i)
        mStepList.getChildComponent(i)->setBounds(20, i * 35, w / 3 - 60, 35);
    // The three buttons stand side by side from x = 20: for a width of 900 each is 80 wide, at 20,
    // 100 and 180.
    const int bw = w / 9 - 20;
    mNewStep.setBounds(20, h - 30, bw, 30);
    mMoveUp.setBounds(20 + bw, h - 30, bw, 30);
    mMoveDown.setBounds(20 + 2 * bw, h - 30, bw, 30);
    mStepEditor.setBounds(w / 3, 0, (2 * w) / 3, h);
}

void ContentWindow::buttonClicked(juce::Button* button)
{
    EditorGuard(mController, "Step list", [&] {
        if (!mController)
            return;
        if (button == &mNewStep)
        {
            mController->AddStep();
            OnTutoChanged();
        }
        else if (button == &mMoveUp)
            mController->MoveStepUp();
        else if (button == &mMoveDown)
            mController->MoveStepDown();
    });
}

void ContentWindow::OnTutoChanged()
{
    ClearItems();
    if (mController && !mController->GetSteps().empty())
    {
        // Can be null; then no row is marked as current. Rows are numbered from 1.
        const TutoStep* current = mController->CurrentStep();
        int position = 1;
        for (const auto& step : mController->GetSteps())
        {
            auto* item = new TutoStepItem(mController, step->id, position++, step->title,
                                          current != nullptr && step->id == current->id);
            mStepList.addAndMakeVisible(item);
        }
    }
    const bool loaded = mController && mController->mTutoLoaded;
    for (juce::Component* part :
         std::initializer_list<juce::Component*>{&mStepEditor, &mNewStep, &mMoveUp, &mMoveDown})
        part->setVisible(loaded);
    // Adding a child does not lay it out, so the new rows would stay without a size until the next
    // resize.
    resized();
}

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
