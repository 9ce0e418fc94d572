// The classic envelope editor over fake parameters: where its points sit,
// which point a press takes, drags at both precisions as one gesture per
// parameter, the locked end level and the refusals.
#include "UICurves/Envelope/EnvelopeEditor.h"

#include "UICurves/Mseg/MsegTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;

class Envelope : public MsegTests::MsegFixture
{
protected:
    void SetUp() override
    {
        // L0, T1, L1, T2, L2, T3, L3, T4, L4, alternative T4, release mode.
        const float values[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.6f, 0.5f, 0.5f, 0.4f, 0.0f, 0.8f, 0.0f};
        for (uint32_t i = 0; i < 11; ++i)
        {
            Fake(801 + i).value = values[i];
            Fake(821 + i).value = values[i];
        }
        BuildAndShow("envelope_gui.xml");
        env = ui.Find<EnvelopeEditor>("Env");
        locked = ui.Find<EnvelopeEditor>("Locked");
        ASSERT_NE(env, nullptr);
        ASSERT_NE(locked, nullptr);
        ClearLogs();
    }
    // Press on point, drag by delta pixels, release.
    void DragPoint(EnvelopeEditor& e, int point, juce::Point<int> delta,
                   juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto at = e.ToPixels(e.PointPosition(point).x, e.PointPosition(point).y);
        Press(e, at, mods);
        Move(e, at + delta, mods);
        Release(e, at + delta, mods);
    }

    EnvelopeEditor* env = nullptr;
    EnvelopeEditor* locked = nullptr;
};

TEST_F(Envelope, StagesFollowEachOtherAfterTheSustainRoom)
{
    EXPECT_EQ(env->PointPosition(2), juce::Point<float>(0.5f, 1.0f));
    EXPECT_FLOAT_EQ(env->PointPosition(4).x, 1.5f);
    EXPECT_FLOAT_EQ(env->PointPosition(5).x, 1.5f + 0.2f + 0.4f);
    // 100 pixels per unit from -0.05 and from 1.03 down.
    EXPECT_EQ(env->ToPixels(1.5f, 0.5f), juce::Point<int>(155, 53));
    // The release mode switches the curve to the other release time.
    Change(811, 1.0f);
    EXPECT_FLOAT_EQ(env->PointPosition(5).x, 1.5f + 0.2f + 0.8f);
}

TEST_F(Envelope, DragWritesTimeAndLevelAsOneGestureEach)
{
    DragPoint(*env, 2, {20, 30});
    // 20 pixels right lengthen the stage by about 0.2, 30 down lower the level by about 0.3.
    EXPECT_NEAR(Fake(802).value, 0.7f, 0.01f);
    EXPECT_NEAR(Fake(803).value, 0.7f, 0.01f);
    for (const uint32_t id : {802u, 803u})
    {
        EXPECT_EQ(Log(id).front(), "begin") << id;
        EXPECT_EQ(Log(id).back(), "end") << id;
        EXPECT_EQ(Log(id).size(), 3u) << id;
    }
    // Later points moved with the longer stage.
    EXPECT_NEAR(env->PointPosition(3).x, 1.2f, 0.01f);
    // Values stay within 0..1.
    DragPoint(*env, 2, {300, -300});
    EXPECT_FLOAT_EQ(Fake(802).value, 1.0f);
    EXPECT_FLOAT_EQ(Fake(803).value, 1.0f);
}

TEST_F(Envelope, FineDragIsFiveTimesSlower)
{
    DragPoint(*env, 3, {50, 0}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_NEAR(Fake(804).value, 0.6f, 0.01f);
    EXPECT_NEAR(Fake(805).value, 0.6f, 0.01f);
}

TEST_F(Envelope, LockedEndLevelStaysWhileTheReleaseTimeMoves)
{
    // Precision -2 halves the movement.
    DragPoint(*locked, 5, {40, -40});
    EXPECT_NEAR(Fake(828).value, 0.6f, 0.01f);
    EXPECT_FLOAT_EQ(Fake(829).value, 0.0f);
}

TEST_F(Envelope, PressOutOfReachTakesNothing)
{
    Press(*env, {300, 10});
    Release(*env, {300, 10});
    EXPECT_EQ(env->GetSelectedPoint(), -1);
    for (uint32_t id = 801; id <= 811; ++id)
        EXPECT_TRUE(Log(id).empty()) << id;
    // Two points in one place: the lower number wins.
    Change(802, 0.0f);
    Change(803, 0.0f);
    EXPECT_EQ(env->PointAt({0.0f, 0.0f}), 1);
}

TEST_F(Envelope, DrawsTheCurveAndItsPoints)
{
    const juce::Image image = env->createComponentSnapshot(env->getLocalBounds(), false, 1.0f);
    // Halfway along the third stage.
    const auto a = env->ToPixels(1.0f, 0.6f);
    const auto b = env->ToPixels(1.5f, 0.5f);
    const auto middle = (a + b) / 2;
    EXPECT_GT(image.getPixelAt(middle.x, middle.y).getRed(), 150);
    // Above the curve: nothing.
    EXPECT_EQ(image.getPixelAt(middle.x, 5).getAlpha(), 0);
}

struct EnvRefusal
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    const char* message;
};

class EnvelopeRefusal : public ::testing::TestWithParam<EnvRefusal>
{
};

TEST_P(EnvelopeRefusal, IsRefusedAtBuild)
{
    MsegTests::MsegFixture fixture;
    EXPECT_FALSE(fixture.ui.Build(fixture.WithAttributes("envelope_gui.xml", GetParam().edits)));
    EXPECT_NE(fixture.ui.builder.GetLastError().find(GetParam().message), std::string::npos)
        << fixture.ui.builder.GetLastError();
}

INSTANTIATE_TEST_SUITE_P(
    Mseg, EnvelopeRefusal,
    ::testing::Values(EnvRefusal{"TenParameters", {{"      <multiple_params param=\"811\"/>\n", ""}}, "needs 11 parameters"},
                      EnvRefusal{"ZeroPrecision", {{"mouse-precision=\"-2\"", "mouse-precision=\"0\""}},
                                 "a mouse precision of 0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
