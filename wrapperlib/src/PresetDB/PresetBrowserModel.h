#pragma once
// The preset browser without its views: the database of one plug-in
// instance, its set-up from the preset files, the filter selections, the
// search, the result list, and loading the preset the user picked. Used on
// the message thread; the set-up runs on a worker with a connection of its
// own and hands its changes over through ProcessDatabaseChanges.

#include "PresetDB/Database.h"
#include "PresetDB/FilterControllers.h"
#include "PresetDB/FilterFacets.h"
#include "PresetDB/PacksController.h"
#include "PresetDB/PresetQuery.h"
#include "Preset/IPresetBrowser.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class IBrowserPanel;
class IPresetLoadTarget;
class PlaylistController;
class PresetIndexer;

// The information view's edit of one preset. Empty texts leave a field as
// it is; keys are decimal texts of the lookup rows.
struct PresetInfoEdit
{
    std::string mName;
    std::string mComment;
    std::string mPackName;
    std::string mPackKey;
    std::string mVariationKey;
    std::string mDesigner;
    std::string mTypeKey;
    std::string mTypeName;
    std::string mSubtypeKey;
    std::string mSubtypeName;
    std::string mFavorite; // "1" for liked
};

enum class PresetUpdateResult : int
{
    kUpdated = 0,
    kNotFound,
    kUnreadable,
    // A name or bank name that is not a single path component.
    kUnsafeName,
    // Another preset file already has the new name or place.
    kTargetExists,
    // The new file could not be written; the old one and its row stay.
    kWriteFailed,
    // The database belongs to a newer version and is not changed.
    kReadOnly,
    // The preset's folder cannot be written (an installation shared by
    // every user); nothing changed.
    kFolderReadOnly,
    // The row names a file in none of the browser's presets folders (a row
    // of a copied database): another folder's file is never edited.
    kOutsideFolders,
};

// Result codes of a load.
enum class PresetLoadResult : int
{
    kLoaded = 0,
    kCannotOpen = 1,
    kNotAPreset = 2,
    kRefused = 3,
};

// The result list as the browser shows it: positions in a list of rows the
// model owns (every visible preset in sort order, or what a statement read),
// so that a keystroke orders numbers instead of copying rows.
class ResultRowList
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PresetResultRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const PresetResultRow*;
        using reference = const PresetResultRow&;
        const_iterator(const ResultRowList& list, size_t at) : mList(&list), mAt(at) {}
        reference operator*() const { return (*mList)[mAt]; }
        pointer operator->() const { return &(*mList)[mAt]; }
        const_iterator& operator++()
        {
            ++mAt;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return mAt == other.mAt; }
        bool operator!=(const const_iterator& other) const { return mAt != other.mAt; }

    private:
        const ResultRowList* mList;
        size_t mAt;
    };

    size_t size() const { return mOrder.size(); }
    bool empty() const { return mOrder.empty(); }
    const PresetResultRow& operator[](size_t i) const { return (*mSource)[mOrder[i]]; }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, mOrder.size()}; }

private:
    friend class PresetBrowserModel;
    PresetResultRow& At(size_t i) { return (*mSource)[mOrder[i]]; }
    void Show(std::vector<PresetResultRow>& source, std::vector<uint32_t> order)
    {
        mSource = &source;
        mOrder = std::move(order);
    }
    void ShowAll(std::vector<PresetResultRow>& source)
    {
        mSource = &source;
        mOrder.resize(source.size());
        for (size_t i = 0; i < mOrder.size(); ++i)
            mOrder[i] = static_cast<uint32_t>(i);
    }
    void Clear() { mOrder.clear(); }

    std::vector<PresetResultRow>* mSource = nullptr;
    std::vector<uint32_t> mOrder;
};

// The lists concatenated in key order.
std::vector<std::string> FlattenNameLists(const std::map<std::string, std::vector<std::string>>& lists);

class PresetBrowserModel
{
public:
    // Opens (creating, migrating or repairing) the database at databasePath,
    // whose folder holds the preset folders. Throws DatabaseError when the
    // file cannot be opened; without the SQLite library the model answers
    // every question with nothing.
    PresetBrowserModel(std::string databasePath, IPresetLoadTarget* loadTarget,
                       const std::string& libraryPath = kSqliteLibrary);
    virtual ~PresetBrowserModel();
    PresetBrowserModel(const PresetBrowserModel&) = delete;
    PresetBrowserModel& operator=(const PresetBrowserModel&) = delete;

    bool IsDatabaseLoaded() const { return mDatabase.IsLoaded(); }
    Database& GetDatabase() { return mDatabase; }
    const std::string& GetDatabasePath() const { return mDatabasePath; }
    // The user version the file had when it was opened.
    int GetOpenedSchemaVersion() const { return mOpenedVersion; }
    // A file made by a newer version is only read, never indexed nor edited.
    bool IsReadOnly() const { return mDatabase.IsReadOnly(); }
    // Why the browser shows nothing although the file exists (a newer file
    // without the columns this version reads); empty otherwise.
    const std::string& GetUnavailableReason() const { return mUnavailableReason; }
    // What the browser tells the user about its list: why it is empty or
    // only read; empty when it is whole and kept up to date.
    std::string GetNotice() const;

    // Another folder of preset files (<instrument>/<Factory|User>/<bank>)
    // the set-up indexes besides the database's own, such as the factory
    // presets shipped in a bundle that may be read-only. Before Initialize.
    void AddPresetsFolder(const std::string& folder);
    // The database's folder first, then the added ones.
    const std::vector<std::string>& GetPresetsFolders() const { return mPresetsFolders; }
    // Whether the database file was there before this start. A new list
    // takes in each instrument's folder as it is indexed; one that was there
    // takes in the other instruments' folders in one change at the end.
    // Before Initialize.
    void SetDatabaseExisted(bool existed) { mDatabaseExisted = existed; }
    bool GetDatabaseExisted() const { return mDatabaseExisted; }

    // ---- set-up
    // Brings the database in line with the preset files, on a worker when
    // asked to; the first result list follows in ProcessDatabaseChanges.
    void Initialize(bool useWorker);
    bool IsSetupRunning() const;
    // No set-up runs and ProcessDatabaseChanges has taken in all it did.
    bool IsSetupSettled() const;
    void WaitForSetup();
    // Message thread (the browser's timer): takes in what the set-up
    // changed. True when the results were refreshed.
    bool ProcessDatabaseChanges();

    // ---- the query
    void SetSearchText(const std::string& text);
    const std::string& GetSearchText() const { return mRequest.mSearchText; }
    void SetFilterItemSelected(FilterKind kind, const std::string& name, bool selected);
    // Clears the search text and the filters' selections; the "My Banks"
    // selection and the refresh of the results only with alsoUserBanks.
    void ClearFilterSelections(bool alsoUserBanks = true);
    // Every filter but the tags back to no choice, the search text emptied;
    // "My Banks" too, and the results run again, only with alsoSecondPacks.
    void ResetFilters(bool alsoSecondPacks);
    const FilterSelection& GetFilterSelection() const { return mFilters; }
    // Sort, favourites and mode settings; the search text stays.
    void SetRequest(const ResultRequest& request);
    // The settings for the next run; the rows stay until then.
    void SetRequestQuietly(const ResultRequest& request);
    const ResultRequest& GetRequest() const { return mRequest; }
    // Random mode shuffles the rows after each query.
    void SetRandomOrder(bool random);
    void SeedRandom(uint32_t seed) { mRandom.seed(seed); }
    void RefreshResults();
    // Shows these rows as the result list (a report's matches, say) until
    // the next run; no row is current and the panel is told.
    void ShowResultRows(std::vector<PresetResultRow> rows);
    // With refilter the filters' selections are taken in first (also those
    // made without a notification) and their matching names follow.
    void RefreshView(bool refilter, bool keepSelection);
    const ResultRowList& GetRows() const { return mRows; }
    // The filter's items with their counts under the current query.
    std::vector<FilterItem> GetFilterItems(FilterKind kind);

    // ---- the filter controllers, whose selections make the filter part
    // of the query. The filter's items and matching names are brought up
    // to date first.
    SmartFilledController& GetFilter(FilterKind kind);
    FilterTypesController& GetTypesFilter() { return mTypes; }
    FilterSubtypesController& GetSubtypesFilter() { return mSubtypes; }
    FilterCharacteristicsController& GetCharacteristicsFilter() { return mCharacteristics; }
    PacksController& GetPacksFilter() { return mPacks; }
    // "My Banks": the user banks only; its choice narrows the banks as the packs filter's does.
    PacksController& GetUserPacksFilter() { return mUserPacks; }
    // "My Banks" chosen on the panel: the user banks' list is in use.
    void SetMyBanksMode(bool on) { mUserPacksEnabled = on; }
    bool IsMyBanksMode() const { return mUserPacksEnabled; }
    // A filter's selection changed: the result list follows.
    void OnFilterChanged(SmartFilledController& filter);
    // Every filter's items among the presets the browser may show; with
    // refilter the result list is run again.
    void UpdateSmartFilledControllers(bool refilter);
    // Rows were changed behind the model's back (bank delete, rename): what
    // it read is dropped, the filters and the result list are read again.
    void ReloadAfterDatabaseEdit();
    // Which names of the banks, types, subtypes, characteristics, variations
    // and designers still lead to presets under the search and the other
    // filters (characteristics: their own choice included).
    void UpdateSmartFilledMatchingNames();
    // Every filter view shows its controller's items and marks again.
    void RefreshFilterViews();
    const BrowserScope& GetScope() const { return mScope; }
    // Writes the Instruments rows of the names (display names first, then
    // names); with reset the browser shows exactly these instruments. An
    // unknown name is logged and skipped; an empty name or a catalogue
    // entry without a major version throws CException, the rows written
    // before it staying.
    void AddInstruments(const std::vector<std::string>& names, bool reset);
    // The instruments shown and the one the browser loads presets for.
    void SetScope(const BrowserScope& scope);
    // The panel on screen, told of result changes; null when closed.
    void SetBrowserPanel(IBrowserPanel* panel);
    // Told when the panel comes or goes (its buttons are the browse tree's views).
    void SetBrowserPanelListener(std::function<void()> listener) { mPanelChanged = std::move(listener); }
    IBrowserPanel* GetBrowserPanel() const { return mBrowserPanel; }

    // ---- loading
    PresetLoadResult LoadPresetFromIndex(int index, uint32_t slot = 0);
    // Slot 0 the whole instrument (a host instrument plays a single preset
    // as its first part); 1 and 2 the parts of a host preset, where a file
    // that cannot be opened empties the part.
    PresetLoadResult LoadPresetFromPath(const std::string& path, uint32_t slot = 0);
    // How many sounds this model's loads applied so far.
    uint64_t GetAppliedLoadCount() const { return mAppliedLoads; }
    // Told how each load was prepared, before it is applied: kLoaded (about
    // to apply), kCannotOpen (no such file) or kNotAPreset (unreadable by
    // this version). The main toolbar reports the failures.
    // A usage event for the preset manager, when there is one.
    void AddUsageEvent(const std::string& category, const std::string& action, const std::string& text);
    void SetLoadResultListener(std::function<void(PresetLoadResult)> listener)
    {
        mLoadResultListener = std::move(listener);
    }
    // A row browsed with a hardware controller's knob (its load feedback differs).
    PresetLoadResult LoadBrowsedFromHardware(int index);
    // Make the next (previous) loadable row current and select its
    // neighbour in the panel, without loading: the caller loads the current
    // preset. The current row afterwards, -1 at the end of the list. While a
    // playlist entry is current they step the playlist instead (its entries
    // load themselves) and give -1.
    int LoadNextPreset();
    int LoadPreviousPreset();
    // A step followed by the load of the row reached; the index loaded, -1 when none.
    int StepAndLoad(int direction);
    // The playlists whose current entry the steps follow (not owned; null when none).
    void SetPlaylistController(PlaylistController* playlists) { mPlaylists = playlists; }
    // The identity of the row made current last (empty name: none yet).
    const PresetDataId& GetCurrentPreset() const { return mCurrentPreset; }
    int GetCurrentIndex() const { return mCurrentIndex; }
    const std::string& GetCurrentPresetPath() const { return mCurrentPresetPath; }
    // How the load under way was asked for (a step, a pick from the list);
    // all clear outside the model's own loads.
    const PresetBrowseMarks& GetBrowseMarks() const { return mBrowseMarks; }
    // Makes the row of that file current without loading it.
    void SelectPresetByPath(const std::string& path);
    // A sound loaded without the model (the starting sound, a host's state)
    // makes the listed file of its name and bank current; the current file
    // afterwards (unchanged when no listed file holds the sound).
    const std::string& AdoptLoadedPreset();
    // Whatever loaded the sound (the console, a host's state, the store, an
    // undo), its row becomes current and the panel shows it selected. Only a
    // change of the loaded sound moves the current row, so a step still
    // waiting for its load keeps the row it reached.
    void FollowLoadedPreset();

    // ---- library modes: 6 the user's presets, 7 the recently played ones,
    // 8 the liked ones; one at a time. Liked clears the filters but the user
    // banks first; each runs the list again.
    void EnterLibraryMode(int kind);
    // Every library mode off; the list runs with the next query.
    void LeaveLibraryModes();
    // 6, 7 or 8 for the mode on, -1 for none.
    int GetLibraryMode() const;

    // ---- shortcuts: (name, preset path) pairs; after a load the position
    // of the loaded path among them is the shortcut index (-1 none), which
    // the panel is given.
    void SetShortcuts(std::vector<std::pair<std::string, std::string>> shortcuts);
    void UpdateShortcutIndex();
    int GetShortcutIndex() const { return mShortcutIndex; }

    // ---- program list: the result rows grouped by bank, banks in the
    // order of the bank filter's list.
    int GetBankCount();
    bool SelectBank(int bank);
    int GetSelectedBank() const { return mSelectedBank; }
    // Loads the n-th preset counted from the start of the selected bank.
    bool SelectProgram(int program);

    // ---- editing a preset's information: rewrites its file (renamed or
    // moved to another bank when asked) and its row.
    PresetUpdateResult UpdatePreset(const PresetInfoEdit& edit, int64_t key, bool applyComment,
                                    bool applyCharacteristics, bool applyTags);

    // ---- one preset: its identity from its row and links (a default one
    // when no row matches), and file lookups.
    PresetDataId GetPresetIdByKey(int64_t key);
    PresetDataId GetPresetIdByPath(const std::string& path);
    // The visible preset of that name, instrument and bank (and factory
    // kind when asked); empty when none.
    std::string FindPresetFilePath(const PresetDataId& id, bool matchFactory);
    std::string GetPresetFilePath(int64_t key);
    // The default preset's path without extension.
    std::string GetDefaultPresetPath() const;

    // ---- lists for the browser's menus and search sections
    // Kind 1: user banks (also empty ones); otherwise every bank but those
    // holding only single presets of the multi-only instrument. Key order.
    std::vector<std::string> GetPacksList(int kind);
    // Banks used by presets the browser lists (not hidden) of a mode (2 any) and instrument (77 any);
    // selector 0 factory banks, 1 user banks, else both. By name.
    std::vector<std::string> GetPackNames(int factorySelector, int mode, int instrumentId);
    // Presets of a mode (2 any) and instrument (77 any), by name.
    std::vector<PresetDataId> GetInstrumentPresets(int mode, int instrumentId);
    // The subtypes presets use under a type, by name, then the ones the
    // type's vocabulary lists that no preset uses yet (sound-design mode:
    // the vocabulary alone).
    std::vector<std::string> GetSubtypesOfType(const std::string& type);
    // Characteristic names by group among the browser's presets; a
    // characteristic named "Vintage Factory" first, then by name; then the
    // vocabulary's unused names (sound-design mode: the vocabulary alone).
    std::map<std::string, std::vector<std::string>> GetCharacteristicsByType();
    // Every characteristic name, group by group.
    std::vector<std::string> GetCharacteristicNames();
    // The key of the type (characteristic group) of that name as decimal
    // text, for the information view's edits; empty for no name or no row.
    std::string GetTypeKeyId(const std::string& name);
    std::string GetCharacteristicTypeKeyId(const std::string& name);
    // Names of one filter that the search text finds among the visible
    // presets of this instrument, at most limit of them.
    std::vector<std::string> SearchFilterNames(FilterKind kind, const std::string& searchText, int limit);
    uint64_t CountAllPresets();
    uint64_t CountInstrumentPresets();

    // ---- the preset manager's calls
    // After a preset file was written: adds or updates its row.
    int64_t AddOrUpdatePreset(const PresetDataId& id, const std::string& path);
    void SetFavorite(int index, bool favorite);
    bool PresetNameExists(const std::string& name);
    bool PackExists(const std::string& name);
    // Paths of the visible presets with that name (and bank when not empty).
    std::vector<std::string> FindPresetPaths(const std::string& name, const std::string& bank);

private:
    void OpenSchema();
    void SetUpFilters();
    SmartFilledController& FilterOf(FilterKind kind);
    void FillUserPacks();
    // A path where nothing exists is taken relative to the presets folder.
    std::string ResolvePresetPath(const std::string& path) const;
    // The query's selection follows the controllers'.
    void SyncSelection();
    bool FiltersHaveViews() const;
    bool IsSoundDesignMode() const;
    PresetLoadResult EmptyPart(uint32_t slot);
    PresetDataId FillPresetId(const std::string& condition, const SqlValue& value);
    struct SetupJob;
    // Brings the database in line with the preset files; sets the job's
    // flags as it goes.
    static void RunSetup(SetupJob& job, bool synchronous);
    // The worker's job for this database: one per file and process, shared
    // by every model that opens the file while it exists.
    std::shared_ptr<SetupJob> SharedSetupJob();
    // The featured presets of the instrument, from the list in its folder.
    static void ReadFeaturedPresets(Database& db, const std::vector<std::string>& folders);
    // The presets folder that holds the file (canonical), empty when none.
    std::string FolderHolding(const std::string& canonicalPath) const;
    void ApplyRandomOrder();
    // False when the request needs the statement itself.
    bool PickRowsFromBase();
    // Takes in the base list and facets the set-up's worker read, when they
    // fit the current order and scope: the message thread then reads nothing.
    void AdoptPreparedBase();
    void InvalidateCaches();
    // The rows of the program list in bank order.
    std::vector<int> ProgramRows();
    void MakeRowCurrent(size_t index);
    // The row of the current preset: the current index when it still shows
    // it, else the first row of its name and bank; -1 when none.
    int FindCurrentRow() const;
    // Walks the playlist's rows from its current one (headers passed over
    // become current); false when no playlist entry is current.
    bool StepPlaylist(int direction);
    void SelectInPanel(int index);

    IPresetLoadTarget* mLoadTarget;
    std::string mDatabasePath;
    Database mDatabase;
    int mOpenedVersion = 0;
    std::string mUnavailableReason;
    std::string mReadOnlyReason;
    std::vector<std::string> mPresetsFolders;
    BrowserScope mScope;
    ResultRequest mRequest;
    FilterSelection mFilters;
    ResultRowList mRows;
    // Every visible preset in the order of the current sort settings, read
    // once; a keystroke or filter click picks its rows from it.
    std::vector<PresetResultRow> mBaseRows;
    std::vector<int64_t> mBaseKeys;
    std::optional<ResultRequest> mBaseRequest;
    // The rows of a request the base list cannot answer.
    std::vector<PresetResultRow> mQueriedRows;
    FilterFacets mFacets;
    struct PreparedBase
    {
        ResultRequest mRequest;
        BrowserScope mScope;
        std::vector<PresetResultRow> mRows;
        FilterFacets mFacets;
    };
    PacksController mPacks;
    PacksController mUserPacks;
    bool mUserPacksEnabled = false;
    FilterTypesController mTypes;
    FilterSubtypesController mSubtypes;
    FilterCharacteristicsController mCharacteristics;
    FilterTagsController mTags;
    FilterVariationsController mVariations;
    FilterDesignersController mDesigners;
    bool mFilterItemsStale = true;
    bool mMatchingStale = true;
    int mCurrentIndex = -1;
    std::string mCurrentPresetPath;
    uint64_t mAppliedLoads = 0;
    PresetDataId mCurrentPreset;
    // The loaded sound the current row last followed.
    PresetDataId mFollowedPreset;
    PlaylistController* mPlaylists = nullptr;
    std::function<void()> mPanelChanged;
    std::function<void(PresetLoadResult)> mLoadResultListener;
    std::vector<std::pair<std::string, std::string>> mShortcuts;
    int mShortcutIndex = -1;
    PresetBrowseMarks mBrowseMarks;
    bool mRandomOrder = false;
    std::mt19937 mRandom;
    int mSelectedBank = -1;
    std::string mLibraryPath;
    IBrowserPanel* mBrowserPanel = nullptr;

    bool mDatabaseExisted = false;
    std::shared_ptr<SetupJob> mSetup;
    // What this model has taken in of its job's progress.
    uint64_t mSeenChanges = 0;
    bool mSeenFinished = false;
};

} // namespace Quarvin::JuceQuarvinLib
