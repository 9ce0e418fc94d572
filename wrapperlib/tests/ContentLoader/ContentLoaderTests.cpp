/*
 * Checks the contents reader from whole files down to single parameter elements. The file tests
 * read XML fixtures, where 1 means success and 2 a failure explained in the captured log, and then
 * inspect the process-wide tables, or a loader's own contents when item lists are wanted by name.
 * The element tests prepare a processor, a table and a constant by hand and parse one element from
 * a string, so a refusal reaches them as an exception. The tables outlive the loaders that fill
 * them, which is why several tests reset them between reads.
 */
#include "ContentLoaderFixture.h"

#include "CException.h"
#include "Interfaces/FilePathIndexer.h"
#include "basictools/tests/CommaDecimalLocale.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <cstring>
#include <functional>
#include <unistd.h>

using namespace ContentLoaderTests;

TEST_F(ContentLoaderTest, MinimalFileLayout)
{
    ASSERT_EQ(ReadFixture("minimal.xml"), 1);
    const ProcessorDescriptors* processors = ProcessorDescriptors::GetInstance();
    ASSERT_EQ(processors->Size(), 1u);
    EXPECT_EQ(processors->GetDescriptor(0).mType, "/A/B/libEngine.so");
    EXPECT_TRUE(processors->GetDescriptor(0).mIsMain);

    InstrumentParamDesc& table = Table();
    EXPECT_EQ(table.mContentsVersionMajor, 1);
    EXPECT_EQ(table.mContentsVersionBugfix, 3);
    EXPECT_EQ(table.GetInstrumentVersionGenerated(), "2.0");
    // The file's own 10 parameters come first and the built-in ones follow. Ids 10 to 90 make 81
    // of these, and the helpers from 91 to 2170 make 2080, which is 130 controllers on 16
    // channels: 81 + 2080 = 2161.
    EXPECT_EQ(table.GetNbVstParams(), 10u + 2161u);
    // Internal parameters are numbered apart, from 0x80000000 up. With 3 from the file and 56
    // built in, CPU follows the file's own at index 3 and the last one has index 58.
    EXPECT_EQ(table.GetNbInternalParams(), 3u + 56u);
    struct Case
    {
        const char* name;
        uint32_t id;
    } ids[] = {{"p0", 0},
               {"p9", 9},
               {"VST_ProgramChange_0", 10},
               {"Select Preset Timeout", 26},
               {"MPE_PitchBend_0", 42},
               {"MPE_GlobalBrightness", 90},
               {"MIDI CC helper 0 [1]", 91},
               {"MIDI CC helper 129 [16]", 2170},
               {"CPU", 0x80000003u},
               {"HardwareMappingChanged", 0x80000000u + 58}};
    for (const auto& c : ids)
        EXPECT_EQ(table.GetParamIndex(c.name), c.id) << c.name;
    EXPECT_EQ(table.GetFirstMIDICCHelper(), 91u);

    const ParamDescriptor& program = ByName("VST_ProgramChange_3");
    // 0x8000 is the bit VST 3 uses for a program change parameter. Its 128 items match the 128
    // MIDI program numbers.
    EXPECT_EQ(program.mVstFlags, 0x8000u);
    EXPECT_EQ(program.GetItems().size(), 128u);
    EXPECT_EQ(program.mFlags, kIgnoreOnLoad);
    EXPECT_EQ(ByName("Browse Preset").mDisplayName, "Navigate through presets");
    EXPECT_TRUE(ByName("Browse Preset").HasFlag(kMidiAssignable));
    EXPECT_EQ(ByName("MPE_PitchBend_3").mMapping.mMin, -1.f);
    uint32_t tableId = 0;
    InstrumentParamDescProxy proxy(3);
    // The return value 0 means found, and the id comes back through tableId. That variable starts
    // at 0, the id of p0, so a lookup that reported success without writing an id would fail the
    // next check.
    EXPECT_EQ(proxy.FindMidiControllerParam(0, 3, 74, tableId), 0);
    EXPECT_EQ(tableId, *table.GetParamIndex("MPE_Brightness_3"));

    const ParamDescriptor& channel = ByName("MIDI Channel");
    EXPECT_EQ(channel.mFlags, kSavedInState | kSavedInPrefFile);
    EXPECT_EQ(channel.GetItems().size(), 17u);
    EXPECT_EQ(ByName("MIDI Controller").GetItems(), std::vector<std::string>{"None"});
    EXPECT_EQ(ByName("HardwareMappingChanged").mFlags, kSavedInPreset);
    EXPECT_EQ(ByName("PluginHostType").GetItems().at(38), "Studio One");
    EXPECT_EQ(ByName("PolyLimiter").mItemList->mProcessorValues.back(), 512);
    const ParamDescriptor& gui = ByName("GUI Visible");
    EXPECT_TRUE(gui.mTransmittedToProcessor);
    // The built-in parameter goes to processor 0, the only one this file registers.
    EXPECT_EQ(gui.mProcessorId, 0u);
    EXPECT_EQ(ByName("__HW_Mapped__19").mMappingFlags, kMappingParam);
    // The two ids sit on either side of the border: 9 is the file's last parameter and 10 the
    // first built-in one.
    EXPECT_TRUE(table.IsQuarvinMandatoryParameter(10));
    EXPECT_FALSE(table.IsQuarvinMandatoryParameter(9));

    // Another slot reading the same kind of file: no processor registered,
    // no MIDI helpers.
    ASSERT_EQ(ReadFixture("minimal.xml", 1), 1);
    EXPECT_EQ(processors->Size(), 1u);
    // 81 is what remains of 2161 once the 2080 controller helpers are taken away; only the table
    // of slot 0 gets those.
    EXPECT_EQ(Table(1).GetNbVstParams(), 10u + 81u);
}

TEST_F(ContentLoaderTest, DeclaredBuiltInIsKeptAndMappedGroupCanBeLeftOut)
{
    ASSERT_EQ(ReadFixture("builtins.xml"), 1);
    EXPECT_EQ(Table().GetNbInternalParams(), 16u); // the file's CPU stands in for the built-in one
    // The file's CPU keeps the place the file gives it, the first internal id, instead of moving
    // to where the built-in one would be added.
    EXPECT_EQ(Table().GetParamIndex("CPU"), 0x80000000u);
    EXPECT_EQ(ByName("CPU").mDefaultValue, 0.25f);
    // Leaving out the mapped group takes its numbered parameters away but not
    // HardwareMappingChanged, which has to remain.
    EXPECT_FALSE(Table().GetParamIndex("__Mapped__0").has_value());
    EXPECT_TRUE(Table().GetParamIndex("HardwareMappingChanged").has_value());
}

TEST_F(ContentLoaderTest, BlocksNameTheirInstances)
{
    ASSERT_EQ(ReadFixture("blocks.xml"), 1);
    // A parameter inside blocks is repeated per instance, and its name, display name and engine
    // name are each built by their own pattern. Voice2_Osc3_Level shows the difference: its name
    // carries both numbers, its engine name only the oscillator's, and its single id is the
    // oscillator number counted from zero, 3 - 1 = 2. A single id of -1 means that the parameter
    // has none. Aux, between Bus0 and Bus2, shows that an instance may have a name of its own in
    // place of a number.
    struct Case
    {
        const char* name;
        const char* display;
        const char* engine;
        int32_t singleId;
    } cases[] = {
        {"Voice1_Osc1_Level", "Voice1 V 1 Osc1 Lvl 1", "OSC1_level", 0},
        {"Voice2_Osc3_Level", "Voice2 V 2 Osc3 Lvl 3", "OSC3_level", 2},
        {"EnvAttack", "Env Attack", "ENVatk", -1},
        {"Bus0_Send", "Bus0 Send", "send", -1},
        {"Aux_Send", "Aux Send", "send", -1},
        {"Bus2_Send", "Bus2 Send", "send", -1},
        {"Left_Pan", "L side Pan", "pan", -1},
        {"Right_Pan", "R side Pan", "pan", -1},
    };
    for (const auto& c : cases)
    {
        const ParamDescriptor& d = ByName(c.name);
        EXPECT_EQ(d.mDisplayName, c.display) << c.name;
        EXPECT_EQ(d.mProcessorParamName, c.engine) << c.name;
        EXPECT_EQ(d.mSingleId, c.singleId) << c.name;
    }
    // Twelve fits two voices with three oscillators each (6), one envelope parameter, three sends
    // and two pans.
    EXPECT_EQ(Table().GetNbVstParams(), 12u + 2161u);
}

TEST_F(ContentLoaderTest, IncludesResolveAgainstTheirOwnFolder)
{
    ASSERT_EQ(ReadFixture("include_main.xml"), 1);
    for (const char* name : {"Top", "Wrap1_Inner", "Wrap2_Inner", "Child1_Mode", "Child2_Mode", "Grand"})
        EXPECT_TRUE(Table().GetParamIndex(name).has_value()) << name;
    EXPECT_EQ(ByName("Child2_Mode").GetItems(), (std::vector<std::string>{"x", "y"}));
    // The six names above account for the whole count, so an include read twice or a stray extra
    // parameter would show here.
    EXPECT_EQ(Table().GetNbVstParams(), 6u + 2161u);
}

TEST_F(ContentLoaderTest, IncludeCyclesFailInsteadOfRecursing)
{
    // The cycle has to be noticed before the file is opened again, since following it would never
    // end. The read then fails like any other bad file, with 2 and a log line.
    EXPECT_EQ(ReadFixture("include_self.xml"), 2);
    EXPECT_TRUE(Logged("include_self.xml' includes itself."));
    ResetTables();
    EXPECT_EQ(ReadFixture("include_cycle_a.xml"), 2);
    // A cycle that runs through a second file is reported under the name of the file it comes back
    // to, here the one the read began with.
    EXPECT_TRUE(Logged("include_cycle_a.xml' includes itself."));
}

TEST_F(ContentLoaderTest, ConstantsListsAndRanges)
{
    ASSERT_EQ(ReadFixture("lists.xml"), 1);
    const ParamDescriptor& five = ByName("Five");
    // A list value is stored as its position between 0 and 1, the item index divided by the number
    // of items less one. With five items 0.75 is item 3, since 3 / 4 = 0.75, and the reset value
    // follows the default.
    EXPECT_EQ(five.mDefaultValue, 0.75f);
    EXPECT_EQ(five.mResetValueNorm, 0.75f);
    EXPECT_EQ(five.mItemList->mProcessorValues, (std::vector<int32_t>{0, 1, 2, 3, 4}));

    const ParamDescriptor& versioned = ByName("Versioned");
    ASSERT_EQ(versioned.mVersionedMappings.size(), 2u);
    EXPECT_EQ(versioned.mVersionedMappings[1].mVersion, (InstrumentVersion{1, 2, 0}));
    EXPECT_EQ(versioned.GetItems().size(), 2u);
    EXPECT_EQ(Table().GetVersionedMappingParams().size(), 1u);

    EXPECT_FLOAT_EQ(ByName("Counted").mDefaultValue.GetFloat(), 0.6f); // Gain kept its first value
    const ParamDescriptor& tabled = ByName("Tabled");
    EXPECT_EQ(tabled.mMapping.mType, Quarvin::MappingTools::PotardMappingVariant::kCustom);
    EXPECT_EQ(tabled.mMapping.mMax, 1.f);

    // The item lists themselves, by name, as a later reader sees them.
    ContentLoader loader(0, {});
    // The read above has already filled slot 0, so the tables are emptied before the same file is
    // read again. This loader stays in scope because the named lists are taken from its contents,
    // while ReadFixture's own loader is gone once it returns.
    ResetTables();
    ASSERT_EQ(loader.ReadFile((DataFolder() / "lists.xml").string()), 1);
    const auto& lists = loader.GetContents().mItemLists;
    // Both entries are pointers, so this checks that the two names share one list object and not
    // merely equal items.
    EXPECT_EQ(lists.at("Shared"), lists.at("Abc"));
    EXPECT_EQ(lists.at("Mixed")->mItems, (std::vector<std::string>{"z", "a", "b", "c"}));
    EXPECT_EQ(lists.at("Mixed")->mProcessorValues, (std::vector<int32_t>{0, 1, 2, 3}));
    // One item with a value of its own turns automatic values off for the list but leaves its
    // neighbours alone: item 1 has 10, while items 2 and 3 still have their positions.
    EXPECT_EQ(lists.at("Values")->mProcessorValues, (std::vector<int32_t>{0, 10, 2, 3}));
    EXPECT_FALSE(lists.at("Values")->mAutomaticValues);
    // A range may count down. The labels fall from 5 to 2 while the processor values still rise
    // from 0, because they follow the position and not the label.
    EXPECT_EQ(lists.at("Down")->mItems, (std::vector<std::string>{"5", "4", "3", "2"}));
    EXPECT_EQ(lists.at("Down")->mProcessorValues, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(lists.at("Steps")->mItems, (std::vector<std::string>{"s0", "s0.1", "s0.2"}));
    // A generated range is also filed under a key spelled from its start, step, count and prefix.
    // Both keys lead to the same list object.
    EXPECT_EQ(lists.at("__From0.000000_Step0.100000_Nb3_s"), lists.at("Steps"));
    EXPECT_EQ(lists.at("Numbered")->mItems, (std::vector<std::string>{"first", "V1", "V2", "last"}));
    // The numbered range starts at processor value 10 and counts on from there, so V1 has 10 and
    // V2 has 11. The item after it has 12, not its position 3.
    EXPECT_EQ(lists.at("Numbered")->mProcessorValues, (std::vector<int32_t>{0, 10, 11, 12}));
}

// A host may run under a comma-decimal locale: "0.5" in a file stays 0.5.
TEST_F(ContentLoaderTest, NumbersReadTheSameUnderACommaDecimalLocale)
{
    // The locale object is declared before the loader so that parsing, label building and the
    // checks run under the comma locale. The next line skips the test on a machine that can't
    // provide one.
    CommaDecimalLocale locale;
    SKIP_WITHOUT_COMMA_LOCALE(locale);
    ContentLoader loader(0, {});
    ASSERT_EQ(loader.ReadFile((DataFolder() / "lists.xml").string()), 1) << Log();
    const auto& lists = loader.GetContents().mItemLists;
    EXPECT_EQ(lists.at("Steps")->mItems, (std::vector<std::string>{"s0", "s0.1", "s0.2"}));
    // The key is made by turning numbers into text. If that followed the locale, the step would be
    // spelled 0,100000 and this lookup would find nothing.
    EXPECT_EQ(lists.count("__From0.000000_Step0.100000_Nb3_s"), 1u);
    // Input 0.5 meets the middle one of the three table entries. A reader that stopped at the
    // point would take 0.5f as 0 and the result would be 0.
    EXPECT_FLOAT_EQ(ByName("Tabled").mMapping.mMappingPtr->Map(0.5f), 0.5f); // table "0, 0.5f,1"

    ResetTables();
    ASSERT_EQ(ReadFixture("mappings.xml"), 1) << Log();
    EXPECT_FLOAT_EQ(ByName("Flipped").mDefaultValue.GetFloat(), 0.75f); // defaultvalmapped="2.5"
}

TEST_F(ContentLoaderTest, MappingAttributes)
{
    ASSERT_EQ(ReadFixture("mappings.xml"), 1);
    const ParamDescriptor& lin = ByName("Lin");
    EXPECT_EQ(lin.mMapping.mMax, 10.f);
    EXPECT_FLOAT_EQ(lin.mDefaultValue.GetFloat(), 0.5f);
    EXPECT_EQ(ByName("Prec").mMapping.mPrecisionFinetune, 2);
    EXPECT_EQ(ByName("Fine").mMapping.mPrecisionFinetune, 3);
    const ParamDescriptor& harm = ByName("Harm");
    EXPECT_EQ(harm.mMapping.mMin, 0.f); // non-linear in scale: the range is not read
    EXPECT_EQ(harm.mMapping.mMax, 1.f);
    const ParamDescriptor& table = ByName("Table");
    // Unlike the harmonic mapping above, a mapping by table keeps the range given with it.
    EXPECT_EQ(table.mMapping.mMin, 20.f);
    EXPECT_EQ(table.mMapping.mMax, 20000.f);
    EXPECT_FALSE(ByName("FlipOnly").mMapping.mFlipped);
    EXPECT_FLOAT_EQ(ByName("Flipped").mDefaultValue.GetFloat(), 0.75f);
    const ParamDescriptor& byVersion = ByName("ByVersion");
    ASSERT_EQ(byVersion.mVersionedMappings.size(), 2u);
    // A parameter with versioned mappings also has its plain mMapping filled, so code that asks
    // for no particular version still finds a complete mapping.
    EXPECT_EQ(byVersion.mMapping.mMax, 100.f);
    EXPECT_EQ(byVersion.mMapping.mType, Quarvin::MappingTools::PotardMappingVariant::kPolynomial);
}

TEST_F(ContentLoaderTest, BadFilesFailWithTheirMessage)
{
    // Each row pairs a file with part of the message it must log. A contents file that does not
    // exist gives the same message as a malformed one, while a missing include has a message of
    // its own. The instance limit of 100000 applies to a block multiplied by its enclosing blocks,
    // so counts that are small by themselves can still be refused together. Processor value
    // 2147483648 is one more than a signed 32-bit integer holds.
    struct Case
    {
        const char* file;
        const char* message;
    } cases[] = {
        {"err_malformed.xml", "[XML] Error on parse file "},
        {"err_missing_name.xml", "Attribute (name) required not defined"},
        {"err_unknown_constant.xml", "expression"},
        {"err_version_major.xml", "Version major should be inferior to 127"},
        {"err_two_vst.xml", "Only one vst node is allowed"},
        {"err_no_internal.xml", "Node (internal) required not defined"},
        {"err_automatable_order.xml", "Parameter visible can't be automatable because the previous parameter  is "
                                      "non automatable."},
        {"err_duplicate_processor.xml", "Duplicate processor name eng"},
        {"err_no_main_processor.xml", "No main processor !"},
        {"err_builtin_duplicate.xml", "GUI Visible: duplicate parameter name."},
        {"err_default_item.xml", "List: default_item 5 invalid. Parameter has 5 discrete values."},
        {"err_data_in_vst.xml", "Param Data not allowed in vst params Blob"},
        {"err_constant_conflict.xml", "Conflict in constant names (one is a substring of the other): GainMax vs Gain "},
        {"err_negative_nbblock.xml", "Bad nbblock in block Neg: -1"},
        {"err_nan_nbblock.xml", "Bad nbblock in block Nan: "},
        {"err_nested_nbblock.xml", "Too many instances of block Inner with its enclosing blocks: 25000000 (limit 100000)"},
        {"err_processor_value_range.xml", "Wrap: processor value 2147483648 beyond the 32-bit range."},
        {"err_block_index.xml", "Couldn't find idx in block Osc for parameter Osc_Level"},
        {"err_missing_include.xml", "no_such_file.xml' not found."},
        {"err_keyboard_notes.xml", "[XML] One parameter KeyboardNote is defined"},
        {"err_text_in_section.xml", "Node not enabled  under parent vst"},
        {"no_such_contents_file.xml", "[XML] Error on parse file "},
    };
    for (const auto& c : cases)
    {
        // Both resets are needed for each row. Processors or parameters left by the row before
        // could cause a duplicate error of their own, and an old log line could satisfy the
        // message check.
        ResetTables();
        mLogCapture->Clear();
        EXPECT_EQ(ReadFixture(c.file), 2) << c.file;
        EXPECT_TRUE(Logged(c.message)) << c.file << "\n" << Log();
    }
    ContentLoader empty(0, {});
    // An empty path is reported as a failure like any other, not taken as nothing to do.
    EXPECT_EQ(empty.ReadFile(""), 2);
}

TEST(ContentLoaderStatics, ReplaceBlockIndex)
{
    // IDX_ followed by a block name is replaced by the number that follows this name in the
    // reference, plus the offset: with Osc_Osc4 and -1 the first Osc has no number, the second
    // gives 4, and the result is 3. The block name ends at a space, at the next IDX_ or at the end
    // of the text. A hyphen does not end it, so "Voice-" is looked for and not found. An empty
    // name, a name without a number and a number too large for an integer fail too.
    struct Case
    {
        const char* text;
        const char* reference;
        int32_t offset;
        const char* expected; // null: fails
    } cases[] = {
        {"IDX_Osc Level", "Voice2_Osc3", 0, "3 Level"},
        {"IDX_Voice IDX_Osc", "Voice2_Osc3", 0, "2 3"},
        {"IDX_VoiceIDX_Osc", "Voice2_Osc3", 0, "23"},
        {"IDX_Osc", "MyOsc2", 0, "2"},
        {"IDX_Osc", "Osc_Osc4", -1, "3"},
        {"plain", "x", 0, "plain"},
        {"IDX_Voice-IDX_Osc", "Voice2_Osc3", 0, nullptr},
        {"IDX_ x", "Voice2", 0, nullptr},
        {"IDX_Osc", "Osc", 0, nullptr},
        {"IDX_Osc", "Osc99999999999", 0, nullptr},
    };
    for (const auto& c : cases)
    {
        // A null expectation means that the call must throw a CException; an unrelated exception
        // escaping from the number conversion would fail the row.
        if (c.expected)
            EXPECT_EQ(ContentLoader::ReplaceBlockIndex(c.text, c.reference, c.offset), c.expected) << c.text;
        else
            EXPECT_THROW(ContentLoader::ReplaceBlockIndex(c.text, c.reference, c.offset), Quarvin::CException)
                << c.text;
    }
}

namespace
{
// Reads one parameter element given as text.
class ParamTagTest : public ContentLoaderTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because it resets the tables, which would wipe out the
        // processor and the array entry added below.
        ContentLoaderTest::SetUp();
        // The instance name has to match the "eng" that Read hands to ReadParamTag.
        ProcessorDescriptors::GetInstance()->Add("./libEngine.so", "eng", true);
        InstrumentParamDescArray::GetInstance()->Resize(1);
        mLoader = std::make_unique<ContentLoader>(0, std::vector<std::string>{});
        // The contents point straight at the process-wide table, so the array needs its entry
        // before the address is taken.
        mLoader->GetContents().mDescriptors = &Table();
        // Lets a test give an attribute as a constant name instead of a digit, as in
        // savedinpreset="ONE".
        mLoader->GetContents().mDoubleConstants["ONE"] = 1.;
    }

    ParamDescriptor Read(const std::string& xml, bool isVst = true)
    {
        // RapidXML parses in place: it writes terminators into the buffer, and its nodes point
        // into it. The text is therefore kept in a member that lives as long as the document, not
        // in a local copy, and the nodes of the previous call are dropped before the new text is
        // parsed.
        mText = xml;
        mDocument.clear();
        mDocument.parse<0>(mText.data());
        return mLoader->ReadParamTag(mDocument.first_node(), mLoader->GetContents(), isVst, "", "", "", true, false,
                                     "eng", false, true);
    }

    std::string Error(const std::string& xml, bool isVst = true)
    {
        try
        {
            Read(xml, isVst);
        }
        catch (const std::exception& e)
        {
            // The standard base class is caught because a refusal can also come from the library
            // itself: singleid="abc" ends in the text of std::stoi. When nothing is thrown, the
            // "no error" returned below matches no expected message, so the row fails and shows
            // it.
            return e.what();
        }
        return "no error";
    }

    std::unique_ptr<ContentLoader> mLoader;
    std::string mText;
    rapidxml::xml_document<char> mDocument;
};
} // namespace

TEST_F(ParamTagTest, RefusedCombinations)
{
    // Several rows give an attribute the value 0 and are still refused, as with vstnoflag,
    // is_macro_name_param and is_mapping_amount_param: there the presence of the attribute counts,
    // not its value. part_number 4294967297 is 2^32 + 1, which would pass as 1 if it were cut to
    // 32 bits before the range check. enginetextindex 65536 is one above the largest index
    // accepted, and an empty value does not count as -1.
    struct Case
    {
        const char* xml;
        bool isVst;
        const char* message;
    } cases[] = {
        {R"(<param name="d" datasize="6" datainittype="float" datainitval="0.5"/>)", false,
         "d: When using datainitval, the datasize should be a multiple of 4"},
        {R"(<param name="d" datasize="4" datainittype="byte" datainitval="300"/>)", false,
         "d: byte datainitval must be between 0 and 255."},
        {R"(<param name="d" datasize="-4"/>)", false, "d: datasize out of range."},
        {R"(<param name="v" datasize="4" variablesize="1"/>)", false,
         "v: variablesize param MUST have transmittedtoprocessor=\"0\""},
        {R"(<param name="f" is_file_indexer="1"/>)", false,
         "f: file indexer param MUST have transmittedtoprocessor=\"0\""},
        {R"(<param name="m" midiassignable="1"/>)", false, "An internal parameter cannot be midiassignable : m"},
        {R"(<param name="b" bypass="1" midicc="1"/>)", true, "are exclusive."},
        {R"(<param name="b" bypass="1" automatable="1"/>)", true, "are exclusive."},
        {R"(<param name="n" vstnoflag="0"/>)", true, "Useless parameters vstnoflag"},
        {R"(<param name="i" isprogramchange="1"/>)", false, "Internal parameter i can't have vst flags."},
        {R"(<param name="o" optimizesaveload="1" ignoreonload="1"/>)", true,
         "o: Can't have optimizeload and ignoreonload on a parameter."},
        {R"(<param name="o" optimizesaveload="1" optimizesave="1"/>)", true,
         "o: Can't have optimizesave if optimizesaveload is present."},
        {R"(<param name="r" is_mapping_param="1" is_mapping_amount_param="1" mappable_param="x" mapping_index="0"/>)",
         false, "Param r can't have is_mapping_param and is_mapping_amount_param at the same time."},
        {R"(<param name="r" is_mapping_amount_param="0" mappable_param="x"/>)", false,
         "Attribute (mapping_index) required not defined"},
        {R"(<param name="k" is_macro_name_param="0"/>)", false, "must be a data parameter."},
        {R"(<param name="p" processor_instance="nobody"/>)", true, "Processor name not defined nobody"},
        {R"(<param name="x" mapping-max="10"/>)", true, "x: Attribute (mapping-min) required not defined"},
        {R"(<param name="x" mapping-table="t" mapping-min="0"/>)", true, "mapping-table is not compatible"},
        {R"(<param name="x" mapping-table="nope"/>)", true, "mapping-table 'nope' not found."},
        {R"(<param name="x" defaultvalnorm="0" defaultvalmapped="1"/>)", true,
         "Param x: can't have both defaultvalnorm and defaultvalmapped."},
        {R"(<param name="x" mapping-min="0" mapping-max="1"><mapping version="1" mapping-min="0" mapping-max="2"/></param>)",
         true, "x: can't have <mapping> child node if the param already has mapping attributes"},
        {R"(<param name="x"><mapping version="2.0" mapping-min="0" mapping-max="1"/><mapping version="1.5" mapping-min="0" mapping-max="1"/></param>)",
         true, "Versionned mappings must be ordered by version number"},
        {R"(<param name="x"><mapping version="2.0"/></param>)", true, "x: missing mapping info in <mapping> child node."},
        {R"(<param name="x"><item text="a"/><item_list name="a" version="1"/></param>)", true,
         "x: can't have versionned item_list and normal items in the same param."},
        {R"(<param name="s" singleid="abc"/>)", true, "stoi"},
        {R"(<param name="r"><item from="0" to="1000000000*1000000000*1000"/></param>)", true, "r: 'from' or 'to' out of range"},
        {R"(<param name="q" part_number="3"/>)", true, "part_number must be 0, 1 or 2 : q"},
        {R"(<param name="q" part_number="-1"/>)", true, "part_number must be 0, 1 or 2 : q"},
        {R"(<param name="q" part_number="4294967297"/>)", true, "part_number must be 0, 1 or 2 : q"},
        {R"(<param name="h" host_visible="1"/>)", true, "h: host_visible is for internal parameters"},
        {R"(<param name="e" enginetextindex="65536"/>)", true, "enginetextindex must be -1 or a whole number"},
        {R"(<param name="e" enginetextindex="-2"/>)", true, "enginetextindex must be -1 or a whole number"},
        {R"(<param name="e" enginetextindex="1.5"/>)", true, "enginetextindex must be -1 or a whole number"},
        {R"(<param name="e" enginetextindex=""/>)", true, "enginetextindex must be -1 or a whole number"},
    };
    for (const auto& c : cases)
        EXPECT_NE(Error(c.xml, c.isVst).find(c.message), std::string::npos) << c.xml << " -> " << Error(c.xml, c.isVst);
}

// Expressions and numbers in a file may give NaN, infinity or values past the
// integer range: each becomes a defined count or index, or a refusal.
TEST_F(ParamTagTest, NumbersBeyondTheIntegerRange)
{
    // Three items starting at 2147483646 would end at 2147483648, one above the signed 32-bit
    // maximum, so the whole parameter is refused instead of wrapping to a negative value.
    EXPECT_NE(Error(R"(<param name="r"><item from="1" to="3" first-processor-value="2147483646"/></param>)")
                  .find("r: processor value 2147483648 beyond the 32-bit range."),
              std::string::npos);
    EXPECT_NE(Error(R"(<param name="r"><item from="0" nb="2" first-processor-value="99999999999"/></param>)")
                  .find("r: processor value 99999999999 beyond the 32-bit range."),
              std::string::npos);
    // The same start with only two items ends exactly on the maximum, which is still accepted.
    ParamDescriptor d = Read(R"(<param name="r"><item from="1" to="2" first-processor-value="2147483646"/></param>)");
    EXPECT_EQ(d.mItemList->mProcessorValues, (std::vector<int32_t>{2147483646, 2147483647}));

    // Converting NaN or a value outside the target's range to an integer is undefined in C++, so
    // the reader has to settle the result first. NaN becomes 0, and 10 to the power of 36 becomes
    // the largest unsigned value.
    d = Read(R"(<param name="m" mappable="1" mapping_param="x" nb_mapping="0/0"/>)");
    EXPECT_EQ(d.mNbMapping, 0u);
    d = Read(R"(<param name="m" mappable="1" mapping_param="x" nb_mapping="1000000000*1000000000*1000000000*1000000000"/>)");
    EXPECT_EQ(d.mNbMapping, 0xFFFFFFFFu);
    // Infinity is held at the largest signed index in the same way.
    d = Read(R"(<param name="r" is_mapping_amount_param="1" mappable_param="x" mapping_index="1/0"/>)", false);
    EXPECT_EQ(d.mMappingIndex, INT32_MAX);
    // NaN counts as off for a yes or no attribute, so the automation bit stays clear.
    d = Read(R"(<param name="a" automatable="0/0"/>)");
    EXPECT_EQ(d.mVstFlags & 1u, 0u);
}

TEST_F(ParamTagTest, SecondNameAndPartNumber)
{
    const ParamDescriptor d = Read(R"(<param name="Level" second_name="Part Level" part_number="2"/>)");
    EXPECT_EQ(d.mSecondName, "Part Level");
    EXPECT_EQ(d.mPartNumber, 2);
    const ParamDescriptor plain = Read(R"(<param name="Plain"/>)");
    EXPECT_EQ(plain.mSecondName, "");
    EXPECT_EQ(plain.mPartNumber, 0);
    // -1 stands for no index. The check below takes the largest index allowed, 65535.
    EXPECT_EQ(plain.mEngineTextIndex, -1);
    EXPECT_EQ(Read(R"(<param name="Cutoff" enginetextindex="65535"/>)").mEngineTextIndex, 65535);
}

TEST_F(ParamTagTest, NamesFlagsAndDefaults)
{
    // Asking for the preference file leaves the state and preset flags off and brings
    // kNotSetModified with it. The unknown attribute colour is passed over without an error.
    ParamDescriptor d = Read(R"(<param name="p" savedinpreffile="1" colour="red" sendatendloading="1"/>)");
    EXPECT_EQ(d.mFlags & (kSavedInState | kSavedInPreset | kSavedInPrefFile | kNotSetModified),
              kSavedInPrefFile | kNotSetModified);
    // Saving in presets can still be asked for explicitly beside the preference file, here through
    // the constant ONE.
    d = Read(R"(<param name="p" savedinpreffile="1" savedinpreset="ONE"/>)");
    EXPECT_TRUE(d.HasFlag(kSavedInPreset));
    // bypass is refused together with automatable="1" but accepted with "0", and the flags are
    // then the same 2 that an internal parameter gets from automatable="0".
    d = Read(R"(<param name="p" automatable="0" bypass="1"/>)");
    EXPECT_EQ(d.mVstFlags, 2u);
    d = Read(R"(<param name="p" automatable="0"/>)", false);
    EXPECT_EQ(d.mVstFlags, 2u);
    d = Read(R"(<param name="p" ismetervalue="1"/>)");
    // 34 is the 2 of the non-automatable cases above plus 32 for the meter.
    EXPECT_EQ(d.mVstFlags, 34u);
    EXPECT_EQ(d.mFlags & (kSavedInState | kSavedInPreset | kNotSetModified), kNotSetModified);
    // This engine name works as a switch: it turns transmission off and stays readable in the
    // descriptor. Turning transmission off by its own attribute, as below, clears the engine name
    // instead. A scale factor of 0 is replaced by 1.
    d = Read(R"(<param name="p" processor_paramname="DONT_TRANSMIT_TO_ENGINE" rpnscalefactor="0"/>)");
    EXPECT_FALSE(d.mTransmittedToProcessor);
    EXPECT_EQ(d.mProcessorParamName, "DONT_TRANSMIT_TO_ENGINE");
    EXPECT_EQ(d.mRpnScaleFactor, 1.f);
    d = Read(R"(<param name="p" transmittedtoprocessor="0" processor_paramname="x"/>)");
    EXPECT_TRUE(d.mProcessorParamName.empty());

    // Eight bytes hold two 4-byte floats, and the initial value is repeated in each. The bytes are
    // copied out with memcpy because the default is stored as raw data.
    d = Read(R"(<param name="d" datasize="8" datainittype="float" datainitval="0.5"/>)", false);
    ASSERT_EQ(d.mDefaultValue.GetSize(), 8u);
    float halves[2];
    std::memcpy(halves, d.mDefaultValue.GetData(), 8);
    EXPECT_EQ(halves[0], 0.5f);
    EXPECT_EQ(halves[1], 0.5f);
    // With the type "short" the value 7 is not written and the data stays zero. The expected value
    // needs its explicit length, since a zero byte would otherwise end the literal at once.
    d = Read(R"(<param name="d" datasize="4" datainittype="short" datainitval="7"/>)", false);
    EXPECT_EQ(d.mDefaultValue, ParamValue("\0\0\0\0", 4));

    // When both roles are asked for, the file indexer wins and the audio sample flag stays off.
    // The default value is then a serialized empty indexer, which is read back below with capacity
    // 16 and id -1.
    d = Read(R"(<param name="f" transmittedtoprocessor="0" is_file_indexer="1" is_audio_sample_object="1"/>)", false);
    EXPECT_TRUE(d.HasFlag(kFileIndexer) && d.HasFlag(kVariableSize));
    EXPECT_FALSE(d.HasFlag(kAudioSampleObject));
    const FilePathIndexer indexer(d.mDefaultValue.GetData(), d.mDefaultValue.GetSize());
    EXPECT_EQ(indexer.mCapacity, 16);
    EXPECT_EQ(indexer.mId, -1);
    d = Read(R"(<param name="a" transmittedtoprocessor="0" is_audio_sample_path="1"/>)", false);
    EXPECT_EQ(d.mDefaultValue.GetSize(), 260u);
    EXPECT_TRUE(d.HasFlag(kAudioSamplePath));

    // With a single item the usual division by the number of items less one would be a division by
    // zero; the default is 0.
    d = Read(R"(<param name="one" default_item="0"><item text="only"/></param>)");
    EXPECT_EQ(d.mDefaultValue, 0.f);
    d = Read(R"(<param name="none"><item text="a"/><item text="b"/></param>)");
    EXPECT_EQ(d.mDefaultValue, 0.f);
    // Without a default_item the default is the first item, but the reset value is 0.5 and does
    // not follow it.
    EXPECT_EQ(d.mResetValueNorm, 0.5f);
}

TEST_F(ContentLoaderTest, ProcessorDescriptorLookups)
{
    ProcessorDescriptors* table = ProcessorDescriptors::GetInstance();
    // A failed lookup answers with a descriptor whose id is -1, so callers test the id. This also
    // holds while the table is empty.
    EXPECT_EQ(table->FindByFullName("").mProcessorId, -1);
    EXPECT_EQ(table->GetMainProcessor().mProcessorId, -1);
    table->Add("./libalpha.so", "beta", false);
    table->Add("./libbeta.so", "gamma", true);
    table->Add("./libdelta.so", "delta", true);
    // The table holds ids 0 to 2, so 3 is the first index past the end; it also logs an error.
    EXPECT_EQ(table->GetDescriptor(3).mProcessorId, -1);
    EXPECT_TRUE(Logged("parameter not found"));
    // Two processors are marked as main, and the one added first wins.
    EXPECT_EQ(table->GetMainProcessor().mProcessorInstanceName, "gamma");
    // An empty full name means the first processor when there is one, while an empty instance
    // name, checked below, finds nothing.
    EXPECT_EQ(table->FindByFullName("").mProcessorId, 0);
    EXPECT_EQ(table->FindByFullName("beta").mProcessorId, 1); // the library name, not the instance
    EXPECT_EQ(table->FindByInstanceName("delta").mProcessorId, 2);
    EXPECT_EQ(table->FindByInstanceName("").mProcessorId, -1);
    // 65 characters cover the first line of 58, its line break and the first 6 characters of the
    // next, which shows that each processor starts a line of its own.
    EXPECT_EQ(table->GetTableText().substr(0, 65),
              "ProcessorDescriptor idx0 Type:./libalpha.so Name:beta Id:0\nProces");
}

TEST_F(ContentLoaderTest, LoadOnceReadsAFileOncePerProcess)
{
    // The process id in the name keeps test processes running side by side from sharing, or
    // removing, each other's copy.
    const fs::path copy = fs::temp_directory_path() / ("solvane-loadonce-" + std::to_string(getpid()) + ".xml");
    fs::copy_file(DataFolder() / "minimal.xml", copy, fs::copy_options::overwrite_existing);
    std::string host = "host";
    ContentLoader first(0, {});
    EXPECT_EQ(first.LoadOnce(copy.string(), &host), 1);
    EXPECT_EQ(first.GetReadArgument(), "host");
    fs::remove(copy); // a second request must not read the file again
    // A new loader has no memory of the first read, so its success with the file gone shows that
    // the record of loaded files lives outside the loader.
    ContentLoader second(0, {});
    EXPECT_EQ(second.LoadOnce(copy.string(), &host), 1);
    // The second request must not register the file's processor again.
    EXPECT_EQ(ProcessorDescriptors::GetInstance()->Size(), 1u);
}
