// The demo instrument's default macros through the built bundle: a host
// moves a macro, its destinations and the sound follow, the state keeps it.

#include "TestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

// The file's own names: its unity batch holds other test files.
namespace MacroTestsLocal
{

using namespace TestHost;

namespace
{

template <typename Predicate>
bool WaitFor(Predicate predicate)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void HostEdit(Instance& instance, ParamID id, double value)
{
    ASSERT_EQ(instance.Controller()->setParamNormalized(id, value), kResultOk);
    ParamChanges changes;
    changes.Set(id, value);
    instance.Process(64, nullptr, &changes);
}

// The macro that drives the part levels shows its default name once named.
ParamID FirstMacro(Instance& instance)
{
    const ParamID named = instance.FindParam("Level");
    return named != kNoParamId ? named : instance.FindParam("Macro 3");
}

bool Near(IEditController* controller, ParamID id, double value)
{
    return std::abs(controller->getParamNormalized(id) - value) < 1e-5;
}

} // namespace

TEST(Macros, AHostMovedMacroMovesItsDestinationsAndTheStateKeepsThem)
{
    Instance a;
    ASSERT_TRUE(a.Ok());
    const ParamID macro = FirstMacro(a);
    const ParamID level1 = a.FindParam("Part 1 Level");
    const ParamID level2 = a.FindParam("Part 2 Level");
    ASSERT_NE(macro, kNoParamId);
    ASSERT_NE(level1, kNoParamId);

    // The mapping file gives this macro both part levels over 0.2 .. 1.
    HostEdit(a, macro, 0.5);
    // Each destination is an edit of its own on the message thread: wait for both.
    EXPECT_TRUE(WaitFor([&] { return Near(a.Controller(), level1, 0.6) && Near(a.Controller(), level2, 0.6); }))
        << a.Controller()->getParamNormalized(level1) << " " << a.Controller()->getParamNormalized(level2);

    Instance b;
    ASSERT_TRUE(b.Ok());
    ASSERT_EQ(b.SetState(a.GetState()), kResultOk);
    EXPECT_TRUE(WaitFor([&] { return Near(b.Controller(), level1, 0.6) && Near(b.Controller(), macro, 0.5); }));
    HostEdit(b, macro, 0.0);
    EXPECT_TRUE(WaitFor([&] { return Near(b.Controller(), level1, 0.2); })) << b.Controller()->getParamNormalized(level1);
}

TEST(Macros, TheSoundFollowsAMacroMovedInTheProcessCall)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    const ParamID macro = FirstMacro(instance);
    ASSERT_NE(macro, kNoParamId);
    const auto render = [&](double value) {
        ParamChanges changes;
        changes.Set(macro, value);
        Events events;
        events.NoteOn(57, 1.f);
        return Rms(instance.Render(0.3, &events, &changes), 2048);
    };
    const double loud = render(1.0);
    const double quiet = render(0.0);
    ASSERT_GT(loud, 1e-4);
    EXPECT_LT(quiet, loud * 0.6);
}

} // namespace MacroTestsLocal
