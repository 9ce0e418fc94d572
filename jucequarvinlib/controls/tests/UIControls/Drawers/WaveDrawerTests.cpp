// The organ wave drawer: slider geometry as tables, then a built drawer
// driven by the mouse handlers over fake parameters.
#include "UIControls/Drawers/WaveDrawer.h"

#include "UIControls/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace
{
using namespace Quarvin::JuceQuarvinLib;

struct CountCase
{
    const char* text;
    int count;
};

class SliderCount : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(SliderCount, LeadingDecimalNumber)
{
    EXPECT_EQ(WaveDrawerModel::ParseCount(GetParam().text), GetParam().count) << GetParam().text;
}

// Blanks and a sign may lead, and reading stops at the first character that is not a digit: "12px"
// gives 12, and "0x10" gives 0 because it stops at the x. Text without a leading number gives 0,
// and a number too large for an int is held at INT_MAX instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Texts, SliderCount,
                         ::testing::Values(CountCase{"8", 8}, CountCase{"  12px", 12}, CountCase{"+3", 3},
                                           CountCase{"-3", -3}, CountCase{"abc", 0}, CountCase{"", 0},
                                           CountCase{"0x10", 0}, CountCase{"99999999999", INT_MAX}));

TEST(WaveDrawerMaths, BaseEdgesSpreadOverNinetyEightPercent)
{
    // Eight sliders share 98 % of 200, so the step is 196 / 8 = 24.5 and halves round up: 24.5
    // becomes 25 and 73.5 becomes 74.
    const int expected[] = {0, 25, 49, 74, 98, 123, 147, 172};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(WaveDrawerModel::BaseX(i, 200, 8), expected[i]) << i;
    // A count of zero gives 0 and must not divide.
    EXPECT_EQ(WaveDrawerModel::BaseX(3, 200, 0), 0);
}

struct BoundsCase
{
    const char* name;
    int baseX;
    float value;
    int width, height, referenceWidth;
    juce::Rectangle<int> expected;
};

class SliderBounds : public ::testing::TestWithParam<BoundsCase>
{
};

TEST_P(SliderBounds, ValueGivesDepthAndShift)
{
    const auto& c = GetParam();
    // The last argument is the slider's size. In a reference height of 120 a slider 96 high can
    // travel 24, so value 1 sits at y 0, 0.5 at 12 and 0 at 24.
    EXPECT_EQ(WaveDrawerModel::SliderBounds(c.baseX, c.value, c.width, c.height, c.referenceWidth, {18, 96}),
              c.expected);
}

// The sideways shift grows with depth and its fraction is dropped: 172 x 1.015 = 174.58 gives 174,
// and 98 at half depth is 98.735 and stays 98. NaN counts as 0.5, and a width of zero gives the
// same bounds as an unscaled drawer.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderBounds,
    ::testing::Values(BoundsCase{"TopKeepsBase", 172, 1.0f, 200, 120, 200, {172, 0, 18, 96}},
                      // Bottom: shifted right by 1.5 % of the base edge.
                      BoundsCase{"BottomShifts", 172, 0.0f, 200, 120, 200, {174, 24, 18, 96}},
                      BoundsCase{"Middle", 98, 0.5f, 200, 120, 200, {98, 12, 18, 96}},
                      // Twice as wide: coordinates stay in reference units.
                      BoundsCase{"Scaled", 98, 0.0f, 400, 240, 200, {99, 24, 18, 96}},
                      BoundsCase{"NaNAtMiddle", 98, std::numeric_limits<float>::quiet_NaN(), 200, 120, 200,
                                 {98, 12, 18, 96}},
                      BoundsCase{"ZeroWidth", 10, 0.0f, 0, 120, 200, {10, 24, 18, 96}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NearestCase
{
    const char* name;
    float mx, my;
    int width;
    int index;
};

class NearestSlider : public ::testing::TestWithParam<NearestCase>
{
};

TEST_P(NearestSlider, PicksTheClosestEdge)
{
    // These are the base edges of eight sliders at the reference width of 200. The mouse position
    // is in widget pixels, so it is scaled back before comparing: 196 in a drawer 400 wide is 98,
    // the edge of slider 4.
    const std::vector<int> base = {0, 25, 49, 74, 98, 123, 147, 172};
    const auto& c = GetParam();
    EXPECT_EQ(WaveDrawerModel::NearestSlider(base, 200, c.width, 120, c.mx, c.my), c.index);
}

// Depth can change the winner at one x. For x 161 at the top, 172 is 11 away and 147 is 14 away,
// so slider 7 wins. At the bottom the edges are about 149.2 and 174.6, so slider 6 is nearer by
// 11.8 to 13.6.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestSlider,
    ::testing::Values(NearestCase{"Middle", 100, 0, 200, 4}, NearestCase{"TieGoesLow", 12.5f, 0, 200, 0},
                      NearestCase{"PastTheEnd", 500, 0, 200, 7}, NearestCase{"BeforeStart", -40, 0, 200, 0},
                      // At the bottom the edges have moved right (147 -> 149, 172 -> 174).
                      NearestCase{"DepthMovesEdges", 161, 120, 200, 6}, NearestCase{"DepthTop", 161, 0, 200, 7},
                      NearestCase{"Scaled", 196, 0, 400, 4}, NearestCase{"NaN", std::nanf(""), 0, 200, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds two drawers from one gui file, one working and one inactive. Slider index n of the working
// drawer drives parameter n + 1.
class BuiltDrawer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui.Build("wavedrawer_gui.xml")) << ui.builder.GetLastError();
        drawer = ui.Find<MareltoWaveDrawer>("Drawer");
        idle = ui.Find<MareltoWaveDrawer>("Idle");
        ASSERT_NE(drawer, nullptr);
        ASSERT_NE(idle, nullptr);
        // Done after the build, so that what the logs hold later comes from the test's own
        // gestures. The default of 0.25 is what a reset must restore; the current values are left
        // as they were.
        for (uint32_t id = 1; id <= 8; ++id)
        {
            params()[id].defaultValue = 0.25f;
            params()[id].log.clear();
        }
    }
    std::map<uint32_t, WidgetTests::FakeParam>& params() { return ui.builder.generator.params; }

    ControlsTests::BuiltInterface ui;
    MareltoWaveDrawer* drawer = nullptr;
    MareltoWaveDrawer* idle = nullptr;
};

TEST_F(BuiltDrawer, SweepAtMidHeightSetsEverySlider)
{
    ASSERT_TRUE(drawer->IsBuilt());
    EXPECT_FALSE(drawer->IsInactive());
    ASSERT_NE(drawer->GetSlider(7), nullptr);
    EXPECT_EQ(drawer->GetSlider(7)->getName(), "DrawerSlider8");
    // Height 60 of 120 means a value of 0.5. The steps of 4 pixels are much smaller than the gap
    // of about 24.5 between edges, so the sweep cannot jump over a slider.
    drawer->Press({0, 60}, false);
    for (float x = 0; x <= 200; x += 4)
        drawer->Drag({x, 60}, false);
    drawer->Release();
    for (uint32_t id = 1; id <= 8; ++id)
    {
        EXPECT_FLOAT_EQ(params()[id].value, 0.5f) << id;
        // A slider passed on the way must also have closed its gesture, so each log has to start
        // with "begin" and finish with "end".
        EXPECT_EQ(params()[id].log.front(), "begin") << id;
        EXPECT_EQ(params()[id].log.back(), "end") << id;
    }
    // The slider followed its parameter to mid depth of its travel.
    EXPECT_EQ(drawer->GetSlider(4)->getY(), (120 - drawer->GetSlider(4)->getHeight()) / 2);
}

TEST_F(BuiltDrawer, CommandHoldsTheFirstSlider)
{
    // x 30 is nearest to the edge at 25, so slider 1 is locked. Dragging at y 90 then gives it 1 -
    // 90 / 120 = 0.25 wherever x goes, and the other parameters keep their starting 0.
    drawer->Press({30, 0}, true);
    EXPECT_EQ(drawer->GetLockedSlider(), 1);
    for (float x = 0; x <= 200; x += 10)
        drawer->Drag({x, 90}, true);
    drawer->Release();
    EXPECT_FLOAT_EQ(params()[2].value, 0.25f);
    for (uint32_t id : {1u, 3u, 4u, 8u})
        EXPECT_FLOAT_EQ(params()[id].value, 0.0f) << id;
    // Released command: the next press clears the lock and follows the mouse.
    drawer->Press({172, 0}, false);
    EXPECT_EQ(drawer->GetLockedSlider(), -1);
    EXPECT_FLOAT_EQ(params()[8].value, 1.0f);
}

TEST_F(BuiltDrawer, DoubleClickResetsOneOrAllWithShift)
{
    for (uint32_t id = 1; id <= 8; ++id)
        params()[id].value = 0.9f;
    // x 100 is nearest to the edge at 98, slider 4, which drives parameter 5. Parameter 4 keeping
    // 0.9 shows that the neighbour was left alone.
    drawer->Reset({100, 0}, false);
    EXPECT_FLOAT_EQ(params()[5].value, 0.25f);
    EXPECT_FLOAT_EQ(params()[4].value, 0.9f);
    drawer->Reset({100, 0}, true);
    for (uint32_t id = 1; id <= 8; ++id)
        EXPECT_FLOAT_EQ(params()[id].value, 0.25f) << id;
}

TEST_F(BuiltDrawer, CountMismatchStaysInactiveAtMidHeight)
{
    // An inactive drawer still creates its sliders and rests them at mid height, but ignores the
    // mouse. Empty logs show that not even a gesture was opened on any of the parameters.
    EXPECT_TRUE(idle->IsInactive());
    idle->Press({100, 10}, false);
    idle->Drag({120, 10}, false);
    idle->Release();
    idle->Reset({100, 10}, true);
    for (uint32_t id = 1; id <= 8; ++id)
        EXPECT_TRUE(params()[id].log.empty()) << id;
    ASSERT_NE(idle->GetSlider(5), nullptr);
    EXPECT_EQ(idle->GetSlider(5)->getY(), (120 - idle->GetSlider(5)->getHeight()) / 2);
}

TEST_F(BuiltDrawer, ResizeScalesSlidersUniformly)
{
    // 300 x 180 is 1.5 times the 200 x 120 reference. The factor goes into each slider's
    // transform, equal on both axes, while its bounds stay in reference units.
    drawer->setSize(300, 180);
    drawer->UpdateLayout();
    const auto transform = drawer->GetSlider(0)->getTransform();
    EXPECT_FLOAT_EQ(transform.mat00, 1.5f);
    EXPECT_FLOAT_EQ(transform.mat11, 1.5f);
}

TEST(WaveDrawerBuild, MissingPicturesStopTheBuild)
{
    ControlsTests::BuiltInterface ui;
    EXPECT_FALSE(ui.Build("wavedrawer_no_pictures_gui.xml"));
    EXPECT_NE(ui.builder.GetLastError().find("Can't find image images/nowhere/1.png for marelto-wavedrawer Blind"),
              std::string::npos)
        << ui.builder.GetLastError();
}

}  // namespace
