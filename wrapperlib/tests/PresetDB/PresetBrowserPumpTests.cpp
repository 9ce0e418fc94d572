// Once their set-up is taken in, the pumps of every instance watch the
// database on one shared timer: the instances of a process cost one wake-up
// per status period, and an instance's changes still reach the others.

#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetBrowserPump.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <memory>

// The file's own names: its unity batch holds other test files.
namespace PresetBrowserPumpTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;
using Quarvin::WrapperLib::PresetBrowserPump;

namespace
{

class PresetBrowserPumpNoLoads : public IPresetLoadTarget
{
public:
    void BeginPresetUndo(uint32_t) override {}
    bool LoadPreset(const PresetData&, uint32_t) override { return true; }
};

class PresetBrowserPumpTests : public ::testing::Test
{
protected:
    PresetBrowserPumpTests() : mFolder("pump")
    {
        WritePreset(mFolder.Path(), MakeId("Alpha", "Bank A", false, "Bass", "Sub", "Ada"));
    }
    // Ticks the pump's own timer until its set-up is taken in.
    static bool Settle(PresetBrowserModel& model, PresetBrowserPump& pump)
    {
        for (int tick = 0; tick < 50 && !pump.IsWatching(); ++tick)
        {
            model.WaitForSetup();
            pump.timerCallback();
        }
        return pump.IsWatching();
    }

    ScopedFolder mFolder;
    PresetBrowserPumpNoLoads mTarget;
};

TEST_F(PresetBrowserPumpTests, SetUpPumpsShareOneTimerUntilTheLastGoes)
{
    PresetBrowserModel first(mFolder.DatabasePath(), &mTarget);
    PresetBrowserModel second(mFolder.DatabasePath(), &mTarget);
    auto pumpA = std::make_unique<PresetBrowserPump>(first);
    auto pumpB = std::make_unique<PresetBrowserPump>(second);
    EXPECT_EQ(PresetBrowserPump::WatchedPumps(), 0);
    EXPECT_TRUE(pumpA->isTimerRunning()) << "the set-up runs on the pump's own timer";

    ASSERT_TRUE(Settle(first, *pumpA));
    ASSERT_TRUE(Settle(second, *pumpB));
    EXPECT_FALSE(pumpA->isTimerRunning());
    EXPECT_FALSE(pumpB->isTimerRunning());
    EXPECT_EQ(PresetBrowserPump::WatchedPumps(), 2);

    pumpA.reset();
    EXPECT_EQ(PresetBrowserPump::WatchedPumps(), 1);
    pumpB.reset();
    EXPECT_EQ(PresetBrowserPump::WatchedPumps(), 0);
}

TEST_F(PresetBrowserPumpTests, TheSharedTimerBringsAnotherInstancesChange)
{
    PresetBrowserModel watched(mFolder.DatabasePath(), &mTarget);
    PresetBrowserPump pump(watched);
    ASSERT_TRUE(Settle(watched, pump));
    ASSERT_EQ(watched.GetRows().size(), 1u);

    PresetBrowserModel other(mFolder.DatabasePath(), &mTarget);
    const auto id = MakeId("Beta", "Bank A", false, "Lead", "Saw", "Bo");
    other.AddOrUpdatePreset(id, WritePreset(mFolder.Path(), id));
    EXPECT_EQ(watched.GetRows().size(), 1u);
    PresetBrowserPump::TickSharedWatch();
    EXPECT_EQ(watched.GetRows().size(), 2u);
}

} // namespace

} // namespace PresetBrowserPumpTestsLocal
