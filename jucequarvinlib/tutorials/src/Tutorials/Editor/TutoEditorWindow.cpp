/*
 * Builds the editor's window around members it owns, the controller first because the content
 * takes its address, and hands a press of the close button to the owner's callback.
 */
#include "Tutorials/Editor/TutoEditorWindow.h"

#include "Tutorials/Editor/EditorGuard.h"

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

TutoEditorWindow::TutoEditorWindow(IPresetManager& presetManager, TutorialAction* action,
                                   DeclarativeUI::SmartComponent* zones, SShared* shared, bool disableAlwaysOnTop)
    : juce::DocumentWindow("Tutorial Editor", juce::Colour(0xFFF0F0F0), juce::DocumentWindow::allButtons, true),
      mController(&presetManager, action, zones, shared),
      mContent(&mController)
{
    setContentNonOwned(&mContent, false);
    setAlwaysOnTop(!disableAlwaysOnTop);
    setResizable(true, true);
}

TutoEditorWindow::~TutoEditorWindow()
{
    // The content is a member and dies before the base window, so it is detached while both are
    // whole.
    clearContentComponent();
}

void TutoEditorWindow::closeButtonPressed()
{
    // The callback may delete this window: it runs from a copy.
    if (auto callback = mCloseCallback)
        EditorGuard(nullptr, "Close", [&callback] { callback(); });
}

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
