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

std::vector<BankPreset> GetBankPresets(PresetBrowserModel& model, int mode, const std::string& bank, int factory,
                                       const std::string& type, unsigned instrument)
{
    std::string where;
    std::vector<SqlValue> values;
    const auto add = [&](const char* condition, SqlValue value) {
        where += where.empty() ? " WHERE " : " AND ";
        where += condition;
        values.push_back(std::move(value));
    };
    if (!bank.empty())
        add("p.name = ?", bank);
    if (factory == 0 || factory == 1)
        where += std::string(where.empty() ? " WHERE " : " AND ") + (factory == 0 ? "p.factory = 1" : "p.factory = 0");
    if (!type.empty())
        add("t.name = ?", type);
    if (mode != 2)
        add("pi.mode = ?", int64_t(mode));
    if (instrument != 77)
        add("pi.instrument_key = ?", int64_t(instrument));
    if (const auto& variation = model.GetScope().mVariationKey)
        add("pi.instrument_variation_key_id = ?", *variation);
    std::vector<std::pair<int64_t, std::string>> rows;
    model.GetDatabase().Execute(
        "SELECT pi.key_id, pi.file_path FROM Preset_Id pi INNER JOIN Instruments i ON i.key_id = pi.instrument_key "
        "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 "
        "INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack" +
            where + " ORDER BY LOWER(pi.name) ASC",
        values, [&rows](const SqlRow& row) { rows.emplace_back(row.Integer(0), row.IsNull(1) ? "" : row.String(1)); });
    std::vector<BankPreset> presets;
    presets.reserve(rows.size());
    for (const auto& [key, path] : rows)
        presets.push_back({model.GetPresetIdByKey(key), path});
    return presets;
}

std::vector<PresetDataId> GetBankPresetQuery(PresetBrowserModel& model, int mode, const std::string& bank,
                                             int factory, const std::string& type, unsigned instrument)
{
    std::vector<PresetDataId> ids;
    for (BankPreset& preset : GetBankPresets(model, mode, bank, factory, type, instrument))
        ids.push_back(std::move(preset.mId));
    return ids;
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
