#include "LookAndFeel/AColour.h"

#include "CException.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Quarvin;
using namespace Quarvin::JuceQuarvinLib;

namespace
{

struct ParseCase
{
    const char* name;
    std::string text;
    juce::uint32 argb;
};

class ColourParsing : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ColourParsing, GivesTheColour)
{
    EXPECT_EQ(AColour::ParseColour(GetParam().text).getARGB(), GetParam().argb);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ColourParsing,
    ::testing::Values(ParseCase{"NameLower", "red", 0xFFFF0000u}, ParseCase{"NameMixedCaseSpaced", "  ReD ", 0xFFFF0000u},
                      ParseCase{"White", "white", 0xFFFFFFFFu}, ParseCase{"SixDigits", "FF0000", 0xFFFF0000u},
                      ParseCase{"SixDigitsPrefix", "0xFF0000", 0xFFFF0000u},
                      ParseCase{"SixDigitsUpperPrefix", "0XFF0000", 0xFFFF0000u},
                      ParseCase{"SixDigitsKeepOpaque", "00FF00", 0xFF00FF00u},
                      ParseCase{"EightDigits", "80FF0000", 0x80FF0000u},
                      ParseCase{"EightDigitsPrefix", "0x80FF0000", 0x80FF0000u},
                      ParseCase{"EightDigitsTransparent", "00FFFFFF", 0x00FFFFFFu}),
    [](const auto& info) { return std::string(info.param.name); });

class MalformedColour : public ::testing::TestWithParam<std::string>
{
};

TEST_P(MalformedColour, RaisesWithTheText)
{
    try
    {
        AColour::ParseColour(GetParam());
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Attribute color malformed " + GetParam(), 0), 0u) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, MalformedColour, ::testing::Values("FFF", "FF00FF00FF", "0x1", "notacolour"),
                         [](const auto& info) { return "Text" + std::to_string(info.index); });

TEST(ColourParsing, RightLengthButNotHexIsRefusedWithItsText)
{
    // Was an opaque "stoul", or a partial read of the leading digits.
    for (const char* text : {"zzzzzz", "12zz5678", "-12345"})
    {
        try
        {
            AColour::ParseColour(text);
            ADD_FAILURE() << "accepted: " << text;
        }
        catch (const CException& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind(std::string("Attribute color malformed ") + text + " (", 0), 0u)
                << error.what();
        }
    }
}

TEST(ColourFromString, ConstantWinsOverHexLookalike)
{
    SStyleContext context;
    context.mColourConstants["FF0000"] = juce::Colour(0xFF00FF00u);
    EXPECT_EQ(AColour::GetColourFromString(context, "FF0000").getARGB(), 0xFF00FF00u);
}

TEST(ColourFromString, TextConstantsMakeAMalformedTextValid)
{
    SStyleContext context;
    context.mTextConstants["ALPHA"] = "80";
    EXPECT_EQ(AColour::GetColourFromString(context, "0xALPHA00FF00").getARGB(), 0x8000FF00u);
    context.mColourConstants["accent"] = juce::Colour(0xFF123456u);
    context.mTextConstants["ACC"] = "accent";
    EXPECT_EQ(AColour::GetColourFromString(context, "ACC").getARGB(), 0xFF123456u);
    EXPECT_THROW(AColour::GetColourFromString(context, "ALPHA"), CException);
}

TEST(ColourFromAttribute, MissingAttributeRaises)
{
    SStyleContext context;
    try
    {
        AColour::GetColourFromAttribute(nullptr, context);
        FAIL();
    }
    catch (const CException& error)
    {
        EXPECT_STREQ(error.what(),
                     "Attribute color empty - should be tested before calling function(jucequarvinlib/src/AColour:179)");
    }
}

TEST(ColourAttributes, MandatoryAndOptionalLookInTheStyle)
{
    JuceTestSupport::XmlFragment node("<c a=\"FF0000\"/>");
    JuceTestSupport::XmlFragment style("<s b=\"00FF00\"/>");
    SStyleContext context;
    EXPECT_EQ(AColour::GetMandatoryColourAttribute("a", node.Root(), style.Root(), context, "c").getARGB(), 0xFFFF0000u);
    EXPECT_EQ(AColour::GetMandatoryColourAttribute("b", node.Root(), style.Root(), context, "c").getARGB(), 0xFF00FF00u);
    EXPECT_THROW(AColour::GetMandatoryColourAttribute("x", node.Root(), style.Root(), context, "c"), CException);
    EXPECT_EQ(AColour::GetOptionalColourAttribute("x", node.Root(), nullptr, juce::Colours::blue, context),
              juce::Colours::blue);
}

class Registry : public ::testing::Test
{
protected:
    void SetUp() override { AColour::DestroyInstance(); }
    void TearDown() override { AColour::DestroyInstance(); }
    SStyleContext mContext;
};

TEST_F(Registry, HoldsTheTwentyOneDefaults)
{
    const auto& colours = AColour::GetInstance()->GetDefaultColours();
    EXPECT_EQ(colours.size(), 21u);
    EXPECT_EQ(AColour::GetInstance()->GetColour(ColourNames::kComboboxBg).getARGB(), 0xFF050505u);
    EXPECT_EQ(AColour::GetInstance()->GetColour(ColourNames::kScHover).getARGB(), 0x00FFFFFFu);
    EXPECT_EQ(AColour::GetInstance()->GetColour(ColourNames::kWindowTitleBg).getARGB(), 0xFF111015u);
}

TEST_F(Registry, UnknownNameGivesRedWithoutThrowing)
{
    EXPECT_EQ(AColour::GetInstance()->GetColour("no-such-colour").getARGB(), 0xFFFF0000u);
}

TEST_F(Registry, SetColourChangesOnlyKnownNames)
{
    AColour* registry = AColour::GetInstance();
    registry->SetColour(ColourNames::kWindowBg, juce::Colour(0xFF010203u));
    EXPECT_EQ(registry->GetColour(ColourNames::kWindowBg).getARGB(), 0xFF010203u);
    try
    {
        registry->SetColour("extra", juce::Colours::red);
        FAIL();
    }
    catch (const CException& error)
    {
        EXPECT_STREQ(error.what(), "Colour extra not defined.(SetColour:76)");
    }
    EXPECT_EQ(registry->GetDefaultColours().size(), 21u);
}

TEST_F(Registry, SkinsAddAndOverwrite)
{
    JuceTestSupport::XmlFragment first(
        R"(<skin name="dark"><style name="text" color="FF0000"/><style name="bg" color="000000"/></skin>)");
    JuceTestSupport::XmlFragment second(R"(<skin name="dark"><style name="text" color="00FF00"/></skin>)");
    AColour* registry = AColour::GetInstance();
    registry->ReadSkin(first.Root(), mContext);
    registry->ReadSkin(second.Root(), mContext);
    EXPECT_EQ(registry->GetColour("dark", "text").getARGB(), 0xFF00FF00u);
    EXPECT_EQ(registry->GetColour("dark", "bg").getARGB(), 0xFF000000u);
    EXPECT_THROW(registry->GetColour("dark", "missing"), CException);
    EXPECT_THROW(registry->GetColour("light", "text"), std::out_of_range);
}

TEST_F(Registry, StyleWithoutNameStoresNothing)
{
    JuceTestSupport::XmlFragment skin(R"(<skin name="odd"><style color="FF0000"/></skin>)");
    EXPECT_THROW(AColour::GetInstance()->ReadSkin(skin.Root(), mContext), CException);
    EXPECT_FALSE(AColour::GetInstance()->HasSkin("odd"));
}

}  // namespace
