#pragma once
// Store pack records and their rows in the preset database's store tables.
// Every value reaches SQLite as a bound parameter.

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class Database;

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

// "id,name" entries joined by ";".
std::string PackParentsText(const std::vector<PackParent>& parents);

// Writes the pack row (an existing row keeps is_new), then replaces the
// pack's preview rows for the instrument and its preset rows for every
// instrument. A failing statement does not stop the following ones.
void WritePurchasablePack(Database& db, const SoundStoreItem& item, uint32_t instrumentId);

// The pack's name for the instrument; empty when there is none.
std::string ReadPurchasablePackName(Database& db, int32_t productId, uint32_t instrumentId);

} // namespace Quarvin::JuceQuarvinLib
