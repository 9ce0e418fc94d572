/*
 * Pins the contents of constant text tables, so that an edit to an entry shows up as a failing
 * test. Size checks catch entries added or lost, and single lookups catch a changed spelling or
 * number. The tables are only read, so the tests share no state and can run in any order. The
 * easing lookup alone is parameterised, with one set of inputs for exact names and for its
 * fallback.
 */
#include "Names/FamilyNames.h"
#include "Names/TextTables.h"
#include "Names/WidgetNames.h"
#include "math/Easing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Quarvin::JuceQuarvinLib;

namespace
{

TEST(TextTables, CharacterSetsAreDisjoint)
{
    const std::string names = ValidNameCharacters;
    const std::string extra = ExtraTextCharacters;
    EXPECT_EQ(names.size(), 74u);
    EXPECT_EQ(extra.size(), 12u);
    // With no character in both sets, a character found in one can't also be accepted through the
    // other.
    for (char c : extra)
        EXPECT_EQ(names.find(c), std::string::npos) << c;
    EXPECT_NE(extra.find('"'), std::string::npos);
    EXPECT_NE(extra.find('\\'), std::string::npos);
    EXPECT_NE(names.find('\''), std::string::npos);
    EXPECT_NE(names.find(' '), std::string::npos);
}

// The name becomes the suffix of the test's name, where GoogleTest wants unique alphanumeric text,
// so the empty input needs a label of its own.
struct EasingCase
{
    const char* name;
    const char* text;
    Quarvin::Easing::EasingType type;
};

class EasingName : public ::testing::TestWithParam<EasingCase>
{
};

// The lookup is case-sensitive and doesn't fail on unknown text: both "outcubic" and "" give
// Linear.
TEST_P(EasingName, GivesItsType)
{
    EXPECT_EQ(Quarvin::Easing::EasingTypeFromString(GetParam().text), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Easing, EasingName,
                         ::testing::Values(EasingCase{"OutCubic", "OutCubic", Quarvin::Easing::OutCubic},
                                           EasingCase{"Last", "BounceEaseInOut", Quarvin::Easing::BounceEaseInOut},
                                           EasingCase{"OtherCase", "outcubic", Quarvin::Easing::Linear},
                                           EasingCase{"Empty", "", Quarvin::Easing::Linear}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextTables, ValidationTextsSkipCode31)
{
    const auto& texts = ValidationErrorTexts();
    EXPECT_EQ(texts.size(), 36u);
    // Asked with count, since at() throws for a missing key.
    EXPECT_EQ(texts.count(31), 0u);
    EXPECT_EQ(texts.at(0).back(), ' ');
    EXPECT_EQ(texts.at(14), "Pack name length should be");
    EXPECT_EQ(texts.at(23), "The preset name shouldn't contain the word \"Moog\"");
}

TEST(TextTables, KeywordTables)
{
    EXPECT_EQ(FlexKeywords::Wrapping().at("wrapReverse"), 2);
    EXPECT_EQ(FlexKeywords::CrossAxisAlignment().at("space-around"), 5);
    EXPECT_EQ(FlexKeywords::MainAxisAlignment().count("stretch"), 0u);
    EXPECT_EQ(TutorialTables::NameToKind().at("maintitle"), 9);
    EXPECT_EQ(TutorialTables::KindToName().at(3), "header2");
    EXPECT_EQ(TutorialTables::SwitchNameToKind().at("SwitchOff"), 2);
}

TEST(WidgetNames, SharedNamesAreOneConstant)
{
    // On C strings EXPECT_EQ compares addresses, where EXPECT_STREQ compares characters.
    EXPECT_EQ(Names::Button::Attributes::kImgOff, Names::Shared::kImgOff);
    EXPECT_EQ(Names::Slider::Attributes::kImage, Names::Shared::kImage);
    EXPECT_STREQ(Names::AWindow::Attributes::kWindowTitle, Names::OkCancelDialog::Attributes::kWindowTitle);
    EXPECT_STREQ(Names::Button::Signals::kToggleOn, "ToggleOn");
    EXPECT_EQ(Names::DynaList::Attributes::kSignals, Names::SharedFamilies::kSignals);
    // The blanks on both sides belong to the value.
    EXPECT_EQ(std::string(Names::CableManager::Other::kIn), " In ");
    EXPECT_FLOAT_EQ(Names::Joystick::kRotation.angle, -0.785379f);
    EXPECT_EQ(Names::ADSREnvelope::kNameList.size(), 14u);
}

}  // namespace
