/*
 * Moves store pack records into the store tables and back. ReadPurchasablePackInfo selects a fixed
 * column list and hands the row to ReadPackInfoRow, which reads by position, so list and reader
 * must keep the same order. WritePurchasablePack goes the other way: inside one transaction it
 * writes the pack row, with the parents folded into one text column, then rebuilds the preview and
 * preset name rows. Numbers in column text fall back to 0 instead of failing.
 */
#include "Store/StoreTables.h"

#include "CLog.h"
#include "actions/ActionXml.h"
#include "PresetDB/Database.h"

#include <charconv>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

// The position in this list is the index ReadPackInfoRow uses: name is 0, product_id is 7,
// offer_label is 10. A column moved or added here must be matched there, together with the count
// of 11 it checks.
constexpr const char* kPackColumns = "name, price, base_price, is_free, is_currently_free, preset_count, "
                                     "icons_folder, product_id, baseline, discount, offer_label";

} // namespace

int64_t StoreInteger(std::string_view text)
{
    int64_t value = 0;
    // from_chars does not throw: missing digits and a value beyond int64 both come back as an
    // error code.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return 0;
    return value;
}

int32_t StoreLeadingInteger(std::string_view text)
{
    const long long value = WrapperLib::ActionXml::LeadingInteger(text);
    // The range is checked on the wide value before the cast, so 2147483648 gives 0 instead of
    // wrapping to a negative number.
    return value >= INT32_MIN && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

std::string FormatPackParent(const PackParent& parent)
{
    // Id 12 with the name "Bass, Deep" gives "12,Bass, Deep"; the first comma is the one that ends
    // the id.
    return std::to_string(parent.id) + ',' + parent.name;
}

std::string PackParentsText(const std::vector<PackParent>& parents)
{
    std::string text;
    for (const auto& parent : parents)
    {
        // An entry holds at least its id and comma, so empty text means that no entry has been
        // added yet.
        if (!text.empty())
            text += ';';
        text += FormatPackParent(parent);
    }
    return text;
}

void ReadPackInfoRow(const SqlRow& row, SoundStorePackInfo& info)
{
    if (row.ColumnCount() < 11)
        return;
    info.name = row.String(0);
    info.price = row.String(1);
    info.base_price = row.String(2);
    // A flag is true for the exact text "1" alone; empty text or "true" reads as false.
    info.is_free = row.Text(3) == "1";
    info.is_currently_free = row.Text(4) == "1";
    info.preset_count = StoreLeadingInteger(row.Text(5));
    info.icons_folder = row.String(6);
    info.product_id = StoreLeadingInteger(row.Text(7));
    info.baseline = row.String(8);
    info.discount = row.String(9);
    info.offer_label = row.String(10);
}

SoundStorePackInfo ReadPurchasablePackInfo(Database& db, const std::string& name, uint32_t instrumentId)
{
    SoundStorePackInfo info;
    db.Execute(std::string("SELECT ") + kPackColumns + " FROM `Purchasable_Packs` WHERE name = ? AND instrument_id = ?",
               {name, instrumentId}, [&info](const SqlRow& row) { ReadPackInfoRow(row, info); });
    return info;
}

void LogInstallError(const std::string& exceptionText)
{
    CLog::Log("internal", CLog::kError, "Error when installing downloaded preset pack:", exceptionText);
}

void LogUnknownInstallError()
{
    CLog::Log("internal", CLog::kError, "Unknown error when installing downloaded preset pack");
}

void LogCopyError(const std::string& exceptionText)
{
    CLog::Log("internal", CLog::kError, "Error when copying file:", exceptionText);
}

void LogFolderError(const std::string& category, const std::string& message, const std::string& exceptionText)
{
    CLog::Log(category, CLog::kError, message, exceptionText);
}

// The row is keyed by product_id and instrument_id: a second write for the same pair takes the
// update branch. The fifteen bound values must stay in the order of the column list, where
// title_color, bg_color and buy_url are literals and take no parameter.
void WritePurchasablePack(Database& db, const SoundStoreItem& item, uint32_t instrumentId)
{
    // A pack lists up to many thousand names: one commit, not one per name.
    TransactionGuard transaction(db);
    const std::string parents = PackParentsText(item.parents);
    // buy_url is named so that files made before it had a default accept
    // new rows; an update leaves it, and is_new, as they are.
    db.Execute("INSERT INTO `Purchasable_Packs` (product_id, instrument_id, name, baseline, description, price, "
               "base_price, is_free, is_currently_free, offer_label, preset_count, icons_folder, parents, "
               "title_color, bg_color, discount, sound_designer, buy_url) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', ?, ?, '') "
               "ON CONFLICT(product_id, instrument_id) DO UPDATE SET name = excluded.name, "
               "baseline = excluded.baseline, description = excluded.description, price = excluded.price, "
               "base_price = excluded.base_price, is_free = excluded.is_free, "
               "is_currently_free = excluded.is_currently_free, offer_label = excluded.offer_label, "
               "preset_count = excluded.preset_count, icons_folder = excluded.icons_folder, "
               "parents = excluded.parents, title_color = '', bg_color = '', discount = excluded.discount, "
               "sound_designer = excluded.sound_designer",
               {item.product_id, instrumentId, item.name, item.baseline, item.description, item.price,
                item.base_price, item.is_free, item.is_currently_free, item.offer_label, item.preset_count,
                item.icons_folder, parents, item.discount, item.sound_designer});

    // Old names go first, since the inserts below only add: a name dropped from the pack would
    // otherwise stay.
    db.Execute("DELETE FROM `Purchasable_Packs_Preview` WHERE product_id = ? AND instrument_id = ?",
               {item.product_id, instrumentId});
    for (const auto& name : item.preview_names)
        db.Execute("INSERT OR IGNORE INTO `Purchasable_Packs_Preview` (product_id, instrument_id, name) "
                   "VALUES (?, ?, ?)",
                   {item.product_id, instrumentId, name});

    // Preset names are shared by every instrument of the pack.
    db.Execute("DELETE FROM `Purchasable_Packs_Presets` WHERE product_id = ?", {item.product_id});
    for (const auto& name : item.preset_names)
        db.Execute("INSERT OR IGNORE INTO `Purchasable_Packs_Presets` (product_id, name) VALUES (?, ?)",
                   {item.product_id, name});
    transaction.Commit();
}

std::string ReadPurchasablePackName(Database& db, int32_t productId, uint32_t instrumentId)
{
    // A missing row and a row with an empty name look the same to the caller.
    return db.QueryString("SELECT name FROM `Purchasable_Packs` WHERE product_id = ? AND instrument_id = ?",
                          {productId, instrumentId})
        .value_or("");
}

} // namespace Quarvin::JuceQuarvinLib
