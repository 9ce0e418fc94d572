#pragma once

#include "Preset/IPresetBrowser.h"
#include "Preset/PresetBundle.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLoader.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class IPresetParamWrapper;
class IUndoSystem;

// The playlist side of the preset browser, as preset loads and undo see it.
class IPlaylistSelection
{
public:
    virtual ~IPlaylistSelection() = default;
    // Name of the current playlist preset; empty without a current row.
    virtual std::string GetCurrentPresetName() = 0;
    // Makes the row whose preset has that name current (none when no row has it).
    virtual void SelectPresetByName(const std::string& name) = 0;
};

// Where the sound-design tool collects what its preset checks find.
class IPresetCheckReport
{
public:
    virtual ~IPresetCheckReport() = default;
    // code: the preset check message code (22: a sample file missing or wrongly cased).
    virtual void AddIssue(int32_t code, const std::string& presetName, int32_t context, const PresetData& preset) = 0;
};

// The preset manager of one plug-in instance: the current preset, its
// listeners, and loading a preset into a slot through the parameter wrapper.
class IPresetManager
{
public:
    struct SPresetState
    {
        PresetData mPresetData;
        bool mModified = false;
        // The current preset's macro destinations may be changed: a macro's
        // selector that opens the macro editor is remembered as its opener.
        // Whether a selector takes clicks does not depend on it.
        bool mMappingEditable = true;
    };

    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnPresetManagerChanged() = 0;
        virtual void OnCurrentPresetChanged() = 0;
        virtual void OnPresetLoadingEnded() {}
        virtual void OnPresetModified(const PresetDataId& /*id*/, int32_t /*slot*/, int32_t /*part*/) {}
    };

    enum Notification : int32_t
    {
        kPresetModified = 0,
        kCurrentPresetChanged = 1,
        kPresetManagerChanged = 2,
    };

    IPresetManager();
    virtual ~IPresetManager();
    IPresetManager(const IPresetManager&) = delete;
    IPresetManager& operator=(const IPresetManager&) = delete;

    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }
    bool HasListeners() const { return !mListeners.empty(); }
    // A copy: callbacks may add or remove listeners while it is walked.
    std::set<IListener*> GetListenersSnapshot() const { return mListeners; }
    bool IsListening(IListener* listener) const { return mListeners.count(listener) != 0; }

    // On the message thread the listeners run before this returns; from any
    // other thread the notification is posted (and dropped when the manager
    // is gone by then).
    void PostNotification(int32_t code);
    // Stores the record and posts code 0, only when someone listens.
    void NotifyPresetModified(const PresetDataId& id, int32_t slot, int32_t part);
    // Sets the modified mark and notifies with the current identity, slot 0, part -1.
    void MarkCurrentPresetModified();
    // The current preset was just written as it sounds: its mark goes (the
    // caller tells the listeners).
    void ClearCurrentPresetModified() { mState.mModified = false; }

    // Copies the identity; a multi-part host keeps it as its part 1.
    void SetCurrentPresetId(const PresetDataId& id, int32_t hostInstrument);

    SPresetState& GetState() { return mState; }
    const SPresetState& GetState() const { return mState; }
    bool IsLoading() const { return mLoading; }

    // Owned by the manager.
    void SetPresetParamWrapper(std::unique_ptr<IPresetParamWrapper> wrapper);
    IPresetParamWrapper* GetPresetParamWrapper() { return mPresetParamWrapper.get(); }
    // Throws CException without a wrapper.
    IPresetParamWrapper& CheckPresetParamWrapper();

    // The preset browser comes with its own controller; until one is
    // installed the playlist selection is refused with a runtime error.
    bool IsPresetBrowserControllerCreated() const
    {
        Browser();
        return mPlaylist != nullptr;
    }
    // The same without making it: true also while it waits to be made on first use.
    bool IsPresetBrowserControllerCreatedOrDeferred() const { return mPlaylist != nullptr || IsPresetBrowserDeferred(); }
    // No browser yet, one to be made on first use.
    bool IsPresetBrowserDeferred() const { return mBrowser == nullptr && static_cast<bool>(mBrowserMaker); }
    // The name of the last preset loaded while the browser waits to be made.
    std::string GetLoadedBeforeBrowserName() const { return mLoadedBeforeBrowser ? mLoadedBeforeBrowser->mName : std::string(); }
    void SetPlaylistSelection(IPlaylistSelection* playlist) { mPlaylist = playlist; }
    IPlaylistSelection& GetPlaylistSelection();

    const std::string& GetPresetsRoot() const { return mPresetsRoot; }
    void SetPresetsRoot(const std::string& folder) { mPresetsRoot = folder; }

    // The preset browser and its database (not owned; null until one is connected).
    // A browser made after loads hears the last of them.
    void SetPresetBrowser(IPresetBrowser* browser);
    IPresetBrowser* GetPresetBrowser() const { return Browser(); }
    // The browser if one was made, without making it.
    IPresetBrowser* GetMadePresetBrowser() const { return mBrowser; }
    // The owner may make the browser on its first use rather than at creation.
    void SetBrowserMaker(std::function<void()> maker) { mBrowserMaker = std::move(maker); }
    void SetSuppressRefresh(bool suppress) { mSuppressRefresh = suppress; }
    bool IsSuppressRefresh() const { return mSuppressRefresh; }
    int32_t GetEditedPart() const { return mEditedPart; }
    // The part the user works on (0 none, 1 or 2 in a multi-part host); the
    // loaders filter their preset lists by the instrument of that part.
    virtual int32_t GetCurrentPart() const { return 0; }
    // True while the current preset is only applied as a preview.
    virtual bool IsCurrentPresetPreview() const { return false; }
    // True while the load under way fills the parts of a multi preset.
    virtual bool IsMultiPartLoad() const { return false; }
    PresetLoader& GetPresetLoader() { return mPresetLoader; }

    // ---- Preset files
    std::string GetPresetsFolderOfManager();
    bool PresetFileExists(const PresetDataId& id);
    bool ReadPresetDataFromBrowser(const PresetDataId& id, PresetData& out);
    // Saves the preset (or one part of it) under the presets root.
    bool SavePresetFileAndUpdatePresetList(const PresetData& preset, uint32_t part, bool keepVersions,
                                           int32_t viewOption);

    // ---- Bundles
    // Nothing is saved when any entry of the bundle is refused; the report
    // lists the presets taken and each refusal.
    ImportReport Import(const std::string& path, std::vector<PresetData>& presets);
    // Unsaved edits of the current preset travel with it.
    bool Export(const std::string& path, std::vector<PresetData> presets, EmptyBundle empty = EmptyBundle::kRefuse);
    // The presets that could not be saved ("pack/name"); empty when all were.
    std::vector<std::string> AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepVersions);
    // True when the browser knows a file for the identity (with the same
    // factory flag when asked); false without a browser.
    bool IsPresetInDatabase(const PresetDataId& id, bool sameFactory) const;

    // ---- The edited preset
    std::string GetModifiedMarker() const { return mState.mModified ? "*" : ""; }
    static bool IsTwoPartHostMulti(const PresetDataId& id);
    const PresetDataId& GetEditedPresetId() const;
    void MarkPresetModified(uint32_t slot);
    bool CopyEditedPart(int32_t source, int32_t destination);
    PresetData BuildPresetDataFromPart(int32_t part, uint32_t slot);
    bool CopyPartToPart(int32_t source, int32_t destination, uint32_t slot);

    // The controller's flags, read by the default answers below (not owned).
    void SetStateFlags(const std::atomic<bool>* applyingState, const std::atomic<bool>* presetLoading)
    {
        mApplyingStateFlag = applyingState;
        mPresetLoadingFlag = presetLoading;
    }
    virtual bool IsApplyingState() { return mApplyingStateFlag != nullptr && mApplyingStateFlag->load(); }
    virtual bool IsPresetLoading() { return mPresetLoadingFlag != nullptr && mPresetLoadingFlag->load(); }
    virtual bool IsPresetLoadingOrApplyingState() { return IsApplyingState() || IsPresetLoading(); }
    virtual bool IsBrowserReady() { return mBrowser == nullptr || mBrowser->IsReady(); }
    virtual bool IsFactorySaveMode() { return false; }
    virtual void SetFactorySaveMode(bool /*on*/) {}
    virtual bool IsSoundDesignMode() { return false; }
    virtual bool IsValidatorMode() { return false; }
    // True for an instrument whose information panel offers no characteristic choice lists.
    virtual bool HasNoCharacteristicSets() { return false; }
    // A store pack's parent that is this instrument (or one of its variants):
    // its icon is not shown beside the pack.
    virtual bool IsOwnInstrumentId(int32_t /*id*/) { return false; }
    virtual bool IsOwnInstrumentVariantId(int32_t /*id*/) { return false; }
    // The instrument parameter that mirrors the browser's state; none here.
    virtual void SetBrowserParameter(float /*value*/) {}
    virtual void SetHardwareFilterMode(float /*value*/) {}
    virtual void SetHardwareFilterDisplay(float /*index*/) {}
    virtual void SendHardwareDisplayText(const std::string& /*text*/) {}
    virtual void SetMapControllerTab(float /*value*/) {}
    virtual float GetMapControllerTab() { return 0.f; }
    virtual void SetPresetLoading(bool /*loading*/, uint32_t /*slot*/) {}
    virtual void UpdatePresetModeParameter(uint32_t /*slot*/) {}
    // Takes the preset as the current one (a whole preset clears the modified mark).
    virtual void SetLoadedPreset(const PresetData& preset, uint32_t slot);
    virtual void SetCurrentPresetFavorite(bool favorite) { mState.mPresetData.mId.mIsFavorite = favorite; }
    virtual void ClearCurrentPresetComment() { mState.mPresetData.mId.mComment.clear(); }
    virtual void MarkPartModified(uint32_t paramId, uint32_t slot, uint32_t part);
    // Applies the preset to the slot's parameters; false when refused.
    virtual bool Load(const PresetData& preset, uint32_t slot);
    // A sound kept aside (an undo's sound before a load, the sound the
    // store's auditions replaced) put back with its own identity: an
    // unnamed one (Init) is applied under a stand-in name, which Load would
    // refuse to do without.
    bool LoadKeptSound(const PresetData& preset, uint32_t slot);
    // Runs a function that applies values, as a preset load does (the
    // controller holds the engines around it and tells the host after it).
    using LoadRunner = std::function<void(const std::function<bool()>&)>;
    // Sets every preset parameter of every part back to its default, as one
    // step of the undo history; undo and redo apply through run as well.
    virtual bool InitSound(const LoadRunner& run = {});
    // Saves the live values of a slot under the preset's identity.
    virtual bool SaveSlotPreset(const PresetData& preset, uint32_t slot, bool makeCurrent);
    virtual bool ConvertSingleOnSlot1ToMulti();
    virtual bool TurnMultiToSingle(int32_t slot);
    virtual void SetEditedPart(int32_t part) { mEditedPart = part; }
    virtual bool SetStateFromPresetData(const PresetData& /*preset*/) { return true; }
    virtual PresetData GetCurrentPresetData() { return PresetData(); }
    virtual void ConvertCurrentEditedPresetFromSingleToMulti(bool copyFirstPart);
    virtual void ConvertCurrentEditedPresetFromMultiToSingle();
    // The live values of a slot, with the current preset's identity.
    virtual PresetData GetLivePresetData(uint32_t slot);
    virtual bool WriteToTempFile(std::string& path);
    virtual bool WritePartToTempFile(std::string& path, uint32_t part);
    virtual bool WriteFilePartToTempFile(std::string& path, uint32_t part, const std::string& source);
    // Loads one part of a stored preset into a part of the edited slot; false
    // (nothing changed) when the stored preset cannot be read.
    virtual bool LoadPresetIntoPart(const PresetDataId& id, int32_t sourcePart, uint32_t destinationPart);
    virtual bool CanImportSysEx(const std::string& /*file*/) { return false; }
    // Reads a SysEx bank into presets of pack + "_Sysex" and saves them; nothing without a converter.
    virtual void ImportSysEx(const std::string& /*file*/, std::vector<PresetData>& /*presets*/,
                             const std::string& /*pack*/)
    {
    }
    // Reports the preset's missing sample files (sound-design checks).
    virtual void CheckPresetSamples(IPresetCheckReport& /*report*/, const PresetData& /*preset*/,
                                    int32_t /*context*/)
    {
    }
    // The main slot's preferences; save writes the preferences file at once.
    virtual bool GetPreferenceInt(const std::string& /*name*/, int32_t& /*value*/) { return false; }
    virtual void SetPreferenceValue(const std::string& /*name*/, bool /*save*/, float /*value*/) {}
    virtual bool GetPreferenceText(const std::string& /*name*/, std::string& /*text*/) { return false; }
    virtual void SetPreferenceText(const std::string& /*name*/, const std::string& /*text*/, bool /*save*/) {}
    virtual bool ResetMacros(int32_t /*parts*/, uint64_t /*macro*/, bool /*thisMacroOnly*/) { return false; }
    virtual bool ReloadCurrentSlotMappings() { return false; }
    // The part's macro of that index (oneMacro) takes the instrument's
    // default again; without oneMacro the current slot is linked again.
    virtual bool ReloadPartMacros(int32_t /*part*/, uint64_t /*macro*/, bool /*oneMacro*/) { return false; }
    virtual bool IsMidiAssignOn() { return false; }
    virtual int32_t ControllerHook() { return 0; }
    virtual int32_t ControllerHook2() { return 0; }
    // The files a preset needs besides its values, for a bundle.
    virtual void ExportPresetSamples(PresetData& /*preset*/, std::vector<FileToExport>& /*files*/, int32_t /*flag*/) {}
    // Places the files of an imported preset and gives the rules of the
    // folder they may go to (none by default: no file is taken).
    virtual void ImportPresetSamples(PresetData& /*preset*/, std::vector<FileToImport>& /*files*/, int32_t /*flag*/,
                                     ImportFileRules& /*rules*/)
    {
    }
    // The same placing for a preset of that instrument as a plan that reads
    // nothing of the manager once made, so that the file work (comparing
    // large files with those already there) may leave this thread. Empty
    // when the manager has none: ImportPresetSamples is called instead.
    virtual SampleImportPlan PlanPresetSampleImport(const PresetData& /*preset*/) { return {}; }
    virtual std::string GetParameterSecondName(uint32_t id);
    // The name of the main slot's parameter known by that second name.
    virtual std::string FindParameterNameBySecondName(const std::string& secondName) { return secondName; }
    virtual std::string GetParameterName(uint32_t id);
    virtual std::vector<uint32_t> GetParameterIds(uint32_t slot);
    virtual std::vector<uint32_t> GetParameterIdsForBitMode(uint32_t slot);
    virtual IUndoSystem* GetUndoSystem() { return nullptr; }
    // Switches the recording of edits; off also empties the history.
    virtual void SetUndoEnabled(bool enabled);
    virtual void BeginPresetUndo(uint32_t /*slot*/) {}
    virtual void EndPresetUndo() {}
    virtual void CancelPresetUndo() {}

    // Usage events ("Macro", "Edit", 1): kept in memory, oldest dropped first.
    using EventProperties = std::unordered_map<std::string, std::string>;
    struct SEvent
    {
        std::string category;
        std::string action;
        int32_t value = 0;
        // What the event is about, e.g. the preset's identity.
        EventProperties properties;
    };
    static constexpr std::size_t kMaxEvents = 256;
    virtual void PostEvent(const std::string& category, const std::string& action, int32_t value);
    virtual void AddPresetEvent(const std::string& category, const std::string& action,
                                const EventProperties& properties, int32_t value);
    void AddPresetEventWithText(const std::string& category, const std::string& action, const std::string& text,
                                int32_t value)
    {
        AddPresetEvent(category, action, {{"text", text}}, value);
    }
    const std::vector<SEvent>& GetEvents() const { return mEvents; }
    // Set while the information panel changes the current preset's
    // information: the browser loads nothing meanwhile.
    bool IsPresetInfoEdited() const { return mPresetInfoEdited; }
    void SetPresetInfoEdited(bool edited) { mPresetInfoEdited = edited; }

protected:
    std::vector<PresetDataId>& GetEditedPartList();
    // Applies d to part `part` of `slot`, converting old values first.
    void ApplyToPart(PresetData& d, int32_t part, uint32_t slot);

private:
    void Deliver(int32_t code);

    std::set<IListener*> mListeners;
    IPresetBrowser* Browser() const
    {
        if (mBrowser == nullptr && mBrowserMaker)
            std::exchange(mBrowserMaker, {})();
        return mBrowser;
    }
    IPresetBrowser* mBrowser = nullptr;
    mutable std::function<void()> mBrowserMaker;
    // The last preset loaded while the browser waited to be made.
    std::optional<PresetDataId> mLoadedBeforeBrowser;
    int32_t mEditedPart = 0;
    bool mSuppressRefresh = false;
    std::string mPresetsRoot = "./";
    IPlaylistSelection* mPlaylist = nullptr;
    PresetLoader mPresetLoader;
    SPresetState mState;
    bool mLoading = false;
    std::unique_ptr<IPresetParamWrapper> mPresetParamWrapper;
    PresetDataId mNotifiedId;
    int32_t mNotifiedSlot = 0;
    int32_t mNotifiedPart = -1;
    const std::atomic<bool>* mApplyingStateFlag = nullptr;
    const std::atomic<bool>* mPresetLoadingFlag = nullptr;
    std::shared_ptr<IPresetManager*> mAlive;
    std::vector<SEvent> mEvents;
    bool mPresetInfoEdited = false;
};

// Moves values between presets and the live parameters of the slots.
class IPresetParamWrapper
{
public:
    virtual ~IPresetParamWrapper() = default;
    virtual void ClearFilter() = 0;
    virtual void SelectStateFilter() = 0;
    virtual void SelectPresetLoadFilter() = 0;
    virtual void SelectPresetSaveFilter() = 0;
    virtual void SelectPresetTransferFilter() = 0;
    virtual void SelectFilterBit16() = 0;
    virtual std::vector<uint32_t> GetParameterIds(uint32_t slot) = 0;
    virtual bool ApplyPresetData(PresetData& preset, uint32_t slot) = 0;
    // A preset built from the parameters that pass the filter.
    virtual PresetData GetPresetData(uint32_t slot) = 0;
    // The version text this build gives presets of an instrument.
    virtual std::string GetInstrumentVersion(int32_t /*instrumentId*/) { return {}; }
    virtual int32_t GetParameterPart(uint32_t /*id*/) { return 0; }
    virtual std::string GetParameterName(uint32_t /*id*/) { return {}; }
    virtual std::string GetParameterSecondName(uint32_t /*id*/) { return {}; }
    // Drops from the preset the slot's values of parameters outside the filter.
    virtual void RemoveFilteredParameters(PresetData& /*preset*/, uint32_t /*slot*/) {}
    // One parameter, whatever the filter.
    virtual void StoreParameterInPreset(PresetData& /*preset*/, uint32_t /*id*/) {}
    virtual void ApplyParameterFromPreset(const PresetData& /*preset*/, uint32_t /*id*/) {}
    // Brings a value stored by an older instrument version to the current one.
    virtual void ConvertVersionedParameter(PresetData& /*preset*/, uint32_t /*id*/) {}
    // The instrument's own conversion of a slot's values; true when it ran.
    virtual bool RunPresetConverter(PresetData& /*preset*/, uint32_t /*slot*/) { return false; }
    // Called right before the values of one voice group are copied into another.
    virtual void PrepareGroupCopy() {}
    // Applies the live values of a part's source voice group to its destination
    // group; false when the instrument has no voice groups.
    virtual bool GetPresetDataForSlot(int32_t /*sourceGroup*/, int32_t /*destinationGroup*/, uint32_t /*part*/)
    {
        return false;
    }
};

}  // namespace Quarvin::JuceQuarvinLib
