// Instruments counted with their variations, and the ids browser filters use.

#include "Preset/InstrumentLookups.h"

#include "Preset/PresetTables.h"

#include <gtest/gtest.h>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

struct CountCase
{
    std::vector<std::string> ids;
    int expected;
};

class CountInstrumentVariationsTest : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(CountInstrumentVariationsTest, EachIdOnceWithItsVariations)
{
    // For {"28", "28", "7"} the count is 4: one for id 0, two for 28, whose repeat adds nothing,
    // and one for 7, which still fills a slot without variations. In the last list "x" and the
    // empty text add nothing to 0 and 20.
    EXPECT_EQ(CountInstrumentVariations(GetParam().ids), GetParam().expected);
}

// Id 0 is always counted; the demo's 6 has three variations, 16 and 28 two,
// 7 none; 20's are not listed.
INSTANTIATE_TEST_SUITE_P(Lists, CountInstrumentVariationsTest,
                         ::testing::Values(CountCase{{}, 1}, CountCase{{"28", "28", "7"}, 4},
                                           CountCase{{"16", "6"}, 6}, CountCase{{"20", "x", ""}, 2}));

struct FindCase
{
    std::vector<std::string> ids;
    int32_t instrument;
    int32_t variation;
    // Position in the flattened list, where slot 0 belongs to id 0. With {"6", "16"}, 6 fills
    // slots 1 to 3 and 16 fills 4 and 5, so variation 1 of 16 is at 5.
    int index;
    std::string name;
};

class FindInstrumentVariationTest : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(FindInstrumentVariationTest, FlatIndexAndName)
{
    const auto [index, name] = FindInstrumentVariation(GetParam().ids, GetParam().instrument, GetParam().variation);
    EXPECT_EQ(index, GetParam().index);
    EXPECT_EQ(name, GetParam().name);
}

// A variation out of range, 9 for instrument 6, falls back to the instrument's first slot and its
// own name. An instrument missing from the list, 80, gives the index one past the last slot, 4,
// and an empty name.
INSTANTIATE_TEST_SUITE_P(
    Variations, FindInstrumentVariationTest,
    ::testing::Values(FindCase{{"6", "16"}, 16, 1, 5, "Piano Grand"}, FindCase{{"6", "16"}, 6, 2, 3, "Solvane VS"},
                      FindCase{{"16", "28"}, 28, 1, 4, "Piano Grand"}, FindCase{{"6"}, 6, 9, 1, FindInstrument(6)->mName},
                      FindCase{{"6"}, 80, 0, 4, ""}));

TEST(InstrumentLookupsTest, HostIdsMeanAnyInstrument)
{
    EXPECT_EQ(NormaliseHostInstrumentId(60), kAnyInstrumentFilter);
    EXPECT_EQ(NormaliseHostInstrumentId(1), kAnyInstrumentFilter);
    EXPECT_EQ(NormaliseHostInstrumentId(50), kAnyInstrumentFilter);
    EXPECT_EQ(NormaliseHostInstrumentId(7), 7);
    for (int32_t id : GetCatalogueIndicesOfKind5())
        EXPECT_TRUE(IsEffectInstrument(id)) << id;
}

TEST(InstrumentLookupsTest, ProductPagesFollowTheWebName)
{
    // The web name follows the base in both kinds of address, but the store address ends there
    // while product pages add a suffix.
    EXPECT_EQ(GetProductResourcesAddress(6), std::string(kProductsBaseAddress) + "solvane-x3/resources");
    EXPECT_EQ(GetProductFaqAddress(6), std::string(kProductsBaseAddress) + "solvane-x3/faq");
    EXPECT_EQ(GetProductStoreAddress(7), std::string(kStoreBaseAddress) + "solvane-fm");
    // No instrument, or an id past the catalogue: no page.
    for (int32_t id : {0, 77, -1})
    {
        EXPECT_EQ(GetProductResourcesAddress(id), "") << id;
        EXPECT_EQ(GetProductStoreAddress(id), "") << id;
    }
    EXPECT_EQ(GetFactoryPackName(), "Solvane X3 Factory");
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib
