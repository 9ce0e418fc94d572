/*
 * Pins how presets of older versions are brought up to date: type names and tags, macro
 * parameters, and parameter values by instrument and version. Most checks are tables whose rows
 * fill a preset, run one conversion on it and compare the maps afterwards. Values live in one flat
 * map for the whole preset, where a "_SlotN_" prefix marks those of part N and part 0 is the
 * preset itself. ConvertPresetNames is the entry that covers all parts, while the other functions
 * are called here for a single one.
 */
#include "Preset/PresetConversions.h"
#include "Preset/PresetParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace Quarvin::JuceQuarvinLib;

// ---- Type names

struct TypeCase
{
    // Used as the test name suffix, so it has to be unique in the table and free of spaces and
    // punctuation.
    const char* mName;
    int32_t mInstrument;
    // An input as well: on instrument 9 the old type "Keys" becomes "Electric Piano" for a preset
    // called "EP" but stays "Keys" for one called "Default".
    const char* mPresetName;
    const char* mOldType;
    std::vector<std::string> mOldCharacteristics;
    bool mFactory;
    // Expected type and subtype. An empty subtype means that the conversion finds none.
    const char* mType;
    const char* mSubtype;
};

class TypeNameConversion : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(TypeNameConversion, OldClassificationBecomesTypeAndSubtype)
{
    const TypeCase& c = GetParam();
    PresetDataId id;
    id.mInstrumentId = c.mInstrument;
    id.mName = c.mPresetName;
    id.mLegacyType = c.mOldType;
    // Removes any default, so the type compared below was written by the conversion.
    id.mType.clear();
    id.mLegacyCharacteristics = c.mOldCharacteristics;
    id.mIsFactory = c.mFactory;
    // True is expected for every row, even where the type stays "Unknown".
    EXPECT_TRUE(ConvertPresetTypeNames(id));
    EXPECT_EQ(id.mType, c.mType);
    EXPECT_EQ(id.mSubtype, c.mSubtype);
}

// The rows show which input wins. "Bass ARP 2" becomes an arpeggio by its name although its
// characteristic is "Dark". For {"Soft", "Dark", "Short"} a single characteristic settles the bass
// subtype. An "Unknown" type turns into "Delay" on instrument 45 but stays "Unknown" on instrument
// 6, so there the instrument decides.
INSTANTIATE_TEST_SUITE_P(
    Table, TypeNameConversion,
    ::testing::Values(
        TypeCase{"ElectricPiano", 9, "EP", "Keys", {}, false, "Electric Piano", "Classic EP"},
        TypeCase{"DefaultKeepsSubtype", 9, "Default", "Keys", {}, false, "Keys", ""},
        TypeCase{"FunkyKeys", 6, "K", "Keys", {"Funky"}, false, "Keys", "Plucked Keys"},
        TypeCase{"PlainKeys", 6, "K", "Keys", {"Dark"}, false, "Keys", "Classic Synth Keys"},
        TypeCase{"ArpSequence", 6, "Bass ARP 2", "Sequence", {"Dark"}, false, "Sequence", "Arpeggio"},
        TypeCase{"FirstBassCharacteristic", 6, "B", "Bass", {"Soft", "Dark", "Short"}, false, "Bass", "Sub Bass"},
        TypeCase{"GuitarRenamed", 6, "G", "Guitar", {}, false, "Keys", ""},
        TypeCase{"EffectDelay", 45, "D", "Unknown", {}, false, "Delay", "Digital Delay"},
        TypeCase{"SfxType", 6, "S", "SFX", {"Noise"}, false, "Sound Effects", "Noise"},
        TypeCase{"FactoryAmbientPad", 6, "P", "Pad", {"Quiet"}, true, "Pad", "Classic Synth Pad"},
        TypeCase{"UnknownTypeFallsBack", 6, "X", "Unknown", {}, false, "Unknown", ""}),
    [](const auto& info) { return std::string(info.param.mName); });

TEST(PresetTypeNames, TagsAndCharacteristicsMoveToGroups)
{
    PresetDataId id;
    id.mName = "Tagged";
    // Tags can turn into characteristics: "Noisy" becomes "Noise" and "Trap" becomes "Hip
    // Hop/Trap", and both leave the tag list. "Fresh" is no characteristic and stays a tag.
    id.mTags = {"Noisy", "Fresh", "Trap"};
    // "Overdrive" is renamed to "Distorted", "Quiet" disappears, and the other two keep their
    // names.
    id.mLegacyCharacteristics = {"Quiet", "Overdrive", "Dark", "Warm"};
    id.mIsFactory = true;
    ConvertPresetTypeNames(id);
    EXPECT_EQ(id.mTags, std::vector<std::string>{"Fresh"});
    // The flat list holds the new names in alphabetical order, including those that came from
    // tags.
    EXPECT_EQ(id.mLegacyCharacteristics,
              (std::vector<std::string>{"Dark", "Distorted", "Hip Hop/Trap", "Noise", "Warm"}));
    // Each of the five names lands in exactly one group: two here, two under styles and one under
    // genres.
    EXPECT_EQ(id.mCharacteristics.at("Characteristics"), (std::vector<std::string>{"Distorted", "Noise"}));
    EXPECT_EQ(id.mCharacteristics.at("Styles"), (std::vector<std::string>{"Dark", "Warm"}));
    EXPECT_EQ(id.mCharacteristics.at("Genres"), std::vector<std::string>{"Hip Hop/Trap"});

    // A preset that already has a group gets no further ones from its old characteristics.
    PresetDataId kept;
    kept.mCharacteristics["Styles"] = {"Soft"};
    kept.mLegacyCharacteristics = {"Dark"};
    ConvertPresetTypeNames(kept);
    EXPECT_EQ(kept.mCharacteristics.size(), 1u);
}

TEST(PresetTypeNames, OutOfRangeVariationIsAnError)
{
    PresetDataId id;
    id.mInstrumentId = 16;
    id.mName = "Piano";
    id.mVariationIndex = 5;
    // The index is not clamped. A caller that converts presets from outside has to be ready for
    // the exception.
    EXPECT_THROW(ConvertPresetTypeNames(id), std::out_of_range);
}

// ---- Macro removal

TEST(PresetMacros, RemovalByPartAndAssignment)
{
    PresetData preset;
    preset.mId.mInstrumentId = 60;
    // Part 2 has the macro value and two assignment amounts. The entry of part 1 is there to show
    // that other parts are not touched.
    preset.mValues = {{"_Slot2___Macro1", 0.5f}, {"_Slot2_Macro1_Amount1", 0.2f}, {"_Slot2_Macro1_Amount2", 0.3f},
                      {"_Slot1___Macro1", 0.4f}};
    // Amounts and destinations pair up by their last number: amount 1 belongs to destination 12,
    // amount 2 to -1, which means unassigned.
    preset.mStringValues = {{"_Slot2_Macro1_Mapped1", WriteDestination(12)},
                            {"_Slot2_Macro1_Mapped2", WriteDestination(-1)}};
    // A copy, so that the milder removal and the full one start from the same values.
    PresetData keep = preset;
    // With true as third argument only unassigned slots go: Amount2 is removed because Mapped2 is
    // -1, while Amount1 and the macro's own value stay. The macro index counts from zero, so 0
    // addresses the names with "Macro1".
    EXPECT_TRUE(RemoveMacrosParameters(keep, 2, true, 0, false));
    EXPECT_EQ(keep.mValues.count("_Slot2_Macro1_Amount1"), 1u) << "assigned slot stays";
    EXPECT_EQ(keep.mValues.count("_Slot2_Macro1_Amount2"), 0u);
    EXPECT_EQ(keep.mValues.count("_Slot2___Macro1"), 1u);

    // With false everything of this macro in part 2 goes, values and destinations alike.
    EXPECT_TRUE(RemoveMacrosParameters(preset, 2, false, 0, false));
    EXPECT_EQ(preset.mValues, (std::map<std::string, float>{{"_Slot1___Macro1", 0.4f}}));
    EXPECT_TRUE(preset.mStringValues.empty());
    // The return value tells whether something was removed, so a second call gives false.
    EXPECT_FALSE(RemoveMacrosParameters(preset, 2, false, 0, false)) << "nothing left";
    // Index 4 is rejected before anything is changed, as the size check below confirms.
    EXPECT_FALSE(RemoveMacrosParameters(preset, 1, false, 4, true)) << "macro index above 3";
    EXPECT_EQ(preset.mValues.size(), 1u);
}

// ---- Migration

struct MigrationCase
{
    const char* mName;
    int32_t mInstrument;
    // Compared with the versions at which the rules stop. The depth curve applies to "0.90.5.B"
    // and "0.90.10.B" but not to "0.90.6.B", so ordering the parts as whole numbers would break
    // these rows.
    const char* mVersion;
    bool mFactory;
    std::map<std::string, float> mBefore;
    // The complete map after migration, not just the changed values: the test compares sizes, so
    // an added or dropped parameter fails too.
    std::map<std::string, float> mAfter;
};

class Migrations : public ::testing::TestWithParam<MigrationCase>
{
};

TEST_P(Migrations, ValuesOfOldVersions)
{
    const MigrationCase& c = GetParam();
    PresetData preset;
    preset.mId.mInstrumentId = c.mInstrument;
    preset.mId.mInstrumentVersion = c.mVersion;
    preset.mId.mIsFactory = c.mFactory;
    preset.mValues = c.mBefore;
    // Returns true even if no rule applies, as in the "NoRules" row, so it cannot be used to
    // detect a change.
    EXPECT_TRUE(MigratePresetParameterNames(preset, 0));
    ASSERT_EQ(preset.mValues.size(), c.mAfter.size());
    // The tolerance is there because the curve results are given with three decimals only, such as
    // 0.894 for a depth of 0.5.
    for (const auto& [name, value] : c.mAfter)
        EXPECT_NEAR(preset.mValues.at(name), value, 1e-3f) << name;
}

// Worked values: 0.5 * 31 = 15.5 lies between two grid steps and ends on 16/31, while 5/31 is on
// the grid and stays. The old compressor gains go to an end of the range, 0.2 to 0 and 0.9 to 1,
// and the absent FX3 gain is added as 0. In "HostMacros" the value of "Macro1" moves to "__Macro1"
// and replaces the 0.7 found there. On instrument 6 a noise level of 0.3 doubles to 0.6.
INSTANTIATE_TEST_SUITE_P(
    Table, Migrations,
    ::testing::Values(
        MigrationCase{"NoRules", 9, "", false, {{"A", 0.3f}}, {{"A", 0.3f}}},
        MigrationCase{"GridHalf", 25, "9", false, {{"Algorithm", 0.5f}}, {{"Algorithm", 16.f / 31.f}}},
        MigrationCase{"GridOne", 25, "9", false, {{"Algorithm", 1.f}}, {{"Algorithm", 1.f}}},
        MigrationCase{"GridAlreadyNew", 25, "9", false, {{"Algorithm", 5.f / 31.f}}, {{"Algorithm", 5.f / 31.f}}},
        MigrationCase{"GridValueAbsent", 25, "9", false, {{"Other", 0.5f}}, {{"Other", 0.5f}}},
        MigrationCase{"GainsOld",
                      51,
                      "0.90.0.B",
                      false,
                      {{"FX1_Compressor_InputGain", 0.2f}, {"FX2_Compressor_InputGain", 0.9f}, {"Vibrato_Depth", 1.f}},
                      {{"FX1_Compressor_InputGain", 0.f},
                       {"FX2_Compressor_InputGain", 1.f},
                       {"FX3_Compressor_InputGain", 0.f},
                       {"Vibrato_Depth", 1.f}}},
        MigrationCase{"CurveOnly", 51, "0.90.10.B", false, {{"Vibrato_Depth", 0.5f}}, {{"Vibrato_Depth", 0.894f}}},
        MigrationCase{"CurveQuarter", 51, "0.90.5.B", false, {{"Vibrato_Depth", 0.25f}}, {{"Vibrato_Depth", 0.602f}}},
        MigrationCase{"CurveTooNew", 51, "0.90.6.B", false, {{"Vibrato_Depth", 0.5f}}, {{"Vibrato_Depth", 0.5f}}},
        MigrationCase{"HostMacros", 60, "4.8.0", false, {{"Macro1", 0.3f}, {"__Macro1", 0.7f}}, {{"__Macro1", 0.3f}}},
        MigrationCase{"HostMacrosCurrent", 60, "4.90.0", false, {{"Macro1", 0.3f}}, {{"Macro1", 0.3f}}},
        MigrationCase{"FactoryRule", 11, "1", true, {{"Tremolo On/Off", 0.f}, {"Tremolo Depth", 0.4f}},
                      {{"Tremolo On/Off", 0.f}, {"Tremolo Depth", 0.f}, {"Tremolo Rate", 0.f}, {"Vibrato On/Off", 0.f},
                       {"Vibrato Depth", 0.f}, {"Vibrato Rate", 0.f}}},
        MigrationCase{"OwnOldVersion", 6, "1.0.5", false, {{"master_vol", 0.4f}, {"_Slot1_noise_level", 0.3f}},
                      {{"master_volume", 0.4f}, {"_Slot1_noise_level", 0.6f}}},
        MigrationCase{"OwnCurrentVersion", 6, "1.1.0", false, {{"master_vol", 0.4f}, {"_Slot1_noise_level", 0.3f}},
                      {{"master_vol", 0.4f}, {"_Slot1_noise_level", 0.3f}}},
        MigrationCase{"OwnWithoutVersion", 6, "", false, {{"_Slot2_noise_level", 0.3f}}, {{"_Slot2_noise_level", 0.3f}}}),
    [](const auto& info) { return std::string(info.param.mName); });

// ---- Factory rules of single instruments: the values named in mExpect end
// as given, every other value the preset held stays as it was.

struct FactoryRuleCase
{
    const char* mName;
    int32_t mInstrument;
    // Matters to the rule of instrument 36, which leaves presets of the pack "Factory" alone.
    const char* mPack;
    bool mFactory;
    // Values not named in mExpect must come out unchanged.
    std::map<std::string, float> mBefore;
    // Holds what the rule changes or adds. An empty map states that none of the values in mBefore
    // may change.
    std::map<std::string, float> mExpect;
};

// Kept apart from the migration table because these rows list only the affected values, which
// would not pass its size comparison.
class FactoryRules : public ::testing::TestWithParam<FactoryRuleCase>
{
};

TEST_P(FactoryRules, ChangeOnlyWhatTheRuleNames)
{
    const FactoryRuleCase& c = GetParam();
    PresetData preset;
    preset.mId.mInstrumentId = c.mInstrument;
    preset.mId.mPackName = c.mPack;
    preset.mId.mIsFactory = c.mFactory;
    preset.mValues = c.mBefore;
    // No version is set, so the rules under test depend on instrument, pack and factory flag. The
    // result is true for untouched presets as well.
    EXPECT_TRUE(MigratePresetParameterNames(preset, 0));
    for (const auto& [name, value] : c.mExpect)
    {
        // Stops with the parameter name in the message, where at() on a missing key would throw
        // instead.
        ASSERT_EQ(preset.mValues.count(name), 1u) << name;
        // Exact comparison works because the table writes its fractions as float quotients. A rule
        // that computes the same fraction in another way may differ in the last bit and fail.
        EXPECT_EQ(preset.mValues.at(name), value) << name;
    }
    for (const auto& [name, value] : c.mBefore)
        if (c.mExpect.count(name) == 0)
            EXPECT_EQ(preset.mValues.at(name), value) << name << " changed";
}

namespace
{

// The value a filter input holds once the rule has routed it. An input of 0 is what makes a line
// eligible, and 0.3 in the rows below rules it out.
constexpr float kFilterInput = 95.f / 159.f;

// The eight slots of instrument 3, each with an input and an output.
std::map<std::string, float> ModulationSlots(std::map<int, float> inputs, std::map<int, float> outputs = {})
{
    // The parameters are copies because operator[] needs a map that is not const. The fillers 0.1
    // and 0.2 are neither the free marker 0.8 nor part of the route 8/15 to 11/35, so slots that
    // are not given play no role.
    std::map<std::string, float> values;
    for (int slot = 1; slot <= 8; ++slot)
    {
        // The fixed zero gives two digits only as long as the slot number stays below 10.
        const std::string name = "MODULATION0" + std::to_string(slot);
        values[name + "_INPUT"] = inputs.count(slot) ? inputs[slot] : 0.1f;
        values[name + "_OUTPUT"] = outputs.count(slot) ? outputs[slot] : 0.2f;
    }
    return values;
}

// Instrument 36 with every sequencer step neutral, plus the given values.
std::map<std::string, float> IdleSequencer(std::map<std::string, float> values)
{
    // emplace does not replace an existing key, so a step given by the caller keeps its value and
    // only the missing ones become 0.5.
    for (int step = 1; step <= 32; ++step)
        values.emplace("GroupModulations_StepSeq_StepVal" + std::to_string(step), 0.5f);
    return values;
}

}  // namespace

// For instrument 36 the parameter number is one above the output number: "Param1_ModDest" goes
// with "Out0" and "Param2_ModDest" with "Out1". In "RouteOnFirstNeutralOutput" the 0.9 on output 0
// makes it taken, so the route goes to output 1 and thus to "Param2_ModDest". In
// "ExistingRouteGetsItsAmount" that destination is set already and only the amount 0.501 is added.
INSTANTIATE_TEST_SUITE_P(
    Table, FactoryRules,
    ::testing::Values(
        // Instrument 2: the first filter input line that matches, then the slope rule.
        FactoryRuleCase{"FilterFm2First", 2, "Bank", true,
                        {{"IN_FM2_FILTRE1", 0.f}, {"IN_FM3_FILTRE1", 0.f}},
                        {{"IN_FM2_FILTRE1", kFilterInput}, {"AMOUNT_FM2_FILTRE1", 0.5f}, {"IN_FM3_FILTRE1", 0.f}}},
        FactoryRuleCase{"FilterFm1OnOtherFilterTypes", 2, "Bank", true,
                        {{"IN_FM2_FILTRE1", 0.3f}, {"IN_FM3_FILTRE1", 0.3f}, {"IN_FM1_FILTRE1", 0.f},
                         {"SELECT_FILTRE1", 0.5f}, {"IN_RM1_FILTRE1", 0.f}},
                        {{"IN_FM1_FILTRE1", kFilterInput}, {"AMOUNT_FM1_FILTRE1", 0.5f}, {"IN_RM1_FILTRE1", 0.f}}},
        FactoryRuleCase{"FilterRm1OnFirstFilterTypes", 2, "Bank", true,
                        {{"IN_FM2_FILTRE1", 0.3f}, {"IN_FM3_FILTRE1", 0.3f}, {"IN_FM1_FILTRE1", 0.f},
                         {"SELECT_FILTRE1", 1.f}, {"IN_RM1_FILTRE1", 0.f}},
                        {{"IN_RM1_FILTRE1", kFilterInput}, {"AMOUNT_RES_FILTRE1", 0.5f}, {"IN_FM1_FILTRE1", 0.f}}},
        FactoryRuleCase{"SlopeHalvedWhenNoOtherIsHalf", 2, "Bank", true,
                        {{"IN_FM2_FILTRE1", 0.3f}, {"IN_FM3_FILTRE1", 0.3f}, {"IN_FM1_FILTRE1", 0.3f},
                         {"IN_RM1_FILTRE1", 0.3f}, {"TRANCHE2U_1", 0.2f}, {"TRANCHE2U_2", 0.2f},
                         {"TRANCHE2U_3", 0.2f}, {"TRANCHE2U_4", 1.f}},
                        {{"TRANCHE2U_4", 0.5f}}},
        FactoryRuleCase{"SlopeKeptWhenAnotherIsHalf", 2, "Bank", true,
                        {{"IN_FM2_FILTRE1", 0.f}, {"TRANCHE2U_2", 0.5f}, {"TRANCHE2U_4", 1.f}},
                        {{"TRANCHE2U_4", 1.f}, {"IN_FM2_FILTRE1", kFilterInput}}},
        FactoryRuleCase{"UserPresetUntouched", 2, "Bank", false, {{"IN_FM2_FILTRE1", 0.f}}, {}},
        // Instrument 3: the highest slot with input 0.8 takes the route.
        FactoryRuleCase{"RouteOnHighestFreeSlot", 3, "Bank", true, ModulationSlots({{2, 0.8f}, {5, 0.8f}}),
                        {{"MODULATION05_INPUT", 8.f / 15.f}, {"MODULATION05_AMOUNT", 0.5f},
                         {"MODULATION05_OUTPUT", 11.f / 35.f}, {"MODULATION02_INPUT", 0.8f}}},
        FactoryRuleCase{"RouteAlreadyThere", 3, "Bank", true,
                        ModulationSlots({{3, 8.f / 15.f}, {5, 0.8f}}, {{3, 11.f / 35.f}}), {}},
        // Instrument 8: the first slot with source 0, unless something already modulates.
        FactoryRuleCase{"VcfRouteOnFirstFreeSlot", 8, "Bank", true,
                        {{"VCF Modulation Source", 0.2f}, {"Modulation 1 Source", 0.25f},
                         {"Modulation 2 Source", 0.f}, {"Modulation 3 Source", 0.f}},
                        {{"Modulation 2 Source", 1.f}, {"Modulation 2 Amount", 0.5f},
                         {"Modulation 2 Destination", 4.f / 13.f}, {"Modulation 3 Source", 0.f}}},
        FactoryRuleCase{"VcfHalfLeavesAlone", 8, "Bank", true,
                        {{"VCF Modulation Source", 0.5f}, {"Modulation 1 Source", 0.f}}, {}},
        FactoryRuleCase{"SlotSourceOneLeavesAlone", 8, "Bank", true,
                        {{"Modulation 1 Source", 0.f}, {"Modulation 4 Source", 1.f}}, {}},
        FactoryRuleCase{"VcoSourceOneLeavesAlone", 8, "Bank", true,
                        {{"Modulation 1 Source", 0.f}, {"VCO2 Modulation Source", 1.f}}, {}},
        FactoryRuleCase{"ExistingVcfRoute", 8, "Bank", true,
                        {{"Modulation 1 Source", 0.f}, {"Modulation 6 Source", 0.875f},
                         {"Modulation 6 Destination", 4.f / 13.f}},
                        {}},
        // Instrument 36: an idle sequencer gets the keyboard-transpose route.
        FactoryRuleCase{"IdleSequencerGetsTranspose", 36, "Bank", true,
                        IdleSequencer({{"GroupModulations_Src1_Out0_Amount", 0.7f}}),
                        {{"GroupModulations_Src1_Out0_Amount", 0.5f}, {"Param1_ModDest", 2.f / 23.f},
                         {"GroupModulations_Src2_Out0_Amount", 0.501f}}},
        FactoryRuleCase{"BusySequencerUntouched", 36, "Bank", true,
                        {{"GroupModulations_Src1_Out0_Amount", 0.7f}, {"GroupModulations_StepSeq_StepVal1", 0.5f},
                         {"GroupModulations_StepSeq_StepVal2", 0.9f}},
                        {{"GroupModulations_Src1_Out0_Amount", 0.7f}}},
        FactoryRuleCase{"FactoryPackExempt", 36, "Factory", true, {{"GroupModulations_Src1_Out0_Amount", 0.7f}},
                        {}},
        FactoryRuleCase{"ExistingRouteGetsItsAmount", 36, "Bank", true,
                        {{"Param2_ModDest", 2.f / 23.f}, {"GroupModulations_Src2_Out3_Amount", 0.2f}},
                        {{"GroupModulations_Src2_Out1_Amount", 0.501f}}},
        FactoryRuleCase{"RouteOnFirstNeutralOutput", 36, "Bank", true,
                        {{"GroupModulations_Src3_Out0_Amount", 0.9f}},
                        {{"Param2_ModDest", 2.f / 23.f}, {"GroupModulations_Src2_Out1_Amount", 0.501f}}},
        FactoryRuleCase{"KeyboardTransposeOn", 36, "Bank", true, {{"Sequencer_KeyboardTranspose", 1.f}}, {}}),
    [](const auto& info) { return std::string(info.param.mName); });

TEST(PresetMigration, RouteRuleAddsNothingWhenNoSlotIsFree)
{
    PresetData preset;
    preset.mId.mInstrumentId = 3;
    preset.mId.mIsFactory = true;
    // All eight inputs are 0.1, so none has the 0.8 that marks a free slot.
    preset.mValues = ModulationSlots({});
    const auto before = preset.mValues;
    MigratePresetParameterNames(preset, 0);
    // Comparing whole maps also catches added parameters, which the table test would not report.
    EXPECT_EQ(preset.mValues, before);
}

// A value a rule needs that the preset lacks is left alone (the table's
// GridValueAbsent); a part the preset does not have is an error.
TEST(PresetMigration, PartBeyondThePresetIsAnError)
{
    PresetData plain;
    // Part 1 would be the first child, and this preset has none. Part 0 is valid for every preset,
    // with or without children.
    EXPECT_THROW(MigratePresetParameterNames(plain, 1), std::out_of_range);
}

TEST(PresetMigration, DestinationsAreRenumbered)
{
    PresetData user;
    user.mId.mInstrumentId = 11;
    user.mId.mInstrumentVersion = "2.5.1.B";
    // Four kinds of destination: 110 is renumbered to 0x80000002, 107 has no new number, -1 is
    // unassigned, and 0x80000070 has the top bit set already. The last three must come back as
    // they were.
    user.mStringValues = {{"__Mapped__0", WriteDestination(110)},
                          {"__Mapped__1", WriteDestination(107)},
                          {"__Mapped__2", WriteDestination(-1)},
                          {"__Mapped__3", WriteDestination(static_cast<int32_t>(0x80000070u))}};
    MigratePresetParameterNames(user, 0);
    // Read as unsigned because the top bit makes the signed value negative.
    EXPECT_EQ(static_cast<uint32_t>(ReadDestination(user.mStringValues.at("__Mapped__0"))), 0x80000002u);
    EXPECT_EQ(ReadDestination(user.mStringValues.at("__Mapped__1")), 107);
    EXPECT_EQ(ReadDestination(user.mStringValues.at("__Mapped__2")), -1);
    EXPECT_EQ(static_cast<uint32_t>(ReadDestination(user.mStringValues.at("__Mapped__3"))), 0x80000070u);

    PresetData macros;
    macros.mId.mInstrumentId = 52;
    macros.mId.mInstrumentVersion = "1.0";
    // On instrument 52 the top bit does not protect a destination: the lower part 10579 becomes 13
    // (0x0D) and the bit is kept. The lower part 1 has no new number and stays.
    macros.mStringValues["Macro1_Mapped5"] = WriteDestination(static_cast<int32_t>(10579u | 0x80000000u));
    macros.mStringValues["Macro1_Mapped6"] = WriteDestination(static_cast<int32_t>(1u | 0x80000000u));
    MigratePresetParameterNames(macros, 0);
    EXPECT_EQ(static_cast<uint32_t>(ReadDestination(macros.mStringValues.at("Macro1_Mapped5"))), 0x8000000Du);
    EXPECT_EQ(static_cast<uint32_t>(ReadDestination(macros.mStringValues.at("Macro1_Mapped6"))), 0x80000001u);
}

TEST(PresetMigration, HostEffectMixDoublesForNinthSelector)
{
    PresetData host;
    host.mId.mInstrumentId = 60;
    host.mId.mMode = 1;
    host.mId.mInstrumentVersion = "5.4.2.B";
    // Two effects with the same mix and neighbouring selectors, so only the selector can explain a
    // different result.
    host.mValues = {{"FX1_SELECTOR", 9.f / 13.f}, {"FX1_Dry_Wet", 0.6f}, {"FX2_SELECTOR", 10.f / 13.f},
                    {"FX2_Dry_Wet", 0.6f}};
    MigratePresetParameterNames(host, 0);
    // 0.6 doubled is 1.2, which is limited to 1. With selector 10/13 the mix stays at 0.6.
    EXPECT_EQ(host.mValues.at("FX1_Dry_Wet"), 1.f);
    EXPECT_EQ(host.mValues.at("FX2_Dry_Wet"), 0.6f);
}

TEST(PresetMigration, WholeConversionVisitsEveryPart)
{
    PresetData host;
    host.mId.mInstrumentId = 60;
    host.mId.mName = "Host";
    host.mChildren.resize(2);
    // Part numbers start at 1 for children, so mChildren[1] is part 2 and its values carry the
    // prefix "_Slot2_". The first child keeps its defaults and must not disturb the walk over the
    // parts.
    host.mChildren[1].mInstrumentId = 25;
    host.mValues["_Slot2_Algorithm"] = 0.5f;
    EXPECT_TRUE(ConvertPresetNames(host));
    // The grid rule of instrument 25 has to find its parameter under the prefix in the host's map:
    // 0.5 becomes 16/31, just as for a preset of that instrument alone.
    EXPECT_NEAR(host.mValues.at("_Slot2_Algorithm"), 16.f / 31.f, 1e-6f);
}
