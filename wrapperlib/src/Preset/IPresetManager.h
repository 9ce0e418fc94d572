#pragma once

#include "Preset/PresetData.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class IPresetParamWrapper;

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

// The preset manager of one plug-in instance: the current preset, its
// listeners, and loading a preset into a slot through the parameter wrapper.
class IPresetManager
{
public:
    struct SPresetState
    {
        PresetData mPresetData;
        bool mModified = false;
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

    // On the message thread the listeners run before this returns; from any
    // other thread the notification is posted (and dropped when the manager
    // is gone by then).
    void PostNotification(int32_t code);
    // Stores the record and posts code 0, only when someone listens.
    void NotifyPresetModified(const PresetDataId& id, int32_t slot, int32_t part);
    // Sets the modified mark and notifies with the current identity, slot 0, part -1.
    void MarkCurrentPresetModified();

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
    bool IsPresetBrowserControllerCreated() const { return mPlaylist != nullptr; }
    void SetPlaylistSelection(IPlaylistSelection* playlist) { mPlaylist = playlist; }
    IPlaylistSelection& GetPlaylistSelection();

    const std::string& GetPresetsRoot() const { return mPresetsRoot; }
    void SetPresetsRoot(const std::string& folder) { mPresetsRoot = folder; }

    // The controller's flags, read by the default answers below (not owned).
    void SetStateFlags(const std::atomic<bool>* applyingState, const std::atomic<bool>* presetLoading)
    {
        mApplyingStateFlag = applyingState;
        mPresetLoadingFlag = presetLoading;
    }
    virtual bool IsApplyingState() { return mApplyingStateFlag != nullptr && mApplyingStateFlag->load(); }
    virtual bool IsPresetLoading() { return mPresetLoadingFlag != nullptr && mPresetLoadingFlag->load(); }
    virtual bool IsPresetLoadingOrApplyingState() { return IsApplyingState() || IsPresetLoading(); }
    virtual void SetPresetLoading(bool /*loading*/, uint32_t /*slot*/) {}
    // Takes the preset as the current one (a whole preset clears the modified mark).
    virtual void SetLoadedPreset(const PresetData& preset, uint32_t slot);
    // Applies the preset to the slot's parameters; false when refused.
    virtual bool Load(const PresetData& preset, uint32_t slot);
    // The live values of a slot, with the current preset's identity.
    virtual PresetData GetLivePresetData(uint32_t slot);
    virtual PresetData GetCurrentPresetData() { return PresetData(); }
    virtual void BeginPresetUndo(uint32_t /*slot*/) {}
    virtual void EndPresetUndo() {}
    virtual void CancelPresetUndo() {}

private:
    void Deliver(int32_t code);

    std::set<IListener*> mListeners;
    std::string mPresetsRoot = "./";
    IPlaylistSelection* mPlaylist = nullptr;
    SPresetState mState;
    bool mLoading = false;
    std::unique_ptr<IPresetParamWrapper> mPresetParamWrapper;
    PresetDataId mNotifiedId;
    int32_t mNotifiedSlot = 0;
    int32_t mNotifiedPart = -1;
    const std::atomic<bool>* mApplyingStateFlag = nullptr;
    const std::atomic<bool>* mPresetLoadingFlag = nullptr;
    std::shared_ptr<IPresetManager*> mAlive;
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
};

}  // namespace Quarvin::JuceQuarvinLib
