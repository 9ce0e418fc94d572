// The bridge between stored presets and live parameters: values saved by an
// older version of the instrument, the instrument's own converter, the
// parameters stored only after a mapping edit, and what the filter leaves out.

#include "Params/ParameterDescriptors.h"
#include "Preset/PresetParamWrapper.h"

#include "../State/StateTestFixtures.h"

#include <map>
#include <memory>
#include <set>

#include <gtest/gtest.h>

using namespace Quarvin::WrapperLib;
using Quarvin::JuceQuarvinLib::PresetData;
using Quarvin::JuceQuarvinLib::PresetDataId;

namespace
{

// The entry keeps a pointer to the caller's list, so the list must live as long as the entry is
// used.
VersionedMapping ItemsSince(const char* version, ItemList& items)
{
    VersionedMapping entry;
    entry.mVersion = InstrumentVersion::FromString(version);
    entry.mItemList = &items;
    return entry;
}

// The minimum and maximum are plain values; a stored value between 0 and 1 is a position within
// them.
VersionedMapping RangeSince(const char* version, float min, float max, bool flipped = false)
{
    VersionedMapping entry;
    entry.mVersion = InstrumentVersion::FromString(version);
    entry.mMapping.mMin = min;
    entry.mMapping.mMax = max;
    entry.mMapping.mFlipped = flipped;
    return entry;
}

// One main-slot table: a list whose items changed in 2.0, a range that grew
// in 2.0, and a parameter stored only after a mapping edit.
class WrapperTest : public ::testing::Test
{
protected:
    // The descriptor array is shared by the whole process, so the fixture appends a table of its
    // own at the old count and leaves the others alone. Only then is that index given to slot 0;
    // the other slots are left without a table, which some tests rely on.
    WrapperTest() : proxy(kNbProcessorSlots)
    {
        oldItems.mItems = {"Saw", "Square", "Noise"};
        // "Square" moves from the middle to the end, "Noise" disappears and "Sine" takes the
        // middle place, so a position means something different in each list.
        newItems.mItems = {"Saw", "Sine", "Square"};
        auto* array = InstrumentParamDescArray::GetInstance();
        const size_t index = array->GetNbInstrumentParamDesc();
        array->Resize(index + 1);
        InstrumentParamDesc& table = array->At(index);
        ParamDescriptor wave;
        wave.mName = "Wave";
        wave.mSecondName = "Oscillator Shape";
        wave.mPartNumber = 2;
        // With three items the positions are 0, 0.5 and 1. A default of 0.25 is none of them and
        // so can be recognised in a result.
        wave.mDefaultValue = ParamValue(0.25f);
        wave.mVersionedMappings = {ItemsSince("1.0.0", oldItems), ItemsSince("2.0.0", newItems)};
        ParamDescriptor cutoff;
        cutoff.mName = "Cutoff";
        cutoff.mVersionedMappings = {RangeSince("1.0", 0.f, 10.f), RangeSince("2.0", 0.f, 20.f)};
        ParamDescriptor amount;
        amount.mName = "Amount";
        amount.mFlags = kDefaultDescriptorFlags | kSavedInPresetIfUserChangeMacro;
        // The order fixes the parameter indexes the tests use: 0 is Wave, 1 is Cutoff, 2 is
        // Amount.
        for (ParamDescriptor* d : {&wave, &cutoff, &amount})
            table.mVstParamDescriptors.push_back(*d);
        proxy.SetInstrumentIndexForSlot(0, static_cast<int32_t>(index));
        for (uint32_t i = 0; i < 3; ++i)
            controller.Add(MakeParamId(0, i, false), table.mVstParamDescriptors[i].mName, ParamValue(0.5f));
        // Instrument 6 is also the one Saved() puts into its presets. Its version is past 2.0, so
        // the 2.0 entries are the current mappings.
        wrapper.SetInstrumentVersion(6, "2.1.0");
        wrapper.SelectPresetLoadFilter();
    }
    // A preset without values, saved by the given version of the instrument; each test adds the
    // values it needs.
    PresetData Saved(const char* version)
    {
        PresetData preset;
        preset.mId.mName = "Old";
        preset.mId.mPackName = "Bank";
        preset.mId.mInstrumentId = 6;
        preset.mId.mInstrumentVersion = version;
        return preset;
    }
    // Takes the preset by value, so conversions and version stamps stay in the copy. A test can
    // therefore change one value and apply the same old preset again.
    float Applied(PresetData preset, uint32_t index)
    {
        EXPECT_TRUE(wrapper.ApplyPresetData(preset, 0));
        return controller.Value(MakeParamId(0, index, false));
    }

    ItemList oldItems, newItems;
    InstrumentParamDescProxy proxy;
    StateTest::FakeController controller;
    // Declared last because members are built in order and the wrapper needs the controller and
    // the proxy.
    PresetParamWrapper wrapper{controller, proxy};
};

TEST_F(WrapperTest, AListItemSavedByAnOlderVersionKeepsItsName)
{
    PresetData preset = Saved("1.5.0");
    preset.mValues["Wave"] = 0.5f; // "Square" of three items
    // "Square" is the last of the three new items, so the middle position 0.5 becomes 1.
    EXPECT_FLOAT_EQ(Applied(preset, 0), 1.f);
    preset.mValues["Wave"] = 0.9f; // "Noise", gone since 2.0
    EXPECT_FLOAT_EQ(Applied(preset, 0), 0.25f) << "an item that no longer exists gives the default";
    // Saved by the current version: positions already mean the new list.
    preset = Saved("2.0.0");
    preset.mValues["Wave"] = 0.5f;
    EXPECT_FLOAT_EQ(Applied(preset, 0), 0.5f);
}

TEST_F(WrapperTest, ARangeValueSavedByAnOlderVersionKeepsItsPlainValue)
{
    PresetData preset = Saved("1.2");
    preset.mValues["Cutoff"] = 0.5f; // 5 of 0..10
    // The plain value 5 lies at 5 / 20 = 0.25 of the new range. Likewise 1 meant 10, which is now
    // 0.5.
    EXPECT_FLOAT_EQ(Applied(preset, 1), 0.25f);
    preset.mValues["Cutoff"] = 1.f;
    EXPECT_FLOAT_EQ(Applied(preset, 1), 0.5f);
    // Before every versioned entry nothing converts (and it is logged).
    PresetData ancient = Saved("0.9.0");
    ancient.mValues["Cutoff"] = 0.5f;
    EXPECT_FLOAT_EQ(Applied(ancient, 1), 0.5f);
}

TEST_F(WrapperTest, ApplyingStampsTheCurrentVersions)
{
    PresetData preset = Saved("1.0.0");
    PresetDataId part;
    part.mInstrumentId = 6;
    preset.mChildren.push_back(part);
    // Called directly and not through Applied(), which would stamp a copy.
    ASSERT_TRUE(wrapper.ApplyPresetData(preset, 0));
    EXPECT_EQ(preset.mId.mInstrumentVersion, "2.1.0");
    EXPECT_EQ(preset.mChildren[0].mInstrumentVersion, "2.1.0");
}

// Notes the slot, the key prefix and the size of the host's parameter set at each call. When the
// context has an id, it also overwrites "Cutoff", so its effect shows in the values applied.
struct RecordingConverter : VersionedPresetConverter
{
    bool Convert(Context& context) override
    {
        slots.push_back(context.mSlot);
        prefixes.push_back(context.mPartPrefix);
        hosts.push_back(context.mHost.size());
        if (context.mId != nullptr)
            context.mPreset.mValues[context.mPartPrefix + "Cutoff"] = 0.75f;
        return true;
    }
    std::vector<uint32_t> slots;
    std::vector<std::string> prefixes;
    std::vector<size_t> hosts;
};

TEST_F(WrapperTest, TheInstrumentsConverterRunsBeforeTheValuesAreApplied)
{
    RecordingConverter converter;
    // The converter is installed for the whole process, and it is a local object here, so it must
    // be taken out again before the test ends.
    VersionedPresetConverter::Install(&converter);
    // The preset is of the current version, so no version mapping applies and the change from 0.1
    // to 0.75 can only come from the converter.
    PresetData preset = Saved("2.1.0");
    preset.mValues["Cutoff"] = 0.1f;
    EXPECT_FLOAT_EQ(Applied(preset, 1), 0.75f);
    EXPECT_TRUE(wrapper.RunPresetConverter(preset, 1));
    VersionedPresetConverter::Install(nullptr);
    EXPECT_FALSE(wrapper.RunPresetConverter(preset, 0)) << "the base converter changes nothing";
    // Slot 0 was recorded by the apply and slot 1 by the direct call. The last call came after the
    // converter was removed and left no entry.
    EXPECT_EQ(converter.slots, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(converter.prefixes, (std::vector<std::string>{"", "_Slot1_"}));
    EXPECT_EQ(converter.hosts, (std::vector<size_t>{3, 0})) << "slot 1 has no table";
}

TEST_F(WrapperTest, AnEmptyPartIsNeitherConvertedNorStamped)
{
    RecordingConverter converter;
    VersionedPresetConverter::Install(&converter);
    PresetData preset = Saved("1.0.0");
    preset.mChildren.resize(2); // parts without a stored preset
    preset.mChildren[1].mInstrumentVersion = "1.0.0";
    // Slot 2 belongs to the child at index 1. No instrument was set there, so its old version has
    // to stay as it is.
    wrapper.ApplyPresetData(preset, 2);
    VersionedPresetConverter::Install(nullptr);
    EXPECT_TRUE(converter.slots.empty());
    EXPECT_EQ(preset.mChildren[1].mInstrumentVersion, "1.0.0");
}

TEST_F(WrapperTest, MacroOnlyParametersAreStoredOnceAMappingWasEdited)
{
    bool edited = false;
    // The source is a function holding a reference to the flag and is asked again for each preset,
    // so the change below takes effect without setting it anew.
    wrapper.SetMappingEditedSource([&edited] { return edited; });
    EXPECT_EQ(wrapper.GetPresetData(0).mValues.count("Amount"), 0u);
    edited = true;
    EXPECT_EQ(wrapper.GetPresetData(0).mValues.count("Amount"), 1u);
}

TEST_F(WrapperTest, SecondNameAndPartComeFromTheDescriptor)
{
    // Parameter 0 has a second name and a part number in its descriptor. Parameter 1 has neither
    // and shows the fallbacks.
    EXPECT_EQ(wrapper.GetParameterSecondName(MakeParamId(0, 0, false)), "Oscillator Shape");
    EXPECT_EQ(wrapper.GetParameterPart(MakeParamId(0, 0, false)), 2);
    EXPECT_EQ(wrapper.GetParameterSecondName(MakeParamId(0, 1, false)), "");
    EXPECT_EQ(wrapper.GetParameterPart(MakeParamId(0, 9, false)), 0) << "no such parameter";
    EXPECT_EQ(wrapper.GetParameterPart(MakeParamId(0, 1, false)), 0) << "one slot: all of it is part 0";
}

// Where the parts are processor slots, a part slot's parameters belong to the
// part it plays and the main slot's to none: a part's reset stays in its slot.
TEST_F(WrapperTest, PartSlotsMakeTheParts)
{
    // Giving slot 2 a table turns the layout into one with part slots. The parameter in slot 2
    // then answers part 1, and the main slot's changes from 0, as in the test before, to -1.
    ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(2, proxy.GetSlotDescriptorsIndex(0)));
    EXPECT_EQ(wrapper.GetParameterPart(MakeParamId(2, 1, false)), 1);
    EXPECT_EQ(wrapper.GetParameterPart(MakeParamId(0, 1, false)), -1);
    EXPECT_EQ(wrapper.GetParameterPart(MakeParamId(0, 0, false)), 2) << "a part number of its own stays";
}

// A main-slot table with a parameter every filter takes, one kept only in
// the host's state (float and data), and a part slot with the same names.
class FilterTest : public ::testing::Test
{
protected:
    // Slots 0 and 1 share one table, so the same parameter names exist twice. In a preset the main
    // slot's keys are bare and those of slot 1 start with "_Slot1_".
    FilterTest() : proxy(kNbProcessorSlots)
    {
        auto* array = InstrumentParamDescArray::GetInstance();
        const size_t index = array->GetNbInstrumentParamDesc();
        array->Resize(index + 1);
        InstrumentParamDesc& table = array->At(index);
        ParamDescriptor cutoff;
        cutoff.mName = "Cutoff";
        ParamDescriptor voices;
        voices.mName = "Voices";
        // Assigning the flag replaces the default ones, so the state filter takes this parameter
        // but the preset save filter does not.
        voices.mFlags = kSavedInState;
        ParamDescriptor wavetable;
        wavetable.mName = "Wavetable";
        wavetable.mFlags = kSavedInState;
        // The length is needed because the data is all zero bytes. A default of this kind makes
        // the stored value data instead of a float.
        wavetable.mDefaultValue = ParamValue("\0\0\0\0", 4);
        for (ParamDescriptor* d : {&cutoff, &voices, &wavetable})
            table.mVstParamDescriptors.push_back(*d);
        for (uint32_t slot : {0u, 1u})
        {
            proxy.SetInstrumentIndexForSlot(slot, static_cast<int32_t>(index));
            controller.Add(MakeParamId(slot, 0, false), "Cutoff", ParamValue(0.5f));
            controller.Add(MakeParamId(slot, 1, false), "Voices", ParamValue(0.25f));
            controller.Add(MakeParamId(slot, 2, false), "Wavetable", ParamValue("wxyz", 4));
        }
        // The stored values differ from the live ones (Cutoff 0.9 against 0.5), so a test can tell
        // which were used. "Unknown" belongs to no descriptor.
        stored.mValues = {{"Cutoff", 0.9f}, {"Voices", 0.2f}, {"Unknown", 0.3f}, {"_Slot1_Voices", 0.4f}};
        stored.mStringValues = {{"Wavetable", "abcd"}, {"_Slot1_Wavetable", "efgh"}};
    }
    // Data keys get the mark "data:", so a float and a data value of the same name stay apart in
    // one set.
    std::set<std::string> Keys(const PresetData& preset)
    {
        std::set<std::string> keys;
        for (const auto& [key, value] : preset.mValues)
            keys.insert(key);
        for (const auto& [key, value] : preset.mStringValues)
            keys.insert("data:" + key);
        return keys;
    }

    InstrumentParamDescProxy proxy;
    StateTest::FakeController controller;
    PresetData stored;
};

TEST_F(FilterTest, RemovingFilteredParametersDropsOnlyTheSlotsValuesOutsideTheFilter)
{
    PresetParamWrapper wrapper{controller, proxy};
    // The same copy passes through all three steps. That works because the first two must remove
    // nothing.
    PresetData preset = stored;
    wrapper.RemoveFilteredParameters(preset, 0);
    EXPECT_EQ(Keys(preset), Keys(stored)) << "without a filter nothing is removed";

    wrapper.SelectStateFilter();
    wrapper.RemoveFilteredParameters(preset, 0);
    EXPECT_EQ(Keys(preset), Keys(stored)) << "the state keeps every one of them";

    // Now "Voices" and "Wavetable" go, because they are kept in the state alone.
    wrapper.SelectPresetSaveFilter();
    wrapper.RemoveFilteredParameters(preset, 0);
    // Unknown keys and a part's prefixed keys are not the main slot's.
    EXPECT_EQ(Keys(preset), (std::set<std::string>{"Cutoff", "Unknown", "_Slot1_Voices", "data:_Slot1_Wavetable"}));
    EXPECT_FLOAT_EQ(preset.mValues.at("Cutoff"), 0.9f) << "a kept value is not replaced by the live one";

    PresetData noTable = stored;
    wrapper.RemoveFilteredParameters(noTable, 2);
    EXPECT_EQ(Keys(noTable), Keys(stored)) << "a slot without a table removes nothing";
}

TEST_F(FilterTest, TheLivePresetIsTheCurrentOneWithTheLiveValuesOverIt)
{
    Quarvin::JuceQuarvinLib::IPresetManager manager;
    // No filter is selected on this wrapper beforehand; the results below have to come from the
    // manager's own call.
    manager.SetPresetParamWrapper(std::make_unique<PresetParamWrapper>(controller, proxy));
    manager.GetState().mPresetData = stored;
    manager.GetState().mPresetData.mId.mName = "Current";

    const PresetData live = manager.GetLivePresetData(0);
    EXPECT_EQ(live.mId.mName, "Current");
    // The live 0.5 replaces the stored 0.9, and slot 1's Cutoff is added although the stored
    // preset had none and slot 0 was asked for. State-only values are dropped even though they
    // were stored.
    EXPECT_FLOAT_EQ(live.mValues.at("Cutoff"), 0.5f);
    EXPECT_FLOAT_EQ(live.mValues.at("_Slot1_Cutoff"), 0.5f);
    EXPECT_FLOAT_EQ(live.mValues.at("Unknown"), 0.3f) << "a value of a newer instrument survives a save";
    EXPECT_EQ(live.mValues.count("Voices"), 0u);
    EXPECT_EQ(live.mStringValues.count("Wavetable"), 0u);
}

TEST_F(FilterTest, EachSlotTakesTheValuesUnderItsOwnKeysAndDefaultsForTheRest)
{
    // The first two members are the preset's content, the others the values expected in the main
    // slot and in slot 1 after applying it.
    struct Case
    {
        std::map<std::string, float> values;
        std::map<std::string, std::string> strings;
        float mainVoices, partVoices;
        std::string mainTable, partTable;
    };
    // Keys next to a part's prefix, of an absent part, of the main slot only, of the part only, or none.
    const std::string none(4, '\0');
    // Taken from a fresh descriptor, because the fixture sets no default for "Voices".
    const float d = ParamDescriptor{}.mDefaultValue.GetFloat();
    const std::vector<Case> cases = {
        {{}, {}, d, d, none, none},
        {{{"Voices", 0.7f}}, {}, 0.7f, d, none, none},
        {{{"_Slot1_Voices", 0.6f}}, {}, d, 0.6f, none, none},
        {{}, {{"_Slot1_Wavetable", "efgh"}}, d, d, none, "efgh"},
        {{}, {{"Wavetable", "abcd"}}, d, d, "abcd", none},
        {{{"_Slot1", 0.1f}, {"_Slot1Voices", 0.2f}, {"_Slot10_Voices", 0.3f}, {"_Slot2_Voices", 0.4f}},
         {{"_Slot1_", "zz"}},
         d, d, none, none},
        {{{"_Slot0_Voices", 0.3f}, {"_Slot1_Voices", 0.55f}, {"Voices", 0.8f}}, {{"Wavetable", "abcd"}}, 0.8f, 0.55f,
         "abcd", none},
    };
    for (const Case& c : cases)
    {
        // The controller is shared by all cases, so each one starts from known live values. "wxyz"
        // is expected nowhere, so a slot that was skipped instead of reset to its default shows
        // up.
        for (uint32_t slot : {0u, 1u})
        {
            controller.performEdit(0, MakeParamId(slot, 1, false), ParamValue(0.25f));
            controller.performEdit(0, MakeParamId(slot, 2, false), ParamValue("wxyz", 4));
        }
        PresetParamWrapper wrapper{controller, proxy};
        // "Voices" and "Wavetable" are kept in the state alone, so this filter is needed for them
        // to be applied.
        wrapper.SelectStateFilter();
        PresetData preset;
        preset.mValues = c.values;
        preset.mStringValues = c.strings;
        // Applying at slot 0 must also fill slot 1 from its prefixed keys. "_Slot10_Voices" must
        // not match the prefix of slot 1, and "_Slot0_Voices" must not reach the main slot, which
        // takes "Voices" = 0.8 in the last case.
        ASSERT_TRUE(wrapper.ApplyPresetData(preset, 0));
        const auto text = [this](uint32_t slot) {
            const ParamValue& v = controller.GetParamInterface(MakeParamId(slot, 2, false))->GetValue();
            // Uses the size, not a terminating zero, since the default data consists of zero
            // bytes.
            return std::string(reinterpret_cast<const char*>(v.GetData()), v.GetSize());
        };
        const std::string label = "case with " + std::to_string(c.values.size() + c.strings.size()) + " keys";
        EXPECT_FLOAT_EQ(controller.Value(MakeParamId(0, 1, false)), c.mainVoices) << label;
        EXPECT_FLOAT_EQ(controller.Value(MakeParamId(1, 1, false)), c.partVoices) << label;
        EXPECT_EQ(text(0), c.mainTable) << label;
        EXPECT_EQ(text(1), c.partTable) << label;
    }
}

TEST_F(FilterTest, StoringAnIdOfNoSlotStoresNothing)
{
    PresetParamWrapper wrapper{controller, proxy};
    PresetData preset;
    wrapper.StoreParameterInPreset(preset, MakeParamId(5, 0, false));
    wrapper.StoreParameterInPreset(preset, 0xFFFFFFFFu);
    EXPECT_TRUE(Keys(preset).empty());
    // A valid id on the same preset does store its value, under the prefixed key, so the empty
    // result before was not a wrapper that stores nothing at all.
    wrapper.StoreParameterInPreset(preset, MakeParamId(1, 0, false));
    EXPECT_EQ(Keys(preset), (std::set<std::string>{"_Slot1_Cutoff"}));
}

TEST_F(FilterTest, ThePartsInstrumentsAreStampedWithTheirOwnVersions)
{
    PresetParamWrapper wrapper{controller, proxy};
    wrapper.SetInstrumentVersion(6, "3.0.0");
    // The source gives an empty text for 6, so "3.0.0" must come from the version set directly.
    // Instrument 12 was not set and is answered by the source.
    wrapper.SetInstrumentVersionSource([](int32_t id) { return id == 12 ? std::string("1.4.0") : std::string(); });
    EXPECT_EQ(wrapper.GetInstrumentVersion(6), "3.0.0");
    EXPECT_EQ(wrapper.GetInstrumentVersion(12), "1.4.0");
    EXPECT_EQ(wrapper.GetInstrumentVersion(13), "");
    EXPECT_EQ(wrapper.GetInstrumentVersion(0), "") << "no instrument has no version";

    PresetData preset = stored;
    preset.mId.mInstrumentId = 60;
    preset.mId.mMode = 1;
    // Each child is stamped by its own instrument id, one from the source and one from the version
    // set directly, not with a version of the host preset.
    preset.mChildren.resize(2);
    preset.mChildren[0].mInstrumentId = 12;
    preset.mChildren[1].mInstrumentId = 6;
    wrapper.SelectPresetLoadFilter();
    ASSERT_TRUE(wrapper.ApplyPresetData(preset, 0));
    EXPECT_EQ(preset.mChildren[0].mInstrumentVersion, "1.4.0");
    EXPECT_EQ(preset.mChildren[1].mInstrumentVersion, "3.0.0");
}

} // namespace
