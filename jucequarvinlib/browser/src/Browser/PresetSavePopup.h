#pragma once
// The dialog in which a preset is named before it is written: name,
// author, bank, type (subtype), comment and, where the layout has them,
// characteristic viewers. Whoever prepared it is called back with the
// identity the user confirmed; the popup itself never writes a file.

#include "Browser/PresetSaveRules.h"
#include "Loaders/SavePopupInterface.h"
#include "Preset/IPresetManager.h"
#include "Widgets/TopLevel.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class Button;
class MessagePopup;
class TextBox;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

class BrowserCombobox;
class SimpleFilledComponent;

using Loaders::SavePopupListener;

class PresetSavePopup : public ATopLevelComponent, public Loaders::IPresetSavePopup, private juce::Timer
{
public:
    static constexpr const char* kNameField = "Save Preset Name Editor";
    static constexpr const char* kAuthorField = "Save Author Name Editor";
    static constexpr const char* kPackSelector = "Save Pack Selector";
    static constexpr const char* kTypeSelector = "Save Type Selector";
    static constexpr const char* kCommentField = "Save Comment Name Editor";
    static constexpr const char* kCancelButton = "Save Buttons Cancel";
    static constexpr const char* kOkButton = "Save Buttons Ok";
    static constexpr const char* kTitle = "Toolbar_Save_Title";
    static constexpr int kFocusDelayMs = 500;

    PresetSavePopup(const std::string& name, IPresetManager* presetManager);
    ~PresetSavePopup() override;

    // "preset-save-popup": the top-level options (all four on by default)
    // and "editable-characteristics".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Fills the fields for one preset; the listener is called back when the
    // user confirms. Open the popup afterwards. Logs instead of throwing.
    void Prepare(const PresetDataId& id, SavePopupListener* listener, int part) override;
    // The same, with the bank the user may save into, the title for the
    // part, and the characteristic viewers filled with every known value.
    // Throws std::runtime_error without a browser.
    void PrepareForSave(const PresetDataId& id, SavePopupListener* listener, int part);
    // Checks the fields and saves, asks, or shows why not.
    virtual void ValidateAndSave();
    PresetDataId BuildPresetId();
    bool ConfirmOverwrite();
    bool CancelOverwrite();

    SavePopupListener* GetListener() const { return mListener; }
    // A listener that goes away first is forgotten.
    void ForgetListener(SavePopupListener* listener)
    {
        if (mListener == listener)
            mListener = nullptr;
    }
    const PresetDataId& GetPreparedId() const { return mPrepared; }
    int GetPreparedPart() const { return mPart; }
    bool GetEditableCharacteristics() const { return mEditableCharacteristics; }
    void SetEditableCharacteristics(bool editable) { mEditableCharacteristics = editable; }
    // The type the subtype belongs to (the type selector's); empty lets the
    // save look it up.
    void SetCurrentType(const std::string& type);
    std::string GetCurrentType() const;
    // Tests give the clock; 0 uses the system clock.
    void SetNowForTest(uint64_t now) { mNow = now; }

    TextBox* GetNameField() const { return mName; }
    TextBox* GetAuthorField() const { return mAuthor; }
    TextBox* GetPackField() const { return mPack; }
    TextBox* GetTypeField() const { return mType; }
    BrowserCombobox* GetPackSelector() const { return mPackSelector; }
    BrowserCombobox* GetTypeSelector() const { return mTypeSelector; }
    TextBox* GetCommentField() const { return mComment; }
    Button* GetOkButton() const { return mOk; }
    Button* GetCancelButton() const { return mCancel; }
    const std::vector<std::pair<std::string, SimpleFilledComponent*>>& GetViewers() const { return mViewers; }
    MessagePopup* GetMessagePopup() const { return mMessagePopup; }

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void OpenComponent(const std::string& text) override;
    void CloseComponent(const std::string& text) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* component) override;
    // The focus timer's work, also called by tests.
    void GiveNameFocus();

private:
    void timerCallback() override;
    void ShowMessage(const std::string& subject, const std::string& title, const std::string& text);
    void Ask(const std::string& title, const std::string& text);
    SaveFields ReadFields();
    void EndTypeEntry();
    PresetBrowserModel* Model() const;

    IPresetManager* mPresetManager;
    SavePopupListener* mListener = nullptr;
    TextBox* mName = nullptr;
    TextBox* mAuthor = nullptr;
    BrowserCombobox* mPackSelector = nullptr;
    BrowserCombobox* mTypeSelector = nullptr;
    TextBox* mPack = nullptr;  // the selectors' text boxes
    TextBox* mType = nullptr;
    TextBox* mComment = nullptr;
    std::vector<std::pair<std::string, SimpleFilledComponent*>> mViewers;
    MessagePopup* mMessagePopup = nullptr;
    Button* mCancel = nullptr;
    Button* mOk = nullptr;
    Button* mTitleButton = nullptr;
    bool mEditableCharacteristics = true;
    PresetDataId mPrepared;
    int mPart = 0;
    uint64_t mNow = 0;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Quarvin::JuceQuarvinLib::Browser
