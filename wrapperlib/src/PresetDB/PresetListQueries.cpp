/*
 * Answers a preset list menu's questions with SQL over the preset database, and deletes a single
 * preset. One helper turns the menu's arguments into WHERE text with bound values, and the type,
 * path and id queries put that text behind their own joins, so the same arguments narrow them
 * alike. The path and id lists also share one statement and differ only in what they take from a
 * row. Deletion commits the database change first, then removes the file and has the model reload.
 */
#include "PresetDB/PresetListQueries.h"

#include "PresetDB/Database.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetIndexer.h"
#include "CLog.h"

#include <filesystem>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

// The WHERE text and its values shared by the list menu's queries (aliases pi,
// p and t): bank, factory, type, mode, instrument and the browser's
// instrument variation, when it has one.
struct ListConditions
{
    std::string mWhere;
    std::vector<SqlValue> mValues;

    void Add(const std::string& condition)
    {
        // The first condition opens the clause and later ones extend it: "a" then "b" gives "
        // WHERE a AND b". With no condition the text stays empty and can still be appended to a
        // statement.
        mWhere += (mWhere.empty() ? " WHERE " : " AND ") + condition;
    }
    void Add(const std::string& condition, SqlValue value)
    {
        // Text and value are added in the same step, so the nth value stays the one for the nth
        // question mark.
        Add(condition);
        mValues.push_back(std::move(value));
    }
};

// The text names the aliases p, t and pi, so a statement that uses it has to join Packs and
// Types_V2 to Preset_Id. Names and numbers are bound as values and not written into the text.
ListConditions MakeListConditions(PresetBrowserModel& model, int mode, const std::string& bank, int factory,
                                  const std::string& type, unsigned instrument)
{
    ListConditions conditions;
    if (!bank.empty())
        conditions.Add("p.name = ?", bank);
    // The argument and the column run opposite ways: 0 asks for factory banks, which the column
    // marks with 1. Any value other than 0 or 1 adds no condition.
    if (factory == 0 || factory == 1)
        conditions.Add(factory == 0 ? "p.factory = 1" : "p.factory = 0");
    if (!type.empty())
        conditions.Add("t.name = ?", type);
    if (mode != 2)
        conditions.Add("pi.mode = ?", int64_t(mode));
    if (instrument != 77)
        conditions.Add("pi.instrument_key = ?", int64_t(instrument));
    if (const auto& variation = model.GetScope().mVariationKey)
        conditions.Add("pi.instrument_variation_key_id = ?", *variation);
    return conditions;
}

// The keys and file paths of one bank's presets by lower-case name.
template <typename OnRow>
void ForEachBankPreset(PresetBrowserModel& model, int mode, const std::string& bank, int factory,
                       const std::string& type, unsigned instrument, OnRow&& onRow)
{
    // The inner joins also filter: a preset whose instrument, type, subtype, designer or pack has
    // no row is left out.
    const ListConditions conditions = MakeListConditions(model, mode, bank, factory, type, instrument);
    model.GetDatabase().Execute(
        "SELECT pi.key_id, pi.file_path FROM Preset_Id pi INNER JOIN Instruments i ON i.key_id = pi.instrument_key "
        "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 "
        "INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack" +
            conditions.mWhere + " ORDER BY LOWER(pi.name) ASC",
        conditions.mValues, onRow);
}

} // namespace

std::vector<std::string> GetTypeNames(PresetBrowserModel& model, int mode, const std::string& bank, int factory,
                                      unsigned instrument)
{
    // The type is passed empty because the types are the answer here; a type condition would
    // reduce the list to that one name.
    ListConditions conditions = MakeListConditions(model, mode, bank, factory, {}, instrument);
    // Only the types of presets the browser lists: not those of a pack only auditioned.
    conditions.Add("pi.hide_in_browser = 0");
    std::vector<std::string> names;
    model.GetDatabase().Execute("SELECT DISTINCT(t.name) FROM Types_V2 t INNER JOIN Preset_Id pi ON pi.type_v2 = "
                                "t.key_id INNER JOIN Packs p ON pi.pack = p.key_id" +
                                    std::string(instrument != 77 ? " INNER JOIN Instruments i ON i.key_id = "
                                                                   "pi.instrument_key"
                                                                 : "") +
                                    conditions.mWhere + " ORDER BY LOWER(t.name) ASC",
                                conditions.mValues, [&names](const SqlRow& row) {
                                    if (!row.IsNull(0))
                                        names.push_back(row.String(0));
                                });
    return names;
}

std::vector<std::string> GetBankPresetPaths(PresetBrowserModel& model, int mode, const std::string& bank, int factory,
                                            const std::string& type, unsigned instrument)
{
    std::vector<std::string> paths;
    // Column 1 is the file path. A null path becomes an empty entry instead of being dropped, so
    // the list has one entry for each row.
    ForEachBankPreset(model, mode, bank, factory, type, instrument,
                      [&paths](const SqlRow& row) { paths.push_back(row.IsNull(1) ? "" : row.String(1)); });
    return paths;
}

std::vector<PresetDataId> GetBankPresetQuery(PresetBrowserModel& model, int mode, const std::string& bank,
                                             int factory, const std::string& type, unsigned instrument)
{
    // The keys are gathered first and turned into ids after the statement has finished, so no
    // model lookup runs inside the row callback.
    std::vector<int64_t> keys;
    ForEachBankPreset(model, mode, bank, factory, type, instrument,
                      [&keys](const SqlRow& row) { keys.push_back(row.Integer(0)); });
    std::vector<PresetDataId> ids;
    ids.reserve(keys.size());
    for (int64_t key : keys)
        ids.push_back(model.GetPresetIdByKey(key));
    return ids;
}

bool DeletePresetAtPath(PresetBrowserModel& model, const std::string& path)
{
    if (path.empty())
        return false;
    Database& db = model.GetDatabase();
    // A key of 0 counts as "not listed" and ends the call before either the database or the file
    // is changed.
    const int64_t key = db.QueryInteger("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path});
    if (key == 0)
        return false;
    {
        // The block ends the transaction before the file is touched. An exception in here leaves
        // the function early, so the file is still there.
        TransactionGuard transaction(db);
        PresetIndexer indexer(db);
        indexer.DeletePresetRows({key});
        indexer.RemoveUnusedEntries(false);
        indexer.BumpUpdateCounter();
        transaction.Commit();
    }
    std::error_code error;
    // The overload with an error code reports failure without throwing, and a file that is already
    // gone is no error. By now the rows are deleted, so a failure is logged, the model still
    // reloads and the result is true.
    std::filesystem::remove(path, error);
    if (error)
        CLog::Log("database", CLog::kError, "preset file not removed: ", path, ": ", error.message());
    model.ReloadAfterDatabaseEdit();
    return true;
}

} // namespace Quarvin::JuceQuarvinLib
