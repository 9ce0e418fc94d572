// The live clock: its angle history headless, then the face it paints.
#include "UISpecial/Clock/ClockHistory.h"
#include "UISpecial/Clock/LiveClock.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
using JuceTestSupport::Pixel;

// Angles are compared in the class's own full turn, so the tests hold whatever unit it uses.
constexpr float kTurn = ClockHistory::kTurn;

// Angles come back newest first. The drop from 0.9 to 0.05 is read as passing the wrap, so the
// older angle is moved back one turn to -0.1 turn. That leaves 0.15 turn between the two hands
// instead of 0.85 the wrong way round.
TEST(ClockHistory, StaysContinuousAcrossTheWrap)
{
    ClockHistory history;
    history.Push(0.9f);
    history.Push(0.05f);
    ASSERT_EQ(history.Angles().size(), 2u);
    EXPECT_FLOAT_EQ(history.Angles()[0], 0.05f * kTurn);
    EXPECT_FLOAT_EQ(history.Angles()[1], 0.9f * kTurn - kTurn);
    // Moving on without a wrap leaves the older angles alone.
    history.Push(0.1f);
    EXPECT_FLOAT_EQ(history.Angles()[2], 0.9f * kTurn - kTurn);
}

TEST(ClockHistory, KeepsTheSixteenNewestAngles)
{
    ClockHistory history;
    // The values climb from 0 to 0.8, so no wrap shifts them. The seventeenth push drops the first
    // value, and 1/20 becomes the oldest.
    for (int i = 0; i < 17; ++i)
        history.Push(static_cast<float>(i) / 20.0f);
    ASSERT_EQ(history.Angles().size(), ClockHistory::kMaxAngles);
    EXPECT_FLOAT_EQ(history.Angles().front(), 16.0f / 20.0f * kTurn);
    EXPECT_FLOAT_EQ(history.Angles().back(), 1.0f / 20.0f * kTurn);
    // A NaN is stored as angle 0, so it never reaches the drawing.
    history.Push(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(history.Angles().front(), 0.0f);
}

TEST(ClockHistory, TrailFadesTowardsTheOldest)
{
    // Alpha is scaled by step over count: 255 * 1/16 is 15.94, rounded to 16, and 255 * 15/16
    // gives 239. A count of zero yields 0 instead of a division.
    EXPECT_EQ(ClockHistory::TrailAlpha(255, 1, 16), 16);
    EXPECT_EQ(ClockHistory::TrailAlpha(255, 15, 16), 239);
    EXPECT_EQ(ClockHistory::TrailAlpha(255, 1, 2), 128);  // 127.5 to even
    EXPECT_EQ(ClockHistory::TrailAlpha(200, 3, 0), 0);
}

TEST(LiveClockPaint, HandPointsAtThreeForAQuarter)
{
    WidgetTests::FakeGenerator generator;
    // The value is set before the clock exists, yet no hand is drawn until Change reports it.
    generator.params[4].value = 0.25f;
    LiveClock clock("Clock", &generator, 4);
    clock.setSize(100, 100);
    clock.mBackgroundColour = juce::Colour(0xFF303030u);
    clock.SetForegroundColour(juce::Colour(0xFFFFC000u));
    auto image = clock.createComponentSnapshot(clock.getLocalBounds(), true, 1.0f);
    // No value yet: the face and its twelve o'clock mark only.
    EXPECT_EQ(Pixel(image, 80, 50), 0xFF303030u);
    EXPECT_EQ(Pixel(image, 50, 20), 0xFF222222u);
    generator.Change(4, 0.25f);
    image = clock.createComponentSnapshot(clock.getLocalBounds(), true, 1.0f);
    // A quarter turn runs clockwise from twelve, so the hand crosses the pixel 30 right of the
    // centre at 50, 50.
    EXPECT_EQ(Pixel(image, 80, 50), 0xFFFFC000u);
    EXPECT_EQ(Pixel(image, 50, 80), 0xFF303030u);
    // A step on leaves a fading trail between the two hands.
    generator.Change(4, 0.5f);
    image = clock.createComponentSnapshot(clock.getLocalBounds(), true, 1.0f);
    // This pixel lies on the diagonal between three and six, at 0.375 turn, where neither hand
    // passes. Its colour must therefore be a blend, neither plain face nor full hand.
    const juce::Colour trail(Pixel(image, 70, 70));
    EXPECT_NE(trail.getARGB(), 0xFF303030u);
    EXPECT_NE(trail.getARGB(), 0xFFFFC000u);
    EXPECT_EQ(Pixel(image, 50, 85), 0xFFFFC000u);
}

}  // namespace
