/*
 * Checks the hex colour parser and the stepped colour fade. The parser is run over a table of
 * texts, good and bad. The fade tests follow the order a caller needs: set the step count, Reset
 * to a first colour, StartTowards a target, then Advance once per frame while Running. The fade
 * state is read straight from its public fields.
 */
#include "UIEffects/Model/ColourFade.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib::Effects;

namespace
{
struct ColourCase
{
    const char* text;
    uint32_t colour;
};

class HexColourText : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(HexColourText, ParsesAsArgb)
{
    EXPECT_EQ(ParseHexColour(GetParam().text), GetParam().colour) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, HexColourText,
                         ::testing::Values(ColourCase{"FF102030", 0xFF102030u}, ColourCase{"  0xff00ff00", 0xFF00FF00u},
                                           ColourCase{"80ABCDEFzz", 0x80ABCDEFu}, ColourCase{"123", 0x123u},
                                           // Only the low 32 bits count.
                                           ColourCase{"1FF00FF00", 0xFF00FF00u},
                                           // Nothing hexadecimal: transparent white.
                                           ColourCase{"red", kUnparsedColour}, ColourCase{"", kUnparsedColour},
                                           ColourCase{"0x", kUnparsedColour}, ColourCase{"-1", kUnparsedColour}));

TEST(ColourFade, ThreeHundredMillisecondsAtTenMillisecondPullsLastThirtyOneFrames)
{
    ColourFade fade;
    // 300 ms at 10 ms per frame is 30 steps, yet the loop below takes 31 frames until Running
    // turns false.
    fade.steps = FadeSteps(300.0f, 10);
    fade.easing = 1;
    fade.Reset(0x00FF0000u);
    fade.StartTowards(0xFFFF0000u);
    int frames = 0;
    uint32_t previousAlpha = 0;
    // The limit of 100 ends the loop even if the fade never stops, so the test fails instead of
    // hanging.
    while (fade.Running() && frames < 100)
    {
        fade.Advance();
        ++frames;
        const uint32_t alpha = fade.current >> 24;
        EXPECT_GE(alpha, previousAlpha);
        previousAlpha = alpha;
    }
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(fade.current, 0xFFFF0000u);
    EXPECT_EQ(fade.start, fade.target);
}

TEST(ColourFade, StepsAreAtLeastOneAndRestartKeepsWhatIsDrawn)
{
    EXPECT_EQ(FadeSteps(0.0f, 10), 1);
    // Whole steps only, rounded down: 25 / 10 = 2.5 gives 2. A zero interval also gives 1.
    EXPECT_EQ(FadeSteps(25.0f, 10), 2);
    EXPECT_EQ(FadeSteps(300.0f, 0), 1);

    ColourFade fade;
    fade.steps = 4;
    fade.Reset(0x00000000u);
    fade.StartTowards(0xFF000000u);
    // Two of the four steps leave the colour between start and target.
    fade.Advance();
    fade.Advance();
    const uint32_t drawn = fade.current;
    // A new target mid-fade starts from what is drawn now.
    fade.StartTowards(0xFFFFFFFFu);
    EXPECT_EQ(fade.start, drawn);
    EXPECT_EQ(fade.step, 0);
    // The same target again does not restart it.
    fade.Advance();
    fade.StartTowards(0xFFFFFFFFu);
    EXPECT_EQ(fade.step, 1);
}
}  // namespace
