/*
 * Feeds mapping tags such as "X(2)" to the parser and checks the variant that comes back: its type
 * number, its range and precision, and the parameters of the concrete mapping behind its pointer.
 * Refused tags are checked by the start of their exception text. The table mapping, which is built
 * from a list of values instead of a tag, is tested for interpolation, for inversion at and beyond
 * its ends, and for the lists its constructor refuses.
 */
#include "CException.h"
#include "math/mapping/InversePotardMapping.h"
#include "math/mapping/PotardMappingUtils.h"
#include "math/mapping/TablePotardMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Quarvin::MappingTools;
using Quarvin::CException;

TEST(MappingTag, ParsesTypeWordsAndArguments)
{
    struct Case
    {
        const char* tag;
        int type;
        float order;
        float extra; // centre, scale or range where the kind has one; NaN otherwise
    };
    // NaN equals nothing, so a row that wrongly reached a comparison with an unset field would
    // fail instead of passing by luck.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A missing argument falls back to a default: order 1 for X, centre 0.5 for the variable
    // centre kind. X ignores a second argument and a doubled closing bracket. The exponential
    // scale is 1 / (e^order - 1), for order 3 about 0.0524, and the fixed pair expected for PotA
    // obeys the same formula.
    const std::vector<Case> cases = {
        {"X(2)", 3, 2.0f, nan},
        {"X", 3, 1.0f, nan},
        {"X(2,0.3)", 3, 2.0f, nan},
        {"X(2))", 3, 2.0f, nan},
        {"InvX(3)", 4, 3.0f, nan},
        {"Exp(3)", 5, 3.0f, 1.0f / (std::exp(3.0f) - 1.0f)},
        {"PotA(abc)", 5, 4.4294891357421875f, 0.012064393f},
        {"BipolarExp(2)", 6, 2.0f, 1.0f / (std::exp(2.0f) - 1.0f)},
        {"BipolarX(2)", 7, 2.0f, nan},
        {"BipolarVariableCenterInvPow(3,0.25)", 8, 3.0f, 0.25f},
        {"BipolarVariableCenterInvPow", 8, 1.0f, 0.5f},
        {"EnveloppeTime", 9, nan, nan},
        {"MixerTime", 10, nan, nan},
        {"VuMeter(abc)", 11, nan, nan},
        {"Harmonic(8)", 12, 8.0f, nan},
        {"PiecewiseLinear(0.5)", 13, 0.5f, nan},
        {"linear", 1, nan, nan},
        {"reverse", 2, nan, nan},
    };
    for (const Case& c : cases)
    {
        // The one precision argument, 2, must arrive in both precision fields, and the range must
        // arrive unchanged.
        const PotardMappingVariant v = ParseMappingTag(c.tag, 2, -1.0f, 5.0f);
        EXPECT_EQ(v.mType, c.type) << c.tag;
        EXPECT_FLOAT_EQ(v.mMin, -1.0f);
        EXPECT_FLOAT_EQ(v.mMax, 5.0f);
        EXPECT_EQ(v.mPrecision, 2);
        EXPECT_EQ(v.mPrecisionFinetune, 2);
        EXPECT_FALSE(v.mFlipped);
        const IPotardMapping* m = v.mMappingPtr;
        // The casts find out which concrete kind was built. A mapping that matches none of them is
        // checked by its type and the common fields alone.
        if (const auto* p = dynamic_cast<const PolynomialPotardMapping*>(m))
        {
            EXPECT_FLOAT_EQ(p->mOrder, c.order) << c.tag;
        }
        if (const auto* e = dynamic_cast<const ExponentialPotardMapping*>(m))
        {
            EXPECT_FLOAT_EQ(e->mOrder, c.order) << c.tag;
            EXPECT_FLOAT_EQ(e->mScale, c.extra) << c.tag;
        }
        if (const auto* b = dynamic_cast<const BipolarVariableCenterInvPowPotardMapping*>(m))
        {
            EXPECT_FLOAT_EQ(b->mOrder, c.order) << c.tag;
            EXPECT_FLOAT_EQ(b->mCenter, c.extra) << c.tag;
        }
    }
}

TEST(MappingTag, SpecialConstructionsMapTheirRange)
{
    // 20480 is 20 * 2^10, ten octaves or 120 semitones above 20, so the tag's 121 is one more than
    // the span. The range 0 to 1 passed here does not scale the result.
    const PotardMappingVariant st = ParseMappingTag("StToFreq(20,121)", -1, 0.0f, 1.0f);
    EXPECT_EQ(st.mType, 15);
    EXPECT_FLOAT_EQ(st.PositionToValue(0.0f), 20.0f);
    EXPECT_NEAR(st.PositionToValue(1.0f), 20480.0f, 0.05f);

    for (const char* tag : {"Inverse(100,1000)", "Inverse(-10,-1)"})
        EXPECT_EQ(ParseMappingTag(tag, -1, 0.0f, 1.0f).mType, 14) << tag;
}

TEST(MappingTag, ErrorsCarryTheirTexts)
{
    const std::string malformedTail = " - Expected: Type(Order,Center), where order is a float and type can be "
                                      "X,InvX,Exp,BipolarExp,BipolarX";
    // 1e50 is beyond the largest float, about 3.4e38, and counts as malformed. A blank before the
    // bracket becomes part of the name, so "Exp (2)" is unknown. For Inverse a limit of exactly 0
    // already counts as crossing 0.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"linear(abc)", "Not well formed mapping tag linear(abc)" + malformedTail},
        {"X(2", "Not well formed mapping tag X(2" + malformedTail},
        {"X(1e50)", "Not well formed mapping tag X(1e50)" + malformedTail},
        {"Foo(1)", "Potard Mapping not found Foo(1)"},
        {"Exp (2)", "Potard Mapping not found Exp (2)"},
        {"Inverse(0,10)", "Inverse Mapping range should not cross 0 value"},
        {"Inverse(-1,1)", "Inverse Mapping range should not cross 0 value"},
        {"Inverse(1000,100)", "Max value must be bigger than min value"},
        {"Inverse", "Max value must be bigger than min value"},
    };
    for (const auto& [tag, text] : cases)
    {
        try
        {
            ParseMappingTag(tag, -1, 0.0f, 1.0f);
            ADD_FAILURE() << tag << " was accepted";
        }
        catch (const CException& e)
        {
            const std::string what = e.what();
            // Only the start is compared, because what() goes on after the text; the source path
            // is looked for separately.
            EXPECT_EQ(what.substr(0, text.size()), text) << tag;
            EXPECT_NE(what.find("(basictools/math/mapping/"), std::string::npos) << what;
        }
    }
}

TEST(TablePotardMapping, InterpolatesAndInverts)
{
    std::vector<float> values{0.0f, 10.0f, 100.0f};
    TablePotardMapping table(std::move(values));
    // The constructor must take over the vector's storage, which leaves the source empty.
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(table.IsNonLinearScale());
    EXPECT_FLOAT_EQ(table.Map(0.0f), 0.0f);
    // Three entries make two segments, each half the travel. 0.25 is halfway through the first,
    // giving 5; 0.75 is halfway through the second, giving 10 + 0.5 * 90 = 55.
    EXPECT_FLOAT_EQ(table.Map(0.25f), 5.0f);
    EXPECT_FLOAT_EQ(table.Map(0.75f), 55.0f);
    EXPECT_FLOAT_EQ(table.Map(1.0f), 100.0f);
    EXPECT_FLOAT_EQ(table.Map(7.0f), 100.0f); // clamped, never past the table
    EXPECT_FLOAT_EQ(table.Map(-3.0f), 0.0f);
    EXPECT_FLOAT_EQ(table.Unmap(55.0f), 0.75f);
    EXPECT_FLOAT_EQ(table.Unmap(-5.0f), 0.0f);
    EXPECT_FLOAT_EQ(table.Unmap(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Above the last entry the bare table answers infinity, not 1. The variant below clamps the
    // value to its range first and so gets position 1.
    EXPECT_EQ(table.Unmap(200.0f), std::numeric_limits<float>::infinity());

    const PotardMappingVariant v = table.MakeVariant();
    EXPECT_FLOAT_EQ(v.ValueToPosition(200.0f), 1.0f);

    // One entry leaves no segment to interpolate in, so both ends of the travel give that entry.
    TablePotardMapping single(std::vector<float>{4.0f});
    EXPECT_FLOAT_EQ(single.Map(0.0f), 4.0f);
    EXPECT_FLOAT_EQ(single.Map(1.0f), 4.0f);
    EXPECT_FLOAT_EQ(single.GetMinValue(), 4.0f);
    EXPECT_FLOAT_EQ(single.GetMaxValue(), 4.0f);
}

TEST(TablePotardMapping, RefusesBadTables)
{
    const std::vector<std::pair<std::vector<float>, std::string>> cases = {
        {{}, "TablePotardMapping: empty table."},
        {{0.0f, 0.0f, 1.0f}, "TablePotardMapping: table is not striclty increasing."},
        {{0.0f, 2.0f, 1.0f}, "TablePotardMapping: table is not striclty increasing."},
    };
    // The pair is taken by value because cases is const and the vector has to be moved from.
    for (auto [values, text] : cases)
    {
        try
        {
            TablePotardMapping table(std::move(values));
            ADD_FAILURE() << text;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_EQ(std::string(e.what()), text);
        }
    }
}
