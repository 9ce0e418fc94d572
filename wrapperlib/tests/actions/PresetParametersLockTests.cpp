/*
 * Checks that a PresetParametersLock holds chosen parameters at their values when a preset load
 * would change them. While the lock switch is off the lock takes over the loaded values as the
 * ones to remember; while it is on, ApplyLockedValues puts the remembered ones back. LoadPreset
 * plays the controller's part, so most tests only set the switch, load and look at the host.
 */
#include "actions/PresetParametersLock.h"

#include "ActionTestHost.h"

#include <gtest/gtest.h>

using namespace ActionTests;

namespace
{

class LockTest : public ::testing::Test
{
protected:
    LockTest()
    {
        lockSwitch = host.Add("Lock", 100);
        locked = host.Add("Locked", 101, {}, 0.2f);
        host.AddData("Data", 102, 4);
        // The other element is there to show that unknown children are skipped and raise no error.
        Xml xml(R"(<preset_parameters_lock lock="Lock"><param name="Locked"/><other/></preset_parameters_lock>)");
        lock = PresetParametersLock::Create(*xml.node, "preset_parameters_lock", host.NameToId(), &host, shared);
    }
    // A preset load as the controller makes it: values in, then the locks.
    void LoadPreset(float value)
    {
        host.presetLoading = true;
        host.Set(locked, value, kOriginExternal);
        host.presetLoading = false;
        lock->ApplyLockedValues();
    }

    TestHost host;
    Quarvin::JuceQuarvinLib::SShared shared;
    uint32_t lockSwitch, locked;
    // Declared last so that it is destroyed first, while the host and shared object it was given
    // still exist.
    std::unique_ptr<PresetParametersLock> lock;
};

TEST_F(LockTest, LockOnKeepsTheValueAcrossALoadAndMarksThePresetModified)
{
    host.Set(lockSwitch, 1.f);
    LoadPreset(0.8f);
    EXPECT_FLOAT_EQ(host.Value(locked), 0.2f);
    EXPECT_EQ(host.modified, std::vector<uint32_t>{locked});
}

TEST_F(LockTest, LockOffLetsTheLoadThroughAndRemembersIt)
{
    LoadPreset(0.8f);
    EXPECT_FLOAT_EQ(host.Value(locked), 0.8f);
    EXPECT_FLOAT_EQ(lock->GetRemembered().at(locked), 0.8f);
}

TEST_F(LockTest, SwitchAtHalfIsOffAndUnchangedValuesMarkNothing)
{
    host.Set(lockSwitch, 0.5f);
    LoadPreset(0.8f);
    EXPECT_FLOAT_EQ(host.Value(locked), 0.8f);
    host.Set(lockSwitch, 1.f);
    // The load brings 0.8, which is what the first load left behind as remembered, so nothing is
    // put back and the preset is not marked.
    LoadPreset(0.8f);
    EXPECT_TRUE(host.modified.empty());
}

TEST_F(LockTest, CreationErrors)
{
    const auto error = [&](const std::string& text) {
        return ErrorOf([&] {
            Xml xml(text);
            PresetParametersLock::Create(*xml.node, "preset_parameters_lock", host.NameToId(), &host, shared);
        });
    };
    EXPECT_NE(error(R"(<preset_parameters_lock lock="Nope"/>)").find("[PresetParametersLock] Lock parameter not found"),
              std::string::npos);
    EXPECT_NE(error(R"(<preset_parameters_lock lock="Lock"><param name="Nope"/></preset_parameters_lock>)")
                  .find("[PresetParametersLock] Lockable parameter not found: Nope"),
              std::string::npos);
    EXPECT_NE(error(R"(<preset_parameters_lock lock="Lock"><param name="Data"/></preset_parameters_lock>)")
                  .find("[PresetParametersLock] Lockable parameters must be floats: Data"),
              std::string::npos);
    EXPECT_NE(error(R"(<preset_parameters_lock/>)").find("Attribute (lock) required not defined"), std::string::npos);
}

} // namespace

namespace
{

TEST_F(LockTest, SilentLoadWithTheLockOffIsTakenUpAfterwards)
{
    // Three different values tell the sources apart: 0.2 would mean the first value was still
    // remembered, 0.9 that the silent change got through, and 0.6 is what RememberCurrentValues
    // took up.
    host.SetSilently(locked, 0.6f);
    lock->RememberCurrentValues();
    host.Set(lockSwitch, 1.f);
    host.SetSilently(locked, 0.9f);
    lock->ApplyLockedValues();
    EXPECT_FLOAT_EQ(host.Value(locked), 0.6f);
}

} // namespace
