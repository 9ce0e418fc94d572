// The demo engine's velocity curve: a key's velocity through the polyline
// the interface writes, including what a host or a preset may send.
#include "engine/src/VelocityCurve.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

// The file's own names: its unity batch holds other test files.
namespace VelocityCurveTestsLocal
{

namespace
{
using Solvane::Engine::ApplyVelocityCurve;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Initialisers shorter than eight values leave the remaining points at zero, so the count, not the
// arrays' contents, says where the polyline ends.
struct CurveCase
{
    const char* label;
    // A float, so that a row can pass NaN as well as counts that are too small or too large, such
    // as 1 and 50.
    float count;
    std::array<float, 8> xs;
    std::array<float, 8> ys;
    float velocity;
    float played;
};

class VelocityCurve : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P(VelocityCurve, MapsTheKeysVelocity)
{
    const CurveCase& c = GetParam();
    // The tolerance absorbs float rounding in the interpolation.
    EXPECT_NEAR(ApplyVelocityCurve(c.count, c.xs.data(), c.ys.data(), c.velocity), c.played, 1e-6f);
}

// Soft: (0, 0), (0.25, 0.5), (0.6, 0.85), (1, 1) and four unused pairs.
constexpr std::array<float, 8> kSoftX = {0.f, 0.25f, 0.6f, 1.f, 1.f, 1.f, 1.f, 1.f};
constexpr std::array<float, 8> kSoftY = {0.f, 0.5f, 0.85f, 1.f, 1.f, 1.f, 1.f, 1.f};

// 0.125 lies halfway to the first soft point (0.25, 0.5), hence 0.25. A count of 50 uses the
// table's eight points, so 0.75 lies halfway between (0.5, 0.5) and (1, 0) and plays 0.25. Where x
// runs back from 0.6 to 0.4, 0.5 still falls on the first segment: 0.5 / 0.6 * 0.2. In the
// out-of-range row both levels become 0, the NaN included. Zero velocity plays 0 even though that
// row's curve starts at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, VelocityCurve,
    ::testing::Values(
        CurveCase{"SoftOnTheFirstSegment", 4, kSoftX, kSoftY, 0.125f, 0.25f},
        CurveCase{"SoftOnAPoint", 4, kSoftX, kSoftY, 0.6f, 0.85f},
        CurveCase{"SoftTop", 4, kSoftX, kSoftY, 1.f, 1.f},
        CurveCase{"ZeroStaysSilent", 4, {0.f, 0.f, 1.f}, {0.5f, 0.5f, 1.f}, 0.f, 0.f},
        CurveCase{"BelowTheFirstPointTakesItsLevel", 2, {0.5f, 1.f}, {0.3f, 1.f}, 0.2f, 0.3f},
        CurveCase{"BeyondTheLastPointTakesItsLevel", 2, {0.f, 0.5f}, {0.f, 0.8f}, 0.9f, 0.8f},
        CurveCase{"OnlyTheCountedPointsPlay", 2, {0.f, 1.f, 0.2f}, {0.f, 1.f, 0.f}, 0.5f, 0.5f},
        CurveCase{"CountBeyondTheTableIsClamped", 50, {0.f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.f},
                  {0.f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.f}, 0.75f, 0.25f},
        CurveCase{"NaNCountIsLinear", kNaN, kSoftX, kSoftY, 0.3f, 0.3f},
        CurveCase{"FewerThanTwoPointsIsLinear", 1, kSoftX, kSoftY, 0.3f, 0.3f},
        CurveCase{"BackwardsXIsAVerticalStep", 3, {0.f, 0.6f, 0.4f}, {0.f, 0.2f, 1.f}, 0.5f, 0.5f / 0.6f * 0.2f},
        CurveCase{"OutOfRangeValuesAreClamped", 2, {-1.f, 2.f}, {-3.f, kNaN}, 0.5f, 0.f},
        CurveCase{"VelocityAboveOneIsOne", 2, {0.f, 1.f}, {0.f, 0.5f}, 7.f, 0.5f}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace

} // namespace VelocityCurveTestsLocal
