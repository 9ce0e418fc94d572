/*
 * Holds two ways of counting filter items against each other: FilterFacets in memory and
 * QueryFilterItems in the database. Presets are generated, indexed and partly altered before the
 * facets are loaded, because both sides must see the same rows. Every filter kind is then compared
 * under each pairing of search text and selection.
 */
#include "PresetDB/FilterFacets.h"

#include "PresetDB/Database.h"
#include "PresetDB/PresetIndexer.h"
#include "PresetDB/PresetSchema.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

namespace
{
// Turns items into tuples that compare and print directly. The order is kept, so both sides must
// also list their items in the same order.
std::vector<std::tuple<std::string, std::string, int64_t>> Flat(const std::vector<FilterItem>& items)
{
    std::vector<std::tuple<std::string, std::string, int64_t>> flat;
    for (const auto& item : items)
        flat.emplace_back(item.mName, item.mGroup, item.mCount);
    return flat;
}
} // namespace

// The in-memory counts against the grouped statements, on a generated
// database, for every filter under several searches and selections.
TEST(FilterFacetsTests, CountsAgreeWithTheGroupedQueries)
{
    ScopedFolder folder("facets");
    WriteGeneratedPresets(folder.Path(), 300, 5);
    Database db(folder.DatabasePath());
    PrepareSchema(db);
    PresetIndexer indexer(db);
    ExistingPresetRows existing;
    ASSERT_TRUE(indexer.ProcessPresetsFiles(folder.Path().string() + "/Solvane X3", true, existing, {}, true, false));
    // A hidden preset and one of a superseded instrument count nowhere.
    db.Execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE key_id = 3");
    db.Execute("UPDATE Preset_Id SET instrument_key = 7 WHERE key_id = 4");

    BrowserScope scope;
    // Only instrument 6 is in scope, which leaves out the preset just moved to instrument 7.
    scope.mInstrumentKeys = {"6"};
    FilterFacets facets;
    facets.Load(db, scope);

    // The first selection stays empty, so the unfiltered counts are compared as well.
    std::vector<FilterSelection> selections(7);
    selections[1].mPacks = {"Bank 2", "Bank 10"};
    selections[2].mTypes = {"Pad", "Lead"};
    selections[2].mSubtypes = {"Pad 2"};
    selections[3].mCharacteristics = {"Timbre 0", "Genre 1"};
    selections[3].mDesigners = {"Ada", "Kai", "Nobody"};
    selections[4].mTags = {"warm", "lofi"};
    selections[4].mVariations = {"Solvane X3"};
    selections[5].mPacks = {"Bank 9"};
    selections[5].mTags = {"unknown tag"};
    selections[6].mVariations = {kMultiVariation};
    selections[6].mTypes = {"Bass"};
    std::vector<FilterKind> kinds;
    // Relies on the kinds being numbered from 0 without gaps and on kTags being the last; a kind
    // added after it would not be compared.
    for (int kind = 0; kind <= static_cast<int>(FilterKind::kTags); ++kind)
        kinds.push_back(static_cast<FilterKind>(kind));
    int nonEmpty = 0;
    for (const std::string search : {"", "a", "deep", "layers", "glassy"})
        for (const auto& filters : selections)
        {
            // What the browser's lists show as still leading somewhere, all in one walk.
            const auto matching = facets.MatchingNames(kinds, search, filters);
            for (const FilterKind kind : kinds)
            {
                const auto facetItems = facets.Count(kind, search, filters);
                const auto sqlItems = QueryFilterItems(db, kind, search, filters, scope);
                ASSERT_EQ(Flat(facetItems), Flat(sqlItems))
                    << "kind " << static_cast<int>(kind) << " search '" << search << "'";
                nonEmpty += facetItems.empty() ? 0 : 1;
                std::set<std::string> counted;
                // Count can list names with a count of zero, while MatchingNames holds only those
                // that still lead to a preset.
                for (const FilterItem& item : facetItems)
                    if (item.mCount > 0)
                        counted.insert(item.mName);
                ASSERT_EQ(matching.at(kind), counted) << "kind " << static_cast<int>(kind) << " search '" << search << "'";
            }
        }
    // Two empty lists agree trivially, so enough of the comparisons over the 35 pairings must have
    // had items.
    EXPECT_GT(nonEmpty, 150);
}
