#include "PresetDB/PresetListQueries.h"

#include "PresetDB/Database.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetIndexer.h"
#include "CLog.h"

#include <filesystem>

namespace Quarvin::JuceQuarvinLib
{

std::vector<std::string> GetTypeNames(PresetBrowserModel& model, int mode, const std::string& bank, int factory,
                                      unsigned instrument)
{
    std::string sql = "SELECT DISTINCT(t.name) FROM Types_V2 t INNER JOIN Preset_Id pi ON pi.type_v2 = t.key_id "
                      "INNER JOIN Packs p ON pi.pack = p.key_id";
    std::vector<SqlValue> values;
    std::string where;
    const auto add = [&where](const std::string& condition) { where += (where.empty() ? " WHERE " : " AND ") + condition; };
    if (!bank.empty())
    {
        add("p.name = ?");
        values.emplace_back(bank);
    }
    if (factory == 0 || factory == 1)
        add(factory == 0 ? "p.factory = 1" : "p.factory = 0");
    if (mode != 2)
    {
        add("pi.mode = ?");
        values.emplace_back(int64_t(mode));
    }
    if (instrument != 77)
    {
        add("pi.instrument_key = ?");
        values.emplace_back(int64_t(instrument));
    }
    sql += where + " ORDER BY LOWER(t.name) ASC";
    std::vector<std::string> names;
    model.GetDatabase().Execute(sql, values, [&names](const SqlRow& row) {
        if (!row.IsNull(0))
            names.push_back(row.String(0));
    });
    return names;
}

bool DeletePresetAtPath(PresetBrowserModel& model, const std::string& path)
{
    if (path.empty())
        return false;
    Database& db = model.GetDatabase();
    const int64_t key = db.QueryInteger("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path});
    if (key == 0)
        return false;
    {
        TransactionGuard transaction(db);
        PresetIndexer indexer(db);
        indexer.DeletePresetRows({key});
        indexer.RemoveUnusedEntries(false);
        indexer.BumpUpdateCounter();
        transaction.Commit();
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error)
        CLog::Log("database", CLog::kError, "preset file not removed: ", path, ": ", error.message());
    model.ReloadAfterDatabaseEdit();
    return true;
}

} // namespace Quarvin::JuceQuarvinLib
