#pragma once
// The browser's information panel: name, type, bank, author, comment and
// characteristics of the preset shown (the current preset, or the presets
// selected together, whose common values it shows and edits at once).
// Edits are stored when a field is validated or on "SaveChanges".

#include "Browser/PresetInfoSelection.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Preset/IPresetManager.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class MessagePopup;
class PlaylistController;
class PresetBrowserModel;
class TextBox;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

class BrowserCombobox;
class PresetBrowserResultList;
class SimpleFilledComponent;

class PresetInfoViewer : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         public IPresetManager::IListener,
                         private juce::Timer
{
public:
    static constexpr const char* kCharacteristicsView = "preset_viewer_characteristics";
    static constexpr const char* kNameBox = "Preset Name Editor";
    static constexpr const char* kDesignerBox = "Preset Sound Designer Editor";
    static constexpr const char* kCommentsBox = "Preset Comments Editor";
    static constexpr const char* kTypeSelector = "Preset Type Selector";
    static constexpr const char* kPackSelector = "Preset Pack Selector";

    PresetInfoViewer(const std::string& name, IPresetManager* presetManager);
    ~PresetInfoViewer() override;

    // "preset-viewer" with "editable-characteristics".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // The presets selected together (fewer than two: the current preset is
    // shown). The browser panel's result list, when there is one, decides;
    // these keys stand in for it without a list.
    void SetSelectedKeys(std::vector<int64_t> keys);
    bool IsMultipleSelection() const;
    // The keys of the selected presets, in selection order.
    std::vector<int64_t> SelectedKeys() const;
    // Throws std::runtime_error without a browser.
    void UpdateInfo();
    void ShowRecord(const PresetEditInfo& record);
    void UpdateEditability();
    // Stores the fields in every preset shown; false when refused or nothing is shown.
    bool SaveChanges();
    // Asks before deleting the presets shown, or (the preset menu's) the
    // current preset whatever the list selects.
    void AskDelete(bool current = false);
    bool DeleteSelectedPresets();
    // Whether the presets shown may be edited now.
    bool IsSelectionEditable() const;

    const PresetEditInfo& GetRecord() const { return mRecord; }
    bool GetEditsAllowed() const { return mEditsAllowed; }
    void SetModel(PresetBrowserModel* model) { mModel = model; }
    void SetMessagePopup(MessagePopup* popup) { mMessagePopup = popup; }
    bool GetEditableCharacteristics() const { return mEditableCharacteristics; }
    void SetEditableCharacteristics(bool editable) { mEditableCharacteristics = editable; }
    TextBox* GetNameBox() const { return mName; }
    TextBox* GetDesignerBox() const { return mDesigner; }
    TextBox* GetCommentsBox() const { return mComments; }
    TextBox* GetTypeBox() const { return mType; }
    TextBox* GetPackBox() const { return mPack; }
    BrowserCombobox* GetTypeSelector() const { return mTypeSelector; }
    BrowserCombobox* GetPackSelector() const { return mPackSelector; }
    SimpleFilledComponent* GetCharacteristicsView() const { return mCharacteristics; }
    // The choice lists of the characteristic groups found in the interface.
    const std::vector<std::pair<std::string, SimpleFilledComponent*>>& GetCharacteristicSets() const { return mSets; }
    // Toggles from the views: state > 0 selects.
    void AddOrRemoveCharacteristicSet(const std::string& name, int state);
    void AddOrRemoveCharacteristicView(const std::string& name, int state);
    void AddOrRemoveTagSet(const std::string& name, int state);
    void AddOrRemoveTagView(const std::string& name, int state);
    SimpleFilledComponent* GetTagsView() const { return mTags; }
    SimpleFilledComponent* GetTagChoices() const { return mTagChoices; }

    // Stores the edits and moves on to the next preset after a short wait;
    // a second call within the wait cancels the move.
    void SaveAndLoadNextPreset();
    // One more preset to move on by; the deferred move starts, or stops when waiting.
    void ToggleDeferredNext(int delayMs);
    bool IsNextPending() const { return isTimerRunning(); }
    int GetPendingSteps() const { return mPendingSteps; }
    // Sound-design shortcuts: d next, z store, q edit.
    bool keyPressed(const juce::KeyPress& key) override;

    void BuildDynamicChildren() override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentTextValidated(DeclarativeUI::SmartComponent* component, bool validated) override;
    void OnPresetManagerChanged() override;
    void OnCurrentPresetChanged() override;
    void OnPresetLoadingEnded() override;
    // A part of the current preset changed: the name box shows its name.
    void OnPresetModified(const PresetDataId& id, int32_t slot, int32_t part) override;
    DeclarativeUI::SmartComponent* GetPlaylistTitle() const { return mPlaylistTitle; }

private:
    // The model of a browser already made; null before.
    PresetBrowserModel* MadeModel() const;
    // The browser panel's result list; null without one.
    PresetBrowserResultList* ResultList() const;
    // The browser's playlists; null while they are not made.
    PlaylistController* Playlists() const;
    // Gives the keyboard back to the browser's result list when it lies in the panel.
    void FocusResultList();
    void timerCallback() override;
    PresetBrowserModel* Model();
    PresetBrowserModel& RequireModel();
    PresetEditInfo CurrentPresetRecord(PresetBrowserModel& model);
    void ShowCharacteristics(const std::vector<std::string>& names);
    void ShowCharacteristicSets(const std::vector<std::string>& names);
    // Links the sets' choice to every preset shown; false when nothing changed.
    bool StoreCharacteristics(PresetBrowserModel& model);
    // The characteristics shown for the record: its own, or all of the
    // selected presets' for several.
    std::vector<std::string> ShownCharacteristics(const PresetEditInfo& record);
    // The view's extra element follows the editability; shown again on a change.
    void SetCharacteristicsEditable(bool on);
    void ShowPresetTags(bool on);
    void ShowTagChoices();
    bool StoreTags(PresetBrowserModel& model);
    void ShowMessage(const std::string& title, const std::string& text);
    void Emit(std::unique_ptr<boost::signals2::signal<void()>>& signal);

    IPresetManager* mPresetManager;
    PresetBrowserModel* mModel = nullptr;
    SimpleFilledComponent* mCharacteristics = nullptr;
    std::vector<std::pair<std::string, SimpleFilledComponent*>> mSets;
    SimpleFilledComponent* mTags = nullptr;
    SimpleFilledComponent* mTagChoices = nullptr;
    std::map<std::string, std::vector<std::string>> mChoices;
    MessagePopup* mMessagePopup = nullptr;
    TextBox* mName = nullptr;
    TextBox* mDesigner = nullptr;
    TextBox* mComments = nullptr;
    BrowserCombobox* mTypeSelector = nullptr;
    BrowserCombobox* mPackSelector = nullptr;
    TextBox* mType = nullptr;  // the selectors' text boxes
    TextBox* mPack = nullptr;
    DeclarativeUI::SmartComponent* mPlaylistTitle = nullptr;
    PresetEditInfo mRecord;
    std::vector<int64_t> mSelected;
    bool mEditsAllowed = false;
    bool mEditableCharacteristics = true;
    bool mSaving = false;
    // Presets to move on by when the deferred move runs.
    int mPendingSteps = 0;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    std::unique_ptr<boost::signals2::signal<void()>> mSave;
    std::unique_ptr<boost::signals2::signal<void()>> mSaveAs;
    std::unique_ptr<boost::signals2::signal<void()>> mDisableEdit;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
