#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"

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

struct StyleNameCase
{
    const char* name;
    const char* reference;
    bool found;
};

class StyleNames : public ::testing::TestWithParam<StyleNameCase>
{
};

// The builder's reader and the look-and-feel reader find the same styles: by
// the name as written, then with text constants replaced; else both refuse.
TEST_P(StyleNames, BothReadersAgree)
{
    XmlFragment style(R"(<s/>)");
    XmlFragment node(std::string(R"(<n predefined-style=")") + GetParam().reference + "\"/>");
    SShared shared;
    shared.predefinedStyles["knob"] = style.Root();
    shared.predefinedStyles["KIND"] = style.Root();
    shared.stringConstants["KIND"] = "knob";
    shared.stringConstants["OTHER"] = "dial";
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    if (GetParam().found)
    {
        EXPECT_EQ(StyleAttributes::GetPredefinedStyle(node.Root(), context), style.Root());
        EXPECT_EQ(UIBuilderUtils::GetPredefinedStyle(node.Root(), shared), style.Root());
        return;
    }
    const std::string message = std::string("Style ") + GetParam().reference + " not existing";
    for (int reader = 0; reader < 2; ++reader)
        try
        {
            if (reader == 0)
                StyleAttributes::GetPredefinedStyle(node.Root(), context);
            else
                UIBuilderUtils::GetPredefinedStyle(node.Root(), shared);
            ADD_FAILURE() << "reader " << reader << " found " << GetParam().reference;
        }
        catch (const CException& e)
        {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
}

INSTANTIATE_TEST_SUITE_P(References, StyleNames,
                         ::testing::Values(StyleNameCase{"AsWritten", "knob", true},
                                           // A style's own name wins over a constant of that name.
                                           StyleNameCase{"AsWrittenBeforeConstants", "KIND", true},
                                           StyleNameCase{"ConstantNamingNoStyle", "OTHER_x", false},
                                           StyleNameCase{"Undeclared", "fader", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StyleLookup, ConstantNamesTheStyle)
{
    XmlFragment style(R"(<s/>)");
    XmlFragment node(R"(<n predefined-style="PAGE_STYLE"/>)");
    SShared shared;
    shared.predefinedStyles["knob"] = style.Root();
    shared.stringConstants["PAGE_STYLE"] = "knob";
    EXPECT_EQ(StyleAttributes::GetPredefinedStyle(node.Root(), StyleAttributes::StyleContextOf(shared)), style.Root());
    EXPECT_EQ(UIBuilderUtils::GetPredefinedStyle(node.Root(), shared), style.Root());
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
