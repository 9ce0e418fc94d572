// The audio thread's commit of a slot switch swaps the slot's active and
// pending engines: it must never do so while another thread holds either.

#include "ControllerFixture.h"

#include "QuarvinProcessor/PlugInsManager.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace SlotCommitTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

enum class HeldLock
{
    kActive,
    kPending,
};

class SlotCommit : public testing::TestWithParam<HeldLock>
{
};

std::string LockName(const testing::TestParamInfo<HeldLock>& info)
{
    return info.param == HeldLock::kActive ? "ActiveLockHeld" : "PendingLockHeld";
}

} // namespace

TEST_P(SlotCommit, WaitsForAnotherThreadHoldingTheSlot)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "engine library not built";
    ControllerPtr c = MakeController();
    Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample32, 64, 48000.};
    ASSERT_EQ(c->setupProcessing(setup), kResultOk);
    ASSERT_EQ(c->setActive(true), kResultOk);
    PlugInsManager* manager = c->GetPlugInsManager();
    ASSERT_NE(manager, nullptr);
    manager->SetSmoothTransition(true);

    StereoOutputBlock output(64);

    // Another thread (the message thread) works with slot 2's engines.
    const bool active = GetParam() == HeldLock::kActive;
    active ? manager->LockActiveFromThread(2) : manager->LockPendingFromThread(2);
    PlugInHandler* engine = manager->GetActiveHandler(2);
    ASSERT_NE(engine, nullptr);
    c->RequestSlotSwitch(2, 7);
    for (int block = 0; block < 4; ++block)
        ASSERT_EQ(c->process(output.data), kResultOk);
    EXPECT_EQ(manager->GetActiveHandler(2), engine);
    EXPECT_EQ(manager->GetPendingHandler(2), nullptr);
    EXPECT_EQ(c->mSwitchStates[2].mCurrentInstrumentId, 0);
    active ? manager->UnlockActive(2) : manager->UnlockPending(2);
    c->setActive(false);
}

INSTANTIATE_TEST_SUITE_P(Locks, SlotCommit, testing::Values(HeldLock::kActive, HeldLock::kPending), LockName);

} // namespace SlotCommitTestsLocal
