/*
 * Writes the edits of one paragraph row into the controller's current step. The row keeps an
 * index, not a pointer, and looks its paragraph up again on each edit, so a paragraph vector that
 * has moved in memory does no harm. Text and style changes are dropped when the lookup fails;
 * removal goes through the controller.
 */
#include "Tutorials/Editor/SubstepComponent.h"

#include "Tutorials/Editor/EditorGuard.h"

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

SubstepComponent::SubstepComponent(TutoEditorController* controller, int index)
    : mIndex(index), mText(juce::String()), mStyle(juce::String()), mController(controller)
{
    mText.setMultiLine(true, true);
    mText.setReturnKeyStartsNewLine(true);
    mText.addListener(this);
    addAndMakeVisible(mText);
    // Style 0 (the title) is not offered.
    for (int style = 1; style <= 9; ++style)
        mStyle.addItem(juce::String::fromUTF8(StyleName(style).c_str()), style);
    // Item ids equal the style numbers, so the selected id can be stored unchanged. The
    // notification arrives later from the message loop, when the listener added next is in place,
    // and stores whichever style is selected by then.
    mStyle.setSelectedId(1, juce::sendNotificationAsync);
    mStyle.addListener(this);
    addAndMakeVisible(mStyle);
    mRemove.setButtonText("Remove");
    mRemove.setColour(juce::TextButton::buttonColourId, juce::Colours::darkred);
    mRemove.setLookAndFeel(&mLookAndFeel);
    addAndMakeVisible(mRemove);
    mRemove.addListener(this);
}

SubstepComponent::~SubstepComponent()
{
    // Needed here: mLookAndFeel is declared after mRemove and so is destroyed before it.
    mRemove.setLookAndFeel(nullptr);
}

void SubstepComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // For a width of 800 the text gets 700, the style box and the button 50 each.
    mText.setBounds(0, 0, (7 * w) / 8, h);
    mStyle.setBounds((7 * w) / 8, h / 4, w / 16, h / 2);
    mRemove.setBounds((15 * w) / 16, h / 4, w / 16, h / 2);
}

// Null when no tutorial is loaded, no step is current or the index is outside the step. Use the
// result at once: a change to the paragraph vector can invalidate it.
Paragraph* SubstepComponent::EditedParagraph() const
{
    TutoStep* step = mController ? mController->CurrentStep() : nullptr;
    if (!mController || !mController->mTutoLoaded || !step || mIndex < 0 ||
        static_cast<std::size_t>(mIndex) >= step->paragraphs.size())
        return nullptr;
    return &step->paragraphs[static_cast<std::size_t>(mIndex)];
}

void SubstepComponent::textEditorTextChanged(juce::TextEditor& editor)
{
    if (&editor != &mText)
        return;
    if (Paragraph* paragraph = EditedParagraph())
        paragraph->text = mText.getText().toStdString();
}

void SubstepComponent::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &mStyle)
        return;
    if (Paragraph* paragraph = EditedParagraph())
        paragraph->style = mStyle.getSelectedId();
}

void SubstepComponent::buttonClicked(juce::Button* button)
{
    if (button != &mRemove)
        return;
    // Removing rebuilds the step editor, which deletes this row.
    TutoEditorController* controller = mController;
    const int index = mIndex;
    // The guard may still use the controller to show an error after the body has run, so both work
    // on the local copies and touch no member.
    EditorGuard(controller, "Remove paragraph", [&] {
        if (index >= 0)
            controller->RemoveParagraph(static_cast<std::size_t>(index));
    });
}

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
