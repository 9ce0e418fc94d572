/*
 * Keeps the preset database in step with the preset files on disk. ProcessPresetsFiles walks the
 * bank folders, compares file times with the stored rows, reads new and changed files on a few
 * threads, then writes the lookup rows before the preset rows, which store their keys.
 * AddOrUpdatePreset handles a single preset and creates its lookup rows itself. Both use the same
 * key caches, which must be cleared when lookup rows are deleted. Other methods merge rows of a
 * second installation, drop rows without a file, and repair types and variations.
 */
#include "PresetDB/PresetIndexer.h"

#include "CLog.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetTables.h"
#include "PresetDB/Database.h"
#include "PresetDB/InstrumentCatalogue.h"
#include "SafePath.h"
#include "XMLReader.h"
#include "xml_tools.h"

#include <unordered_map>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <system_error>
#include <thread>

namespace Quarvin::JuceQuarvinLib
{
namespace fs = std::filesystem;

namespace
{
constexpr size_t kReaderThreads = 4;


// Accepts nothing but decimal digits: an empty text, a sign or a blank gives no value, so a caller
// can tell a damaged entry from a real 0. "42" is built as 0 * 10 + 4 = 4, then 4 * 10 + 2 = 42.
std::optional<uint64_t> ParseUnsigned(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

bool IsHiddenFileName(const std::string& name) { return name.size() >= 2 && name[0] == '.'; }

// ".<name>.tmp<pid>-<count>": what a write leaves behind when it is cut off.
bool IsTemporaryFileName(const std::string& name)
{
    // The last ".tmp" counts, as the preset's own name may contain one too. For ".Pad.tmp123-4" it
    // is found at 4, the tail is "123-4", and both sides of the dash are digits, so the name
    // matches. A name whose only ".tmp" is at the start has no middle part and is refused.
    const size_t tmp = name.rfind(".tmp");
    if (name.empty() || name[0] != '.' || tmp == std::string::npos || tmp == 0)
        return false;
    const std::string tail = name.substr(tmp + 4);
    const size_t dash = tail.find('-');
    const auto digits = [](const std::string& text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string::npos && digits(tail.substr(0, dash)) && digits(tail.substr(dash + 1));
}

// Older than any write in progress.
constexpr uint64_t kStaleTemporarySeconds = 3600;

// Compares byte by byte, so only names of equal byte length can match. The cast is needed because
// tolower is undefined for negative values, which a plain char can have for bytes above 127.
bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string LogText(const PresetDataId& id)
{
    return " p : " + id.mName + " pk : " + id.mPackName + " i : " + std::to_string(id.mInstrumentId) +
           " t : " + id.mType + " st : " + id.mSubtype + " m : " + (id.mMode == 0 ? "Single" : "Multi");
}

// Holds the transaction of a run; a new one can follow a commit.
class OptionalTransaction
{
public:
    // With enabled false, Begin and Commit do nothing, so the same code can run inside a
    // transaction that the caller already holds.
    OptionalTransaction(Database& db, bool enabled) : mDb(db), mEnabled(enabled) { Begin(); }
    void Begin()
    {
        if (mEnabled)
            mGuard = std::make_unique<TransactionGuard>(mDb);
    }
    void Commit()
    {
        if (mGuard)
            mGuard->Commit();
        mGuard.reset();
    }

private:
    Database& mDb;
    bool mEnabled;
    std::unique_ptr<TransactionGuard> mGuard;
};
} // namespace

// The identity is moved out only after the parse has succeeded, so id keeps its old content on
// failure. Errors derived from std::exception become a log entry and false, which matters on the
// reader threads, where an escaping exception would end the program.
bool ReadPresetId(const std::string& path, PresetDataId& id)
{
    try
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot open file");
        PresetDataParseHelper helper;
        ReadPresetDataParseHelper(ReadWholeStream(in), helper);
        id = std::move(helper.mId);
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, " [ ReadPresetId ] Invalid preset : could not read data ", path,
                  " with error : ", e.what());
        return false;
    }
}

namespace
{
// A head that stores no variation index (-1) leaves it to the selector's
// value, which only the whole file holds: for an instrument with variations
// it is worked out from there, as loading the preset does.
void WorkOutStoredVariations(const std::string& path, PresetDataId& id)
{
    // Each of the three indices is judged alone: it needs work only when it is -1 and its
    // instrument is in the variation table. The file is opened a second time only if at least one
    // of them does.
    const auto& table = InstrumentVariationTable();
    const bool main = id.mVariationIndex == -1 && table.count(id.mInstrumentId) != 0;
    const bool part1 = id.mInstrumentPart1VariationIdx == -1 && table.count(id.mInstrumentPart1) != 0;
    const bool part2 = id.mInstrumentPart2VariationIdx == -1 && table.count(id.mInstrumentPart2) != 0;
    if (!main && !part1 && !part2)
        return;
    PresetData whole;
    // On failure the indices stay -1, which GetVariationKeyId turns into key 1 for an instrument
    // in its table.
    if (!ReadPresetFile(path, whole, 0))
        return;
    if (main)
    {
        id.mVariationIndex = whole.mId.mVariationIndex;
        id.mMode = whole.mId.mMode;
    }
    if (part1 && UpdateVariationIndexForPart(whole, 1))
        id.mInstrumentPart1VariationIdx = whole.mId.mInstrumentPart1VariationIdx;
    if (part2 && UpdateVariationIndexForPart(whole, 2))
        id.mInstrumentPart2VariationIdx = whole.mId.mInstrumentPart2VariationIdx;
}
} // namespace

// With resolve set, the whole path must exist (fs::canonical); otherwise a missing tail is allowed
// (fs::weakly_canonical). On an error the path comes back unchanged, so the result is not
// canonical in every case.
std::string GetCanonicalPath(const std::string& path, bool resolve)
{
    std::error_code error;
    const fs::path result = resolve ? fs::canonical(path, error) : fs::weakly_canonical(path, error);
    return error ? path : result.string();
}

PresetIndexer::PresetIndexer(Database& db) : mDb(db) {}

// Only the addresses are kept: both flags must outlive the work of this object, and other threads
// may change them while it runs. A null pointer counts as a flag that is not set.
void PresetIndexer::SetFlags(const std::atomic<bool>* databaseChanged, const std::atomic<bool>* stopRequested)
{
    mDatabaseChanged = databaseChanged;
    mStopRequested = stopRequested;
}

void PresetIndexer::ClearCaches()
{
    mKeyCache.clear();
    mVariationCache.clear();
}

// Gives, by stored path, the save time as text and the row key. ProcessPresetsFiles finds changed
// files by the time, updates their rows by the key, and removes entries from this map as it
// matches them.
ExistingPresetRows PresetIndexer::ReadExistingRows()
{
    ExistingPresetRows rows;
    mDb.Execute("SELECT file_path, time_last_save, key_id FROM Preset_Id", {}, [&](const SqlRow& row) {
        rows.emplace(row.String(0), std::make_pair(row.String(1), row.Integer(2)));
    });
    return rows;
}

// ---- lookups

int64_t PresetIndexer::LookupKey(const char* sql, const std::string& name)
{
    // The SQL text is part of the cache key, so the same name in two tables stays apart; the
    // separator keeps statement and name from running together.
    const auto cacheKey = std::make_pair(std::string(sql) + '\x1f' + name, 0);
    if (auto found = mKeyCache.find(cacheKey); found != mKeyCache.end())
        return found->second;
    const int64_t key = mDb.QueryInteger(sql, {name});
    // A missing row is not cached: it may be inserted a moment later, and a remembered 0 would
    // hide it until the caches are cleared.
    if (key != 0)
        mKeyCache.emplace(cacheKey, key);
    return key;
}

// The factory flag is written into the statement instead of being bound, because LookupKey binds
// only the name and caches by statement. A user bank and a factory bank of the same name thus keep
// separate keys.
int64_t PresetIndexer::PackKey(const std::string& name, bool factory)
{
    return factory ? LookupKey("SELECT key_id FROM Packs WHERE name = ? AND factory = 1", name)
                   : LookupKey("SELECT key_id FROM Packs WHERE name = ? AND factory = 0", name);
}

// With create set, a missing row is inserted first, and an empty name gives 0 without a row.
// Without create, an empty name is looked up like any other and can find the row InsertLookupRows
// wrote for it.
int64_t PresetIndexer::DesignerKey(const std::string& name, bool create)
{
    if (create)
    {
        if (name.empty())
            return 0;
        mDb.Execute("INSERT OR IGNORE INTO Sound_Designers (name) VALUES (?)", {name});
    }
    return LookupKey("SELECT key_id FROM Sound_Designers WHERE name = ?", name);
}

int64_t PresetIndexer::TypeKey(const std::string& name, bool create)
{
    if (create)
    {
        if (name.empty())
            return 0;
        mDb.Execute("INSERT OR IGNORE INTO Types_V2 (name) VALUES (?)", {name});
    }
    return LookupKey("SELECT key_id FROM Types_V2 WHERE name = ?", name);
}

int64_t PresetIndexer::LegacyTypeKey(const std::string& name)
{
    return LookupKey("SELECT key_id FROM Types WHERE name = ?", name);
}

// Name and type key together identify a subtype, so the type has to be looked up before. The type
// key fills the number part of the cache key, and the prefix keeps subtypes apart from
// characteristics, which share the map.
int64_t PresetIndexer::SubtypeKey(const std::string& subtype, int64_t typeKey, bool create)
{
    if (create)
        mDb.Execute("INSERT OR IGNORE INTO Subtypes_V2 (name, type_key) VALUES (?, ?)", {subtype, typeKey});
    const auto cacheKey = std::make_pair("subtype\x1f" + subtype, static_cast<int>(typeKey));
    if (auto found = mKeyCache.find(cacheKey); found != mKeyCache.end())
        return found->second;
    const int64_t key = mDb.QueryInteger("SELECT key_id FROM Subtypes_V2 WHERE name = ? AND type_key = ?",
                                         {subtype, typeKey});
    if (key != 0)
        mKeyCache.emplace(cacheKey, key);
    return key;
}

int64_t PresetIndexer::CharacteristicKey(const std::string& name, int64_t typeKey)
{
    const auto cacheKey = std::make_pair("characteristic\x1f" + name, static_cast<int>(typeKey));
    if (auto found = mKeyCache.find(cacheKey); found != mKeyCache.end())
        return found->second;
    const int64_t key =
        mDb.QueryInteger("SELECT key_id FROM Characteristics WHERE name = ? AND type_key = ?", {name, typeKey});
    if (key != 0)
        mKeyCache.emplace(cacheKey, key);
    return key;
}

// Returns the key of the Variations row for an instrument and index. An instrument in the
// variation table takes its name from there, and an index outside its list, such as -1, gives key
// 1. Other instruments use index 0 and the instrument's own name, whatever index is passed. With
// create set, a missing row is inserted and an outdated name is corrected.
int64_t PresetIndexer::GetVariationKeyId(int32_t index, int32_t instrumentId, bool create)
{
    std::string expected = instrumentId >= 0 && instrumentId < kInstrumentCount ? GetInstrumentInfo(instrumentId).mName
                                                                              : std::string();
    const auto& table = GetInstrumentVariationTable();
    if (auto found = table.find(instrumentId); found != table.end())
    {
        if (index < 0 || static_cast<size_t>(index) >= found->second.mNames.size())
            return 1;
        expected = found->second.mNames[static_cast<size_t>(index)];
    }
    else
    {
        index = 0;
    }
    const auto cacheKey = std::make_pair(index, instrumentId);
    // The cache is skipped with create set, because a cached key says nothing about the stored
    // name, which must be compared with the expected one.
    if (!create)
        if (auto cached = mVariationCache.find(cacheKey); cached != mVariationCache.end())
            return cached->second;
    int64_t key = 0;
    std::string stored;
    mDb.Execute("SELECT key_id, name FROM Variations WHERE variation_idx = ? AND instrument_id = ?",
                {index, instrumentId}, [&](const SqlRow& row) {
                    key = row.Integer(0);
                    stored = row.String(1);
                });
    if (create)
    {
        if (key != 0 && stored != expected)
            mDb.Execute("UPDATE Variations SET name = ? WHERE key_id = ?", {expected, key});
        else if (key == 0)
        {
            mDb.Execute("INSERT OR IGNORE INTO Variations (name, variation_idx, instrument_id) VALUES (?, ?, ?)",
                        {expected, index, instrumentId});
            key = mDb.QueryInteger("SELECT key_id FROM Variations WHERE variation_idx = ? AND instrument_id = ?",
                                   {index, instrumentId});
        }
    }
    if (key != 0)
        mVariationCache[cacheKey] = key;
    return key;
}

// ---- lookup rows

void PresetIndexer::InsertInstruments(const std::vector<int32_t>& ids)
{
    for (int32_t id : ids)
    {
        const InstrumentInfo info = GetInstrumentInfo(id);
        mDb.Execute("INSERT OR IGNORE INTO Instruments (key_id, name, version, category_id) VALUES (?, ?, ?, ?)",
                    {id, info.mName, std::to_string(info.mVersion), info.mCategory});
    }
    const auto& table = GetInstrumentVariationTable();
    for (int32_t id : ids)
    {
        const auto found = table.find(id);
        // An instrument outside the table gets one variation, so the loop below runs once with
        // index 0; one with three names gets the indices 0, 1 and 2.
        const size_t count = found == table.end() ? 1 : found->second.mNames.size();
        for (size_t index = 0; index < count; ++index)
            GetVariationKeyId(static_cast<int32_t>(index), id, true);
    }
    // Runs after the instrument rows are in place, otherwise the variations just created would be
    // deleted as orphans.
    mDb.Execute("DELETE FROM Variations WHERE instrument_id NOT IN (SELECT DISTINCT key_id FROM Instruments)");
}

void PresetIndexer::RegisterInstrument(int32_t id)
{
    if (id == 0)
        return;
    const InstrumentInfo info = GetInstrumentInfo(id);
    mDb.Execute("INSERT OR REPLACE INTO Instruments (key_id, name, version, category_id) VALUES (?, ?, ?, ?)",
                {id, info.mName, std::to_string(info.mVersion), info.mCategory});
}

void PresetIndexer::InsertCharacteristics(const std::map<std::string, std::vector<std::string>>& characteristics)
{
    for (const auto& [type, names] : characteristics)
    {
        if (names.empty())
            continue;
        mDb.Execute("INSERT OR IGNORE INTO Characteristics_Types (name) VALUES (?)", {type});
        const int64_t typeKey = LookupKey("SELECT key_id FROM Characteristics_Types WHERE name = ?", type);
        for (const std::string& name : names)
            mDb.Execute("INSERT OR IGNORE INTO Characteristics (name, type_key) VALUES (?, ?)", {name, typeKey});
    }
}

void PresetIndexer::InsertTags(const std::vector<std::string>& tags)
{
    for (const std::string& tag : tags)
        mDb.Execute("INSERT OR IGNORE INTO Tags (name) VALUES (?)", {tag});
}

void PresetIndexer::LinkPresetToTags(const std::vector<std::string>& tags, int64_t key)
{
    const std::set<std::string> wanted(tags.begin(), tags.end());
    std::vector<int64_t> tagKeys;
    for (const std::string& tag : wanted)
    {
        const int64_t tagKey = LookupKey("SELECT key_id FROM Tags WHERE name = ?", tag);
        // The keys are all resolved before a link is changed, so a tag without a row leaves the
        // preset's links as they were.
        if (tagKey == 0)
        {
            CLog::Log(kDatabaseLogCategory, CLog::kError, "LinkPresetToTags: tag without a row: ", tag);
            return;
        }
        tagKeys.push_back(tagKey);
    }
    // Only the difference is written. With 1 and 2 linked and 2 and 3 wanted, 1 is deleted, 3 is
    // inserted and 2 is not touched. An empty tag list removes the links there are.
    std::set<int64_t> linked;
    mDb.Execute("SELECT tag_key FROM Preset_Tags WHERE preset_key = ?", {key},
                [&](const SqlRow& row) { linked.insert(row.Integer(0)); });
    for (int64_t old : linked)
        if (std::find(tagKeys.begin(), tagKeys.end(), old) == tagKeys.end())
            mDb.Execute("DELETE FROM Preset_Tags WHERE preset_key = ? AND tag_key = ?", {key, old});
    for (int64_t tagKey : tagKeys)
        if (!linked.count(tagKey))
            mDb.Execute("INSERT OR IGNORE INTO Preset_Tags (preset_key, tag_key) VALUES (?, ?)", {key, tagKey});
}

void PresetIndexer::LinkPresetToCharacteristics(
    const std::map<std::string, std::vector<std::string>>& characteristics, int64_t key)
{
    if (characteristics.empty())
        return;
    // Wanted characteristic keys, by name and type.
    std::set<int64_t> wanted;
    for (const auto& [type, names] : characteristics)
    {
        const int64_t typeKey = LookupKey("SELECT key_id FROM Characteristics_Types WHERE name = ?", type);
        for (const std::string& name : names)
        {
            const int64_t charKey = CharacteristicKey(name, typeKey);
            // As with tags, one missing row ends the call before a link is changed.
            if (charKey == 0)
            {
                CLog::Log(kDatabaseLogCategory, CLog::kError, "linkPresetToCharacteristics: characteristic without a row: ",
                          name);
                return;
            }
            wanted.insert(charKey);
        }
    }
    std::set<int64_t> linked;
    mDb.Execute("SELECT characteristic_key FROM Preset_Characteristics WHERE preset_key = ?", {key},
                [&](const SqlRow& row) { linked.insert(row.Integer(0)); });
    for (int64_t old : linked)
        if (!wanted.count(old))
            mDb.Execute("DELETE FROM Preset_Characteristics WHERE preset_key = ? AND characteristic_key = ?",
                        {key, old});
    for (int64_t charKey : wanted)
        if (!linked.count(charKey))
            mDb.Execute("INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (?, ?)",
                        {key, charKey});
}

void PresetIndexer::WritePresetMetadata(int64_t key, const std::map<std::string, std::string>& metadata)
{
    // Replaces the whole set: a name that is no longer in the preset would otherwise stay behind.
    mDb.Execute("DELETE FROM Preset_Metadata WHERE preset_key = ?", {key});
    for (const auto& [name, value] : metadata)
        mDb.Execute("INSERT OR REPLACE INTO Preset_Metadata (preset_key, name, value) VALUES (?, ?, ?)",
                    {key, name, value});
}

// Expects the preset row to exist, as the links store its key. Lookup rows are written before the
// links, because both Link methods give up on a name without a row.
void PresetIndexer::WriteLinks(const PresetDataId& id, int64_t key)
{
    // A walk has written every lookup row of its presets before.
    if (!mInWalk)
        InsertCharacteristics(id.mCharacteristics);
    LinkPresetToCharacteristics(id.mCharacteristics, key);
    if (!mInWalk)
        InsertTags(id.mTags);
    LinkPresetToTags(id.mTags, key);
}

// ---- preset rows

int64_t PresetIndexer::UpsertPresetRow(const PresetDataId& id, const std::string& canonicalPath, uint64_t time,
                                       bool hidden, int64_t typeKey, int64_t subtypeKey, int64_t designerKey,
                                       int64_t packKey, int64_t legacyTypeKey)
{
    const int64_t variation = GetVariationKeyId(id.mVariationIndex, id.mInstrumentId, false);
    const int64_t variation1 = GetVariationKeyId(id.mInstrumentPart1VariationIdx, id.mInstrumentPart1, false);
    const int64_t variation2 = GetVariationKeyId(id.mInstrumentPart2VariationIdx, id.mInstrumentPart2, false);
    // The row keeps its key when its file is written again, so the playlist,
    // featured and link rows that point at it stay valid.
    int64_t key = 0;
    // One statement serves both cases: file_path decides between insert and update, and RETURNING
    // gives the key either way. The path must therefore be canonical, or the same file could get a
    // second row. Columns not named here, such as time_last_open, keep their values on an update.
    mDb.Execute(
        "INSERT INTO Preset_Id (name, type, type_v2, subtype_v2, instrument_key, sound_designer, pack, "
        "instrument_variation_key_id, file_path, time_last_save, comment, mode, instrument_key_part1, "
        "instrument_key_part2, instrument_variation_part1_key_id, instrument_variation_part2_key_id, favorite, "
        "hide_in_browser) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(file_path) DO UPDATE SET name = excluded.name, type = excluded.type, "
        "type_v2 = excluded.type_v2, subtype_v2 = excluded.subtype_v2, instrument_key = excluded.instrument_key, "
        "sound_designer = excluded.sound_designer, pack = excluded.pack, "
        "instrument_variation_key_id = excluded.instrument_variation_key_id, "
        "time_last_save = excluded.time_last_save, comment = excluded.comment, mode = excluded.mode, "
        "instrument_key_part1 = excluded.instrument_key_part1, instrument_key_part2 = excluded.instrument_key_part2, "
        "instrument_variation_part1_key_id = excluded.instrument_variation_part1_key_id, "
        "instrument_variation_part2_key_id = excluded.instrument_variation_part2_key_id, "
        "favorite = excluded.favorite, hide_in_browser = excluded.hide_in_browser RETURNING key_id",
        {id.mName, legacyTypeKey, typeKey, subtypeKey, id.mInstrumentId, designerKey, packKey, variation,
         canonicalPath, std::to_string(time), id.mComment, id.mMode, id.mInstrumentPart1, id.mInstrumentPart2,
         variation1, variation2, id.mIsFavorite, hidden},
        [&](const SqlRow& row) { key = row.Integer(0); });
    if (key != 0)
        WritePresetMetadata(key, id.mMetadata);
    return key;
}

// Writes the row of a newly found file. Bank, designer, type and subtype keys are only read, so
// InsertLookupRows must have run for this identity. A caller that holds a transaction passes
// ownTransaction as false, and pathIsCanonical saves resolving the path again. Returns the key, or
// -1 after a logged failure.
int64_t PresetIndexer::AddPresetFromFile(const PresetDataId& id, const std::string& path, uint64_t time,
                                         bool ownTransaction, bool hidden, bool pathIsCanonical)
{
    std::unique_ptr<TransactionGuard> transaction;
    if (ownTransaction)
        transaction = std::make_unique<TransactionGuard>(mDb);
    // 0 stands for an unknown time: the file's own time is used, or the present time if that
    // cannot be read.
    if (time == 0)
        time = FileModificationSeconds(path).value_or(GetCurrentTimeInSeconds());
    try
    {
        const int64_t packKey = PackKey(id.mPackName, id.mIsFactory);
        const int64_t designerKey = DesignerKey(id.mSoundDesigner, false);
        const int64_t legacyTypeKey = LegacyTypeKey(id.mLegacyType);
        const int64_t typeKey = TypeKey(id.mType, false);
        const int64_t subtypeKey = SubtypeKey(id.mSubtype, typeKey, false);
        const int64_t key = UpsertPresetRow(id, pathIsCanonical ? path : GetCanonicalPath(path, true), time, hidden,
                                            typeKey, subtypeKey, designerKey, packKey, legacyTypeKey);
        if (key == 0)
            throw std::runtime_error("no row written");
        WriteLinks(id, key);
        if (transaction)
            transaction->Commit();
        return key;
    }
    catch (const std::exception&)
    {
        CLog::Log(kDatabaseLogCategory, CLog::kError, "Error on addPresetFromFile ", LogText(id));
        return -1;
    }
}

// Writes one preset together with the lookup rows it needs, so it works without a walk before it.
// Unlike AddPresetFromFile it lets exceptions through to the caller, and it returns 0 when no row
// was written.
int64_t PresetIndexer::AddOrUpdatePreset(const PresetDataId& id, const std::string& path, uint64_t time,
                                         bool ownTransaction)
{
    std::unique_ptr<TransactionGuard> transaction;
    if (ownTransaction)
        transaction = std::make_unique<TransactionGuard>(mDb);
    if (time == 0)
        time = FileModificationSeconds(path).value_or(GetCurrentTimeInSeconds());
    RegisterInstrument(id.mInstrumentId);
    RegisterInstrument(id.mInstrumentPart1);
    RegisterInstrument(id.mInstrumentPart2);
    for (int32_t instrument : {id.mInstrumentId, id.mInstrumentPart1, id.mInstrumentPart2})
        GetVariationKeyId(0, instrument, true);
    int64_t packKey = 0;
    if (!id.mPackName.empty())
    {
        mDb.Execute("INSERT OR IGNORE INTO Packs (name, factory) VALUES (?, ?)", {id.mPackName, id.mIsFactory});
        packKey = PackKey(id.mPackName, id.mIsFactory);
    }
    const int64_t designerKey = DesignerKey(id.mSoundDesigner, true);
    const int64_t typeKey = TypeKey(id.mType, true);
    // Without a type a subtype has nothing to belong to: both keys are then 0, and
    // RepairPresetsWithoutType will pick the row up.
    const int64_t subtypeKey = id.mType.empty() ? 0 : SubtypeKey(id.mSubtype, typeKey, true);
    // Looked up under the canonical path, as rows are stored.
    const std::string canonical = GetCanonicalPath(path, true);
    // The playlist flag decides only for a new preset. If the path has a row, its stored value
    // wins, so saving again neither brings a hidden preset back into the browser nor hides a shown
    // one.
    bool hidden = id.mPlaylistPreset != 0;
    mDb.Execute("SELECT hide_in_browser FROM Preset_Id WHERE file_path = ?", {canonical},
                [&](const SqlRow& row) { hidden = row.Text(0) != "0"; });
    const int64_t key =
        UpsertPresetRow(id, canonical, time, hidden, typeKey, subtypeKey, designerKey, packKey, 0);
    if (key != 0)
        WriteLinks(id, key);
    if (transaction)
        transaction->Commit();
    return key;
}

// Refreshes an existing row, found by its key and not by its path. The new time goes in with the
// rest, so the next walk sees the file as unchanged. Lookup keys are only read and their rows must
// exist. A failure is logged but not reported to the caller.
void PresetIndexer::UpdatePresetFromFile(const PresetDataId& id, int64_t key, uint64_t time, bool hidden)
{
    try
    {
        const int64_t packKey = PackKey(id.mPackName, id.mIsFactory);
        const int64_t designerKey = DesignerKey(id.mSoundDesigner, false);
        const int64_t typeKey = TypeKey(id.mType, false);
        const int64_t subtypeKey = SubtypeKey(id.mSubtype, typeKey, false);
        const int64_t variation = GetVariationKeyId(id.mVariationIndex, id.mInstrumentId, false);
        const int64_t variation1 = GetVariationKeyId(id.mInstrumentPart1VariationIdx, id.mInstrumentPart1, false);
        const int64_t variation2 = GetVariationKeyId(id.mInstrumentPart2VariationIdx, id.mInstrumentPart2, false);
        mDb.Execute("UPDATE Preset_Id SET time_last_save = ?, sound_designer = ?, favorite = ?, comment = ?, "
                    "type_v2 = ?, subtype_v2 = ?, pack = ?, instrument_variation_key_id = ?, mode = ?, "
                    "instrument_key = ?, instrument_key_part1 = ?, instrument_key_part2 = ?, "
                    "instrument_variation_part1_key_id = ?, instrument_variation_part2_key_id = ?, "
                    "hide_in_browser = ? WHERE key_id = ?",
                    {std::to_string(time), designerKey, id.mIsFavorite, id.mComment, typeKey, subtypeKey, packKey,
                     variation, id.mMode, id.mInstrumentId, id.mInstrumentPart1, id.mInstrumentPart2, variation1,
                     variation2, hidden, key});
        WritePresetMetadata(key, id.mMetadata);
        WriteLinks(id, key);
    }
    catch (const std::exception&)
    {
        CLog::Log(kDatabaseLogCategory, CLog::kError, "Error on updatePresetFromFile ", LogText(id));
    }
}

// Gathers the names of a whole batch in sets, so a name shared by hundreds of presets costs one
// insert. The pointers must not be null and must stay valid during the call.
void PresetIndexer::InsertLookupRows(const std::vector<const PresetDataId*>& ids)
{
    std::set<int32_t> instruments;
    // A user bank may share a factory bank's name: each gets its own row.
    std::set<std::pair<std::string, bool>> packs;
    std::set<std::string> types, legacyTypes, designers, tags;
    std::set<std::pair<std::string, std::string>> subtypes;
    std::map<std::string, std::vector<std::string>> characteristics;
    for (const PresetDataId* read : ids)
    {
        const PresetDataId& id = *read;
        instruments.insert(id.mInstrumentId);
        packs.emplace(id.mPackName, id.mIsFactory);
        types.insert(id.mType);
        legacyTypes.insert(id.mLegacyType);
        subtypes.emplace(id.mSubtype, id.mType);
        designers.insert(id.mSoundDesigner);
        // Every name of every preset: the walk's links rely on these rows.
        for (const auto& [type, names] : id.mCharacteristics)
        {
            auto& known = characteristics[type];
            for (const std::string& name : names)
                if (std::find(known.begin(), known.end(), name) == known.end())
                    known.push_back(name);
        }
        tags.insert(id.mTags.begin(), id.mTags.end());
    }
    InsertInstruments(std::vector<int32_t>(instruments.begin(), instruments.end()));
    for (const std::string& type : types)
        mDb.Execute("INSERT OR IGNORE INTO Types_V2 (name) VALUES (?)", {type});
    for (const std::string& type : legacyTypes)
        mDb.Execute("INSERT OR IGNORE INTO Types (name) VALUES (?)", {type});
    // Comes after the types, because TypeKey only reads here and the subtype row stores the key it
    // returns.
    for (const auto& [subtype, type] : subtypes)
        mDb.Execute("INSERT OR IGNORE INTO Subtypes_V2 (name, type_key) VALUES (?, ?)",
                    {subtype, TypeKey(type, false)});
    for (const std::string& designer : designers)
        mDb.Execute("INSERT OR IGNORE INTO Sound_Designers (name) VALUES (?)", {designer});
    for (const auto& [pack, factory] : packs)
        mDb.Execute("INSERT OR IGNORE INTO Packs (name, factory) VALUES (?, ?)", {pack, factory});
    InsertCharacteristics(characteristics);
    InsertTags(std::vector<std::string>(tags.begin(), tags.end()));
}

// ---- population

bool PresetIndexer::ProcessPresetsFiles(const std::string& root, bool doNotWait, ExistingPresetRows& existing,
                                        const std::string& bankFilter, bool useTransactions, bool hidden)
{
    // A missing root, a stop request before the scan and a scan that finds nothing new or changed
    // all give false.
    std::error_code error;
    if (!fs::is_directory(root, error))
    {
        CLog::Log("preset", CLog::kError, " [ processPresetsFiles ] [DIR NOT FOUND] Cannot process presets ", root);
        return false;
    }
    // Waits for the change flag to be cleared, looking every 50 ms. A stop request ends the wait
    // too, or shutting down could hang here; the check below then leaves.
    if (!doNotWait)
        while (mDatabaseChanged && mDatabaseChanged->load() && !(mStopRequested && mStopRequested->load()))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (mStopRequested && mStopRequested->load())
        return false;

    std::vector<WorkItem> changed;
    std::vector<WorkItem> added;
    // Links are followed only while they stay below the root: a linked bank
    // folder must not bring files from elsewhere into the list.
    const fs::path rootPath(root);
    const auto staysInRoot = [&rootPath](const fs::path& path) {
        return Quarvin::ResolveUnder(rootPath, path.lexically_relative(rootPath)).has_value();
    };
    // An error while listing ends the list early instead of throwing, so an unreadable folder
    // counts as empty. Linked folders are taken only when they stay below the root.
    const auto subfolders = [&staysInRoot](const fs::path& folder) {
        std::vector<fs::path> result;
        std::error_code listError;
        for (fs::directory_iterator it(folder, listError), end; !listError && it != end; it.increment(listError))
        {
            std::error_code typeError;
            if (it->is_directory(typeError) && (!it->is_symlink(typeError) || staysInRoot(it->path())))
                result.push_back(it->path());
        }
        return result;
    };
    // Presets are expected exactly two folders below the root: in root/A/B/x, B is the bank name
    // that the filter compares. Files higher up or deeper down are not visited.
    for (const fs::path& level1 : subfolders(root))
    {
        for (const fs::path& level2 : subfolders(level1))
        {
            const std::string bank = level2.filename().string();
            if (!bankFilter.empty() && !EqualsIgnoringCase(bank, bankFilter))
                continue;
            const std::string folderPath = GetCanonicalPath(level2.string(), true);
            std::error_code listError;
            for (fs::directory_iterator it(level2, listError), end; !listError && it != end;
                 it.increment(listError))
            {
                std::error_code typeError;
                if (!it->is_regular_file(typeError))
                    continue;
                const std::string fileName = it->path().filename().string();
                if (IsHiddenFileName(fileName))
                {
                    const auto age = FileModificationSeconds(it->path().string());
                    const auto now = static_cast<uint64_t>(std::time(nullptr));
                    // age holds the time of the last change, not a duration. A temporary file
                    // changed at 10000 is removed when now is 13601, since 13600 < 13601, but
                    // stays when now is 13600. Other hidden files are just skipped.
                    if (IsTemporaryFileName(fileName) && !it->is_symlink(typeError) && age &&
                        *age + kStaleTemporarySeconds < now)
                        fs::remove(it->path(), typeError);
                    continue;
                }
                // Stored paths are canonical: the folder is resolved once,
                // a file only when it is a link itself.
                std::string path = folderPath + "/" + fileName;
                if (it->is_symlink(typeError))
                {
                    if (!staysInRoot(it->path()))
                        continue;
                    path = GetCanonicalPath(path, true);
                }
                // A file another instance renames away meanwhile waits for the next run.
                const auto time = FileModificationSeconds(path);
                if (!time)
                {
                    CLog::Log("preset", CLog::kWarning, " [ processPresetsFiles ] ", "skipped a file that went away: ",
                              path);
                    continue;
                }
                const auto found = existing.find(path);
                if (found != existing.end())
                {
                    const auto stored = ParseUnsigned(found->second.first);
                    if (!stored)
                        continue;
                    // Any difference counts, not only a later time, so an older file copied over a
                    // newer one is read again.
                    if (*stored != *time)
                        changed.push_back({PresetDataId(), path, found->second.second, *time, false});
                    // The row has met its file and leaves the caller's map, whether or not the
                    // file has changed.
                    existing.erase(found);
                }
                else
                {
                    added.push_back({PresetDataId(), path, 0, *time, false});
                }
            }
        }
    }
    if (changed.empty() && added.empty())
        return false;

    // Reading the identities is the costly part of a first run: a few
    // threads share it; the database is written from this thread only.
    const auto readItems = [](std::vector<WorkItem>& items, bool isNew) {
        // Below 64 files one thread does the work alone. hardware_concurrency may return 0 when
        // the number is unknown; the clamp turns that into 1 and caps the rest at kReaderThreads.
        const size_t threads =
            items.size() < 64 ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kReaderThreads);
        // Each thread steps through the items from its own start: with 4 threads, thread 1 reads
        // items 1, 5, 9 and so on. No item is touched by two threads and the vector does not grow,
        // so the items need no lock.
        const auto work = [&items, isNew, threads](size_t first) {
            for (size_t i = first; i < items.size(); i += threads)
            {
                WorkItem& item = items[i];
                item.mRead = ReadPresetId(item.mPath, item.mId);
                if (item.mRead)
                    WorkOutStoredVariations(item.mPath, item.mId);
                if (isNew && item.mRead && item.mId.mSoundDesigner.empty())
                    item.mId.mSoundDesigner = fs::path(item.mPath).filename().string();
                // A preset without a name inside shows its file's.
                if (item.mRead && item.mId.mName.empty())
                    item.mId.mName = fs::path(item.mPath).stem().string();
            }
        };
        std::vector<std::thread> helpers;
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work, t);
        // Share 0 runs on the calling thread; the joins below make sure that the items are
        // complete before the database step uses them.
        work(0);
        for (std::thread& helper : helpers)
            helper.join();
    };
    readItems(changed, false);
    readItems(added, true);

    // Keys kept from earlier calls may belong to rows that are gone by now.
    ClearCaches();
    OptionalTransaction transaction(mDb, useTransactions);
    {
        // The pointers lead into changed and added, which must not be resized while ids is in use.
        // Unread items are left out, as their identities hold nothing to store.
        std::vector<const PresetDataId*> ids;
        for (const auto* items : {&changed, &added})
            for (const WorkItem& item : *items)
                if (item.mRead)
                    ids.push_back(&item.mId);
        InsertLookupRows(ids);
    }
    transaction.Commit();

    transaction.Begin();
    mInWalk = true;
    // Resets the flag on the way out, even after an exception. If it stayed set, WriteLinks would
    // skip the lookup rows of later single presets, and links to new names would fail.
    struct WalkEnd
    {
        bool& mFlag;
        ~WalkEnd() { mFlag = false; }
    } walkEnd{mInWalk};
    int count = 0;
    const auto afterItem = [&] {
        // Counts handled files and commits after each full batch, so a walk that is cut off keeps
        // the batches already committed. With useTransactions false both calls do nothing.
        if (++count % kPresetsPerCommit == 0)
        {
            transaction.Commit();
            transaction.Begin();
        }
    };
    // Shutting down ends the walk after the presets written so far.
    const auto stopping = [this] { return mStopRequested && mStopRequested->load(); };
    // A file that cannot be read or is not a preset gets no row: a changed
    // one keeps its row as it was (its old time, so the next run reads it
    // again), a new one is left out until it can be read.
    bool written = false;
    for (const WorkItem& item : changed)
    {
        if (stopping())
            break;
        if (!item.mRead)
        {
            CLog::Log("preset", CLog::kWarning, " [ processPresetsFiles ] ", "kept the row of an unreadable file: ",
                      item.mPath);
            continue;
        }
        UpdatePresetFromFile(item.mId, item.mKey, item.mTime, hidden);
        written = true;
        afterItem();
    }
    for (const WorkItem& item : added)
    {
        if (stopping())
            break;
        if (!item.mRead)
            continue;
        // The call stands to the left of || so that it runs for each item; the other way round,
        // the first success would stop all further inserts. A failure gives -1, hence the test for
        // > 0.
        written = AddPresetFromFile(item.mId, item.mPath, item.mTime, false, hidden, true) > 0 || written;
        afterItem();
    }
    // Also reached after a stop, so the rows written so far are kept and the next walk takes up
    // the rest.
    transaction.Commit();
    ClearCaches();
    return written;
}

// ---- maintenance

void PresetIndexer::DeletePresetRows(const std::vector<int64_t>& keys)
{
    // Rows that point at a preset go before the preset itself. No transaction is opened here, so
    // callers hold one to delete a preset completely or not at all.
    for (int64_t key : keys)
    {
        mDb.Execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {key});
        mDb.Execute("DELETE FROM Preset_Tags WHERE preset_key = ?", {key});
        mDb.Execute("DELETE FROM Preset_Metadata WHERE preset_key = ?", {key});
        mDb.Execute("DELETE FROM Preset_Playlists WHERE preset_key = ?", {key});
        mDb.Execute("DELETE FROM Featured WHERE preset_key = ?", {key});
        mDb.Execute("DELETE FROM Preset_Id WHERE key_id = ?", {key});
    }
}

// Folds rows from another installation's preset folder into the rows of the same files under the
// own roots. A copy passes its favourite mark, a later open time and its playlist places to the
// own row and is then deleted. A foreign row without an own counterpart stays. Returns the number
// of rows removed.
int PresetIndexer::MergeOtherInstallCopies(const std::vector<std::string>& ownRoots)
{
    struct Root
    {
        std::string mPath; // canonical, without trailing separator
        std::string mTail; // "/<parent name>/<name>/"
    };
    std::vector<Root> roots;
    for (const std::string& folder : ownRoots)
    {
        const fs::path root = fs::path(GetCanonicalPath(folder, true)).lexically_normal();
        const std::string name = root.filename().string();
        const std::string parent = root.parent_path().filename().string();
        if (name.empty() || parent.empty())
            continue;
        // For the root /data/Synth/Presets the tail is /Synth/Presets/. A row
        // /old/Synth/Presets/A/B/Pad then gives the relative part A/B/Pad and is looked for as
        // /data/Synth/Presets/A/B/Pad.
        roots.push_back({root.string(), "/" + parent + "/" + name + "/"});
    }
    if (roots.empty())
        return 0;
    const auto underOwnRoot = [&](const std::string& path) {
        // The separator after the root is checked as well, so /data/Presets2 is not taken to lie
        // below /data/Presets.
        for (const Root& root : roots)
            if (path.size() > root.mPath.size() && path.compare(0, root.mPath.size(), root.mPath) == 0 &&
                path[root.mPath.size()] == '/')
                return true;
        return false;
    };
    std::vector<std::pair<int64_t, std::string>> rows;
    mDb.Execute("SELECT key_id, file_path FROM Preset_Id", {},
                [&](const SqlRow& row) { rows.emplace_back(row.Integer(0), row.String(1)); });
    std::unordered_map<std::string, int64_t> keyOfPath;
    for (const auto& [key, path] : rows)
        keyOfPath.emplace(path, key);
    std::vector<std::pair<int64_t, int64_t>> merges; // (copy, own)
    for (const auto& [key, path] : rows)
    {
        if (underOwnRoot(path))
            continue;
        for (const Root& root : roots)
        {
            // The last occurrence: the copy's own root is nearest the file.
            const size_t at = path.rfind(root.mTail);
            if (at == std::string::npos)
                continue;
            const std::string relative = path.substr(at + root.mTail.size());
            // Only plain relative paths name the same file under the own root.
            if (!Quarvin::ResolveUnder(root.mPath, relative))
                continue;
            const auto found = keyOfPath.find(root.mPath + "/" + relative);
            const int64_t own = found == keyOfPath.end() ? 0 : found->second;
            if (own != 0 && own != key)
            {
                merges.emplace_back(key, own);
                break;
            }
        }
    }
    if (merges.empty())
        return 0;
    TransactionGuard transaction(mDb);
    for (const auto& [copy, own] : merges)
    {
        // The mark is only added: an own favourite stays one even when the copy is not.
        mDb.Execute("UPDATE Preset_Id SET favorite = 1 WHERE key_id = ? AND EXISTS (SELECT 1 FROM Preset_Id WHERE "
                    "key_id = ? AND favorite != 0)",
                    {own, copy});
        // Keeps the later of the two times. The cast compares them as numbers, because as text "9"
        // would count as later than "10".
        mDb.Execute("UPDATE Preset_Id SET time_last_open = (SELECT time_last_open FROM Preset_Id WHERE key_id = ?) "
                    "WHERE key_id = ? AND CAST(time_last_open AS INTEGER) < (SELECT CAST(time_last_open AS INTEGER) "
                    "FROM Preset_Id WHERE key_id = ?)",
                    {copy, own, copy});
        // Must come before DeletePresetRows, which deletes the playlist rows that still point at
        // the copy.
        mDb.Execute("UPDATE Preset_Playlists SET preset_key = ? WHERE preset_key = ?", {own, copy});
    }
    std::vector<int64_t> copies;
    for (const auto& merge : merges)
        copies.push_back(merge.first);
    DeletePresetRows(copies);
    transaction.Commit();
    RemoveUnusedEntries(true);
    BumpUpdateCounter();
    return static_cast<int>(copies.size());
}

// Deletes lookup rows that nothing refers to any more, then clears the caches, which may still
// hold their keys. With useTransaction false it runs inside the caller's transaction.
void PresetIndexer::RemoveUnusedEntries(bool useTransaction)
{
    OptionalTransaction transaction(mDb, useTransaction);
    mDb.Execute("DELETE FROM Packs WHERE key_id NOT IN (SELECT DISTINCT pack FROM Preset_Id) AND name != 'User'");
    mDb.Execute("DELETE FROM Types WHERE key_id NOT IN (SELECT DISTINCT type FROM Preset_Id)");
    mDb.Execute("DELETE FROM Types_V2 WHERE key_id NOT IN (SELECT DISTINCT type_v2 FROM Preset_Id)");
    mDb.Execute("DELETE FROM Subtypes_V2 WHERE key_id NOT IN (SELECT DISTINCT subtype_v2 FROM Preset_Id)");
    mDb.Execute("DELETE FROM Sound_Designers WHERE key_id NOT IN (SELECT DISTINCT sound_designer FROM Preset_Id)");
    mDb.Execute("DELETE FROM Characteristics WHERE key_id NOT IN (SELECT DISTINCT characteristic_key FROM "
                "Preset_Characteristics)");
    // Comes after the characteristics: a type is unused only once its last characteristic is gone,
    // so the reverse order would leave it until the next run.
    mDb.Execute("DELETE FROM Characteristics_Types WHERE key_id NOT IN (SELECT DISTINCT type_key FROM "
                "Characteristics)");
    mDb.Execute("DELETE FROM Tags WHERE key_id NOT IN (SELECT DISTINCT tag_key FROM Preset_Tags)");
    transaction.Commit();
    ClearCaches();
}

// The condition is put into the SQL as it is, so it must be a complete expression and may use the
// aliases pi and p. The inner join leaves out presets whose bank has no row.
void PresetIndexer::RemoveMissingPresets(const std::string& instrumentCondition)
{
    std::vector<std::pair<int64_t, std::string>> rows;
    mDb.Execute("SELECT pi.key_id, pi.file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE " +
                    instrumentCondition + " ORDER BY pi.file_path",
                {}, [&](const SqlRow& row) { rows.emplace_back(row.Integer(0), row.String(1)); });
    std::vector<int64_t> gone;
    for (const auto& [key, path] : rows)
    {
        std::error_code error;
        const bool exists = fs::exists(path, error);
        // A file that cannot be checked, for instance for lack of permission, is not the same as a
        // missing one. Throwing here, before the first delete, keeps the rows instead of losing
        // marks and playlists to a passing error.
        if (error && error != std::errc::no_such_file_or_directory)
            throw fs::filesystem_error("cannot read the status", path, error);
        if (!exists)
            gone.push_back(key);
    }
    if (!gone.empty())
    {
        TransactionGuard transaction(mDb);
        DeletePresetRows(gone);
        transaction.Commit();
    }
    RemoveUnusedEntries(true);
    BumpUpdateCounter();
}

int PresetIndexer::SetStatus(const std::string& name, const std::string& value)
{
    return mDb.Execute("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?, ?, ?)",
                       {name, value, std::to_string(GetCurrentTimeInSeconds())});
}

// Value and timestamp are cleared first, so a name without an entry leaves them empty and 0
// instead of keeping the caller's old values. The result code tells only how the statement went.
int PresetIndexer::GetStatus(const std::string& name, std::string& value, uint64_t& timestamp)
{
    value.clear();
    timestamp = 0;
    return mDb.Execute("SELECT value, timestamp FROM Status WHERE name = ?", {name}, [&](const SqlRow& row) {
        value = row.String(0);
        timestamp = ParseUnsigned(row.Text(1)).value_or(0);
    });
}

void PresetIndexer::BumpUpdateCounter()
{
    std::string value;
    uint64_t timestamp = 0;
    if (GetStatus("UpdateCounter", value, timestamp) == kSqlOk)
    {
        // The first call finds no entry and writes "0"; after that "0" becomes "1" and "41"
        // becomes "42". A text that is no number starts again at "0".
        const auto number = ParseUnsigned(value);
        SetStatus("UpdateCounter", value.empty() || !number ? "0" : std::to_string(*number + 1));
    }
    if (mDb.IsLoaded())
        mDb.Checkpoint(0);
}

// ---- variations, repair and descriptions

int PresetIndexer::CheckVariationsOnDB()
{
    // Goes through the known instrument ids with create set, which adds missing variations and
    // corrects outdated names.
    const auto& table = GetInstrumentVariationTable();
    TransactionGuard transaction(mDb);
    for (int32_t id = 0; id < kInstrumentCount; ++id)
    {
        const auto found = table.find(id);
        if (found == table.end())
            GetVariationKeyId(0, id, true);
        else
            for (size_t index = 0; index < found->second.mNames.size(); ++index)
                GetVariationKeyId(static_cast<int32_t>(index), id, true);
    }
    const int code =
        mDb.Execute("DELETE FROM Variations WHERE instrument_id NOT IN (SELECT DISTINCT key_id FROM Instruments)");
    transaction.Commit();
    // The loop cached keys of variations that the clean-up may have deleted again.
    mVariationCache.clear();
    return code;
}

void PresetIndexer::RefreshDefaultVariations()
{
    for (const auto& [instrument, variations] : GetInstrumentVariationTable())
    {
        // Key 1 is the column's default; it is a real choice only when it is
        // a variation of the preset's own instrument.
        const std::vector<std::string> paths = mDb.QueryStringList(
            "SELECT file_path FROM Preset_Id WHERE instrument_key = ? AND instrument_variation_key_id = 1 AND NOT "
            "EXISTS (SELECT 1 FROM Variations WHERE key_id = 1 AND instrument_id = ?)",
            {instrument, instrument});
        if (paths.empty())
            continue;
        TransactionGuard transaction(mDb);
        for (const std::string& path : paths)
        {
            // A stop leaves the loop but not the commit, so the variations already worked out are
            // kept.
            if (mStopRequested && mStopRequested->load())
                break;
            UpdatePresetVariation(path);
        }
        transaction.Commit();
    }
}

// The path must be the text stored in file_path, as it both opens the file and finds the row. An
// unreadable file leaves the row as it is.
void PresetIndexer::UpdatePresetVariation(const std::string& path)
{
    PresetData preset;
    if (!ReadPresetFile(path, preset, 0))
        return;
    // Worked out again from the selector value, whatever the file says.
    DeriveVariationIndex(preset);
    const PresetDataId& id = preset.mId;
    const int64_t key = GetVariationKeyId(id.mVariationIndex, id.mInstrumentId, false);
    mDb.Execute("UPDATE Preset_Id SET instrument_variation_key_id = ? WHERE file_path = ?", {key, path});
    if (id.mInstrumentId == 7)
        mDb.Execute("UPDATE Preset_Id SET mode = ? WHERE file_path = ?", {id.mMode != 0 ? 1 : 0, path});
}

// Reads the files of presets whose type or subtype key is 0 again and refreshes their rows. The
// lookup rows go first in their own transaction, as in ProcessPresetsFiles, because
// UpdatePresetFromFile relies on their keys.
void PresetIndexer::RepairPresetsWithoutType()
{
    struct Repair
    {
        int64_t mKey = 0;
        std::string mPath;
        // Carried along because UpdatePresetFromFile writes hide_in_browser each time, and the
        // repair must not change it.
        bool mHidden = false;
        PresetDataId mId;
        bool mRead = false;
    };
    std::vector<Repair> repairs;
    mDb.Execute("SELECT pi.key_id, pi.file_path, pi.hide_in_browser FROM Preset_Id pi WHERE (pi.type_v2 = 0 OR "
                "pi.subtype_v2 = 0)",
                {}, [&](const SqlRow& row) {
                    repairs.push_back({row.Integer(0), row.String(1), row.Integer(2) != 0, PresetDataId(), false});
                });
    if (repairs.empty())
        return;
    std::vector<const PresetDataId*> read;
    // The list is complete by now: the pointers collected here lead into it and would dangle if it
    // grew.
    for (Repair& repair : repairs)
    {
        repair.mRead = ReadPresetId(repair.mPath, repair.mId);
        if (repair.mRead)
            read.push_back(&repair.mId);
    }
    ClearCaches();
    {
        TransactionGuard transaction(mDb);
        InsertLookupRows(read);
        transaction.Commit();
    }
    auto transaction = std::make_unique<TransactionGuard>(mDb);
    int count = 0;
    for (const Repair& repair : repairs)
    {
        // A file that went away or no longer reads keeps its row as it is.
        const auto time = FileModificationSeconds(repair.mPath);
        if (!repair.mRead || !time)
            continue;
        UpdatePresetFromFile(repair.mId, repair.mKey, *time, repair.mHidden);
        if (++count % kPresetsPerRepairCommit == 0)
        {
            transaction->Commit();
            transaction = std::make_unique<TransactionGuard>(mDb);
        }
    }
    transaction->Commit();
    ClearCaches();
}

// Loads description texts from an XML file. A missing file, or one without a root node, leaves the
// rows as they are. Reading the same file again adds no duplicates: an entry with the same table
// and name gets its text replaced.
void PresetIndexer::ReadDescriptions(const std::string& file)
{
    std::error_code error;
    if (file.empty() || !fs::exists(file, error))
        return;
    XMLReader reader(file);
    if (!reader.IsOpen() || reader.GetRootNode() == nullptr)
        return;
    {
        TransactionGuard transaction(mDb);
        for (const xml_tools::Node* item = reader.GetRootNode()->first_node("item"); item != nullptr;
             item = item->next_sibling("item"))
        {
            const std::string table = xml_tools::GetRequiredChildValue(item, "table_display_name");
            const std::string name = xml_tools::GetRequiredChildValue(item, "name");
            const std::string description = xml_tools::GetRequiredChildValue(item, "description");
            mDb.Execute("INSERT INTO Descriptions (table_display_name, name, description) VALUES (?, ?, ?) ON "
                        "CONFLICT(table_display_name, name) DO UPDATE SET description = excluded.description",
                        {table, name, description});
        }
        transaction.Commit();
    }
    // Fails on the unique name, and is logged, when "Lead" exists already.
    mDb.Execute("UPDATE Types_V2 SET name = ? WHERE name = ?", {"Lead", "Synth Lead"});
    // The rename changes which name a type key belongs to, so keys cached by name are out of date.
    ClearCaches();
}

} // namespace Quarvin::JuceQuarvinLib
