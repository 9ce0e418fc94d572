/*
 * Gives JUCE's dialog parts a dark look by writing palette colours into a LookAndFeel's colour
 * table. The ARGB words of DialogPalette are first wrapped as juce::Colour constants, and
 * ApplyDialogColours then stores them under JUCE's colour ids. A component that sets its own
 * colour for one of these ids still keeps that colour.
 */
#include "LookAndFeel/DialogColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
// The top byte of a palette word is alpha, 0xFF in all six, so the dialogs paint opaque:
// 0xFF1E2026 is red 0x1E, green 0x20, blue 0x26.
const juce::Colour kPanel(DialogPalette::kPanel);
const juce::Colour kList(DialogPalette::kList);
const juce::Colour kOutline(DialogPalette::kOutline);
const juce::Colour kText(DialogPalette::kText);
const juce::Colour kSecondText(DialogPalette::kSecondText);
const juce::Colour kSelection(DialogPalette::kSelection);
}  // namespace

void ApplyDialogColours(juce::LookAndFeel& look)
{
    look.setColour(juce::ResizableWindow::backgroundColourId, kPanel);
    look.setColour(juce::DocumentWindow::textColourId, kText);
    look.setColour(juce::FileChooserDialogBox::titleTextColourId, kText);
    look.setColour(juce::ListBox::backgroundColourId, kList);
    look.setColour(juce::ListBox::outlineColourId, kOutline);
    look.setColour(juce::ListBox::textColourId, kText);
    look.setColour(juce::DirectoryContentsDisplayComponent::highlightColourId, kSelection);
    look.setColour(juce::DirectoryContentsDisplayComponent::textColourId, kText);
    // Plain white instead of kText, so the highlighted file name stands out on the blue of
    // kSelection.
    look.setColour(juce::DirectoryContentsDisplayComponent::highlightedTextColourId, juce::Colours::white);
    look.setColour(juce::FileBrowserComponent::currentPathBoxBackgroundColourId, kList);
    look.setColour(juce::FileBrowserComponent::currentPathBoxTextColourId, kText);
    look.setColour(juce::FileBrowserComponent::currentPathBoxArrowColourId, kSecondText);
    look.setColour(juce::FileBrowserComponent::filenameBoxBackgroundColourId, kList);
    look.setColour(juce::FileBrowserComponent::filenameBoxTextColourId, kText);
    look.setColour(juce::TreeView::backgroundColourId, kList);
    look.setColour(juce::TreeView::linesColourId, kOutline);
    look.setColour(juce::TreeView::selectedItemBackgroundColourId, kSelection);
    look.setColour(juce::AlertWindow::backgroundColourId, kPanel);
    look.setColour(juce::AlertWindow::textColourId, kText);
    look.setColour(juce::AlertWindow::outlineColourId, kOutline);
}

}  // namespace Quarvin::JuceQuarvinLib
