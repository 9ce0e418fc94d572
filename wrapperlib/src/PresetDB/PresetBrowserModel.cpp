#include "PresetDB/PresetBrowserModel.h"

#include "CLog.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetConversions.h"
#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/InstrumentCatalogue.h"
#include "PresetDB/PresetIndexer.h"
#include "PresetDB/PresetSchema.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

namespace Quarvin::JuceQuarvinLib
{
namespace fs = std::filesystem;

namespace
{
constexpr const char* kCategory = "database";

std::string ParentFolder(const std::string& path) { return fs::path(path).parent_path().string(); }

uint64_t NowSeconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// The major version of a dotted version text; nullopt when it has no dot,
// throws when the part before the dot is not a number.
std::optional<uint64_t> MajorVersion(const std::string& version)
{
    const size_t dot = version.find('.');
    if (dot == std::string::npos)
        return std::nullopt;
    const std::string major = version.substr(0, dot);
    if (major.empty() || !std::all_of(major.begin(), major.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw std::invalid_argument("not a version number: " + version);
    return std::stoull(major);
}
} // namespace

void PresetManagerLoadTarget::BeginPresetUndo(uint32_t slot) { mManager.BeginPresetUndo(slot); }

bool PresetManagerLoadTarget::LoadPreset(const PresetData& preset, uint32_t slot) { return mManager.Load(preset, slot); }

PresetBrowserModel::PresetBrowserModel(std::string databasePath, IPresetLoadTarget* loadTarget,
                                       const std::string& libraryPath)
    : mLoadTarget(loadTarget), mDatabasePath(std::move(databasePath)), mDatabase(mDatabasePath, libraryPath),
      mRandom(std::random_device("/dev/urandom")()), mLibraryPath(libraryPath)
{
    mScope.mInstrumentId = kOwnInstrumentId;
    mScope.mInstrumentKeys = {std::to_string(kOwnInstrumentId)};
    mRows.reserve(10000);
    OpenSchema();
}

PresetBrowserModel::~PresetBrowserModel()
{
    mStopRequested = true;
    if (mSetupFuture.valid())
        mSetupFuture.wait();
}

void PresetBrowserModel::OpenSchema()
{
    if (!mDatabase.IsLoaded())
        return;
    mOpenedVersion = PrepareSchema(mDatabase);
    PresetIndexer indexer(mDatabase);
    indexer.RegisterInstrument(kOwnInstrumentId);
    indexer.GetVariationKeyId(0, kOwnInstrumentId, true);
}

// ---- set-up

void PresetBrowserModel::Initialize(bool useWorker)
{
    if (!mDatabase.IsLoaded() || mSetupRunning.load())
        return;
    mSetupRunning = true;
    mSetupFinished = false;
    if (useWorker)
        mSetupFuture = std::async(std::launch::async, [this] { RunSetup(false); });
    else
        RunSetup(true);
}

void PresetBrowserModel::WaitForSetup()
{
    if (mSetupFuture.valid())
        mSetupFuture.wait();
}

void PresetBrowserModel::RunSetup(bool synchronous)
{
    try
    {
        // The worker never shares the message thread's connection: its
        // transactions are its own.
        Database db(mDatabasePath, mLibraryPath);
        PresetIndexer indexer(db);
        indexer.SetFlags(&mDatabaseChanged, &mStopRequested);
        const std::string root = ParentFolder(mDatabasePath);
        if (!mStopRequested.load() && !root.empty())
        {
            indexer.SetStatus("DBUpdate", "1");
            indexer.RemoveMissingPresets(BuildInstrumentCondition(mScope.mInstrumentKeys, true));
            ExistingPresetRows existing = indexer.ReadExistingRows();
            const fs::path own = fs::path(root) / GetInstrumentInfo(kOwnInstrumentId).mName;
            std::vector<fs::path> folders;
            std::error_code error;
            if (fs::is_directory(own, error))
                folders.push_back(own);
            for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error))
                if (it->path() != own && it->is_directory())
                    folders.push_back(it->path());
            bool changed = false;
            for (const fs::path& folder : folders)
            {
                if (mStopRequested.load())
                    break;
                if (indexer.ProcessPresetsFiles(GetCanonicalPath(folder.string(), true), synchronous, existing, {},
                                                true, false))
                {
                    changed = true;
                    indexer.BumpUpdateCounter();
                    mDatabaseChanged = true;
                }
            }
            (void)changed;
            indexer.SetStatus("DBUpdate", "0");
            db.Checkpoint(0);
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log(kCategory, CLog::kError, "Error during populateDatabase: ", e.what());
    }
    mSetupFinished = true;
    mSetupRunning = false;
}

bool PresetBrowserModel::ProcessDatabaseChanges()
{
    const bool finished = mSetupFinished.exchange(false);
    const bool changed = mDatabaseChanged.exchange(false);
    if (!finished && !changed)
        return false;
    mFacets.Invalidate();
    RefreshResults();
    return true;
}

// ---- the query

void PresetBrowserModel::SetSearchText(const std::string& text)
{
    mRequest.mSearchText = text;
    RefreshResults();
}

void PresetBrowserModel::SetFilterItemSelected(FilterKind kind, const std::string& name, bool selected)
{
    auto& chosen = mFilters.Of(kind);
    if (selected)
        chosen.insert(name);
    else
        chosen.erase(name);
    RefreshResults();
}

void PresetBrowserModel::ClearFilterSelections()
{
    mFilters = FilterSelection();
    mRequest.mSearchText.clear();
    RefreshResults();
}

void PresetBrowserModel::SetRequest(const ResultRequest& request)
{
    const std::string search = mRequest.mSearchText;
    mRequest = request;
    mRequest.mSearchText = search;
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
    auto split = mRows.begin();
    if (mRequest.mFavoritesOnly)
        split = std::find_if(mRows.begin(), mRows.end(), [](const PresetResultRow& row) { return !row.mId.mIsFavorite; });
    std::shuffle(mRows.begin(), split, mRandom);
    std::shuffle(split, mRows.end(), mRandom);
}

void PresetBrowserModel::RefreshResults()
{
    QueryResultRows(mDatabase, mRequest, mFilters, mScope, mRows);
    ApplyRandomOrder();
    mCurrentIndex = -1;
    for (size_t i = 0; i < mRows.size(); ++i)
        if (!mCurrentPresetPath.empty() && mRows[i].mFilePath == mCurrentPresetPath)
            mCurrentIndex = static_cast<int>(i);
}

std::vector<FilterItem> PresetBrowserModel::GetFilterItems(FilterKind kind)
{
    if (!mFacets.IsLoaded())
        mFacets.Load(mDatabase, mScope);
    return mFacets.Count(kind, mRequest.mSearchText, mFilters);
}

// ---- loading

PresetLoadResult PresetBrowserModel::LoadPresetFromIndex(int index, uint32_t slot)
{
    if (index < 0 || static_cast<size_t>(index) >= mRows.size())
        return PresetLoadResult::kCannotOpen;
    const std::string path = mRows[static_cast<size_t>(index)].mFilePath;
    return LoadPresetFromPath(path, slot);
}

PresetLoadResult PresetBrowserModel::LoadPresetFromPath(const std::string& path, uint32_t slot)
{
    if (mLoadTarget == nullptr)
        return PresetLoadResult::kRefused;
    mLoadTarget->BeginPresetUndo(slot);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return PresetLoadResult::kCannotOpen;
    PresetData preset;
    try
    {
        ReadPresetDataFromString(ReadWholeStream(in), preset);
        BringPresetUpToDate(preset);
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, " [ InitPresetToLoad ] ", "Invalid preset : ", path, " : ", e.what());
        return PresetLoadResult::kNotAPreset;
    }
    try
    {
        const auto major = MajorVersion(preset.mId.mInstrumentVersion);
        const int64_t limit = GetInstrumentInfo(preset.mId.mInstrumentId).mVersion;
        if (major && static_cast<int64_t>(*major) > limit)
            return PresetLoadResult::kNotAPreset;
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, " [ InitPresetToLoad ] ",
                  "Error while checking if the current plugin's version is compatible with the preset's version",
                  e.what());
        return PresetLoadResult::kNotAPreset;
    }
    if (slot == 0)
        mDatabase.Execute("UPDATE Preset_Id SET time_last_open = ? WHERE file_path = ?",
                          {std::to_string(NowSeconds()), GetCanonicalPath(path, true)});
    if (!mLoadTarget->LoadPreset(preset, slot))
        return PresetLoadResult::kRefused;
    if (slot == 0)
        SelectPresetByPath(path);
    return PresetLoadResult::kLoaded;
}

void PresetBrowserModel::SelectPresetByPath(const std::string& path)
{
    mCurrentPresetPath = GetCanonicalPath(path, true);
    mCurrentIndex = -1;
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].mFilePath == mCurrentPresetPath)
        {
            mCurrentIndex = static_cast<int>(i);
            break;
        }
}

int PresetBrowserModel::LoadNextPreset()
{
    for (int index = mCurrentIndex + 1; index < static_cast<int>(mRows.size()); ++index)
        if (LoadPresetFromIndex(index) == PresetLoadResult::kLoaded)
            return index;
    return -1;
}

int PresetBrowserModel::LoadPreviousPreset()
{
    const int start = mCurrentIndex < 0 ? static_cast<int>(mRows.size()) : mCurrentIndex;
    for (int index = start - 1; index >= 0; --index)
        if (LoadPresetFromIndex(index) == PresetLoadResult::kLoaded)
            return index;
    return -1;
}

// ---- program list

std::vector<int> PresetBrowserModel::ProgramRows()
{
    std::map<std::string, size_t> bankOrder;
    for (const FilterItem& bank : GetFilterItems(FilterKind::kPacks))
        bankOrder.emplace(bank.mName, bankOrder.size());
    std::vector<int> order(mRows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    const auto rank = [&](int row) {
        const auto found = bankOrder.find(mRows[static_cast<size_t>(row)].mId.mPackName);
        return found == bankOrder.end() ? bankOrder.size() : found->second;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
    return order;
}

int PresetBrowserModel::GetBankCount()
{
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
    mSelectedBank = bank;
    return true;
}

bool PresetBrowserModel::SelectProgram(int program)
{
    if (program < 0 || mRows.empty())
        return false;
    const std::vector<int> order = ProgramRows();
    // Start of the selected bank in the program list.
    size_t start = 0;
    const int bank = std::max(mSelectedBank, 0);
    int seen = -1;
    std::string previous;
    for (size_t i = 0; i < order.size(); ++i)
    {
        const std::string& pack = mRows[static_cast<size_t>(order[i])].mId.mPackName;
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
    const size_t position = start + static_cast<size_t>(program);
    if (position >= order.size())
        return false;
    return LoadPresetFromIndex(order[position]) == PresetLoadResult::kLoaded;
}

// ---- the preset manager's calls

int64_t PresetBrowserModel::AddOrUpdatePreset(const PresetDataId& id, const std::string& path)
{
    PresetIndexer indexer(mDatabase);
    const int64_t key = indexer.AddOrUpdatePreset(id, path, 0, true);
    mFacets.Invalidate();
    RefreshResults();
    return key;
}

void PresetBrowserModel::SetFavorite(int index, bool favorite)
{
    if (index < 0 || static_cast<size_t>(index) >= mRows.size())
        return;
    PresetResultRow& row = mRows[static_cast<size_t>(index)];
    mDatabase.Execute("UPDATE Preset_Id SET favorite = ? WHERE key_id = ?", {favorite, row.mKey});
    row.mId.mIsFavorite = favorite;
}

bool PresetBrowserModel::PresetNameExists(const std::string& name)
{
    return mDatabase.QueryString("SELECT file_path FROM Preset_Id WHERE name = ?", {name}).value_or("") != "";
}

bool PresetBrowserModel::PackExists(const std::string& name)
{
    return mDatabase.QueryString("SELECT name FROM Packs WHERE name = ?", {name}).value_or("") != "";
}

std::vector<std::string> PresetBrowserModel::FindPresetPaths(const std::string& name, const std::string& bank)
{
    if (bank.empty())
        return mDatabase.QueryStringList(
            "SELECT file_path FROM Preset_Id pi WHERE pi.name = ? AND pi.hide_in_browser = 0 ORDER BY pi.file_path",
            {name});
    return mDatabase.QueryStringList("SELECT pi.file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
                                     "WHERE pi.name = ? AND p.name = ? AND pi.hide_in_browser = 0 ORDER BY pi.file_path",
                                     {name, bank});
}

} // namespace Quarvin::JuceQuarvinLib
