// Which clock drives a function generator: ticks of a frame or longer ride
// the shared frame clock (no timer of their own to wake the process), shorter
// ones keep their own timer, which a frame would slow down.

#include "UIActions/Animation/FunctionGenerator.h"

#include "ActionTestSupport.h"
#include "DeclarativeUI/FrameClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace FunctionGeneratorClockTestsLocal
{

using namespace ActionTests;
using Quarvin::JuceQuarvinLib::FunctionGenerator;
using Quarvin::JuceQuarvinLib::DeclarativeUI::ClockedTimerCount;
using Quarvin::JuceQuarvinLib::DeclarativeUI::kFrameIntervalMs;

struct ClockCase
{
    const char* name;
    int incrementMs;
    bool onFrameClock;
};

class FunctionGeneratorClock : public ::testing::TestWithParam<ClockCase>
{
protected:
    std::unique_ptr<FunctionGenerator> Build(int incrementMs)
    {
        shared.generator = &generator;
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
        const std::string attributes = "param=\"1\" increment-time=\"" + std::to_string(incrementMs) +
                                       "\" function-time=\"1000\" function-type=\"sine\"";
        JuceTestSupport::XmlFragment fragment("<function-generator " + attributes + "></function-generator>");
        return std::unique_ptr<FunctionGenerator>(
            static_cast<FunctionGenerator*>(FunctionGenerator::Create(fragment.Root(), "G", shared)));
    }

    IndexedGenerator generator;
    SShared shared;
};

TEST_P(FunctionGeneratorClock, TicksOnTheClockThatKeepsItsPeriod)
{
    const ClockCase& c = GetParam();
    const std::size_t clockedBefore = ClockedTimerCount();
    {
        auto g = Build(c.incrementMs);
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->isTimerRunning());
        EXPECT_EQ(g->getTimerInterval(), c.incrementMs);
        EXPECT_EQ(ClockedTimerCount(), clockedBefore + (c.onFrameClock ? 1u : 0u));
    }
    EXPECT_EQ(ClockedTimerCount(), clockedBefore) << "a destroyed generator leaves no tick behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, FunctionGeneratorClock,
                         ::testing::Values(ClockCase{"ShorterThanAFrame", kFrameIntervalMs - 1, false},
                                           ClockCase{"OneFrame", kFrameIntervalMs, true},
                                           ClockCase{"TheDemosDrift", 50, true}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

} // namespace FunctionGeneratorClockTestsLocal
