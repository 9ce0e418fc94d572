#pragma once
// The whole content of the tutorial editor's window: the toolbar over the
// step list (left third, with New Step / Move Up / Move Down along the
// bottom) and the step editor (right two thirds). The list is rebuilt from
// the controller's steps on every change. Message thread only.

#include "Tutorials/Editor/TELookAndFeel.h"
#include "Tutorials/Editor/TutoEditorToolbar.h"
#include "Tutorials/Editor/TutoStepEditor.h"
#include "Tutorials/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

class ContentWindow : public juce::Component, public juce::Button::Listener, public TutoCompObserver
{
public:
    explicit ContentWindow(TutoEditorController* controller);
    ~ContentWindow() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void OnTutoChanged() override;

    TutoEditorToolbar& GetToolbar() { return mToolbar; }
    TutoStepEditor& GetStepEditor() { return mStepEditor; }
    juce::Component& GetStepList() { return mStepList; }
    juce::Viewport& GetStepViewport() { return mStepViewport; }
    juce::TextButton& GetNewStepButton() { return mNewStep; }
    juce::TextButton& GetMoveUpButton() { return mMoveUp; }
    juce::TextButton& GetMoveDownButton() { return mMoveDown; }
    int GetStepCount() const { return mStepCount; }

private:
    void ClearItems();

    TutoEditorController* mController;
    juce::Colour mBackground{0xFF1B1B20};
    TELookAndFeel mLookAndFeel;
    TutoEditorToolbar mToolbar;
    TutoStepEditor mStepEditor;
    juce::Component mStepList;
    juce::Viewport mStepViewport;
    juce::TextButton mNewStep;
    juce::TextButton mMoveUp;
    juce::TextButton mMoveDown;
    int mStepCount = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
