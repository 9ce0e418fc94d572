#pragma once
// A combobox-like face that shows the preset of one target of a local
// preset manager; a press opens a menu of its factory and user presets (in
// folders), Save / Save As and an optional custom item; user presets are
// deleted from the menu by their right edge. The manager does the work,
// the browser asks and shows the outcome in the message popup.

#include "UIControls/LocalPresets/LocalPresetMenuModel.h"

#include "DeclarativeUI/ILocalPresetManager.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2.hpp>

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class Button;
class MessagePopup;
class TextBox;

class LocalPresetComboboxBrowser : public DeclarativeUI::SmartComponent,
                                   public DeclarativeUI::ISmartComponentListener,
                                   public LocalPresetGuiHandler
{
public:
    explicit LocalPresetComboboxBrowser(const std::string& name);
    ~LocalPresetComboboxBrowser() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    void ReadAttributes(xml_tools::Node* node, SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void OnPresetNameChanged(std::size_t target, const std::string& name) override;

    void mouseDown(const juce::MouseEvent& event) override;
    bool RegisterSignalImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void PaintSmartComponent(juce::Graphics& g) override;

    // The menu a press would open now (refreshes the manager's lists).
    LocalPresetMenu::Menu BuildMenu();
    // What a menu choice does; result 0 is a dismissed menu.
    void HandleChoice(const LocalPresetMenu::Menu& menu, int result, bool deleteRequested);
    // The flows of the save popup and the delete confirmation.
    void SaveUnderName(const std::string& name, bool failIfExists);
    bool DeletePendingPreset();
    void RefreshText(bool onlyParamName);

    int GetCurrentIndex() const { return mCurrentIndex; }
    const std::string& GetPresetText() const { return mPresetText; }
    std::size_t GetTargetId() const { return mTargetId; }
    int GetPendingDeleteIndex() const { return mPendingDeleteIndex; }
    bool IsSavePopupOpen() const { return mSavePopupOpen; }
    const std::string& GetShownText() const { return GetText(); }

protected:
    void SetTargetId(std::size_t target) { mTargetId = target; }

private:
    class PopupItem;
    void SetDisplayedText(const std::string& name);
    void ShowError();
    MessagePopup* FindMessagePopup(DeclarativeUI::SmartComponent* root);
    // After "Save As": the name editor takes the keyboard.
    void FocusNameEditor();
    // Closes the save popup, which stays on top only while open.
    void CloseSavePopup();
    // Escape in the save popup, and the browser leaving the screen (its
    // window closed), close the popup.
    class SavePopupWatch;
    juce::Rectangle<float> DropDownArea() const;
    float DropDownSize() const;

    std::string mPresetText;
    int mCurrentIndex = -1;
    uint32_t mEmphasisColour = 0;
    uint32_t mHoverColour = 0;
    std::string mHeader;
    bool mShowPresetName = false;
    bool mShowSave = false;
    std::string mNoneText = "None";
    std::string mCustomItem;
    std::string mDropDownIcon = "\xEE\xA4\x88";  // U+E908
    std::size_t mTargetId = 0;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mSavePopup;
    Button* mCancelButton = nullptr;
    Button* mOkButton = nullptr;
    juce::Component::SafePointer<TextBox> mNameEditor;
    std::unique_ptr<SavePopupWatch> mSavePopupWatch;
    MessagePopup* mMessagePopup = nullptr;
    int mPendingDeleteIndex = -1;
    bool mSavePopupOpen = false;
    bool mDisplayDropDown = false;
    uint32_t mDropDownColour = 0;
    juce::Font mDropDownFont;
    float mDropDownSize = -1.0f;
    std::unique_ptr<boost::signals2::signal<void()>> mCustomItemClicked;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

// The same browser whose target follows a discrete parameter (minus an offset).
class LocalPresetComboboxBrowserControlled : public LocalPresetComboboxBrowser, public DeclarativeUI::IViewControlled
{
public:
    LocalPresetComboboxBrowserControlled(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~LocalPresetComboboxBrowserControlled() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    void UpdateViewFromModel(uint32_t paramId) override;

    int32_t mTargetIdOffset = 0;
};

}  // namespace Quarvin::JuceQuarvinLib
