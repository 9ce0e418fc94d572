/*
 * Declares a panel that is both a view of the controller's current step and the listener of its
 * own widgets. The fixed widgets are members, while the paragraph rows and warning labels are
 * created on demand and deleted by the panel. It keeps no copy of the step, so whoever changes the
 * step has to see that OnTutoChanged runs.
 */
#pragma once
// The tutorial editor's panel for the current step: its title, paragraphs and
// preloaded preset, the edit modes that pick components, zones and signal
// targets on the instrument's interface, and the spell warnings.

#include "Tutorials/Editor/TELookAndFeel.h"
#include "Tutorials/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

// One warning line per unknown word of the text, in order: the word (without
// one trailing punctuation mark), " -> ", then each suggestion and a blank.
std::vector<std::string> SpellWarningLines(const std::string& text,
                                           const std::function<bool(const std::string&)>& known,
                                           const std::function<std::vector<std::string>(const std::string&)>& suggest);

class TutoStepEditor : public juce::Component,
                       public juce::Button::Listener,
                       public juce::TextEditor::Listener,
                       public juce::ComboBox::Listener,
                       public TutoCompObserver
{
public:
    // Valid target indices are 0 to 5, the same for buttons, slot boxes and the controller's
    // signal targets.
    static constexpr int kSignalTargets = 6;

    explicit TutoStepEditor(TutoEditorController* controller);
    ~TutoStepEditor() override;

    void OnTutoChanged() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void resized() override;
    void paint(juce::Graphics& g) override;
    void StoreZones();
    void RefreshSignalTargets();
    // Unlike the refresh methods, this and SavePresetOfStep use the controller without a null
    // check.
    void CheckSpelling();
    void SavePresetOfStep();

    juce::Label& GetTitleLabel() { return mTitleLabel; }
    juce::TextEditor& GetTitleField() { return mTitleField; }
    juce::Label& GetPresetLabel() { return mPresetLabel; }
    juce::TextButton& GetPresetButton() { return mPresetButton; }
    juce::Component& GetParagraphs() { return mParagraphs; }
    juce::Viewport& GetParagraphViewport() { return mParagraphViewport; }
    juce::TextButton& GetAddButton() { return mAddButton; }
    juce::Component& GetWarnings() { return mWarnings; }
    juce::TextButton& GetComponentButton() { return mComponentButton; }
    juce::TextButton& GetZonesButton() { return mZonesButton; }
    juce::TextButton& GetSpellButton() { return mSpellButton; }
    // at throws std::out_of_range for an index outside 0 to 5.
    juce::TextButton& GetTargetButton(int i) { return *mTargetButtons.at(i); }
    juce::ComboBox& GetSlotBox(int i) { return *mSlotBoxes.at(i); }

private:
    void ClearChildren(juce::Component& container);
    int CurrentPosition() const;

    // Not owned, and may be null: the panel then shows an empty step and ignores clicks.
    TutoEditorController* mController;
    juce::Label mTitleLabel;
    juce::TextEditor mTitleField;
    juce::Label mPresetLabel;
    juce::TextButton mPresetButton;
    // Holds only rows made by OnTutoChanged; resized counts its children to find the height, so
    // nothing else may be added.
    juce::Component mParagraphs;
    juce::Viewport mParagraphViewport;
    juce::TextButton mAddButton;
    // Holds one label per warning line and is sized by their count as well.
    juce::Component mWarnings;
    juce::Viewport mWarningViewport;
    juce::Label mWarningsLabel;
    juce::TextButton mComponentButton;
    juce::TextButton mZonesButton;
    juce::TextButton mSpellButton;
    // Shared by the toggle buttons and the add button, which must be unhooked before it is
    // destroyed.
    TELookAndFeel mLookAndFeel;
    std::map<int, std::unique_ptr<juce::TextButton>> mTargetButtons;
    std::map<int, std::unique_ptr<juce::ComboBox>> mSlotBoxes;
    // A sixth of the panel's width after the first layout.
    int mButtonWidth = 50;
    juce::Colour mBackground{0xFF27272D};
    static constexpr int kBottomBar = 30;
    static constexpr int kFieldWidth = 250;
    static constexpr int kRowHeight = 30;
    static constexpr int kWarningRow = 16;
    static constexpr int kParagraphRow = 60;
    static constexpr int kGap = 5;
    static constexpr int kMargin = 10;
};

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
