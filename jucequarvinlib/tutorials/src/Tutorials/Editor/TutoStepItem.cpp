/*
 * Draws one row of the step list and turns its clicks into controller calls. The row listens both
 * to itself and to its Remove button, so buttonClicked receives either press and tells them apart
 * by address. Selection is fixed when the row is built; only the hover state changes afterwards,
 * and each change asks for a repaint.
 */
#include "Tutorials/Editor/TutoStepItem.h"

#include "Tutorials/Editor/EditorGuard.h"
#include "Tutorials/TutoEditorController.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

juce::String ShortStepTitle(const juce::String& title)
{
    // Cuts before it strips, so a long title with one line feed among its first 50 characters
    // gives 49.
    return title.substring(0, std::min(title.length(), 50)).removeCharacters("\n");
}

TutoStepItem::TutoStepItem(TutoEditorController* controller, int id, int position, const std::string& title,
                           bool selected)
    : juce::ToggleButton("Step " + juce::String(position)), mController(controller), mId(id), mSelected(selected)
{
    mNumber.setText("Step " + juce::String(position) + ": ", juce::dontSendNotification);
    mTitle.setText(ShortStepTitle(juce::String::fromUTF8(title.c_str())), juce::dontSendNotification);
    mRemove.setButtonText("Remove");
    mRemove.setColour(juce::TextButton::buttonColourId, juce::Colours::darkred);
    mRemove.setColour(juce::TextButton::buttonOnColourId, juce::Colours::darkred);
    mRemove.setLookAndFeel(&mLookAndFeel);
    for (auto* label : {&mNumber, &mTitle})
    {
        addAndMakeVisible(label);
        // Clicks on the labels fall through to the row; otherwise they would not select the step.
        label->setInterceptsMouseClicks(false, false);
    }
    addAndMakeVisible(mRemove);
    mRemove.addListener(this);
    addListener(this);
}

TutoStepItem::~TutoStepItem()
{
    // mRemove is declared before mLookAndFeel and outlives it.
    mRemove.setLookAndFeel(nullptr);
}

void TutoStepItem::mouseEnter(const juce::MouseEvent& event)
{
    juce::ToggleButton::mouseEnter(event);
    mHovered = true;
    repaint();
}

void TutoStepItem::mouseExit(const juce::MouseEvent& event)
{
    juce::ToggleButton::mouseExit(event);
    mHovered = false;
    repaint();
}

void TutoStepItem::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
    if (mHovered)
        g.fillAll(mHoverColour);
    // Drawn after the hover fill, which would cover the outline.
    if (mSelected)
    {
        g.setColour(mSelectedColour);
        g.drawRect(getLocalBounds().toFloat(), 2.0f);
    }
}

void TutoStepItem::resized()
{
    const int w = getWidth();
    // Centres the 20 pixel children: a height of 40 gives 10.
    const int y = (getHeight() - 20) / 2;
    mNumber.setBounds(20, y, 50, 20);
    mTitle.setBounds(90, y, std::min(w / 2, 400), 20);
    mRemove.setBounds(w - 70, y, 50, 20);
}

void TutoStepItem::buttonClicked(juce::Button* button)
{
    // Either call rebuilds the list and deletes this item: nothing after it.
    TutoEditorController* controller = mController;
    const int id = mId;
    if (button == this)
        EditorGuard(controller, "Select step", [&] { controller->SelectStep(id); });
    else if (button == &mRemove)
        EditorGuard(controller, "Delete step", [&] { controller->DeleteStep(id); });
}

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
