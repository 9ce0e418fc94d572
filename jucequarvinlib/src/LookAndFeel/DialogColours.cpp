#include "LookAndFeel/DialogColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
// The editor's panels, lists, texts and selection.
const juce::Colour kPanel(0xFF1E2026u);
const juce::Colour kList(0xFF15161Au);
const juce::Colour kOutline(0xFF3A3D45u);
const juce::Colour kText(0xFFE8ECF4u);
const juce::Colour kSecondText(0xFFA9AFBAu);
const juce::Colour kSelection(0xFF1E63B5u);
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
