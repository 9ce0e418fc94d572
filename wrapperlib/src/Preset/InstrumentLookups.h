#pragma once
// Lookups over the instrument catalogue that browser filters and interface
// constants need: host-product ids folded into "any instrument", the ids of
// the effect kind, and instruments counted with their variations.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// "Any instrument" in browser filters (one past the catalogue).
inline constexpr int32_t kAnyInstrumentFilter = 77;

// The host products' ids (their presets are multi presets of other
// instruments) become "any instrument"; other ids stay.
int32_t NormaliseHostInstrumentId(int32_t id);

// Ids of the catalogue entries of the effect kind, ascending.
std::vector<int32_t> GetCatalogueIndicesOfKind5();

// Instruments given as decimal texts, each distinct id once and id 0 always,
// counted in ascending order: its variation count when it has variations,
// else 1. Texts that are not numbers are left out.
int CountInstrumentVariations(const std::vector<std::string>& ids);

// The flat index of variation v of instrument a in the order above, and its
// name (the catalogue's name, or the variation's when v is one of a's
// variations; empty for ids outside the catalogue).
std::pair<int, std::string> FindInstrumentVariation(const std::vector<std::string>& ids, int32_t instrument,
                                                    int32_t variation);

// Where the product pages live (settings of this product line).
inline constexpr const char* kProductsBaseAddress = "https://quarvin.example/products/";
inline constexpr const char* kStoreBaseAddress = "https://store.quarvin.example/";

// The product's resources, FAQ and store pages; empty for an id outside the
// catalogue or without a web name.
std::string GetProductResourcesAddress(int32_t id);
std::string GetProductFaqAddress(int32_t id);
std::string GetProductStoreAddress(int32_t id);
// The factory pack of this product: its name followed by " Factory".
std::string GetFactoryPackName();

} // namespace Quarvin::JuceQuarvinLib
