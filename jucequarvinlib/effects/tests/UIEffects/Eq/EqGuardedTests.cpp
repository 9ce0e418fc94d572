// The EQ screens' handler guard: whatever a handler throws stops there.
#include "UIEffects/Eq/EqGuarded.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
using Quarvin::JuceQuarvinLib::Effects::Guarded;

TEST(EqGuardedTests, AnythingAHandlerThrowsStopsAtTheGuard)
{
    int ran = 0;
    Guarded("ParamEQ", "mouseDown", [&] { ++ran; });
    Guarded("ParamEQ", "mouseDown", [&] {
        ++ran;
        throw std::runtime_error("bad band");
    });
    // Not a std::exception: the guard is noexcept, so letting it through ends the process.
    Guarded("ParamEQ", "mouseDrag", [&] {
        ++ran;
        throw 7;
    });
    EXPECT_EQ(ran, 3);
}
} // namespace
