// The pack validation run: header check, comment spelling, and whole runs
// over a generated corpus.

#include "SoundDesign/SoundDesignerModeController.h"

#include "Preset/PresetArchive.h"
#include "Preset/PresetFiles.h"
#include "SoundDesignFixture.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

// Tests validation from its parts up to whole packs: the header check and the comment spelling as
// tables of cases, then ValidatePack as a controller task over generated presets and the shipped
// factory packs. A whole run fills mPresets, starts through Validate and is read back through
// Findings, which turns the controller's errors and warnings into short codes. In a header case,
// mTypes lists the expected error types in the order the container yields them, and a version of
// -1 means that none was found.
struct HeaderCase
{
    const char* mName;
    const char* mFirstLine;  // null: no file
    std::vector<int> mTypes;
    int mVersion;
};

class PresetFileHeaderTest : public ::testing::TestWithParam<HeaderCase>
{
protected:
    PresetFileHeaderTest() : mFolder("header") {}
    ScopedFolder mFolder;
};

TEST_P(PresetFileHeaderTest, ReportsTheHeaderAndReturnsItsVersionDigit)
{
    const std::string path = (mFolder.Path() / "preset").string();
    // A null first line leaves the path without a file, which is the case of an unopenable preset.
    if (GetParam().mFirstLine != nullptr)
        std::ofstream(path, std::ios::binary) << GetParam().mFirstLine << "\n1 2 3\n";
    PresetCheckResultContainer errors;
    // The index 2 passed here has to come back on each result.
    EXPECT_EQ(CheckPresetFileHeader(errors, path, 2), GetParam().mVersion);
    std::vector<int> types;
    for (const auto& [type, results] : errors.mResults)
        for (const auto& result : results)
        {
            types.push_back(type);
            EXPECT_EQ(result.mPresetIndex, 2);
        }
    EXPECT_EQ(types, GetParam().mTypes);
}

// The version digit is returned even when the library version is reported: the line with 11 gives
// error 28 and still version 5. A 9 passes without an error here; a whole validation run reports
// it as type 27. A missing file gives both 24 and 28.
INSTANTIATE_TEST_SUITE_P(
    Lines, PresetFileHeaderTest,
    ::testing::Values(HeaderCase{"current", "22 serialization::archive 10 0 7 more", {}, 7},
                      HeaderCase{"newer_record", "22 serialization::archive 10 0 9", {}, 9},
                      HeaderCase{"other_library_version", "22 serialization::archive 11 0 5", {28}, 5},
                      // A line cut before the version digit carries no version.
                      HeaderCase{"short_line", "22 serialization::archive 10 0 ", {}, -1},
                      HeaderCase{"no_digit", "22 serialization::archive 10 0 x", {}, -1},
                      HeaderCase{"empty_line", "", {28}, -1},
                      HeaderCase{"no_file", nullptr, {24, 28}, -1}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.mName); });

// Needs the en_US hunspell dictionary installed on the system. Create can return null, so the
// spelling test asserts the pointer before using it.
std::unique_ptr<SpellChecker> SystemSpellChecker()
{
    return SpellChecker::Create("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
}

// mMisspelled holds the words in the order the message must name them; an empty list means no
// warning at all.
struct SpellingCase
{
    const char* mName;
    const char* mComment;
    std::vector<std::string> mMisspelled;
};

// GoogleTest finds this by argument lookup and prints the case name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const SpellingCase& c, std::ostream* out)
{
    *out << c.mName;
}

class CommentSpellingTest : public ::testing::TestWithParam<SpellingCase>
{
};

TEST_P(CommentSpellingTest, ChecksTheWordsOfTheComment)
{
    const auto checker = SystemSpellChecker();
    ASSERT_NE(checker, nullptr);
    PresetData preset = GoodPreset("Soft Choir");
    preset.mId.mComment = GetParam().mComment;
    PresetCheckResultContainer warnings;
    CheckCommentSpelling(warnings, *checker, preset, 1);
    if (GetParam().mMisspelled.empty())
    {
        // The streamed message is evaluated only when the expectation fails, so element 0 is not
        // touched on an empty container.
        EXPECT_TRUE(warnings.Empty()) << warnings.mResults[CommentSpelling][0].mMessage;
        return;
    }
    // A comment gives one result however many of its words are misspelled.
    ASSERT_EQ(warnings.mResults[CommentSpelling].size(), 1u);
    const std::string& message = warnings.mResults[CommentSpelling][0].mMessage;
    std::string expectedStart = "Soft Choir:   " + GetParam().mMisspelled[0];
    // Only the start is compared, so what follows the first word is left open; further words are
    // looked for after a comma.
    EXPECT_EQ(message.compare(0, expectedStart.size(), expectedStart), 0) << message;
    for (std::size_t i = 1; i < GetParam().mMisspelled.size(); ++i)
        EXPECT_NE(message.find(", " + GetParam().mMisspelled[i]), std::string::npos) << message;
}

// A slash between two words splits them, so bass/leed reports leed, while a slash at the start
// stays part of the reported word. Brackets, commas and quotes around a word are not part of it.
INSTANTIATE_TEST_SUITE_P(
    Comments, CommentSpellingTest,
    ::testing::Values(SpellingCase{"clean", "A warm pad (soft), bright; \"soft\" [and] 'slow'!", {}},
                      SpellingCase{"brackets_and_comma", "A warm (padd), soft sound.", {"padd"}},
                      SpellingCase{"slash_splits_two_words", "A bass/leed sound.", {"leed"}},
                      SpellingCase{"two_words_in_order", "Teh warm padd.", {"Teh", "padd"}},
                      SpellingCase{"edge_slash_kept", "A /leed sound.", {"/leed"}}),
    [](const ::testing::TestParamInfo<SpellingCase>& info) { return std::string(info.param.mName); });

TEST(SpellChecker, TheProjectWordListAddsWordsAndMissingDictionariesGiveNone)
{
    ScopedFolder folder("words");
    const std::string words = (folder.Path() / "words.dic").string();
    // A hunspell word list starts with its word count, and the part after a slash holds affix
    // flags, so the second entry is the word Quarvin.
    std::ofstream(words) << "2\nSolvane\nQuarvin/M\n";
    const auto checker =
        SpellChecker::Create("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic", words);
    ASSERT_NE(checker, nullptr);
    EXPECT_TRUE(checker->Spell("Solvane"));
    EXPECT_TRUE(checker->Spell("Quarvin"));
    EXPECT_FALSE(checker->Spell("Solvanee"));
    EXPECT_EQ(SpellChecker::Create((folder.Path() / "none.aff").string(), "/usr/share/hunspell/en_US.dic"), nullptr);

    // The product's own list knows the words its comments use.
    const auto product = SpellChecker::Create("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic",
                                              SOLVANE_RESOURCES_DIR "/dictionary/en_US_quarvin.dic");
    ASSERT_NE(product, nullptr);
    for (const char* word : {"Solvane", "wavetable", "arpeggiated", "supersaw"})
        EXPECT_TRUE(product->Spell(word)) << word;
}

// Builds codes such as E22@3: an error of type 22 on the preset at index 3, with W for warnings.
// Errors come before warnings and types follow the container's order, so expected lists must be
// written that way.
std::vector<std::string> Findings(const SoundDesignerModeController& controller)
{
    std::vector<std::string> found;
    for (const auto* container : {&controller.mErrors, &controller.mWarnings})
        for (const auto& [type, results] : container->mResults)
            for (const auto& result : results)
                found.push_back((container == &controller.mErrors ? "E" : "W") + std::to_string(type) + "@" +
                                std::to_string(result.mPresetIndex));
    return found;
}

class PackValidationTest : public ControllerTest
{
protected:
    void Validate(const std::string& pack)
    {
        mController->SelectPack(pack);
        RunTask([this] { mController->ValidatePack(); });
    }
};

TEST_F(PackValidationTest, AValidPackIsReportedValid)
{
    mPresets->Add(GoodPreset("Alpha"));
    mPresets->Add(GoodPreset("Bravo"));
    mController->mSpellChecker = SystemSpellChecker();
    Validate("Night Pads");
    EXPECT_TRUE(Findings(*mController).empty());
    EXPECT_EQ(Status(), std::make_pair(std::string("Night Pads is valid !"), int(StatusInfo)));
    EXPECT_DOUBLE_EQ(mController->GetProgress(), 1.0);
}

// The corpus with its planted faults: each is reported, nothing else is.
TEST_F(PackValidationTest, TheCorpusReportsThePlantedFaultsAndNothingElse)
{
    mController->mSpellChecker = SystemSpellChecker();
    mPresets->Add(GoodPreset("A Good One"));  // 0
    {
        // 1: the reader takes it, the header check does not.
        PresetData preset = GoodPreset("B Old Header");
        std::string bytes = WritePresetDataToString(preset);
        // Puts nine characters in place of ten, so the rest of the line moves one place to the
        // left. The preset stays readable and only the header finding, E28@1, is expected.
        bytes.replace(bytes.find("archive 10"), 10, "archive 9");
        mPresets->AddRaw(preset.mId, bytes);
    }
    {
        // 2: cut in half.
        PresetData preset = GoodPreset("C Truncated");
        const std::string bytes = WritePresetDataToString(preset);
        // The first half still holds the header, so the preset is reported once, as unreadable
        // data (E33@2).
        mPresets->AddRaw(preset.mId, bytes.substr(0, bytes.size() / 2));
    }
    {
        // 3: a sample-based instrument whose sample is gone.
        PresetData preset = GoodPreset("D Missing Sample");
        preset.mId.mInstrumentId = 15;
        preset.mValues.clear();
        preset.mStringValues["Sample"] = (mFolder.Path() / "gone.wav").string();
        mPresets->Add(preset);
    }
    {
        // 4: bad name, short misspelled comment.
        PresetData preset = GoodPreset("e_Bad Name");
        preset.mId.mComment = "Teh padd.";
        mPresets->Add(preset);
    }
    Validate("Night Pads");
    // The list goes by type and not by preset, which is why preset 4 comes first. That preset
    // alone gives two errors and two warnings.
    const std::vector<std::string> expected = {"E4@4", "E5@4", "E22@3", "E28@1", "E33@2", "W12@4", "W34@4"};
    EXPECT_EQ(Findings(*mController), expected);
    EXPECT_EQ(mController->mErrors.mResults[InvalidPresetData][0].mMessage, "/Factory/Night Pads/C Truncated");
    EXPECT_EQ(Status(), std::make_pair(std::string("Night Pads is not valid"), int(StatusWarning)));
}

// The demo's factory packs as they ship, with the product's word list: each
// is valid (no rule of the tables names a parameter its presets lack).
TEST_F(PackValidationTest, TheDemoFactoryPacksAreValid)
{
    mController->mSpellChecker = SpellChecker::Create(
        "/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic", SOLVANE_RESOURCES_DIR "/dictionary/en_US_quarvin.dic");
    std::set<std::string> packs;
    std::set<std::string> tags;
    for (const auto& entry : fs::recursive_directory_iterator(SOLVANE_FACTORY_PRESETS_DIR))
    {
        // The featured list beside the presets is no preset.
        if (!entry.is_regular_file() || entry.path().extension() == ".json" ||
            entry.path().filename() == GetFeaturedPresetsFileName())
            continue;
        PresetData preset;
        // The read supplies the id to store the preset under. The file's own bytes are then added,
        // so validation sees the preset as shipped and not a rewritten copy.
        ASSERT_TRUE(ReadPresetFile(entry.path().string(), preset, kReadConvert)) << entry.path();
        mPresets->AddRaw(preset.mId, FileBytes(entry.path()));
        packs.insert(preset.mId.mPackName);
        tags.insert(preset.mId.mTags.begin(), preset.mId.mTags.end());
    }
    // Without this check an empty folder would leave the loop below nothing to validate, and the
    // test would pass.
    ASSERT_GE(packs.size(), 2u);
    // The browser's tags list has names to offer before the user adds any.
    EXPECT_GE(tags.size(), 4u);
    for (const std::string& pack : packs)
    {
        Validate(pack);
        EXPECT_EQ(Findings(*mController), std::vector<std::string>{}) << pack;
        EXPECT_EQ(Status(), std::make_pair(pack + " is valid !", int(StatusInfo)));
    }
}

TEST_F(PackValidationTest, ARecordVersionFromANewerReleaseIsReported)
{
    PresetData preset = GoodPreset("Newer");
    std::string bytes = WritePresetDataToString(preset);
    // Index 31 is the version digit: "22 " takes 0 to 2, "serialization::archive" 3 to 24, and "
    // 10 0 " 25 to 30.
    bytes[31] = '9';
    mPresets->AddRaw(preset.mId, bytes);
    Validate("Night Pads");
    ASSERT_EQ(Findings(*mController), (std::vector<std::string>{"E27@0"}));
    EXPECT_EQ(mController->mErrors.mResults[PresetDataVersionTooNew][0].mMessage.rfind("Factory/Night Pads/Newer. ", 0),
              0u);
}

TEST_F(PackValidationTest, ACancelLetsTheCurrentPresetFinishAndKeepsItsResults)
{
    // Each of these names gives an error of type 5 when checked, so the findings show how far the
    // run got.
    for (const char* name : {"a0", "a1", "a2", "a3"})
        mPresets->Add(GoodPreset(name));
    // The hook asks for the cancel while a1 is being looked up. That preset is still checked,
    // giving E5@1, and a2 and a3 leave no result.
    mPresets->mOnLookup = [this](const PresetDataId& id) {
        if (id.mName == "a1")
            mController->RequestCancel();
    };
    Validate("Night Pads");
    EXPECT_EQ(Findings(*mController), (std::vector<std::string>{"E5@0", "E5@1"}));
    EXPECT_EQ(Status(), std::make_pair(std::string("Validation cancelled"), int(StatusWarning)));
    EXPECT_DOUBLE_EQ(mController->GetProgress(), 1.0);
}

TEST_F(PackValidationTest, AnEmptyOrUnselectedPackGivesNoVerdictAndAMissingBrowserEndsTheRun)
{
    // With no presets in the pack no verdict follows, so the opening message of the run stays in
    // the status.
    Validate("Empty Pack");
    EXPECT_EQ(Status().first, "Validating Pack Empty Pack");
    Validate("");
    EXPECT_EQ(Status(), std::make_pair(std::string("Please select a pack"), int(StatusError)));

    mPresets->Add(GoodPreset("Alpha"));
    mController->SelectPack("Night Pads");
    // This run succeeds with the browser present, so the next one differs only in the missing
    // browser.
    RunTask([this] { mController->ValidatePack(); });
    EXPECT_TRUE(Findings(*mController).empty());
    mPresets->mHasBrowser = false;
    RunTask([this] { mController->ValidatePack(); });
    // The task ends by an exception and must still be collected back to idle.
    EXPECT_EQ(mController->GetTaskState(), TaskIdle);
    // The lock of the preset span was released with the exception.
    EXPECT_TRUE(mController->mMutex.try_lock());
    // Gives back the lock taken by the check above, so the mutex is free again when the fixture is
    // torn down.
    mController->mMutex.unlock();
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
