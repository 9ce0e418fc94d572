/*
 * Tutorial XML is written to a temporary folder, listed and parsed through the Tut functions, and
 * the resulting steps, parameter ids, categories and log text are compared with exact values. The
 * fixture holds the folder, the numbered parameter lookup and the values the reader fills in. Two
 * parameterized suites put one bad file beside one good file, so a case proves both the refusal
 * and that reading goes on. The last tests call the name and category helpers directly, without
 * files.
 */
#include "TutorialTestSupport.h"

#include "Support/ErrorLogCapture.h"

#include "CException.h"

#include <gtest/gtest.h>

using namespace TutorialTests;

namespace
{

// GoogleTest builds a new fixture for each test, so ids starts empty and the folder holds just
// what that test writes.
class TutorialReading : public ::testing::Test
{
protected:
    // The body runs after all members are constructed, so shared and generator can be used here
    // although they are declared after folder. shared keeps a pointer to generator, and the
    // declaration order destroys shared first.
    TutorialReading() : folder("read") { UseNumberedParams(shared, generator); }

    // Lists the folder afresh on each call, so files must be written before it. The messages
    // returned by ReadTutorials are dropped here; a test that needs them calls the two functions
    // itself.
    std::vector<Tut::Tutorial> Read(const std::string& presetsFolder = {})
    {
        std::vector<Tut::TutorialFile> files;
        Tut::ListTutorialFiles(folder.Path(), files);
        std::vector<Tut::Tutorial> tutorials;
        Tut::ReadTutorials(files, tutorials, hasCategories, ids, shared, presetsFolder);
        return tutorials;
    }

    TempFolder folder;
    WidgetTests::FakeGenerator generator;
    SShared shared;
    // Starts as true so that a test expecting false proves the reader wrote it.
    bool hasCategories = true;
    std::vector<uint32_t> ids;
};

TEST_F(TutorialReading, ReadsEveryPartOfAStep)
{
    // The file has to exist, because a tutorial naming a preset that is not found is dropped
    // whole.
    folder.Write("presets/Init.qpreset", "x");
    // The constant replaces WHO in the screen title and in body text. The category title and the
    // screen's own text attribute keep WHO as written.
    shared.stringConstants["WHO"] = "Knob";
    // The three multiple_params differ on purpose: p7 carries a mapped value, p3 sits one level
    // deeper inside params, and p9 has a title without a "Set" prefix.
    folder.Write("tour.xml", R"(<rootnode>
  <category title="WHO Sound"/>
  <set>
    <multiple_params param="p7" title="SetToMapped:440"/>
    <params><multiple_params param="p3" title="Set:0.5"/></params>
    <multiple_params param="p9" title="0.5"/>
    <signal dest="Panel" slot="Open" value="2|3"/>
  </set>
  <screen cond="next" title="Turn the WHO" text="As WHO written" components="a;;b" preset="Init.qpreset">
    <body style="body" text="Move the WHO"/>
    <body style="image" text="ignored" path="step1.png"/>
    <body style="tips" text="hidden" hide="1"/>
    <body style="tips" text="kept" hide="-1"/>
    <signal dest="Other" slot="Close"/>
    <zone x="10" y="20" w="30px" h="40"/>
    <zone x="1" y="2" w="3" h="4" hide="-1"/>
  </screen>
</rootnode>)");
    const auto tutorials = Read(folder.Path() + "presets/");
    ASSERT_EQ(tutorials.size(), 1u);
    const auto& tutorial = tutorials[0];
    EXPECT_EQ(tutorial.mName, "tour");
    EXPECT_EQ(tutorial.mCategory, "WHO Sound");
    EXPECT_TRUE(hasCategories);
    ASSERT_EQ(tutorial.mSteps.size(), 1u);
    const auto& step = tutorial.mSteps[0];
    EXPECT_EQ(step.mPreset, "Init.qpreset");
    // p9 adds no entry here, since "0.5" alone is not an instruction to set a value.
    ASSERT_EQ(step.mParamSets.size(), 2u);
    EXPECT_EQ(step.mParamSets[0].mParamId, 7);
    EXPECT_FLOAT_EQ(step.mParamSets[0].mValue, 440.0f);
    EXPECT_TRUE(step.mParamSets[0].mIsMapped);
    EXPECT_EQ(step.mParamSets[1].mParamId, 3);
    EXPECT_FLOAT_EQ(step.mParamSets[1].mValue, 0.5f);
    EXPECT_FALSE(step.mParamSets[1].mIsMapped);
    // All three ids are bound in document order, p9 included, so binding does not depend on having
    // a value to set.
    EXPECT_EQ(ids, (std::vector<uint32_t>{7, 3, 9}));
    // Signals of the set come before those of the screen it leads to, and a signal without a value
    // attribute gets an empty string.
    ASSERT_EQ(step.mSignals.size(), 2u);
    EXPECT_EQ(step.mSignals[0].mDest, "Panel");
    EXPECT_EQ(step.mSignals[0].mValue, "2|3");
    EXPECT_EQ(step.mSignals[1].mSlot, "Close");
    EXPECT_EQ(step.mSignals[1].mValue, "");
    const auto& content = step.mContent;
    EXPECT_EQ(content.mCondition, Tut::kNextButton);
    EXPECT_EQ(content.mTitle, "Turn the Knob");
    EXPECT_EQ(content.mComponents, "a;;b");
    // The title and text attributes become the first two blocks, ahead of the body elements. An
    // image block takes its path and ignores its text. hide="1" removes a body, while hide="-1"
    // keeps it.
    const std::vector<Tut::Substep> blocks = {{Tut::kStyleTitle, "Turn the Knob"},
                                              {Tut::kStyleBody, "As WHO written"},
                                              {Tut::kStyleBody, "Move the Knob"},
                                              {Tut::kStyleImage, "step1.png"},
                                              {Tut::kStyleTips, "kept"}};
    EXPECT_EQ(content.mSubsteps, blocks);
    // "30px" is read as 30. Unlike a body, a zone with hide="-1" is left out, so one zone remains.
    EXPECT_EQ(content.mZones, (std::vector<Tut::Zone>{{10, 20, 30, 40}}));
}

TEST_F(TutorialReading, ListsOnlyLowerCaseXmlInNameOrderAndCarriesCategories)
{
    // This text names no category, so a category found on b or c must have come from another file.
    const std::string plain = R"(<rootnode><screen cond="next"/></rootnode>)";
    // Files are created out of name order, so the sorted result cannot come from creation order.
    folder.Write("b.xml", plain);
    folder.Write("c.xml", plain);
    folder.Write("a.XML", plain);
    folder.Write("a.xml", R"(<rootnode><category title="Filters"/><screen cond="next"/></rootnode>)");
    // A file in a subfolder must not be listed, which the count of three below confirms.
    folder.Write("sub/d.xml", plain);
    const auto tutorials = Read();
    ASSERT_EQ(tutorials.size(), 3u);
    EXPECT_EQ(tutorials[0].mName, "a");
    EXPECT_EQ(tutorials[1].mName, "b");
    // The category from a.xml carries through b to c, because neither names its own.
    EXPECT_EQ(tutorials[1].mCategory, "Filters");
    EXPECT_EQ(tutorials[2].mCategory, "Filters");
}

TEST_F(TutorialReading, StepSlotsFollowTheElements)
{
    // Traced through: the first set and screen give step 0, and the second screen gives step 1
    // without values. The skipped set and the skipped unknown element count for nothing, so the
    // signal set joins the next screen as step 2.
    folder.Write("a.xml", R"(<rootnode>
  <set><multiple_params param="p1" title="Set:1"/></set>
  <screen cond="next"/>
  <screen cond="next"/>
  <set skip="1"/>
  <set><signal dest="x" slot="y"/></set>
  <other skip="1"/>
  <screen cond="next"/>
  <set><multiple_params param="p2" title="Set:0.25"/></set>
</rootnode>)");
    // A root without children is still a tutorial, with no steps, and is not dropped.
    folder.Write("empty.xml", "<rootnode/>");
    const auto tutorials = Read();
    ASSERT_EQ(tutorials.size(), 2u);
    const auto& steps = tutorials[0].mSteps;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].mParamSets.size(), 1u);
    EXPECT_TRUE(steps[1].mParamSets.empty());
    EXPECT_EQ(steps[2].mSignals.size(), 1u);
    // A trailing "set" leaves one more, default, step holding its values.
    EXPECT_EQ(steps[3].mParamSets.size(), 1u);
    EXPECT_EQ(steps[3].mContent.mCondition, Tut::kNoCondition);
    EXPECT_TRUE(tutorials[1].mSteps.empty());
    // With no category in either file, the default name is used and hasCategories becomes false.
    EXPECT_EQ(tutorials[1].mCategory, "Main Panel");
    EXPECT_FALSE(hasCategories);
}

// One broken tutorial: screen is inserted after a set that binds p5, and logged is the text
// expected in the log.
struct DropCase
{
    const char* name;
    const char* screen;
    const char* logged;
    // A file that does not parse binds nothing.
    bool bindsItsParameter = true;
};

class TutorialDropped : public TutorialReading, public ::testing::WithParamInterface<DropCase>
{
};

// bad.xml sorts before good.xml, so the good file is read after the failure.
TEST_P(TutorialDropped, IsLoggedAndLeftOut)
{
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"});
    folder.Write("bad.xml", std::string("<rootnode><set><multiple_params param=\"p5\" title=\"Set:1\"/></set>") +
                                GetParam().screen + "</rootnode>");
    folder.Write("good.xml", R"(<rootnode><screen cond="next"/></rootnode>)");
    const auto tutorials = Read();
    ASSERT_EQ(tutorials.size(), 1u);
    EXPECT_EQ(tutorials[0].mName, "good");
    EXPECT_TRUE(log.Logged(GetParam().logged)) << log.Text();
    EXPECT_TRUE(log.Logged("[ GetTutosAndParams ]"));
    // The dropped tutorial's parameters are still bound.
    EXPECT_EQ(ids, GetParam().bindsItsParameter ? std::vector<uint32_t>{5} : std::vector<uint32_t>{});
}

// Each message ends with the file name without its extension, and the odd spacing is part of the
// expected text. A missing condition is reported with the screen title if there is one, "T bad",
// and otherwise with the file name twice, "bad bad". SetNotFollowedByScreen works because its
// category lands directly after the set that the test writes first. The unclosed screen makes the
// whole document unparsable, so p5 is never reached and ids stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, TutorialDropped,
    ::testing::Values(
        DropCase{"CapitalCondition", R"(<screen cond="Next"/>)",
                 "Tutorials - The specified condition is unknownNext bad"},
        DropCase{"EmptyCondition", R"(<screen cond="" title="T"/>)",
                 "Tutorials - No condition has been specified to go to the next step : T bad"},
        DropCase{"NoCondition", R"(<screen/>)",
                 "Tutorials - No condition has been specified to go to the next step : bad bad"},
        DropCase{"MissingPreset", R"(<screen cond="next" preset="nowhere.qpreset"/>)",
                 "Tutorials - Preset not found  : nowhere.qpreset bad"},
        DropCase{"UnknownStyle", R"(<screen cond="next"><body style="Body" text="x"/></screen>)",
                 "Tutorials - Style doesn't exists  : Body bad"},
        DropCase{"ZoneWithoutHeight", R"(<screen cond="next" title="Z"><zone x="1" y="2" w="3"/></screen>)",
                 "Tutorials - A zone is missing a mandatory argument for step Z bad"},
        DropCase{"SetNotFollowedByScreen", R"(<category title="c"/><screen cond="next"/>)",
                 "Tutorials - The node 'Set' isn't followed by a node 'Screen'bad"},
        DropCase{"Unparsable", R"(<screen cond="next">)", "Tutorials - Error parsing the XML document bad", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultCase
{
    const char* name;
    // The third line of the file, the one at fault.
    const char* element;
    // Looked for anywhere in the returned message, after the file and line prefix.
    const char* logged;
};

class TutorialWithAFault : public TutorialReading, public ::testing::WithParamInterface<FaultCase>
{
};

// One faulty file is left out with its own file and line; the others are read.
TEST_P(TutorialWithAFault, IsLeftOutWithItsFileAndLine)
{
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"});
    folder.Write("bad.xml", std::string("<rootnode>\n<screen cond=\"next\">\n") + GetParam().element +
                                "\n</screen>\n</rootnode>\n");
    folder.Write("good.xml", R"(<rootnode><screen cond="next"/></rootnode>)");
    std::vector<Tut::TutorialFile> files;
    Tut::ListTutorialFiles(folder.Path(), files);
    std::vector<Tut::Tutorial> tutorials;
    std::vector<std::string> refused;
    ASSERT_NO_THROW(refused = Tut::ReadTutorials(files, tutorials, hasCategories, ids, shared, {}));
    ASSERT_EQ(tutorials.size(), 1u);
    EXPECT_EQ(tutorials[0].mName, "good");
    ASSERT_EQ(refused.size(), 1u);
    const std::string where = "Tutorials - " + folder.Path() + "bad.xml:3: ";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(refused[0].rfind(where, 0), 0u) << refused[0];
    EXPECT_NE(refused[0].find(GetParam().logged), std::string::npos) << refused[0];
    EXPECT_TRUE(log.Logged(where)) << log.Text();
}

// The last two cases close the open screen first and open another, so the document stays well
// formed and the fault is in the values alone. 2147483648 is one more than a signed 32-bit integer
// can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, TutorialWithAFault,
    ::testing::Values(FaultCase{"BodyWithoutStyle", R"(<body text="t"/>)", "(style)"},
                      FaultCase{"BodyWithoutText", R"(<body style="body"/>)", "(text)"},
                      FaultCase{"ImageWithoutPath", R"(<body style="image" text="t"/>)", "(path)"},
                      FaultCase{"SignalWithoutDest", R"(<signal slot="s"/>)", "(dest)"},
                      FaultCase{"SignalWithoutSlot", R"(<signal dest="d"/>)", "(slot)"},
                      FaultCase{"HideOutOfRange", R"(<body style="body" text="t" hide="99999999999"/>)", "hide"},
                      FaultCase{"SkipOutOfRange", R"(</screen><screen cond="next" skip="2147483648">)", "skip"},
                      FaultCase{"CategoryWithoutTitle", R"(</screen><category/><screen cond="next">)", "(title)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TutorialNames, DisplayNamesAndHostsReduce)
{
    // Leading digits and underscores go first, then everything from the next underscore on:
    // "3_Filters_Intro" becomes "Filters_Intro", then "Filters". "7_" stays whole, since stripping
    // it would leave nothing to show.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"03_Filters", "Filters"}, {"Intro_Part2", "Intro"}, {"Basics", "Basics"}, {"3_Filters_Intro", "Filters"},
        {"__7__x", "x"},           {"7_", "7_"},           {"", ""}};
    for (const auto& [name, shown] : names)
        EXPECT_EQ(Tut::DisplayName(name), shown) << name;
    // Trailing words are cut where a shorter form is expected, and a name without one passes
    // unchanged.
    EXPECT_EQ(Tut::ReduceHostName("Ableton Live 11 Suite"), "Ableton Live");
    EXPECT_EQ(Tut::ReduceHostName("Cakewalk by BandLab"), "Cakewalk");
    EXPECT_EQ(Tut::ReduceHostName("Bitwig Studio"), "Bitwig Studio");
    // A plain split would give five pieces, three of them empty; those are dropped and the order
    // is kept.
    EXPECT_EQ(Tut::SplitNonEmpty("|5||0.25|", '|'), (std::vector<std::string>{"5", "0.25"}));
}

TEST(TutorialNames, CategoriesFollowFirstAppearance)
{
    std::vector<Tut::Tutorial> tutorials(3);
    // Only the name and category are given, so the steps stay empty.
    tutorials[0] = {"one", "A"};
    tutorials[1] = {"two", "B"};
    tutorials[2] = {"three", "A"};
    const auto categories = Tut::ByCategory(tutorials);
    // "three" joins the group that "one" opened instead of starting a third, and keeps its place
    // after "one".
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].first, "A");
    EXPECT_EQ(categories[0].second, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(categories[1].second, (std::vector<std::string>{"two"}));
}

}  // namespace
