/*
 * Checks how attributes are read from an XML element, with a predefined style as the second source
 * and a default as the last. Numbers go through expressions and an upper limit, texts through
 * replacement of constants, and style names through a lookup that throws when it finds nothing.
 * The context supplies the constants and styles, and its style entries are bare node pointers, so
 * the XmlFragment behind each must stay alive while the context is in use.
 */
#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/SShared.h"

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
    // W is the one constant the expressions in these tests can use.
    NumericAttribute() { mContext.mNumericConstants["W"] = 8.0; }
    // Reads "size" from a one-element fragment. The style node is optional and belongs to the
    // caller.
    float Read(const std::string& xml, float defaultValue, float maxValue, const xml_tools::Node* style = nullptr)
    {
        XmlFragment node(xml);
        return StyleAttributes::GetAttributeFloat("size", node.Root(), style, mContext, defaultValue, maxValue);
    }
    SStyleContext mContext;
};

// The default of 50 is returned although the maximum is 10: the limit applies to values that were
// read, not to the fallback.
TEST_F(NumericAttribute, AbsentGivesTheDefaultUnchecked)
{
    EXPECT_EQ(Read("<n/>", 50.0f, 10.0f), 50.0f);
}

TEST_F(NumericAttribute, MaximumIsInclusiveAndExpressionsUseTheConstants)
{
    EXPECT_EQ(Read(R"(<n size="10"/>)", 0.0f, 10.0f), 10.0f);
    // W is 8, so the expression gives 10, which is exactly the limit and still allowed.
    EXPECT_EQ(Read(R"(<n size="W+2"/>)", 0.0f, 10.0f), 10.0f);
    try
    {
        Read(R"(<n size="10.5"/>)", 0.0f, 10.0f);
        FAIL();
    }
    catch (const CException& error)
    {
        // rfind with position 0 tests for a beginning, which leaves the number after the last
        // colon open.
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
    // An attribute on the element itself wins over the style: 4, not 3.
    EXPECT_EQ(Read(R"(<n size="4"/>)", 0.0f, 10.0f, style.Root()), 4.0f);
    EXPECT_THROW(Read(R"(<n size="V"/>)", 0.0f, 10.0f), CException) << "unknown constant";
}

// One reference to a style and whether it must be found.
struct StyleNameCase
{
    const char* name;
    const char* reference;
    bool found;
};

class StyleNames : public ::testing::TestWithParam<StyleNameCase>
{
};

// A style is found by its name as written, then with text constants replaced;
// else the reader refuses it.
TEST_P(StyleNames, FoundByNameOrThroughConstants)
{
    XmlFragment style(R"(<s/>)");
    XmlFragment node(std::string(R"(<n predefined-style=")") + GetParam().reference + "\"/>");
    SShared shared;
    shared.predefinedStyles["knob"] = style.Root();
    shared.predefinedStyles["KIND"] = style.Root();
    shared.stringConstants["KIND"] = "knob";
    shared.stringConstants["OTHER"] = "dial";
    shared.stringConstants["PAGE_STYLE"] = "knob";
    // The styles and text constants declared in SShared reach the lookup through this context.
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    if (GetParam().found)
    {
        EXPECT_EQ(StyleAttributes::GetPredefinedStyle(node.Root(), context), style.Root());
        return;
    }
    try
    {
        StyleAttributes::GetPredefinedStyle(node.Root(), context);
        ADD_FAILURE() << "found " << GetParam().reference;
    }
    catch (const CException& e)
    {
        // The message quotes the reference as it stands in the XML, so OTHER_x appears unchanged
        // even though OTHER is a constant.
        EXPECT_EQ(std::string(e.what()).rfind(std::string("Style ") + GetParam().reference + " not existing", 0), 0u)
            << e.what();
    }
}

// PAGE_STYLE is no style itself, but its constant gives "knob", which is one. For "fader" there is
// neither a style nor a constant.
INSTANTIATE_TEST_SUITE_P(References, StyleNames,
                         ::testing::Values(StyleNameCase{"AsWritten", "knob", true},
                                           // A style's own name wins over a constant of that name.
                                           StyleNameCase{"AsWrittenBeforeConstants", "KIND", true},
                                           StyleNameCase{"ThroughAConstant", "PAGE_STYLE", true},
                                           StyleNameCase{"ConstantNamingNoStyle", "OTHER_x", false},
                                           StyleNameCase{"Undeclared", "fader", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StyleLookup, PredefinedStyleAndNullNodes)
{
    SStyleContext context;
    XmlFragment style(R"(<s/>)");
    context.mPredefinedStyles["knob"] = style.Root();
    XmlFragment styled(R"(<n predefined-style="knob"/>)");
    XmlFragment missing(R"(<n predefined-style="dial"/>)");
    EXPECT_EQ(StyleAttributes::GetPredefinedStyle(styled.Root(), context), style.Root());
    EXPECT_THROW(StyleAttributes::GetPredefinedStyle(missing.Root(), context), CException);
    // The style may be null, as other calls here show, but with no element either the reader
    // throws.
    EXPECT_THROW(StyleAttributes::GetAttribute("x", nullptr, nullptr), CException);
    context.mTextConstants["NAME"] = "Cutoff";
    XmlFragment text(R"(<n label="NAME level"/>)");
    // A constant is replaced inside a longer text too: "NAME level" becomes "Cutoff level". An
    // absent attribute gives the default "-".
    EXPECT_EQ(StyleAttributes::GetAttributeString("label", text.Root(), nullptr, context, "-"), "Cutoff level");
    EXPECT_EQ(StyleAttributes::GetAttributeString("none", text.Root(), nullptr, context, "-"), "-");
}

}  // namespace
