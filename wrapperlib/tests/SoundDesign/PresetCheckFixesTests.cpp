// The one-click fixes: corrections in memory as a table, then applied on a
// temporary preset folder, with saves made to fail.

#include "SoundDesign/PresetCheckFixes.h"

#include "SoundDesignFixture.h"

#include <future>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

// Checks the automatic corrections of presets on two levels. The table cases break a good preset's
// id, run FixPresetCheckResult on the in-memory record and compare the corrected field, the return
// value and the rebuilt path. The fixture cases put presets into a temporary folder, file results
// in the controller's containers and fix them through FixOne, FixAll or ApplyPresetCheckFix.
// Files, containers and status are then compared, after a success as well as after a refusal. The
// last tests close the loop by validating the pack again.
struct FixCase
{
    const char* mName;
    int mType;
    std::function<void(PresetDataId&)> mSetup;
    std::function<std::string(const PresetDataId&)> mField;
    // Flags and indices are compared through std::to_string, so a flag that ends up set is
    // expected as "1".
    std::string mExpected;
    // The expected return value. False doesn't mean an untouched field: "Pad (  Soft)" loses one
    // of its two blanks and still counts as incomplete, so the field is compared in both outcomes.
    bool mComplete;
};

void PrintTo(const FixCase& c, std::ostream* out)
{
    *out << c.mName;
}

const auto kName = [](const PresetDataId& id) { return id.mName; };
const auto kComment = [](const PresetDataId& id) { return id.mComment; };
const auto kPack = [](const PresetDataId& id) { return id.mPackName; };

class FixPresetCheckResultTest : public ::testing::TestWithParam<FixCase>
{
};

TEST_P(FixPresetCheckResultTest, CorrectsTheRecordAndRebuildsItsPath)
{
    const FixCase& c = GetParam();
    PresetCheckResult result;
    result.mPresetData = GoodPreset("Soft Choir");
    // The selector of a two-model piano, for the cases that make it one.
    result.mPresetData.mValues["Mic Setup Type"] = 0.f;
    result.mErrorType = c.mType;
    c.mSetup(result.mPresetData.mId);
    // A path that no successful fix may leave behind: it lacks the instrument, factory and pack
    // folders, so the comparison below fails unless the fix rebuilds it.
    result.mFilePath = "/old/" + result.mPresetData.mId.mName;
    EXPECT_EQ(FixPresetCheckResult(result, "/root"), c.mComplete);
    const PresetDataId& id = result.mPresetData.mId;
    EXPECT_EQ(c.mField(id), c.mExpected);
    if (c.mComplete)
    {
        // Built from the corrected id. The underscore case gives "/root/Solvane X3/Factory/Night
        // Pads/Soft Pad"; the factory case expects "Factory/" although its setup had cleared the
        // flag.
        EXPECT_EQ(result.mFilePath, "/root/" + GetInstrumentNameFromId(id.mInstrumentId) + "/" +
                                        (id.mIsFactory ? "Factory/" : "User/") + id.mPackName + "/" + id.mName);
    }
}

// The second column is the error type, which selects the correction. Near twins mark its limits: a
// comment starting with a digit is complete as it stands, one starting with a quote is left alone
// and incomplete. Word case turns "the  soft pad of 80s" into "the Soft Pad of 80s": the doubled
// blank shrinks to one, while "the", "of" and "80s" keep their case. The word in "(soft)" is
// capitalised too, yet that fix reports incomplete. The variation case relies on the selector
// value 0 set by the test body, which names index 0.
INSTANTIATE_TEST_SUITE_P(
    Types, FixPresetCheckResultTest,
    ::testing::Values(
        FixCase{"comment_lower_case", 0, [](PresetDataId& id) { id.mComment = "warm pad."; }, kComment, "Warm pad.", true},
        FixCase{"comment_digit", 0, [](PresetDataId& id) { id.mComment = "80s pad."; }, kComment, "80s pad.", true},
        FixCase{"comment_quote", 0, [](PresetDataId& id) { id.mComment = "\"warm\" pad."; }, kComment, "\"warm\" pad.",
                false},
        FixCase{"comment_instrument_26_mark", 0,
                [](PresetDataId& id) { id.mInstrumentId = 26, id.mComment = ".IN pad"; }, kComment, ".IN pad", true},
        FixCase{"comment_end", 1, [](PresetDataId& id) { id.mComment = "Warm pad  "; }, kComment, "Warm pad.", true},
        FixCase{"blank_after_parenthesis", 2, [](PresetDataId& id) { id.mName = "Pad ( Soft) ( Warm)"; }, kName,
                "Pad (Soft) (Warm)", true},
        FixCase{"two_blanks_after_parenthesis", 2, [](PresetDataId& id) { id.mName = "Pad (  Soft)"; }, kName,
                "Pad ( Soft)", false},
        FixCase{"blank_before_parenthesis", 3, [](PresetDataId& id) { id.mName = "Pad (Soft )"; }, kName, "Pad (Soft)",
                true},
        FixCase{"underscore", 4, [](PresetDataId& id) { id.mName = "Soft_Pad"; }, kName, "Soft Pad", true},
        FixCase{"word_case", 5, [](PresetDataId& id) { id.mName = "the  soft pad of 80s"; }, kName,
                "the Soft Pad of 80s", true},
        FixCase{"word_case_parenthesis", 5, [](PresetDataId& id) { id.mName = "Pad (soft)"; }, kName, "Pad (Soft)",
                false},
        FixCase{"pack_underscore", 6, [](PresetDataId& id) { id.mPackName = "_Night_Pads"; }, kPack, "Night Pads",
                true},
        FixCase{"variation_index", 7, [](PresetDataId& id) { id.mInstrumentId = 28, id.mVariationIndex = 1; },
                [](const PresetDataId& id) { return std::to_string(id.mVariationIndex); }, "0", true},
        FixCase{"factory", 8, [](PresetDataId& id) { id.mIsFactory = false; },
                [](const PresetDataId& id) { return std::to_string(id.mIsFactory); }, "1", true},
        FixCase{"favourite", 9, [](PresetDataId& id) { id.mIsFavorite = true; },
                [](const PresetDataId& id) { return std::to_string(id.mIsFavorite); }, "0", true},
        // A name that is no single path component gives no path to save to.
        FixCase{"unsafe_name", 4, [](PresetDataId& id) { id.mName = "../x_y"; }, kName, "../x y", false},
        FixCase{"not_fixable_type", 12, [](PresetDataId&) {}, kName, "Soft Choir", false}),
    [](const ::testing::TestParamInfo<FixCase>& info) { return std::string(info.param.mName); });

class ApplyFixTest : public ControllerTest
{
protected:
    // A result of the preset as validation would file it.
    PresetCheckResult ResultFor(const PresetData& preset, int type, int index = 0)
    {
        PresetCheckResultContainer& container = mController->mErrors;
        AddPresetCheckResult(container, type, GetPresetDisplayPath(preset.mId), preset, index);
        // The caller gets a copy. A successful fix drops the entry from the container, which would
        // leave a reference dangling.
        return container.mResults[type].back();
    }
};

TEST_F(ApplyFixTest, AMovedPresetIsSavedFirstAndItsOtherResultsFollow)
{
    PresetData preset = GoodPreset("Soft Pad");
    preset.mId.mIsFactory = false;
    const std::string oldPath = mPresets->Add(preset);
    PresetCheckResult factory = ResultFor(preset, InvalidFactory);
    ResultFor(preset, InvalidPack);
    AddPresetCheckResult(mController->mWarnings, Guideline, "[Solvane] own text", preset, 0);

    EXPECT_TRUE(FixOne(*mController, factory));
    const std::string newPath = mPresets->PathOf([&] {
        PresetDataId id = preset.mId;
        id.mIsFactory = true;
        return id;
    }());
    EXPECT_TRUE(fs::exists(newPath));
    EXPECT_FALSE(fs::exists(oldPath));
    // The pack's folder under User is empty after the move and has to go too.
    EXPECT_FALSE(fs::exists(fs::path(oldPath).parent_path()));
    EXPECT_EQ(Status(), std::make_pair(std::string("Fixed Soft Pad"), int(StatusInfo)));
    // count() is used because operator[] would create the very group that must be gone.
    EXPECT_EQ(mController->mErrors.mResults.count(InvalidFactory), 0u);
    const auto& pack = mController->mErrors.mResults[InvalidPack][0];
    // The old file no longer exists, so a result still holding its path would point to nothing.
    EXPECT_EQ(pack.mOriginalFilePath, newPath);
    EXPECT_TRUE(pack.mPresetData.mId.mIsFactory);
    const auto& guideline = mController->mWarnings.mResults[Guideline][0];
    EXPECT_EQ(guideline.mMessage, "[Solvane] own text");
    EXPECT_EQ(guideline.mOriginalFilePath, newPath);
}

TEST_F(ApplyFixTest, AFailedSaveLosesNoFileAndKeepsTheResult)
{
    PresetData preset = GoodPreset("Soft_Pad");
    const std::string oldPath = mPresets->Add(preset);
    const std::string before = FileBytes(oldPath);
    mPresets->mFailSaves = true;
    PresetCheckResult result = ResultFor(preset, PresetNameUnderscore);

    EXPECT_FALSE(FixOne(*mController, result));
    EXPECT_EQ(FileBytes(oldPath), before);
    // Unchanged bytes alone would not reveal a file removed and put back; the removal counter
    // does.
    EXPECT_EQ(mPresets->mRemovals, 0);
    EXPECT_EQ(Status(), std::make_pair(std::string("Error when saving preset Soft Pad"), int(StatusError)));
    EXPECT_EQ(mController->mErrors.mResults[PresetNameUnderscore].size(), 1u);
}

TEST_F(ApplyFixTest, ARenameOntoAnotherPresetsFileIsSkipped)
{
    PresetData other = GoodPreset("Soft Pad");
    const std::string otherPath = mPresets->Add(other);
    const std::string otherBytes = FileBytes(otherPath);
    PresetData preset = GoodPreset("Soft_Pad");
    const std::string oldPath = mPresets->Add(preset);

    EXPECT_FALSE(FixOne(*mController, ResultFor(preset, PresetNameUnderscore)));
    EXPECT_EQ(FileBytes(otherPath), otherBytes);
    EXPECT_TRUE(fs::exists(oldPath));
    // Zero although two presets were added: Add isn't counted here, and the clash is found before
    // a save is tried.
    EXPECT_EQ(mPresets->mSaves, 0);
    EXPECT_EQ(Status().second, int(StatusError));
}

TEST_F(ApplyFixTest, FixAllCountsOnlyTheFixesThatWereSavedAndWaitsForNoTask)
{
    std::vector<PresetCheckResult> group;
    for (const char* name : {"a_One", "b_Two", "c_Three"})
    {
        PresetData preset = GoodPreset(name);
        mPresets->Add(preset);
        group.push_back(ResultFor(preset, PresetNameUnderscore, static_cast<int>(group.size())));
    }
    // The second one's new name is taken.
    mPresets->Add(GoodPreset("b Two"));
    // "a One" and "c Three" are saved. "b Two" is refused, and that refusal must not stop the
    // third.
    EXPECT_EQ(FixAll(*mController, group), 2);
    EXPECT_EQ(Status(), std::make_pair(std::string("Fixed 2 Presets of 3"), int(StatusWarning)));
    EXPECT_EQ(mController->mErrors.mResults[PresetNameUnderscore].size(), 1u);

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    mController->StartTask([released] { released.wait(); });
    // Has to return while the task still blocks on the future. The promise is fulfilled only
    // afterwards in this same thread, so a fix that waited for the task would hang here.
    EXPECT_FALSE(ApplyPresetCheckFix(*mController, group[1], true));
    EXPECT_EQ(Status(), std::make_pair(std::string("A task is running. Wait or cancel it"), int(StatusError)));
    release.set_value();
}

TEST_F(ApplyFixTest, WithoutTheBrowserAFixIsReportedNotThrown)
{
    PresetData preset = GoodPreset("Soft_Pad");
    mPresets->Add(preset);
    mPresets->mHasBrowser = false;
    EXPECT_FALSE(FixOne(*mController, ResultFor(preset, PresetNameUnderscore)));
    EXPECT_EQ(Status().second, int(StatusError));
    EXPECT_NE(Status().first.find(kNoBrowserMessage), std::string::npos);
}

// Validating, fixing every fixable group and validating again.
TEST_F(ApplyFixTest, AfterFixAllASecondValidationFindsNoFixableResult)
{
    // One name breaks two rules, underscore (4) and word case (5). The cleared factory flag adds
    // 8, and the comment adds 0 and 1 for its small first letter and open end.
    PresetData a = GoodPreset("soft_Pad");
    a.mId.mIsFactory = false;
    a.mId.mComment = "a warm pad that opens slowly";
    mPresets->Add(a);
    PresetData b = GoodPreset("Bright Lead");
    b.mId.mIsFavorite = true;
    // A two-model piano whose stored model disagrees with its selector.
    b.mId.mInstrumentId = 28;
    b.mValues["Mic Setup Type"] = 0.f;
    // Selector value 0 names model 0, so index 1 is reported as type 7.
    b.mId.mVariationIndex = 1;
    // Its equalizer as the piano's guideline wants it.
    for (const char* active : {"Equalizer Low Shelf Active", "Equalizer High Shelf Active", "Equalizer Band 1 Active",
                               "Equalizer Band 2 Active", "Equalizer Band 3 Active"})
        b.mValues[active] = 1.f;
    for (const char* gain : {"Equalizer Band 1 Gain", "Equalizer Band 2 Gain", "Equalizer Band 3 Gain"})
        b.mValues[gain] = 0.f;
    mPresets->Add(b);
    mPresets->Add(GoodPreset("Clean One ( Warm )"));
    mController->SelectPack("Night Pads");

    // Collects errors before warnings and returns a copy, because the loop below changes the
    // containers while it walks the list.
    const auto fixableTypes = [this] {
        std::vector<int> types;
        for (const auto* container : {&mController->mErrors, &mController->mWarnings})
            for (const auto& [type, results] : container->mResults)
                if (IsFixableErrorType(type))
                    types.push_back(type);
        return types;
    };
    RunTask([this] { mController->ValidatePack(); });
    EXPECT_EQ(fixableTypes(), (std::vector<int>{2, 3, 4, 5, 7, 8, 9, 0, 1}));
    // One group after the other, each from the containers as the page shows them.
    for (const int type : fixableTypes())
    {
        // Looked up afresh for each type, since earlier fixes have moved files and rewritten the
        // remaining results. "soft_Pad" becomes "soft Pad" under type 4 and "Soft Pad" under type
        // 5, and the second step works only if its result followed the first rename.
        auto& container = mController->mErrors.mResults.count(type) ? mController->mErrors : mController->mWarnings;
        FixAll(*mController, container.mResults[type]);
    }
    RunTask([this] { mController->ValidatePack(); });
    EXPECT_TRUE(fixableTypes().empty());
    EXPECT_EQ(Status(), std::make_pair(std::string("Night Pads is valid !"), int(StatusInfo)));
    EXPECT_EQ(mPresets->mRows.size(), 3u);
}

// A preset saved before the demo had its model selector plays the first model:
// its fix writes that value, so a second validation passes it.
TEST_F(ApplyFixTest, APresetWithoutTheModelSelectorIsFixedOnTheFirstModel)
{
    PresetData old = GoodPreset("Old Pad");
    old.mValues.erase("SYNTH_MODE");
    old.mId.mVariationIndex = 1;
    mPresets->Add(old);
    mController->SelectPack("Night Pads");
    RunTask([this] { mController->ValidatePack(); });
    // Stops the test if the group is missing, because the next step takes its first element.
    ASSERT_EQ(mController->mErrors.mResults.count(InvalidInstrumentVariation), 1u);
    EXPECT_TRUE(FixOne(*mController, mController->mErrors.mResults[InvalidInstrumentVariation][0]));
    RunTask([this] { mController->ValidatePack(); });
    EXPECT_EQ(mController->mErrors.mResults.count(InvalidInstrumentVariation), 0u);
    EXPECT_EQ(Status(), std::make_pair(std::string("Night Pads is valid !"), int(StatusInfo)));
}

}  // namespace

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
