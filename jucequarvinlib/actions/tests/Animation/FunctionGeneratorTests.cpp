/*
 * Checks the values a function generator writes to a parameter, tick by tick, without waiting for
 * its timer. Build creates the generator from XML against an in-memory parameter store, Ticks
 * calls timerCallback() and reads parameter 1 after each call, and the tests compare the result
 * with curves worked out by hand. Further tests cover a period controlled by a second parameter,
 * the limits on the increment time, and catching up after pauses. Settings that must be refused
 * are recognised by the message thrown at creation.
 */
#include "UIActions/Animation/FunctionGenerator.h"

#include "ActionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace FunctionGeneratorTestsLocal
{

using namespace ActionTests;
using Quarvin::JuceQuarvinLib::FunctionCurve;
using Quarvin::JuceQuarvinLib::FunctionGenerator;

namespace
{

// Order matters: the first id is the parameter the generator writes, and the second is the one it
// reads its period from.
std::string ParamList(const std::vector<uint32_t>& ids)
{
    std::string text = "<params>";
    for (uint32_t id : ids)
        text += "<multiple_params param=\"" + std::to_string(id) + "\"/>";
    return text + "</params>";
}

class FunctionGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shared.generator = &generator;
        // The lookup gives the same answer for each name, so the tests refer to parameters by
        // number: param="1" ends up in generator.params[1].
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
    }

    std::unique_ptr<FunctionGenerator> Build(const std::string& attributes, const std::string& children = "")
    {
        JuceTestSupport::XmlFragment fragment("<function-generator " + attributes + ">" + children +
                                              "</function-generator>");
        return std::unique_ptr<FunctionGenerator>(
            static_cast<FunctionGenerator*>(FunctionGenerator::Create(fragment.Root(), "G", shared)));
    }

    // The values written to parameter 1 by that many ticks.
    std::vector<float> Ticks(FunctionGenerator& g, int count)
    {
        std::vector<float> values;
        for (int i = 0; i < count; ++i)
        {
            g.timerCallback();
            values.push_back(generator.params[1].value);
        }
        return values;
    }

    IndexedGenerator generator;
    SShared shared;
};

struct SequenceCase
{
    const char* name;
    const char* attributes;
    std::vector<float> values;
};

class FunctionSequences : public FunctionGeneratorTest, public ::testing::WithParamInterface<SequenceCase>
{
};

// The increment is 250 ms and the function time 1000 ms, so one period is divided into 4
// increments. The first tick writes the start of the curve, not its second point.
TEST_P(FunctionSequences, WritesTheCurveTickByTick)
{
    const auto& c = GetParam();
    auto g = Build(std::string("param=\"1\" increment-time=\"250\" function-time=\"1000\" ") + c.attributes);
    const auto values = Ticks(*g, static_cast<int>(c.values.size()));
    ASSERT_EQ(values.size(), c.values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], c.values[i], 1e-5f) << "tick " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionSequences,
    ::testing::Values(
        SequenceCase{"Linear", "function-type=\"linear\"", {0, 0.25f, 0.5f, 0.75f, 1, 0, 0.25f, 0.5f}},
        SequenceCase{"LinearReversed", "function-type=\"linear\" reverse=\"1\"", {1, 0.75f, 0.5f, 0.25f, 0, 1, 0.75f}},
        SequenceCase{"Square", "function-type=\"square\" min-val=\"0.2\" max-val=\"0.8\"", {0.8f, 0.2f, 0.8f, 0.2f}},
        SequenceCase{"Sine", "function-type=\"sine\"", {0.5f, 1, 0.5f, 0, 0.5f, 0.5f, 1, 0.5f, 0}},
        SequenceCase{"Cosine", "function-type=\"cosine\"", {1, 0.5f, 0, 0.5f, 1, 1, 0.5f}},
        SequenceCase{"RangeClampedToUnit", "function-type=\"linear\" min-val=\"-1\" max-val=\"2\"",
                     {0, 0.25f, 0.5f, 0.75f, 1}},
        // The offset-free curves swing below 0: the host only takes 0..1.
        SequenceCase{"PureSineClamped", "function-type=\"pure-sine\" min-val=\"0.2\" max-val=\"0.6\"",
                     {0, 0.4f, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Random values have no sequence to compare with, so only the range is checked. The 25 exponential
// ticks of 10 ms span more than two function times of 100 ms, which includes the restarts.
TEST_F(FunctionGeneratorTest, ExponentialStaysInRangeAndRandomInside)
{
    auto exponential = Build("param=\"1\" increment-time=\"10\" function-time=\"100\" function-type=\"exponential\"");
    for (float v : Ticks(*exponential, 25))
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    auto random = Build("param=\"1\" increment-time=\"10\" function-time=\"100\" function-type=\"random\" "
                        "min-val=\"0.3\" max-val=\"0.4\"");
    for (float v : Ticks(*random, 50))
        EXPECT_TRUE(v >= 0.3f && v <= 0.4f) << v;
}

TEST_F(FunctionGeneratorTest, SecondParameterSetsThePeriod)
{
    // The second parameter works inversely: 1 gives the shortest period, equal to the 250 ms
    // increment, and 0 gives max-time. It must be set before Build, because the period is already
    // expected right after creation.
    generator.params[2].value = 1.0f;
    auto g = Build("increment-time=\"250\" function-time=\"1000\" function-type=\"linear\" max-time=\"2000\"",
                   ParamList({1, 2}));
    EXPECT_EQ(g->GetFunctionTime(), 250);
    Ticks(*g, 1);
    EXPECT_EQ(g->GetCurve().GetTypeInUse(), FunctionCurve::kSquare) << "one tick per period squares";
    // The value is changed directly in the store, with no notification, so the generator has to
    // read it on its next tick. 2000 / 250 gives 8 increments, and the configured linear type
    // returns, which shows that the switch to square was only temporary.
    generator.params[2].value = 0.0f;
    Ticks(*g, 1);
    EXPECT_EQ(g->GetFunctionTime(), 2000);
    EXPECT_EQ(g->GetCurve().GetIncrements(), 8);
    EXPECT_EQ(g->GetCurve().GetTypeInUse(), FunctionCurve::kLinear);
}

// An increment of exactly half the function time is refused, and one millisecond less is accepted:
// 100 / 49 rounds down to 2 increments.
TEST_F(FunctionGeneratorTest, IncrementTimeBoundaries)
{
    EXPECT_NE(ThrownText([&] {
                  Build("param=\"1\" increment-time=\"50\" function-time=\"100\" function-type=\"sine\"");
              }).find("Invalid increment time for this action"),
              std::string::npos);
    auto ok = Build("param=\"1\" increment-time=\"49\" function-time=\"100\" function-type=\"sine\"");
    EXPECT_EQ(ok->GetCurve().GetIncrements(), 2);
    EXPECT_TRUE(ok->isTimerRunning());
    EXPECT_EQ(ok->getTimerInterval(), 49);
}

struct ResumeCase
{
    const char* name;
    const char* attributes;
    // The pauses one after the other, in steps.
    std::vector<double> pauses;
};

// Pauses are counted in steps of 250 ms, so a fractional value stands for a pause that ends
// between two ticks.
class FunctionResumes : public FunctionGeneratorTest, public ::testing::WithParamInterface<ResumeCase>
{
};

// A paused generator wakes nothing; resumed, it writes what one that never
// paused writes after as long, and goes on in step with it.
TEST_P(FunctionResumes, CatchUpWithOneThatRan)
{
    const auto& c = GetParam();
    const std::string attributes = std::string("param=\"1\" increment-time=\"250\" function-time=\"1000\" ") +
                                   c.attributes;
    auto running = Build(attributes);
    IndexedGenerator pausedParams;
    // The paused generator gets its own parameter store. With a shared one both would write the
    // same parameter 1, and the comparisons would pass whatever was written.
    SShared pausedShared = shared;
    pausedShared.generator = &pausedParams;
    JuceTestSupport::XmlFragment fragment("<function-generator " + attributes + " paused=\"1\"></function-generator>");
    std::unique_ptr<FunctionGenerator> paused(
        static_cast<FunctionGenerator*>(FunctionGenerator::Create(fragment.Root(), "P", pausedShared)));
    EXPECT_FALSE(paused->isTimerRunning());

    double steps = 0.0;
    for (double pause : c.pauses)
    {
        // Each round reports the time spent paused and then pauses again without a tick, so the
        // catching up has to happen in ResumeAfter itself.
        paused->ResumeAfter(pause * 250.0);
        EXPECT_TRUE(paused->isTimerRunning());
        paused->Pause();
        EXPECT_FALSE(paused->isTimerRunning());
        steps += pause;
    }
    // The reference generator ticks once for each whole step that has passed. The small addition
    // keeps a sum of fractions that lands just below a whole number from losing a tick.
    Ticks(*running, static_cast<int>(std::floor(steps + 1e-9)));
    // No further time has passed, so this resume must keep the position already reached. The five
    // ticks that follow check that both generators stay in step, not just that one value agrees.
    paused->ResumeAfter(0.0);
    EXPECT_NEAR(pausedParams.params[1].value, generator.params[1].value, 1e-5f);
    for (int i = 0; i < 5; ++i)
    {
        running->timerCallback();
        paused->timerCallback();
        EXPECT_NEAR(pausedParams.params[1].value, generator.params[1].value, 1e-5f) << "tick " << i;
    }
}

// In ShortPausesAddUp no pause fills a step, yet 0.6 + 0.6 + 0.9 = 2.1 must count as 2 ticks, so
// the fractions have to be carried over. ManyPeriods amounts to 1003 ticks; at 5 ticks a period
// the last one is the third of its period, which is 0.5 on the reversed line.
INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionResumes,
    ::testing::Values(ResumeCase{"ShorterThanAStep", "function-type=\"sine\"", {0.4}},
                      ResumeCase{"ShortPausesAddUp", "function-type=\"linear\"", {0.6, 0.6, 0.9}},
                      ResumeCase{"WithinAPeriod", "function-type=\"cosine\"", {3.2}},
                      ResumeCase{"ManyPeriods", "function-type=\"linear\" reverse=\"1\"", {1003.5}},
                      ResumeCase{"SquareManyPeriods", "function-type=\"square\" min-val=\"0.2\" max-val=\"0.8\"",
                                 {2.0, 777.0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase
{
    const char* name;
    const char* attributes;
    const char* error;
};

class FunctionRefusals : public FunctionGeneratorTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(FunctionRefusals, RefusedAtCreate)
{
    const auto& c = GetParam();
    // The case name selects the child elements, so renaming "ThreeParameters" here or in the list
    // alone would build it without parameters and produce a different error.
    const std::string children = std::string(c.name) == "ThreeParameters" ? ParamList({1, 2, 3}) : "";
    const std::string error = ThrownText([&] { Build(c.attributes, children); });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

// Each case breaks one rule and keeps its other settings valid, so that the expected message is
// the one reached. Where an attribute is missing, the message only has to name it: min-val alone
// must lead to a complaint about max-val.
INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionRefusals,
    ::testing::Values(
        RefusalCase{"ZeroIncrement", "param=\"1\" increment-time=\"0\" function-time=\"100\" function-type=\"sine\"",
                    "Invalid increment time"},
        RefusalCase{"NegativeIncrement",
                    "param=\"1\" increment-time=\"-10\" function-time=\"100\" function-type=\"sine\"",
                    "Invalid increment time"},
        RefusalCase{"UnknownType", "param=\"1\" increment-time=\"10\" function-time=\"100\" function-type=\"saw\"",
                    "Invalid function type : saw"},
        RefusalCase{"MinWithoutMax",
                    "param=\"1\" increment-time=\"10\" function-time=\"100\" function-type=\"sine\" min-val=\"0.5\"",
                    "max-val"},
        RefusalCase{"ReversedRange",
                    "param=\"1\" increment-time=\"10\" function-time=\"100\" function-type=\"sine\" min-val=\"0.7\" "
                    "max-val=\"0.3\"",
                    "Invalid range : min is higher than max"},
        RefusalCase{"MissingFunctionTime", "param=\"1\" increment-time=\"10\" function-type=\"sine\"",
                    "function-time"},
        RefusalCase{"ThreeParameters", "increment-time=\"10\" function-time=\"100\" function-type=\"sine\"",
                    "Too many parameters"},
        RefusalCase{"NoParameter", "increment-time=\"10\" function-time=\"100\" function-type=\"sine\"",
                    "no parameter to drive"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

} // namespace FunctionGeneratorTestsLocal
