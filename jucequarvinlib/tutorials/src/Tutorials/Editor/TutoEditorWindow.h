#pragma once
// The tutorial editor's desktop window: it owns the editor's model and its
// content. The close button only calls what the owner set; nothing is saved.

#include "Tutorials/Editor/ContentWindow.h"
#include "Tutorials/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

class TutoEditorWindow : public juce::DocumentWindow
{
public:
    TutoEditorWindow(IPresetManager& presetManager, TutorialAction* action, DeclarativeUI::SmartComponent* zones,
                     SShared* shared, bool disableAlwaysOnTop);
    ~TutoEditorWindow() override;

    void closeButtonPressed() override;

    TutoEditorController& GetController() { return mController; }
    ContentWindow& GetContent() { return mContent; }

    std::function<void()> mCloseCallback;

private:
    TutoEditorController mController;
    ContentWindow mContent;
};

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
