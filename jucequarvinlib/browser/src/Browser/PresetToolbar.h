#pragma once
// The bar above the instrument: the current preset's name, previous and
// next through the browser's result list (loaded after a short delay, so
// that fast clicks only load the last one), a favourite heart, save, and
// a settings menu with save as, export and import.

#include "Browser/PresetSavePopup.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Preset/IPresetManager.h"
#include "SlicePacer.h"
#include "Widgets/FileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class Button;
class MessagePopup;
class PlaylistArchiveImporter;
class PresetBrowserModel;
}

namespace Quarvin::JuceQuarvinLib::Loaders
{
class PresetPopupMenu;
}

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{
class UIBuilder;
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
    // A playlist archive's import steps on this one (see the playlists window's).
    static constexpr int kPlaylistImportTimer = 1;
    static constexpr int kPlaylistImportSliceMs = 40;
    static constexpr int kPlaylistImportTickMs = 10;
    static constexpr const char* kPresetButton = "Toolbar_Preset_Preset";
    static constexpr const char* kSettingsButton = "Toolbar_Settings_Button";
    static constexpr const char* kPreviousButton = "Toolbar_Preset_Previous";
    static constexpr const char* kNextButton = "Toolbar_Preset_Next";
    static constexpr const char* kFavoriteButton = "Toolbar_Preset_Favorite";
    static constexpr const char* kSaveButton = "Toolbar_Preset_Save";
    static constexpr const char* kBanner = "Toolbar_banner";
    // The settings menu's fixed ids; banks, window sizes and the two help
    // pages follow from kMenuFirstListed on (SettingsMenuIds).
    enum MenuItem : int
    {
        kMenuSave = 1,
        kMenuSaveAs = 2,
        kMenuNewPreset = 3,
        kMenuImport = 4,
        kMenuExportPreset = 5,
        kMenuAudioMidiSettings = 6,
        kMenuAbout = 7,
        kMenuTutorials = 9,
        kMenuSoundDesignMode = 11,
        kMenuSoundDesignWindow = 12,
        kMenuTutoEditorWindow = 13,
        kMenuDebugWindow = 14,
        kMenuZoomIn = 16,
        kMenuZoomOut = 17,
        kMenuFirstListed = 18,
    };
    struct SettingsMenuIds
    {
        int banks = 0;
        int resolutions = 0;
        int Bank(int index) const { return kMenuFirstListed + index; }
        int Resolution(int index) const { return kMenuFirstListed + banks + index; }
        int UserManual() const { return kMenuFirstListed + banks + resolutions; }
        int Faq() const { return UserManual() + 1; }
        // The first id a derived toolbar may give to items of its own.
        int CustomBase() const { return UserManual() + 2; }
    };
    // The maker's address of the product pages ("/resources", "/faq" follow).
    static constexpr const char* kProductPagesBase = "https://quarvin.example/products/";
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
    // While a playlist archive imports in steps; its end shows as a message.
    bool IsImportingPlaylists() const { return mPlaylistImport != nullptr || !mPlaylistEndsToTell.empty(); }

    // The model to step through; found through the preset manager when not set.
    void SetModel(PresetBrowserModel* model);
    PresetBrowserModel* GetModel();
    // The model only when the browser exists already.
    PresetBrowserModel* MadeModel();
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
    // Saves over the current preset, or asks for its identity in the save
    // popup first (save as, a factory preset, no name or bank, a playlist
    // copy whose playlist row is gone). Without a popup it saves in place.
    void SavePreset(bool saveAs, int part);
    int GetSavePart() const { return mSavePart; }
    uint32_t GetSlot() const { return mSlot; }
    bool IsAudioSettingsEnabled() const { return mAudioSettingsEnabled; }
    PresetSavePopup* GetSavePopup() const { return mSavePopup.getComponent(); }
    void SetSavePopup(PresetSavePopup* popup) { mSavePopup = popup; }
    // The menu of the current preset: save, save as, delete, add to playlist.
    juce::PopupMenu BuildPresetInfoMenu();
    void OnPresetInfoMenuResult(int result);
    void ShowPresetInfoMenu();
    // What the preset menu opens at: the button under the pointer, else the preset name.
    juce::Component* PresetInfoMenuTarget() const;
    // A preset file to load into a part (0: the whole instrument).
    void LoadPresetFile(const std::string& path, uint32_t part);
    // The banner's picture as the interface set it.
    void RestoreBannerImage();
    DeclarativeUI::SmartComponent* GetBanner() const { return mBanner; }
    // The save popup's answers.
    void PopupSaveOk(const PresetDataId& id) override;
    void PopupSaveClosed() override;
    // Exports the current preset (or its whole bank, or the bank named)
    // into a bundle; the result is the writer's, never assumed.
    bool ExportTo(const std::string& path, bool wholeBank, const std::string& bank = {});
    // Imports a bundle and selects its banks; every failure reaches the message popup.
    bool ImportFrom(const std::string& path);
    // "Presets imported successfully."; only presets that came in send
    // "ImportSuccessful" on its Ok (a concert or playlists import plays nothing).
    static constexpr const char* kPresetsImportedText = "Presets imported successfully.";
    enum class ImportKind { kPresets, kOther };
    bool ShowImportSuccess(ImportKind kind = ImportKind::kPresets, const std::string& text = kPresetsImportedText);
    // "ImportSuccessful", after asking when it would load over an edited sound.
    void AnnounceImport();
    void AskBeforeImportLoad();

    // The name as it fits the width in that font: when wider, its first
    // characters, "..." and the suffix (the modified mark), shortest last.
    static std::string FitName(const std::string& name, const juce::Font& font, int width,
                               const std::string& suffix = {});
    // The text the name button shows now.
    std::string GetShownName() const { return mShownName + mShownSuffix; }
    // Shows the name and emits it ("ChangeCurrentPresetName", or
    // "ChangeCurrentPresetMultiName" for a multi preset).
    void UpdatePresetName();
    virtual void OnPresetNameUpdated() {}
    void UpdateFavoriteButton();
    // Banner, enablement and everything the current preset shows.
    virtual void RefreshAll();
    // How a load from the browser was prepared: 0 ready (the step buttons
    // go off, the load starts), 1 not found, 2 too new for this version.
    virtual void OnPresetLoadResult(int result);
    // The settings menu (its ids are MenuItem and SettingsMenuIds); the banks,
    // the window sizes and the preview flag are read once, here.
    juce::PopupMenu BuildSettingsMenu();
    void OnSettingsMenuResult(int result);
    const SettingsMenuIds& GetSettingsMenuIds() const { return mMenuIds; }
    const std::vector<std::string>& GetSettingsMenuBanks() const { return mMenuBanks; }
    // Shows the settings menu below its button; the choice arrives later.
    void OnSettingsMenu();
    // Exports the current preset, or every preset of a bank, to a file the
    // user chooses (named after the preset or bank and the time).
    void onExportPreset();
    void onExportPack(const std::string& bank);
    // The file names the export dialogs propose.
    std::string ExportPresetFileName() const;
    std::string ExportBankFileName(const std::string& bank) const;
    // Lets the user pick a preset bundle, playlist archive or project and
    // imports it by its extension.
    void Import(const std::string& pattern);
    // The import of one chosen file; true when it ends with the success message.
    bool ImportFile(const std::string& path);
    // After an import from the menu: the active filters read the selection again.
    void UpdateActiveFilters();
    // The file patterns the import dialog offers.
    std::string ImportPatterns(const std::string& pattern) const;
    // The preset file pattern: "*." and the extension, or "*".
    std::string PresetWildcard() const { return mExtension.empty() ? "*" : "*." + mExtension; }
    void SetUIBuilder(DeclarativeUI::UIBuilder* builder) { mUIBuilder = builder; }
    void SetStandalone(bool standalone, int32_t hostKind)
    {
        mIsStandalone = standalone;
        mHost = hostKind;
    }
    // Hooks for derived toolbars.
    virtual void AddCustomMenuItems(int /*customBase*/, juce::PopupMenu& /*menu*/) {}
    virtual void OnCustomMenuItemChosen(int /*customBase*/, int /*result*/) {}
    virtual void OnNewPreset() {}
    // The sound-design window lives in a library the browser does not link:
    // the plug-in installs its maker; without one the choice is logged.
    using SoundDesignWindowMaker =
        std::function<std::unique_ptr<juce::DocumentWindow>(IPresetManager&, bool disableAlwaysOnTop,
                                                            std::function<void()> onClose)>;
    static void SetSoundDesignWindowMaker(SoundDesignWindowMaker maker);
    juce::DocumentWindow* GetSoundDesignWindow() const { return mSoundDesignWindow.get(); }
    virtual void OpenSoundDesignWindow(IPresetManager& manager);
    // The tutorial editor lives in the tutorials library: it installs the
    // maker, which also gives the editor's listener of the interface's clicks.
    using TutoEditorWindowMaker = std::function<std::unique_ptr<juce::DocumentWindow>(
        IPresetManager&, DeclarativeUI::UIBuilder&, std::function<void()> onClose,
        DeclarativeUI::ISmartComponentListener*& clickListener)>;
    static void SetTutoEditorWindowMaker(TutoEditorWindowMaker maker);
    juce::DocumentWindow* GetTutoEditorWindow() const { return mTutoEditorWindow.get(); }
    virtual void OpenTutoEditorWindow(IPresetManager& manager);
    const std::string& GetLastError() const { return mLastError; }

    // ---- listeners
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void OnPresetManagerChanged() override;
    void OnCurrentPresetChanged() override;
    void OnPresetLoadingEnded() override;
    // The name fitted again: of the given identity for a whole-preset change
    // (slot 0, part -1), else of the shown one. Nothing while a load runs.
    void OnPresetModified(const PresetDataId& id, int32_t slot, int32_t part) override;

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
    std::unique_ptr<PlaylistArchiveImporter> mPlaylistImport;
    SlicePacer mPlaylistImportPacer{std::chrono::milliseconds(kPlaylistImportSliceMs)};
    std::string mPlaylistImportPath;
    bool mPlaylistImportShown = false;
    uint32_t mPlaylistImportToken = 0;
    // Ends of finished playlist imports still to be told, oldest first: the
    // next import may start while one waits behind another message.
    struct EndedPlaylistImport
    {
        std::string path;
        bool succeeded = false;
        std::vector<std::string> refusals;
    };
    std::vector<EndedPlaylistImport> mPlaylistEndsToTell;

private:
    void timerCallback(int timerId) override;
    // One slice of the running playlist import; false once it ended in a failure (shown).
    bool StepPlaylistImport();
    bool FailPlaylistImport(const std::string& path, const std::vector<std::string>& reasons);
    bool TellPlaylistImportEnd(const EndedPlaylistImport& end, bool stepped);
    void Step(int direction);
    void ShowMessage(const std::string& title, const std::string& message);
    void ShowPleaseWait(const std::string& title, const std::string& message);
    void CloseMessage();
    void ChooseExportFile(const std::string& title, const std::string& fileName,
                          std::function<void(const juce::File&)> chosen);
    void Emit(std::unique_ptr<boost::signals2::signal<void()>>& signal);
    bool IsPreview() const
    {
        return mPresetManager != nullptr && mPresetManager->IsCurrentPresetPreview();
    }
    // The button shows the name fitted to its width, the suffix kept.
    void ShowName(const std::string& name, const std::string& suffix = {});
    // The shown preset's name, "Init" when it has none; the mark of unsaved changes.
    static std::string ShownNameText(const PresetDataId& shown);
    std::string ModifiedMark() const;
    void EmitPresetName();
    template <typename Signal, typename... Args>
    static void EmitIf(const std::unique_ptr<Signal>& signal, Args&&... args)
    {
        if (signal)
            (*signal)(std::forward<Args>(args)...);
    }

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
    std::string mShownSuffix;
    int mPresetLoadDelay = 10;
    bool mEnableSave = true;
    bool mInlineDelete = false;
    bool mShowPlaylistIO = true;
    bool mSelectAfterImport = true;
    std::string mExtension;
    std::string mInstrumentsImagePath;
    juce::File mLastFolder;
    DeclarativeUI::UIBuilder* mUIBuilder = nullptr;
    bool mIsStandalone = false;
    int32_t mHost = 0;
    SettingsMenuIds mMenuIds;
    std::vector<std::string> mMenuBanks;
    std::vector<std::string> mMenuResolutions;
    bool mMenuPreview = false;
    std::unique_ptr<FileDialog> mChooser;
    std::unique_ptr<juce::DocumentWindow> mSoundDesignWindow;
    std::unique_ptr<juce::DocumentWindow> mTutoEditorWindow;
    std::string mLastError;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mPresetNameChanged;
    std::unique_ptr<boost::signals2::signal<void()>> mImportSuccessful;
    std::unique_ptr<boost::signals2::signal<void(int)>> mSaveSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mDeletePreset;
    std::unique_ptr<boost::signals2::signal<void()>> mSaveDone;
    std::unique_ptr<boost::signals2::signal<void()>> mOpenAudioSettings;
    std::unique_ptr<boost::signals2::signal<void()>> mOpenAbout;
    std::unique_ptr<boost::signals2::signal<void()>> mTutoClicked;
    std::unique_ptr<boost::signals2::signal<void()>> mZoomIn;
    std::unique_ptr<boost::signals2::signal<void()>> mZoomOut;
    std::unique_ptr<boost::signals2::signal<void()>> mPresetAddedToPlaylist;
    std::unique_ptr<boost::signals2::signal<void(int)>> mCustomItemClicked;
    std::unique_ptr<boost::signals2::signal<void()>> mLoadAnyPreset;
    std::unique_ptr<boost::signals2::signal<void(int)>> mLoadPresetFromPlaylist;
    std::unique_ptr<boost::signals2::signal<void()>> mLoadPreset;
    std::unique_ptr<boost::signals2::signal<void()>> mLoadPresetMulti;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mPresetMultiNameChanged;
    std::unique_ptr<boost::signals2::signal<void()>> mStartLoadPresetMulti;
    std::unique_ptr<boost::signals2::signal<void()>> mStopLoadPresetMulti;
    std::unique_ptr<boost::signals2::signal<void()>> mStartLoadPreset;
    std::unique_ptr<boost::signals2::signal<void()>> mStopLoadPreset;
    std::unique_ptr<boost::signals2::signal<void(int)>> mIsPreviewMode;
    std::unique_ptr<boost::signals2::signal<void()>> mPresetLoadedAllDone;
    std::unique_ptr<boost::signals2::signal<void(int)>> mIsStandaloneSignal;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
