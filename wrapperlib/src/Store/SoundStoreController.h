#pragma once
// The sound store's model: a preset browser that also keeps four lists of
// store packs, the store's search, the current pack with its state machine,
// per-pack tile states, downloads into a private temporary folder and the
// installation of downloaded packs. Message thread only; the views and the
// preset manager are reached through the two interfaces below and every
// pointer to them is checked before use.

#include "PresetDB/IPresetListStepper.h"
#include "PresetDB/PresetBrowserModel.h"
#include "Store/PurchasablePacksController.h"
#include "Store/StoreTables.h"
#include "VST3/MessageThread.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// States of the current pack.
enum CurrentPackState : int32_t
{
    kPackNone = 0,
    kPackChecking = 1,
    kPackDownloading = 2,
    kPackAddingPresets = 3,
    kPackReadyToInstall = 7,
    kPackInstalled = 8,
};

// States of a pack's tile.
enum PackTileState : int32_t
{
    kTileAvailable = 2,
    kTileInstalled = 3,
    kTileDownloading = 5,
};

// Timer ids of the store.
enum StoreTimer : int
{
    kStoreCloseTimer = 3,
    kDownloadRetryTimer = 4,
    kInstallQueueTimer = 6,
    kStepPresetTimer = 7,
    // The lists are filled once the browser's set-up has ended.
    kSetupWaitTimer = 8,
};

inline constexpr int32_t kTestPackProductId = 100000;
inline constexpr const char* kTestPackName = "Test Pack";
inline constexpr const char* kPacksViewedPreference = "Pref_SoundStore_PacksViewedCount";

// One preset row of the store's preset list.
struct StoreResultListRow
{
    std::string name;
    std::string pack;
    std::string type;
    std::string designer;
    std::string instrument;
    std::string path;
    int32_t key_id = 0;
    bool allowed = true;
    std::string comment;
};

// Appends one row of the store's preset query (preset key, name, type, pack,
// file path, designer, instrument key, allowed flag, then the comment when
// asked for); shorter rows are skipped.
void ReadStorePresetRow(const SqlRow& row, std::vector<StoreResultListRow>& rows);

// What the store needs of the preset manager and the plug-in around it.
class ISoundStoreHost
{
public:
    virtual ~ISoundStoreHost() = default;
    // Asks for the pack's archive to be installed at destination; false when refused.
    virtual bool RequestStoreDownload(int32_t productId, const std::filesystem::path& destination) = 0;
    // Stops the pack's download; its end is reported as a failed download.
    virtual void CancelStoreDownload(int32_t /*productId*/) {}
    virtual void ReportEvent(const std::string& category, const std::string& action, const std::string& label) = 0;
    virtual bool IsPresetModified() { return false; }
    // The current state written to a temporary preset file; empty on failure.
    virtual std::string SaveStateToTemporaryFile() { return {}; }
    // Loads a preset file as the current preset (restoring the one before the store).
    virtual bool LoadPresetFile(const std::string& /*path*/, bool /*temporary*/) { return false; }
    virtual void SetPreferenceValue(const std::string& /*key*/, float /*value*/) {}
    // Where installed samples go; empty when the instrument has none.
    virtual std::filesystem::path GetSamplesFolder() { return {}; }
    // The playlist's current preset name (empty without one) and making a
    // preset of that name current again.
    virtual std::string GetPlaylistPresetName() { return {}; }
    virtual void SelectPlaylistPreset(const std::string& /*name*/) {}
    // The bank of the preset the plug-in holds; empty when unknown.
    virtual std::string GetHeldPresetBank() { return {}; }
    // The store is opening (not reopened before its close ran): what only
    // an open store needs, the catalogue among it, is asked for now.
    virtual void OnStoreOpening() {}
};

// The store page and the views it attaches.
class ISoundStoreView
{
public:
    virtual ~ISoundStoreView() = default;
    // Page signals.
    virtual void ShowPromos(bool) {}
    virtual void ShowLatest(bool) {}
    virtual void ShowCollection(bool) {}
    virtual void SetCollectionTitle(const std::string&) {}
    virtual void SetPackDownloading(bool) {}
    virtual void SetStoreInitializing(bool) {}
    virtual void OpenStore() {}
    virtual void ClearSearchBar() {}
    // The preset list.
    virtual void SetPresetRows(const std::vector<StoreResultListRow>&) {}
    virtual void OpenPackPage() {}
    virtual void SelectFirstPreset() {}
    virtual void SelectPresetByName(const std::string&) {}
    virtual bool IsPackPageShowing() { return true; }
    // The preset list's stepping: highlighted row (-1 none), first selected row (-1 none).
    virtual int GetHighlightedRow() { return -1; }
    virtual int GetSelectedRow() { return -1; }
    virtual void HighlightRow(int) {}
    virtual void SelectRow(int) {}
    // Pack tiles of every list, by pack name.
    virtual void SetPackProgress(const std::string& /*pack*/, float /*fraction*/) {}
    virtual void RefreshDownloadButtons(const std::string& /*pack*/) {}
    virtual void SetPackActionState(const std::string& /*pack*/, int32_t /*tileState*/) {}
    // The pack information view.
    virtual void SetInfoProgress(float /*fraction*/) {}
    virtual void ResetInfoProgress() {}
    virtual void SetInfoActionButton(int32_t /*tileState*/) {}
    virtual void UpdateInfoCountAndPrice(int32_t /*packState*/) {}
    // A pack's download or installation from it failed; message says why.
    virtual void OnDownloadFailed(const std::string& /*pack*/, const std::string& /*message*/) {}
    // The controller goes: the view forgets it.
    virtual void OnStoreDestroyed() {}
};

class SoundStoreController : public PresetBrowserModel, public IPresetListStepper
{
public:
    // The model's arguments. The temporary folder is "tmp/<random>" beside
    // the presets folder (the user's data folder), or below tmpParent.
    SoundStoreController(std::string databasePath, IPresetLoadTarget* loadTarget, ISoundStoreHost* host,
                         const std::filesystem::path& tmpParent = {});
    ~SoundStoreController() override;

    void SetView(ISoundStoreView* view) { mView = view; }
    ISoundStoreView* GetView() const { return mView; }
    // Set by the first store page that connects; later pages connect nothing.
    bool AreViewsAttached() const { return mView != nullptr; }
    void SetHost(ISoundStoreHost* host) { mHost = host; }
    // A host the controller owns; it goes first when the controller goes,
    // so that its downloads stop before the temporary folder is removed.
    void SetOwnedHost(std::unique_ptr<ISoundStoreHost> host);
    ISoundStoreHost* GetHost() const { return mHost; }
    // The editor closes: views forget the controller.
    void DetachViews();

    PurchasablePacksController& GetPromotionsList() { return mPromotionsList; }
    PurchasablePacksController& GetLatestList() { return mLatestList; }
    PurchasablePacksController& GetCollectionList() { return mCollectionList; }
    PurchasablePacksController& GetLibraryList() { return mLibraryList; }
    PurchasablePacksController* GetSelectedPacksController() const { return mSelectedPacksController; }
    bool IsPackList(const SmartFilledController& filter) const;

    // ---- searches and queries
    void SetSearchText(const std::string& text) { mSearchText = text; }
    const std::string& GetStoreSearchText() const { return mSearchText; }
    void SetPresetSort(int column, bool ascending);
    void BuildSearchQuery();
    void FillPackPresetList();
    void ShowPackInStore(const std::string& name);
    void SelectStorePresetByName(const std::string& name);
    void InitCurrentPresetPackInfo();
    void DeletePacksNotIn(const std::vector<int32_t>& ids);
    int32_t GetProductId(const std::string& name);
    const std::vector<StoreResultListRow>& GetStorePresetRows() const { return mStoreRows; }
    // The store's preset statement as FillPackPresetList runs it.
    BoundQuery BuildPackPresetQuery();

    // ---- records
    void UpdatePurchasablePack(const SoundStoreItem& item);
    void ReadPackDescriptor();
    const SoundStoreItem& GetCurrentPack() const { return mCurrentPack; }
    const std::string& GetCurrentPackName() const { return mCurrentPackName; }

    // ---- download and installation
    void StartPackDownload(int32_t productId, const std::string& packName, int32_t retries);
    void OnDownloadProgress(int32_t productId, float fraction);
    void OnDownloadFinished(int32_t productId, bool success);
    void SetPackDownloading(int32_t productId, bool downloading);
    // The user stops a running download (the pack information view's button).
    void CancelPackDownload(int32_t productId);
    void InstallPack(int32_t productId, const std::string& packName);
    bool InstallDownloadedPack(const std::string& packName);
    // Why the last InstallDownloadedPack refused its pack ("" none).
    const std::string& GetInstallRefusal() const { return mInstallRefusal; }
    void AddPackPresetsToDB(int32_t productId, bool hidden);
    std::string GetPackName(int32_t productId);
    bool IsPackInstalled(int32_t productId);
    std::filesystem::path GetCurrentPackDownloadFolder();
    bool IsPackDownloading(int32_t productId) const;
    void ReleaseRefusedPack(int32_t productId);
    const std::deque<int32_t>& GetInstallQueue() const { return mInstallQueue; }
    int32_t GetDownloadRetries() const { return mDownloadRetries; }

    // ---- opening and the browser's overrides
    void SetStoreOpen(bool open);
    bool IsStoreOpen() const { return mStoreOpen; }
    // The store's timers (StoreTimer ids) run on the message thread's own
    // timers: downloads and installs go on without an editor, and JUCE's
    // timer thread, once started, wakes ten times a second for good.
    void startTimer(int timerId, int periodMs) { mTimers.Start(timerId, periodMs); }
    void stopTimer(int timerId) { mTimers.Stop(timerId); }
    bool isTimerRunning(int timerId) const { return mTimers.IsRunning(timerId); }
    void timerCallback(int timerId);
    // While the store is open they walk the store's list (the rows the
    // page shows); the model's own stepping otherwise.
    int LoadNextPreset();
    int LoadPreviousPreset();
    // The preset toolbar's steps: the store's list while it is open.
    int SelectPreviousPreset();
    int SelectNextPreset();
    // The toolbar's steps walk the store's list while the store is open.
    bool StepOwnPresetList(int direction) override;
    // The condition on presets of the store's statements (text and values).
    BoundQuery GetVisibilityCondition(bool flag);
    const std::string& GetPresetBeforeStore() const { return mPresetBeforeStore; }
    const std::string& GetPlaylistPresetBeforeStore() const { return mPlaylistPresetBeforeStore; }

    // ---- the current pack
    void PurchasablePackSelected(SmartFilledController& filter);
    void SetCurrentPackState(int32_t state);
    int32_t GetCurrentPackState() const { return mCurrentPackState; }
    void AdvanceCurrentPackState();
    void InstallCurrentPack();
    void UpdatePackState(int32_t productId);
    void UpdateCurrentPackTile();
    void SetPackTileState(int32_t productId, int32_t tileState);
    int32_t GetPackTileState(int32_t productId) const;
    bool IsCurrentPackDownloaded();
    bool IsCurrentPackInstalled();
    bool IsInstallRequested() const { return mInstallRequested; }
    void RefreshStoreAndCurrentPack();

    // ---- folders
    const std::filesystem::path& GetTemporaryFolder() const { return mTemporaryFolder; }
    // The folder holding the database: installed presets and markers.
    std::filesystem::path GetPresetsFolder() const;
    std::filesystem::path GetSharedFolder() const;

private:
    // A tile not the current pack's shows what is on disk.
    void SetTileFromDisk(int32_t productId);
    void ForEachPackList(const std::function<void(PurchasablePacksController&)>& action);
    void ChangeState(int32_t state, bool signals);
    void RemoveDownloadedCopy(const std::string& name);
    // Why the downloaded pack may not go into its places ("" it may).
    std::string CheckPackPlaces(const std::string& packName, const std::filesystem::path& samplesFolder);
    std::string InstallFailureText() const;
    void RemoveMissingPresetRows();
    void RestorePresetBeforeStore();
    // The held preset's bank was chosen in the bank filter and is gone.
    bool IsHeldPresetBankDeleted();
    int StepStoreList(int step);

    std::unique_ptr<ISoundStoreHost> mOwnedHost;
    ISoundStoreHost* mHost = nullptr;
    ISoundStoreView* mView = nullptr;
    PurchasablePacksController mPromotionsList;
    PurchasablePacksController mLatestList;
    PurchasablePacksController mCollectionList;
    PurchasablePacksController mLibraryList;
    PurchasablePacksController* mSelectedPacksController = &mCollectionList;
    bool mStoreOpen = false;
    bool mNewFlagsCleared = false;
    std::string mSearchText;
    std::string mPresetBeforeStore;
    bool mPresetBeforeStoreIsTemporary = false;
    std::string mPlaylistPresetBeforeStore;
    bool mRestorePlaylistSelection = false;
    // The model's load count when the store opened: closing restores only after an audition.
    uint64_t mLoadsBeforeStore = 0;
    std::string mCurrentPackName;
    SoundStoreItem mCurrentPack;
    int32_t mCurrentPackState = kPackNone;
    bool mInstallRequested = false;
    int32_t mDownloadRetries = 1;
    std::map<int32_t, bool> mPackDownloading;
    // The pack whose refused request waits for the retry tick.
    int32_t mRetryProductId = 0;
    // Packs whose download was asked for by an install: it still installs
    // when the pack is selected while the download runs.
    std::set<int32_t> mInstallAfterDownload;
    // Downloads the user stopped whose end is yet to be reported.
    std::set<int32_t> mCancelledDownloads;
    std::deque<int32_t> mInstallQueue;
    std::map<int32_t, int32_t> mPackTileStates;
    int mPresetSortColumn = 0;
    bool mPresetSortAscending = true;
    std::vector<StoreResultListRow> mStoreRows;
    std::filesystem::path mTemporaryFolder;
    std::string mInstallRefusal;

    // Last, so that they stop before anything their callbacks use goes.
    WrapperLib::MessageThreadMultiTimer mTimers{
        {kStoreCloseTimer, kDownloadRetryTimer, kInstallQueueTimer, kStepPresetTimer, kSetupWaitTimer},
        [this](int timerId) { timerCallback(timerId); }};
};

} // namespace Quarvin::JuceQuarvinLib
