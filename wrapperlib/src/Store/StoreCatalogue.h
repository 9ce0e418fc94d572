#pragma once
// The offered packs as the store's catalogue lists them ("catalogue.json"
// beside the "packs" folder): {"packs": [{"product_id": 12, "name": ...,
// "price": ..., "base_price": ..., "is_free": ..., "is_currently_free": ...,
// "discount": ..., "preset_count": ..., "icons_folder": ..., "baseline": ...,
// "offer_label": ..., "parents": [{"id": 3, "name": ...}], "sound_designer":
// ..., "description": ..., "preview_names": [...], "preset_names": [...]}]}.

#include "Store/StoreTables.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// Missing fields keep their defaults. A pack without a positive 32-bit
// product id, or whose name cannot be a single folder name, is left out.
// False with a reason when the text is no catalogue at all.
bool ParseStoreCatalogue(const std::string& text, std::vector<SoundStoreItem>& items, std::string& error);

} // namespace Quarvin::JuceQuarvinLib
