// The save checks without the popup: the order of the field checks, the
// identity handed to the saver, and the overwrite decision.

#include "Browser/PresetSaveRules.h"

#include "BrowserTestSupport.h"

#include "Preset/IPresetManager.h"
#include "PresetDB/NameValidation.h"
#include "PresetDB/PresetManagerBrowser.h"

#include <gtest/gtest.h>

#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace PresetSaveRulesTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

// One row of the field-check table. The label also becomes part of the test name, so it must be
// unique and made of letters, digits or underscores.
struct FieldCase
{
    const char* label;
    SaveFields fields;
    bool soundDesign;
    SaveMessage expected;
};

class PresetSaveFieldTests : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(PresetSaveFieldTests, TheFirstProblemGivesItsMessage)
{
    // The case is copied because CheckSaveFields trims the name and bank in place, while
    // GetParam() hands out a const reference that every run of the row shares.
    FieldCase c = GetParam();
    // The last argument says that the controller exists. With false, fields that pass would end in
    // an exception instead of a message, as the trimming test below shows.
    const SaveMessage got = CheckSaveFields(c.fields, c.soundDesign, true);
    EXPECT_EQ(got.mTitle, c.expected.mTitle);
    EXPECT_EQ(got.mSubject, c.expected.mSubject);
    EXPECT_EQ(got.mText, c.expected.mText);
}

// Builds the fields in the order the table reads best. The type is last and optional because most
// rows leave it empty; it matters to the Template rows, which need no subtype in sound design.
SaveFields Fields(const std::string& name, const std::string& author, const std::string& pack,
                  const std::string& subtype, const std::string& type = {})
{
    SaveFields fields;
    fields.mName = name;
    fields.mAuthor = author;
    fields.mPack = pack;
    fields.mSubtype = subtype;
    fields.mCurrentType = type;
    return fields;
}

// A message with three empty parts means the fields passed, so passing and refused rows can go
// through the same three comparisons.
const SaveMessage kPasses{};

// NameOnlySpaces leaves the other fields empty too, yet the name is reported, so the name is
// checked first. The reserved bank is compared after trimming and without regard to case, but
// shown as typed: " FACTORY " gives "FACTORY". In sound design the Template type may lack a
// subtype under the name "Default", while "Other" with the same type is still refused.
INSTANTIATE_TEST_SUITE_P(
    Checks, PresetSaveFieldTests,
    ::testing::Values(
        FieldCase{"Valid", Fields("Warm Pad", "Ada", "User", "Wide"), false, kPasses},
        FieldCase{"NameOnlySpaces", Fields(" \t ", "", "", ""), false,
                  {"Preset Name", "Missing information", "'s name is mandatory."}},
        FieldCase{"AuthorOnlySpaces", Fields("Pad", "   ", "User", "Wide"), false,
                  {"Author", "Missing information", "'s name is mandatory."}},
        FieldCase{"PackEmpty", Fields("Pad", "Ada", "  ", "Wide"), false,
                  {"Bank", "Missing information", "'s name is mandatory."}},
        FieldCase{"SubtypeEmpty", Fields("Pad", "Ada", "User", " "), false,
                  {"Type", "Missing information", "'s name is mandatory."}},
        FieldCase{"TemplateOutsideSoundDesign", Fields("Default", "Ada", "Factory", "", "Template"), false,
                  {"Type", "Missing information", "'s name is mandatory."}},
        FieldCase{"TemplateInSoundDesign", Fields("Default", "Ada", "Factory", "", "Template"), true, kPasses},
        FieldCase{"OtherPresetInSoundDesignNeedsSubtype", Fields("Other", "Ada", "Factory", "", "Template"), true,
                  {"Type", "Missing information", "'s name is mandatory."}},
        FieldCase{"ReservedBankAsTyped", Fields("Pad", "Ada", " FACTORY ", "Wide"), false,
                  {"FACTORY", "Reserved bank name", " is a reserved bank name"}},
        FieldCase{"ReservedBankLower", Fields("Pad", "Ada", "factory", "Wide"), false,
                  {"factory", "Reserved bank name", " is a reserved bank name"}},
        FieldCase{"FactoryBankInSoundDesign", Fields("Pad", "Ada", "Factory", "Wide"), true, kPasses},
        FieldCase{"BankRefused", Fields("Pad", "Ada", "Bank.", "Wide"), false,
                  {"", "Action canceled", GetNameErrorMessage("bank", kNameDotAtEnd)}},
        FieldCase{"NameRefused", Fields("Pad.", "Ada", "User", "Wide"), false,
                  {"", "Action canceled", GetNameErrorMessage("preset", kNameDotAtEnd)}}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.label); });

TEST(PresetSaveRulesTests, NameAndBankAreTrimmedAndTheControllerIsRequired)
{
    // The check writes the trimmed text back: "  Warm Pad \t" becomes "Warm Pad" and the spaces
    // inside the name stay. The identity is later built from these same fields.
    SaveFields fields = Fields("  Warm Pad \t", "Ada", "  My Bank ", "Wide");
    EXPECT_FALSE(CheckSaveFields(fields, false, true).IsRefused());
    EXPECT_EQ(fields.mName, "Warm Pad");
    EXPECT_EQ(fields.mPack, "My Bank");
    SaveFields again = fields;
    // The same valid fields now throw, so the missing controller is noticed after the field
    // checks. The empty name below is refused first and therefore does not reach the throw.
    EXPECT_THROW(CheckSaveFields(again, false, false), std::runtime_error);
    SaveFields empty = Fields("", "Ada", "User", "Wide");
    EXPECT_NO_THROW(CheckSaveFields(empty, false, false)) << "a missing field is reported first";
}

TEST(PresetSaveRulesTests, TheIdentityTakesTheFieldsAndKeepsTheRest)
{
    // The prepared identity is a factory preset on purpose: the result must take its factory flag
    // from the sound-design argument and not from here.
    PresetDataId prepared = MakeId("Alpha", "Bank A", true, "Bass", "Sub", "Bo");
    prepared.mMode = 1;
    SaveFields fields = Fields("New Name", "  Ada  ", "Mine ", "Mystery ");
    fields.mComment = "Warm, slow.  ";
    fields.mCharacteristics = {{"Styles", {"Dark", "Soft"}}, {"Genres", {}}};
    prepared.mCharacteristics = {{"Old", {"x"}}, {"Styles", {"Bright"}}};
    std::string asked;
    // The lookup gets the subtype without its trailing space. Its empty answer means that no type
    // is known, which makes the type "Custom", and that choice is also written back to the fields.
    const PresetDataId id = BuildSaveIdentity(fields, prepared, false, 1234, [&](const std::string& subtype) {
        asked = subtype;
        return std::string();
    });
    EXPECT_EQ(id.mName, "New Name");
    EXPECT_EQ(id.mSoundDesigner, "  Ada") << "only trailing spaces go";
    EXPECT_EQ(id.mPackName, "Mine");
    EXPECT_EQ(asked, "Mystery");
    EXPECT_EQ(id.mType, "Custom");
    EXPECT_EQ(fields.mCurrentType, "Custom");
    EXPECT_EQ(id.mComment, "Warm, slow.  ");
    // "Styles" goes from Bright to Dark and Soft, "Genres" stays as an empty group, and "Old"
    // survives because the fields do not mention it.
    EXPECT_EQ(id.mCharacteristics, (std::map<std::string, std::vector<std::string>>{
                                       {"Styles", {"Dark", "Soft"}}, {"Genres", {}}, {"Old", {"x"}}}))
        << "the viewers' groups are replaced, a group without a viewer is kept";
    EXPECT_EQ(id.mTimeLastSave, 1234u);
    EXPECT_FALSE(id.mIsFactory);
    EXPECT_EQ(id.mOriginalPackName, "Bank A");
    EXPECT_EQ(id.mOriginalPresetName, "Alpha");
    EXPECT_EQ(id.mMode, 1) << "fields the popup does not show are kept";

    // In sound design the result is a factory preset and the original bank is left empty, although
    // the prepared identity came from "Bank A".
    SaveFields known = Fields("N", "A", "B", "Sub");
    const PresetDataId soundDesign =
        BuildSaveIdentity(known, prepared, true, 1, [](const std::string&) { return std::string("Bass"); });
    EXPECT_EQ(soundDesign.mType, "Bass");
    EXPECT_EQ(known.mCurrentType, "Bass");
    EXPECT_TRUE(soundDesign.mIsFactory);
    EXPECT_EQ(soundDesign.mOriginalPackName, "");

    // With the type already set the lookup must not be called: it is null here, and calling an
    // empty std::function throws.
    SaveFields typed = Fields("N", "A", "B", "Sub", "Lead");
    EXPECT_EQ(BuildSaveIdentity(typed, prepared, false, 1, nullptr).mType, "Lead");
}

// The inputs of DecideSaveStep in the order of its arguments, then the expected step. An empty
// stored path means that no preset is known under that identity.
struct StepCase
{
    bool fileExists;
    std::string stored;
    bool soundDesign;
    bool preparedFactory;
    SaveStep step;
};

class PresetSaveStepTests : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(PresetSaveStepTests, ExistingFilesAskOrAreRefused)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(DecideSaveStep(c.fileExists, c.stored, c.soundDesign, c.preparedFactory), c.step);
}

// A file without a stored path is refused, while a stored path asks even when the file is gone. In
// sound design the factory question comes up when the prepared preset was not a factory one; if it
// was, the plain question is enough.
INSTANTIATE_TEST_SUITE_P(Steps, PresetSaveStepTests,
                         ::testing::Values(StepCase{false, "", false, false, SaveStep::kSave},
                                           StepCase{true, "", false, false, SaveStep::kRefuseCase},
                                           StepCase{true, "/p/A.preset", false, false, SaveStep::kAskOverwrite},
                                           StepCase{true, "/p/A.preset", true, false, SaveStep::kAskFactoryOverwrite},
                                           StepCase{true, "/p/A.preset", true, true, SaveStep::kAskOverwrite},
                                           StepCase{false, "/p/A.preset", false, true, SaveStep::kAskOverwrite}));

TEST(PresetSaveRulesTests, TheQuestionNamesTheFactoryOnlyInSoundDesign)
{
    EXPECT_EQ(OverwriteQuestion(false), "The preset you chose already exists. Are you sure you want to overwrite it ? "
                                        "This operation can not be reverted.");
    EXPECT_EQ(OverwriteQuestion(true), "The preset you chose already exists (FACTORY). Are you sure you want to "
                                       "overwrite it ? This operation can not be reverted.");
}

TEST(PresetSaveRulesTests, AFileInOtherLetterCaseCountsAsExisting)
{
    BrowserCorpus corpus;
    auto model = corpus.MakeModel();
    PresetManagerBrowser browser(*model);
    IPresetManager manager;
    manager.SetPresetBrowser(&browser);
    PresetDataId id = MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada");
    EXPECT_TRUE(PresetFileExistsAnyCase(manager, id));
    // The changes to the identity add up: the name stays "gAMMA" while the bank turns into "bank
    // b", so that step tests both spellings at once.
    id.mName = "gAMMA";
    EXPECT_TRUE(PresetFileExistsAnyCase(manager, id));
    id.mPackName = "bank b";
    EXPECT_TRUE(PresetFileExistsAnyCase(manager, id)) << "the bank folder in other case too";
    id.mName = "Gamma 2";
    EXPECT_FALSE(PresetFileExistsAnyCase(manager, id));
    id.mPackName = "No Bank";
    EXPECT_FALSE(PresetFileExistsAnyCase(manager, id));
    id.mPackName = "..";
    EXPECT_FALSE(PresetFileExistsAnyCase(manager, id)) << "no unsafe bank name is looked at";
    manager.SetPresetBrowser(nullptr);
}

} // namespace PresetSaveRulesTestsLocal
