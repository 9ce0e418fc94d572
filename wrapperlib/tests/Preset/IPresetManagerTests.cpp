/*
 * Drives the preset manager through loading, editing, saving and importing, with a fake database
 * and a listener that write down what they are told. Loading and marking change the manager's
 * current state, which the tests read back together with the listener's notes. Saving and
 * importing write real files below a temporary root and report them to the browser, if one is set.
 * The fixture must prepare the message thread and the root before a test and unhook the listener
 * afterwards.
 */
#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetParts.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

using namespace Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;

namespace
{

// A database that knows the files the test registers.
struct FakeBrowser : IPresetBrowser
{
    std::string GetDatabaseFolder() override { return folder; }
    std::string FindPresetFile(const PresetDataId& id, bool) override
    {
        // The test decides what the database holds through pack/name keys; a non-empty path stands
        // for a hit, whatever its text.
        return known.count(id.mPackName + "/" + id.mName) ? "somewhere" : std::string();
    }
    bool PackExists(const std::string& pack) override { return packs.count(pack) != 0; }
    bool PresetNameExists(const std::string& name) override { return names.count(name) != 0; }
    void RegisterPreset(const PresetDataId& id, const std::string& path) override
    {
        // Only the file name is noted, because the folder changes with the process id.
        registered.push_back(id.mPackName + "/" + id.mName + "@" + fs::path(path).filename().string());
    }
    void UpdateSmartFilledControllers(bool all) override { updates.push_back(all); }
    void RefreshView(int32_t) override { ++refreshes; }
    std::string GetCurrentPlaylistPresetPath() override { return {}; }

    std::string folder;
    std::set<std::string> known, packs, names;
    std::vector<std::string> registered;
    std::vector<bool> updates;
    int refreshes = 0;
};

struct Listener : IPresetManager::IListener
{
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override { ++current; }
    void OnPresetModified(const PresetDataId& id, int32_t slot, int32_t part) override
    {
        // Joined as name/slot/part, so one string comparison checks all three.
        modified.push_back(id.mName + "/" + std::to_string(slot) + "/" + std::to_string(part));
    }
    int current = 0;
    std::vector<std::string> modified;
};

class IPresetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Remembered before the next line creates the manager, so that TearDown deletes it only if
        // this fixture brought it into being.
        mOwnManager = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        mRoot = fs::temp_directory_path() / ("solvane-ipm-" + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
        mManager.SetPresetsRoot(mRoot.string());
        mBrowser.folder = mRoot.string();
        mManager.AddListener(&mListener);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so the listener goes before the manager and must
        // not stay registered with it.
        mManager.RemoveListener(&mListener);
        fs::remove_all(mRoot);
        if (mOwnManager)
            juce::MessageManager::deleteInstance();
    }

    static PresetData Preset(const std::string& pack, const std::string& name, int32_t instrument = 6)
    {
        PresetData preset;
        preset.mId.mPackName = pack;
        preset.mId.mName = name;
        preset.mId.mInstrumentId = instrument;
        preset.mValues["cutoff"] = 0.5f;
        return preset;
    }

    bool mOwnManager = false;
    fs::path mRoot;
    IPresetManager mManager;
    FakeBrowser mBrowser;
    Listener mListener;
};

} // namespace

TEST_F(IPresetManagerTest, CurrentIdentityOfAMultiPartHost)
{
    const PresetDataId single = Preset("Pack", "Single").mId;
    // The same single preset is placed in a host with two parts: it becomes the first child, the
    // second stays unnamed, and the identity takes the host's instrument 60.
    mManager.SetCurrentPresetId(single, 60);
    const PresetData& current = mManager.GetState().mPresetData;
    EXPECT_EQ(current.mId.mInstrumentId, 60);
    EXPECT_EQ(current.mId.mMode, 0);
    ASSERT_EQ(current.mChildren.size(), 2u);
    EXPECT_EQ(current.mChildren[0].mName, "Single");
    EXPECT_TRUE(current.mChildren[1].mName.empty());

    mManager.SetCurrentPresetId(single, 6);
    EXPECT_EQ(mManager.GetState().mPresetData.mId.mInstrumentId, 6);
}

TEST_F(IPresetManagerTest, LoadedSlotMergesIntoTheCurrentHostPreset)
{
    PresetData host = Preset("Pack", "Host");
    // The conversion moves the values under a slot prefix: cutoff is later found as _Slot1_cutoff,
    // still 0.5.
    ASSERT_TRUE(ConvertPresetToTonehallSlot(host, 1, 1));
    host.mChildren[1].mName = "Old";
    host.mValues["_Slot2_cutoff"] = 0.1f;
    mManager.SetLoadedPreset(host, 0);
    mManager.MarkPresetModified(0);

    PresetData part = Preset("Pack", "Part", 12);
    ASSERT_TRUE(ConvertPresetToTonehallSlot(part, 2, 2));
    // Set after the conversion so that it differs from the host's 0.1; the merge must take this
    // value and leave the first slot alone.
    part.mValues["_Slot2_cutoff"] = 0.9f;
    mManager.SetLoadedPreset(part, 2);
    const PresetData& current = mManager.GetState().mPresetData;
    EXPECT_EQ(current.mValues.at("_Slot2_cutoff"), 0.9f);
    EXPECT_EQ(current.mValues.at("_Slot1_cutoff"), 0.5f);
    EXPECT_EQ(current.mChildren[1].mName, "Part");
    EXPECT_EQ(current.mId.mInstrumentPart2, 12);
    EXPECT_TRUE(mManager.GetState().mModified) << "a part keeps the modified mark";

    // This preset was not converted to a slot, so it replaces everything even though slot 2 is
    // named in the call.
    mManager.SetLoadedPreset(Preset("Pack", "Whole"), 2);
    EXPECT_FALSE(mManager.GetState().mModified) << "a single preset replaces the whole preset";
}

TEST_F(IPresetManagerTest, PartsModifiedAndTurnedSingle)
{
    PresetData host = Preset("Pack", "Host", 60);
    host.mId.mMode = 1;
    host.mChildren = {Preset("P", "First").mId, Preset("P", "Second").mId};
    // Kept at the same length as the children, one entry for each of the two parts.
    host.mChildrenOfChildren.resize(2);
    mManager.SetLoadedPreset(host, 0);
    mManager.MarkPartModified(0, 0, 1);
    mManager.MarkPartModified(0, 3, 0);
    EXPECT_EQ(mListener.modified, std::vector<std::string>{"Second/0/1"}) << "slot 3 sends nothing";
    // The first part survives and becomes the whole preset: its name moves up and the mode returns
    // to 0.
    EXPECT_TRUE(mManager.TurnMultiToSingle(2));
    EXPECT_EQ(mManager.GetState().mPresetData.mId.mName, "First");
    EXPECT_EQ(mManager.GetState().mPresetData.mId.mMode, 0);
}

// A part's edit on a preset that keeps no record of its parts marks the
// whole preset, so that its name shows the mark.
TEST_F(IPresetManagerTest, APartOfAPresetWithoutPartsMarksTheWholePreset)
{
    mManager.SetLoadedPreset(Preset("Pack", "Lone"), 0);
    // There is no child to name, so the notice carries the preset's own name and -1 as its part.
    mManager.MarkPartModified(0, 1, 0);
    mManager.MarkPartModified(0, 3, 0);
    EXPECT_TRUE(mManager.GetState().mModified);
    EXPECT_EQ(mListener.modified, std::vector<std::string>{"Lone/0/-1"}) << "slot 3 sends nothing";
}

TEST_F(IPresetManagerTest, SavingNeedsSafeNamesAndRegistersTheFile)
{
    mManager.SetPresetBrowser(&mBrowser);
    EXPECT_TRUE(mManager.SavePresetFileAndUpdatePresetList(Preset("Pads", "Soft"), 0, false, 1));
    // The file lies in a folder named after the pack, below User, and its name is the preset's
    // name without an extension.
    EXPECT_TRUE(fs::exists(mRoot / "Solvane X3" / "User" / "Pads" / "Soft"));
    EXPECT_EQ(mBrowser.registered, std::vector<std::string>{"Pads/Soft@Soft"});
    EXPECT_EQ(mBrowser.refreshes, 1);
    // Three refusals: an empty pack, a name that would climb out of the folder, and a part the
    // preset does not have.
    EXPECT_FALSE(mManager.SavePresetFileAndUpdatePresetList(Preset("", "NoPack"), 0, false, 1));
    EXPECT_FALSE(mManager.SavePresetFileAndUpdatePresetList(Preset("Pads", "../../x"), 0, false, 1));
    EXPECT_FALSE(mManager.SavePresetFileAndUpdatePresetList(Preset("Pads", "Soft"), 1, false, 1))
        << "no part 1 to save";
    // Still one, so a refused save does not reach the browser.
    EXPECT_EQ(mBrowser.refreshes, 1);
    // The fake's known set is empty in this test, so the answer has to come from the file on disk.
    EXPECT_TRUE(mManager.PresetFileExists(Preset("Pads", "Soft").mId));
    // The browser is destroyed before the manager, so the pointer is taken back first.
    mManager.SetPresetBrowser(nullptr);
}

TEST_F(IPresetManagerTest, ImportedPresetsGetFreeNames)
{
    mBrowser.known = {"Strings_2/Pad"};
    EXPECT_FALSE(mManager.IsPresetInDatabase(Preset("Strings_2", "Pad").mId, false)) << "no browser knows it";
    mManager.SetPresetBrowser(&mBrowser);
    mBrowser.packs = {"Strings", "Strings_2"};
    mBrowser.names = {"Pad"};
    std::vector<PresetData> presets = {Preset("Strings_2", "Pad"), Preset("Strings_2", "Lead")};
    presets[0].mId.mIsFactory = true;
    mManager.AddPresetsToDataBase(presets, true);
    // Strings_2/Pad is already known and its pack exists, so the pack gets a free name. The suffix
    // is added to the full name, giving Strings_2_1 and not Strings_3.
    EXPECT_EQ(presets[0].mId.mPackName, "Strings_2_1");
    EXPECT_EQ(presets[0].mId.mName, "Pad") << "the new pack holds no Pad";
    EXPECT_FALSE(presets[0].mId.mIsFactory);
    EXPECT_EQ(mBrowser.updates, std::vector<bool>{true}) << "one refresh for the whole list";
    EXPECT_EQ(mBrowser.refreshes, 0);

    mBrowser.known = {"Pads/Pad"};
    mBrowser.packs.clear();
    // Now the pack is not listed as existing, so it keeps its name and the preset gives way
    // instead: Pad and Pad_1 are taken, which leaves Pad_2.
    mBrowser.names = {"Pad", "Pad_1"};
    std::vector<PresetData> again = {Preset("Pads", "Pad")};
    mManager.AddPresetsToDataBase(again, true);
    EXPECT_EQ(again[0].mId.mPackName, "Pads");
    EXPECT_EQ(again[0].mId.mName, "Pad_2");
    EXPECT_TRUE(fs::exists(mRoot / "Solvane X3" / "User" / "Pads" / "Pad_2"));
    mManager.SetPresetBrowser(nullptr);
}
