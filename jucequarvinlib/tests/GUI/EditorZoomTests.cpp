// The editor's zoom rules: resolutions read as scales, the fit of a host's
// window, the snap to a listed resolution.
#include "GUI/EditorZoom.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

using namespace Quarvin::WrapperLib;
using Quarvin::JuceQuarvinLib::Resolution;

const std::vector<Resolution> kDemo = {
    {"75%", "75%", 570, 531}, {"100%", "100%", 760, 708}, {"125%", "125%", 950, 885},
    {"150%", "150%", 1140, 1062}, {"200%", "200%", 1520, 1416},
};

TEST(EditorZoom, StepsAreTheResolutionsReadAsScales)
{
    const std::vector<Resolution> list = {{"Big", "", 10, 10}, {"75%", "", 570, 531}, {"0%", "", 1, 1},
                                          {"500%", "", 9, 9}, {"200%", "", 1520, 1416}};
    const auto steps = EditorZoom::Steps(list);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].name, "75%");
    EXPECT_FLOAT_EQ(steps[0].scale, 0.75f);
    EXPECT_EQ(steps[1].name, "200%");
    int width = 0, height = 0;
    ASSERT_TRUE(EditorZoom::UnitSize(list, width, height));
    EXPECT_EQ(width, 760);
    EXPECT_EQ(height, 708);
    EXPECT_FALSE(EditorZoom::UnitSize({{"Big", "", 10, 10}, {"50%", "", 0, 0}}, width, height));
}

struct FitCase
{
    const char* name;
    int width, height;
    float fit;         // the scale the interface is drawn at
    const char* snap;  // the resolution a host's drag snaps to
    const char* at;    // the resolution that size is ("" for none)
};

class EditorZoomFit : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(EditorZoomFit, HostSize)
{
    const auto& c = GetParam();
    const auto steps = EditorZoom::Steps(kDemo);
    const float fit = EditorZoom::FitScale(c.width, c.height, 760, 708, steps);
    EXPECT_NEAR(fit, c.fit, 1e-4);
    EXPECT_EQ(EditorZoom::Nearest(steps, fit)->name, c.snap);
    const auto* at = EditorZoom::AtScale(steps, fit);
    EXPECT_EQ(at ? at->name : std::string(), c.at);
    // The root fills the window in its own units, never past it.
    EXPECT_LE(EditorZoom::Scaled(EditorZoom::Units(c.width, fit), fit), c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, EditorZoomFit,
    ::testing::Values(FitCase{"Exact125", 950, 885, 1.25f, "125%", "125%"},
                      FitCase{"Exact75", 570, 531, 0.75f, "75%", "75%"},
                      // Wider than tall: the height decides, the rest is filled.
                      FitCase{"TallerWindow", 1000, 1000, 1000.0f / 760.0f, "125%", ""},
                      FitCase{"WideWindow", 3000, 708, 1.0f, "100%", "100%"},
                      FitCase{"TinyWindow", 100, 50, 0.75f, "75%", "75%"},
                      FitCase{"HugeWindow", 9000, 9000, 2.0f, "200%", "200%"},
                      FitCase{"NoWindow", 0, 0, 0.75f, "75%", "75%"},
                      FitCase{"Between", 1300, 1200, 1200.0f / 708.0f, "150%", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorZoom, UnitsNeverOverflow)
{
    EXPECT_EQ(EditorZoom::Units(950, 1.25f), 760);
    EXPECT_EQ(EditorZoom::Units(123, 0.0f), 123);
    EXPECT_EQ(EditorZoom::Scaled(2000000000, 4.0f), INT32_MAX);
}

}  // namespace
