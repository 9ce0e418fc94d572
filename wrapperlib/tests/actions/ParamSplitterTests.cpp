/*
 * Checks that a ParamSplitter reads the item index of its source as bits, matches them against the
 * patterns of its cases and writes the value of the matching case's expression to a target.
 * Letters in a pattern gather bits into a variable that the expression names between underscores,
 * 0 and 1 demand that bit, and ? takes either. With merge the path also runs backwards, from
 * target to source. The tests build a splitter from case elements, move a parameter and look at
 * the edits.
 */
#include "actions/ParamSplitter.h"

#include "ActionTestHost.h"

#include <gtest/gtest.h>

using namespace ActionTests;

namespace
{

class SplitterTest : public ::testing::Test
{
protected:
    SplitterTest()
    {
        source = host.Add("Source", 100, Items(8));
        target = host.Add("Target", 101, Items(4));
        level = host.Add("Level", 102);
    }
    std::unique_ptr<ParamSplitter> Create(const std::string& cases)
    {
        Xml xml("<param_splitter param=\"Source\">" + cases + "</param_splitter>");
        return ParamSplitter::Create(xml.node, host.NameToId(), &host, shared);
    }
    // Normalised value of an item: index 5 of 8 gives 5 / 7. count must be at least 2, or the
    // division is by zero.
    static float OfIndex(int index, int count) { return static_cast<float>(index) / static_cast<float>(count - 1); }

    TestHost host;
    Quarvin::JuceQuarvinLib::SShared shared;
    uint32_t source, target, level;
};

struct SplitCase
{
    const char* name;
    const char* pattern;
    const char* value;
    int sourceIndex;
    float expected;  // -1: no write
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitCases : public SplitterTest, public ::testing::WithParamInterface<SplitCase>
{
};

TEST_P(SplitCases, MatchingCaseWritesItsExpression)
{
    auto splitter = Create(std::string("<case bit_pattern=\"") + GetParam().pattern + "\" param=\"Level\" value=\"" +
                           GetParam().value + "\"/>");
    host.Set(source, OfIndex(GetParam().sourceIndex, 8));
    const auto edits = host.EditsOf(level);
    if (GetParam().expected < 0)
        EXPECT_TRUE(edits.empty());
    else
    {
        ASSERT_EQ(edits.size(), 1u);
        EXPECT_FLOAT_EQ(edits[0].value.GetFloat(), GetParam().expected);
    }
}

// The leftmost character is the highest bit. Index 6 is 110, so 1aa matches and a is binary 10,
// giving 2 / 4 = 0.5; index 2 is 010 and fails on the leading 1. Index 3 under aaa gives 30 or -3,
// which end at 1 and 0.
INSTANTIATE_TEST_SUITE_P(Patterns, SplitCases,
                         ::testing::Values(SplitCase{"FixedBitMatches", "1aa", "_a_ / 4", 6, 0.5f},
                                           SplitCase{"FixedBitDiffers", "1aa", "_a_ / 4", 2, -1.f},
                                           SplitCase{"DontCaresMatchAll", "??b", "_b_", 5, 1.f},
                                           SplitCase{"ResultClamped", "aaa", "_a_ * 10", 3, 1.f},
                                           SplitCase{"NegativeClamped", "aaa", "0 - _a_", 3, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplitterTest, FirstMatchingCaseWinsAndDiscreteTargetsTakeItemIndexes)
{
    // Index 1 is 001, so a is 1 and the result 2 is an item index of the four-item Target, hence 2
    // / 3. The second pattern matches everything and would write Level if cases after a match
    // still ran.
    auto splitter = Create(R"(<case bit_pattern="??a" param="Target" value="_a_ + 1"/>
                              <case bit_pattern="???" param="Level" value="1"/>)");
    host.Set(source, OfIndex(1, 8));
    EXPECT_FLOAT_EQ(host.Value(target), 2.f / 3.f);
    EXPECT_TRUE(host.EditsOf(level).empty());
}

TEST_F(SplitterTest, MergeRebuildsTheSourceFromItsFixedBits)
{
    const uint32_t pair = host.Add("Pair", 103, Items(2));
    auto splitter = Create(R"(<case bit_pattern="10a" param="Pair" value="_a_" merge="1"/>)");
    // Bits 010 do not fit the pattern, which shows that merging takes the fixed bits from the
    // pattern and not from the source: 10 followed by Pair's 1 is 101, index 5.
    host.Set(source, OfIndex(2, 8));
    host.Set(pair, 1.f, kOriginInternal);
    EXPECT_FLOAT_EQ(host.Value(source), OfIndex(5, 8));
    host.edits.clear();
    for (ParamChangeOrigin origin : {kOriginPreset, kOriginMidiAssignment, kOriginGhost})
        host.Set(pair, 0.f, origin);
    EXPECT_TRUE(host.EditsOf(source).empty());
}

TEST_F(SplitterTest, MergeValueBeyondTheSourceItemsIsClamped)
{
    const uint32_t pair = host.Add("Pair", 103, Items(2));
    auto splitter = Create(R"(<case bit_pattern="1a" param="Pair" value="_a_" merge="1"/>)");
    // Shrinks the source after creation, so the merge has to go by the item count at the time of
    // the write.
    host.Descriptor(source).mItemList->mItems = Items(2);
    host.Set(pair, 1.f, kOriginInternal);  // bits 11: 3 / 1
    EXPECT_FLOAT_EQ(host.Value(source), 1.f);
}

TEST_F(SplitterTest, BadExpressionIsLoggedNotThrown)
{
    // Creation accepts the broken expression as well; a throw here would fail the test just the
    // same.
    auto splitter = Create(R"(<case bit_pattern="aaa" param="Level" value="_zz_ +"/>)");
    EXPECT_NO_THROW(host.Set(source, 1.f));
    EXPECT_TRUE(host.EditsOf(level).empty());
}

TEST_F(SplitterTest, PatternAndCaseErrors)
{
    const auto error = [&](const std::string& cases) { return ErrorOf([&] { Create(cases); }); };
    EXPECT_NE(error(R"(<case bit_pattern="aba" param="Level" value="1"/>)")
                  .find("[param_splitter] pattern for variable a is not continguous: aba"),
              std::string::npos);
    EXPECT_NE(error("<case bit_pattern=\"" + std::string(33, '?') + "\" param=\"Level\" value=\"1\"/>")
                  .find("[param_splitter] bit_pattern is too long: "),
              std::string::npos);
    EXPECT_NE(error(R"(<other/>)").find("[param_splitter] unknown node 'other'"), std::string::npos);
    EXPECT_NE(error(R"(<case bit_pattern="ab" param="Target" value="1" merge="1"/>)")
                  .find("Only 1 variable is allowed when using the `merge` attribute "),
              std::string::npos);
    EXPECT_NE(error(R"(<case bit_pattern="11" param="Target" value="1" merge="1"/>)")
                  .find("Only 1 variable is allowed"),
              std::string::npos);
    EXPECT_NE(error(R"(<case bit_pattern="a" param="Level" value="1" merge="1"/>)")
                  .find("Parameter declared with attribute `merge` are required to be discrete: `Level`"),
              std::string::npos);
    // Target has four items and thus needs two bits, but the single a holds only 0 and 1.
    EXPECT_NE(error(R"(<case bit_pattern="1a" param="Target" value="1" merge="1"/>)")
                  .find("The value does not fit in the bit pattern"),
              std::string::npos);
    EXPECT_NE(error(R"(<case param="Level" value="1"/>)").find("Attribute (bit_pattern) required not defined"),
              std::string::npos);
    Xml continuous(R"(<param_splitter param="Level"/>)");
    EXPECT_NE(ErrorOf([&] { ParamSplitter::Create(continuous.node, host.NameToId(), &host, shared); })
                  .find("[param_splitter] source param must be discrete: Level"),
              std::string::npos);
}

} // namespace
