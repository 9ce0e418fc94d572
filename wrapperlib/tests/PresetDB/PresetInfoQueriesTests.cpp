/*
 * Checks what an edit view for presets needs: one record merged from several presets, questions
 * about tags, characteristics and keys, and the adding of names typed into a box. The record tests
 * work without a database. The others share a fixture that writes three presets, has a browser
 * model index them and keeps their keys in a fixed order, which the expected results rely on.
 */
#include "PresetDB/PresetInfoQueries.h"

#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetEditInfo.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

namespace
{

// ---- the edit record

struct MergeCase
{
    // Becomes the last part of the test name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* mLabel;
    // Merged from left to right; the order is part of the case, because an empty value counts
    // differently at the start than later on.
    std::vector<std::string> mValues;
    std::string mExpected;
    bool mVaries;
};

class PresetEditInfoMergeTests : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(PresetEditInfoMergeTests, MergingThePresetsValuesGivesTheCommonOneOrMarksItVarying)
{
    PresetEditInfo info;
    for (const std::string& value : GetParam().mValues)
        info.MergeValue(PresetEditInfo::kBankName, value);
    EXPECT_EQ(info.Get(PresetEditInfo::kBankName), GetParam().mExpected);
    EXPECT_EQ(info.Varies(PresetEditInfo::kBankName), GetParam().mVaries);
    // Masks out the bit of the merged field. The remainder must be zero, so a merge may not mark a
    // neighbouring field.
    EXPECT_EQ(info.mVaries & ~(uint64_t(1) << PresetEditInfo::kBankName), 0u) << "only its own bit";
}

// In the third case "Keys" empties the text and sets the bit, and the second "Pads" must not
// refill it as if nothing had been merged. An empty value followed by a name yields the name,
// while a name followed by an empty value counts as varying.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetEditInfoMergeTests,
    ::testing::Values(MergeCase{"Same", {"Pads", "Pads"}, "Pads", false},
                      MergeCase{"Different", {"Pads", "Keys"}, "", true},
                      MergeCase{"DifferentThenSameAsFirst", {"Pads", "Keys", "Pads"}, "", true},
                      MergeCase{"EmptyThenName", {"", "Pads"}, "Pads", false},
                      MergeCase{"NameThenEmpty", {"Pads", ""}, "", true}),
    [](const auto& info) { return std::string(info.param.mLabel); });

TEST(PresetEditInfo, ClearEmptiesEverythingButTheViewsVariesBits)
{
    PresetEditInfo info;
    info.Set(PresetEditInfo::kName, "Alpha");
    info.Set(PresetEditInfo::kComment, "note");
    info.Set(40, "spare");
    info.mKeys = {"1", "2"};
    info.mMap["x"] = "y";
    info.mFactory = true;
    info.mSecondFlag = true;
    // Starts with every bit set, so the value after Clear shows exactly which bits survive: 0xF000
    // is bits 12 to 15, and the other sixty are zero.
    info.mVaries = ~uint64_t(0);
    info.Clear();
    EXPECT_EQ(info.Get(PresetEditInfo::kName), "");
    EXPECT_EQ(info.Get(PresetEditInfo::kComment), "");
    EXPECT_TRUE(info.mKeys.empty());
    EXPECT_TRUE(info.mMap.empty());
    EXPECT_FALSE(info.mFactory || info.mSecondFlag);
    EXPECT_EQ(info.mVaries, uint64_t(0xF000));
    // A spare text is not one of the view's values.
    EXPECT_EQ(info.Get(40), "spare");
}

// ---- database questions

class PresetInfoQueriesNoLoad : public IPresetLoadTarget
{
public:
    // The model needs a target to be built, but these tests load no preset, so both calls do
    // nothing and loading reports success.
    void BeginPresetUndo(uint32_t) override {}
    bool LoadPreset(const PresetData&, uint32_t) override { return true; }
};

class PresetInfoQueriesTests : public ::testing::Test
{
protected:
    PresetInfoQueriesTests() : mFolder("info")
    {
        PresetDataId alpha = MakeId("Alpha", "Bank A", true, "Bass", "Sub", "Ada");
        // Alpha and Gamma share "Warm" and "analog" on purpose: a question about all presets must
        // name each of them once.
        alpha.mCharacteristics = {{"Styles", {"Warm"}}};
        alpha.mTags = {"analog"};
        PresetDataId beta = MakeId("Beta", "Bank A", true, "Lead", "Saw", "Bo");
        beta.mCharacteristics = {{"Styles", {"Bright"}}, {"Genres", {"Pop"}}};
        beta.mTags = {"mono"};
        PresetDataId gamma = MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada");
        gamma.mCharacteristics = {{"Styles", {"Warm"}}};
        gamma.mTags = {"analog", "soft"};
        for (const PresetDataId& id : {alpha, beta, gamma})
            WritePreset(mFolder.Path(), id);
        mModel = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), &mTarget);
        // The keys can be read only after these two calls, since it is they that bring the files
        // into the database.
        mModel->Initialize(false);
        mModel->ProcessDatabaseChanges();
        // Fixes the positions: 0 is Alpha, 1 is Beta, 2 is Gamma. The index cases refer to them.
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            mKeys.push_back(std::to_string(
                mModel->GetDatabase().QueryInteger("SELECT key_id FROM Preset_Id WHERE name = ?", {name})));
    }

    // The model holds a pointer to mTarget and uses the database in mFolder, so both are declared
    // first and outlive it.
    ScopedFolder mFolder;
    PresetInfoQueriesNoLoad mTarget;
    std::unique_ptr<PresetBrowserModel> mModel;
    std::vector<std::string> mKeys;
};

struct IndexCase
{
    int mIndex;
    std::vector<std::string> mTags;
    // The value comes first and its group second, as in "Bright" and "Styles".
    std::vector<std::pair<std::string, std::string>> mCharacteristics;
};

class PresetInfoIndexTests : public PresetInfoQueriesTests, public ::testing::WithParamInterface<IndexCase>
{
};

TEST_P(PresetInfoIndexTests, AnIndexInsideTheKeysAsksThatPresetOnlyAnyOtherAsksAll)
{
    // The case with index 3 is out of range only while there are exactly three keys, so the test
    // stops here if that changes.
    ASSERT_EQ(mKeys.size(), 3u);
    EXPECT_EQ(GetTagsOfPresets(*mModel, mKeys, GetParam().mIndex), GetParam().mTags);
    EXPECT_EQ(GetCharacteristicsOfPresets(*mModel, mKeys, GetParam().mIndex), GetParam().mCharacteristics);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;
// Index 1 gives Beta alone. Both -1 and 3 lie outside the keys, one at each end, and give the
// sorted union, where "analog" appears once although two presets have it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetInfoIndexTests,
    ::testing::Values(IndexCase{1, {"mono"}, Pairs{{"Bright", "Styles"}, {"Pop", "Genres"}}},
                      IndexCase{0, {"analog"}, Pairs{{"Warm", "Styles"}}},
                      IndexCase{-1, {"analog", "mono", "soft"},
                                Pairs{{"Bright", "Styles"}, {"Pop", "Genres"}, {"Warm", "Styles"}}},
                      IndexCase{3, {"analog", "mono", "soft"},
                                Pairs{{"Bright", "Styles"}, {"Pop", "Genres"}, {"Warm", "Styles"}}}));

TEST_F(PresetInfoQueriesTests, KeysThatAreNotNumbersAskNothing)
{
    EXPECT_TRUE(GetTagsOfPresets(*mModel, {"1) OR (1=1"}, -1).empty());
    // No keys means no presets. An empty list must not turn into a question about all of them.
    EXPECT_TRUE(GetTagsOfPresets(*mModel, {}, -1).empty());
    // The unusable key is dropped and the rest are still asked, so Beta's tag comes back.
    EXPECT_EQ(GetTagsOfPresets(*mModel, {"x", mKeys[1]}, -1), std::vector<std::string>{"mono"});
}

TEST_F(PresetInfoQueriesTests, BankKeysFollowTheKindAndSubtypeKeysTheirType)
{
    EXPECT_FALSE(GetPackKey(*mModel, "Bank A", true).empty());
    // Bank A exists only as a factory bank, so asking for a user bank of that name finds nothing.
    EXPECT_EQ(GetPackKey(*mModel, "Bank A", false), "");
    EXPECT_FALSE(GetPackKey(*mModel, "Bank B", false).empty());
    EXPECT_EQ(GetPackKey(*mModel, "", false), "");
    EXPECT_FALSE(GetSubtypeKey(*mModel, "Sub", "Bass").empty());
    EXPECT_EQ(GetSubtypeKey(*mModel, "Sub", "Lead"), "") << "a subtype of another type";
    EXPECT_EQ(GetSubtypeKey(*mModel, "Sub", "Nothing"), "");
}

TEST_F(PresetInfoQueriesTests, ATypedBankIsMadeOnceWhateverTheModeAndKeepsItsApostrophe)
{
    EnteredName entered;
    entered.mTable = "Packs";
    entered.mBoxKind = 1;
    entered.mEditedText = "Tom's Bank";
    entered.mSoundDesign = true;
    EnteredNameResult result = AddEnteredName(*mModel, entered);
    EXPECT_FALSE(GetPackKey(*mModel, "Tom's Bank", true).empty()) << "sound design mode makes a factory bank";
    EXPECT_TRUE(result.mRefilled);
    EXPECT_NE(std::find(result.mItems.begin(), result.mItems.end(), "Tom's Bank"), result.mItems.end());
    // The new bank is already among the refilled items, so the typed text need not be shown
    // separately.
    EXPECT_FALSE(result.mShowEditedText);

    // The same name with the mode switched off: the existing factory bank counts as a match, and
    // no user bank is added beside it.
    entered.mSoundDesign = false;
    AddEnteredName(*mModel, entered);
    EXPECT_EQ(GetPackKey(*mModel, "Tom's Bank", false), "") << "not made again as a user bank";
    EXPECT_EQ(mModel->GetDatabase().QueryInteger("SELECT COUNT(*) FROM Packs WHERE name = ?", {"Tom's Bank"}), 1);
}

TEST_F(PresetInfoQueriesTests, ATypedSubtypeIsMadeUnderItsTypeAndTheTypeBoxListsTheTypes)
{
    EnteredName entered;
    entered.mTable = "Types";
    entered.mBoxKind = 0;
    entered.mTypeName = "Bass";
    entered.mEditedText = "Rock'n Bass";
    EnteredNameResult result = AddEnteredName(*mModel, entered);
    EXPECT_FALSE(GetSubtypeKey(*mModel, "Rock'n Bass", "Bass").empty());
    // Entering the same subtype again must find the row just made, so the count below stays at 1.
    AddEnteredName(*mModel, entered);
    EXPECT_EQ(mModel->GetDatabase().QueryInteger("SELECT COUNT(*) FROM Subtypes_V2 WHERE name = ?", {"Rock'n Bass"}),
              1);
    ASSERT_TRUE(result.mRefilled);
    EXPECT_TRUE(std::is_sorted(result.mItems.begin(), result.mItems.end()));
    // None of the three presets has this type, so the box lists the known types and not merely
    // those in use.
    EXPECT_NE(std::find(result.mItems.begin(), result.mItems.end(), "Brass & Winds"), result.mItems.end());
    EXPECT_TRUE(result.mShowEditedText) << "a subtype is not one of the type names";
}

TEST_F(PresetInfoQueriesTests, ASelectedBankOrAnEmptyTextOrAnotherTableChangesNothing)
{
    const int64_t banks = mModel->GetDatabase().QueryInteger("SELECT COUNT(*) FROM Packs");
    EnteredName selected;
    selected.mTable = "Packs";
    selected.mBoxKind = 1;
    // An index of 0 or more stands for an existing entry that was picked, so "New" is not treated
    // as typed text.
    selected.mSelectedIndex = 2;
    selected.mSelectedText = selected.mEditedText = "New";
    EXPECT_FALSE(AddEnteredName(*mModel, selected).mRefilled);
    // Each variant changes what blocked the one before it, so that a different condition is at
    // work each time: a selection, an empty text, then a table that takes no new names.
    EnteredName empty = selected;
    empty.mSelectedIndex = -1;
    empty.mEditedText = "";
    EXPECT_FALSE(AddEnteredName(*mModel, empty).mRefilled);
    EnteredName other = empty;
    other.mTable = "Designers";
    other.mEditedText = "New";
    EXPECT_FALSE(AddEnteredName(*mModel, other).mRefilled);
    // Comparing the count with the one taken at the start also catches a bank that was added
    // without the box being refilled.
    EXPECT_EQ(mModel->GetDatabase().QueryInteger("SELECT COUNT(*) FROM Packs"), banks);
}

} // namespace
