/*
 * Checks how XML mapping text becomes families, pages, macros and per-instrument data, and how
 * unacceptable input is turned down. Many tests pass text to Read(), which parses it, calls
 * LoadMappedParams with stub instrument names and leaves the result in a MappingConfig to compare;
 * others call the lower readers on a single element. Bad input has two distinct outcomes, a false
 * return or an exception, and the table of cases fixes which one each mistake gets. The last test
 * uses no XML and fills a MappingConfig by hand to check lookup by name.
 */
#include "Macros/MappingFileReader.h"

#include "CException.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Quarvin::WrapperLib;

namespace
{

// Owns the text together with the tree parsed from it. The parser is handed a writable pointer
// into buffer, so the caller's const text is copied first, and node may be used only while this
// object lives. As a temporary inside a call it lasts until the full expression ends, which is
// long enough for a reader that keeps no pointers.
struct Xml
{
    explicit Xml(const std::string& text) : buffer(text)
    {
        buffer.push_back('\0');
        document.parse<0>(buffer.data());
        // The top element itself, whatever its tag: rootnode for whole files, but instrument, dest
        // or defaultmappingmacro where a lower reader is tested alone.
        node = document.first_node();
    }
    std::string buffer;
    xml_tools::Document document;
    xml_tools::Node* node = nullptr;
};

// A tiny catalogue in which 0 stands for a name not found. "Keys" and "Grand Keys" lead to the
// same index 3 through different lookups, so a test can show that the display name is tried too.
// "Empty" has index 60 but no name in the reverse direction.
InstrumentNames Names()
{
    InstrumentNames names;
    names.mIndexFromName = [](const std::string& n) { return n == "Keys" ? 3 : (n == "Empty" ? 60 : 0); };
    names.mIndexFromDisplayName = [](const std::string& n) { return n == "Grand Keys" ? 3 : 0; };
    names.mNameFromIndex = [](int32_t i) { return i == 3 ? std::string("Keys") : std::string(); };
    return names;
}

// Flattens each family to "name/index", so that one comparison checks names, indices, count and
// order together: the second pass of the Macro block reads "Macro2_Mapped/1".
std::vector<std::string> FamilyNames(const MappingConfig& config)
{
    std::vector<std::string> names;
    for (const SMappingFamily& family : config.mFamilies)
        names.push_back(family.mName + "/" + std::to_string(family.mIndex));
    return names;
}

// Reads a whole file as instrument 3, the index that Names() gives to "Keys". The Xml is destroyed
// on return while the tests go on reading config, so nothing stored there may point into the
// parsed text.
bool Read(const std::string& text, MappingConfig& config)
{
    Xml xml(text);
    return LoadMappedParams(xml.node, {}, 0, config, 3, Names());
}

} // namespace

TEST(MappingFileReader, BlocksNameTheirFamiliesAndGiveDestFamiliesTheirPass)
{
    MappingConfig config;
    // Block Z has a count of 0, so its body must not be read at all: its param has no name, which
    // throws in the NoName case below.
    ASSERT_TRUE(Read(R"(<rootnode>
        <block name="A" nbblock="2"><block name="B" nbblock="1">
          <param name="P" dest_slot="2"><dest name="x"/></param></block></block>
        <block name="Macro" nbblock="3"><param name="Mapped" dest_slot="any"><dest name="y"/></param></block>
        <block name="Z" nbblock="0"><param/></block>
      </rootnode>)",
                     config));
    // A block repeated more than once adds its pass number, counted from 1, to the name; B with a
    // count of 1 adds none, hence A1_B_P. The index counts from 0 and follows the innermost block,
    // so A2_B_P still has 0 although A is in its second pass.
    EXPECT_EQ(FamilyNames(config), (std::vector<std::string>{"A1_B_P/0", "A2_B_P/0", "Macro1_Mapped/0",
                                                             "Macro2_Mapped/1", "Macro3_Mapped/2"}));
    // A single-page family ignores its slot attribute.
    EXPECT_EQ(config.mFamilies.front().mSlot, kFamilySlotCurrent);
    EXPECT_EQ(config.mFamilies.front().mPages.at(0).at(0).mName, "x");
}

TEST(MappingFileReader, SlotAndInstrumentFamiliesGetTheirPages)
{
    MappingConfig config;
    // "Unknown" has no index in Names(), which makes the BadInstrument case return false. The read
    // succeeds here because the list has already ended at "Empty", one element earlier.
    ASSERT_TRUE(Read(R"(<rootnode>
        <param name="S" dest_slot="current" prefix_slot1="P1 "><slot id="0"><dest name="a"/></slot>
          <slot id="3"><dest name="b"/></slot></param>
        <param name="I" dest_slot="any" default_mapping="0">
          <instrument name="Grand Keys"><dest name="c"/>
            <defaultmappingmacro name="d"><macro name="Bright" display_param_name="N"><dest name="c"/></macro>
              <macro name="Nothing"/></defaultmappingmacro></instrument>
          <instrument name="Empty"/><instrument name="Unknown"/></param>
      </rootnode>)",
                     config));
    const SMappingFamily& slots = config.mFamilies.at(0);
    EXPECT_EQ(slots.mType, MappingPageType::kPerSlot);
    // The page count is the highest slot id plus one: ids 0 and 3 give four pages, and the ids
    // left out, 1 and 2, keep empty pages so that a slot id can index the list directly.
    EXPECT_EQ(slots.mPages.size(), 4u);
    EXPECT_TRUE(slots.mPages[1].empty());
    EXPECT_EQ(slots.mPages[3].at(0).mName, "b");
    // Three prefixes are present although only prefix_slot1 is given; the others stay empty
    // strings.
    EXPECT_EQ(slots.mSlotPrefixes, (std::vector<std::string>{"", "P1 ", ""}));
    const SMappingFamily& instruments = config.mFamilies.at(1);
    EXPECT_EQ(instruments.mSlot, kFamilySlotAny);
    EXPECT_FALSE(instruments.mUseInstrumentData);
    // An instrument family has a page for each of the 77 instrument indices, filled or not. "Grand
    // Keys" fills page 3 through its display name, as the plain name lookup gives 0 for it.
    EXPECT_EQ(instruments.mPages.size(), 77u);
    EXPECT_EQ(instruments.mPages[3].at(0).mName, "c");
    // The default macro without destination stays; index 60 without dest ends the list quietly.
    ASSERT_EQ(config.mInstrumentMacros[3].size(), 2u);
    EXPECT_EQ(config.mInstrumentMacros[3][0].mDefaultName, "Bright");
    EXPECT_EQ(config.mInstrumentMacros[3][0].mNameParam, "N");
    EXPECT_TRUE(config.mInstrumentMacros[3][1].mDestinations.empty());
}

// The plug-in reads its mapping files with the catalogue's names: any
// instrument of the catalogue, by name or display name, gets its page.
TEST(MappingFileReader, CatalogueNamesFindEveryInstrument)
{
    MappingConfig config;
    Xml xml(R"(<rootnode><param name="I" dest_slot="any">
          <instrument name="Solvane X3"><dest name="own"/></instrument>
          <instrument name="Instrument 12"><dest name="other"/></instrument></param></rootnode>)");
    // Uses the real catalogue instead of Names(), with instrument index 6. One element fills page
    // 6 and the other page 12, so pages are not limited to the index passed in.
    ASSERT_TRUE(LoadMappedParams(xml.node, {}, 0, config, 6, CatalogueInstrumentNames()));
    const SMappingFamily& family = config.mFamilies.at(0);
    // Size and emptiness are asserted, not just expected, because the lines below index into the
    // pages and would go out of range after a failure.
    ASSERT_EQ(family.mPages.size(), 77u);
    ASSERT_FALSE(family.mPages[6].empty());
    EXPECT_EQ(family.mPages[6].at(0).mName, "own");
    ASSERT_FALSE(family.mPages[12].empty());
    EXPECT_EQ(family.mPages[12].at(0).mName, "other");
    EXPECT_EQ(CatalogueInstrumentNames().mNameFromIndex(12), "Instrument 12");
}

// One input and its expected outcome. When throws is true, result is not looked at; a null message
// then accepts whatever std::exception arrives. Since message has a default, rows without an
// expected text can leave it out.
struct ReadCase
{
    const char* name;
    const char* xml;
    bool result;     // when it does not throw
    bool throws;
    const char* message = nullptr;  // part of the error's text
};

class MappingFileErrors : public testing::TestWithParam<ReadCase>
{
};

TEST_P(MappingFileErrors, AreRefusedOrThrown)
{
    MappingConfig config;
    if (GetParam().throws)
    {
        // The marker survives only if Read() returns normally. It contains none of the expected
        // messages, so both checks below fail in that case, and the one with a message prints the
        // marker as its explanation.
        std::string text = "<no throw>";
        try
        {
            Read(GetParam().xml, config);
        }
        catch (const std::exception& e)
        {
            text = e.what();
        }
        if (GetParam().message)
            EXPECT_NE(text.find(GetParam().message), std::string::npos) << text;
        else
            EXPECT_NE(text, "<no throw>");
    }
    else
        EXPECT_EQ(Read(GetParam().xml, config), GetParam().result);
}

// Structural mistakes such as two kinds of page in one param return false, while missing
// attributes and malformed numbers throw. The two loop cases differ by one: 2147483647 still fits
// a 32-bit int, so the budget has to stop it, whereas 2147483648 is refused as a bound. The nested
// blocks would make 2000 * 2000 = 4,000,000 passes. Each case name becomes part of a test name, so
// it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MappingFileErrors,
    testing::Values(
        ReadCase{"Empty", "<rootnode/>", true, false},
        ReadCase{"NoName", "<rootnode><param dest_slot=\"0\"><dest name=\"a\"/></param></rootnode>", false, true},
        ReadCase{"NoNbBlock", "<rootnode><block name=\"b\"/></rootnode>", false, true},
        ReadCase{"NoDestSlot", "<rootnode><param name=\"p\"><dest name=\"a\"/></param></rootnode>", false, true},
        ReadCase{"TwoKinds",
                 "<rootnode><param name=\"p\" dest_slot=\"0\"><dest name=\"a\"/><slot id=\"0\"><dest name=\"a\"/>"
                 "</slot></param></rootnode>",
                 false, false},
        ReadCase{"NoKind", "<rootnode><param name=\"p\" dest_slot=\"0\"/></rootnode>", false, false},
        ReadCase{"BadInstrument",
                 "<rootnode><param name=\"p\" dest_slot=\"0\"><instrument name=\"Nope\"><dest name=\"a\"/>"
                 "</instrument></param></rootnode>",
                 false, false},
        ReadCase{"InstrumentWithoutDest",
                 "<rootnode><param name=\"p\" dest_slot=\"0\"><instrument name=\"Keys\"/></param></rootnode>", false,
                 false},
        ReadCase{"BadBool",
                 "<rootnode><param name=\"p\" dest_slot=\"0\" default_mapping=\"yes\"><dest name=\"a\"/></param>"
                 "</rootnode>",
                 false, true},
        ReadCase{"BadSlotNumber", "<rootnode><param name=\"p\" dest_slot=\"x\"><slot id=\"0\"><dest name=\"a\"/>"
                                  "</slot></param></rootnode>",
                 false, true},
        ReadCase{"DiscreteAfterContinuous",
                 "<rootnode><param name=\"p\" dest_slot=\"0\"><dest name=\"a\"/><dest name=\"b\" env_step1=\"0\"/>"
                 "</param></rootnode>",
                 false, true},
        // Hostile files: each index and count is checked before use, and
        // loops and blocks share one budget.
        ReadCase{"SlotIdMinusOne",
                 "<rootnode><param name=\"p\" dest_slot=\"0\"><slot id=\"-1\"><dest name=\"a\"/></slot></param>"
                 "</rootnode>",
                 false, true, "slot id out of range (0 to 1023) in p: -1"},
        ReadCase{"SlotIdJunk",
                 "<rootnode><param name=\"p\" dest_slot=\"0\"><slot id=\"2x\"><dest name=\"a\"/></slot></param>"
                 "</rootnode>",
                 false, true, "slot id: not a whole number: \"2x\""},
        ReadCase{"NbBlockMinusOne", "<rootnode><block name=\"b\" nbblock=\"-1\"/></rootnode>", false, true,
                 "nbblock out of range in b: -1"},
        ReadCase{"NestedBlocksBeyondTheBudget",
                 "<rootnode><block name=\"a\" nbblock=\"2000\"><block name=\"b\" nbblock=\"2000\"/></block>"
                 "</rootnode>",
                 false, true, "too much to read"},
        ReadCase{"ForToIntMax",
                 "<rootnode><param name=\"p\" dest_slot=\"0\"><dest name=\"a\"><for from=\"0\" to=\"2147483647\">"
                 "<condition if=\"1\" param=\"x\"/></for></dest></param></rootnode>",
                 false, true, "Mapping : for: too much to read"},
        ReadCase{"ForBeyondInt",
                 "<rootnode><param name=\"p\" dest_slot=\"0\"><dest name=\"a\"/><for from=\"0\" to=\"2147483648\">"
                 "<bipolar name=\"x\"/></for></param></rootnode>",
                 false, true, "for to out of range"},
        ReadCase{"DisplayJunk",
                 "<rootnode><param name=\"p\" dest_slot=\"0\"><dest name=\"a\"/><display param=\"a\" "
                 "display_name=\"A\" cond_param=\"c\" cond_discrete_value=\"one\"/></param></rootnode>",
                 false, true, "display cond_discrete_value: not a whole number"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(MappingFileReader, DestinationsKeepTheirRangesConditionsAndInstrumentData)
{
    Xml xml(R"(<instrument>
        <dest name="Cut" display_name="Cutoff" min="0.1" env_step1="0" env_step3="9" selectable="0"
              if="Mode" discrete_value="2" value="0.5" param="Cut2">
          <condition if="1" param="Always" env_step1="1"/>
          <condition if="Mode" param="Dropped"/>
          <for from="1" to="3" idx2="IDX*2"><condition if="Osc_IDX" and_if="Env_IDX2" and_value="0.5"
               and2_if="X" and2_value="1" greater_than="0.2" param="Env_IDX2_IDX" else_param="E" display_name="D"/></for>
          <layout name="Pad" param="Cut3"/>
        </dest>
        <dest name="-"/>
        <link name="a" linked_param="b" linked_value="0.5"/><link name="a" linked_param="b"/>
        <link name="c" linked_param="d" linked_value="1" linked_param2="e"/>
        <names name="n" display_param_name="m"/>
        <display param="p" display_name="q" cond_param="r" cond_discrete_value="2"/>
        <for from="2" to="2"><display param="Osc_IDX_Wave" display_name="W IDX" cond_param="S_IDX"
             cond_discrete_value="1"/><bipolar name="Pan_IDX"/></for>
        <for from="3" to="1"><bipolar name="never"/></for>
        <bipolar name="Fine"/>
      </instrument>)");
    std::vector<SDestinationDefinition> page;
    SInstrumentMappingData data;
    // Reads a bare instrument element: destinations go to page, and links, names, displays and
    // bipolar entries go to data.
    ASSERT_TRUE(LoadDefaultParams(xml.node, page, data));
    ASSERT_EQ(page.size(), 2u);
    const SDestinationDefinition& cut = page[0];
    EXPECT_FALSE(cut.mSelectable);
    EXPECT_EQ(cut.mRange.mMin, "0.1");
    EXPECT_EQ(cut.mRange.mSteps, (std::vector<std::string>{"0"})); // step 2 missing ends the list
    // One condition from the destination's own if, one from "Always" and three from the loop's
    // passes 1 to 3. "Dropped" names a parameter to test but gives no value to compare with, so it
    // is not kept.
    ASSERT_EQ(cut.mConditions.size(), 5u);
    EXPECT_EQ(cut.mConditions[0].mDiscreteValue, 2.f); // only the first primary test is kept
    // The attribute value="0.5" is ignored beside discrete_value, and -1 marks the test that is
    // not in use.
    EXPECT_EQ(cut.mConditions[0].mValue, -1.f);
    EXPECT_EQ(cut.mConditions[1].mParam, "Always");
    // The "0" is the destination's step and the "1" the condition's own, so a condition's steps
    // are added after those of its destination.
    EXPECT_EQ(cut.mConditions[1].mRange.mSteps, (std::vector<std::string>{"0", "1"}));
    // Entry 3 is the loop's second pass, where IDX is 2 and IDX2 is 2*2 = 4. IDX2 must be replaced
    // before IDX: the other order would turn Env_IDX2_IDX into Env_22_2 instead of Env_4_2.
    const SDestinationCondition& looped = cut.mConditions[3];
    EXPECT_EQ(looped.mParam, "Env_4_2");
    EXPECT_EQ(looped.mAndIf, "Env_4");
    EXPECT_EQ(looped.mAndValue, 0.5f);
    EXPECT_EQ(looped.mAnd2Value, 1.f);
    EXPECT_EQ(looped.mElseDisplayName, "D");
    EXPECT_EQ(cut.mLayouts, (std::vector<std::pair<std::string, std::string>>{{"Pad", "Cut3"}}));

    // Three links are written and two kept; the one without linked_value is left out.
    ASSERT_EQ(data.mLinks.size(), 2u);
    EXPECT_EQ(data.mLinks[1].mLinkedParam2, ""); // second link needs both attributes
    EXPECT_EQ(data.mNameSources.size(), 1u);
    ASSERT_GE(data.mDisplayNames.size(), 3u);
    EXPECT_EQ(data.mDisplayNames[1].mParam, "Osc_2_Wave");
    // The loop index is put into param but not into display_name, which keeps the letters IDX.
    EXPECT_EQ(data.mDisplayNames[1].mDisplayName, "W IDX");
    EXPECT_EQ(data.mDisplayNames.back().mParam, "Cut"); // the destination's own name comes last
    // Loop bounds are inclusive, so 2 to 2 makes one pass, while 3 to 1 makes none and "never"
    // does not appear. Fine comes before Pan_2 although its element follows the loop.
    EXPECT_EQ(data.mBipolarParamNames, (std::vector<std::string>{"Fine", "Pan_2"}));
}

TEST(MappingFileReader, EnvelopeStepsStopAtThirtyOne)
{
    // Builds a dest with env_step1 up to env_step<count> and no gap, since a missing step would
    // end the list early and the limit would not be reached.
    const auto steps = [](int count) {
        std::string text = "<dest name=\"a\"";
        for (int i = 1; i <= count; ++i)
            text += " env_step" + std::to_string(i) + "=\"0\"";
        return text + "/>";
    };
    SDestinationRange range;
    EXPECT_EQ(ReadDestinationRange(Xml(steps(31)).node, range), 31);
    SDestinationRange full;
    EXPECT_THROW(ReadDestinationRange(Xml(steps(32)).node, full), Quarvin::CException);
}

TEST(MappingFileReader, DefaultMacrosOfAnUnknownInstrumentAreRefused)
{
    MappingConfig config;
    Xml xml("<defaultmappingmacro name=\"x\"><macro name=\"m\"><dest name=\"a\"/></macro></defaultmappingmacro>");
    // Valid indices run from 0 to 76, so 77 is the first one outside. The check does not depend on
    // there being a macro to store: the same node adds nothing for index 3 below. A null node is
    // accepted and also adds nothing.
    EXPECT_THROW(ReadDefaultMacros(xml.node, config, 77, Names()), std::out_of_range);
    ReadDefaultMacros(xml.node, config, 3, Names());
    ReadDefaultMacros(nullptr, config, 3, Names());
    EXPECT_TRUE(config.mInstrumentMacros[3].empty());
}

// Families are found by name: the first of a name, ones added after an
// earlier lookup, names that differ only in their last character, none for
// an unknown name.
TEST(MappingConfig, FindFamilyAnswersTheFirstOfANameAndFamiliesAddedLater)
{
    MappingConfig config;
    // The index is set after construction and serves as a mark of identity, telling the two
    // families named "Macro 1" apart (0 and 2).
    const auto add = [&](const std::string& name, int32_t index) {
        config.mFamilies.emplace_back(name, MappingPageType::kSingle, kFamilySlotCurrent, false,
                                      std::vector<std::string>(3));
        config.mFamilies.back().mIndex = index;
    };
    add("Macro 1", 0);
    add("Macro 2", 1);
    add("Macro 1", 2);
    ASSERT_NE(config.FindFamily("Macro 1"), nullptr);
    EXPECT_EQ(config.FindFamily("Macro 1")->mIndex, 0);
    // This miss comes before "Macro 3" is added, so neither a remembered miss nor a lookup table
    // built by the earlier calls may hide the new family.
    EXPECT_EQ(config.FindFamily("Macro 3"), nullptr);
    add("Macro 3", 3);
    const std::vector<std::pair<std::string, int32_t>> cases{{"Macro 1", 0}, {"Macro 2", 1}, {"Macro 3", 3}};
    for (const auto& [name, index] : cases)
    {
        SCOPED_TRACE(name);
        // Stops before the null pointer would be used; the trace above adds the name being looked
        // up to the failure.
        ASSERT_NE(config.FindFamily(name), nullptr);
        EXPECT_EQ(config.FindFamily(name)->mIndex, index);
        EXPECT_EQ(config.FindFamily(name)->mName, name);
    }
    EXPECT_EQ(config.FindFamily(""), nullptr);
    // A prefix of existing names is not a match: the whole name has to be equal.
    EXPECT_EQ(config.FindFamily("Macro"), nullptr);
}
