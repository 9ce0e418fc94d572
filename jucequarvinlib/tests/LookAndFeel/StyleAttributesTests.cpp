#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Quarvin;
using namespace Quarvin::JuceQuarvinLib;
using JuceTestSupport::XmlFragment;

namespace
{

class NumericAttribute : public ::testing::Test
{
protected:
    NumericAttribute() { mContext.mNumericConstants["W"] = 8.0; }
    float Read(const std::string& xml, float defaultValue, float maxValue, const xml_tools::Node* style = nullptr)
    {
        XmlFragment node(xml);
        return StyleAttributes::GetAttributeFloat("size", node.Root(), style, mContext, defaultValue, maxValue);
    }
    SStyleContext mContext;
};

TEST_F(NumericAttribute, AbsentGivesTheDefaultUnchecked)
{
    EXPECT_EQ(Read("<n/>", 50.0f, 10.0f), 50.0f);
}

TEST_F(NumericAttribute, MaximumIsInclusiveAndExpressionsUseTheConstants)
{
    EXPECT_EQ(Read(R"(<n size="10"/>)", 0.0f, 10.0f), 10.0f);
    EXPECT_EQ(Read(R"(<n size="W+2"/>)", 0.0f, 10.0f), 10.0f);
    try
    {
        Read(R"(<n size="10.5"/>)", 0.0f, 10.0f);
        FAIL();
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("attribute size too big: 10.500000 (max 10.000000)"
                                                  "(jucequarvinlib/src/DeclarativeUI/UIBuilderUtils:",
                                                  0),
                  0u)
            << error.what();
    }
}

TEST_F(NumericAttribute, StyleGivesWhatTheElementLacks)
{
    XmlFragment style(R"(<s size="3"/>)");
    EXPECT_EQ(Read("<n/>", 0.0f, 10.0f, style.Root()), 3.0f);
    EXPECT_EQ(Read(R"(<n size="4"/>)", 0.0f, 10.0f, style.Root()), 4.0f);
    EXPECT_THROW(Read(R"(<n size="V"/>)", 0.0f, 10.0f), CException) << "unknown constant";
}

TEST(StyleLookup, PredefinedStyleAndNullNodes)
{
    SStyleContext context;
    XmlFragment style(R"(<s/>)");
    context.mPredefinedStyles["knob"] = style.Root();
    XmlFragment styled(R"(<n predefined-style="knob"/>)");
    XmlFragment missing(R"(<n predefined-style="dial"/>)");
    EXPECT_EQ(StyleAttributes::GetPredefinedStyle(styled.Root(), context), style.Root());
    EXPECT_THROW(StyleAttributes::GetPredefinedStyle(missing.Root(), context), CException);
    EXPECT_THROW(StyleAttributes::GetAttribute("x", nullptr, nullptr), CException);
    context.mTextConstants["NAME"] = "Cutoff";
    XmlFragment text(R"(<n label="NAME level"/>)");
    EXPECT_EQ(StyleAttributes::GetAttributeString("label", text.Root(), nullptr, context, "-"), "Cutoff level");
    EXPECT_EQ(StyleAttributes::GetAttributeString("none", text.Root(), nullptr, context, "-"), "-");
}

}  // namespace
