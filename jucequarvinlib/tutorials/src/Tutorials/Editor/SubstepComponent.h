#pragma once
// One paragraph row of the step editor: the text, its style and "Remove".
// Edits go straight into the current step; nothing is rebuilt while typing.

#include "Tutorials/Editor/TELookAndFeel.h"
#include "Tutorials/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

class SubstepComponent : public juce::Component,
                         public juce::Button::Listener,
                         public juce::TextEditor::Listener,
                         public juce::ComboBox::Listener,
                         public TutoCompObserver
{
public:
    SubstepComponent(TutoEditorController* controller, int index);
    ~SubstepComponent() override;

    void resized() override;
    void paint(juce::Graphics&) override {}
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void OnTutoChanged() override {}

    juce::TextEditor& GetTextField() { return mText; }
    juce::ComboBox& GetStyleBox() { return mStyle; }
    juce::TextButton& GetRemoveButton() { return mRemove; }
    int GetIndex() const { return mIndex; }

private:
    Paragraph* EditedParagraph() const;

    int mIndex;
    juce::TextEditor mText;
    juce::ComboBox mStyle;
    juce::TextButton mRemove;
    TutoEditorController* mController;
    TELookAndFeel mLookAndFeel;
};

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
