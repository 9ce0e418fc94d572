// The tool on the plug-in's own preset database: validation, a fix that
// moves a preset, a save made to fail, and loads the plug-in refuses.

#include "SoundDesign/ISoundDesignPresets.h"

#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "SoundDesign/PresetCheckFixes.h"
#include "SoundDesignFixture.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace juce
{
// Declared by hand so that the test can pump the message queue; the signature has to match JUCE's
// own definition or the link fails.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

// Takes every preset unless told to refuse.
class AcceptingTarget : public IPresetLoadTarget
{
public:
    void BeginPresetUndo(uint32_t /*slot*/) override {}
    bool LoadPreset(const PresetData& /*preset*/, uint32_t /*slot*/) override { return !mRefuse; }
    bool mRefuse = false;
};

// Two presets on disk, one of them with a name the underscore check reports, served by a database
// model. The controller reaches them through the browser that is set on FakeManager.
class DatabasePresetsTest : public ::testing::Test
{
protected:
    DatabasePresetsTest() : mFolder("database")
    {
        // Both files are written before the model is initialized, so its setup finds them. A test
        // that writes another one later calls ReloadAfterDatabaseEdit itself.
        mGood = Write(GoodPreset("Alpha"));
        mBad = Write(GoodPreset("Soft_Pad"));
        mModel = std::make_unique<PresetBrowserModel>((mFolder.Path() / "db.db3").string(), &mTarget);
        mModel->Initialize(false);
        mModel->WaitForSetup();
        mBrowser = std::make_unique<PresetManagerBrowser>(*mModel);
        mBrowser->SetPresetManager(&mManager);
        mManager.SetPresetBrowser(mBrowser.get());
        mController = std::make_unique<SoundDesignerModeController>(mManager);
        mController->SelectPack("Night Pads");
    }
    ~DatabasePresetsTest() override
    {
        // The controller refers to mManager and goes first. The manager then drops its browser
        // pointer, because mBrowser is declared after mManager and is destroyed before it.
        mController.reset();
        mManager.SetPresetBrowser(nullptr);
        // The hook is not tied to this fixture, so one left in place would also spoil the saves of
        // later tests.
        JuceQuarvinLib::Testing::SetBeforeCommitHook(nullptr);
    }
    std::string Write(PresetData preset)
    {
        const std::string path =
            JuceQuarvinLib::GetPresetFilePath((mFolder.Path() / "Solvane X3").string(), preset.mId);
        EXPECT_TRUE(WritePresetFile(path, preset));
        return path;
    }
    PresetCheckResult Underscore()
    {
        // Validates afresh on each call, so the result describes the files as they are now.
        // EXPECT_EQ does not stop the test, hence the guard against reading group[0] of an empty
        // group.
        mController->ValidatePack();
        const auto& group = mController->mErrors.mResults[PresetNameUnderscore];
        EXPECT_EQ(group.size(), 1u);
        return group.empty() ? PresetCheckResult() : group[0];
    }

    ScopedFolder mFolder;
    std::string mGood;
    std::string mBad;
    FakeManager mManager;
    AcceptingTarget mTarget;
    std::unique_ptr<PresetBrowserModel> mModel;
    std::unique_ptr<PresetManagerBrowser> mBrowser;
    std::unique_ptr<SoundDesignerModeController> mController;
};

TEST_F(DatabasePresetsTest, AFixMovesTheFileAndItsRow)
{
    ASSERT_EQ(mController->GetSelectedPackPresets().size(), 2u);
    EXPECT_TRUE(FixOne(*mController, Underscore()));
    const std::string moved = (fs::path(mBad).parent_path() / "Soft Pad").string();
    EXPECT_TRUE(fs::exists(moved));
    EXPECT_FALSE(fs::exists(mBad));
    // The database has to follow the file: the new id leads to the new path, and the old id to an
    // empty string.
    EXPECT_EQ(mModel->FindPresetFilePath(GoodPreset("Soft Pad").mId, true), moved);
    EXPECT_EQ(mModel->FindPresetFilePath(GoodPreset("Soft_Pad").mId, true), "");
    mController->ValidatePack();
    EXPECT_EQ(mController->GetStatus(), std::make_pair(std::string("Night Pads is valid !"), int(StatusInfo)));
}

TEST_F(DatabasePresetsTest, ASaveMadeToFailLosesNoPresetFile)
{
    const std::string before = FileBytes(mBad);
    // The hook receives the temporary file's path and overwrites it with junk just before the
    // commit, so the save fails after writing but before the preset file is replaced.
    JuceQuarvinLib::Testing::SetBeforeCommitHook([](const std::string& temp) {
        std::ofstream(temp, std::ios::binary | std::ios::trunc) << "broken";
    });
    EXPECT_FALSE(FixOne(*mController, Underscore()));
    EXPECT_EQ(FileBytes(mBad), before);
    EXPECT_EQ(mModel->FindPresetFilePath(GoodPreset("Soft_Pad").mId, true), mBad);
    // A fix that failed must keep its entry in the error list.
    EXPECT_EQ(mController->mErrors.mResults[PresetNameUnderscore].size(), 1u);
}

TEST_F(DatabasePresetsTest, TheParameterFilterReplacesTheBrowsersResultRows)
{
    mManager.mPreferences[kExportFolderPreference] = mFolder.Path().string();
    PresetData louder = GoodPreset("Bright");
    // The other two presets have Cutoff at 0.5, so a filter for equal to 0.5 must leave out this
    // one and report 2 matches.
    louder.mValues["Cutoff"] = 0.75f;
    const std::string bright = Write(louder);
    mModel->ReloadAfterDatabaseEdit();
    mController->FilterPresetsByParameterValue("Cutoff", Equal, 0.5f);
    EXPECT_EQ(mController->GetStatus(), std::make_pair(std::string("2 presets match. See the result list"), int(StatusInfo)));
    std::vector<std::string> paths;
    for (const auto& row : mModel->GetRows())
    {
        paths.push_back(row.mFilePath);
        EXPECT_NE(row.mKey, 0) << row.mFilePath;
        EXPECT_EQ(row.mId.mPackName, "Night Pads");
    }
    EXPECT_EQ(paths, (std::vector<std::string>{mGood, mBad}));
    // Replacing the rows leaves none of them current.
    EXPECT_EQ(mModel->GetCurrentIndex(), -1);
    EXPECT_EQ(BrowserSoundDesignPresets(mManager).GetResultListPaths(), paths) << "the tool reads back what it showed";
}

TEST_F(DatabasePresetsTest, ALoadIsTrueOnlyWhenThePluginTookThePreset)
{
    ISoundDesignPresets& presets = mController->Presets();
    EXPECT_TRUE(presets.LoadPreset(mGood));
    EXPECT_FALSE(presets.LoadPreset((mFolder.Path() / "Solvane X3" / "gone.preset").string()));
    // The same file loaded a moment ago, so the false below can only come from the target's
    // refusal.
    mTarget.mRefuse = true;
    EXPECT_FALSE(presets.LoadPreset(mGood));
}

// A validation task reads the browser's database while the message thread
// searches it: the task's reads wait for the message thread, so the one
// connection and its statements are never used by two threads at once
// (ThreadSanitizer sees the two otherwise). A cancel ends a wait for it.
TEST_F(DatabasePresetsTest, ATaskReadsTheDatabaseOnlyWhileTheMessageThreadWaits)
{
    // The test deletes the MessageManager singleton at its end only if it was the one that created
    // it.
    const bool ownMessages = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    const auto pump = [] {
        // With true the call returns false on an empty queue, so pump drains what is there and
        // does not block.
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
    };
    std::atomic<int> rounds{0};
    mController->StartTask([&] {
        for (int i = 0; i < 40; ++i)
        {
            mController->ValidatePack();
            ++rounds;
        }
    });
    while (mController->GetTaskState() == TaskRunning)
    {
        // Each turn searches the database on this thread and then pumps, which lets the task's
        // waiting reads go ahead. Without the pump the task would not finish and this loop would
        // not end.
        mModel->RefreshResults();
        EXPECT_EQ(mModel->FindPresetFilePath(GoodPreset("Alpha").mId, true), mGood);
        pump();
    }
    ASSERT_TRUE(mController->CollectFinishedTask());
    EXPECT_EQ(rounds.load(), 40);
    EXPECT_EQ(mController->GetStatus(), std::make_pair(std::string("Night Pads is not valid"), int(StatusWarning)));

    // Cancelled while it waits for the message thread, which does not answer.
    std::atomic<bool> waiting{false};
    mController->StartTask([&] {
        // Set just before the lookup, so the cancel can arrive shortly before the wait or during
        // it. In both cases the increment must not be reached, and rounds stays at 40.
        waiting = true;
        mController->Presets().GetPresetFilePath(GoodPreset("Alpha").mId, true);
        ++rounds;
    });
    while (!waiting.load())
        std::this_thread::yield();
    mController->RequestCancel();
    // Yields without pumping: a pump could answer the lookup and let the task end normally instead
    // of by the cancel.
    while (mController->GetTaskState() != TaskFinished)
        std::this_thread::yield();
    ASSERT_TRUE(mController->CollectFinishedTask());
    EXPECT_EQ(rounds.load(), 40);
    EXPECT_EQ(mController->GetStatus(), std::make_pair(std::string("Task cancelled"), int(StatusWarning)));
    // Clears messages the cancelled wait may have left in the queue before the MessageManager goes
    // away.
    pump();
    if (ownMessages)
        juce::MessageManager::deleteInstance();
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
