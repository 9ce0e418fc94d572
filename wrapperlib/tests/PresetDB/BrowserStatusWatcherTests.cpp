// Instances of several processes on one database file: the set-up waits
// for a recent update mark of another process, and a change another
// instance makes reaches the lists. The clock is the test's.

#include "PresetDB/BrowserStatusWatcher.h"
#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PresetBrowserModel.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>
#include <stdexcept>

// The file's own names: its unity batch holds other test files.
namespace BrowserStatusWatcherTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

namespace
{

class BrowserStatusWatcherNoLoads : public IPresetLoadTarget
{
public:
    void BeginPresetUndo(uint32_t) override {}
    bool LoadPreset(const PresetData&, uint32_t) override { return true; }
};

constexpr uint64_t kNow = 1'000'000;

class BrowserStatusWatcherTests : public ::testing::Test
{
protected:
    BrowserStatusWatcherTests() : mFolder("status")
    {
        WritePreset(mFolder.Path(), MakeId("Alpha", "Bank A", false, "Bass", "Sub", "Ada"));
        mModel = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), &mTarget);
    }

    void Mark(const std::string& value, uint64_t stamp)
    {
        mModel->GetDatabase().Execute("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES ('DBUpdate', ?, ?)",
                                      {value, std::to_string(stamp)});
    }

    // Ticks until the set-up is taken in; the last period.
    int Settle(BrowserStatusWatcher& watcher)
    {
        int period = 0;
        for (int tick = 0; tick < 50; ++tick)
        {
            mModel->WaitForSetup();
            period = watcher.TimerCallback(BrowserStatusWatcher::kSetupTimer);
            if (period == BrowserStatusWatcher::kStatusPollMs)
                break;
        }
        return period;
    }

    ScopedFolder mFolder;
    BrowserStatusWatcherNoLoads mTarget;
    std::unique_ptr<PresetBrowserModel> mModel;
    uint64_t mClock = kNow;
};

struct MarkCase
{
    const char* name;
    const char* value;
    int64_t ageSeconds;
    bool starts;
};

class StatusMarkTests : public BrowserStatusWatcherTests, public ::testing::WithParamInterface<MarkCase>
{
};

TEST_P(StatusMarkTests, ARecentMarkOfAnotherProcessMakesTheSetUpWait)
{
    const MarkCase& c = GetParam();
    Mark(c.value, static_cast<uint64_t>(static_cast<int64_t>(kNow) - c.ageSeconds));
    BrowserStatusWatcher watcher(*mModel, [this] { return mClock; });
    EXPECT_EQ(watcher.Start(false), c.starts);
    EXPECT_EQ(watcher.IsWaiting(), !c.starts);
    EXPECT_EQ(mModel->GetRows().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Marks, StatusMarkTests,
                         ::testing::Values(MarkCase{"Recent", "1", 30, false}, MarkCase{"AtTheLimit", "1", 120, false},
                                           MarkCase{"Stale", "1", 121, true}, MarkCase{"Finished", "0", 5, true},
                                           MarkCase{"FromTheFuture", "1", -600, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowserStatusWatcherTests, AWaitingInstanceStartsOnceTheMarkIsStale)
{
    Mark("1", kNow - 30);
    BrowserStatusWatcher watcher(*mModel, [this] { return mClock; });
    ASSERT_FALSE(watcher.Start(false));
    EXPECT_EQ(watcher.TimerCallback(BrowserStatusWatcher::kSetupTimer), BrowserStatusWatcher::kStatusPollMs);
    EXPECT_TRUE(watcher.IsWaiting());
    mClock += 100;
    EXPECT_EQ(watcher.TimerCallback(BrowserStatusWatcher::kSetupTimer), BrowserStatusWatcher::kSetupPollMs);
    EXPECT_FALSE(watcher.IsWaiting());
    EXPECT_EQ(Settle(watcher), BrowserStatusWatcher::kStatusPollMs);
    EXPECT_EQ(mModel->GetRows().size(), 1u);
    EXPECT_EQ(watcher.TimerCallback(7), 0) << "another timer id is not this one";
}

TEST_F(BrowserStatusWatcherTests, AChangeOfAnotherInstanceReachesTheLists)
{
    BrowserStatusWatcher watcher(*mModel, [this] { return mClock; });
    ASSERT_TRUE(watcher.Start(false));
    ASSERT_EQ(Settle(watcher), BrowserStatusWatcher::kStatusPollMs);
    ASSERT_EQ(mModel->GetRows().size(), 1u);

    // The other instance saves a preset into the same file.
    PresetBrowserModel other(mFolder.DatabasePath(), &mTarget);
    const std::string path = WritePreset(mFolder.Path(), MakeId("Beta", "Bank A", false, "Lead", "Saw", "Bo"));
    other.AddOrUpdatePreset(MakeId("Beta", "Bank A", false, "Lead", "Saw", "Bo"), path);
    EXPECT_EQ(mModel->GetRows().size(), 1u) << "nothing before the tick";
    EXPECT_EQ(watcher.TimerCallback(BrowserStatusWatcher::kSetupTimer), BrowserStatusWatcher::kStatusPollMs);
    EXPECT_EQ(mModel->GetRows().size(), 2u);
    const auto types = mModel->GetFilterItems(FilterKind::kTypes);
    EXPECT_EQ(types.size(), 2u) << "the filters were read again too";
}

// Every set-up ends with the count back at 0: a whole start of another
// instance between two ticks, which indexed a new file, still reaches the
// lists although the count reads as this instance saw it last.
TEST_F(BrowserStatusWatcherTests, AnotherInstancesWholeStartBetweenTwoTicksReachesTheLists)
{
    BrowserStatusWatcher watcher(*mModel, [this] { return mClock; });
    ASSERT_TRUE(watcher.Start(false));
    ASSERT_EQ(Settle(watcher), BrowserStatusWatcher::kStatusPollMs);
    ASSERT_EQ(mModel->GetRows().size(), 1u);
    Database& db = mModel->GetDatabase();
    ASSERT_EQ(db.QueryString("SELECT value FROM Status WHERE name = 'UpdateCounter'").value_or(""), "0");
    // The count this instance saw was written a while ago.
    db.Execute("UPDATE Status SET timestamp = timestamp - 60 WHERE name = 'UpdateCounter'");
    EXPECT_EQ(watcher.TimerCallback(BrowserStatusWatcher::kSetupTimer), BrowserStatusWatcher::kStatusPollMs);

    WritePreset(mFolder.Path(), MakeId("Beta", "Bank A", false, "Lead", "Saw", "Bo"));
    PresetBrowserModel other(mFolder.DatabasePath(), &mTarget);
    other.Initialize(false);
    ASSERT_EQ(db.QueryInteger("SELECT COUNT(*) FROM Preset_Id"), 2) << "the other instance indexed the new file";
    ASSERT_EQ(db.QueryString("SELECT value FROM Status WHERE name = 'UpdateCounter'").value_or(""), "0");
    EXPECT_EQ(mModel->GetRows().size(), 1u) << "nothing before the tick";
    EXPECT_EQ(watcher.TimerCallback(BrowserStatusWatcher::kSetupTimer), BrowserStatusWatcher::kStatusPollMs);
    EXPECT_EQ(mModel->GetRows().size(), 2u);
}

// An instrument row left without its category is written again from the
// catalogue on the next tick, and the filters are read again.
TEST_F(BrowserStatusWatcherTests, AnInstrumentWithoutCategoryIsRepairedOnTheNextTick)
{
    BrowserStatusWatcher watcher(*mModel, [this] { return mClock; });
    ASSERT_TRUE(watcher.Start(false));
    ASSERT_EQ(Settle(watcher), BrowserStatusWatcher::kStatusPollMs);
    Database& db = mModel->GetDatabase();
    const std::string category =
        db.QueryString("SELECT category_id FROM Instruments WHERE key_id = 6").value_or("missing");
    ASSERT_NE(category, "missing");
    db.Execute("UPDATE Instruments SET category_id = NULL WHERE key_id = 6");
    EXPECT_EQ(watcher.TimerCallback(BrowserStatusWatcher::kSetupTimer), BrowserStatusWatcher::kStatusPollMs);
    EXPECT_EQ(db.QueryString("SELECT category_id FROM Instruments WHERE key_id = 6").value_or(""), category);
    EXPECT_EQ(db.QueryString("SELECT COUNT(*) FROM Instruments WHERE category_id IS NULL").value_or(""), "0");
    EXPECT_EQ(mModel->GetRows().size(), 1u);
}

} // namespace

// The settled hook (where the playlists are read into the database) runs on
// the tick that takes in the end of the set-up, never while it runs and
// never again; an exception in it is logged and the watching goes on.
TEST_F(BrowserStatusWatcherTests, TheSettledHookRunsOnceWhenTheSetUpIsTakenIn)
{
    BrowserStatusWatcher watcher(*mModel, [this] { return mClock; });
    int calls = 0;
    bool setupWasRunning = false;
    watcher.SetSettledHook([&] {
        ++calls;
        setupWasRunning = !mModel->IsSetupSettled();
        throw std::runtime_error("hook failed");
    });
    ASSERT_TRUE(watcher.Start(true));
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(Settle(watcher), BrowserStatusWatcher::kStatusPollMs);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(setupWasRunning);
    EXPECT_EQ(watcher.TimerCallback(BrowserStatusWatcher::kSetupTimer), BrowserStatusWatcher::kStatusPollMs);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(mModel->GetRows().size(), 1u);
}

} // namespace BrowserStatusWatcherTestsLocal
