#pragma once
// The toolbar's MIDI configuration area: a menu button that saves, deletes,
// imports, exports and switches configurations, and a label with the current
// name ("*" while it has unsaved changes). Around every switch it republishes
// the assignments so that the widgets' learn overlays follow.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Midi/MidiConfigManager.h"
#include "xml_tools.h"
#include "Widgets/Button.h"
#include "Widgets/FileDialog.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/TextBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class Button;
class MessagePopup;
class TextBox;
struct SShared;
}  // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::MidiViews
{

class QuarvinToolbarMidiConfig : public DeclarativeUI::SmartComponent,
                                 public DeclarativeUI::IViewControlled,
                                 public DeclarativeUI::ISmartComponentListener,
                                 public MidiConfigManager::IListener,
                                 public juce::TextEditor::Listener,
                                 public juce::Timer
{
public:
    enum EItem : int
    {
        kSaveAs = 1,
        kSave = 2,
        kDelete = 3,
        kImport = 4,
        kExport = 5,
        kFirstConfig = 6,
    };
    static constexpr int kFocusDelayMs = 500;
    static constexpr const char* kUnsavedTitle = "Unsaved changes will be lost when loading a new MIDI config.";

    QuarvinToolbarMidiConfig(const std::string& name, IMidiAssignmentManager& manager,
                             DeclarativeUI::IParameterControllerGenerator* generator, std::string extension);
    ~QuarvinToolbarMidiConfig() override;
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void UpdateViewFromModel(uint32_t) override {}
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void timerCallback() override;
    void OnMidiConfigChanged() override {}
    void OnSelectedParamChanged(int32_t) override {}
    void OnAssignmentChanged(int32_t, int32_t, int32_t, float, float) override { UpdateConfigNameLabel(); }
    void OnMinMaxChanged(int32_t, int32_t, float, float) override { UpdateConfigNameLabel(); }

    // The menu as the button opens it, and what an answer does.
    juce::PopupMenu BuildMenu() const;
    void ApplyMenuResult(int result);
    void UpdateConfigNameLabel();
    void PublishAllAssignments();
    void ClearAllAssignments();
    // Switches to a configuration, publishing cleared and new assignments.
    void LoadConfig(const std::string& name);
    // The file parts of import and export, once a file is chosen.
    void ImportFile(const juce::File& file);
    bool ExportFile(const juce::File& file);
    std::string FilePattern() const;
    // Where the import and export choosers start: the data folder's
    // "MIDI Configurations".
    static constexpr const char* kConfigurationsFolder = "MIDI Configurations";
    static juce::File ConfigurationsFolder();

    bool IsSavePopupFaceUnsaved() const { return mUnsavedFace; }
    const std::string& GetLabelText() const;

private:
    void ShowMenu();
    void OpenSaveAs();
    void OpenPopupSaveConfig(std::function<void()> then);
    void RestoreMidiSavePopupDefaultState();
    // Saves under the editor's name; then runs only once the name is stored,
    // and is dropped when the user refuses or cancels.
    void ValidateSaveName(std::function<void()> then);
    void SaveConfigAs(const std::string& name);
    void DeleteCurrentConfig();
    void CloseSavePopup();
    void WriteRecord(int32_t paramId, int32_t controller, int32_t channel, float min, float max, bool relative);

    std::string mExtension;
    IMidiAssignmentManager& mManager;
    // The popups and their children belong to the interface's tree, which may free them first.
    juce::Component::SafePointer<Button> mMenuButton;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mConfigNameLabel;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mSavePopup;
    juce::Component::SafePointer<Button> mDiscardButton;
    juce::Component::SafePointer<Button> mCancelButton;
    juce::Component::SafePointer<Button> mOkButton;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mSaveTitle;
    std::string mDefaultSaveTitle;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mSaveLabel;
    std::string mDefaultSaveLabel;
    juce::Component::SafePointer<TextBox> mNameEditor;
    std::function<void()> mOnSaveDone = [] {};
    juce::Component::SafePointer<MessagePopup> mMessagePopup;
    std::unique_ptr<FileDialog> mChooser;
    bool mUnsavedFace = false;
};

}  // namespace Quarvin::JuceQuarvinLib::MidiViews
