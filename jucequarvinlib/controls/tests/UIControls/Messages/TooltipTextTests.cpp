/*
 * Checks the free functions that build the text of the tooltip line, size its popup and colour log
 * lines, by plain calls with no component, window or message loop. Most rules are tables: a case
 * struct holds the inputs and the expected result, one parameterised body makes the call, and the
 * case's name becomes the test's suffix. Edge inputs that fit no table have short tests of their
 * own. The only state the tests share is two constant entry lists, so they can run in any order.
 */
#include "UIControls/Messages/LogLineTokens.h"
#include "UIControls/Messages/TooltipText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using DeclarativeUI::STooltipEntry;
using TooltipText::EShowDescription;

STooltipEntry Entry(const std::string& name, const std::string& valueText)
{
    STooltipEntry entry;
    entry.name = name;
    entry.valueText = valueText;
    return entry;
}

const std::vector<STooltipEntry> kValues = {Entry("Cutoff", "1200 Hz"), Entry("Reso", "")};
// valueText holds the description here, so one entry type serves both lists. Reso's empty value
// above shows that an entry without text is joined by its name alone, with no colon.
const std::vector<STooltipEntry> kDescriptions = {Entry("Cutoff", "Low pass"), Entry("Reso", "Q")};

// In the first mode popupActive drops the values from the line; in mode 2 controlled puts the
// descriptions in place of names and values.
struct LineCase
{
    const char* name;
    EShowDescription mode;
    bool popupActive;
    bool controlled;
    const char* expected;
};

class ParameterLine : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(ParameterLine, JoinsTheEntriesByMode)
{
    const auto& c = GetParam();
    EXPECT_EQ(TooltipText::ParameterLine(kValues, kDescriptions, c.mode, c.popupActive, c.controlled), c.expected);
}

// The third case joins the values to "Cutoff: 1200 Hz, Reso", then adds the descriptions' texts,
// without their names, as " [Low pass, Q]". Case names may hold only letters, digits and
// underscores and must be unique, since GoogleTest builds test names from them.
INSTANTIATE_TEST_SUITE_P(
    Modes, ParameterLine,
    ::testing::Values(
        LineCase{"ValuesWithoutPopup", EShowDescription::kNamesWithValues, false, false, "Cutoff: 1200 Hz, Reso"},
        LineCase{"NamesOnlyWithPopup", EShowDescription::kNamesWithValues, true, false, "Cutoff, Reso"},
        LineCase{"PopupPlaysNoPartInModeTwo", EShowDescription::kWithDescriptions, true, false,
                 "Cutoff: 1200 Hz, Reso [Low pass, Q]"},
        LineCase{"DescriptionsAloneOnControlledArea", EShowDescription::kWithDescriptions, false, true,
                 "Low pass, Q"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParameterLineEdges, EmptyListsGiveEmptyOrUnchangedLines)
{
    EXPECT_EQ(TooltipText::ParameterLine({}, {}, EShowDescription::kNamesWithValues, false, false), "");
    // No description text: mode 2 keeps the plain line.
    EXPECT_EQ(TooltipText::ParameterLine(kValues, {Entry("Cutoff", "")}, EShowDescription::kWithDescriptions, false,
                                         true),
              "Cutoff: 1200 Hz, Reso");
    // The description list itself is what mode 1 is given.
    EXPECT_EQ(TooltipText::ParameterLine(kDescriptions, {}, EShowDescription::kDescriptions, true, false),
              "Cutoff: Low pass, Reso: Q");
}

TEST(ShowDescriptionMode, OutOfRangeValuesAreTheDefault)
{
    EXPECT_EQ(TooltipText::ShowDescriptionFromInt(2), EShowDescription::kWithDescriptions);
    // 3 and -1 lie just outside the modes on either side; both fall back instead of becoming an
    // enum value without a name.
    EXPECT_EQ(TooltipText::ShowDescriptionFromInt(3), EShowDescription::kNamesWithValues);
    EXPECT_EQ(TooltipText::ShowDescriptionFromInt(-1), EShowDescription::kNamesWithValues);
}

struct AtCase
{
    const char* name;
    const char* description;
    const char* message;
    bool changed;
    const char* expected;
};

class DescriptionAt : public ::testing::TestWithParam<AtCase>
{
};

TEST_P(DescriptionAt, TrailingAtTakesTheMessage)
{
    const auto& c = GetParam();
    // A copy, because the call edits the string in place; its result tells whether it did.
    std::string description = c.description;
    EXPECT_EQ(TooltipText::CompleteDescription(description, c.message), c.changed);
    EXPECT_EQ(description, c.expected);
}

// The closing @ gives way to ", " and the message, even when nothing stands before it. An empty
// message leaves two blanks instead, so the @ is gone in that case too.
INSTANTIATE_TEST_SUITE_P(Cases, DescriptionAt,
                         ::testing::Values(AtCase{"WithMessage", "Filter cutoff@", "Drag to change", true,
                                                  "Filter cutoff, Drag to change"},
                                           AtCase{"EmptyMessageGivesTwoBlanks", "D@", "", true, "D  "},
                                           AtCase{"NoAtLeftAlone", "Filter cutoff", "M", false, "Filter cutoff"},
                                           AtCase{"AtInsideLeftAlone", "a@b", "M", false, "a@b"},
                                           AtCase{"EmptyLeftAlone", "", "M", false, ""},
                                           AtCase{"AtAloneBecomesTheMessage", "@", "M", true, ", M"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DescriptionAtRule, CompletesOncePerAnswer)
{
    std::string description = "D@";
    ASSERT_TRUE(TooltipText::CompleteDescription(description, "M"));
    // "D, M" no longer ends in @, so the second call finds nothing to complete and N is dropped.
    EXPECT_FALSE(TooltipText::CompleteDescription(description, "N"));
    EXPECT_EQ(description, "D, M");
}

TEST(PopupWidth, BodyIsTheWiderOfTwiceTheHeightAndTheText)
{
    EXPECT_EQ(TooltipText::PopupWidth(30.0f, 50.2f), 82);
    // A short text: twice the height plus the arrow.
    EXPECT_EQ(TooltipText::PopupWidth(30.0f, 5.0f), 70);
    // Without height nothing is added to the text: 10 stays 10. A width that is not finite gives
    // 0, as converting it to int would be undefined.
    EXPECT_EQ(TooltipText::PopupWidth(0.0f, 10.0f), 10);
    EXPECT_EQ(TooltipText::PopupWidth(std::numeric_limits<float>::quiet_NaN(), 10.0f), 0);
    EXPECT_EQ(TooltipText::PopupWidth(30.0f, std::numeric_limits<float>::infinity()), 0);
}

// previous is the type of the line before, which a line without a level word takes over.
struct TokenCase
{
    const char* name;
    const char* line;
    int previous;
    int expected;
    uint32_t colour;
};

class LogLineColour : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(LogLineColour, LastLevelWordWins)
{
    const auto& c = GetParam();
    const int type = LogLineTokens::ClassifyLine(c.line, c.previous);
    // Types 4 and 6 share one red, so the colour alone could not tell them apart.
    EXPECT_EQ(type, c.expected);
    EXPECT_EQ(LogLineTokens::LevelColour(type), c.colour);
}

// In the second case "error" comes after "info" and lifts the line to 4; an "except" line keeps 5
// whatever its message names.
INSTANTIATE_TEST_SUITE_P(
    Lines, LogLineColour,
    ::testing::Values(
        TokenCase{"WarningIsOrange", "[LOG] 12 | 0x1 | gui | warning | slow image", 1, 3, 0xFFFFA500u},
        TokenCase{"InfoNamingErrorIsRed", "[LOG] 12 | 0x1 | gui | info | no error today", 1, 4, 0xFFFF0000u},
        TokenCase{"ExceptNamingErrorStaysPurple", "[LOG] 12 | 0x1 | gui | except | error in file", 1, 5,
                  0xFF800080u},
        TokenCase{"ContinuationKeepsPrevious", "    at line 3", 3, 3, 0xFFFFA500u},
        TokenCase{"FirstContinuationIsBlue", "    at line 3", 0, 0, 0xFF0000FFu},
        TokenCase{"AssertIsRed", "| assert | x", 0, 6, 0xFFFF0000u},
        TokenCase{"NoticeIsBlack", "| notice | x", 0, 2, 0xFF000000u}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
