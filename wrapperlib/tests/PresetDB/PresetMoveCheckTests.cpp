/*
 * Runs CheckPresetMove over a table of renames and bank changes and compares both its answer and
 * its message with the expected ones. The fixture writes four preset files and indexes them into a
 * real database; the test body turns one table row into old values, new values and a
 * PresetMoveContext. Two sources can report a preset that is in the way: the model's database and
 * the file callback in the context. The callback knows nothing but the files a row names, so a row
 * shows which of the two led to a refusal.
 */
#include "PresetDB/PresetMoveCheck.h"

#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetEditInfo.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <set>

// The file's own names: its unity batch holds other test files.
namespace PresetMoveCheckTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

namespace
{

// These texts are compared whole, line breaks included, so a change to a message in the checker
// has to be made here too.
const std::string kBankNotAllowed = "This bank name is not allowed.";
const std::string kUpdate = "You are trying to update to an existing preset.\nOperation not permitted.";
const std::string kMultiple =
    "You are trying to move a multiple selection, but one of the preset is already existing.\nOperation not permitted.";
const std::string kUserOverFactory = "You are trying to save a modified USER preset under a FACTORY preset with the "
                                     "SAME PRESET and BANK name.\nOperation not permitted.";
// The message starts out with this text. When a row expects it, the move must be allowed and the
// checker must not have written to the message.
const std::string kUntouched = "untouched";

// The model needs a load target, but no preset is loaded in these tests, so it does nothing and
// reports success.
class NoLoad : public IPresetLoadTarget
{
public:
    void BeginPresetUndo(uint32_t) override {}
    bool LoadPreset(const PresetData&, uint32_t) override { return true; }
};

// One row of the table. The members with defaults come last so that a short row can stop early; a
// row that sets a late one must spell out those before it, as initialization goes by position.
struct PresetMoveCheckMoveCase
{
    const char* mLabel;
    std::string mOldName, mOldBank, mNewName, mNewBank;
    std::string mExpected; // kUntouched: allowed
    bool mSoundDesign = false;
    std::vector<std::string> mSelected = {}; // names of the selected presets; more than one: a multiple selection
    std::string mCurrentBank = "Bank A";
    std::set<std::string> mHiddenFiles = {}; // "name/bank" files the browser does not list
    bool mOldFactory = false;
    bool mWithoutBrowser = false;
};

// User presets Alpha and Beta of Bank A, Beta of Bank C, and the factory
// preset Shipped of Bank F; the current preset is Alpha.
class PresetMoveCheckTests : public ::testing::TestWithParam<PresetMoveCheckMoveCase>
{
protected:
    // The files must exist before Initialize indexes them, and ProcessDatabaseChanges then takes
    // the result in, so the test bodies start with a model that knows all four presets.
    PresetMoveCheckTests() : mFolder("move")
    {
        WritePreset(mFolder.Path(), MakeId("Alpha", "Bank A", false, "Bass", "Sub", "Ada"));
        WritePreset(mFolder.Path(), MakeId("Beta", "Bank A", false, "Lead", "Saw", "Bo"));
        WritePreset(mFolder.Path(), MakeId("Beta", "Bank C", false, "Lead", "Saw", "Bo"));
        WritePreset(mFolder.Path(), MakeId("Shipped", "Bank F", true, "Pad", "Wide", "Cy"));
        mModel = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), &mTarget);
        mModel->Initialize(false);
        mModel->ProcessDatabaseChanges();
    }

    // The model uses the database in the folder and holds a pointer to the target, so it is
    // declared after both and destroyed before them.
    ScopedFolder mFolder;
    NoLoad mTarget;
    std::unique_ptr<PresetBrowserModel> mModel;
};

TEST_P(PresetMoveCheckTests, AChangeIsAllowedOrRefusedWithItsReason)
{
    const PresetMoveCheckMoveCase& c = GetParam();
    PresetEditInfo oldValues;
    oldValues.Set(PresetEditInfo::kName, c.mOldName);
    oldValues.Set(PresetEditInfo::kBankName, c.mOldBank);
    oldValues.Set(PresetEditInfo::kInstrumentKey, "6");
    oldValues.mFactory = c.mOldFactory;
    // A selection is passed as database keys. The bank is part of the lookup because Beta exists
    // in Bank A and in Bank C; the name alone would match two rows. Selected names therefore have
    // to be presets of Bank A.
    for (const std::string& name : c.mSelected)
        oldValues.mKeys.push_back(std::to_string(
            mModel->GetDatabase().QueryInteger("SELECT key_id FROM Preset_Id WHERE name = ? AND pack = (SELECT "
                                               "key_id FROM Packs WHERE name = ?)",
                                               {name, std::string("Bank A")})));
    PresetEditInfo newValues;
    newValues.Set(PresetEditInfo::kName, c.mNewName);
    newValues.Set(PresetEditInfo::kBankName, c.mNewBank);

    PresetMoveContext context;
    // A null model stands for a check without a browser, where the file callback is the one source
    // left.
    context.mModel = c.mWithoutBrowser ? nullptr : mModel.get();
    context.mSoundDesign = c.mSoundDesign;
    context.mSelectedRows = c.mSelected.size();
    context.mCurrent = MakeId("Alpha", c.mCurrentBank, false, "Bass", "Sub", "Ada");
    std::set<std::string> asked;
    // Answers from the row's hidden files and not from the disk. The fixture's own files are
    // reported as missing, so a refusal over Beta of Bank A has to come from the model, and the
    // same move is allowed in NoBrowserAsksFilesOnly, which has no model.
    context.mFileExists = [&](const PresetDataId& id) {
        asked.insert(id.mName + "/" + id.mPackName);
        return c.mHiddenFiles.count(id.mName + "/" + id.mPackName) != 0;
    };

    std::string message = kUntouched;
    EXPECT_EQ(CheckPresetMove(newValues, oldValues, context, message), c.mExpected == kUntouched);
    EXPECT_EQ(message, c.mExpected);
}

// Several rows are pairs that differ in one point. Hidden of Bank H is refused when the move comes
// from Bank A but allowed when the old values and the current preset are in Bank H. Saving over
// Shipped in sound design gives the user-over-factory text for a user preset and the plain update
// text for a factory one. Alpha and Beta cannot go to Bank C because Beta is there already, while
// Bank Z takes both until a hidden Alpha file turns up in it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetMoveCheckTests,
    ::testing::Values(
        PresetMoveCheckMoveCase{"FactoryBankRefused", "Alpha", "Bank A", "Alpha", "Factory", kBankNotAllowed},
        PresetMoveCheckMoveCase{"FactoryBankInSoundDesign", "Alpha", "Bank A", "Alpha", "Factory", kUntouched, true},
        PresetMoveCheckMoveCase{"LowerCaseFactoryIsNotReserved", "Alpha", "Bank A", "Alpha", "factory", kUntouched},
        PresetMoveCheckMoveCase{"BankFailingTheRules", "Alpha", "Bank A", "Alpha", "Bank.",
                 "This bank name cannot start or end with a dot."},
        PresetMoveCheckMoveCase{"KeptBankSkipsItsRules", "Alpha", "Bank.", "Alpha 2", "Bank.", kUntouched},
        PresetMoveCheckMoveCase{"PresetNameFailingTheRules", "Alpha", "Bank A", "Alpha ", "Bank A",
                 "This preset name cannot start or end with a space."},
        PresetMoveCheckMoveCase{"CurrentPresetSavedOverItself", "Alpha", "Bank A", "Alpha", "Bank A", kUntouched},
        PresetMoveCheckMoveCase{"SavedOverAnotherVisiblePreset", "Alpha", "Bank A", "Beta", "Bank A", kUpdate},
        PresetMoveCheckMoveCase{"SavedOverAVisiblePresetOfAnotherBank", "Alpha", "Bank A", "Beta", "Bank C", kUpdate},
        PresetMoveCheckMoveCase{"SavedUnderANewName", "Alpha", "Bank A", "Gamma", "Bank A", kUntouched},
        PresetMoveCheckMoveCase{"FileTheBrowserDoesNotList", "Alpha", "Bank A", "Hidden", "Bank H", kUpdate, false, {}, "Bank A",
                 {"Hidden/Bank H"}},
        PresetMoveCheckMoveCase{"FileInTheCurrentPresetsBank", "Alpha", "Bank H", "Hidden", "Bank H", kUntouched, false, {},
                 "Bank H", {"Hidden/Bank H"}},
        PresetMoveCheckMoveCase{"UserOverFactoryInSoundDesign", "Alpha", "Bank A", "Shipped", "Bank F", kUserOverFactory, true},
        PresetMoveCheckMoveCase{"FactoryOverFactoryInSoundDesign", "Other", "Bank F", "Shipped", "Bank F", kUpdate, true, {},
                 "Bank A", {}, true},
        PresetMoveCheckMoveCase{"SelectionIntoABankHoldingOneOfThem", "", "Bank A", "", "Bank C", kMultiple, false,
                 {"Alpha", "Beta"}},
        PresetMoveCheckMoveCase{"SelectionIntoAFreeBank", "", "Bank A", "", "Bank Z", kUntouched, false, {"Alpha", "Beta"}},
        PresetMoveCheckMoveCase{"SelectionWithAHiddenFileInTheBank", "", "Bank A", "", "Bank Z", kMultiple, false,
                 {"Alpha", "Beta"}, "Bank A", {"Alpha/Bank Z"}},
        PresetMoveCheckMoveCase{"SelectionKeepsItsBankWithThePlaceholder", "", "Bank A", "", kMultipleSelectionBank, kUntouched,
                 false, {"Alpha", "Beta"}},
        PresetMoveCheckMoveCase{"SelectionSkipsTheNameRules", "", "Bank A", "", "Bank.", kUntouched, false, {"Alpha", "Beta"}},
        PresetMoveCheckMoveCase{"NoBrowserAsksFilesOnly", "Alpha", "Bank A", "Beta", "Bank A", kUntouched, false, {}, "Bank A", {},
                 false, true}),
    [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace

} // namespace PresetMoveCheckTestsLocal
