// The instruments row of the browser over the demo's factory presets as they
// ship: the synth mode of the demo's own sounds and the host of its two-part
// sounds, each by its name; "Multi" finds the two-part sounds.

#include "PresetDB/Database.h"
#include "PresetDB/PresetIndexer.h"
#include "PresetDB/PresetQuery.h"
#include "PresetDB/PresetSchema.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <map>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

namespace
{

std::map<std::string, int64_t> Counts(const std::vector<FilterItem>& items)
{
    std::map<std::string, int64_t> counts;
    for (const auto& item : items)
        counts[item.mName] += item.mCount;
    return counts;
}

int64_t Total(const std::vector<FilterItem>& items)
{
    int64_t total = 0;
    for (const auto& item : items)
        total += item.mCount;
    return total;
}

class DemoInstrumentRow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareSchema(db);
        PresetIndexer indexer(db);
        ExistingPresetRows existing;
        const fs::path presets = fs::path(SOLVANE_RESOURCES_DIR).parent_path() / "presets" / "Solvane X3";
        ASSERT_TRUE(indexer.ProcessPresetsFiles(presets.string(), true, existing, {}, true, false));
        // The demo's browser: its own instrument and the host's two-part sounds.
        scope.mInstrumentKeys = {"6", "60"};
    }
    ScopedFolder folder{"instrument-row"};
    Database db{folder.DatabasePath()};
    BrowserScope scope;
};

} // namespace

TEST_F(DemoInstrumentRow, ListsTheHostByItsNameBesideTheSynthMode)
{
    const auto counts = Counts(QueryFilterItems(db, FilterKind::kVariations, "", {}, scope));
    const std::map<std::string, int64_t> expected{{"Solvane 5", 15}, {kHostProductName, 2}};
    EXPECT_EQ(counts, expected);
}

// The host's name and both parts' instruments: the organ and the FM voice
// sounds of the factory banks.
TEST_F(DemoInstrumentRow, MultiFindsTheTwoPartSounds)
{
    FilterSelection multi;
    multi.mVariations = {kMultiVariation};
    EXPECT_EQ(Total(QueryFilterItems(db, FilterKind::kPacks, "", multi, scope)), 2);
}
