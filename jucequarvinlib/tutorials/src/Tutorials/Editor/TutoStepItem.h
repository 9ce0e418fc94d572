#pragma once
// One row of the tutorial editor's step list: the step's number and title, a
// selected outline for the current step; a click selects the step, "Remove"
// deletes it. Rows are rebuilt, never updated. Message thread only.

#include "Tutorials/Editor/TELookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Quarvin::JuceQuarvinLib::TutoEditor
{
class TutoEditorController;

// The first 50 characters of a title with its line feeds taken out.
juce::String ShortStepTitle(const juce::String& title);

class TutoStepItem : public juce::ToggleButton, public juce::Button::Listener
{
public:
    TutoStepItem(TutoEditorController* controller, int id, int position, const std::string& title, bool selected);
    ~TutoStepItem() override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    juce::Label& GetNumberLabel() { return mNumber; }
    juce::Label& GetTitleLabel() { return mTitle; }
    juce::TextButton& GetRemoveButton() { return mRemove; }
    bool IsSelected() const { return mSelected; }
    bool IsHovered() const { return mHovered; }
    int GetStepId() const { return mId; }

    static constexpr juce::uint32 kBackground = 0xFF27272D;
    static constexpr juce::uint32 kSelected = 0xFF007491;
    static constexpr juce::uint32 kHover = 0xFF47474D;

private:
    TutoEditorController* mController;
    juce::Label mNumber;
    juce::Label mTitle;
    juce::TextButton mRemove;
    TELookAndFeel mLookAndFeel;
    int mId;
    juce::Colour mBackground{kBackground};
    juce::Colour mSelectedColour{kSelected};
    juce::Colour mHoverColour{kHover};
    bool mHovered = false;
    bool mSelected;
};

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
