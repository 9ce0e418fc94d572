// Bulk operations over a pack on a temporary preset folder.

#include "SoundDesign/BulkPresetOperations.h"

#include "Preset/PresetTables.h"
#include "SoundDesignFixture.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

TEST(BulkPresetText, NamesAffixesAndNumbers)
{
    // Words in capitals keep only their first one. A space or underscore starts a new word but a
    // hyphen does not, so SYNTH-BASS gives Synth-bass; a mixed-case name such as xY2 comes back
    // unchanged.
    const std::vector<std::pair<std::string, std::string>> capitalised = {
        {"MY_BASS PAD", "My_Bass Pad"}, {"ANALOG_LEAD 2", "Analog_Lead 2"}, {"SYNTH-BASS", "Synth-bass"}, {"xY2", "xY2"}};
    for (const auto& [name, expected] : capitalised)
        EXPECT_EQ(CapitaliseName(name), expected) << name;

    // The third argument chooses prefix over suffix, the fourth adding over removing. An empty
    // affix gives the name back as it was.
    EXPECT_EQ(ApplyNameAffix("Lead", "_v2", false, true), "Lead_v2");
    EXPECT_EQ(ApplyNameAffix("Lead", "New ", true, true), "New Lead");
    EXPECT_EQ(ApplyNameAffix("Pad Soft Pad", "Pad", false, false), " Soft Pad");
    EXPECT_EQ(ApplyNameAffix("Pad", "", true, false), "Pad");

    // The whole text has to be the number: a sign or an exponent is accepted, but a blank at
    // either end or a trailing letter is not.
    for (const char* text : {"0.5", "1e3", "0", "-2"})
        EXPECT_TRUE(IsNumber(text)) << text;
    for (const char* text : {"", " 0.5", "0.5 ", "0.5x", "abc"})
        EXPECT_FALSE(IsNumber(text)) << text;
    // The arguments are created, replaced and total; the rest is computed as 5 - 2 - 1 = 2 left.
    EXPECT_EQ(FormatConversionCounts(2, 1, 5), "(Presets :2 created, 1 replaced, 2 left)");
}

class BulkOperationsTest : public ControllerTest
{
protected:
    BulkOperationsTest()
    {
        for (const char* name : {"Lead", "Pad"})
            mPaths.push_back(mPresets->Add(GoodPreset(name)));
        mController->SelectPack("Night Pads");
    }
    // Asks the preset store rather than the controller. The names come back sorted, not in the
    // order of adding: DARK_PAD is added last below, yet Dark_Pad is expected first.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& id : mPresets->GetPackPresets("Night Pads", 6))
            names.push_back(id.mName);
        return names;
    }
    PresetData ReadBack(const std::string& name)
    {
        PresetData preset;
        // Reads from disk, so tests see what was really saved. A failed read is recorded as a test
        // failure but does not stop the helper.
        EXPECT_TRUE(ReadPresetFile(mPresets->PathOf(GoodPreset(name).mId), preset, kReadConvert));
        return preset;
    }
    // Lead is at index 0 and Pad at 1. The paths are not updated after a rename, which lets tests
    // check whether the old file is gone.
    std::vector<std::string> mPaths;
};

TEST_F(BulkOperationsTest, AnAffixRenamesTheFilesAndARenameOntoAnotherPresetIsSkipped)
{
    RunTask([this] { ChangeNameAffix(*mController, "_v2", false, true); });
    EXPECT_EQ(Names(), (std::vector<std::string>{"Lead_v2", "Pad_v2"}));
    EXPECT_FALSE(fs::exists(mPaths[0]));
    EXPECT_EQ(Status(), std::make_pair(std::string("Affix Changed"), int(StatusInfo)));

    // "Lead_v2" without the affix is free, "Pad_v2" would land on a new "Pad".
    const std::string taken = mPresets->Add(GoodPreset("Pad", "Night Pads"));
    const std::string takenBytes = FileBytes(taken);
    RunTask([this] { ChangeNameAffix(*mController, "_v2", false, false); });
    EXPECT_EQ(Names(), (std::vector<std::string>{"Lead", "Pad", "Pad_v2"}));
    // The names alone would not reveal an overwrite, since the file would still be called Pad; the
    // bytes do.
    EXPECT_EQ(FileBytes(taken), takenBytes);
}

TEST_F(BulkOperationsTest, AnAffixThatEmptiesTheNameLeavesThePresetAlone)
{
    // Removing the prefix "Lead" from Lead would leave an empty name, so that preset is skipped;
    // Pad does not contain it.
    RunTask([this] { ChangeNameAffix(*mController, "Lead", true, false); });
    EXPECT_EQ(Names(), (std::vector<std::string>{"Lead", "Pad"}));
    EXPECT_TRUE(fs::exists(mPaths[0]));
}

TEST_F(BulkOperationsTest, AValueOutOfRangeChangesNothingAndEndsWithTheError)
{
    const std::string before = FileBytes(mPaths[0]);
    RunTask([this] { SetParameterInAllPresets(*mController, "Cutoff", "1.5", false); });
    EXPECT_EQ(Status(), std::make_pair(std::string("The value must be between 0 and 1"), int(StatusError)));
    EXPECT_EQ(FileBytes(mPaths[0]), before);
    // No save at all shows that the range check comes before the first preset is written, not just
    // that Lead was spared.
    EXPECT_EQ(mPresets->mSaves, 0);
}

TEST_F(BulkOperationsTest, AParameterIsSetAndAddedOnlyWhenAskedTo)
{
    RunTask([this] { SetParameterInAllPresets(*mController, "Cutoff", "0.25", false); });
    EXPECT_EQ(ReadBack("Lead").mValues.at("Cutoff"), 0.25f);
    EXPECT_EQ(Status(), std::make_pair(std::string("Cutoff  changed to 0.25 for 2 presets"), int(StatusInfo)));

    // The test presets have a Cutoff but no Drive. With false as the last argument a missing
    // parameter stays missing, with true it is added.
    RunTask([this] { SetParameterInAllPresets(*mController, "Drive", "0.5", false); });
    EXPECT_EQ(ReadBack("Pad").mValues.count("Drive"), 0u);
    RunTask([this] { SetParameterInAllPresets(*mController, "Drive", "0.5", true); });
    EXPECT_EQ(ReadBack("Pad").mValues.at("Drive"), 0.5f);
}

// The closing count is the pack's list, also the presets that could not be read.
TEST_F(BulkOperationsTest, TheParameterCountIsThatOfTheList)
{
    // The file is deleted without telling the store, so the pack still lists two presets while
    // only Pad can be read and changed.
    fs::remove(mPaths[0]);
    RunTask([this] { SetParameterInAllPresets(*mController, "Cutoff", "0.25", false); });
    EXPECT_EQ(Status(), std::make_pair(std::string("Cutoff  changed to 0.25 for 2 presets"), int(StatusInfo)));
    EXPECT_EQ(ReadBack("Pad").mValues.at("Cutoff"), 0.25f);
}

TEST_F(BulkOperationsTest, CapitalisingRewritesTheNames)
{
    mPresets->Add(GoodPreset("DARK_PAD"));
    RunTask([this] { CapitaliseNames(*mController); });
    // Lead and Pad are not in capitals and keep their names.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Dark_Pad", "Lead", "Pad"}));
    EXPECT_EQ(Status(), std::make_pair(std::string("Conversion Done"), int(StatusInfo)));
    EXPECT_DOUBLE_EQ(mController->GetProgress(), 1.0);
}

TEST_F(BulkOperationsTest, AnUnknownInstrumentIsRefusedAndAKnownOneMovesThePresets)
{
    RunTask([this] { SetInstrumentIdOfPresets(*mController, "No Such Synth"); });
    EXPECT_EQ(Status(), std::make_pair(std::string("Unknown instrument No Such Synth"), int(StatusError)));
    EXPECT_TRUE(fs::exists(mPaths[0]));

    RunTask([this] { SetInstrumentIdOfPresets(*mController, "Solvane FM"); });
    EXPECT_EQ(Status().first, "Instrument ID changed to Solvane FM - Please reload the bank");
    EXPECT_FALSE(fs::exists(mPaths[0]));
    // The instrument is part of what decides a preset's path, so the expected file is found by
    // changing that one field of the id.
    PresetDataId moved = GoodPreset("Lead").mId;
    moved.mInstrumentId = kFmInstrumentId;
    EXPECT_TRUE(fs::exists(mPresets->PathOf(moved)));
}

TEST_F(BulkOperationsTest, VariationsNeedAnEffectInstrument)
{
    // Two separate refusals. The empty name is checked first: the same non-effect instrument is
    // selected in both runs, yet this one reports the name.
    RunTask([this] { ConvertPresetsToVariation(*mController, ""); });
    EXPECT_EQ(Status(), std::make_pair(std::string("Variation is empty."), int(StatusError)));
    RunTask([this] { ConvertPresetsToVariation(*mController, "Solvane VS"); });
    EXPECT_EQ(Status(), std::make_pair(std::string("This instrument is not an FX."), int(StatusError)));
}

// The demo's own instrument has no variations; the conversion runs on a table of five.
class VariationConversionTest : public BulkOperationsTest
{
protected:
    VariationConversionTest()
    {
        mEntry.mParameterName = "VARIANT";
        mEntry.mNames = {"Solo", "Duo", "Trio", "Quartet", "Quintet"};
    }
    void Convert(const std::string& variation)
    {
        // Passes mEntry in directly, so it does not matter that the current instrument has no
        // variations.
        RunTask([this, variation] { ConvertPresetsWithVariations(*mController, mEntry, variation); });
    }
    // A converted preset keeps its name and moves to a pack named after the variation. The
    // variation index is not set here and the file is found all the same.
    std::string TargetOf(const std::string& name, const std::string& variation)
    {
        PresetDataId id = GoodPreset(name).mId;
        id.mPackName = variation;
        return mPresets->PathOf(id);
    }
    InstrumentVariation mEntry;
};

TEST_F(VariationConversionTest, AnExistingTargetIsReplacedAndTheSourcesStay)
{
    PresetData old = GoodPreset("Lead", "Trio");
    // Marks the old target. After the conversion Cutoff must be the source's 0.5, which shows that
    // the file was replaced and not merely given a new VARIANT value.
    old.mValues["Cutoff"] = 0.9f;
    mPresets->Add(old);
    Convert("Trio");
    // Lead replaces the old target and Pad is new, so 2 - 1 - 1 = 0 are left.
    EXPECT_EQ(Status().first, std::string("Convert to VariationTrio: OK (Presets :1 created, 1 replaced, 0 left)"));
    EXPECT_EQ(Status().second, int(StatusInfo));
    PresetData read;
    ASSERT_TRUE(ReadPresetFile(TargetOf("Lead", "Trio"), read, kReadConvert));
    // The choice is stored as its index over the highest index: Trio is number 2 of 0 to 4, and 2
    // / 4 = 0.5.
    EXPECT_EQ(read.mValues.at("VARIANT"), 0.5f);
    EXPECT_EQ(read.mValues.at("Cutoff"), 0.5f);
    EXPECT_EQ(read.mId.mVariationIndex, 2);
    EXPECT_TRUE(fs::exists(mPaths[0]));
    EXPECT_TRUE(fs::exists(TargetOf("Pad", "Trio")));
}

TEST_F(VariationConversionTest, AFailedSaveLosesNoTargetAndIsNotCounted)
{
    const std::string target = mPresets->Add(GoodPreset("Lead", "Trio"));
    const std::string before = FileBytes(target);
    mPresets->mFailSaves = true;
    std::vector<std::pair<std::string, int>> seen;
    // Later messages overwrite the status, so it is sampled at each lookup. The second lookup is
    // for Pad, when the error about Lead is still showing, hence seen[1] below.
    mPresets->mOnLookup = [&](const PresetDataId&) { seen.push_back(Status()); };
    Convert("Trio");
    EXPECT_EQ(FileBytes(target), before);
    // No removal may happen for a save that fails; otherwise the old target would be lost with
    // nothing in its place.
    EXPECT_EQ(mPresets->mRemovals, 0);
    EXPECT_EQ(mPresets->mRows.count(target), 1u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], std::make_pair(std::string("Error when saving preset Lead"), int(StatusError)));
    // Presets whose save failed count as left: 2 - 0 - 0 = 2. The closing message still replaces
    // the error.
    EXPECT_EQ(Status().first, std::string("Convert to VariationTrio: OK (Presets :0 created, 0 replaced, 2 left)"));
    EXPECT_EQ(Status().second, int(StatusInfo));
}

TEST_F(VariationConversionTest, AnUnsafeTargetIsReported)
{
    // The variation's name becomes the pack's name in the target path, and one with a leading dot
    // is refused before anything is saved.
    mEntry.mNames.push_back(".Hidden");
    std::vector<std::pair<std::string, int>> seen;
    mPresets->mOnLookup = [&](const PresetDataId&) { seen.push_back(Status()); };
    Convert(".Hidden");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].second, int(StatusError));
    EXPECT_NE(seen[1].first.find("Invalid name"), std::string::npos) << seen[1].first;
    EXPECT_EQ(mPresets->mSaves, 0);
}

TEST_F(VariationConversionTest, CancellingWhileWaitingForTheLockGivesTheCounts)
{
    // The attempt to get the lock requests a cancel and then fails, so the run has to notice the
    // cancel instead of trying again for ever.
    mController->SetMessageLockForTesting(
        [this] {
            mController->RequestCancel();
            return false;
        },
        [] {});
    Convert("Duo");
    EXPECT_EQ(Status(), std::make_pair(std::string("Convertion cancelled (Presets :0 created, 0 replaced, 2 left)"),
                                       int(StatusWarning)));
    EXPECT_EQ(mPresets->mSaves, 0);
}

TEST_F(BulkOperationsTest, ACancelledAffixRunStopsWithoutItsClosingMessage)
{
    // The cancel comes during the first lookup, while Lead is being handled. That preset is still
    // finished, and the run stops before Pad with its opening message in place.
    mPresets->mOnLookup = [this](const PresetDataId&) { mController->RequestCancel(); };
    RunTask([this] { ChangeNameAffix(*mController, "New ", true, true); });
    EXPECT_EQ(Status().first, "Setting Affix");
    EXPECT_EQ(Names(), (std::vector<std::string>{"New Lead", "Pad"}));
}

TEST_F(BulkOperationsTest, ResettingAllMacrosRemovesThemFromTheFiles)
{
    PresetData preset = GoodPreset("Mapped");
    // Values from two different macros and a macro name: a reset of all macros has to clear every
    // one of them and leave Cutoff alone.
    preset.mValues["Macro1_Amount1"] = 0.3f;
    preset.mValues["Macro4_Amount2"] = 0.6f;
    preset.mStringValues["__Macro1_Name"] = "Drive";
    mPresets->Add(preset);
    mController->ResetPackMacros(0, false);
    EXPECT_EQ(Status(), std::make_pair(std::string("Reset Macros Done"), int(StatusInfo)));
    const PresetData read = ReadBack("Mapped");
    EXPECT_EQ(read.mValues.count("Macro1_Amount1"), 0u);
    EXPECT_EQ(read.mValues.count("Macro4_Amount2"), 0u);
    EXPECT_EQ(read.mStringValues.count("__Macro1_Name"), 0u);
    EXPECT_EQ(read.mValues.at("Cutoff"), 0.5f);
}

// One macro goes through the running plug-in; a preset it refuses is kept as it is.
TEST_F(BulkOperationsTest, AMacroThePluginCannotLoadLeavesThePresetUnchanged)
{
    const std::string before = FileBytes(mPaths[0]);
    // FakeManager is not told to take presets here, unlike in the next test, so the load fails.
    // The run still ends with the normal closing message.
    mController->ResetPackMacros(1, true);
    EXPECT_EQ(FileBytes(mPaths[0]), before);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Lead", "Pad"}));
    EXPECT_EQ(Status(), std::make_pair(std::string("Reset Macros Done"), int(StatusInfo)));
}

// One macro of single presets goes through the running plug-in: each part's
// macro of that index takes its default again.
TEST_F(BulkOperationsTest, OneMacroOfASinglePresetIsReloadedInEachPart)
{
    mManager.mTakesPresets = true;
    mController->ResetPackMacros(1, true);
    const std::vector<std::string> perPreset{"reload 0 1 one", "reload 1 1 one", "reload 2 1 one"};
    // Three parts for each of two presets make six calls. The copy is needed because a vector must
    // not insert a range of its own elements.
    std::vector<std::string> expected = perPreset;
    expected.insert(expected.end(), perPreset.begin(), perPreset.end());
    EXPECT_EQ(mManager.mMacroCalls, expected);
    EXPECT_EQ(Status(), std::make_pair(std::string("Reset Macros Done"), int(StatusInfo)));
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
