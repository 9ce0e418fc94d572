#pragma once
// Store pack records and their rows in the preset database's store tables.
// Every value reaches SQLite as a bound parameter.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// What the pack information view shows when a pack did not come in.
inline constexpr const char* kDownloadFailedText = "Download failed";
inline constexpr const char* kDownloadCancelledText = "Download cancelled";
inline constexpr const char* kCancelDownloadText = "Cancel";
inline constexpr const char* kInstallFailedText = "Install failed";
inline constexpr const char* kRefusedReplaces = "Refused: replaces your files";
inline constexpr const char* kRefusedDatabase = "Refused: replaces the database";
inline constexpr const char* kRefusedUserPresets = "Refused: writes user presets";
inline constexpr const char* kRefusedUserSamples = "Refused: writes user samples";
inline constexpr const char* kRefusedOtherPack = "Refused: marks another pack";
inline constexpr const char* kRefusedLink = "Refused: holds a link";

class Database;
class SqlRow;

struct PackParent
{
    int32_t id = 0;
    std::string name;
};

// What a tile or the pack information view holds of a pack.
struct SoundStorePackInfo
{
    int32_t product_id = 0;
    std::string name;
    std::string price;
    std::string base_price;
    bool is_free = false;
    bool is_currently_free = false;
    std::string discount;
    int32_t preset_count = 0;
    std::string icons_folder;
    std::string baseline;
    std::string offer_label;
    int32_t state = 0; // tile state, never stored
};

struct SoundStoreItem : SoundStorePackInfo
{
    std::vector<PackParent> parents;
    std::string sound_designer;
    std::string description;
    std::vector<std::string> preview_names;
    std::vector<std::string> preset_names;
};

// The id, a comma and the name as it is (commas in names stay).
std::string FormatPackParent(const PackParent& parent);

// A whole decimal integer as the store's tables hold it; 0 for anything else.
int64_t StoreInteger(std::string_view text);
// The leading integer of a store column's text, as C reads it; none, or one
// outside the int32 range, reads as 0.
int32_t StoreLeadingInteger(std::string_view text);

// "id,name" entries joined by ";".
std::string PackParentsText(const std::vector<PackParent>& parents);

// Writes the pack row (an existing row keeps is_new), then replaces the
// pack's preview rows for the instrument and its preset rows for every
// instrument. A failing statement does not stop the following ones.
void WritePurchasablePack(Database& db, const SoundStoreItem& item, uint32_t instrumentId);

// The pack's name for the instrument; empty when there is none.
std::string ReadPurchasablePackName(Database& db, int32_t productId, uint32_t instrumentId);

// Fills info from a row of "name, price, base_price, is_free,
// is_currently_free, preset_count, icons_folder, product_id, baseline,
// discount, offer_label"; a shorter row changes nothing, state is left alone.
void ReadPackInfoRow(const SqlRow& row, SoundStorePackInfo& info);

// The pack of that name for the instrument (the last row when several);
// a default record (product id 0) when there is none.
SoundStorePackInfo ReadPurchasablePackInfo(Database& db, const std::string& name, uint32_t instrumentId);

// Error lines of the installation and temporary-folder code.
void LogInstallError(const std::string& exceptionText);
void LogUnknownInstallError();
void LogCopyError(const std::string& exceptionText);
void LogFolderError(const std::string& category, const std::string& message, const std::string& exceptionText);

} // namespace Quarvin::JuceQuarvinLib
