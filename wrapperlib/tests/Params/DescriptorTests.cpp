/*
 * Checks the descriptor tables: one table's ids, names, flags and bindings, then the proxy that
 * maps slots to tables. Adding a descriptor returns its id within the table, counted from 0 for
 * host parameters and from 0x80000000 for internal ones. The proxy adds 1000000 per slot to such
 * an id and takes it off again on lookup. The tables the proxy reads sit in one shared array, so a
 * table has to be filled there and assigned to a slot before that slot answers with real
 * descriptors.
 */
#include "Params/ParameterDescriptors.h"

#include "../Support/DescriptionTables.h"

#include "CException.h"
#include "math/mapping/TablePotardMapping.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Quarvin::WrapperLib;

namespace
{
ParamDescriptor Named(const std::string& name)
{
    ParamDescriptor d;
    d.mName = name;
    return d;
}

// The array of tables is a single shared instance that Resize never shrinks. Resetting it on both
// sides of a test keeps sizes and names from leaking into the next one.
class DescriptorTables : public ::testing::Test
{
protected:
    void SetUp() override { Testing::ResetDescriptionTables(); }
    void TearDown() override { Testing::ResetDescriptionTables(); }
};
} // namespace

TEST(InstrumentParamDesc, AddLookupAndDuplicates)
{
    InstrumentParamDesc table;
    table.Reserve(10, 10);
    EXPECT_EQ(table.AddVstParamDescriptor(Named("a")), 0u);
    EXPECT_EQ(table.AddVstParamDescriptor(Named("b")), 1u);
    EXPECT_EQ(table.AddVstParamDescriptor(Named("c")), 2u);
    EXPECT_EQ(table.AddInternalParamDescriptor(Named("i0")), 0x80000000u);
    table.AddInternalParamDescriptor(Named("i1"));
    table.AddInternalParamDescriptor(Named("i2"));

    try
    {
        // The name "b" belongs to a host parameter, yet adding it as an internal one throws: names
        // are unique across both kinds. The failed add leaves the three internal descriptors as
        // they were.
        table.AddInternalParamDescriptor(Named("b"));
        FAIL();
    }
    catch (const Quarvin::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("b: duplicate parameter name."), std::string::npos);
    }
    EXPECT_EQ(table.GetNbInternalParams(), 3u);

    EXPECT_EQ(table.GetDescriptor(0x80000002u).mName, "i2");
    // Only ids 0 to 2 exist among the host parameters. An unknown id yields a default descriptor
    // with an empty name, not an exception, so callers can tell it by the name.
    const ParamDescriptor& fallback = table.GetDescriptor(5);
    EXPECT_TRUE(fallback.mName.empty());
    EXPECT_EQ(fallback.mDefaultValue, 0.5f);
    EXPECT_EQ(fallback.mVstFlags, 1u);
    EXPECT_EQ(fallback.mFlags, kSavedInState | kSavedInPreset | kMidiAssignable);
    EXPECT_TRUE(fallback.mTransmittedToProcessor);
    EXPECT_EQ(fallback.mEngineParamId, kUnsetIndex);
    // Unlike the plain lookup above, this one throws for an id it cannot serve.
    EXPECT_THROW(table.GetDescriptorForQuarvinMandatoryParameter(7), Quarvin::CException);
    EXPECT_EQ(table.GetParamIndex("i1"), 0x80000001u);
    EXPECT_FALSE(table.GetParamIndex("zz"));
}

TEST(InstrumentParamDesc, SideListsSurviveGrowth)
{
    InstrumentParamDesc table; // deliberately not reserved
    ParamDescriptor both = Named("both");
    both.mFlags |= kSavedInPrefFile;
    both.mMappingFlags = kMappingParam;
    table.AddInternalParamDescriptor(both);
    // The side lists hold pointers to descriptors. Without a reserve, a hundred more adds move the
    // descriptors in memory, so the lists must be brought up to date or their pointers would
    // dangle.
    for (int i = 0; i < 100; ++i)
        table.AddInternalParamDescriptor(Named("p" + std::to_string(i)));
    ASSERT_EQ(table.GetMappingRoleParams().size(), 1u);
    ASSERT_EQ(table.GetPrefFileParams().size(), 1u);
    EXPECT_EQ(table.GetMappingRoleParams()[0].first, table.GetPrefFileParams()[0].first);
    EXPECT_EQ(table.GetMappingRoleParams()[0].second, &table.mInternalParamDescriptors[0]);
    EXPECT_EQ(table.GetPrefFileParams()[0].second->mName, "both");
}

TEST(InstrumentParamDesc, MandatoryRangesAndReservedControllers)
{
    InstrumentParamDesc table;
    table.Reserve(2200, 60);
    for (int i = 0; i < 100; ++i)
        table.AddVstParamDescriptor(Named("v" + std::to_string(i)));
    // With 100 host parameters the mandatory ones are the last 81, indices 19 to 99.
    EXPECT_FALSE(table.IsQuarvinMandatoryParameter(18));
    EXPECT_TRUE(table.IsQuarvinMandatoryParameter(19));
    EXPECT_TRUE(table.IsQuarvinMandatoryParameter(99));
    // Takes no index, so it has to be called at the point where the next descriptor added is the
    // first helper, here index 100. The mandatory range then still starts at 19 and runs on
    // through the helpers.
    table.SetFirstMIDICCHelper();
    for (uint32_t i = 0; i < kNbMidiCCHelpers; ++i)
        table.AddVstParamDescriptor(Named("h" + std::to_string(i)));
    EXPECT_TRUE(table.IsQuarvinMandatoryParameter(2179));
    EXPECT_FALSE(table.IsQuarvinMandatoryParameter(18));
    EXPECT_FALSE(table.IsQuarvinMandatoryParameter(0x80000000u)); // fewer than 56 internal

    // An unknown name reserves nothing. A known one is entered under its id and loses its host
    // flags and its MIDI assignability.
    table.SetReservedParam("missing", 64);
    EXPECT_TRUE(table.mReservedParamIds.empty());
    table.SetReservedParam("v3", 64);
    EXPECT_EQ(table.mVstParamDescriptors[3].mVstFlags, 0u);
    EXPECT_FALSE(table.mVstParamDescriptors[3].HasFlag(kMidiAssignable));
    int32_t controller = -1;
    // Returns 0 when the parameter is reserved and 1 when it is not.
    EXPECT_EQ(table.GetReservedControllerNumber(3, controller), 0);
    EXPECT_EQ(controller, 64);
    EXPECT_EQ(table.GetReservedControllerNumber(4, controller), 1);

    // The binding is also entered in the reverse map, from engine id 77 to parameter 2. The two
    // calls after it name descriptors that do not exist, and report false.
    EXPECT_TRUE(table.SetDescriptorPlugInsBinding(2, 77));
    EXPECT_EQ(table.mEngineIdToParamId.at(77), 2u);
    EXPECT_FALSE(table.SetDescriptorPlugInsBinding(0x80000000u, 1));
    EXPECT_FALSE(table.SetShouldBeSentToEngine(5000, false));
}

TEST(InstrumentParamDesc, VersionsAndCustomMappings)
{
    // The parts compare as numbers: 2 is less than 10, whereas as text "1.2" would sort after
    // "1.10.0". Parts left out count as 0.
    EXPECT_TRUE(InstrumentVersion::FromString("1.2") < InstrumentVersion::FromString("1.10.0"));
    EXPECT_EQ(InstrumentVersion::FromString("1.2"), (InstrumentVersion{1, 2, 0}));
    EXPECT_EQ(InstrumentVersion::FromString("7"), (InstrumentVersion{7, 0, 0}));

    InstrumentParamDesc table;
    EXPECT_EQ(table.GetCustomMapping("t"), nullptr);
    table.AddCustomMapping("t", std::make_unique<Quarvin::MappingTools::TablePotardMapping>(std::vector<float>{1, 2}));
    auto* first = table.GetCustomMapping("t");
    // A name can be taken once. The refused mapping must not replace the first, since callers hold
    // plain pointers to it.
    EXPECT_THROW(table.AddCustomMapping("t", std::make_unique<Quarvin::MappingTools::TablePotardMapping>(
                                                 std::vector<float>{3, 4})),
                 Quarvin::CException);
    EXPECT_EQ(table.GetCustomMapping("t"), first);
}

TEST_F(DescriptorTables, ArrayOnlyGrows)
{
    auto* array = InstrumentParamDescArray::GetInstance();
    array->Resize(3);
    EXPECT_EQ(array->GetNbInstrumentParamDesc(), 3u);
    EXPECT_EQ((*array)[2].GetFirstMIDICCHelper(), kUnsetIndex);
    // A smaller size is ignored, so a table index already given to a slot stays in range.
    array->Resize(2);
    EXPECT_EQ(array->GetNbInstrumentParamDesc(), 3u);
}

TEST_F(DescriptorTables, ProxyMapsSlotsToTables)
{
    InstrumentParamDescProxy proxy(3);
    // Slot 0 starts on table 0 and the others on none, shown as -1. Counts and descriptors of an
    // empty slot come back as 0 and the default, while asking for its table throws.
    EXPECT_EQ(proxy.GetSlotDescriptorsIndex(0), 0);
    EXPECT_EQ(proxy.GetSlotDescriptorsIndex(1), -1);
    EXPECT_EQ(proxy.GetNbVstParams(1), 0u);
    EXPECT_TRUE(proxy.GetDescriptor(1, 0).mName.empty());
    try
    {
        proxy.GetInstrumentParamDesc(3);
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "out of range slot id");
    }
    try
    {
        proxy.GetInstrumentParamDesc(1);
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "empty slot");
    }

    uint32_t slot = 0;
    // The slot is the id without its top bit, divided by 1000000: 2000005 gives 2. An id of slot 3
    // is refused because this proxy has slots 0 to 2.
    EXPECT_TRUE(proxy.GetSlotIdFromParamId(2 * 1000000 + 5, slot));
    EXPECT_EQ(slot, 2u);
    EXPECT_TRUE(proxy.GetSlotIdFromParamId(0x80000000u + 1000000 + 3, slot));
    EXPECT_EQ(slot, 1u);
    EXPECT_FALSE(proxy.GetSlotIdFromParamId(3 * 1000000, slot));

    auto* array = InstrumentParamDescArray::GetInstance();
    array->Resize(2);
    InstrumentParamDesc& part = (*array)[1];
    part.Reserve(4, 8);
    part.AddVstParamDescriptor(Named("cutoff"));
    for (int i = 0; i < 6; ++i)
        part.AddInternalParamDescriptor(Named("x" + std::to_string(i)));
    // Ids given to a table carry no slot. The proxy adds it: internal index 2 in slot 1 is found
    // below as 0x80000000 + 1000000 + 2.
    part.SetDescriptorPlugInsBinding(0x80000002u, 42);
    ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(1, 1));
    EXPECT_FALSE(proxy.SetInstrumentIndexForSlot(3, 1));

    uint32_t id = 0;
    EXPECT_TRUE(proxy.GetParamIdFromIndex(1, 5, true, id));
    EXPECT_EQ(id, 0x80000000u + 1000000 + 5);
    // Six internal parameters make 5 the last index. A failed lookup overwrites the output with
    // 0xFFFFFFFF.
    EXPECT_FALSE(proxy.GetParamIdFromIndex(1, 6, true, id));
    EXPECT_EQ(id, 0xFFFFFFFFu);
    EXPECT_TRUE(proxy.GetParamIdFromEngineId(1, 42, id));
    EXPECT_EQ(id, 0x80000000u + 1000000 + 2);
    EXPECT_FALSE(proxy.GetParamIdFromEngineId(1, 43, id));

    proxy.SetParamUnit(1000000, "Hz");
    EXPECT_EQ(proxy.GetDescriptor(1000000).mUnit, "Hz");
    proxy.SetParamUnit(1000001, "Hz"); // names nothing: the default stays as it is
    EXPECT_TRUE(proxy.GetDescriptor(1, 1).mUnit.empty());
}

TEST_F(DescriptorTables, ParamIdFromNameReadsTheSlotPrefix)
{
    InstrumentParamDescProxy proxy(3);
    auto* array = InstrumentParamDescArray::GetInstance();
    array->Resize(3);
    (*array)[0].AddVstParamDescriptor(Named("a"));
    (*array)[0].AddVstParamDescriptor(Named("_Slot_gain"));
    (*array)[0].AddVstParamDescriptor(Named("_Slot99999999999999999999_gain"));
    (*array)[2].AddVstParamDescriptor(Named("x"));
    (*array)[2].AddVstParamDescriptor(Named("gain"));
    // Slot 1 stays without a table. In slot 2 "gain" is index 1, after "x", so "_Slot2_gain" has
    // to give 2000001.
    proxy.SetInstrumentIndexForSlot(2, 2);

    struct Case
    {
        const char* name;
        bool found;
        uint32_t id;
    } cases[] = {
        {"_Slot2_gain", true, 2 * 1000000 + 1},
        {"_Slot_gain", true, 1},                              // no number: the whole name in slot 0
        {"_Slot2gain", false, 0},                             // no '_' after the number
        {"_Slot7_gain", false, 0},                            // no such slot
        {"_Slot99999999999999999999_gain", true, 2},          // too large for a number: a plain name
        {"a", true, 0},
    };
    for (const auto& c : cases)
    {
        // A start value that no case expects, so a lookup that reports success without writing the
        // id is noticed.
        uint32_t id = 12345;
        EXPECT_EQ(proxy.GetParamIdFromName(c.name, id), c.found) << c.name;
        if (c.found)
        {
            EXPECT_EQ(id, c.id) << c.name;
        }
    }
    // The helper range is 2080 indices long: from 100 it ends at 2179, both ends included.
    EXPECT_TRUE(InstrumentParamDescProxy::IsMidiCCHelperIndex(100, 2179));
    EXPECT_FALSE(InstrumentParamDescProxy::IsMidiCCHelperIndex(100, 2180));
    EXPECT_FALSE(InstrumentParamDescProxy::IsMidiCCHelperIndex(100, 99));
}
