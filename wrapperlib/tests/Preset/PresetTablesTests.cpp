/*
 * Pins the fixed tables that presets are described with: instruments, types, characteristics,
 * factory banks, check messages, selector defaults and variations. The instrument id ties many of
 * them together: it is the row index into the catalogue and the argument or key of the other
 * lookups. Text lookups answer 0 when nothing matches, so 0 is not a usable instrument id. The
 * tests compare exact sizes and texts, so a change to a table has to be matched here.
 */
#include "Preset/PresetInstruments.h"
#include "Preset/PresetTables.h"
#include "VST3/ControllerTables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <stdexcept>

using namespace Quarvin::JuceQuarvinLib;

TEST(PresetTables, CatalogueHasOneRowPerIdAndNamesThisPlugIn)
{
    const auto& rows = InstrumentCatalogue();
    ASSERT_EQ(rows.size(), 77u);
    std::set<std::string> names;
    // Row 0 is left out because id 0 means "no instrument"; the real ids run from 1 to 76. The
    // insertion reports false for a name already in the set.
    for (std::size_t id = 1; id < rows.size(); ++id)
        EXPECT_TRUE(names.insert(rows[id].mName).second) << "duplicate name at " << id;
    EXPECT_EQ(rows[6].mName, "Solvane");
    EXPECT_EQ(rows[60].mVersion, 5);
    EXPECT_TRUE(IsEffectInstrument(40));
    EXPECT_FALSE(IsEffectInstrument(6));
    // 77 is one past the last row and must answer false instead of reading outside the table.
    EXPECT_FALSE(IsEffectInstrument(77));
    // The organ whose part page is padded is a catalogue instrument.
    EXPECT_EQ(GetInstrumentIndexFromDisplayName(Quarvin::WrapperLib::kPaddedInstrumentName), kOrganInstrumentId);
    EXPECT_FALSE(IsEffectInstrument(kOrganInstrumentId));
}

struct LookupCase
{
    const char* mText;
    // In both expected fields 0 stands for no match.
    int32_t mByName;
    int32_t mByDisplayName;
};

class InstrumentLookups : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(InstrumentLookups, FindTheLowestIdOfANameOrDisplayName)
{
    EXPECT_EQ(GetInstrumentIndexFromName(GetParam().mText), GetParam().mByName);
    EXPECT_EQ(GetInstrumentIndexFromDisplayName(GetParam().mText), GetParam().mByDisplayName);
}

// The two lookups do not stand in for each other: "Solvane" is found by name alone and "Solvane
// X3" by display name alone. Matching is exact, so the lower-case spelling finds nothing.
INSTANTIATE_TEST_SUITE_P(Texts, InstrumentLookups,
                         ::testing::Values(LookupCase{"Solvane", 6, 0}, LookupCase{"Solvane X3", 0, 6},
                                           LookupCase{"Instrument 12", 12, 12}, LookupCase{"Instrument 76", 76, 76},
                                           LookupCase{"", 0, 0}, LookupCase{"Instrument 77", 0, 0},
                                           LookupCase{"solvane x3", 0, 0}),
                         [](const ::testing::TestParamInfo<LookupCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.mText))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so other characters become underscores. The index in front keeps
                             // names apart even for an empty text: the second case becomes
                             // "Case1_Solvane_X3".
                             return "Case" + std::to_string(info.index) + "_" + name;
                         });

struct DisplayNameCase
{
    int64_t mId;
    const char* mExpected;
};

class InstrumentDisplayNames : public ::testing::TestWithParam<DisplayNameCase>
{
};

TEST_P(InstrumentDisplayNames, FolderNameOfAnId)
{
    EXPECT_EQ(GetInstrumentNameFromId(GetParam().mId), GetParam().mExpected);
}

// Ids without an instrument (0, 77 and -1) give an empty text. The suffix belongs to the row: 12
// ends in "V3", 22 in a bare "V", and 60 and 5 have none.
INSTANTIATE_TEST_SUITE_P(Ids, InstrumentDisplayNames,
                         ::testing::Values(DisplayNameCase{0, ""}, DisplayNameCase{77, ""}, DisplayNameCase{-1, ""},
                                           DisplayNameCase{6, "Solvane X3"}, DisplayNameCase{5, "Instrument 5"},
                                           DisplayNameCase{12, "Instrument 12 V3"},
                                           DisplayNameCase{22, "Instrument 22 V"},
                                           DisplayNameCase{60, "Tonehall"}));

TEST(PresetTables, TypeTreesVisitInByteOrderAndKeepTheirDisplayOrder)
{
    // The keys are gathered by walking the table, so the comparison covers its order as well as
    // its content.
    std::vector<std::string> keys;
    for (const auto& [type, subtypes] : InstrumentTypeTable())
        keys.push_back(type);
    EXPECT_EQ(keys, (std::vector<std::string>{"Bass", "Brass & Winds", "Custom", "Drums", "Electric Piano", "Keys",
                                              "Lead", "Organ", "Pad", "Piano", "Sequence", "Sound Effects", "Strings",
                                              "Template", "Vocal"}));
    keys.clear();
    for (const auto& [type, subtypes] : FxTypeTable())
        keys.push_back(type);
    // Upper-case letters sort before lower-case ones in byte order, which is why "FX Chain" stands
    // before "Filter".
    EXPECT_EQ(keys, (std::vector<std::string>{"Custom", "Delay", "Distortion", "Dynamics", "EQ", "FX Chain", "Filter",
                                              "Modulation", "Other", "Pitch", "Reverb", "Template", "Utilities"}));
    EXPECT_EQ(InstrumentTypeOrder().front(), "Bass");
    EXPECT_EQ(InstrumentTypeOrder().size(), 15u);
    EXPECT_TRUE(InstrumentTypeTable().at("Template").empty());
    EXPECT_EQ(InstrumentCharacteristicVocabulary().at("Genres").size(), 48u);
    EXPECT_EQ(FxCharacteristicVocabulary().at("Genres").size(), 50u);
    EXPECT_EQ(GetTypeOfSubtype("Clavinet"), std::make_pair(std::string("Electric Piano"), true));
    // The second member tells whether the subtype was found; an unknown one gives an empty type
    // and false.
    EXPECT_EQ(GetTypeOfSubtype("Nothing"), std::make_pair(std::string(), false));
}

TEST(PresetTables, FactoryBanksFollowTheInstrumentKind)
{
    EXPECT_EQ(GetFactoryBankNames(6), std::vector<std::string>{"Factory"});
    EXPECT_EQ(GetFactoryBankNames(40).size(), 4u);
    EXPECT_EQ(GetFactoryBankNames(22).size(), 3u);
    EXPECT_EQ(GetFactoryBankNames(60).size(), 3u);
    // An id outside the catalogue still gets the single default bank, not an empty list.
    EXPECT_EQ(GetFactoryBankNames(77), std::vector<std::string>{"Factory"});
}

TEST(PresetTables, CheckMessagesExistOnlyForTheirCodes)
{
    EXPECT_EQ(PresetCheckMessage(0).back(), ' ');
    EXPECT_EQ(PresetCheckMessage(23), "The preset name shouldn't contain the word \"Moog\"");
    // A code without a message throws; callers cannot pass an arbitrary number and expect an empty
    // text.
    EXPECT_THROW(PresetCheckMessage(31), std::out_of_range);
    EXPECT_THROW(PresetCheckMessage(-1), std::out_of_range);
    EXPECT_THROW(PresetCheckMessage(37), std::out_of_range);
}

TEST(PresetTables, SelectorDefaultsAndVariationsNameCatalogueRows)
{
    EXPECT_EQ(HostFxSelectorDefaults().size(), 29u);
    for (const auto& [name, pair] : HostFxSelectorDefaults())
    {
        // Each pair is held to the span from 4 to 7: the first number from below, the second from
        // above.
        EXPECT_GE(pair.first, 4);
        EXPECT_LE(pair.second, 7);
    }
    // A missing row makes at() throw and so fails the test, where operator[] on a map would
    // quietly add one.
    const auto& piano = InstrumentVariationTable().at(28);
    EXPECT_EQ(piano.mParameterName, "Mic Setup Type");
    EXPECT_EQ(piano.mNames.size(), 2u);
    // The demo instrument's models, listed apart; the FM instrument has one.
    const auto& own = InstrumentVariationTable().at(Quarvin::JuceQuarvinLib::kOwnInstrumentId);
    EXPECT_EQ(own.mParameterName, "SYNTH_MODE");
    // Two variations share a name, so the name alone does not identify one; the position in the
    // list does.
    EXPECT_EQ(own.mNames, (std::vector<std::string>{"Solvane 5", "Solvane VS", "Solvane VS"}));
    EXPECT_TRUE(own.mListedSeparately);
    EXPECT_EQ(InstrumentVariationTable().count(kFmInstrumentId), 0u);
    EXPECT_EQ(InstrumentVariationTable().count(1), 0u);
}
