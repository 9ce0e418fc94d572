/*
 * Checks the arithmetic that predicts where a macro's destinations will move. RowContribution is
 * tested alone with a table of amounts, envelopes and segment selectors; PredictDestinationValues
 * is then run on a small snapshot whose rows form a chain and a loop. The second test also holds
 * the output vector to the capacity its caller reserved.
 */
#include "Macros/MappingSnapshot.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Quarvin::WrapperLib;

namespace
{

// One call of RowContribution and its result. xs and ys are the envelope's points and must have
// equal lengths, because only the size of xs is passed on.
struct ContributionCase
{
    const char* name;
    float amount;
    float source;
    float selector;
    std::vector<float> xs, ys;
    bool twoState;
    float expected;
};

class RowContributions : public testing::TestWithParam<ContributionCase>
{
};

} // namespace

TEST_P(RowContributions, FollowTheActiveSegments)
{
    const ContributionCase& c = GetParam();
    EXPECT_NEAR(RowContribution(c.amount, c.source, c.selector, c.xs.data(), c.ys.data(), c.xs.size(), c.twoState),
                c.expected, 1e-6f);
}

// The amounts fit a factor of 2 * amount - 1: 0.5 gives nothing and 0 subtracts the source.
// PeakRising lies halfway up the first segment, so 0.25 becomes 0.5. With selector 0.4 only the
// first of two segments is active, and a source of 0.75 passes unshaped. The two-state row keeps
// the step's 0 where interpolation would give 0.6. A selector that is not a number activates no
// segment, otherwise the flat envelope would return 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowContributions,
    testing::Values(
        ContributionCase{"NeutralAmount", 0.5f, 0.9f, 0.f, {}, {}, false, 0.f},
        ContributionCase{"NoEnvelopeFullAmount", 1.f, 0.5f, 0.f, {0, 1}, {0, 1}, false, 0.5f},
        ContributionCase{"ZeroAmountSubtracts", 0.f, 0.7f, 0.f, {}, {}, false, -0.7f},
        ContributionCase{"PeakRising", 1.f, 0.25f, 1.f, {0, 0.5f, 1}, {0, 1, 0}, false, 0.5f},
        ContributionCase{"PeakTop", 1.f, 0.5f, 1.f, {0, 0.5f, 1}, {0, 1, 0}, false, 1.f},
        ContributionCase{"PeakEnd", 1.f, 1.f, 1.f, {0, 0.5f, 1}, {0, 1, 0}, false, 0.f},
        ContributionCase{"OneSegmentLeavesTheRest", 1.f, 0.75f, 0.4f, {0, 0.5f, 1}, {0, 1, 0}, false, 0.75f},
        ContributionCase{"TwoStateTakesTheStep", 1.f, 0.3f, 1.f, {0, 0.5f, 1}, {0, 1, 1}, true, 0.f},
        ContributionCase{"SelectorNotANumber", 1.f, 0.3f, std::numeric_limits<float>::quiet_NaN(), {0, 1}, {1, 1},
                         false, 0.3f}),
    [](const testing::TestParamInfo<ContributionCase>& info) { return std::string(info.param.name); });

TEST(MappingSnapshot, PredictionFollowsChainsAndNeverGrowsItsOutput)
{
    // Source 1 drives 10 with a full amount; 10 is itself a source driving 20
    // directly; 20 drives 1 back, a loop that only the depth cap stops.
    MappingSnapshot snapshot;
    // The envelope ids 102 to 105 read as the straight line from (0,0) to (1,1), so the source's
    // 0.5 comes through unchanged. In the next rows -1 stands for no amount and no selector.
    snapshot.mRows.push_back({1, 10, 100, 101, false, {102, 103}, {104, 105}});
    snapshot.mRows.push_back({10, 20, -1, -1, false, {}, {}});
    snapshot.mRows.push_back({20, 1, -1, -1, false, {}, {}});
    snapshot.mSources = {{1, {10}}, {10, {20}}, {20, {1}}};
    snapshot.mBaseValues = {{10, 0.2f}};
    const std::map<uint32_t, float> values = {{100, 1.f}, {101, 0.5f}, {102, 0.f}, {103, 1.f}, {104, 0.f},
                                              {105, 1.f}, {10, 0.9f}, {20, 0.4f}, {1, 0.f}};
    // Returns false for an id without a value and leaves the output argument untouched.
    const AudioValueReader read = [&](uint32_t id, float& value) {
        auto it = values.find(id);
        if (it == values.end())
            return false;
        value = it->second;
        return true;
    };
    PredictionScratch scratch;
    std::vector<std::pair<int32_t, float>> out;
    // The reserved capacity is the limit on the results: the loop 1, 10, 20, 1 could go on adding
    // entries, and growing the vector would allocate memory.
    out.reserve(8);
    PredictDestinationValues(snapshot, 1, 0.5f, read, out, scratch);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0].first, 10);
    EXPECT_NEAR(out[0].second, 0.7f, 1e-6f); // base 0.2 + 0.5
    EXPECT_EQ(out[1].first, 20);
    // Uses the 0.7 just predicted for 10, not its current value of 0.9.
    EXPECT_NEAR(out[1].second, 0.7f, 1e-6f); // follows 10 directly
    EXPECT_LE(out.size(), 8u);
    EXPECT_EQ(out.capacity(), 8u);
}
