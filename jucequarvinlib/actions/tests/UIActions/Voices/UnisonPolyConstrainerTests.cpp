/*
 * Tests how unison limits polyphony: the number of voices that may sound at once is the largest
 * polyphony divided by the unison voices. The first tests check that calculation and the parsing
 * of voice lists alone; the others build the constrainer from XML and feed it parameter changes.
 * They watch which polyphony items it disables, what it writes to the polyphony parameter, and
 * whether it restores the earlier choice when unison is turned off. Changes must be sent in a
 * meaningful order, since the constrainer remembers the choice made before unison was on.
 */
#include "XmlActionTestSupport.h"

#include "UIActions/Voices/UnisonPolyConstrainer.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace XmlActionTests;

namespace
{

struct AllowedCase
{
    std::vector<int32_t> list;
    int32_t voices;
    int32_t position;
    int32_t count;
};

class UnisonAllowed : public ::testing::TestWithParam<AllowedCase>
{
};

TEST_P(UnisonAllowed, LargestPolyphonyOverVoices)
{
    // Takes the last list entry that fits into the largest entry divided by the voices. With the
    // default list and 3 voices, 32 / 3 is 10, and the largest entry not above it is 8 at position
    // 7. For {6} and 4 voices the quotient is 1 and no entry fits, so position 0 comes with a
    // count of 1. An empty list gives 0 for both.
    const auto allowed = Unison::Allowed(GetParam().list, GetParam().voices);
    EXPECT_EQ(allowed.position, GetParam().position);
    EXPECT_EQ(allowed.count, GetParam().count);
}

const std::vector<int32_t> kDefault{1, 2, 3, 4, 5, 6, 7, 8, 16, 32};

INSTANTIATE_TEST_SUITE_P(Cases, UnisonAllowed,
                         ::testing::Values(AllowedCase{kDefault, 4, 7, 8}, AllowedCase{kDefault, 3, 7, 8},
                                           AllowedCase{kDefault, 1, 9, 32}, AllowedCase{kDefault, 2, 8, 16},
                                           // No voices would divide by zero: one voice.
                                           AllowedCase{kDefault, 0, 9, 32}, AllowedCase{kDefault, -3, 9, 32},
                                           AllowedCase{{2, 4, 8}, 4, 0, 2}, AllowedCase{{6}, 4, 0, 1},
                                           AllowedCase{{}, 4, 0, 0}));

TEST(UnisonVoiceList, SortedLeadingNumbers)
{
    EXPECT_EQ(Unison::ParseVoiceList("8,2,4"), (std::vector<int32_t>{2, 4, 8}));
    // A leading space and trailing letters do not matter, so " 3v" reads as 3. Three of the five
    // pieces hold no number, yet only a single 0 appears in the result.
    EXPECT_EQ(Unison::ParseVoiceList(",16,,x, 3v"), (std::vector<int32_t>{0, 3, 16}));
    EXPECT_TRUE(Unison::ParseVoiceList("").empty());
}

// Poly mode 1, unison voices 2 (items "1", "2", "4", "8"), polyphony 3 (ten
// choices of the default list), unison switch 4.
class Constrainer : public ::testing::Test
{
protected:
    bool Build(const std::string& attributes = {}, std::vector<uint32_t> ids = {1, 2, 3, 4})
    {
        // Poly mode is on before the build, so tests need not switch it on themselves.
        builder.params[1].value = 1.0f;
        builder.Discrete(2, 4).items = {"1", "2", "4", "8"};
        builder.Discrete(3, 10);
        return builder.BuildText(
            Interface("", "<unisonpolyconstrainer title=\"up\" " + attributes + ">" + ParamList(ids) +
                              "</unisonpolyconstrainer>"));
    }
    UnisonPolyConstrainer& Up()
    {
        auto* up = Action<UnisonPolyConstrainer>(builder, "up");
        if (!up)
            throw std::runtime_error("no constrainer");
        // Throws because the function returns a reference: a fatal gtest assertion can only be
        // used in a function returning void.
        return *up;
    }
    void Listen()
    {
        Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
        ASSERT_TRUE(Up().GetSignal("DisableItem", entry));
        boost::any_cast<boost::signals2::signal<void(int, int)>*>(entry.value)->connect([this](int item, int off) {
            // Grows to the highest item reported and keeps the latest state of each, so both the
            // size and the contents of the list can be compared.
            disabled.resize(std::max<std::size_t>(disabled.size(), static_cast<std::size_t>(item) + 1));
            disabled[static_cast<std::size_t>(item)] = off;
        });
    }
    // The parameter value of the i-th of ten choices; in the default list, choice 7 is 8 voices
    // and choice 8 is 16.
    static float Choice(int i) { return static_cast<float>(i) / 9.0f; }

    PresetsWithUndo presets;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root, &presets};
    std::vector<int> disabled;
};

TEST_F(Constrainer, UnisonLowersThePolyphonyAndPutsItBack)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    Listen();
    builder.Change(1, 1.0f);
    builder.Change(3, Choice(8));      // 16 voices
    builder.Change(2, 2.0f / 3.0f);    // 4 unison voices
    builder.Change(4, 1.0f);           // unison on
    // 32 / 4 allows 8 voices, so the chosen 16 is lowered and the two items above, 16 and 32, are
    // disabled.
    EXPECT_EQ(Up().GetPolyphony(), 8);
    EXPECT_FLOAT_EQ(builder.params[3].value, Choice(7));
    EXPECT_EQ(disabled, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1}));
    builder.Change(4, 0.0f);
    EXPECT_EQ(Up().GetPolyphony(), 16);
    EXPECT_FLOAT_EQ(builder.params[3].value, Choice(8));
    EXPECT_EQ(disabled, std::vector<int>(10, 0));
}

TEST_F(Constrainer, TheEchoOfItsOwnWriteIsNoChoiceOfTheUser)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    builder.Change(1, 1.0f);
    builder.Change(3, Choice(8));
    builder.Change(2, 2.0f / 3.0f);
    builder.Change(4, 1.0f);
    // The plug-in reports the lowered polyphony back.
    builder.Change(3, builder.params[3].value);
    // Had the echo been taken for a choice, 8 would have replaced the remembered 16 and nothing
    // would be put back.
    builder.Change(4, 0.0f);
    EXPECT_EQ(Up().GetPolyphony(), 16);
    EXPECT_FLOAT_EQ(builder.params[3].value, Choice(8));
}

TEST_F(Constrainer, AWriteThatChangesNothingSwallowsNoLaterChoice)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    builder.Change(3, Choice(8));
    builder.params[3].value = Choice(7);  // already 8 when the constrainer writes it: no echo comes
    builder.Change(2, 2.0f / 3.0f);
    builder.Change(4, 1.0f);
    // Must count as a real choice. If the constrainer were still waiting for an echo of its write,
    // it would swallow this change and go back to 16.
    builder.Change(3, Choice(7));  // the user then picks 8 herself
    builder.Change(4, 0.0f);
    EXPECT_EQ(Up().GetPolyphony(), 8);
    EXPECT_FLOAT_EQ(builder.params[3].value, Choice(7));
}

TEST_F(Constrainer, AChoiceMadeMeanwhileIsKept)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    builder.Change(3, Choice(8));
    builder.Change(2, 2.0f / 3.0f);
    builder.Change(4, 1.0f);
    builder.Change(3, Choice(3));  // the user picks 4
    builder.Change(4, 0.0f);
    EXPECT_EQ(Up().GetPolyphony(), 4);
    EXPECT_FLOAT_EQ(builder.params[3].value, Choice(3));
}

TEST_F(Constrainer, WhileAPresetLoadsOnlyTheSwitchRecomputesAndNothingIsPutBack)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    Listen();
    builder.Change(3, Choice(8));
    builder.Change(2, 2.0f / 3.0f);
    builder.Change(4, 1.0f);
    presets.loading = true;
    disabled.clear();
    // Eight unison voices would lower the limit to 4, but while loading this change reports
    // nothing.
    builder.Change(2, 1.0f);
    EXPECT_TRUE(disabled.empty());
    builder.Change(4, 0.0f);
    EXPECT_EQ(disabled, std::vector<int>(10, 0));
    // The items are enabled again, yet the parameter keeps the lowered 8: restoring 16 would
    // overwrite what the preset sets.
    EXPECT_FLOAT_EQ(builder.params[3].value, Choice(7));
}

TEST_F(Constrainer, OutsidePolyModeOnlyTheSwitchRecomputes)
{
    ASSERT_TRUE(Build("invert-poly-mode=\"1\"")) << builder.GetLastError();
    Listen();
    builder.Change(1, 0.7f);  // inverted: not active
    builder.Change(2, 1.0f);
    EXPECT_TRUE(disabled.empty());
    builder.Change(4, 1.0f);
    // The voices changed earlier without a report but were remembered: 32 / 8 allows 4, at
    // position 3, so items 4 to 9 are disabled.
    EXPECT_EQ(disabled, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
}

TEST_F(Constrainer, OwnListOfPolyphonies)
{
    ASSERT_TRUE(Build("poly-voices=\"8,2,4\"")) << builder.GetLastError();
    Listen();
    builder.Change(2, 2.0f / 3.0f);
    builder.Change(4, 1.0f);
    // The list is sorted to 2, 4, 8 first, so positions refer to that order. 8 / 4 allows 2, at
    // position 0, and the other two are disabled.
    EXPECT_EQ(disabled, (std::vector<int>{0, 1, 1}));
}

struct ConstrainerError
{
    std::vector<uint32_t> ids;
    std::vector<std::string> items;
    const char* text;
};

class ConstrainerErrors : public Constrainer, public ::testing::WithParamInterface<ConstrainerError>
{
};

TEST_P(ConstrainerErrors, RefusedAtTheBuild)
{
    // Parameter 5 stands in for the unison voices in most cases, because Build gives parameter 2
    // valid items. Without items it is not discrete; otherwise it claims four values however many
    // names it has.
    builder.params[5].items = GetParam().items;
    builder.params[5].discreteCount = GetParam().items.empty() ? 0 : 4;
    EXPECT_FALSE(Build({}, GetParam().ids));
    EXPECT_NE(builder.GetLastError().find(GetParam().text), std::string::npos) << builder.GetLastError();
}

// The cases fail in turn on the number of parameters, a voices parameter that is not discrete, two
// names for four values, and a name that does not begin with a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstrainerErrors,
    ::testing::Values(ConstrainerError{{1, 2, 3}, {}, "[UnisonPolyConstrainer] needs four parameters"},
                      ConstrainerError{{1, 5, 3, 4}, {}, "Unison voices parameter must be discrete."},
                      ConstrainerError{{1, 5, 3, 4}, {"1", "2"}, "Unison voices list must have as many elements"},
                      ConstrainerError{{1, 5, 3, 4}, {"1", "2", "x4", "8"}, "Error converting unison voices"}));

}  // namespace
