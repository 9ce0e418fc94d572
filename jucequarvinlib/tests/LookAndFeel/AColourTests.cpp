/*
 * Checks the way from a colour text to an ARGB value, from the plain parser up to a built page.
 * ParseColour takes names and hex digits; GetColourFromString puts text and colour constants in
 * front of it, and the attribute functions add the lookup in a node and its style. The registry
 * tests cover the singleton's default colours and the skins read over them, so they destroy it
 * before and after each test. The page tests write a gui file, build it and read the colours back
 * from the finished widgets.
 */
#include "LookAndFeel/AColour.h"

#include "CException.h"
#include "Widgets/Combobox.h"
#include "Widgets/FakeBuilder.h"
#include "Widgets/Slider.h"
#include "Widgets/TopLevel.h"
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

// Names ignore case and surrounding spaces. Six digits are RGB and become opaque, so "00FF00"
// gives 0xFF00FF00; eight digits start with the alpha, so "00FFFFFF" stays fully transparent. A
// prefix of "0x" or "0X" is not counted as digits.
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
        // Calling rfind with position 0 gives 0 only if the message starts with this text; what
        // follows it is left open.
        EXPECT_EQ(std::string(error.what()).rfind("Attribute color malformed " + GetParam(), 0), 0u) << error.what();
    }
}

// None of these is a known name or has six or eight digits: they have 3, 10 and, after the prefix,
// 1, and the last is a word of ten letters.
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
            // Unlike FAIL, this does not leave the function, so the remaining texts are still
            // tried.
            ADD_FAILURE() << "accepted: " << text;
        }
        catch (const CException& error)
        {
            // The " (" must follow the text directly, which shows that the text is reported whole.
            EXPECT_EQ(std::string(error.what()).rfind(std::string("Attribute color malformed ") + text + " (", 0), 0u)
                << error.what();
        }
    }
}

TEST(ColourFromString, ConstantWinsOverHexLookalike)
{
    SStyleContext context;
    // The key is also valid hex for red. Green as the result proves that the constants are
    // searched before the text is parsed.
    context.mColourConstants["FF0000"] = juce::Colour(0xFF00FF00u);
    EXPECT_EQ(AColour::GetColourFromString(context, "FF0000").getARGB(), 0xFF00FF00u);
}

TEST(ColourFromString, TextConstantsMakeAMalformedTextValid)
{
    SStyleContext context;
    context.mTextConstants["ALPHA"] = "80";
    // ALPHA is replaced inside the text, giving "0x8000FF00", and only then is the length judged:
    // eight digits, so 80 becomes the alpha.
    EXPECT_EQ(AColour::GetColourFromString(context, "0xALPHA00FF00").getARGB(), 0x8000FF00u);
    context.mColourConstants["accent"] = juce::Colour(0xFF123456u);
    context.mTextConstants["ACC"] = "accent";
    // Two steps: the text constant turns ACC into "accent", which is then found among the colour
    // constants. The order cannot be swapped, as ACC itself names no colour.
    EXPECT_EQ(AColour::GetColourFromString(context, "ACC").getARGB(), 0xFF123456u);
    // The replaced text is "80", whose two digits are neither RGB nor ARGB.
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
        // The whole message is compared, including the place in brackets, so a change to either
        // has to be made here too.
        EXPECT_STREQ(error.what(),
                     "Attribute color empty - should be tested before calling function(jucequarvinlib/src/AColour:179)");
    }
}

TEST(ColourAttributes, MandatoryAndOptionalLookInTheStyle)
{
    JuceTestSupport::XmlFragment node("<c a=\"FF0000\"/>");
    JuceTestSupport::XmlFragment style("<s b=\"00FF00\"/>");
    SStyleContext context;
    // Attribute "a" is on the node and "b" only in the style, so the second call must fall back to
    // the style. With "x" in neither, the mandatory form raises and the optional one returns its
    // default, even when there is no style at all.
    EXPECT_EQ(AColour::GetMandatoryColourAttribute("a", node.Root(), style.Root(), context, "c").getARGB(), 0xFFFF0000u);
    EXPECT_EQ(AColour::GetMandatoryColourAttribute("b", node.Root(), style.Root(), context, "c").getARGB(), 0xFF00FF00u);
    EXPECT_THROW(AColour::GetMandatoryColourAttribute("x", node.Root(), style.Root(), context, "c"), CException);
    EXPECT_EQ(AColour::GetOptionalColourAttribute("x", node.Root(), nullptr, juce::Colours::blue, context),
              juce::Colours::blue);
}

// SetColour and ReadSkin change the shared instance, so it is destroyed on both sides of a test;
// otherwise the default values and their count would depend on the test order.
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
    // The refused name must not have been added on the way to the exception.
    EXPECT_EQ(registry->GetDefaultColours().size(), 21u);
}

TEST_F(Registry, SkinsAddAndOverwrite)
{
    JuceTestSupport::XmlFragment first(
        R"(<skin name="dark"><style name="text" color="FF0000"/><style name="bg" color="000000"/></skin>)");
    JuceTestSupport::XmlFragment second(R"(<skin name="dark"><style name="text" color="00FF00"/></skin>)");
    AColour* registry = AColour::GetInstance();
    registry->ReadSkin(first.Root(), mContext);
    // Reading a skin of the same name again merges: "text" turns from red to green, while "bg",
    // absent from the second text, keeps its black.
    registry->ReadSkin(second.Root(), mContext);
    EXPECT_EQ(registry->GetColour("dark", "text").getARGB(), 0xFF00FF00u);
    EXPECT_EQ(registry->GetColour("dark", "bg").getARGB(), 0xFF000000u);
    EXPECT_THROW(registry->GetColour("dark", "missing"), CException);
    // An unknown skin raises std::out_of_range, but an unknown colour in a known skin raises
    // CException, so a caller has to expect both types.
    EXPECT_THROW(registry->GetColour("light", "text"), std::out_of_range);
}

TEST_F(Registry, StyleWithoutNameStoresNothing)
{
    JuceTestSupport::XmlFragment skin(R"(<skin name="odd"><style color="FF0000"/></skin>)");
    EXPECT_THROW(AColour::GetInstance()->ReadSkin(skin.Root(), mContext), CException);
    // The skin's name is valid and only its style is at fault; even so, no empty skin may remain
    // after the exception.
    EXPECT_FALSE(AColour::GetInstance()->HasSkin("odd"));
}

}  // namespace

// A page built from its gui file: colour constants, one naming another, and a
// text constant naming one reach every colour attribute, whatever the widget.

namespace
{

using Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent;

class ColourConstantsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        // Parameter 3 supplies the three entries of the combobox, 1, 2 and 4; parameter 4 belongs
        // to the knob that is typed into.
        auto& voices = builder.generator.params[3];
        voices.discreteCount = 3;
        voices.items = {"1", "2", "4"};
        builder.generator.params[4].resetable = false;
    }
    // Wraps both parts in a complete page, writes it and builds it. On false, the builder's
    // GetLastError holds the reason.
    bool Build(const std::string& constants, const std::string& components)
    {
        const std::string file = folder.Write("page_gui.xml", "<rootnode><constants>" + constants +
                                                                  "</constants><components x=\"0\" y=\"0\" w=\"300\" "
                                                                  "h=\"200\">" +
                                                                  components + "</components></rootnode>");
        return builder.BuildUI(file, "", false);
    }

    JuceTestSupport::TempFolder folder;
    // Declared before the builder, which receives its address: members are destroyed in reverse
    // order, so the root outlives the builder.
    SmartComponent root{"View Component"};
    WidgetTests::FakeBuilder builder{&root};
};

// ALIAS names another colour constant, NAMED uses a colour name, and PAGE_TINT is a text constant
// that leads to ACCENT. All but NAMED must end as 0xFF112233.
const char* const kConstants = R"(<color name="ACCENT" value="FF112233"/><color name="ALIAS" value="ACCENT"/>)"
                               R"(<color name="NAMED" value="red"/><string name="PAGE_TINT" value="ACCENT"/>)";

TEST_F(ColourConstantsPage, ReachTheWidgetsThatReadTheirOwnColours)
{
    ASSERT_TRUE(Build(kConstants,
                      R"(<toplevel title="Pop" x="0" y="0" w="100" h="100" darkening-parent="1" darkening-color="ALIAS"/>)"
                      R"(<combobox title="Voices" x="0" y="0" w="60" h="20" param="3" uses-icon="1")"
                      R"( bg-active-color="PAGE_TINT" display-drop-down="1" drop-down-color="NAMED"/>)"
                      R"(<knob title="Typed" x="0" y="30" w="60" h="20" param="4" style="kDraggableText")"
                      R"( mapping-min="0" mapping-max="100" focused-bg-color="ACCENT" focused-border-color="ALIAS"/>)"))
        << builder.GetLastError();
    // The table holds finished values: ALIAS is stored as the colour of ACCENT, not as its name.
    EXPECT_EQ(builder.GetShared().colourConstants.at("ALIAS"), 0xFF112233u);
    EXPECT_EQ(builder.GetShared().colourConstants.at("NAMED"), 0xFFFF0000u);

    auto* top = dynamic_cast<ATopLevelComponent*>(builder.FindWidget("Pop"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetDarkeningColour().getARGB(), 0xFF112233u);

    auto* combobox = dynamic_cast<Combobox*>(builder.FindWidget("Voices"));
    ASSERT_NE(combobox, nullptr);
    EXPECT_EQ(combobox->GetAttributesMap().At("bg-active-color").getter(*combobox).ToColour().getARGB(), 0xFF112233u);

    auto* knob = dynamic_cast<Slider*>(builder.FindWidget("Typed"));
    ASSERT_NE(knob, nullptr);
    // The text editor appears only on a double-click, so its colours cannot be read before this
    // event. The last argument is the number of clicks.
    knob->mouseDoubleClick(WidgetTests::MouseAt(*knob, {5, 5}, juce::ModifierKeys::leftButtonModifier, 2));
    ASSERT_NE(knob->GetTextEditor(), nullptr);
    ASSERT_TRUE(knob->GetTextEditor()->isVisible());
    EXPECT_EQ(knob->GetTextEditor()->findColour(juce::TextEditor::backgroundColourId).getARGB(), 0xFF112233u);
    // Ends the typing as the Escape key would, before the fixture is torn down.
    knob->textEditorEscapeKeyPressed(*knob->GetTextEditor());
}

// A constant that names no colour stops the page instead of becoming "not set".
TEST_F(ColourConstantsPage, MalformedConstantStopsTheBuild)
{
    // "nocolour" has eight characters, the length of an ARGB value, so it must fail on its
    // characters, and the parser's message must reach GetLastError.
    EXPECT_FALSE(Build(R"(<color name="BROKEN" value="nocolour"/>)", ""));
    EXPECT_NE(builder.GetLastError().find("Attribute color malformed nocolour"), std::string::npos)
        << builder.GetLastError();
}

}  // namespace
