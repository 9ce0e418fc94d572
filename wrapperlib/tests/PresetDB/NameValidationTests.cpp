/*
 * Checks which result ValidateName gives for a table of names, and the message built for a result
 * and a kind of item.
 */
#include "PresetDB/NameValidation.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;

struct NameCase
{
    // Becomes the test's name, so it must be unique and made of letters, digits or underscores.
    const char* mLabel;
    std::string mName;
    NameCheck mExpected;
};

class NameValidationTests : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(NameValidationTests, FirstApplyingCheckDecides)
{
    EXPECT_EQ(ValidateName(GetParam().mName), GetParam().mExpected);
}

// Some names break two rules and fix the order of the checks: "CON " reports the blank and ".NUL"
// the dot, not the reserved word. Reserved words match whole and in either case, so CONSOLE passes
// and nul does not.
INSTANTIATE_TEST_SUITE_P(
    Names, NameValidationTests,
    ::testing::Values(NameCase{"Empty", "", kNameEmpty}, NameCase{"OneBlank", " ", kNameBlankAtEnd},
                      NameCase{"Dot", ".", kNameDotAtEnd}, NameCase{"LowerReserved", "nul", kNameReserved},
                      NameCase{"MixedReserved", "Com7", kNameReserved}, NameCase{"Com0", "COM0", kNameValid},
                      NameCase{"Lpt", "LPT", kNameValid}, NameCase{"LeadingBlank", " Lead", kNameBlankAtEnd},
                      NameCase{"TrailingBlank", "Lead ", kNameBlankAtEnd}, NameCase{"LeadingDot", ".Lead", kNameDotAtEnd},
                      NameCase{"TrailingDot", "Lead.", kNameDotAtEnd}, NameCase{"InnerDot", "Le.ad", kNameValid},
                      NameCase{"InnerBlank", "Le ad", kNameValid}, NameCase{"ReservedWithBlank", "CON ", kNameBlankAtEnd},
                      NameCase{"DotReserved", ".NUL", kNameDotAtEnd}, NameCase{"Console", "CONSOLE", kNameValid}),
    [](const auto& info) { return std::string(info.param.mLabel); });

TEST(NameValidationMessages, MessagesNameTheKind)
{
    EXPECT_EQ(GetNameErrorMessage("bank", kNameBlankAtEnd), "This bank name cannot start or end with a space.");
    EXPECT_EQ(GetNameErrorMessage("preset", kNameExists), "This preset already exists.");
    // 9 has no message of its own here and gets the general wording.
    EXPECT_EQ(GetNameErrorMessage("playlist", 9), "This playlist name is not allowed.");
    EXPECT_EQ(GetNameErrorMessage("preset", kNameValid), "");
}
