#pragma once
// The bar above the instrument: the current preset's name, previous and
// next through the browser's result list (loaded after a short delay, so
// that fast clicks only load the last one), a favourite heart, save, and
// a settings menu with save as, export and import.

#include "Browser/PresetSavePopup.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Preset/IPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class Button;
class MessagePopup;
class PresetBrowserModel;
}

namespace Quarvin::JuceQuarvinLib::Loaders
{
class PresetPopupMenu;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

class PresetToolbar : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::ISmartComponentListener,
                      public IPresetManager::IListener,
                      public SavePopupListener,
                      private juce::MultiTimer
{
public:
    static constexpr int kReloadTimer = 0;
    static constexpr const char* kPresetButton = "Toolbar_Preset_Preset";
    static constexpr const char* kSettingsButton = "Toolbar_Settings_Button";
    static constexpr const char* kPreviousButton = "Toolbar_Preset_Previous";
    static constexpr const char* kNextButton = "Toolbar_Preset_Next";
    static constexpr const char* kFavoriteButton = "Toolbar_Preset_Favorite";
    static constexpr const char* kSaveButton = "Toolbar_Preset_Save";
    static constexpr const char* kBanner = "Toolbar_banner";
    enum MenuItem : int
    {
        kMenuSave = 1,
        kMenuSaveAs,
        kMenuExportPreset,
        kMenuExportBank,
        kMenuImport,
    };
    // The preset menu's ids.
    enum PresetMenuItem : int
    {
        kPresetMenuSave = 1,
        kPresetMenuSaveAs = 2,
        kPresetMenuDelete = 5,
        kPresetMenuAddToPlaylist = 6,
    };

    // Slot 0 is the main toolbar; slot N the toolbar of part N, which only
    // shows its part's name.
    PresetToolbar(const std::string& name, IPresetManager* presetManager, uint32_t slot = 0);
    ~PresetToolbar() override;

    // "browser_toolbar_preset": "extension", "inline-delete",
    // "show-playlist-io", "instruments-img-path", "enable-save",
    // "select-after-import" and "preset-load-delay" (ms, default 10), read
    // from the element only.
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // The attributes every preset toolbar element reads.
    static void ReadAttributes(PresetToolbar& toolbar, xml_tools::Node* node, SShared& shared);

    // A click on the preset name: the menu of the instrument's presets by
    // bank and type; the chosen one loads after the delay.
    virtual void OpenPresetList();
    // The menu's items (its owner keeps the entries the ids stand for).
    juce::PopupMenu BuildPresetMenu();
    void OnPresetMenuResult(int itemId);
    void SetExtension(const std::string& extension) { mExtension = extension; }
    const std::string& GetExtension() const { return mExtension; }
    void SetInlineDelete(bool on) { mInlineDelete = on; }
    bool GetInlineDelete() const { return mInlineDelete; }
    void SetShowPlaylistIO(bool on) { mShowPlaylistIO = on; }
    bool GetShowPlaylistIO() const { return mShowPlaylistIO; }
    void SetSelectAfterImport(bool on) { mSelectAfterImport = on; }
    bool GetSelectAfterImport() const { return mSelectAfterImport; }
    bool GetSaveEnabled() const { return mEnableSave; }
    const std::string& GetInstrumentsImagePath() const { return mInstrumentsImagePath; }
    virtual void SetInstrumentsImagePath(const std::string& path) { mInstrumentsImagePath = path; }
    void SetMessagePopup(MessagePopup* popup) { mMessagePopup = popup; }

    // The model to step through; found through the preset manager when not set.
    void SetModel(PresetBrowserModel* model) { mModel = model; }
    PresetBrowserModel* GetModel();
    void SetLoadDelay(int ms) { mPresetLoadDelay = std::max(0, ms); }
    int GetLoadDelay() const { return mPresetLoadDelay; }
    void SetSaveEnabled(bool enabled) { mEnableSave = enabled; }

    // ---- steps: the name shows at once, the load follows the delay
    void SelectNext();
    void SelectPrevious();
    const std::string& GetPendingPresetPath() const { return mPendingPresetPath; }
    // The delayed load; true when a preset was loaded.
    bool LoadPending();
    void ToggleFavorite();
    // Saves over the current user preset; a factory preset asks for a new name.
    bool Save();
    // Save (or save as) through the save popup; without one, saving over a
    // user preset goes straight to the file and save as asks in a dialog.
    void SavePreset(bool saveAs, int part);
    uint32_t GetSlot() const { return mSlot; }
    bool IsAudioSettingsEnabled() const { return mAudioSettingsEnabled; }
    PresetSavePopup* GetSavePopup() const { return mSavePopup.getComponent(); }
    void SetSavePopup(PresetSavePopup* popup) { mSavePopup = popup; }
    // The menu of the current preset: save, save as, delete, add to playlist.
    juce::PopupMenu BuildPresetInfoMenu();
    void OnPresetInfoMenuResult(int result);
    void ShowPresetInfoMenu();
    // A preset file to load into a part (0: the whole instrument).
    void LoadPresetFile(const std::string& path, uint32_t part);
    // The banner's picture as the interface set it.
    void RestoreBannerImage();
    DeclarativeUI::SmartComponent* GetBanner() const { return mBanner; }
    // The save popup's answers.
    void PopupSaveOk(const PresetDataId& id) override;
    void PopupSaveClosed() override;
    // Saves the current preset under a new name in the user bank given.
    bool SaveAs(const std::string& name, const std::string& bank);
    // Exports the current preset (or its whole bank, or the bank named)
    // into a bundle; the result is the writer's, never assumed.
    bool ExportTo(const std::string& path, bool wholeBank, const std::string& bank = {});
    // Imports a bundle; every failure reaches the message popup.
    bool ImportFrom(const std::string& path);

    // The name as it fits the width in that font: cut with "..." when wider.
    static std::string FitName(const std::string& name, const juce::Font& font, int width);
    // The text the name button shows now.
    std::string GetShownName() const { return mShownName; }
    void UpdatePresetName();
    void UpdateFavoriteButton();
    // The settings menu (its ids are MenuItem).
    juce::PopupMenu BuildSettingsMenu() const;
    void OnSettingsMenuResult(int result);
    const std::string& GetLastError() const { return mLastError; }

    // ---- listeners
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void OnPresetManagerChanged() override;
    void OnCurrentPresetChanged() override;
    void OnPresetLoadingEnded() override;

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void resized() override;

protected:
    // The preset this bar names: the current preset, or on a part toolbar
    // its part when the current preset has one.
    PresetDataId ShownIdentity() const;
    PresetBrowserModel& RequireBrowserModel();
    // The current preset with the values it plays with now.
    PresetData LivePresetData();
    // Runs the body, logging what it throws.
    static void Guard(const char* what, const std::function<void()>& body);

    IPresetManager* mPresetManager;
    Button* mPresetButton = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);

private:
    void timerCallback(int timerId) override;
    void Step(int direction);
    void ShowMessage(const std::string& title, const std::string& message);
    void AskSaveAs();
    void ChooseExport(bool wholeBank, const std::string& bank = {});
    void ChooseImport();
    void ShowName(const std::string& name);

    PresetBrowserModel* mModel = nullptr;
    std::unique_ptr<Loaders::PresetPopupMenu> mPresetMenu;
    uint32_t mSlot = 0;
    bool mAudioSettingsEnabled = false;
    int mSavePart = 0;
    juce::Component::SafePointer<PresetSavePopup> mSavePopup;
    DeclarativeUI::SmartComponent* mBanner = nullptr;
    std::string mBannerImage;
    Button* mSettingsButton = nullptr;
    Button* mPreviousButton = nullptr;
    Button* mNextButton = nullptr;
    Button* mFavoriteButton = nullptr;
    Button* mSaveButton = nullptr;
    std::string mPendingPresetPath;
    int mPendingIndex = -1;
    std::string mShownName;
    int mPresetLoadDelay = 10;
    bool mEnableSave = true;
    bool mInlineDelete = false;
    bool mShowPlaylistIO = true;
    bool mSelectAfterImport = true;
    std::string mExtension;
    std::string mInstrumentsImagePath;
    juce::File mLastFolder;
    std::unique_ptr<juce::FileChooser> mChooser;
    std::unique_ptr<juce::AlertWindow> mSaveAsWindow;
    std::string mLastError;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mPresetNameChanged;
    std::unique_ptr<boost::signals2::signal<void()>> mImportSuccessful;
    std::unique_ptr<boost::signals2::signal<void(int)>> mSaveSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mDeletePreset;
    std::unique_ptr<boost::signals2::signal<void()>> mPresetAddedToPlaylist;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
