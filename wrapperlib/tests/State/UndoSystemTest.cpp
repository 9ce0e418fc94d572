/*
 * Checks the undo history: how edits are merged into transactions, how undo and redo move through
 * them, and how preset loads, gestures, slow steps and exceptions affect that. The fixture
 * replaces the two things that would make this depend on timing. The clock is the variable `now`,
 * which tests move by hand, and postponed calls are collected in `posted` until RunPosted runs
 * them. Undone values are then read back from the fake controller and preset manager.
 */
#include "StateTestFixtures.h"
#include "VST3/UndoSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>

using namespace Quarvin::WrapperLib;
using Quarvin::JuceQuarvinLib::PresetData;
using namespace std::chrono_literals;

namespace
{

// One id carries the internal flag and the other does not, so both kinds of parameter pass through
// the history.
constexpr uint32_t kCutoff = kInternalParamFlag | 5;
constexpr uint32_t kGain = 7;

class UndoTest : public ::testing::Test
{
protected:
    UndoTest() : undo([this](std::function<void()> call) { posted.push_back(std::move(call)); })
    {
        undo.SetClock([this] { return now; });
        controller.Add(kCutoff, "Cutoff", ParamValue(0.25f));
        controller.Add(kGain, "Gain", ParamValue(0.f));
    }

    // Moves the clock first and then reports the change, so `later` is the gap since the last
    // event. The default of 200 ms is long enough to start a new transaction, while 50 or 60 ms
    // joins the previous one. It only adds the change and does not itself set the controller's
    // value.
    void Edit(uint32_t id, float from, float to, std::chrono::milliseconds later = 200ms)
    {
        now += later;
        undo.AddChange(std::make_unique<ParameterUndoableChange>(id, ParamValue(from), ParamValue(to), controller,
                                                                 &presets));
    }
    void RunPosted()
    {
        // The queue is taken out before it runs. A call that posts again then lands in the emptied
        // `posted` and waits for the next RunPosted, and the loop does not walk a vector that
        // grows under it.
        auto calls = std::move(posted);
        posted.clear();
        for (auto& call : calls)
            call();
    }

    StateTest::FakeController controller;
    StateTest::FakePresetManager presets;
    std::vector<std::function<void()>> posted;
    // Starts well away from the zero time point, so a default TimePoint lies 1000 s in the past.
    UndoSystem::TimePoint now = UndoSystem::TimePoint{} + 1000s;
    // Declared last and so destroyed first, while the controller, clock and queue that its
    // callbacks and changes refer to still exist.
    UndoSystem undo;
};

}  // namespace

TEST_F(UndoTest, EditsMergeWithinTheWindowAndCancelOut)
{
    Edit(kCutoff, 0.25f, 0.3f);
    // Only 50 ms after the first edit, so 0.25 > 0.3 and 0.3 > 0.5 become one change that keeps
    // the first old value and the last new one: 0.25 > 0.5.
    Edit(kCutoff, 0.3f, 0.5f, 50ms);
    ASSERT_EQ(undo.GetTransactionCount(), 1u);
    const auto& change =
        dynamic_cast<const ParameterUndoableChange&>(*undo.GetTransaction(0).mChanges.at(0));
    EXPECT_EQ(undo.GetTransaction(0).mChanges.size(), 1u);
    EXPECT_EQ(change.GetOldValue(), ParamValue(0.25f));
    EXPECT_EQ(change.GetNewValue(), ParamValue(0.5f));
    // Names are numbered by history position, where 0 is the state before any change. Transaction
    // 0 therefore has name 1.
    EXPECT_EQ(undo.GetTransactionName(0), "Initial State");
    EXPECT_EQ(undo.GetTransactionName(1), "Cutoff : 0.250 > 0.500");

    // Back to where it started: the change and then its transaction vanish.
    Edit(kCutoff, 0.5f, 0.25f, 60ms);
    EXPECT_EQ(undo.GetTransactionCount(), 0u);
    EXPECT_EQ(undo.GetCurrentTransactionNumber(), 0);
}

TEST_F(UndoTest, TimeGesturesAndRedoHistory)
{
    Edit(kCutoff, 0.25f, 0.5f);
    Edit(kGain, 0.f, 1.f, 200ms);
    EXPECT_EQ(undo.GetTransactionCount(), 2u);

    // A drag inside one gesture is one transaction however long it lasts.
    undo.BeginGesture(kGain);
    // Five steps from 0 to 0.5, each 500 ms apart. Without the gesture such gaps would split them,
    // as 200 ms did above.
    for (int i = 0; i < 5; ++i)
        Edit(kGain, 0.1f * static_cast<float>(i), 0.1f * static_cast<float>(i + 1), 500ms);
    undo.EndGesture(kGain);
    EXPECT_EQ(undo.GetTransactionCount(), 3u);

    now += 1s;
    // Takes back the whole drag in one step: Gain returns to 0, the old value of its first edit,
    // and the position goes from 3 to 2.
    undo.Undo();
    EXPECT_EQ(undo.GetCurrentTransactionNumber(), 2);
    EXPECT_EQ(controller.Value(kGain), 0.f);
    EXPECT_TRUE(undo.CanRedo());
    EXPECT_FALSE(undo.IsBusy());
    undo.Redo();
    EXPECT_EQ(controller.Value(kGain), 0.5f);
    // Undo steps go through the controller as origin 2 edits inside a gesture.
    EXPECT_EQ(controller.mEdits.back().origin, kOriginInternal);
    EXPECT_EQ(controller.mGestures.back(), kGain);

    // Changes right after an undo step are ignored; later ones drop the redo history.
    undo.Undo();
    Edit(kCutoff, 0.5f, 0.7f, 50ms);
    EXPECT_EQ(undo.GetTransactionCount(), 3u);
    // Now 250 ms after the undo, so the edit counts. It drops the undone drag and takes its place,
    // which leaves the count at 3; the name below tells the two apart.
    Edit(kCutoff, 0.5f, 0.7f, 200ms);
    EXPECT_EQ(undo.GetTransactionCount(), 3u);
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(undo.GetTransactionName(3), "Cutoff : 0.500 > 0.700");
}

TEST_F(UndoTest, ClearIgnoresChangesForThreeSeconds)
{
    Edit(kCutoff, 0.25f, 0.5f);
    undo.Clear();
    EXPECT_EQ(undo.GetTransactionCount(), 0u);
    Edit(kCutoff, 0.5f, 0.6f, 2900ms);
    EXPECT_EQ(undo.GetTransactionCount(), 0u);
    // The ignored edit came at 2.9 s and this one comes at 3.1 s. It is accepted, so an ignored
    // edit does not start the wait again.
    Edit(kCutoff, 0.6f, 0.7f, 200ms);
    EXPECT_EQ(undo.GetTransactionCount(), 1u);
}

TEST_F(UndoTest, UndoAcrossAPresetLoadSkipsWhatTheLoadReplaced)
{
    // The fake serves as its own playlist selection, so the selected name can be read back from
    // mSelection.
    presets.SetPlaylistSelection(&presets);
    int undoneB = 0;
    int undoneA = 0;
    // The first callable redoes and the second undoes. Returning true means the step is finished;
    // false asks to be called again later.
    undo.AddLambdaChange([] { return true; }, [&] { ++undoneA; return true; }, "A");
    now += 200ms;
    PresetData before, after;
    before.mId.mName = "Before";
    after.mId.mName = "After";
    undo.AddChange(std::make_unique<PresetUndoableChange>(presets, before, after, true, 0, "", "After"));
    now += 200ms;
    undo.AddLambdaChange([] { return true; }, [&] { ++undoneB; return true; }, "B");
    ASSERT_EQ(undo.GetCurrentTransactionNumber(), 3);
    EXPECT_EQ(undo.GetTransactionName(2), "Preset Load : After");

    now += 1s;
    // Walking back from 3 to 0 passes B, the load and A. B came after the load, and restoring
    // "Before" replaces what it did, so its undo is not called. A is older than the load and has
    // to be undone by itself.
    undo.GoToTransaction(0);
    EXPECT_EQ(undo.GetCurrentTransactionNumber(), 0);
    EXPECT_EQ(undoneB, 0);
    EXPECT_EQ(undoneA, 1);
    EXPECT_EQ(presets.mLoads, std::vector<std::string>{"Before"});
    EXPECT_TRUE(presets.GetState().mModified);

    // Redo to the end: the preset load is replayed.
    undo.GoToTransaction(3);
    EXPECT_EQ(undo.GetCurrentTransactionNumber(), 3);
    EXPECT_EQ(presets.mLoads.back(), "After");
    EXPECT_EQ(presets.mSelection, "After");
}

TEST_F(UndoTest, InterruptedUndoContinuesLaterAndNeverOutlivesTheHistory)
{
    int attempts = 0;
    // The first attempt returns false, so the position stays at 1 and one continuation is posted.
    // The second, run by RunPosted, succeeds and brings the position to 0.
    undo.AddLambdaChange([] { return true; }, [&] { return ++attempts > 1; }, "slow");
    now += 1s;
    undo.Undo();
    EXPECT_TRUE(undo.IsBusy());
    EXPECT_EQ(undo.GetCurrentTransactionNumber(), 1);
    ASSERT_EQ(posted.size(), 1u);
    // An edit gesture ending meanwhile must not reshape the list under the waiting run.
    undo.BeginGesture(kGain);
    undo.EndGesture(kGain);
    RunPosted();
    EXPECT_FALSE(undo.IsBusy());
    EXPECT_EQ(undo.GetCurrentTransactionNumber(), 0);

    // A continuation that arrives after the history is gone does nothing.
    std::vector<std::function<void()>> late;
    {
        UndoSystem shortLived([&](std::function<void()> call) { late.push_back(std::move(call)); });
        shortLived.AddLambdaChange([] { return true; }, [] { return false; }, "never");
        shortLived.GoToTransaction(0);
        EXPECT_TRUE(shortLived.IsBusy());
    }
    ASSERT_EQ(late.size(), 1u);
    // There is nothing to expect afterwards: the test passes when the call returns without
    // touching the destroyed history.
    late[0]();
}

TEST_F(UndoTest, AThrowingChangeLeavesTheHistoryUsable)
{
    undo.AddLambdaChange([] { return true; }, [] () -> bool { throw std::runtime_error("boom"); }, "bad");
    now += 1s;
    EXPECT_THROW(undo.Undo(), std::runtime_error);
    // The busy mark must be cleared although the step left by an exception, or later undo calls
    // would find a run still going on.
    EXPECT_FALSE(undo.IsBusy());

    // An empty callable fails as calling it does.
    UndoSystem other([](std::function<void()>) {});
    other.AddLambdaChange({}, {}, "empty");
    EXPECT_THROW(other.Undo(), std::bad_function_call);
}

TEST_F(UndoTest, AResumedRunThatThrowsStaysInsideItsContinuation)
{
    int attempts = 0;
    undo.AddLambdaChange([] { return true; }, [&]() -> bool {
        if (++attempts == 1)
            return false;
        // An int rather than a std::exception, so the continuation must hold back exceptions of
        // any type. No caller of a posted call is there to handle them.
        throw 42;
    }, "late");
    now += 1s;
    undo.Undo();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_NO_THROW(RunPosted());
    EXPECT_FALSE(undo.IsBusy());
}

TEST_F(UndoTest, PresetLoadTransaction)
{
    PresetUndoRecorder recorder(undo, presets);
    // Without a preset browser the transaction cannot learn the playlist selection.
    EXPECT_THROW(recorder.BeginPresetUndoTransaction(0, false, true), std::runtime_error);
    // Cancelling after the failed begin must leave recording switched on, or later edits would be
    // lost.
    recorder.CancelPresetUndoTransaction();
    EXPECT_TRUE(undo.IsEnabled());

    presets.SetPlaylistSelection(&presets);
    // Restoring a state is not a preset load by the user, so no transaction is opened for it.
    recorder.BeginPresetUndoTransaction(0, /*applyingState*/ true, true);
    EXPECT_FALSE(recorder.IsPresetUndoOpen());

    recorder.BeginPresetUndoTransaction(0, false, true);
    EXPECT_TRUE(recorder.IsPresetUndoOpen());
    EXPECT_FALSE(undo.IsEnabled());
    Edit(kCutoff, 0.25f, 0.9f);  // the load's own edits stay out
    PresetData loaded;
    loaded.mId.mName = "Loaded";
    // Set while the transaction is open, and its name is what the finished transaction carries.
    presets.SetLoadedPreset(loaded, 0);
    now += 1s;
    recorder.EndPresetUndoTransaction(false, true);
    EXPECT_TRUE(undo.IsEnabled());
    ASSERT_EQ(undo.GetTransactionCount(), 1u);
    EXPECT_EQ(undo.GetTransactionName(1), "Preset Load : Loaded");

    // Switching undo off also empties the history.
    recorder.SetUndoActive(false);
    EXPECT_EQ(undo.GetTransactionCount(), 0u);
}
