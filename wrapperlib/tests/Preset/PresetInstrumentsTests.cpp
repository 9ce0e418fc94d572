/*
 * Checks what is derived from a preset's instrument ids and selector values: variation indexes,
 * the instruments of a host preset's parts, the instrument to display, version stamps and the
 * key/value form of an id. Presets are built in memory, passed to one function at a time, and the
 * fields it writes are compared. Some tests reuse a preset that an earlier call has filled, so
 * their statements depend on order.
 */
#include "Preset/IPresetManager.h"
#include "Preset/PresetInstruments.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarvin::JuceQuarvinLib;

// One row: a preset of mInstrument with mValue stored under mSelector must get the variation index
// mIndex.
struct PresetInstrumentsVariationCase
{
    const char* mName;
    int32_t mInstrument;
    const char* mSelector;
    float mValue;
    int32_t mIndex;
};

class VariationIndexes : public ::testing::TestWithParam<PresetInstrumentsVariationCase>
{
};

TEST_P(VariationIndexes, FromTheSelectorValue)
{
    PresetData preset;
    preset.mId.mInstrumentId = GetParam().mInstrument;
    preset.mValues[GetParam().mSelector] = GetParam().mValue;
    EXPECT_TRUE(DeriveVariationIndex(preset));
    EXPECT_EQ(preset.mId.mVariationIndex, GetParam().mIndex);
}

// The rows pin down the edges. A value of 1 gives the same index as 0.9 and does not run past the
// end, while negative and not-a-number values give 0. For instrument 16 the step lies at one half:
// 0.49 gives 0 and 0.5 gives 1. "NoRow" still counts as success.
INSTANTIATE_TEST_SUITE_P(
    Table, VariationIndexes,
    ::testing::Values(PresetInstrumentsVariationCase{"MicLow", 28, "Mic Setup Type", 0.f, 0},
                      PresetInstrumentsVariationCase{"MicHigh", 28, "Mic Setup Type", 0.9f, 1},
                      PresetInstrumentsVariationCase{"MicOne", 28, "Mic Setup Type", 1.f, 1},
                      PresetInstrumentsVariationCase{"Negative", 28, "Mic Setup Type", -3.f, 0},
                      PresetInstrumentsVariationCase{"NotANumber", 28, "Mic Setup Type", std::nanf(""), 0},
                      PresetInstrumentsVariationCase{"OwnLow", 6, "SYNTH_MODE", 0.f, 0}, PresetInstrumentsVariationCase{"OwnHigh", 6, "SYNTH_MODE", 0.9f, 2},
                      PresetInstrumentsVariationCase{"OwnOne", 6, "SYNTH_MODE", 1.f, 2},
                      PresetInstrumentsVariationCase{"PianoHalf", 16, "Mic Setup Type", 0.5f, 1},
                      PresetInstrumentsVariationCase{"PianoBelowHalf", 16, "Mic Setup Type", 0.49f, 0},
                      PresetInstrumentsVariationCase{"NoRow", 1, "Whatever", 0.9f, 0}),
    [](const auto& info) { return std::string(info.param.mName); });

TEST(PresetInstruments, MissingSelectorKeepsIndexZeroAndFails)
{
    PresetData preset;
    preset.mId.mInstrumentId = 28;
    // Starting at -1 shows that the failing call still writes the index 0.
    preset.mId.mVariationIndex = -1;
    EXPECT_FALSE(DeriveVariationIndex(preset));
    EXPECT_EQ(preset.mId.mVariationIndex, 0);
}

TEST(PresetInstruments, PartVariationsReadThePrefixedSelector)
{
    PresetData preset;
    preset.mId.mInstrumentId = 60;
    preset.mId.mInstrumentPart2 = 40;
    preset.mChildren.resize(2);
    // Part 2 reads its selector under the "_Slot2_" prefix. The result goes both into the preset's
    // id and into the child at index 1, one below the part number.
    preset.mValues["_Slot2_Variations"] = 0.75f;
    EXPECT_TRUE(UpdateVariationIndexForPart(preset, 2));
    EXPECT_EQ(preset.mId.mInstrumentPart2VariationIdx, 1);
    EXPECT_EQ(preset.mChildren[1].mVariationIndex, 1);
    // Part 1 now has an instrument but no "_Slot1_Variations" value, so its update fails.
    preset.mId.mInstrumentPart1 = 40;
    EXPECT_FALSE(UpdateVariationIndexForPart(preset, 1));
}

TEST(PresetInstruments, PartInstrumentsOfHostPresets)
{
    PresetData preset;
    preset.mId.mInstrumentId = 60;
    // With a single child, part 2 has no source: its instrument becomes 0 and its variation -1. A
    // slot beyond the children reads as 0 too.
    preset.mChildren.resize(1);
    preset.mChildren[0].mInstrumentId = 6;
    SetPartInstruments(preset);
    EXPECT_EQ(preset.mId.mInstrumentPart1, 6);
    EXPECT_EQ(preset.mId.mInstrumentPart1VariationIdx, 0) << "-1 of the part reads as 0";
    EXPECT_EQ(preset.mId.mInstrumentPart2, 0);
    EXPECT_EQ(preset.mId.mInstrumentPart2VariationIdx, -1);
    EXPECT_EQ(GetInstrumentOfSlot(preset, 3), 0);
    EXPECT_EQ(GetDisplayInstrumentId(preset), 6);
    // A second part and another mode change neither answer: the display follows part 1, the main
    // instrument stays the host's.
    preset.mId.mMode = 1;
    preset.mId.mInstrumentPart2 = 12;
    EXPECT_EQ(GetDisplayInstrumentId(preset), 6);
    EXPECT_EQ(GetMainInstrumentId(preset), 60);
}

TEST(PresetInstruments, HostVersionsAndKeyValues)
{
    PresetDataId id;
    // A user preset gets the last host version but not the first; the same call on a factory
    // preset fills in the first as well.
    id.mIsFactory = false;
    StampHostVersions(60, id);
    EXPECT_TRUE(id.mHostVersionFirst.empty());
    EXPECT_EQ(id.mHostVersionLast, kHostVersionText);
    id.mIsFactory = true;
    StampHostVersions(60, id);
    EXPECT_EQ(id.mHostVersionFirst, kHostVersionText);
    id.mInstrumentId = 6;
    id.mName = "Name";
    // The second argument decides whether "preset_modified" is in the map at all; with false the
    // key is absent rather than "0".
    const auto map = PresetDataIdToKeyValueMap(id, true);
    EXPECT_EQ(map.at("instrument_name"), "Solvane");
    EXPECT_EQ(map.at("preset_modified"), "1");
    EXPECT_EQ(PresetDataIdToKeyValueMap(id, false).count("preset_modified"), 0u);
}
