// The sound-design controller's task runner, selection and status.

#include "SoundDesign/SoundDesignerModeController.h"

#include "SoundDesignFixture.h"

#include <future>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

// Callbacks are noted as text in one list, so a test can compare their order and number at once:
// OnStateChanged(0) adds "state0", OnPackChanged adds "pack".
struct RecordingObserver : ObserverSoundDesigner
{
    void OnPackChanged() override { mCalls.push_back("pack"); }
    void OnStateChanged(int tab) override { mCalls.push_back("state" + std::to_string(tab)); }
    std::vector<std::string> mCalls;
};

// A task that holds the runner until the test releases it or cancels.
class HeldTask
{
public:
    // The returned body keeps this object and the controller by reference, so both must outlive
    // the task. It fulfils a promise, which works only once, so each HeldTask can serve a single
    // run.
    std::function<void()> Body(SoundDesignerModeController& controller)
    {
        return [this, &controller] {
            mStarted.set_value();
            while (!mRelease.load() && !controller.IsCancelRequested())
                std::this_thread::yield();
            // Written last, after the loop has ended. It stays false when Release() ended the loop
            // and becomes true when a cancel request did.
            mSawCancel = controller.IsCancelRequested();
        };
    }
    void WaitStarted() { mStartedFuture.wait(); }
    void Release() { mRelease = true; }
    std::atomic<bool> mSawCancel{false};

private:
    std::promise<void> mStarted;
    // Initialised from mStarted, so it has to be declared after it: members are built in
    // declaration order.
    std::future<void> mStartedFuture = mStarted.get_future();
    std::atomic<bool> mRelease{false};
};

TEST_F(ControllerTest, ASecondTaskIsRefusedWhileOneRunsAndAFinishedOneWaitsToBeCollected)
{
    RecordingObserver observer;
    mController->AddObserver(&observer);
    HeldTask held;
    mController->StartTask(held.Body(*mController));
    // Checked without waiting for the body to begin, so StartTask itself has to set the running
    // state before it returns.
    EXPECT_EQ(mController->GetTaskState(), TaskRunning);
    bool secondRan = false;
    mController->StartTask([&] { secondRan = true; });
    EXPECT_EQ(Status(), std::make_pair(std::string("A task is running. Wait or cancel it"), int(StatusWarning)));
    // The accepted start and the refused one together give exactly two state notifications and no
    // pack notification.
    EXPECT_EQ(observer.mCalls, (std::vector<std::string>{"state0", "state0"}));

    held.WaitStarted();
    held.Release();
    WaitUntilFinished();
    // Finished but not collected: refused without a word.
    mController->SetStatus("", StatusInfo);
    // The status was emptied just before, so a message from this refused start would show up in
    // the next check.
    mController->StartTask([&] { secondRan = true; });
    EXPECT_EQ(Status().first, "");
    // A late cancel does not leave the task stuck.
    EXPECT_FALSE(mController->RequestCancel());
    EXPECT_EQ(mController->GetTaskState(), TaskFinished);

    // Collecting moves the state from finished to idle and works once per task; the second call
    // finds nothing and returns false.
    EXPECT_TRUE(mController->CollectFinishedTask());
    EXPECT_FALSE(mController->CollectFinishedTask());
    EXPECT_EQ(mController->GetTaskState(), TaskIdle);
    RunTask([&] { secondRan = true; });
    EXPECT_TRUE(secondRan);
    EXPECT_FALSE(held.mSawCancel);
}

TEST_F(ControllerTest, CancelReachesTheTaskAndAThrowingTaskStillFinishes)
{
    HeldTask held;
    mController->StartTask(held.Body(*mController));
    held.WaitStarted();
    EXPECT_TRUE(mController->RequestCancel());
    // This is false whether the task is still winding down or has already finished, so the check
    // does not depend on timing.
    EXPECT_FALSE(mController->RequestCancel());
    WaitUntilFinished();
    EXPECT_TRUE(held.mSawCancel);
    EXPECT_TRUE(mController->CollectFinishedTask());

    // The text of the exception becomes the error status, and the task can still be collected,
    // which brings the state back to idle.
    RunTask([] { throw std::runtime_error("broken"); });
    EXPECT_EQ(mController->GetTaskState(), TaskIdle);
    EXPECT_EQ(Status(), std::make_pair(std::string("broken"), int(StatusError)));
}

TEST_F(ControllerTest, ClosingDuringATaskCancelsItAndWaitsForIt)
{
    HeldTask held;
    mController->StartTask(held.Body(*mController));
    held.WaitStarted();
    // The body writes mSawCancel as its last step and reads the controller until then. Seeing true
    // right after reset() therefore shows that the destructor both asked for the cancel and waited
    // for the body to end.
    mController.reset();
    EXPECT_TRUE(held.mSawCancel);
}

// The task keeps trying the message lock and gives up only when cancelled.
TEST_F(ControllerTest, TheMessageLockIsTriedUntilHeldOrCancelled)
{
    std::atomic<int> tries{0};
    std::atomic<bool> lockFree{false};
    int exits = 0;
    // The first function is the attempt, which counts itself and then reports lockFree; the second
    // is the release.
    mController->SetMessageLockForTesting([&] { return ++tries, lockFree.load(); }, [&] { ++exits; });
    std::atomic<int> ran{0};
    // Starts at -1 so that a call that never returned differs from one that gave up (0) or ran its
    // function (1).
    std::atomic<int> outcome{-1};
    mController->StartTask([&] { outcome = mController->RunWithMessageLock([&] { ++ran; }) ? 1 : 0; });
    // Passing this loop takes three failed attempts in a row, so a runner that tried only once
    // would never get past it.
    while (tries.load() < 3)
        std::this_thread::yield();
    lockFree = true;
    WaitUntilFinished();
    // An uncollected task would make the next StartTask a silent refusal, and the second waiting
    // loop would then spin forever, hence the assert.
    ASSERT_TRUE(mController->CollectFinishedTask());
    EXPECT_EQ(outcome.load(), 1);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(exits, 1);

    lockFree = false;
    // Without this reset the count is already at three or more, and the cancel could arrive before
    // the second task had made a single attempt.
    tries = 0;
    mController->StartTask([&] { outcome = mController->RunWithMessageLock([&] { ++ran; }) ? 1 : 0; });
    while (tries.load() < 3)
        std::this_thread::yield();
    mController->RequestCancel();
    WaitUntilFinished();
    EXPECT_EQ(outcome.load(), 0);
    // Both counts keep their value of 1 from the first task: without the lock the function is not
    // run, and a lock that was not obtained is not released.
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(exits, 1);
}

TEST_F(ControllerTest, NoPackSelectedGivesAnEmptyListAndAnErrorWithoutNotifying)
{
    RecordingObserver observer;
    mController->AddObserver(&observer);
    EXPECT_TRUE(mController->GetSelectedPackPresets().empty());
    EXPECT_EQ(Status(), std::make_pair(std::string("Please select a pack"), int(StatusError)));
    EXPECT_TRUE(observer.mCalls.empty());

    mController->SelectPack("Night Pads");
    mPresets->mHasBrowser = false;
    // A missing browser is reported by an exception, while a missing selection above only sets the
    // status and returns an empty list.
    EXPECT_THROW(mController->GetSelectedPackPresets(), std::runtime_error);
}

TEST_F(ControllerTest, PackPresetsLoadInNameOrderAndTheResultListSkipsUnreadableRows)
{
    // Added out of order, so a list in insertion order would fail the check.
    for (const char* name : {"delta", "Alpha", "charlie", "Bravo"})
        mPresets->Add(GoodPreset(name));
    mController->SelectPack("Night Pads");
    RunTask([this] { mController->LoadSelectedPackPresets(); });
    std::vector<std::string> names;
    for (const auto& id : mController->mPackPresets)
        names.push_back(id.mName);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Bravo", "charlie", "delta"}));
    // With four presets this is 3/4: a completed load is not raised to 1.0, unlike the cancelled
    // load tested below.
    EXPECT_DOUBLE_EQ(mController->GetProgress(), 0.75);

    // Three rows, of which the middle path does not exist. Two presets come back in row order,
    // delta before Alpha, so the result list is not sorted by name as a pack is.
    mPresets->mResultList = {mPresets->PathOf(GoodPreset("delta").mId), (mFolder.Path() / "missing").string(),
                             mPresets->PathOf(GoodPreset("Alpha").mId)};
    mController->SelectResultList();
    const auto listed = mController->GetSelectedPackPresets();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].mName, "delta");
    EXPECT_EQ(listed[1].mName, "Alpha");
}

TEST_F(ControllerTest, ACancelledLoadEndsWithFullProgressAndItsMessage)
{
    for (const char* name : {"Alpha", "Bravo"})
        mPresets->Add(GoodPreset(name));
    mController->SelectPack("Night Pads");
    std::promise<void> started;
    // The body waits for the cancel before it loads, so the load begins with the request already
    // pending. Otherwise two presets could be loaded before the cancel arrived.
    mController->StartTask([&] {
        started.set_value();
        while (!mController->IsCancelRequested())
            std::this_thread::yield();
        mController->LoadSelectedPackPresets();
    });
    started.get_future().wait();
    mController->RequestCancel();
    WaitUntilFinished();
    EXPECT_TRUE(mController->mPackPresets.empty());
    EXPECT_DOUBLE_EQ(mController->GetProgress(), 1.0);
    EXPECT_EQ(Status(), std::make_pair(std::string("Selection cancelled"), int(StatusWarning)));
}

TEST_F(ControllerTest, ThePackCannotChangeUnderARunningTask)
{
    mController->SelectPack("Night Pads");
    std::promise<void> release;
    // A shared future can be copied with the lambda that holds it, which std::function requires; a
    // plain future can only be moved.
    std::shared_future<void> released = release.get_future().share();
    mController->StartTask([released] { released.wait(); });
    // Both selectors refuse by returning false and must leave the pack name and the result list
    // flag as they were.
    EXPECT_FALSE(mController->SelectPack("Other"));
    EXPECT_FALSE(mController->SelectResultList());
    EXPECT_EQ(mController->mSelectedPack, "Night Pads");
    EXPECT_FALSE(mController->mUseResultList);
    release.set_value();
    WaitUntilFinished();
    ASSERT_TRUE(mController->CollectFinishedTask());
    EXPECT_TRUE(mController->SelectResultList());
    EXPECT_EQ(mController->mSelectedPack, "Result List");
}

TEST_F(ControllerTest, CheckTellsWhetherThePresetsShareOneInstrument)
{
    struct Case
    {
        std::vector<int32_t> mInstruments;
        bool mSame;
        bool mMulti;
    };
    // An empty pack counts as sharing one instrument but not as multi. Ids 12, 12, 7 differ, so
    // both flags are false; 60, 60 sets both; 12, 12 is the same instrument without being multi.
    const std::vector<Case> cases = {{{}, true, false}, {{12, 12, 7}, false, false}, {{60, 60}, true, true},
                                     {{12, 12}, true, false}};
    int pack = 0;
    for (const Case& c : cases)
    {
        // Presets of earlier cases stay in mPresets, so each case gets a pack name of its own to
        // keep them out of its check.
        const std::string name = "Pack " + std::to_string(pack++);
        for (std::size_t i = 0; i < c.mInstruments.size(); ++i)
        {
            PresetData preset = GoodPreset("P" + std::to_string(i), name);
            preset.mId.mInstrumentId = c.mInstruments[i];
            mPresets->Add(preset);
        }
        mController->SelectPack(name);
        EXPECT_EQ(mController->CheckSameInstrument(), c.mSame) << name;
        EXPECT_EQ(mController->mAllPresetsSameInstrument, c.mSame) << name;
        EXPECT_EQ(mController->mAllPresetsMulti, c.mMulti) << name;
        EXPECT_EQ(Status().second, c.mSame ? int(StatusInfo) : int(StatusError)) << name;
    }
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
