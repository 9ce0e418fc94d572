// The browser's shared vocabulary: the check messages and the character
// sets as the text fields apply them.

#include "Browser/BrowserStrings.h"

#include "TestSupport.h"
#include "Widgets/TextBox.h"

#include <gtest/gtest.h>

#include <set>

// The file's own names: its unity batch holds other test files.
namespace BrowserStringsTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
namespace Strings = Quarvin::JuceQuarvinLib::BrowserStrings;

TEST(BrowserStringsTests, CheckMessagesCoverEveryCodeButThirtyOne)
{
    // Codes 0 to 36 are 37 numbers, and leaving out 31 gives 36. Together with the loop below, the
    // size also shows that no code outside that range has a message.
    EXPECT_EQ(Strings::PresetValidationMessages.size(), 36u);
    for (int code = 0; code <= 36; ++code)
        EXPECT_EQ(Strings::PresetValidationMessages.count(code), code == 31 ? 0u : 1u) << code;
    // A code without a message gives an empty string, be it the gap at 31 or a negative number.
    EXPECT_EQ(Strings::PresetValidationMessage(31), "");
    EXPECT_EQ(Strings::PresetValidationMessage(-1), "");
    // The whole text is compared, down to its trailing space, so a change of wording in the table
    // has to be made here too.
    EXPECT_EQ(Strings::PresetValidationMessage(0), "Comment shoud start with a capital letter ");
    EXPECT_EQ(Strings::PresetValidationMessage(23), "The preset name shouldn't contain the word \"Moog\"");
    EXPECT_EQ(Strings::PresetValidationMessage(36), "Missing or Invalid instrument version");
}

TEST(BrowserStringsTests, CharacterSetsHoldEachCharacterOnce)
{
    const std::string allowed = Strings::AllowedTextCharacters;
    const std::string extra = Strings::ExtraFreeTextCharacters;
    EXPECT_EQ(allowed.size(), 74u);
    EXPECT_EQ(extra.size(), 12u);
    // A set drops duplicates, so its size stays 74 only if no character occurs twice.
    EXPECT_EQ(std::set<char>(allowed.begin(), allowed.end()).size(), 74u);
    EXPECT_EQ(Strings::FreeTextCharacters, allowed + extra);
    for (char c : extra)
        EXPECT_EQ(allowed.find(c), std::string::npos) << c;
}

struct RestrictionCase
{
    bool freeText;
    std::string typed;
    std::string kept;
};

class BrowserStringsRestrictionTests : public ::testing::TestWithParam<RestrictionCase>
{
};

TEST_P(BrowserStringsRestrictionTests, AFieldKeepsOnlyItsCharacters)
{
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    TextBox box("field", attributes);
    const RestrictionCase& c = GetParam();
    // The limit of 250 is far above the length of every case, so a character can only go missing
    // because of the set.
    box.SetInputRestriction(250, c.freeText ? Strings::FreeTextCharacters : Strings::AllowedTextCharacters);
    box.GetEditor().insertTextAtCaret(juce::String::fromUTF8(c.typed.c_str()));
    EXPECT_EQ(box.GetEditor().getText().toStdString(), c.kept);
}

// In the second case the comma, colon, slash and the two-byte letter are dropped and the rest
// closes up to "abcd"; the other texts must come through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Fields, BrowserStringsRestrictionTests,
    ::testing::Values(RestrictionCase{false, "Bass (Dark) & Co.'s [Take 2]", "Bass (Dark) & Co.'s [Take 2]"},
                      RestrictionCase{false, "a,b:c/d\xC3\xA9", "abcd"},
                      RestrictionCase{true, "Warm, slow pad; use the mod wheel!", "Warm, slow pad; use the mod wheel!"},
                      RestrictionCase{true, "<a=b> #1 \\ \"x\"?", "<a=b> #1 \\ \"x\"?"}));

} // namespace BrowserStringsTestsLocal
