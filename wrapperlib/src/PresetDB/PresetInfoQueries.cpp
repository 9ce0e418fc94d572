/*
 * Builds the SQL behind a preset information view and runs it on the model's database. The read
 * functions turn preset keys into an IN list or look up one key, and give keys back as decimal
 * text, empty when there is no row. The write path takes a typed name, adds the rows it needs,
 * then refills the box's items and tells whether the typed text is among them. No state is kept
 * here between calls.
 */
#include "PresetDB/PresetInfoQueries.h"

#include "Preset/PresetTables.h"
#include "PresetDB/Database.h"
#include "PresetDB/PresetBrowserModel.h"

#include <algorithm>
#include <optional>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
// At most 18 digits, so an accepted text always fits a signed 64-bit integer, whose largest value
// has 19. Signs, spaces and empty text are refused, which lets InList paste the text into SQL and
// GetSubtypeKey convert it without an exception.
bool IsKey(const std::string& text)
{
    return !text.empty() && text.size() < 19 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "(k1, k2, ...)"; keys are checked digits, so they go into the text as is.
std::string InList(const std::vector<std::string>& keys, int index)
{
    // With keys 12, x, 7: index -1 or 5 gives "(12, 7)", index 2 gives "(7)", and index 1 gives
    // "()", which SQLite accepts and which matches no row.
    std::vector<std::string> chosen;
    if (index >= 0 && static_cast<size_t>(index) < keys.size())
        chosen.push_back(keys[static_cast<size_t>(index)]);
    else
        chosen = keys;
    std::string list;
    for (const std::string& key : chosen)
        if (IsKey(key))
            list += (list.empty() ? "" : ", ") + key;
    return "(" + list + ")";
}

std::string KeyText(const std::optional<std::string>& key)
{
    return key ? *key : std::string();
}
} // namespace

std::vector<std::pair<std::string, std::string>> GetCharacteristicsOfPresets(PresetBrowserModel& model,
                                                                             const std::vector<std::string>& keys,
                                                                             int index)
{
    // DISTINCT folds a characteristic shared by several presets into one pair; the same name in
    // two groups stays two pairs.
    std::vector<std::pair<std::string, std::string>> result;
    model.GetDatabase().Execute(
        "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON ct.key_id = "
        "c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id WHERE pc.preset_key IN " +
            InList(keys, index) + " ORDER BY c.name ASC",
        {}, [&result](const SqlRow& row) { result.emplace_back(row.String(0), row.String(1)); });
    return result;
}

std::vector<std::string> GetTagsOfPresets(PresetBrowserModel& model, const std::vector<std::string>& keys, int index)
{
    return model.GetDatabase().QueryStringList(
        "SELECT DISTINCT ta.name FROM Tags ta INNER JOIN Preset_Tags pt ON pt.tag_key = ta.key_id WHERE "
        "pt.preset_key IN " +
        InList(keys, index) + " ORDER BY ta.name ASC");
}

std::string GetPackKey(PresetBrowserModel& model, const std::string& name, bool factory)
{
    if (name.empty())
        return {};
    return KeyText(model.GetDatabase().QueryString("SELECT key_id FROM Packs WHERE name = ? AND factory = ?",
                                                   {name, int64_t(factory ? 1 : 0)}));
}

std::string GetSubtypeKey(PresetBrowserModel& model, const std::string& subtype, const std::string& type)
{
    const std::string typeKey = model.GetTypeKeyId(type);
    // An unknown type ends here, before std::stoll, which would throw on an empty text.
    if (!IsKey(typeKey))
        return {};
    return KeyText(model.GetDatabase().QueryString("SELECT key_id FROM Subtypes_V2 WHERE name = ? AND type_key = ?",
                                                   {subtype, int64_t(std::stoll(typeKey))}));
}

EnteredNameResult AddEnteredName(PresetBrowserModel& model, const EnteredName& entered)
{
    EnteredNameResult result;
    // An unchanged selection needs no work, except at index 0 or in the Types table, where the
    // text goes on to the steps below.
    if (entered.mSelectedIndex > 0 && entered.mSelectedText == entered.mEditedText && entered.mTable != "Types")
        return result;
    const std::string& typed = entered.mEditedText;
    if (typed.empty())
        return result;
    Database& db = model.GetDatabase();
    if (entered.mTable == "Packs")
    {
        db.Execute("INSERT INTO Packs (name, factory) SELECT ?, ? WHERE NOT EXISTS(SELECT name FROM Packs WHERE "
                   "name = ?)",
                   {typed, int64_t(entered.mSoundDesign ? 1 : 0), typed});
    }
    else if (entered.mTable == "Types")
    {
        if (!entered.mTypeName.empty())
        {
            db.Execute("INSERT OR IGNORE INTO Types_V2 (name) VALUES (?)", {entered.mTypeName});
            // The key is read back because the type may have existed before the insert; 0 counts
            // as no type, and no subtype is added then.
            const int64_t typeKey = db.QueryInteger("SELECT key_id FROM Types_V2 WHERE name = ?", {entered.mTypeName});
            if (typeKey != 0 && db.QueryInteger("SELECT COUNT(*) FROM Subtypes_V2 WHERE name = ? AND type_key = ?",
                                                {typed, typeKey}) == 0)
                db.Execute("INSERT INTO Subtypes_V2 (name, type_key) VALUES (?, ?)", {typed, typeKey});
        }
    }
    else
        return result;

    if (entered.mBoxKind == 1)
    {
        result.mItems = model.GetPacksList(2);
        result.mRefilled = true;
    }
    else if (entered.mBoxKind == 0)
    {
        // These items come from the built-in table, not the database, so a subtype just stored
        // isn't added to them.
        for (const auto& entry : InstrumentTypeTable())
            result.mItems.push_back(entry.first);
        std::sort(result.mItems.begin(), result.mItems.end());
        result.mRefilled = true;
    }
    // The comparison is exact, including case; with no items the typed text is always shown.
    result.mShowEditedText = std::find(result.mItems.begin(), result.mItems.end(), typed) == result.mItems.end();
    return result;
}

} // namespace Quarvin::JuceQuarvinLib
