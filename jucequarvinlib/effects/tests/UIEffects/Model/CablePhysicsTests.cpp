/*
 * Runs the cable simulation without a window and checks where its particles end up. A chain holds
 * a pointer to its Physics, so a test can move the finger between steps. Reset lays the chain out,
 * then Step takes a clock in milliseconds, moves the chain on and returns the opacity. Further
 * tests check that StablePhysics bounds wild settings, and that the colour ramp and the drawing
 * passes follow from a colour and a thickness.
 */
#include "UIEffects/Model/CablePhysics.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using namespace Quarvin::JuceQuarvinLib::Effects;

namespace
{
TEST(CableChain, ResetLaysAStraightChainWithFixedEnds)
{
    Physics physics;
    CableChain chain(&physics);
    chain.Reset(0, 0, 390, 0);
    const auto& p = chain.Particles();
    ASSERT_EQ(p.size(), 40u);
    // 40 particles leave 39 gaps of 390 / 39 = 10 pixels, so number 13 sits at 130.
    EXPECT_DOUBLE_EQ(p[13].x, 130.0);
    EXPECT_FALSE(p.front().movable);
    EXPECT_FALSE(p.back().movable);
    EXPECT_TRUE(p[1].movable);
}

TEST(CableChain, SagsUnderGravityAndSettles)
{
    Physics physics;
    CableChain chain(&physics);
    chain.Reset(0, 0, 300, 0);
    // The first step gives the chain its starting time; the 40 ticks of 25 ms after it make one
    // second.
    chain.Step(0, 1.0f);
    int32_t now = 0;
    for (int i = 0; i < 40; ++i)
        chain.Step(now += 25, 1.0f);
    const double sag = chain.Particles()[20].y;
    EXPECT_GT(sag, 5.0);
    EXPECT_DOUBLE_EQ(chain.Particles().front().y, 0.0);
    EXPECT_DOUBLE_EQ(chain.Particles().back().x, 300.0);
    // Ten more seconds let the chain come to rest. The comparison is in whole pixels, so movement
    // too small to draw does not count.
    for (int i = 0; i < 400; ++i)
        chain.Step(now += 25, 1.0f);
    const auto drawn = chain.Rounded();
    chain.Step(now += 25, 1.0f);
    EXPECT_FALSE(chain.HasMoved(drawn));
}

struct StepCase
{
    int32_t last;
    int32_t now;
    int steps;
};

class StepCount : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(StepCount, TenMillisecondsPerStepAtMostAHundred)
{
    Physics physics;
    CableChain chain(&physics);
    chain.Reset(0, 0, 10, 0);
    // Gives the chain its last time, from which StepsFor measures the gap.
    chain.Step(GetParam().last, 1.0f);
    EXPECT_EQ(chain.StepsFor(GetParam().now), GetParam().steps);
}

// The gap is divided by 10 and truncated, then held between 1 and 100: 25 ms give 2 steps and
// 60000 ms give 100. A clock that runs backwards, from 5000 to 10, gives 1.
INSTANTIATE_TEST_SUITE_P(Gaps, StepCount,
                         ::testing::Values(StepCase{0, 0, 1}, StepCase{0, 9, 1}, StepCase{0, 25, 2},
                                           StepCase{0, 999, 99}, StepCase{0, 1000, 100}, StepCase{0, 60000, 100},
                                           StepCase{5000, 10, 1}));

TEST(CableChain, MoveEndShiftsInnerParticlesByWholePixels)
{
    Physics physics;
    CableChain chain(&physics);
    chain.Reset(0, 0, 39, 0);
    chain.MoveEnd(78, 0);
    // The end moves by 39 pixels and particle 20 takes 20/39 of that, going from 20 to 40.
    EXPECT_DOUBLE_EQ(chain.Particles()[20].x, 20.0 + 20.0 * 39.0 / 39.0);
    EXPECT_DOUBLE_EQ(chain.Particles().back().x, 78.0);
    // Below one pixel only the end moves.
    CableChain small(&physics);
    small.Reset(0, 0, 39, 0);
    const double before = small.Particles()[5].x;
    small.MoveEnd(39, 0);
    EXPECT_DOUBLE_EQ(small.Particles()[5].x, before);
}

TEST(CableChain, FadingModeDimsAHoveredMiddleAndNeverNearTheEnds)
{
    Physics physics;
    // With the finger inactive the chain fades instead of being pushed. Without gravity it stays
    // straight at y = 0, so the finger at y = 5 keeps hovering over it.
    physics.fingerActive = false;
    physics.gravity = 0.0;
    CableChain chain(&physics);
    chain.Reset(0, 0, 400, 0);
    physics.fingerX = 200;
    physics.fingerY = 5;
    float opacity = 1.0f;
    opacity = chain.Step(0, opacity);  // hovered from the start: not yet 301 ms
    EXPECT_FLOAT_EQ(opacity, 1.0f);
    opacity = chain.Step(400, opacity);
    EXPECT_NEAR(opacity, 0.9f, 1e-6f);
    // Each step dims by 0.1, so 0.9 reaches the floor of 0.2 after seven; the other steps check
    // that it stops there.
    for (int i = 0; i < 20; ++i)
        opacity = chain.Step(425 + 25 * i, opacity);
    EXPECT_NEAR(opacity, 0.2f, 1e-6f);
    physics.fingerX = 10;  // within 20 pixels of the first end
    opacity = chain.Step(1000, opacity);
    EXPECT_NEAR(opacity, 0.3f, 1e-6f);
    // Held by the mouse: no fading at all.
    chain.SetMouseHeld(true);
    EXPECT_FLOAT_EQ(chain.Step(1100, 0.5f), 0.5f);
}

TEST(CableChain, FingerPushesTheMiddleAway)
{
    Physics physics;
    physics.gravity = 0.0;
    CableChain chain(&physics);
    chain.Reset(0, 100, 390, 100);
    physics.fingerX = 195;
    // Three pixels below the chain, so the push goes up, towards smaller y. Particle 2 at x = 20
    // is far from the finger and must hardly move.
    physics.fingerY = 103;
    int32_t now = 0;
    for (int i = 0; i < 4; ++i)
        chain.Step(now += 25, 1.0f);
    EXPECT_LT(chain.Particles()[19].y, 100.0);
    EXPECT_NEAR(chain.Particles()[2].y, 100.0, 0.5);
}

struct DivergentCase
{
    const char* name;
    double spring;
    double mass;
    double dt;
};

class DivergentSettings : public ::testing::TestWithParam<DivergentCase>
{
protected:
    Physics Raw() const
    {
        Physics physics;
        physics.springStrength = GetParam().spring;
        physics.mass = GetParam().mass;
        physics.timeStep = GetParam().dt;
        return physics;
    }

    // Runs the chain for a minute of timer ticks; every position must stay
    // finite and near the two sockets.
    static void ExpectStaysNear(const Physics& physics, double limit)
    {
        CableChain chain(&physics);
        chain.Reset(0, 0, 300, 0);
        int32_t now = 0;
        for (int i = 0; i < 2400; ++i)
        {
            chain.Step(now += 25, 1.0f);
            // A comparison with NaN is false, so this also fails for a position that is no longer
            // a number.
            for (const CableParticle& p : chain.Particles())
                ASSERT_TRUE(std::fabs(p.x) <= limit && std::fabs(p.y) <= limit) << "tick " << i;
        }
        for (const IntPoint& p : chain.Rounded())
            EXPECT_TRUE(std::abs(p.x) <= limit && std::abs(p.y) <= limit);
    }
};

TEST_P(DivergentSettings, BoundedSettingsKeepTheCableNearItsSockets)
{
    const Physics stable = StablePhysics(Raw());
    // Spring50 starts with a ratio of 50 * 0.01 * 0.01 / 0.01 = 0.5 and has to come down to 0.4;
    // the 1e-12 leaves room for rounding.
    EXPECT_LE(stable.springStrength * stable.timeStep * stable.timeStep / stable.mass, 0.4 + 1e-12);
    ExpectStaysNear(stable, 5000.0);
}

TEST_P(DivergentSettings, ADivergingChainIsLaidStraightAgain)
{
    // Settings handed over unbounded: the chain itself stays in range.
    ExpectStaysNear(Raw(), CableChain::kMaxCoordinate);
}

INSTANTIATE_TEST_SUITE_P(Settings, DivergentSettings,
                         ::testing::Values(DivergentCase{"Spring50", 50, 0.01, 0.01},
                                           DivergentCase{"Spring60", 60, 0.01, 0.01},
                                           DivergentCase{"SmallMass", 15, 0.001, 0.01},
                                           DivergentCase{"LargeStep", 15, 0.01, 0.05},
                                           DivergentCase{"Huge", 1e30, 1e-20, 1e3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CablePhysicsBounds, StableSettingsAreKeptAndWildOnesBounded)
{
    Physics demo;
    // A spring of 40 puts the ratio right at the limit of 0.4, so the settings must come back
    // unchanged.
    demo.springStrength = 40;
    const Physics kept = StablePhysics(demo);
    EXPECT_EQ(kept.springStrength, 40.0);
    EXPECT_EQ(kept.timeStep, 0.01);
    EXPECT_EQ(kept.mass, 0.01);
    EXPECT_EQ(kept.airDamping, 0.04);
    EXPECT_EQ(kept.gravity, 500.0);

    // Too strong a gravity is cut to the limit with its sign kept, and an infinite finger strength
    // falls back to the default. A mass of 0 must become positive, since the ratio below divides
    // by it.
    Physics wild;
    wild.gravity = -1e300;
    wild.airDamping = 1e9;
    wild.fingerStrength = std::numeric_limits<double>::infinity();
    wild.mass = 0;
    const Physics bounded = StablePhysics(wild);
    EXPECT_EQ(bounded.gravity, -1.0e4);
    EXPECT_GT(bounded.mass, 0.0);
    EXPECT_EQ(bounded.fingerStrength, Physics{}.fingerStrength);
    EXPECT_LE(bounded.airDamping * bounded.timeStep / bounded.mass, 0.5 + 1e-12);
}

class RampEnds : public ::testing::TestWithParam<uint32_t>
{
};

// The two ends are the colour's own brightness and saturation operations.
TEST_P(RampEnds, AreTheColoursHsbOperations)
{
    const juce::Colour colour(GetParam());
    const auto ramp = CableRamp(GetParam());
    EXPECT_EQ(juce::Colour(ramp[0]), colour.withMultipliedBrightness(0.5f));
    EXPECT_EQ(juce::Colour(ramp[255]), colour.withMultipliedBrightness(2.0f).withMultipliedSaturation(0.5f));
}

INSTANTIATE_TEST_SUITE_P(Colours, RampEnds,
                         ::testing::Values(0xFF804020u, 0xFFE88723u, 0xFF2E9BFFu, 0xFF7F7F7Fu, 0x80123456u,
                                           0xFFFF0001u, 0xFF1E63B5u, 0xFFB0B4BCu, 0xFF010203u, 0xFFC8FF37u));

TEST(CableStyle, RampRunsFromDarkToLightAndPassesFollowTheThickness)
{
    const auto ramp = CableRamp(0xFF804020u);
    // Half the brightness halves each channel, 80 40 20 to 40 20 10 in hex, while the alpha stays
    // FF.
    EXPECT_EQ(ramp[0], 0xFF402010u);
    EXPECT_EQ(ramp[0] >> 24, 0xFFu);
    EXPECT_GT(ramp[255] & 0xFF, ramp[0] & 0xFF);
    // Thickness 5 takes three passes from the dark end of the ramp to the light one, the first 5 *
    // 2 / 3 wide. At thickness 2 only the lightest pass is left, and 0 draws nothing.
    const auto five = CablePasses(5);
    ASSERT_EQ(five.size(), 3u);
    EXPECT_NEAR(five[0].width, 10.0f / 3.0f, 1e-5f);
    EXPECT_EQ(five[0].rampIndex, 0);
    EXPECT_TRUE(five[0].halfAlpha);
    EXPECT_EQ(five[1].rampIndex, 170);
    EXPECT_EQ(five[2].rampIndex, 255);
    const auto two = CablePasses(2);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].rampIndex, 255);
    EXPECT_TRUE(CablePasses(0).empty());
}
}  // namespace
