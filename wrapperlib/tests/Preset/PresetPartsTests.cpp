/*
 * Checks how presets move between a plug-in's single form and the slots of a two-part host, and
 * the small pieces this rests on: part names, part counts, stored destinations and identity text.
 * Most tests take a preset from one helper, convert it in place and compare its maps, ids and
 * children afterwards. The prefix in front of a key tells which part a value belongs to, so
 * results are looked up by prefixed key. A conversion answers with a bool, and a refused one must
 * leave the values as they were.
 */
#include "Preset/PresetParts.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;

namespace
{

// The two mapped entries differ on purpose: one holds destination 5 and the other -1, the
// unassigned mark, so a test can see that a shift moves the first and leaves the second. The
// instrument argument changes the id alone; the values stay the same for any instrument.
PresetData Single(const std::string& name, int32_t instrument = 6)
{
    PresetData preset;
    preset.mId.mName = name;
    preset.mId.mPackName = "Pack";
    preset.mId.mInstrumentId = instrument;
    preset.mId.mVariationIndex = 1;
    preset.mValues["Cutoff"] = 0.25f;
    preset.mStringValues["__HW_Mapped__3"] = WriteDestination(5);
    preset.mStringValues["__HW_Mapped__4"] = WriteDestination(-1);
    return preset;
}

} // namespace

struct PartNameCase
{
    uint32_t mIndex;
    uint32_t mInstrument;
    const char* mPrefix;
    const char* mLabel;
};

class PartNames : public ::testing::TestWithParam<PartNameCase>
{
};

TEST_P(PartNames, PrefixAndLabel)
{
    const auto [prefix, label] = GetPartName(GetParam().mIndex, GetParam().mInstrument);
    EXPECT_EQ(prefix, GetParam().mPrefix);
    EXPECT_EQ(label, GetParam().mLabel);
}

// For 60 and 50 the index is the slot number itself, so 2 gives "_Slot2_" and "Part 2", and 0
// gives empty texts. For 4 and 13 it counts from zero: the prefix keeps the index while the label
// adds one, so 11 gives "Voice11_" but "Voice 12".
INSTANTIATE_TEST_SUITE_P(Table, PartNames,
                         ::testing::Values(PartNameCase{0, 60, "", ""}, PartNameCase{2, 60, "_Slot2_", "Part 2"},
                                           PartNameCase{1, 50, "_Slot1_", "Part 1"},
                                           PartNameCase{0, 4, "Patch0_", "Patch 1"},
                                           PartNameCase{0, 7, "PROG0_", "Upper"}, PartNameCase{1, 7, "PROG1_", "Lower"},
                                           PartNameCase{11, 13, "Voice11_", "Voice 12"},
                                           PartNameCase{0, 6, "", ""}));

TEST(PresetParts, PartCounts)
{
    EXPECT_EQ(GetPartCount(60), 2u);
    EXPECT_EQ(GetPartCount(13), 12u);
    EXPECT_EQ(GetPartCount(26), 10u);
    // Names and counts are separate answers: instrument 4 has a name for index 0 in the table
    // above and still counts no parts.
    EXPECT_EQ(GetPartCount(4), 0u);
    // The demo's instrument: its two parts, without part names.
    EXPECT_EQ(GetPartCount(6), 2u);
    EXPECT_EQ(GetPartCount(5), 0u);
}

TEST(PresetParts, DestinationsShorterThanFourBytesAreUnassigned)
{
    EXPECT_EQ(ReadDestination(""), -1);
    EXPECT_EQ(ReadDestination("ab"), -1);
    EXPECT_EQ(ReadDestination(WriteDestination(0x12345678)), 0x12345678);
    // The lowest byte comes first, so 01 00 00 80 reads as 0x80000001, a negative number. The
    // explicit length of 4 is needed because the text holds zero bytes, at which a plain C string
    // would end.
    EXPECT_EQ(ReadDestination(std::string("\x01\x00\x00\x80", 4)), static_cast<int32_t>(0x80000001u));
}

TEST(PresetParts, Slot2RoundTripShiftsHardwareMappingsAndDropsTheOtherSlot)
{
    PresetData preset = Single("Lead");
    // Three empty children give the preset a child list of its own, which has to survive one level
    // down in the host and come back at the end.
    preset.mChildren = {PresetDataId(), PresetDataId(), PresetDataId()};
    ASSERT_TRUE(ConvertPresetToTonehallSlot(preset, 2, 2));
    EXPECT_EQ(preset.mId.mInstrumentId, 60);
    EXPECT_EQ(preset.mId.mInstrumentVersion, "5");
    EXPECT_EQ(preset.mId.mInstrumentPart2, 6);
    EXPECT_EQ(preset.mId.mInstrumentPart2VariationIdx, 1);
    // The host has one child per slot, so slot 2 is index 1. That child takes over the preset's
    // identity, and the preset's former children move below it.
    ASSERT_EQ(preset.mChildren.size(), 2u);
    EXPECT_EQ(preset.mChildren[1].mName, "Lead");
    EXPECT_EQ(preset.mChildrenOfChildren[1].size(), 3u);
    EXPECT_EQ(preset.mValues.at("_Slot2_Cutoff"), 0.25f);
    // Slot 2 shifts an assigned destination by 20, so 5 becomes 25. The unassigned -1 must stay -1
    // instead of turning into 19.
    EXPECT_EQ(ReadDestination(preset.mStringValues.at("_Slot2___HW_Mapped__3")), 25);
    EXPECT_EQ(ReadDestination(preset.mStringValues.at("_Slot2___HW_Mapped__4")), -1);

    // A value of the other slot is planted here; comparing the whole map after the way back proves
    // that it was dropped and that "Cutoff" lost its prefix.
    preset.mValues["_Slot1_Other"] = 1.f;
    ASSERT_TRUE(ConvertTonehallSlotToPluginSingle(preset, 2));
    EXPECT_EQ(preset.mId.mInstrumentId, 6);
    EXPECT_EQ(preset.mValues, (std::map<std::string, float>{{"Cutoff", 0.25f}}));
    EXPECT_EQ(ReadDestination(preset.mStringValues.at("__HW_Mapped__3")), 5);
    EXPECT_EQ(preset.mChildren.size(), 3u);
}

TEST(PresetParts, RefusalsLeaveThePresetUntouched)
{
    const PresetData single = Single("Pad");
    PresetData copy = single;
    // Slots count from 1 to 2, so 0 and 3 are the nearest numbers on either side that must be
    // refused.
    EXPECT_FALSE(ConvertPresetToTonehallSlot(copy, 0, 2));
    EXPECT_FALSE(ConvertPresetToTonehallSlot(copy, 3, 2));
    // The copy still has instrument 6 and is no host, so there is no slot to extract or to remove.
    EXPECT_FALSE(ConvertTonehallSlotToPluginSingle(copy, 1));
    EXPECT_FALSE(RemoveSlot(copy, 1));
    EXPECT_EQ(copy.mValues, single.mValues);

    PresetData host = single;
    ASSERT_TRUE(ConvertPresetToTonehallSlot(host, 1, 0));
    const PresetData hostBefore = host;
    EXPECT_FALSE(ConvertTonehallSlotToPluginSingle(host, 2)) << "slot 2 of a host in single mode";
    // With a single child left there is no entry at index 1 for slot 2, and the removal must
    // refuse.
    host.mChildren.resize(1);
    EXPECT_FALSE(RemoveSlot(host, 2));
    host.mChildren = hostBefore.mChildren;
    EXPECT_EQ(host.mValues, hostBefore.mValues);
}

TEST(PresetParts, RemoveSlotEmptiesOnlyThatSlot)
{
    PresetData host = Single("Keys");
    ASSERT_TRUE(ConvertPresetToTonehallSlot(host, 1, 1));
    // Slot 2 is filled by hand with one prefixed value and an instrument, so its removal has
    // something to clear beside the converted slot 1.
    host.mValues["_Slot2_Cutoff"] = 0.5f;
    host.mId.mInstrumentPart2 = 6;
    ASSERT_TRUE(RemoveSlot(host, 2));
    EXPECT_EQ(host.mId.mInstrumentPart2, 0);
    EXPECT_EQ(host.mValues.count("_Slot2_Cutoff"), 0u);
    EXPECT_EQ(host.mValues.count("_Slot1_Cutoff"), 1u);
    EXPECT_EQ(host.mId.mMode, 1);
}

TEST(PresetParts, ChildCopyKeepsOnlyTheSourcePartUnderTheDestinationNames)
{
    PresetData voices = Single("Voices", 13);
    voices.mValues = {{"Voice1_Level", 0.5f}, {"Voice2_Level", 0.7f}, {"Global", 1.f}};
    // Child numbers count from zero while these keys count from one: child 0 reads "Voice1_" and
    // child 2 writes "Voice3_". Neither the other voice nor the unprefixed "Global" remains.
    ConvertPresetChildXToChildY(voices, 0, 2);
    EXPECT_EQ(voices.mValues, (std::map<std::string, float>{{"Voice3_Level", 0.5f}}));

    PresetData host = Single("Host", 60);
    const auto before = host.mValues;
    ConvertPresetChildXToChildY(host, 0, 1);
    EXPECT_EQ(host.mValues, before);
}

TEST(PresetParts, DefaultFxSelectorsComeFromTheFirstPart)
{
    PresetData host = Single("Host", 60);
    EXPECT_FALSE(SetDefaultFxSelectors(host)) << "no parts";
    host.mChildren.resize(2);
    host.mChildren[0].mInstrumentId = 6;
    ASSERT_TRUE(SetDefaultFxSelectors(host));
    // The value is the id times one twelfth. The expectation repeats that product because the
    // comparison is exact and a rounded literal could differ in the last bit.
    EXPECT_EQ(host.mValues.at("FX1_SELECTOR"), 6.f * (1.f / 12.f));
    // Id 70 gives selector 0, which also has to overwrite the value left by the call before.
    host.mChildren[0].mInstrumentId = 70;
    ASSERT_TRUE(SetDefaultFxSelectors(host));
    EXPECT_EQ(host.mValues.at("FX1_SELECTOR"), 0.f);
    EXPECT_EQ(host.mValues.at("FX2_SELECTOR"), 0.f);
}

TEST(PresetParts, IdentityText)
{
    PresetDataId id("Pack", "Name", "Lead", "Me", 1);
    id.mInstrumentId = 6;
    const std::string text = id.ToString();
    EXPECT_EQ(text, "p : Name sd : Me pk : Pack i : Solvane -1 t : Lead st :  m : Multi c : [] (User)");
    id.mCharacteristics["Genres"] = {"House", "Techno"};
    id.mIsFactory = true;
    EXPECT_NE(id.ToString().find("c : [ [Genres, House, Techno] ] (Factory)"), std::string::npos);
}
