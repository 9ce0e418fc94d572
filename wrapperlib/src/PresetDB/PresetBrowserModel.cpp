/*
 * Keeps the list of presets a browser shows in step with the preset database, the chosen filters
 * and the loaded sound. A change of filter, search text, order or scope leads to RefreshResults,
 * which picks rows from a cached sorted base list when it can, queries otherwise, and then tells
 * the panel. Initialize starts a set-up that indexes the preset folders, on a worker shared
 * between models or in place, and ProcessDatabaseChanges takes over what it brought. Loads end in
 * LoadPresetFromPath, which hands the preset to the load target; the stepping methods only move
 * the current row, and StepAndLoad loads it.
 */
#include "PresetDB/PresetBrowserModel.h"

#include "PresetDB/IBrowserPanel.h"

#include "CException.h"
#include "CLog.h"
#include "Preset/PresetInstruments.h"
#include "Resources.h"
#include "SafePath.h"
#include "XMLReader.h"
#include "xml_tools.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetConversions.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetParts.h"
#include "Preset/PresetTables.h"
#include "Preset/UserDataFolder.h"
#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/InstrumentCatalogue.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetIndexer.h"
#include "PresetDB/PresetSchema.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>

namespace Quarvin::JuceQuarvinLib
{
namespace fs = std::filesystem;

namespace
{

std::string ParentFolder(const std::string& path) { return fs::path(path).parent_path().string(); }

// An existing file in a folder that cannot be written is only read: an
// ordinary open would fail on the journal's side files, or change the file.
bool OpensImmutable(const std::string& databasePath)
{
    // A file that does not exist yet gives false and is opened in the ordinary way. The error_code
    // overload keeps a failed status query from throwing while the constructor is still
    // initialising its members.
    std::error_code error;
    return fs::is_regular_file(databasePath, error) && !IsFolderWritable(ParentFolder(databasePath));
}


// The major version of a dotted version text; nullopt when it has no dot,
// throws when the part before the dot is not a number.
std::optional<uint64_t> MajorVersion(const std::string& version)
{
    // "5.2.0" gives 5 and "5" gives nullopt, while ".3" and "5a.1" throw.
    const size_t dot = version.find('.');
    if (dot == std::string::npos)
        return std::nullopt;
    const std::string major = version.substr(0, dot);
    // The digits are checked first because stoull alone would read "5a" as 5 and would also take
    // leading blanks or a sign.
    if (major.empty() || !std::all_of(major.begin(), major.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw std::invalid_argument("not a version number: " + version);
    // A run of digits too long for 64 bits makes stoull throw std::out_of_range;
    // LoadPresetFromPath catches that just as it catches the exception above.
    return std::stoull(major);
}
} // namespace

void PresetManagerLoadTarget::BeginPresetUndo(uint32_t slot) { mManager.BeginPresetUndo(slot); }

bool PresetManagerLoadTarget::LoadPreset(const PresetData& preset, uint32_t slot) { return mManager.Load(preset, slot); }

PresetData PresetManagerLoadTarget::GetCurrentPreset() { return mManager.GetState().mPresetData; }

PresetDataId PresetManagerLoadTarget::GetCurrentPresetId() { return mManager.GetState().mPresetData.mId; }

void PresetManagerLoadTarget::MarkPartModified(uint32_t slot) { mManager.MarkPresetModified(slot); }

bool PresetManagerLoadTarget::IsSoundDesignMode() { return mManager.IsSoundDesignMode(); }

bool PresetManagerLoadTarget::IsPresetInfoEdited() { return mManager.IsPresetInfoEdited(); }

// Without a load target the event is dropped, so callers need not check for one.
void PresetBrowserModel::AddUsageEvent(const std::string& category, const std::string& action,
                                       const std::string& text)
{
    if (mLoadTarget != nullptr)
        mLoadTarget->AddUsageEvent(category, action, text);
}

void PresetManagerLoadTarget::AddUsageEvent(const std::string& category, const std::string& action,
                                            const std::string& text)
{
    mManager.AddPresetEventWithText(category, action, text, 1);
}

// mDatabase is opened from the member mDatabasePath, because the parameter of the similar name has
// been moved from. Members are initialised in the order of their declaration, so mDatabasePath has
// to stay declared before mDatabase.
PresetBrowserModel::PresetBrowserModel(std::string databasePath, IPresetLoadTarget* loadTarget,
                                       const std::string& libraryPath)
    : mLoadTarget(loadTarget), mDatabasePath(std::move(databasePath)),
      mDatabase(mDatabasePath, libraryPath, kPresetSchemaVersion, OpensImmutable(mDatabasePath)),
      mRandom(std::random_device("/dev/urandom")()), mLibraryPath(libraryPath)
{
    // The database's own folder comes first in the list, and the searches through the folders stop
    // at the first match. A bare file name has no parent folder, and then nothing is added.
    if (const std::string own = ParentFolder(mDatabasePath); !own.empty())
        mPresetsFolders.push_back(own);
    // The same instrument is kept twice: as a number for bound query values, and as text for the
    // conditions built from a list of instruments.
    mScope.mInstrumentId = kOwnInstrumentId;
    mScope.mInstrumentKeys = {std::to_string(kOwnInstrumentId)};
    OpenSchema();
    SetUpFilters();
}

// One set-up of a database file. The last model that holds it stops it
// and waits for its worker.
namespace
{
// The request of the sorted list of every visible preset that requests of
// this order pick from.
ResultRequest BaseRequestOf(const ResultRequest& r)
{
    // The search text and the favourites and user-preset limits keep their defaults.
    // PickRowsFromBase applies those to the finished list, so one base serves every search made in
    // the same order.
    ResultRequest base;
    base.mSortKind = r.mSortKind;
    base.mDescending = r.mDescending;
    base.mSecondSortKind = r.mSecondSortKind;
    base.mSecondDescending = r.mSecondDescending;
    base.mFavoritesFirst = r.mFavoritesFirst;
    base.mFeaturedFirst = r.mFeaturedFirst;
    return base;
}

// Compares just the fields BaseRequestOf copies. A new field that affects the order has to be
// added to both, or a base list sorted in another way would be reused.
bool SameOrder(const ResultRequest& a, const ResultRequest& b)
{
    return a.mSortKind == b.mSortKind && a.mDescending == b.mDescending && a.mSecondSortKind == b.mSecondSortKind &&
           a.mSecondDescending == b.mSecondDescending && a.mFavoritesFirst == b.mFavoritesFirst &&
           a.mFeaturedFirst == b.mFeaturedFirst;
}

// The keys are compared in order, so the same instruments listed differently count as another
// scope. The only cost is that a prepared list is not taken over and the rows are queried again.
bool SameScope(const BrowserScope& a, const BrowserScope& b)
{
    return a.mInstrumentKeys == b.mInstrumentKeys && a.mInstrumentId == b.mInstrumentId &&
           a.mVariationKey == b.mVariationKey;
}
} // namespace

// The paths, keys and folders are copies, so the worker reads nothing from a model that may be
// destroyed before the job is. The atomics carry its progress to the models, and the stop request
// the other way.
struct PresetBrowserModel::SetupJob
{
    std::string mDatabasePath;
    std::string mLibraryPath;
    std::string mResourcesFolder;
    std::vector<std::string> mPresetsFolders;
    std::vector<std::string> mInstrumentKeys;
    bool mDatabaseExisted = false;
    // True from the start, so the job counts as running even before its thread has been scheduled.
    std::atomic<bool> mRunning{true};
    std::atomic<bool> mFinished{false};
    std::atomic<bool> mStopRequested{false};
    // Set by the indexer; turned into a count by the message thread so that
    // every model sharing the job sees each change.
    std::atomic<bool> mDatabaseChanged{false};
    std::atomic<uint64_t> mChanges{0};
    // The order and scope of the first list, which the worker reads after
    // indexing so that the message thread need not; the first model of that
    // order and scope to finish takes it.
    ResultRequest mRequest;
    BrowserScope mScope;
    // Guards mPrepared alone: the worker fills it near its end, and a model swaps it out in
    // AdoptPreparedBase.
    std::mutex mPreparedMutex;
    std::optional<PreparedBase> mPrepared;
    // Shared so that each model can wait on a copy of its own. It stays invalid for a job that ran
    // synchronously.
    std::shared_future<void> mWorker;

    ~SetupJob()
    {
        // The stop is requested before the wait; otherwise the owner's destructor would sit
        // through the rest of the indexing. The worker holds a raw pointer to this job, so the
        // members must not go before it has returned.
        mStopRequested = true;
        if (mWorker.valid())
            mWorker.wait();
    }
};

std::shared_ptr<PresetBrowserModel::SetupJob> PresetBrowserModel::SharedSetupJob()
{
    static std::mutex mutex;
    // The entries are weak, so the map keeps no job alive and the last model to let go still ends
    // the worker. An expired entry locks to null and is replaced below.
    static std::map<std::string, std::weak_ptr<SetupJob>> jobs;
    // Models share a job only when the database, the library, the instrument keys and the folders
    // all agree, in the same order. The line breaks keep the parts apart: keys "1" and "23" must
    // not read like "12" and "3".
    std::string key = mDatabasePath + '\n' + mLibraryPath;
    for (const std::string& instrument : mScope.mInstrumentKeys)
        key += '\n' + instrument;
    for (const std::string& folder : mPresetsFolders)
        key += '\n' + folder;
    // Held until the new job is stored, so two models that start at the same moment cannot both
    // find the entry empty and start two workers on one database.
    std::lock_guard lock(mutex);
    if (std::shared_ptr<SetupJob> running = jobs[key].lock())
        return running;
    auto job = std::make_shared<SetupJob>();
    job->mDatabasePath = mDatabasePath;
    job->mLibraryPath = mLibraryPath;
    job->mResourcesFolder = Resources::GetInstance()->GetResourcesFolder();
    job->mPresetsFolders = mPresetsFolders;
    job->mInstrumentKeys = mScope.mInstrumentKeys;
    job->mDatabaseExisted = mDatabaseExisted;
    // Only the order is taken, without search text or limits, as the list is to serve as a base. A
    // model with another order or scope that joins this job queries its own list instead.
    job->mRequest = BaseRequestOf(mRequest);
    job->mScope = mScope;
    // The worker holds the job by reference: its last owner waits for it.
    job->mWorker = std::async(std::launch::async, [raw = job.get()] { RunSetup(*raw, false); }).share();
    jobs[key] = job;
    return job;
}

PresetBrowserModel::~PresetBrowserModel() = default;

// Sorts the database into one of four states: not loaded, in a folder that cannot be written, made
// by a newer version, or writable. Only the last one registers the instrument; the two read-only
// states leave a reason for GetNotice.
void PresetBrowserModel::OpenSchema()
{
    if (!mDatabase.IsLoaded())
        return;
    // A database can be read-only for two reasons. This branch takes the unwritable folder and
    // just reads the stored version; a read-only database in a writable folder goes on to
    // PrepareSchema and is reported as a newer one.
    if (mDatabase.IsReadOnly() && !IsFolderWritable(ParentFolder(mDatabasePath)))
    {
        mOpenedVersion = static_cast<int>(mDatabase.QueryInteger("PRAGMA user_version"));
        mReadOnlyReason = "The preset folder " + ParentFolder(mDatabasePath) +
                          " cannot be written: the preset list is shown as it was last made.";
        // An older version or a lacking column cannot be mended in a folder that is not writable,
        // so the list is declared unavailable. A newer version that still has the needed columns
        // stays usable.
        if (mOpenedVersion < kPresetSchemaVersion || !FindMissingColumn(mDatabase).empty())
            mUnavailableReason = "The preset list in the read-only folder " + ParentFolder(mDatabasePath) +
                                 " was made by another version of this plug-in and cannot be shown.";
        CLog::Log(kDatabaseLogCategory, CLog::kWarning, mReadOnlyReason);
        return;
    }
    mOpenedVersion = PrepareSchema(mDatabase);
    if (mDatabase.IsReadOnly())
    {
        // A newer database is still shown as long as it has all the columns asked for. Only a
        // lacking one makes the list unavailable, and its name goes into the text for the user.
        const std::string missing = FindMissingColumn(mDatabase);
        if (!missing.empty())
            mUnavailableReason = "The preset list was made by a newer version of this plug-in and lacks " + missing +
                                 ": update the plug-in to see its presets.";
        mReadOnlyReason = "The preset list was made by a newer version of this plug-in: it is only read, and "
                          "presets saved or changed since do not appear in it.";
        CLog::Log(kDatabaseLogCategory, CLog::kWarning, "preset database of version ", mOpenedVersion,
                  " opened read-only", missing.empty() ? std::string() : "; it lacks " + missing);
        return;
    }
    // Reached only with a writable database. The queries for single presets join the Instruments
    // table, so presets of an instrument without a row there would not be found.
    PresetIndexer indexer(mDatabase);
    indexer.RegisterInstrument(kOwnInstrumentId);
    indexer.GetVariationKeyId(0, kOwnInstrumentId, true);
}

std::string PresetBrowserModel::GetNotice() const
{
    // The unavailable reason wins because it is the graver one; when it is set, the read-only
    // reason is set as well. Both are empty for a database opened normally.
    return mUnavailableReason.empty() ? mReadOnlyReason : mUnavailableReason;
}

void PresetBrowserModel::AddPresetsFolder(const std::string& folder)
{
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return;
    // Canonical forms are compared, so one folder reached through a link or another spelling is
    // not listed twice and its files are not indexed under two roots.
    const std::string canonical = GetCanonicalPath(folder, true);
    for (const std::string& known : mPresetsFolders)
        if (GetCanonicalPath(known, true) == canonical)
            return;
    // The folder is kept as given, and the places that use the list canonicalise it. A set-up
    // copies the list when it starts, so a folder added later waits for the next Initialize.
    mPresetsFolders.push_back(folder);
}

// Returns the canonical root of the first presets folder that holds the path, or an empty string
// when none does, which UpdatePreset takes as a reason to refuse the edit.
std::string PresetBrowserModel::FolderHolding(const std::string& canonicalPath) const
{
    for (const std::string& folder : mPresetsFolders)
    {
        const fs::path root = GetCanonicalPath(folder, true);
        // With the root /a/Presets, the path /a/Presets/X/User/B/P becomes X/User/B/P, while
        // /a/Other/P becomes ../Other/P and does not resolve under the root.
        if (Quarvin::ResolveUnder(root, fs::path(canonicalPath).lexically_relative(root)))
            return root.string();
    }
    return {};
}

// Runs in the constructor and again when a set-up has finished. The items are filled separately,
// so ProcessDatabaseChanges calls UpdateSmartFilledControllers after it.
void PresetBrowserModel::SetUpFilters()
{
    FilterTableInfo packs{"Packs", "pack", "Banks", "p"};
    packs.mOrderByName = false;
    // Both pack filters share one description and differ in what fills them: this one gets every
    // pack counted, and mUserPacks only those that FillUserPacks also finds among the non-factory
    // packs.
    mPacks.LoadDescriptions(packs, this);
    mUserPacks.LoadDescriptions(packs, this);
    mTypes.LoadDescriptions({"Types_V2", "type_v2", "Types", "t"}, this);
    mSubtypes.LoadDescriptions({"Subtypes_V2", "subtype_v2", "Subtypes", "st"}, this);
    mVariations.LoadDescriptions({"Variations", "instrument_variation_key_id", "Instruments", "v"}, this);
    // Only an instrument whose variations are listed apart has the filter.
    const auto& variations = InstrumentVariationTable();
    const auto own = variations.find(kOwnInstrumentId);
    // A disabled filter is passed over when matching names are worked out and is not reopened by
    // RefreshFilterViews.
    mVariations.SetEnabled(own != variations.end() && own->second.mListedSeparately);
    FilterTableInfo characteristics{"Characteristics", "", "Styles", "c"};
    characteristics.mKeepOpen = true;
    mCharacteristics.LoadDescriptions(characteristics, this);
    FilterTableInfo tags{"Tags", "", "Tags", "ta"};
    tags.mKeepOpen = true;
    tags.mConditionValue = std::to_string(kOwnInstrumentId);
    mTags.LoadDescriptions(tags, this);
    FilterTableInfo designers{"Sound_Designers", "sound_designer", "Sound Designers", "sd"};
    designers.mOrderByName = false;
    mDesigners.LoadDescriptions(designers, this);
}

// Hands out the filter as it stands, without bringing it up to date; GetFilter does that. The user
// packs have no kind of their own, which is why the callers handle mUserPacks separately.
SmartFilledController& PresetBrowserModel::FilterOf(FilterKind kind)
{
    switch (kind)
    {
    case FilterKind::kPacks: return mPacks;
    case FilterKind::kTypes: return mTypes;
    case FilterKind::kSubtypes: return mSubtypes;
    case FilterKind::kCharacteristics: return mCharacteristics;
    case FilterKind::kVariations: return mVariations;
    case FilterKind::kDesigners: return mDesigners;
    case FilterKind::kTags: break;
    }
    return mTags;
}

SmartFilledController& PresetBrowserModel::GetFilter(FilterKind kind)
{
    // The items come before the matching names: refilling the items marks the names stale, so the
    // second test then catches that as well.
    if (mFilterItemsStale)
        UpdateSmartFilledControllers(false);
    if (mMatchingStale)
        UpdateSmartFilledMatchingNames();
    return FilterOf(kind);
}

// Copies the selections of the filters into mFilters, which is what the queries and counts read.
// Code that changes a selection silently has to call this before it refreshes the rows, or the old
// selection would still apply.
void PresetBrowserModel::SyncSelection()
{
    for (FilterKind kind : {FilterKind::kPacks, FilterKind::kTypes, FilterKind::kSubtypes, FilterKind::kCharacteristics,
                            FilterKind::kVariations, FilterKind::kDesigners, FilterKind::kTags})
        mFilters.Of(kind) = FilterOf(kind).GetSelectedItems();
    // The chosen user banks join the chosen packs, so a query sees one set of packs. This has to
    // follow the loop, because the assignment there replaces the whole set.
    const auto& userBanks = mUserPacks.GetSelectedItems();
    mFilters.Of(FilterKind::kPacks).insert(userBanks.begin(), userBanks.end());
}

bool PresetBrowserModel::FiltersHaveViews() const
{
    for (const SmartFilledController* filter : std::initializer_list<const SmartFilledController*>{
             &mPacks, &mUserPacks, &mTypes, &mSubtypes, &mCharacteristics, &mTags, &mVariations, &mDesigners})
        if (filter->HasViews())
            return true;
    return false;
}

// Which filter changed does not matter, since the selections of all of them are read again.
void PresetBrowserModel::OnFilterChanged(SmartFilledController& /*filter*/)
{
    SyncSelection();
    RefreshResults();
}

void PresetBrowserModel::UpdateSmartFilledControllers(bool refilter)
{
    // The facets hold the presets of the scope in memory and are loaded on demand;
    // InvalidateCaches drops them when the database or the scope changes.
    if (!mFacets.IsLoaded())
        mFacets.Load(mDatabase, mScope);
    // Counted without search text or selection, so the filters offer all the names of the scope.
    // Narrowing by the current search is left to the matching names.
    const FilterSelection none;
    // Uses FilterOf and not GetFilter: the stale mark is cleared only after the loop, so GetFilter
    // would call back into this method without end.
    for (FilterKind kind : {FilterKind::kTypes, FilterKind::kSubtypes, FilterKind::kCharacteristics, FilterKind::kTags,
                            FilterKind::kVariations, FilterKind::kDesigners, FilterKind::kPacks})
        FilterOf(kind).FillFromItems(mFacets.Count(kind, {}, none));
    FillUserPacks();
    mFilterItemsStale = false;
    mMatchingStale = true;
    // A refill drops chosen names that are gone.
    SyncSelection();
    if (refilter)
        RefreshResults();
}

void PresetBrowserModel::ReloadAfterDatabaseEdit()
{
    // Must come first; facets that still count as loaded would otherwise refill the filters with
    // the state from before the edit.
    InvalidateCaches();
    UpdateSmartFilledControllers(true);
}

void PresetBrowserModel::RefreshFilterViews()
{
    // Each filter's views show its items and open state again; the tags list
    // has no panel to open or close.
    const std::initializer_list<SmartFilledController*> filters = {
        &FilterOf(FilterKind::kPacks),      &FilterOf(FilterKind::kTypes),
        &FilterOf(FilterKind::kSubtypes),   &FilterOf(FilterKind::kCharacteristics),
        &FilterOf(FilterKind::kVariations), &FilterOf(FilterKind::kDesigners),
        &mUserPacks};
    for (SmartFilledController* filter : filters)
    {
        filter->UpdateViews();
        // A filter the browser does not use keeps its views as they are (hidden).
        if (filter->IsEnabled())
            filter->SetOpened(filter->IsOpen());
    }
}

// Marks which names of the filters still lead to a preset under the current search and selection.
// Filters that are disabled, or that neither have matching enabled nor are on screen, cost nothing
// here.
void PresetBrowserModel::UpdateSmartFilledMatchingNames()
{
    if (!mFacets.IsLoaded())
        mFacets.Load(mDatabase, mScope);
    std::vector<FilterKind> kinds;
    for (FilterKind kind : {FilterKind::kCharacteristics, FilterKind::kVariations, FilterKind::kTypes,
                            FilterKind::kPacks, FilterKind::kDesigners})
    {
        const SmartFilledController& filter = FilterOf(kind);
        if (!filter.IsEnabled() || !(filter.IsMatchingEnabled() || filter.HasViewOnScreen()))
            continue;
        kinds.push_back(kind);
        // Subtypes follow with the types.
        if (kind == FilterKind::kTypes && mSubtypes.IsEnabled())
            kinds.push_back(FilterKind::kSubtypes);
    }
    // One walk over the presets for every filter shown: this runs at each keystroke.
    const auto matching = mFacets.MatchingNames(kinds, mRequest.mSearchText, mFilters);
    // at() relies on MatchingNames returning an entry for each kind asked for; a kind without one
    // would throw std::out_of_range.
    for (const FilterKind kind : kinds)
        FilterOf(kind).SetMatchingNames(matching.at(kind));
    // User packs are a part of the packs, so the packs' matching names serve them too, provided
    // that the packs were asked for at all.
    if (const auto packs = matching.find(FilterKind::kPacks); packs != matching.end())
        mUserPacks.SetMatchingNames(packs->second);
    mMatchingStale = false;
}

// ---- set-up

void PresetBrowserModel::Initialize(bool useWorker)
{
    // Does nothing without a loaded database, or while this model's set-up is still running. Once
    // that has finished, a further call starts afresh.
    if (!mDatabase.IsLoaded() || IsSetupRunning())
        return;
    // The two marks say how much of the job this model has taken up. Starting from zero makes a
    // model that joins a job halfway see the changes counted so far as new.
    mSeenChanges = 0;
    mSeenFinished = false;
    if (useWorker)
    {
        // A job of its own that has finished goes: the file is read again.
        mSetup.reset();
        // When another model still holds a job for the same key, that one is joined, finished or
        // not. As the marks above were reset, its end is still taken up by the next
        // ProcessDatabaseChanges.
        mSetup = SharedSetupJob();
        return;
    }
    // This job is not entered among the shared ones and has no worker. Its request and scope stay
    // unset because RunSetup prepares no first list when it runs synchronously.
    mSetup = std::make_shared<SetupJob>();
    mSetup->mDatabasePath = mDatabasePath;
    mSetup->mLibraryPath = mLibraryPath;
    mSetup->mResourcesFolder = Resources::GetInstance()->GetResourcesFolder();
    mSetup->mPresetsFolders = mPresetsFolders;
    mSetup->mInstrumentKeys = mScope.mInstrumentKeys;
    mSetup->mDatabaseExisted = mDatabaseExisted;
    RunSetup(*mSetup, true);
}

bool PresetBrowserModel::IsSetupRunning() const
{
    return mSetup && mSetup->mRunning.load();
}

// Settled means more than ended: this model must also have taken up the end and all the changes. A
// job that is done but not yet seen by ProcessDatabaseChanges therefore still counts as unsettled.
bool PresetBrowserModel::IsSetupSettled() const
{
    if (!mSetup)
        return true;
    return !mSetup->mRunning.load() && mSeenFinished && !mSetup->mDatabaseChanged.load() &&
           mSetup->mChanges.load() == mSeenChanges;
}

void PresetBrowserModel::WaitForSetup()
{
    if (!mSetup)
        return;
    // Waits on a copy of the future, and only for the worker's end. The rows and filters change
    // when ProcessDatabaseChanges is called afterwards. A synchronous job has no valid future and
    // returns at once.
    if (const std::shared_future<void> worker = mSetup->mWorker; worker.valid())
        worker.wait();
}

// Removes the rows of vanished files, indexes the folders, then runs the steps that need a
// complete index, and finally reads the first list for the message thread. A stop request is
// checked between the steps, so a job whose owners are gone ends early.
void PresetBrowserModel::RunSetup(SetupJob& job, bool synchronous)
{
    try
    {
        // The worker never shares the message thread's connection: its
        // transactions are its own.
        Database db(job.mDatabasePath, job.mLibraryPath, kPresetSchemaVersion, OpensImmutable(job.mDatabasePath));
        PresetIndexer indexer(db);
        indexer.SetFlags(&job.mDatabaseChanged, &job.mStopRequested);
        // A read-only database skips the indexing but still gets its first list read below.
        if (!db.IsReadOnly() && !job.mStopRequested.load() && !job.mPresetsFolders.empty())
        {
            indexer.SetStatus("DBUpdate", "1");
            try
            {
                // Vanished presets go before the existing rows are read, so the rows handed to the
                // folder passes no longer contain them.
                indexer.RemoveMissingPresets(BuildInstrumentCondition(job.mInstrumentKeys, true));
                ExistingPresetRows existing = indexer.ReadExistingRows();
                // Each root's own instrument folder first, then its others.
                std::vector<std::pair<fs::path, bool>> folders;
                for (const std::string& root : job.mPresetsFolders)
                {
                    const fs::path own = fs::path(root) / GetInstrumentInfo(kOwnInstrumentId).mName;
                    std::error_code error;
                    // The folder list keeps a mark with each entry, telling whether it is the
                    // instrument's own folder; the mark decides below how its changes are
                    // announced. A root without such a folder just contributes its others.
                    if (fs::is_directory(own, error))
                        folders.emplace_back(own, true);
                    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error))
                        if (it->path() != own && it->is_directory())
                            folders.emplace_back(it->path(), false);
                }
                indexer.CheckVariationsOnDB();
                // A new list fills folder by folder, the views refreshed between
                // two; a list that was there already shows the other
                // instruments' folders in one change (one count for the other
                // instances to read again).
                bool othersChanged = false;
                for (const auto& [folder, own] : folders)
                {
                    if (job.mStopRequested.load())
                        break;
                    if (!indexer.ProcessPresetsFiles(GetCanonicalPath(folder.string(), true), synchronous, existing, {},
                                                     true, false))
                        continue;
                    // With a list that was there before, a change in the own folder and in two
                    // other folders bumps the counter twice: once for the own folder and once for
                    // the others together. With a new list it is bumped three times.
                    if (own || !job.mDatabaseExisted)
                    {
                        // The counter is stored in the database for other instances; the flag
                        // tells the models that share this job.
                        indexer.BumpUpdateCounter();
                        job.mDatabaseChanged = true;
                    }
                    else
                        othersChanged = true;
                }
                if (othersChanged)
                {
                    indexer.BumpUpdateCounter();
                    job.mDatabaseChanged = true;
                }
                // Copies from different installs can only be compared when the folders have all
                // been indexed, so this follows the loop.
                if (!job.mStopRequested.load() && indexer.MergeOtherInstallCopies(job.mPresetsFolders) > 0)
                    job.mDatabaseChanged = true;
                if (!job.mStopRequested.load())
                {
                    indexer.RepairPresetsWithoutType();
                    // Looks up each listed path in Preset_Id, and so must come after the indexing
                    // that creates those rows.
                    ReadFeaturedPresets(db, job.mPresetsFolders);
                    indexer.RefreshDefaultVariations();
                    if (!job.mResourcesFolder.empty())
                        indexer.ReadDescriptions(GetCanonicalPath(job.mResourcesFolder, false) + "/descriptions.xml");
                }
            }
            catch (const std::exception& e)
            {
                // Caught here and not by the outer handler, so that after a failed indexing the
                // status is still reset and the first list is still read from what the database
                // holds.
                CLog::Log(kDatabaseLogCategory, CLog::kError, "Error during populateDatabase: ", e.what());
            }
            catch (...)
            {
                CLog::Log(kDatabaseLogCategory, CLog::kError, "Error during populateDatabase");
            }
            // Also after a failure: other instances wait for the end of the
            // update, and the counts of this one start again from 0.
            indexer.SetStatus("DBUpdate", "0");
            indexer.SetStatus("UpdateCounter", "0");
            db.Checkpoint(0);
        }
        // The first list is read here, not on the message thread.
        if (!synchronous && !job.mStopRequested.load())
        {
            // Read with no filter selected, in the order and scope of the model that started the
            // job. It is built outside the lock, so a model that looks for it does not wait for
            // the query.
            PreparedBase prepared;
            prepared.mRequest = job.mRequest;
            prepared.mScope = job.mScope;
            QueryResultRows(db, prepared.mRequest, FilterSelection(), prepared.mScope, prepared.mRows);
            prepared.mFacets.Load(db, prepared.mScope);
            std::lock_guard<std::mutex> lock(job.mPreparedMutex);
            job.mPrepared = std::move(prepared);
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log(kDatabaseLogCategory, CLog::kError, "Error during populateDatabase: ", e.what());
    }
    // Set before mRunning is cleared, so whoever sees the job as no longer running also sees it as
    // finished. A caught exception ends here too, and the models do not wait for an end that never
    // comes.
    job.mFinished = true;
    job.mRunning = false;
}

void PresetBrowserModel::ReadFeaturedPresets(Database& db, const std::vector<std::string>& folders)
{
    // The list ships with the factory presets, in whichever folder has it.
    // Stored paths are canonical, so the listed ones are made so too.
    std::string base;
    // After the loop, an empty name means that no folder has the list. Otherwise base is the
    // folder where it was found, and the listed paths are taken relative to that one.
    std::string file;
    std::error_code error;
    for (const std::string& folder : folders)
    {
        base = GetCanonicalPath(folder, true);
        file = base + "/" + GetInstrumentInfo(kOwnInstrumentId).mName + "/presets.featured.xml";
        if (fs::exists(file, error))
            break;
        file.clear();
    }
    if (file.empty())
        return;
    XMLReader reader(file);
    if (!reader.IsOpen())
        return;
    // Listed paths are relative to the folder, with or without a leading
    // separator (the default-preset lookup reads the same list without one).
    const auto under = [&base](const std::string& listed) {
        // With the base /P, both "X/Factory/A" and "/X/Factory/A" become /P/X/Factory/A.
        return !listed.empty() && listed.front() == '/' ? base + listed : base + "/" + listed;
    };
    std::vector<std::string> paths;
    for (const xml_tools::Node* item = reader.GetRootNode()->first_node("item"); item != nullptr;
         item = item->next_sibling("item"))
    {
        // Writers give the path as a child element or as an attribute.
        if (const auto* attribute = item->first_attribute("path"))
            paths.push_back(under(std::string(attribute->value(), attribute->value_size())));
        else
            paths.push_back(under(xml_tools::GetRequiredChildValue(item, "path")));
    }
    db.Execute("DELETE FROM Featured WHERE instrument_key = ?", {kOwnInstrumentId});
    TransactionGuard transaction(db);
    int64_t rank = 0;
    for (const std::string& path : paths)
    {
        // The rank counts the listed entries, not those found: when the second of three is not in
        // the database, the others are stored as 1 and 3, and their order stays that of the list.
        ++rank;
        // A result of 0 stands for a path without a row; it is logged and the rest of the list
        // still goes in.
        const int64_t key = db.QueryInteger("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path});
        if (key != 0)
            db.Execute("INSERT INTO Featured (instrument_key, preset_key, featured_idx) VALUES (?, ?, ?)",
                       {kOwnInstrumentId, key, rank});
        else
            CLog::Log(kDatabaseLogCategory, CLog::kError, "Preset ", path, " from presets.featured.xml not found in db.");
    }
    transaction.Commit();
}

bool PresetBrowserModel::ProcessDatabaseChanges()
{
    if (!mSetup)
        return false;
    if (mSetup->mDatabaseChanged.exchange(false))
        ++mSetup->mChanges;
    // With two models on one job, the first call turns the flag into count 1. The second model
    // finds the flag clear, but its own mark is still 0, so it refreshes as well.
    const uint64_t changes = mSetup->mChanges.load();
    const bool changed = changes != mSeenChanges;
    mSeenChanges = changes;
    // True in one call per job only, as the mark is set right after. That call does the work that
    // is needed once: taking over the prepared list and setting up the filters.
    const bool finished = !mSeenFinished && mSetup->mFinished.load();
    mSeenFinished = mSeenFinished || finished;
    if (!finished && !changed)
        return false;
    // The caches are dropped before the prepared list is taken over. In the other order the rows
    // and facets read by the worker would be thrown away and queried again on this thread.
    InvalidateCaches();
    if (finished)
        AdoptPreparedBase();
    // The set-up may have brought descriptions.
    if (finished)
        SetUpFilters();
    UpdateSmartFilledControllers(false);
    RefreshResults();
    // The starting sound loads before the list exists: its row is found now.
    FollowLoadedPreset();
    return true;
}

// ---- the query

void PresetBrowserModel::SetSearchText(const std::string& text)
{
    // The search text is kept apart from the rest of the request: SetRequest and SetRequestQuietly
    // leave it as it is.
    mRequest.mSearchText = text;
    RefreshResults();
}

void PresetBrowserModel::SetFilterItemSelected(FilterKind kind, const std::string& name, bool selected)
{
    SmartFilledController& filter = FilterOf(kind);
    // The selection is copied, changed and handed back whole. As it is a set, choosing a name
    // twice or dropping one that was not chosen changes nothing.
    std::set<std::string> chosen = filter.GetSelectedItems();
    if (selected)
        chosen.insert(name);
    else
        chosen.erase(name);
    filter.SetSelectedItems(std::vector<std::string>(chosen.begin(), chosen.end()), true);
}

void PresetBrowserModel::AddInstruments(const std::vector<std::string>& names, bool reset)
{
    if (reset)
    {
        // With reset and no names, the scope is left without instrument keys. The keys are filled
        // again below, one for each name that is recognised.
        mScope.mInstrumentKeys.clear();
        InvalidateCaches();
    }
    if (names.empty())
        return;
    CLog::Log("database", CLog::kNotice, "Adding Instruments : ");
    for (const std::string& name : names)
    {
        // The display name is tried first, then the internal name. An id of 0 means unknown, and
        // such a name is skipped while the others still go in.
        int32_t id = GetInstrumentIndexFromDisplayName(name);
        if (id == 0)
            id = GetInstrumentIndexFromName(name);
        if (id == 0)
        {
            CLog::Log("database", CLog::kNotice, "No valid instrument id found for instrument: ", name);
            continue;
        }
        if (name.empty())
            throw CException("ERROR: Instrument name is not defined", __FILE__, __LINE__);
        const InstrumentInfo info = GetInstrumentInfo(id);
        // An exception here ends the whole call, with the names handled before it already written
        // and, on a reset, in the scope.
        if (info.mVersion == 0)
            throw CException("ERROR: Instrument major version will never be 0", __FILE__, __LINE__);
        mDatabase.Execute("INSERT OR REPLACE INTO Instruments (key_id, name, version, category_id) VALUES (?, ?, ?, ?)",
                          {id, name, std::to_string(info.mVersion), info.mCategory});
        // Without reset the call only writes rows to the Instruments table and leaves the scope
        // alone. In either case the shown rows stay as they are until the caller refreshes them.
        if (reset)
            mScope.mInstrumentKeys.push_back(std::to_string(id));
    }
    CLog::Log("database", CLog::kNotice, "-> success");
}

void PresetBrowserModel::RefreshView(bool refilter, bool /*keepSelection*/)
{
    if (refilter)
    {
        // The selection is copied first, because the matching names are worked out from mFilters
        // and not from the filters themselves.
        SyncSelection();
        UpdateSmartFilledMatchingNames();
    }
    RefreshResults();
}

void PresetBrowserModel::ResetFilters(bool alsoSecondPacks)
{
    // Clears the search text and the selections, but leaves the tags selected, unlike
    // ClearFilterSelections.
    mRequest.mSearchText.clear();
    for (FilterKind kind : {FilterKind::kPacks, FilterKind::kTypes, FilterKind::kSubtypes, FilterKind::kCharacteristics,
                            FilterKind::kVariations, FilterKind::kDesigners})
        FilterOf(kind).ClearSelection(false);
    if (alsoSecondPacks)
        mUserPacks.ClearSelection(false);
    SyncSelection();
    if (mBrowserPanel != nullptr)
        mBrowserPanel->OnFiltersReset();
    // Only a reset that includes the user packs rebuilds the list here; after the other kind the
    // caller has to refresh. The panel selects its row last, so after a refresh it works on the
    // new list.
    if (alsoSecondPacks)
        RefreshView(true, true);
    if (mBrowserPanel != nullptr)
        mBrowserPanel->SelectCurrentRow();
}

void PresetBrowserModel::ClearFilterSelections(bool alsoUserBanks)
{
    for (FilterKind kind : {FilterKind::kPacks, FilterKind::kTypes, FilterKind::kSubtypes, FilterKind::kCharacteristics,
                            FilterKind::kVariations, FilterKind::kDesigners, FilterKind::kTags})
        FilterOf(kind).SetSelectedItems({}, false);
    if (alsoUserBanks)
        mUserPacks.SetSelectedItems({}, false);
    SyncSelection();
    mRequest.mSearchText.clear();
    // Without the user banks nothing is refreshed. EnterLibraryMode relies on that: it clears the
    // filters, changes the request, and then has the list rebuilt a single time.
    if (alsoUserBanks)
        RefreshResults();
}

void PresetBrowserModel::FillUserPacks()
{
    // Without a loaded database the list of names is empty, and so the user packs end up empty
    // too.
    const std::vector<std::string> users = mDatabase.IsLoaded() ? GetPacksList(1) : std::vector<std::string>();
    std::vector<FilterItem> items;
    // Keeps the counted packs whose names are among the user packs, in the order and with the
    // counts the facets give.
    for (const FilterItem& item : mFacets.Count(FilterKind::kPacks, {}, FilterSelection()))
        if (std::find(users.begin(), users.end(), item.mName) != users.end())
            items.push_back(item);
    mUserPacks.FillFromItems(items);
}

void PresetBrowserModel::SetRequest(const ResultRequest& request)
{
    // The search text belongs to SetSearchText; whatever the given request carries in that field
    // is ignored.
    const std::string search = mRequest.mSearchText;
    mRequest = request;
    mRequest.mSearchText = search;
    RefreshResults();
}

// Changes the request without rebuilding the rows, so the caller must refresh afterwards. This
// lets the panel hear of a new library mode before the new list arrives.
void PresetBrowserModel::SetRequestQuietly(const ResultRequest& request)
{
    const std::string search = mRequest.mSearchText;
    mRequest = request;
    mRequest.mSearchText = search;
}

void PresetBrowserModel::SetScope(const BrowserScope& scope)
{
    mScope = scope;
    // PickRowsFromBase checks only whether the order of the base list still fits, not its scope.
    // Without this the rows and facets of the old scope would go on being used.
    InvalidateCaches();
    RefreshResults();
}

void PresetBrowserModel::SetRandomOrder(bool random)
{
    mRandomOrder = random;
    RefreshResults();
}

void PresetBrowserModel::ApplyRandomOrder()
{
    if (!mRandomOrder)
        return;
    // Favourites only: the leading favourites and the rest each by itself.
    std::vector<uint32_t>& order = mRows.mOrder;
    // Normally the split stays at the start, the first shuffle has nothing to do and the second
    // mixes the whole list. Only the favourites-only view moves it, behind the leading favourites.
    auto split = order.begin();
    if (mRequest.mFavoritesOnly)
        split = std::find_if(order.begin(), order.end(),
                             [&](uint32_t row) { return !(*mRows.mSource)[row].mId.mIsFavorite; });
    // What is shuffled are the positions, not the rows, so the cached base list stays sorted. Each
    // refresh shuffles again and gives another order.
    std::shuffle(order.begin(), split, mRandom);
    std::shuffle(split, order.end(), mRandom);
}

// To be called after a change of the database or the scope. It shows nothing new by itself; the
// next refresh or filter request reads again.
void PresetBrowserModel::InvalidateCaches()
{
    mFacets.Invalidate();
    // Only the request is dropped. The rows themselves stay, since mRows may go on showing them by
    // position until the next refresh.
    mBaseRequest.reset();
    mFilterItemsStale = true;
    mMatchingStale = true;
}


void PresetBrowserModel::AdoptPreparedBase()
{
    if (!mSetup)
        return;
    std::optional<PreparedBase> prepared;
    {
        std::lock_guard<std::mutex> lock(mSetup->mPreparedMutex);
        // The swap leaves the job's copy empty, so the list is taken once, and the lock is held
        // for no longer than that.
        prepared.swap(mSetup->mPrepared);
    }
    // The order or scope may have changed while the worker ran. The list is then of no use here,
    // and the next refresh queries the base as usual.
    if (!prepared || !SameOrder(prepared->mRequest, mRequest) || !SameScope(prepared->mScope, mScope))
        return;
    // The shown positions belong to the old list.
    if (mRows.mSource == &mBaseRows)
        mRows.Clear();
    mBaseRows = std::move(prepared->mRows);
    // mBaseKeys runs parallel to mBaseRows, entry by entry; RankPresets depends on that, so the
    // two have to be rebuilt together.
    mBaseKeys.resize(mBaseRows.size());
    for (size_t i = 0; i < mBaseRows.size(); ++i)
        mBaseKeys[i] = mBaseRows[i].mKey;
    // Marks the base as valid for this order. The refresh that follows picks from it without a
    // query.
    mBaseRequest = prepared->mRequest;
    mFacets = std::move(prepared->mFacets);
}

// Filters and searches in memory over a sorted list of the whole scope, so that a keystroke costs
// no query. Returns false for requests that only the statement can answer, and RefreshResults then
// runs it.
bool PresetBrowserModel::PickRowsFromBase()
{
    const ResultRequest& r = mRequest;
    // The two kinds only serve to ask whether there is a sort order at all; the base query gets
    // the request's own kinds.
    const int primaryKind = r.mFeaturedFirst && r.mSortKind == 1 ? 6 : r.mSortKind;
    const int secondaryKind = r.mFeaturedFirst && r.mSecondSortKind == 1 ? 6 : r.mSecondSortKind;
    // Without a sort the statement's order is its own; recent presets come
    // by time and at most a hundred.
    if (BuildSortOrder(primaryKind, false).empty() || r.mRecentOnly || r.mSingleResult || !mDatabase.IsLoaded())
        return false;
    const bool ranked = !r.mSearchText.empty() && !BuildSortOrder(secondaryKind, false).empty();
    // The base is queried only when there is none or its order differs. A change of search text or
    // filters alone reuses it.
    if (!mBaseRequest || !SameOrder(*mBaseRequest, r))
    {
        const ResultRequest base = BaseRequestOf(r);
        QueryResultRows(mDatabase, base, FilterSelection(), mScope, mBaseRows);
        mBaseKeys.resize(mBaseRows.size());
        for (size_t i = 0; i < mBaseRows.size(); ++i)
            mBaseKeys[i] = mBaseRows[i].mKey;
        mBaseRequest = base;
    }
    if (!mFacets.IsLoaded())
        mFacets.Load(mDatabase, mScope);
    // One rank for each base row, at the same position. A negative rank means that the search or
    // the filters leave the row out.
    const std::vector<int> ranks = mFacets.RankPresets(mBaseKeys, r.mSearchText, mFilters);
    std::vector<uint32_t> picked;
    picked.reserve(mBaseRows.size());
    for (size_t i = 0; i < mBaseRows.size(); ++i)
    {
        if (ranks[i] < 0 || (r.mFavoritesOnly && !mBaseRows[i].mId.mIsFavorite) ||
            (r.mUserPresetsOnly && mBaseRows[i].mId.mIsFactory))
            continue;
        picked.push_back(static_cast<uint32_t>(i));
    }
    // The search rank sorts before everything else; the base order stays
    // within each rank.
    if (ranked)
        std::stable_sort(picked.begin(), picked.end(), [&](uint32_t a, uint32_t b) { return ranks[a] < ranks[b]; });
    // A base row is shown at most once: its rank is the one of this search.
    for (const uint32_t row : picked)
        mBaseRows[row].mSearchRank = r.mSearchText.empty() ? 0 : ranks[row];
    // The picked values are positions in mBaseRows, so the list stays valid only as long as those
    // rows are not replaced; AdoptPreparedBase clears it before it does so.
    mRows.Show(mBaseRows, std::move(picked));
    return true;
}

void PresetBrowserModel::RefreshResults()
{
    if (!PickRowsFromBase())
    {
        // Queried rows have a store of their own, so the base list survives a recent-only view and
        // can be used again afterwards.
        QueryResultRows(mDatabase, mRequest, mFilters, mScope, mQueriedRows);
        mRows.ShowAll(mQueriedRows);
    }
    ApplyRandomOrder();
    // Positions change with each refresh, so the current row is found again by its path. When it
    // is not in the new list the index stays -1, while the current preset itself is kept.
    mCurrentIndex = -1;
    for (size_t i = 0; i < mRows.size(); ++i)
        if (!mCurrentPresetPath.empty() && mRows[i].mFilePath == mCurrentPresetPath)
            mCurrentIndex = static_cast<int>(i);
    // Views show which names still lead somewhere; without views the work
    // waits until someone asks.
    mMatchingStale = true;
    if (FiltersHaveViews())
        UpdateSmartFilledMatchingNames();
    if (mBrowserPanel != nullptr)
        mBrowserPanel->OnResultsChanged();
}

// Shows rows made elsewhere, bypassing the request and the filters. They last until the next
// RefreshResults, and no row counts as current, even if the current preset is among them.
void PresetBrowserModel::ShowResultRows(std::vector<PresetResultRow> rows)
{
    mQueriedRows = std::move(rows);
    mRows.ShowAll(mQueriedRows);
    mCurrentIndex = -1;
    if (mBrowserPanel != nullptr)
        mBrowserPanel->OnResultsChanged();
}

// Counts under the current search and selection, unlike the items in the filter controllers, which
// are counted over the whole scope.
std::vector<FilterItem> PresetBrowserModel::GetFilterItems(FilterKind kind)
{
    if (!mFacets.IsLoaded())
        mFacets.Load(mDatabase, mScope);
    return mFacets.Count(kind, mRequest.mSearchText, mFilters);
}

// ---- loading

namespace
{
// Sets one mark for the length of a load, then puts the marks back.
class ScopedBrowseMark
{
public:
    // All the marks are saved, not just the one set, so that guards can be nested: StepAndLoad
    // sets its step mark, LoadPresetFromIndex adds the browse mark, and each puts back what it
    // found.
    ScopedBrowseMark(PresetBrowseMarks& marks, bool PresetBrowseMarks::*mark) : mMarks(marks), mSaved(marks)
    {
        mMarks.*mark = true;
    }
    ~ScopedBrowseMark() { mMarks = mSaved; }
    ScopedBrowseMark(const ScopedBrowseMark&) = delete;
    ScopedBrowseMark& operator=(const ScopedBrowseMark&) = delete;

private:
    PresetBrowseMarks& mMarks;
    PresetBrowseMarks mSaved;
};
} // namespace

// Loads a shown row for the whole instrument (slot 0) or for one part. An index outside the list
// and a row without a file are both answered with kCannotOpen, before anything changes.
PresetLoadResult PresetBrowserModel::LoadPresetFromIndex(int index, uint32_t slot)
{
    if (index < 0 || static_cast<size_t>(index) >= mRows.size())
        return PresetLoadResult::kCannotOpen;
    const PresetResultRow& row = mRows[static_cast<size_t>(index)];
    if (row.mFilePath.empty())
        return PresetLoadResult::kCannotOpen;
    // The row is current before its load, so that a refused file still
    // leaves the browser on it; a row without an instrument leaves it alone.
    if (slot == 0 && row.mId.mInstrumentId != 0)
        MakeRowCurrent(static_cast<size_t>(index));
    const ScopedBrowseMark browsing(mBrowseMarks, &PresetBrowseMarks::mBrowse);
    // Copied because row refers into the shown list, which the callbacks during a load may cause
    // to be rebuilt.
    const std::string path = row.mFilePath;
    return LoadPresetFromPath(path, slot);
}

std::string PresetBrowserModel::ResolvePresetPath(const std::string& path) const
{
    std::error_code error;
    // An empty path and one that exists are returned as they are.
    if (path.empty() || fs::exists(fs::path(path), error))
        return path;
    // A path given relative to the presets folder begins with a separator and
    // is appended as it stands; it must not lead out of that folder.
    const fs::path folder = fs::path(mDatabasePath).parent_path();
    // With the database in /data/Presets, "/X/Factory/A" becomes /data/Presets/X/Factory/A. The
    // path "/../Other/A" would become /data/Other/A, whose relative form begins with "..", so it
    // is returned unchanged.
    const fs::path joined = fs::path(folder.string() + path).lexically_normal();
    const fs::path relative = joined.lexically_relative(folder.lexically_normal());
    if (relative.empty() || *relative.begin() == "..")
        return path;
    return joined.string();
}

// Reads the file, brings the preset up to date, checks its version, converts it where a host
// instrument needs that, and only then hands it to the load target. Slot 0 replaces the current
// preset; another slot replaces just that part and leaves the current row alone.
PresetLoadResult PresetBrowserModel::LoadPresetFromPath(const std::string& requested, uint32_t slot)
{
    if (mLoadTarget == nullptr)
        return PresetLoadResult::kRefused;
    if (mLoadTarget->IsPresetInfoEdited())
    {
        CLog::Log("preset", CLog::kWarning, "Do not load the preset when we changed its info through the info panel");
        return PresetLoadResult::kRefused;
    }
    // A preset loaded from elsewhere ends the playlist's current entry; the
    // playlist's own loads keep it (it refuses while it selects).
    if (slot == 0 && mPlaylists != nullptr)
        mPlaylists->SelectPreset(-1, false, false);
    // Passes a result on to the listener and returns it. The listener hears kLoaded when the
    // preset has been prepared, before the target applies it; the refusals return without telling
    // it.
    const auto prepared = [this](PresetLoadResult result) {
        if (mLoadResultListener)
            mLoadResultListener(result);
        return result;
    };
    const std::string path = ResolvePresetPath(requested);
    std::ifstream in(path, std::ios::binary);
    // For a part, a file that cannot be opened means an empty part: the slot is removed from the
    // current preset. For slot 0 it is an error.
    if (!in)
        return slot == 0 ? prepared(PresetLoadResult::kCannotOpen) : EmptyPart(slot);
    PresetData preset;
    try
    {
        ReadPresetDataFromString(ReadWholeStream(in), preset);
        BringPresetUpToDate(preset);
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, " [ InitPresetToLoad ] ", "Invalid preset : ", path, " : ", e.what());
        return prepared(PresetLoadResult::kNotAPreset);
    }
    // Taken before the conversion below, which may turn the preset into one of the host
    // instrument. The browser has to remember the identity that the file itself carries.
    const PresetDataId loadedId = preset.mId;
    try
    {
        const auto major = MajorVersion(preset.mId.mInstrumentVersion);
        const int64_t limit = GetInstrumentInfo(preset.mId.mInstrumentId).mVersion;
        // For an instrument of major version 3, a preset of "3.9.1" is accepted and one of "4.0"
        // is not. A version text without a dot skips the check.
        if (major && static_cast<int64_t>(*major) > limit)
            return prepared(PresetLoadResult::kNotAPreset);
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, " [ InitPresetToLoad ] ",
                  "Error while checking if the current plugin's version is compatible with the preset's version",
                  e.what());
        return prepared(PresetLoadResult::kNotAPreset);
    }
    if (slot != 0)
    {
        // A preset picked for a part becomes that part of a host preset.
        if (!ConvertPresetToTonehallSlot(preset, slot, 1))
            return PresetLoadResult::kRefused;
    }
    else if (IsMultiPartHost(mScope.mInstrumentId) && !IsMultiPartHost(preset.mId.mInstrumentId))
    {
        // A host instrument plays a single preset as its first part.
        if (!ConvertPresetToTonehallSlot(preset, 1, 0))
            return PresetLoadResult::kRefused;
        SetDefaultFxSelectors(preset);
    }
    mLoadTarget->PrepareLoad(preset, slot);
    prepared(PresetLoadResult::kLoaded);
    // Opened only for a preset that will be applied: an undo step left open
    // keeps the history switched off.
    mLoadTarget->BeginPresetUndo(slot);
    if (slot != 0)
        mLoadTarget->MarkPartModified(slot);
    if (slot == 0)
        mDatabase.Execute("UPDATE Preset_Id SET time_last_open = ? WHERE file_path = ?",
                          {std::to_string(GetCurrentTimeInSeconds()), GetCanonicalPath(path, true)});
    if (!mLoadTarget->LoadPreset(preset, slot))
        return PresetLoadResult::kRefused;
    // Counts only the loads that the target has accepted, including emptied parts.
    ++mAppliedLoads;
    if (slot == 0)
    {
        // A file outside the list is still the current preset; its row, when
        // there is one, gives the identity below.
        mCurrentPreset = loadedId;
        SelectPresetByPath(path);
    }
    return PresetLoadResult::kLoaded;
}

// Called by LoadPresetFromPath, which has already made sure that there is a load target. Works on
// a copy of the current preset, takes the slot out of it and loads the result.
PresetLoadResult PresetBrowserModel::EmptyPart(uint32_t slot)
{
    PresetData preset = mLoadTarget->GetCurrentPreset();
    if (preset.mId.mName.empty())
        preset.mId.mName = "Tmp";
    preset.mId.mMode = 1;
    // Tried before the undo step is begun, so a refusal leaves no step open.
    if (!RemoveSlot(preset, slot))
        return PresetLoadResult::kRefused;
    mLoadTarget->BeginPresetUndo(slot);
    mLoadTarget->MarkPartModified(slot);
    if (!mLoadTarget->LoadPreset(preset, slot))
        return PresetLoadResult::kRefused;
    ++mAppliedLoads;
    return PresetLoadResult::kLoaded;
}

// Makes a path current whether or not it is listed. The index stays -1 when it is not, and the
// identity is taken over only from a row that has an instrument.
void PresetBrowserModel::SelectPresetByPath(const std::string& path)
{
    mCurrentPresetPath = GetCanonicalPath(path, true);
    mCurrentIndex = -1;
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].mFilePath == mCurrentPresetPath)
        {
            mCurrentIndex = static_cast<int>(i);
            if (mRows[i].mId.mInstrumentId != 0)
                mCurrentPreset = mRows[i].mId;
            break;
        }
}

const std::string& PresetBrowserModel::AdoptLoadedPreset()
{
    // Without a load target the identity is a blank one, and its empty name ends the method.
    // Playlist copies are left out too, as they are hidden from the browser.
    const PresetDataId loaded = mLoadTarget != nullptr ? mLoadTarget->GetCurrentPresetId() : PresetDataId();
    if (loaded.mName.empty() || loaded.mPlaylistPreset != 0)
        return mCurrentPresetPath;
    if (!mCurrentPresetPath.empty())
    {
        // When the current path already belongs to a preset of the same name and bank it is kept,
        // so that another file with that name and bank cannot take its place.
        const PresetDataId current = GetPresetIdByPath(mCurrentPresetPath);
        if (current.mName == loaded.mName && current.mPackName == loaded.mPackName)
            return mCurrentPresetPath;
    }
    // A loaded sound that is not in the database leaves the current path as it was.
    if (const std::string path = FindPresetFilePath(loaded, true); !path.empty())
    {
        mCurrentPreset = GetPresetIdByPath(path);
        SelectPresetByPath(path);
    }
    return mCurrentPresetPath;
}

void PresetBrowserModel::FollowLoadedPreset()
{
    if (mLoadTarget == nullptr)
        return;
    const PresetDataId loaded = mLoadTarget->GetCurrentPresetId();
    if (loaded.mName.empty() || loaded.mPlaylistPreset != 0)
        return;
    // A sound is followed only once. Stepping moves the current row before anything is loaded, and
    // following the same sound again would pull the user back to it.
    if (loaded.mName == mFollowedPreset.mName && loaded.mPackName == mFollowedPreset.mPackName)
        return;
    AdoptLoadedPreset();
    const int row = FindCurrentRow();
    // Checked again because AdoptLoadedPreset may have found nothing, and the current row would
    // then still be that of an earlier preset.
    const bool followed = row >= 0 && mRows[static_cast<size_t>(row)].mId.mName == loaded.mName &&
                          mRows[static_cast<size_t>(row)].mId.mPackName == loaded.mPackName;
    // A sound not (yet) listed is followed again at the next call.
    if (followed)
    {
        mFollowedPreset = loaded;
        mCurrentIndex = row;
    }
    // Clears the panel's selection when the loaded sound is not in the list.
    SelectInPanel(followed ? row : -1);
}

void PresetBrowserModel::SetBrowserPanel(IBrowserPanel* panel)
{
    if (panel == mBrowserPanel)
        return;
    mBrowserPanel = panel;
    if (mPanelChanged)
        mPanelChanged();
}

int PresetBrowserModel::GetLibraryMode() const
{
    // The numbers are those EnterLibraryMode takes, and -1 means none of the modes. If several
    // flags are set, user presets win over recent ones, and those over favourites.
    if (mRequest.mUserPresetsOnly)
        return 6;
    if (mRequest.mRecentOnly)
        return 7;
    if (mRequest.mFavoritesOnly)
        return 8;
    return -1;
}

void PresetBrowserModel::EnterLibraryMode(int kind)
{
    if (kind < 6 || kind > 8)
        return;
    if (kind == 8)
        ClearFilterSelections(false);
    // Read before the request changes, because the panel is told which mode it leaves as well as
    // which it enters.
    const int left = GetLibraryMode();
    ResultRequest request = mRequest;
    request.mUserPresetsOnly = kind == 6;
    request.mRecentOnly = kind == 7;
    request.mFavoritesOnly = kind == 8;
    SetRequestQuietly(request);
    // The panel hears of the mode before the rows are rebuilt, so it is in the new mode when
    // OnResultsChanged arrives.
    if (mBrowserPanel != nullptr)
        mBrowserPanel->OnLibraryModeChanged(left, kind);
    RefreshView(true, true);
    if (kind == 8)
        SelectPresetByPath(mCurrentPresetPath);
}

// Clears the three flags, and tells the panel only if a mode was active. The rows are not rebuilt
// here; the caller has to refresh.
void PresetBrowserModel::LeaveLibraryModes()
{
    const int left = GetLibraryMode();
    ResultRequest request = mRequest;
    request.mUserPresetsOnly = false;
    request.mRecentOnly = false;
    request.mFavoritesOnly = false;
    SetRequestQuietly(request);
    if (left != -1 && mBrowserPanel != nullptr)
        mBrowserPanel->OnLibraryModeChanged(left, -1);
}

void PresetBrowserModel::SetShortcuts(std::vector<std::pair<std::string, std::string>> shortcuts)
{
    mShortcuts = std::move(shortcuts);
    UpdateShortcutIndex();
}

// Finds the first shortcut whose path is the current one, or -1. The current path is normally
// canonical, so a shortcut has to hold the same form to be found. The panel is told only when the
// index changes.
void PresetBrowserModel::UpdateShortcutIndex()
{
    int index = -1;
    for (size_t i = 0; i < mShortcuts.size(); ++i)
        if (mShortcuts[i].second == mCurrentPresetPath)
        {
            index = static_cast<int>(i);
            break;
        }
    if (index == mShortcutIndex)
        return;
    mShortcutIndex = index;
    if (mBrowserPanel != nullptr)
        mBrowserPanel->ShowShortcut(index);
}

PresetLoadResult PresetBrowserModel::LoadBrowsedFromHardware(int index)
{
    // The hardware mark comes on top of the browse mark that LoadPresetFromIndex sets, and both
    // are put back after the load.
    const ScopedBrowseMark hardware(mBrowseMarks, &PresetBrowseMarks::mHardwareBrowse);
    return LoadPresetFromIndex(index);
}

// Sets identity, path and index together, so that they describe one row. The index must be valid,
// as it is not checked; nothing is loaded and the panel is not told.
void PresetBrowserModel::MakeRowCurrent(size_t index)
{
    const PresetResultRow& row = mRows[index];
    mCurrentPreset = row.mId;
    mCurrentPresetPath = row.mFilePath;
    mCurrentIndex = static_cast<int>(index);
}

// The remembered index is tried first, then the first row with the same name and bank. The index
// may be out of date after the rows changed, which is why its row is compared before it is
// trusted.
int PresetBrowserModel::FindCurrentRow() const
{
    const auto sameEntry = [&](const PresetResultRow& row) {
        return row.mId.mName == mCurrentPreset.mName && row.mId.mPackName == mCurrentPreset.mPackName;
    };
    if (mCurrentIndex >= 0 && static_cast<size_t>(mCurrentIndex) < mRows.size())
    {
        const PresetResultRow& row = mRows[static_cast<size_t>(mCurrentIndex)];
        // A renamed current preset keeps its row through its path.
        if (sameEntry(row) || (!mCurrentPresetPath.empty() && row.mFilePath == mCurrentPresetPath))
            return mCurrentIndex;
    }
    for (size_t i = 0; i < mRows.size(); ++i)
        if (sameEntry(mRows[i]))
            return static_cast<int>(i);
    return -1;
}

void PresetBrowserModel::SelectInPanel(int index)
{
    if (mBrowserPanel != nullptr)
        mBrowserPanel->SetSelectedIndex(index);
}

// Returns true whenever a playlist entry is current, even if there is nothing further in that
// direction. The browser's own list must not move while a playlist is being stepped through.
bool PresetBrowserModel::StepPlaylist(int direction)
{
    if (mPlaylists == nullptr || mPlaylists->GetCurrentRow() == -1)
        return false;
    const auto& rows = mPlaylists->GetRows();
    const int count = static_cast<int>(rows.size());
    // With the rows header, preset, header, preset and the current row 1, a step forward marks row
    // 2 and selects row 3. If no preset followed, the header would stay current.
    for (int row = mPlaylists->GetCurrentRow() + direction; row >= 0 && row < count; row += direction)
    {
        if (rows[static_cast<size_t>(row)].isPlaylist)
        {
            mPlaylists->MarkCurrentRow(row);
            continue;
        }
        mPlaylists->SelectPreset(row, false, false);
        break;
    }
    return true;
}

// Only moves the current row; the load is done by StepAndLoad. Returns the current row, or -1 when
// a playlist took the step or there is no next row.
int PresetBrowserModel::LoadNextPreset()
{
    if (StepPlaylist(1))
        return -1;
    FollowLoadedPreset();
    // Used when there is no current preset or it is not in the list: the first row that has a file
    // becomes current, provided it has an instrument.
    const auto startAtFirst = [this] {
        for (size_t i = 0; i < mRows.size(); ++i)
            if (!mRows[i].mFilePath.empty())
            {
                if (mRows[i].mId.mInstrumentId != 0)
                    MakeRowCurrent(i);
                break;
            }
        SelectInPanel(0);
        return 0;
    };
    if (mCurrentPreset.mName.empty() && !mRows.empty())
        return startAtFirst();
    const int found = FindCurrentRow();
    if (found < 0)
        return mRows.empty() ? -1 : startAtFirst();
    // At the last row the step ends; it does not wrap round to the first.
    const size_t next = static_cast<size_t>(found) + 1;
    if (next >= mRows.size())
        return -1;
    // Rows without a file are passed over: from row 4, with no file in row 5, row 6 becomes
    // current.
    for (size_t i = next; i < mRows.size(); ++i)
        if (!mRows[i].mFilePath.empty())
        {
            // A row without an instrument stops the search without becoming current.
            if (mRows[i].mId.mInstrumentId != 0)
                MakeRowCurrent(i);
            break;
        }
    SelectInPanel(static_cast<int>(next));
    // If the search stopped at a row without an instrument, this is still the old index, and
    // StepAndLoad takes that as no step.
    return mCurrentIndex;
}

// The counterpart of LoadNextPreset, with the same contract: it moves the current row, loads
// nothing, and returns -1 when there is nothing to load.
int PresetBrowserModel::LoadPreviousPreset()
{
    const auto loadable = [this](size_t i) {
        return !mRows[i].mFilePath.empty() && mRows[i].mId.mInstrumentId != 0;
    };
    // While a playlist entry is current the loaded sound is not followed in the browser;
    // LoadNextPreset gets the same effect by stepping the playlist first.
    if (mPlaylists == nullptr || mPlaylists->GetCurrentRow() == -1)
        FollowLoadedPreset();
    if (mCurrentPreset.mName.empty() && !mRows.empty())
    {
        if (loadable(0))
            MakeRowCurrent(0);
        return 0;
    }
    if (StepPlaylist(-1))
        return -1;
    const int found = FindCurrentRow();
    // The first row has none before it, and the step does not wrap round to the last.
    if (found == 0)
        return -1;
    if (found < 0)
    {
        if (mRows.empty())
            return -1;
        if (loadable(0))
            MakeRowCurrent(0);
        SelectInPanel(0);
        return 0;
    }
    // Goes backwards to the nearest row that has a file, so gaps are passed over as in the other
    // direction.
    for (int i = found - 1; i >= 0; --i)
        if (!mRows[static_cast<size_t>(i)].mFilePath.empty())
        {
            if (mRows[static_cast<size_t>(i)].mId.mInstrumentId != 0)
                MakeRowCurrent(static_cast<size_t>(i));
            break;
        }
    SelectInPanel(found - 1);
    return mCurrentIndex;
}

int PresetBrowserModel::StepAndLoad(int direction)
{
    const ScopedBrowseMark step(mBrowseMarks,
                                direction > 0 ? &PresetBrowseMarks::mNextStep : &PresetBrowseMarks::mPreviousStep);
    // Remembered so that a step which left the row where it was can be told from one that moved
    // it.
    const int before = mCurrentIndex;
    const int reached = direction > 0 ? LoadNextPreset() : LoadPreviousPreset();
    // A step that made no row current (the end, a playlist, a row without
    // an instrument) loads nothing.
    if (reached < 0 || reached == before)
        return -1;
    // The step mark is still set during the load, next to the browse mark. A load that fails gives
    // -1, although the row reached may already be the current one.
    return LoadPresetFromIndex(reached) == PresetLoadResult::kLoaded ? reached : -1;
}

// ---- program list

std::vector<int> PresetBrowserModel::ProgramRows()
{
    // Gives each bank its place in the pack filter's order. The size is read before the entry goes
    // in, so the places run 0, 1, 2; a name that comes again keeps its first place.
    std::map<std::string, size_t> bankOrder;
    for (const FilterItem& bank : GetFilterItems(FilterKind::kPacks))
        bankOrder.emplace(bank.mName, bankOrder.size());
    std::vector<int> order(mRows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    const auto rank = [&](int row) {
        const auto found = bankOrder.find(mRows[static_cast<size_t>(row)].mId.mPackName);
        // Banks that the filter does not list share one rank behind all the others.
        return found == bankOrder.end() ? bankOrder.size() : found->second;
    };
    // With the banks A, B and the shown rows B1, A1, B2, A2 the result is 1, 3, 0, 2. Being
    // stable, the sort keeps the order of the list within each bank.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
    return order;
}

int PresetBrowserModel::GetBankCount()
{
    // Counts the banks of the shown rows only, so a search or a filter changes the number and with
    // it the range SelectBank accepts.
    std::vector<std::string> banks;
    for (const PresetResultRow& row : mRows)
        if (std::find(banks.begin(), banks.end(), row.mId.mPackName) == banks.end())
            banks.push_back(row.mId.mPackName);
    return static_cast<int>(banks.size());
}

bool PresetBrowserModel::SelectBank(int bank)
{
    if (bank < 0 || bank >= GetBankCount())
        return false;
    // Only remembered; the next SelectProgram uses it, and nothing is loaded here.
    mSelectedBank = bank;
    return true;
}

// Loads the program counted from the first row of the selected bank. Negative programs, and those
// past the end of the whole list, are refused.
bool PresetBrowserModel::SelectProgram(int program)
{
    if (program < 0 || mRows.empty())
        return false;
    const std::vector<int> order = ProgramRows();
    // Start of the selected bank in the program list.
    size_t start = 0;
    // No bank chosen yet counts as the first one. If the list has since shrunk and the chosen bank
    // is gone, start stays 0 and the program counts from the top.
    const int bank = std::max(mSelectedBank, 0);
    int seen = -1;
    std::string previous;
    for (size_t i = 0; i < order.size(); ++i)
    {
        const std::string& pack = mRows[static_cast<size_t>(order[i])].mId.mPackName;
        // A new bank begins wherever the pack name changes, which works because ProgramRows has
        // put the rows of a listed bank side by side.
        if (i == 0 || pack != previous)
        {
            ++seen;
            previous = pack;
            if (seen == bank)
            {
                start = i;
                break;
            }
        }
    }
    // The count may run on into the next bank: with three presets in the selected bank, program 4
    // is the second preset of the one after it.
    const size_t position = start + static_cast<size_t>(program);
    if (position >= order.size())
        return false;
    return LoadPresetFromIndex(order[position]) == PresetLoadResult::kLoaded;
}

// ---- editing

PresetUpdateResult PresetBrowserModel::UpdatePreset(const PresetInfoEdit& edit, int64_t key, bool applyComment,
                                                    bool applyCharacteristics, bool applyTags)
{
    // The checks come first, and the refusals up to kTargetExists return before the preset's file
    // or its row has been changed.
    if (mDatabase.IsReadOnly())
        return PresetUpdateResult::kReadOnly;
    std::string storedPath;
    int64_t storedDesigner = 0;
    bool found = false;
    mDatabase.Execute("SELECT file_path, sound_designer FROM Preset_Id WHERE key_id = ?", {key},
                      [&](const SqlRow& row) {
                          storedPath = row.String(0);
                          storedDesigner = row.Integer(1);
                          found = true;
                      });
    std::error_code error;
    // A row whose file is gone is treated like a key that has no row; only the logged text
    // differs.
    if (!found || !fs::exists(storedPath, error))
    {
        CLog::Log("preset", CLog::kError, " [ updatePreset ] ", found ? "Preset path not exiting. key_id=" : "Preset not found in DB. key_id=", key);
        return PresetUpdateResult::kNotFound;
    }
    const std::string path = GetCanonicalPath(storedPath, true);
    // A copied presets folder brings rows that name the original's files:
    // an edit here never changes a file of another folder.
    const std::string root = FolderHolding(path);
    if (root.empty())
    {
        CLog::Log("preset", CLog::kError, " [ updatePreset ] ", "the preset lies outside the presets folders: ",
                  QuotePath(path));
        return PresetUpdateResult::kOutsideFolders;
    }

    PresetData preset;
    try
    {
        std::ifstream in(path, std::ios::binary);
        ReadPresetDataFromString(ReadWholeStream(in), preset);
    }
    catch (const std::exception&)
    {
        CLog::Log("Preset", CLog::kError, "Error Can't read preset File ", path);
        return PresetUpdateResult::kUnreadable;
    }
    PresetDataId& id = preset.mId;
    // Has to be set before the target is worked out, because it decides between the Factory and
    // the User folder when the bank changes.
    if (mLoadTarget != nullptr && mLoadTarget->IsSoundDesignMode())
        id.mIsFactory = true;

    // Where the file goes, checked before anything is touched: names become
    // file and folder names, and no other preset's file is overwritten.
    const bool renamed = !edit.mName.empty() && edit.mName != fs::path(path).filename().string();
    const bool packChanged = !edit.mPackName.empty() && edit.mPackName != id.mPackName;
    // Only names that change are checked, so a preset whose present name would be refused can
    // still have its other details edited.
    if ((renamed && !IsPresetFileName(edit.mName)) || (packChanged && !IsPresetFileName(edit.mPackName)))
        return PresetUpdateResult::kUnsafeName;
    const fs::path renamedPath = renamed ? fs::path(path).parent_path() / edit.mName : fs::path(path);
    const std::string finalName = renamed ? edit.mName : renamedPath.filename().string();
    // Renaming Lead to Bass and moving it to bank New turns /P/X/User/Old/Lead into
    // /P/X/User/New/Bass; without the move it is /P/X/User/Old/Bass.
    fs::path target = renamedPath;
    // A bank move stays in the presets folder that holds the file.
    if (packChanged)
        target = fs::path(root) / GetInstrumentInfo(id.mInstrumentId).mName / (id.mIsFactory ? "Factory" : "User") /
                 edit.mPackName / finalName;
    // Both folders are tested: the new file goes into the target's folder, and the old one is
    // removed from its own.
    if (!IsFolderWritable(fs::path(path).parent_path().string()) || !IsFolderWritable(target.parent_path().string()))
    {
        CLog::Log("preset", CLog::kError, " [ updatePreset ] ", "the preset's folder cannot be written: ",
                  QuotePath(target.parent_path().string()));
        return PresetUpdateResult::kFolderReadOnly;
    }
    const auto takenByAnother = [&](const fs::path& candidate) {
        std::error_code ignored;
        // On a file system that ignores case, renaming "lead" to "Lead" finds a file that exists
        // but is the preset's own; equivalent() lets that through.
        return fs::exists(candidate, ignored) && !fs::equivalent(candidate, path, ignored);
    };
    if ((renamed && takenByAnother(renamedPath)) || (packChanged && takenByAnother(target)))
        return PresetUpdateResult::kTargetExists;

    // Decided here, while the old path still identifies the preset; after the move the current
    // path has to be replaced by the new one.
    const bool current = !mCurrentPresetPath.empty() && mCurrentPresetPath == path;
    // Without a new designer the stored key is written back, so the column keeps its value.
    int64_t designerKey = storedDesigner;
    if (!edit.mDesigner.empty())
    {
        // An existing name is left as it is, and the query after it finds the key in either case.
        mDatabase.Execute("INSERT OR IGNORE INTO Sound_Designers (name) VALUES (?)", {edit.mDesigner});
        designerKey = mDatabase.QueryInteger("SELECT key_id FROM Sound_Designers WHERE name = ?", {edit.mDesigner});
    }
    // Characteristics and tags come from the database, not from the edit. The caller has to store
    // its changes there first; the two flags then say whether the file takes them over.
    std::map<std::string, std::vector<std::string>> characteristics;
    mDatabase.Execute("SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON "
                      "ct.key_id = c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id "
                      "WHERE pc.preset_key = ?",
                      {key}, [&](const SqlRow& row) { characteristics[row.String(1)].push_back(row.String(0)); });
    const std::vector<std::string> tags = mDatabase.QueryStringList(
        "SELECT DISTINCT ta.name FROM Tags ta INNER JOIN Preset_Tags pt ON pt.tag_key = ta.key_id WHERE "
        "pt.preset_key = ? ORDER BY ta.name",
        {key});

    if (renamed)
        id.mName = edit.mName;
    if (!edit.mDesigner.empty())
        id.mSoundDesigner = edit.mDesigner;
    if (!edit.mTypeName.empty())
        id.mType = edit.mTypeName;
    if (!edit.mSubtypeName.empty())
        id.mSubtype = edit.mSubtypeName;
    if (applyCharacteristics)
        id.mCharacteristics = characteristics;
    if (applyTags)
        id.mTags = tags;
    id.mTimeLastSave = GetCurrentTimeInSeconds();
    if (applyComment)
        id.mComment = edit.mComment;
    // The name given here goes into the file and its folder, while mPackKey below sets the row's
    // bank. The two must name the same bank, or file and row disagree.
    if (!edit.mPackName.empty())
        id.mPackName = edit.mPackName;

    // The new file is written and checked before the old one goes, so a
    // crash or a failed write leaves the preset where the row says it is.
    if (!WritePresetFile(target.string(), preset))
    {
        CLog::Log("preset", CLog::kError, " [ updatePreset ] ", "could not write ", QuotePath(target.string()));
        return PresetUpdateResult::kWriteFailed;
    }
    const std::string targetPath = GetCanonicalPath(target.string(), true);
    // If the target is the old file itself it has just been overwritten and must stay. When the
    // comparison fails, the old file is kept too.
    if (!fs::equivalent(target, path, error) && !error)
    {
        fs::remove(path, error);
        if (error)
            CLog::Log("preset", CLog::kError, " [ updatePreset ] ", "could not remove ", QuotePath(path), ": ",
                      error.message());
    }
    if (current)
    {
        mCurrentPresetPath = targetPath;
        // The index is dropped because name and place may have changed; the next refresh finds the
        // row again by its new path.
        mCurrentIndex = -1;
    }

    // The row follows the file; empty keys leave their columns alone.
    std::string sql = "UPDATE Preset_Id SET time_last_save = ?, sound_designer = ?, favorite = ?, name = ?, "
                      "file_path = ?, mode = ?";
    // The saved time is read from the written file, with the time set in the preset as a fallback.
    // These six texts stand in the order of the placeholders above, and later columns must extend
    // both together.
    std::vector<std::string> texts = {std::to_string(FileModificationSeconds(targetPath).value_or(id.mTimeLastSave)),
                                      std::to_string(designerKey), edit.mFavorite == "1" ? "1" : "0", id.mName,
                                      targetPath, std::to_string(id.mMode)};
    if (applyComment)
    {
        sql += ", comment = ?";
        texts.push_back(edit.mComment);
    }
    // The column names come from this fixed list, and only the keys are bound as values.
    const std::pair<const char*, const std::string*> keyColumns[] = {{"type_v2", &edit.mTypeKey},
                                                                     {"subtype_v2", &edit.mSubtypeKey},
                                                                     {"pack", &edit.mPackKey},
                                                                     {"instrument_variation_key_id", &edit.mVariationKey}};
    for (const auto& [column, value] : keyColumns)
        if (!value->empty())
        {
            sql += std::string(", ") + column + " = ?";
            texts.push_back(*value);
        }
    sql += " WHERE key_id = ?";
    texts.push_back(std::to_string(key));
    // Made only when texts is complete: a value holds no copy of its text, and a later push_back
    // could move the strings it refers to.
    std::vector<SqlValue> values(texts.begin(), texts.end());
    mDatabase.Execute(sql, values);
    // The caches are dropped but the shown rows are not rebuilt; the caller refreshes, for
    // instance through ReloadAfterDatabaseEdit.
    InvalidateCaches();
    return PresetUpdateResult::kUpdated;
}

// ---- one preset

PresetDataId PresetBrowserModel::FillPresetId(const std::string& condition, const SqlValue& value)
{
    // Reads one preset with its names resolved. The condition is SQL text from the callers in this
    // class, with one placeholder for the value. The inner joins mean that a preset without a
    // type, subtype, designer, bank or instrument row is not found, and a blank identity comes
    // back.
    PresetDataId id;
    int64_t key = 0;
    int64_t variationKey = 0;
    mDatabase.Execute(
        "SELECT pi.key_id, pi.name, i.key_id, i.version, sd.name, t.name, p.name, pi.favorite, p.factory, pi.comment, "
        "pi.mode, pi.time_last_save, pi.instrument_variation_key_id, pi.hide_in_browser, st.name FROM Preset_Id pi "
        "INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 "
        "INNER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 INNER JOIN Sound_Designers sd ON sd.key_id = "
        "pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack WHERE " +
            condition,
        {value}, [&](const SqlRow& row) {
            key = row.Integer(0);
            id.mName = row.String(1);
            id.mInstrumentId = static_cast<int32_t>(row.Integer(2));
            id.mInstrumentVersion = row.String(3);
            id.mSoundDesigner = row.String(4);
            id.mType = row.String(5);
            id.mPackName = row.String(6);
            id.mIsFavorite = row.Text(7) == "1";
            id.mIsFactory = row.Text(8) == "1";
            id.mComment = row.String(9);
            id.mMode = static_cast<int32_t>(row.Integer(10));
            id.mTimeLastSave = static_cast<uint64_t>(row.Integer(11));
            variationKey = row.Integer(12);
            id.mPlaylistPreset = static_cast<int32_t>(row.Integer(13));
            id.mSubtype = row.String(14);
        });
    id.mVariationIndex =
        static_cast<int32_t>(mDatabase.QueryInteger("SELECT variation_idx FROM Variations WHERE key_id = ?", {variationKey}));
    // Key 0 means that no row matched, so there are no lists to read.
    if (key == 0)
        return id;
    mDatabase.Execute("SELECT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON ct.key_id = "
                      "c.type_key WHERE c.key_id IN (SELECT characteristic_key FROM Preset_Characteristics WHERE "
                      "preset_key = ?)",
                      {key}, [&](const SqlRow& row) {
                          // The outer name is the group and the inner one the entry, so the result
                          // is a list of names for each group.
                          if (!row.IsNull(0) && !row.IsNull(1))
                              id.mCharacteristics[row.String(1)].push_back(row.String(0));
                      });
    id.mTags = mDatabase.QueryStringList(
        "SELECT name FROM Tags WHERE key_id IN (SELECT tag_key FROM Preset_Tags WHERE preset_key = ?)", {key});
    mDatabase.Execute("SELECT name, value FROM Preset_Metadata WHERE preset_key = ?", {key},
                      [&](const SqlRow& row) { id.mMetadata[row.String(0)] = row.String(1); });
    return id;
}

PresetDataId PresetBrowserModel::GetPresetIdByKey(int64_t key) { return FillPresetId("pi.key_id = ?", key); }

PresetDataId PresetBrowserModel::GetPresetIdByPath(const std::string& path)
{
    const std::string canonical = GetCanonicalPath(path, true);
    return FillPresetId("pi.file_path = ?", canonical);
}

std::string PresetBrowserModel::FindPresetFilePath(const PresetDataId& id, bool matchFactory)
{
    // Playlist copies are hidden presets, which the condition below leaves out, so they are
    // answered with an empty path at once.
    if (id.mPlaylistPreset != 0)
        return {};
    std::string sql = "SELECT file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE pi.name = ? "
                      "AND pi.instrument_key = ? AND p.name = ? AND pi.hide_in_browser = 0";
    if (matchFactory)
        sql += id.mIsFactory ? " AND p.factory = 1" : " AND p.factory = 0";
    // Name, instrument and bank together need not be unique; with several matches a single path is
    // returned.
    return mDatabase.QueryString(sql, {id.mName, id.mInstrumentId, id.mPackName}).value_or("");
}

std::string PresetBrowserModel::GetPresetFilePath(int64_t key)
{
    return mDatabase.QueryString("SELECT file_path FROM Preset_Id WHERE key_id = ?", {key}).value_or("");
}

std::string PresetBrowserModel::GetDefaultPresetPath() const
{
    // The factory bank ships in one of the folders (the bundle's when there is one).
    const std::string relative = "/" + GetInstrumentInfo(kOwnInstrumentId).mName + "/Factory/Factory";
    std::error_code error;
    // The presence of the bank's folder decides, not that of the preset in it. Without such a
    // folder the path beside the database is returned, and loading it reports the failure.
    for (const std::string& folder : mPresetsFolders)
        if (fs::is_directory(folder + relative, error))
            return folder + relative + "/Default";
    return ParentFolder(mDatabasePath) + relative + "/Default";
}

// ---- lists

std::vector<std::string> PresetBrowserModel::GetPacksList(int kind)
{
    // Kind 1 asks for the non-factory packs. Other kinds list a pack that has no presets, or at
    // least one that is not of instrument 26 with mode 0.
    const std::string condition =
        kind == 1 ? " p.factory = 0" : " (pi.instrument_key IS NULL OR NOT(pi.instrument_key = 26 AND pi.mode = 0))";
    return mDatabase.QueryStringList("SELECT DISTINCT(p.name) FROM Packs p  LEFT OUTER JOIN Preset_Id pi ON pi.pack = "
                                     "p.key_id  WHERE" +
                                     condition + " ORDER BY p.key_id");
}

std::vector<std::string> PresetBrowserModel::GetPackNames(int factorySelector, int mode, int instrumentId)
{
    // Mode 2 and instrument 77 mean no limit. Selector 0 asks for factory packs, 1 for the others,
    // and any other value for both: (1, 2, 77) gives "WHERE t.factory = 0 AND pi.hide_in_browser =
    // 0".
    std::string where;
    std::vector<SqlValue> values;
    // Condition and value are added together, so the placeholders and the values stay in the same
    // order.
    const auto add = [&](const char* condition, int value) {
        where += where.empty() ? " WHERE " : " AND ";
        where += condition;
        values.emplace_back(value);
    };
    if (mode != 2)
        add("pi.mode = ?", mode);
    if (instrumentId != 77)
        add("pi.instrument_key = ?", instrumentId);
    if (factorySelector == 0 || factorySelector == 1)
        add("t.factory = ?", factorySelector == 0 ? 1 : 0);
    // A pack the store only auditions (its presets hidden) is no bank to choose.
    add("pi.hide_in_browser = ?", 0);
    const std::string join =
        instrumentId != 77 ? " INNER JOIN Instruments i ON i.key_id = pi.instrument_key " : std::string();
    std::vector<std::string> names;
    mDatabase.Execute("SELECT DISTINCT(t.name) FROM Packs t  INNER JOIN Preset_Id pi ON pi.pack = t.key_id " + join +
                          where + " ORDER BY LOWER(t.name) ASC",
                      values, [&](const SqlRow& row) { names.push_back(row.String(0)); });
    return names;
}

// Unlike the pack names, this list includes hidden presets; mPlaylistPreset of each entry carries
// that mark.
std::vector<PresetDataId> PresetBrowserModel::GetInstrumentPresets(int mode, int instrumentId)
{
    std::string where;
    std::vector<SqlValue> values;
    const auto add = [&](const char* condition, int64_t value) {
        where += where.empty() ? " WHERE " : " AND ";
        where += condition;
        values.emplace_back(value);
    };
    if (mode != 2)
        add("pi.mode = ?", mode);
    if (instrumentId != 77)
        add("pi.instrument_key = ?", instrumentId);
    if (mScope.mVariationKey)
        add("pi.instrument_variation_key_id = ?", *mScope.mVariationKey);
    // The keys are collected first and the presets read afterwards, so no query is started from
    // within the row callback of another.
    std::vector<int64_t> keys;
    mDatabase.Execute("SELECT pi.key_id FROM Preset_Id pi INNER JOIN Instruments i ON i.key_id = pi.instrument_key "
                      "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER JOIN Subtypes_V2 st ON st.key_id = "
                      "pi.subtype_v2 INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer INNER JOIN Packs p "
                      "ON p.key_id = pi.pack" +
                          where + " ORDER BY LOWER(pi.name) ASC",
                      values, [&](const SqlRow& row) { keys.push_back(row.Integer(0)); });
    std::vector<PresetDataId> presets;
    presets.reserve(keys.size());
    for (int64_t key : keys)
        presets.push_back(GetPresetIdByKey(key));
    return presets;
}

bool PresetBrowserModel::IsSoundDesignMode() const
{
    return mLoadTarget != nullptr && mLoadTarget->IsSoundDesignMode();
}

std::vector<std::string> PresetBrowserModel::GetSubtypesOfType(const std::string& type)
{
    std::vector<std::string> subtypes;
    // Sound designers pick from the whole vocabulary, used or not.
    if (!IsSoundDesignMode())
    {
        subtypes = mDatabase.QueryStringList(
            "SELECT DISTINCT(st.name) FROM Subtypes_V2 st  INNER JOIN Preset_Id pi ON pi.subtype_v2 = st.key_id  "
            "INNER JOIN Types_V2 t ON t.key_id = st.type_key  WHERE t.name = ? ORDER BY LOWER(st.name) ASC",
            {type});
        // An unnamed subtype may be in use, but it is nothing to choose from.
        subtypes.erase(std::remove(subtypes.begin(), subtypes.end(), std::string()), subtypes.end());
    }
    // The fixed table adds the names no preset uses yet, behind the used ones and without
    // repeating them. In sound design mode it is the only source, and a type it lacks gives an
    // empty list.
    const TypeTree& table = IsEffectInstrument(kOwnInstrumentId) ? FxTypeTable() : InstrumentTypeTable();
    if (const auto listed = table.find(type); listed != table.end())
        for (const std::string& name : listed->second)
            if (std::find(subtypes.begin(), subtypes.end(), name) == subtypes.end())
                subtypes.push_back(name);
    return subtypes;
}

std::map<std::string, std::vector<std::string>> PresetBrowserModel::GetCharacteristicsByType()
{
    const TypeTree& vocabulary = IsEffectInstrument(kOwnInstrumentId) ? FxCharacteristicVocabulary()
                                                                      : InstrumentCharacteristicVocabulary();
    // Sound designers get the plain vocabulary, so names that only stored presets use do not
    // appear for them.
    if (IsSoundDesignMode())
        return vocabulary;
    std::string family;
    // Builds a list such as "1,2,3". The ids are numbers of the program's own, so they can stand
    // in the statement directly.
    for (int32_t id : GetFamilyInstruments())
        family += (family.empty() ? "" : ",") + std::to_string(id);
    // The variation family browses its own presets; every other instrument the rest.
    const bool usesVariations = GetInstrumentInfo(kOwnInstrumentId).mCategory == kVariationFamilyCategory;
    std::map<std::string, std::vector<std::string>> result;
    mDatabase.Execute("SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON "
                      "ct.key_id = c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id "
                      "INNER JOIN Preset_Id pi ON pi.key_id = pc.preset_key INNER JOIN Instruments i ON i.key_id = "
                      "pi.instrument_key  WHERE i.key_id " +
                          std::string(usesVariations ? "" : " NOT") + " IN (" + family +
                          ") ORDER BY c.name == 'Vintage Factory' DESC, LOWER(c.name) ASC",
                      {}, [&](const SqlRow& row) {
                          if (!row.IsNull(0) && !row.IsNull(1))
                              result[row.String(1)].push_back(row.String(0));
                      });
    // Names no preset uses yet follow the used ones.
    for (const auto& [group, names] : vocabulary)
    {
        // The lookup also creates groups that no preset uses, so each group of the vocabulary is
        // in the result.
        std::vector<std::string>& known = result[group];
        for (const std::string& name : names)
            if (std::find(known.begin(), known.end(), name) == known.end())
                known.push_back(name);
    }
    return result;
}

std::vector<std::string> PresetBrowserModel::GetCharacteristicNames()
{
    return FlattenNameLists(GetCharacteristicsByType());
}

std::string PresetBrowserModel::GetTypeKeyId(const std::string& name)
{
    // An empty key, for an empty or an unknown name, fits UpdatePreset, which leaves a column
    // alone when its key is empty.
    if (name.empty())
        return {};
    return mDatabase.QueryString("SELECT key_id FROM Types_V2 WHERE name = ?", {name}).value_or("");
}

std::string PresetBrowserModel::GetCharacteristicTypeKeyId(const std::string& name)
{
    if (name.empty())
        return {};
    return mDatabase.QueryString("SELECT key_id FROM Characteristics_Types WHERE name = ?", {name}).value_or("");
}

std::vector<std::string> FlattenNameLists(const std::map<std::string, std::vector<std::string>>& lists)
{
    // The groups follow in the alphabetical order of the map. A name that stands in two groups
    // appears twice.
    std::vector<std::string> names;
    for (const auto& [group, list] : lists)
        names.insert(names.end(), list.begin(), list.end());
    return names;
}

std::vector<std::string> PresetBrowserModel::SearchFilterNames(FilterKind kind, const std::string& searchText,
                                                               int limit)
{
    // Table and column come from this fixed list only.
    const char* table = nullptr;
    // Kinds that are not listed here, such as tags and variations, give no names.
    const char* column = nullptr;
    switch (kind)
    {
    case FilterKind::kTypes: table = "Types_V2"; column = "type_v2"; break;
    case FilterKind::kSubtypes: table = "Subtypes_V2"; column = "subtype_v2"; break;
    case FilterKind::kCharacteristics: table = "Characteristics"; column = "characteristic_key"; break;
    case FilterKind::kPacks: table = "Packs"; column = "pack"; break;
    case FilterKind::kDesigners: table = "Sound_Designers"; column = "sound_designer"; break;
    default: return {};
    }
    // The few names are matched first; only a matching name looks for a
    // visible preset of this instrument that uses it.
    std::string sql = std::string("SELECT DISTINCT(t.name) FROM ") + table +
                      " t WHERE search_fold(t.name) LIKE ? ESCAPE '\\' AND EXISTS (SELECT 1 FROM ";
    if (kind == FilterKind::kCharacteristics)
        sql += std::string("Preset_Characteristics pc INNER JOIN Preset_Id pi ON pi.key_id = pc.preset_key WHERE pc.") +
               column + " = t.key_id";
    else
        sql += std::string("Preset_Id pi WHERE pi.") + column + " = t.key_id";
    sql += " AND pi.hide_in_browser = 0 AND pi.instrument_key = ?";
    // A value holds no copy of its text: the pattern lives until the query ran.
    const std::string pattern = MakeSearchPattern(searchText);
    // The values follow the placeholders: pattern, instrument, variation if there is one, then the
    // limit.
    std::vector<SqlValue> values{SqlValue(pattern), SqlValue(mScope.mInstrumentId)};
    if (mScope.mVariationKey)
    {
        sql += " AND pi.instrument_variation_key_id = ?";
        values.emplace_back(*mScope.mVariationKey);
    }
    sql += ") LIMIT ?";
    // SQLite takes a negative limit as no limit.
    values.emplace_back(limit);
    std::vector<std::string> names;
    mDatabase.Execute(sql, values, [&](const SqlRow& row) {
        if (!row.IsNull(0))
            names.push_back(row.String(0));
    });
    return names;
}

uint64_t PresetBrowserModel::CountAllPresets()
{
    return static_cast<uint64_t>(mDatabase.QueryInteger("SELECT COUNT(key_id) FROM Preset_Id"));
}

uint64_t PresetBrowserModel::CountInstrumentPresets()
{
    return static_cast<uint64_t>(mDatabase.QueryInteger(
        "SELECT COUNT(pi.key_id) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE " +
        BuildInstrumentCondition(mScope.mInstrumentKeys, true)));
}

// ---- the preset manager's calls

int64_t PresetBrowserModel::AddOrUpdatePreset(const PresetDataId& id, const std::string& path)
{
    PresetIndexer indexer(mDatabase);
    // Writes or updates the row through the indexer, as the set-up does for files it finds.
    const int64_t key = indexer.AddOrUpdatePreset(id, path, 0, true);
    // Other instances on this file read their lists again.
    indexer.BumpUpdateCounter();
    // Without this the refresh would pick from the old base list, which does not know the preset
    // yet.
    InvalidateCaches();
    RefreshResults();
    return key;
}

void PresetBrowserModel::SetFavorite(int index, bool favorite)
{
    if (index < 0 || static_cast<size_t>(index) >= mRows.size())
        return;
    // At gives access to the shown row itself, so the mark is right on screen without a refresh.
    // The index is checked above for that reason.
    PresetResultRow& row = mRows.At(static_cast<size_t>(index));
    mDatabase.Execute("UPDATE Preset_Id SET favorite = ? WHERE key_id = ?", {favorite, row.mKey});
    row.mId.mIsFavorite = favorite;
    // With favourites first the order is no longer true. The rows stay in place for now, and the
    // next refresh sorts them again.
    mBaseRequest.reset();
}

bool PresetBrowserModel::PresetNameExists(const std::string& name)
{
    // Looks at all instruments and hidden presets alike. A row with an empty path counts as not
    // existing.
    return mDatabase.QueryString("SELECT file_path FROM Preset_Id WHERE name = ?", {name}).value_or("") != "";
}

bool PresetBrowserModel::PackExists(const std::string& name)
{
    return mDatabase.QueryString("SELECT name FROM Packs WHERE name = ?", {name}).value_or("") != "";
}

std::vector<std::string> PresetBrowserModel::FindPresetPaths(const std::string& name, const std::string& bank)
{
    // An empty bank means any bank. Both queries sort by path, so several presets of one name come
    // back in a fixed order.
    if (bank.empty())
        return mDatabase.QueryStringList(
            "SELECT file_path FROM Preset_Id pi WHERE pi.name = ? AND pi.hide_in_browser = 0 ORDER BY pi.file_path",
            {name});
    return mDatabase.QueryStringList("SELECT pi.file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
                                     "WHERE pi.name = ? AND p.name = ? AND pi.hide_in_browser = 0 ORDER BY pi.file_path",
                                     {name, bank});
}

} // namespace Quarvin::JuceQuarvinLib
