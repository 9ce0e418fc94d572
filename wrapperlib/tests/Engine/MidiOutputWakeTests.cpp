// The hardware controller's output thread is woken by a block that sent it
// something, once, and by no other block.
#include "EngineShellRig.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace MidiOutputWakeTestsLocal
{

using namespace EngineTest;

TEST(MidiOutputWake, OnlyABlockThatSendsKeysWakesTheOutputOnce)
{
    constexpr uint32_t kKeyBase = 0x80000000u | 1000u;
    ShellRig rig(1, {}, PartParameterNames());
    rig.mController.mSpecial[{0, W::kRoleKeyboardNote1}] = int32_t(kKeyBase);

    // Not forwarded: the keys reach the screen only, and nobody is woken.
    EventList chord;
    chord.NoteOn(0, 60, 1.f);
    chord.NoteOn(10, 64, 1.f);
    ASSERT_TRUE(rig.Run(256, nullptr, &chord));
    EXPECT_TRUE(rig.mController.mMidiOutput.empty());
    EXPECT_EQ(rig.mController.mMidiOutputWakes, 0);

    rig.mController.mForwardKeyStates = true;
    EventList off;
    off.NoteOff(0, 60);
    off.NoteOff(5, 64);
    ASSERT_TRUE(rig.Run(256, nullptr, &off));
    using Sent = std::vector<std::pair<uint32_t, float>>;
    EXPECT_EQ(rig.mController.mMidiOutput, (Sent{{kKeyBase + 60, 0.f}, {kKeyBase + 64, 0.f}}));
    EXPECT_EQ(rig.mController.mMidiOutputWakes, 1) << "one wake for the block, after what it sent";

    // Blocks without notes send nothing and wake nobody.
    for (int block = 0; block < 4; ++block)
        ASSERT_TRUE(rig.Run(64));
    EXPECT_EQ(rig.mController.mMidiOutput.size(), 2u);
    EXPECT_EQ(rig.mController.mMidiOutputWakes, 1);
}

} // namespace MidiOutputWakeTestsLocal
