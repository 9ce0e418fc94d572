/*
 * Turns lists of decimal id texts into counts and flat positions over the instrument catalogue,
 * and builds product page addresses from an entry's web name. Counting and position finding add up
 * the same per-id variation counts over the same ascending id set, so the two must change
 * together. The position of a listed instrument's valid variation therefore lies below the count
 * for the same list.
 */
#include "Preset/InstrumentLookups.h"

#include "Preset/PresetTables.h"

#include <charconv>
#include <set>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

std::set<int32_t> DistinctIds(const std::vector<std::string>& ids)
{
    // Seeding with 0 makes id 0 count even for an empty list. The set sorts and drops duplicates:
    // "3", "3" and "x" give {0, 3}.
    std::set<int32_t> distinct{0};
    for (const std::string& text : ids)
    {
        int32_t id = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        // The whole text must be consumed, so "12a", an empty text or an overflowing number is
        // skipped.
        if (error == std::errc() && end == text.data() + text.size())
            distinct.insert(id);
    }
    return distinct;
}

const InstrumentVariation* VariationsOf(int32_t id)
{
    const auto& table = InstrumentVariationTable();
    const auto found = table.find(id);
    return found != table.end() && found->second.mListedSeparately && !found->second.mNames.empty() ? &found->second
                                                                                                : nullptr;
}

int VariationCount(int32_t id)
{
    const InstrumentVariation* variations = VariationsOf(id);
    return variations != nullptr ? static_cast<int>(variations->mNames.size()) : 1;
}

} // namespace

int32_t NormaliseHostInstrumentId(int32_t id)
{
    return id == 1 || id == 50 || id == kHostInstrumentId ? kAnyInstrumentFilter : id;
}

std::vector<int32_t> GetCatalogueIndicesOfKind5()
{
    std::vector<int32_t> ids;
    const auto& catalogue = InstrumentCatalogue();
    for (int32_t id = 0; id < kInstrumentCount; ++id)
        if (catalogue[static_cast<size_t>(id)].mKind == kEffectKind)
            ids.push_back(id);
    return ids;
}

int CountInstrumentVariations(const std::vector<std::string>& ids)
{
    int count = 0;
    for (int32_t id : DistinctIds(ids))
        count += VariationCount(id);
    return count;
}

std::pair<int, std::string> FindInstrumentVariation(const std::vector<std::string>& ids, int32_t instrument,
                                                    int32_t variation)
{
    int index = 0;
    for (int32_t id : DistinctIds(ids))
    {
        // Ids ascend, so the sum can stop here, and the instrument itself need not be listed. With
        // {0, 3, 9}, one slot for 0 and four for 3, instrument 9 starts at 5.
        if (id >= instrument)
            break;
        index += VariationCount(id);
    }
    const InstrumentEntry* entry = FindInstrument(instrument);
    std::string name = entry != nullptr ? entry->mName : std::string();
    // A variation out of range keeps the catalogue name and the instrument's first index.
    if (const InstrumentVariation* variations = VariationsOf(instrument);
        variations != nullptr && variation >= 0 && variation < static_cast<int32_t>(variations->mNames.size()))
    {
        name = variations->mNames[static_cast<size_t>(variation)];
        index += variation;
    }
    return {index, name};
}

namespace
{
std::string ProductAddress(int32_t id, const char* base, const char* page)
{
    const InstrumentEntry* entry = FindInstrument(id);
    if (entry == nullptr || entry->mWebName.empty())
        return {};
    return base + entry->mWebName + page;
}
} // namespace

std::string GetProductResourcesAddress(int32_t id)
{
    return ProductAddress(id, kProductsBaseAddress, "/resources");
}

std::string GetProductFaqAddress(int32_t id)
{
    return ProductAddress(id, kProductsBaseAddress, "/faq");
}

std::string GetProductStoreAddress(int32_t id)
{
    return ProductAddress(id, kStoreBaseAddress, "");
}

std::string GetFactoryPackName()
{
    return InstrumentCatalogue()[kOwnInstrumentId].mDisplayName + " Factory";
}

} // namespace Quarvin::JuceQuarvinLib
