#pragma once
// The small dialog in which a project is named ("project-save-popup"): a
// title, a one-line name editor, Cancel and OK. OK or Return hands the typed
// name to the callback given when it was opened; Cancel or Escape close it
// without a call. The owner of the callback validates the name.

#include "Widgets/TopLevel.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class Button;
class TextBox;

class ProjectSavePopup : public ATopLevelComponent, private juce::Timer
{
public:
    using NameCallback = std::function<void(const std::string&)>;
    static constexpr const char* kNameEditor = "Project Save Name Editor";
    static constexpr const char* kCancelButton = "Project Save Button Cancel";
    static constexpr const char* kOkButton = "Project Save Button Ok";
    static constexpr const char* kTitle = "Project Save Title";
    static constexpr const char* kMissingChild = "Missing mandatory button in ProjectSavePopup";
    // The place the missing-child error reports, kept stable for log readers.
    static constexpr const char* kMissingChildSource = "jucequarvinlib/src/Project/ProjectSavePopup";
    static constexpr int kMissingChildLine = 44;
    static constexpr int kFocusDelayMs = 500;

    explicit ProjectSavePopup(const std::string& name);
    ~ProjectSavePopup() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // The name is shown whole, whatever its length; an empty title puts back
    // the one of the interface file.
    void SetNameAndTitle(const std::string& name, const std::string& title);
    // Opens the popup; the callback replaces the previous one.
    void Open(NameCallback callback, const std::string& argument);
    // The popup opens only through Open.
    void OpenComponent(const std::string& text) override;
    void CloseComponent(const std::string& text) override;

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentTextValidated(DeclarativeUI::SmartComponent* component, bool accepted) override;
    void EditingFinished(bool accepted);
    // The focus timer's work: the editor takes the focus with its text selected.
    void GiveNameFocus();

    TextBox* GetNameEditor() const { return mName; }
    Button* GetOkButton() const { return mOk; }
    Button* GetCancelButton() const { return mCancel; }
    Button* GetTitleButton() const { return mTitle; }
    std::string GetTypedName() const;

private:
    void timerCallback() override;
    void Confirm();

    TextBox* mName = nullptr;
    Button* mCancel = nullptr;
    Button* mOk = nullptr;
    Button* mTitle = nullptr;
    NameCallback mCallback;
    std::string mXmlTitle;
};

} // namespace Quarvin::JuceQuarvinLib
