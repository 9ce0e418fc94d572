/*
 * Checks the filter type names and the curves drawn for comb and multi-mode filters. A name
 * becomes a type number, ApplyType writes that into a state as family and slope, and
 * MultiModeResponse turns the state into dB values. The comb and the Q mapping are tested directly
 * against closed formulas.
 */
#include "UIEffects/Model/FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own names: its unity batch holds other test files.
namespace FilterResponseTestsLocal
{

using namespace Quarvin::JuceQuarvinLib::Effects::Filters;

namespace
{
struct TypeCase
{
    const char* name;
    int32_t type, family, slope;
};

class FilterTypes : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(FilterTypes, NameSetsFamilyAndSlope)
{
    const TypeCase& c = GetParam();
    ASSERT_EQ(TypeFromName(c.name), c.type);
    MultiModeState state;
    // Starts from 2 to show which types leave the slope alone: eLP6 and eHP6 still have 2
    // afterwards, while eNotch12 sets it to 0.
    state.slope = 2;
    ApplyType(state, c.type);
    EXPECT_EQ(state.family, c.family);
    EXPECT_EQ(state.slope, c.slope);
}

INSTANTIATE_TEST_SUITE_P(Table, FilterTypes,
                         ::testing::Values(TypeCase{"eLP6", 0, 3, 2}, TypeCase{"eLP12", 1, 0, 0},
                                           TypeCase{"eHP24", 6, 1, 1}, TypeCase{"eBP36", 10, 2, 2},
                                           TypeCase{"eNotch12", 11, 3, 0}, TypeCase{"eHP6", 4, 3, 2}));

TEST(FilterResponse, UnknownModeNamesAndQEnds)
{
    // The leading "e" is part of the name; without it the result is -1.
    EXPECT_EQ(TypeFromName("LP12"), -1);
    EXPECT_FLOAT_EQ(QFromPosition(0.0f), 0.1f);
    EXPECT_NEAR(QFromPosition(1.0f), 15.0f, 1e-4f);
}

TEST(FilterResponse, CombShapes)
{
    const std::vector<float> freqs{50.0f, 100.0f, 150.0f, 200.0f};
    std::vector<float> out;
    for (bool forward : {true, false})
    {
        // With an amount of 0 both comb kinds are flat.
        CombResponse(100.0f, 0.0f, forward, freqs, out);
        for (float v : out)
            EXPECT_NEAR(v, 0.0f, 1e-5f);
    }
    CombResponse(100.0f, 1.0f, true, freqs, out);
    EXPECT_LT(out[0], -60.0f);  // notch at F / 2
    // At the comb frequency the delayed signal adds in full: 1 + 1 = 2, about 6 dB.
    EXPECT_NEAR(out[1], 20.0f * std::log10(2.0f), 1e-3f);
    CombResponse(100.0f, 0.99f, false, freqs, out);
    EXPECT_NEAR(out[1], 40.0f, 0.01f);  // 1 / (1 - 0.99)
    // No comb frequency: flat.
    CombResponse(0.0f, 0.5f, false, freqs, out);
    EXPECT_EQ(out[2], 0.0f);
}

TEST(FilterResponse, MultiModePeaksAndSlopes)
{
    MultiModeState bandPass;
    bandPass.family = 2;
    bandPass.slope = 1;
    std::vector<float> out;
    MultiModeResponse(bandPass, 1000.0f, 4.0f, {1000.0f}, out);
    // The band-pass peak equals Q: 4 is about 12 dB.
    EXPECT_NEAR(out[0], 20.0f * std::log10(4.0f), 1e-3f);
    MultiModeState low;  // eLP12: -12 dB per octave far above
    MultiModeResponse(low, 100.0f, 0.707f, {3200.0f, 6400.0f}, out);
    // 3200 to 6400 Hz is one octave, five octaves above the 100 Hz cutoff, where the slope has
    // settled.
    EXPECT_NEAR(out[0] - out[1], 12.0f, 0.1f);
    MultiModeState first;
    ApplyType(first, 0);
    MultiModeResponse(first, 100.0f, 15.0f, {100.0f}, out);
    // Half the power at the cutoff, even with Q at 15, so Q has no effect on this type.
    EXPECT_NEAR(out[0], -3.0103f, 1e-3f);
    EXPECT_EQ(SampleFrequencies(4).size(), 4u);
    EXPECT_FLOAT_EQ(SampleFrequencies(4)[0], 20.0f);
    // The second of two points lies halfway by ratio, about 632 Hz, so the points stop short of 20
    // kHz.
    EXPECT_NEAR(SampleFrequencies(2)[1], 20.0f * std::sqrt(1000.0f), 0.5f);
}
}  // namespace

} // namespace FilterResponseTestsLocal
