// The envelope mixer: the diamond transform without a window, then over
// fake parameters the drag with its corner weights, the highlight slots and
// the refusals.
#include "UICurves/Envelope/EnvelopeMixer.h"

#include "UICurves/Mseg/MsegTestSupport.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;

// Tests the envelope mixer in two stages. The CornerCase rows check the transform that turns the
// unit square into a diamond, and its inverse, with no window. The Mixer fixture then builds the
// widget over fake parameters, five X and Y pairs followed by four weights, and drives it with
// mouse events and highlight slots. A drag goes from pixels back through the diamond to X and Y,
// and the weights are worked out from these. The last test checks which missing parameters stop
// the build.
struct CornerCase
{
    const char* name;
    float x, y;
    float dx, dy;
};

class DiamondTransform : public ::testing::TestWithParam<CornerCase>
{
};

TEST_P(DiamondTransform, TurnsTheSquareAndBack)
{
    const auto& c = GetParam();
    // The rows fit x' = (x + y) / 2 and y' = (1 - x + y) / 2: a turn by 45 degrees about the
    // centre, shrunk so the corners stay within 0..1. For (1, 0) this gives (0.5, 0), the top.
    const auto d = EnvelopeMixer::kToDiamond.Apply({c.x, c.y});
    EXPECT_NEAR(d.x, c.dx, 1e-4f);
    EXPECT_NEAR(d.y, c.dy, 1e-4f);
    // Mouse positions take this way back, so an error here would make a dragged point drift from
    // the pointer.
    const auto back = EnvelopeMixer::kFromDiamond.Apply(d);
    EXPECT_NEAR(back.x, c.x, 1e-4f);
    EXPECT_NEAR(back.y, c.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Mseg, DiamondTransform,
                         ::testing::Values(CornerCase{"OriginLeft", 0, 0, 0, 0.5f}, CornerCase{"XTop", 1, 0, 0.5f, 0},
                                           CornerCase{"BothRight", 1, 1, 1, 0.5f}, CornerCase{"YBottom", 0, 1, 0.5f, 1},
                                           CornerCase{"CentreStays", 0.5f, 0.5f, 0.5f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

class Mixer : public MsegTests::MsegFixture
{
protected:
    void SetUp() override
    {
        // Points along the diagonal X = Y.
        for (uint32_t i = 0; i < 5; ++i)
        {
            // Ids alternate between X and Y, so point i has 901 + 2i and 902 + 2i. The weights
            // follow from 911 to 914.
            Fake(901 + 2 * i).value = 0.25f * static_cast<float>(i);
            Fake(902 + 2 * i).value = 0.25f * static_cast<float>(i);
        }
        BuildAndShow("mixer_gui.xml");
        mixer = ui.Find<EnvelopeMixer>("Mixer");
        ASSERT_NE(mixer, nullptr);
        ClearLogs();
    }

    EnvelopeMixer* mixer = nullptr;
};

TEST_F(Mixer, DragMovesThePointInsideTheSquareAndWritesWeightsThatSumToOne)
{
    const auto at = mixer->ToPixels(0.5f, 0.5f);
    Press(*mixer, at);
    // Selected points count from 1: (0.5, 0.5) is the third pair, ids 905 and 906, and gives 3.
    EXPECT_EQ(mixer->GetSelectedPoint(), 3);
    Move(*mixer, at + juce::Point<int>(30, -10));
    const float x = Fake(905).value;
    const float y = Fake(906).value;
    // Right on screen is more of both X and Y, up is more X than Y.
    EXPECT_GT(x, 0.55f);
    // Undoing the turn adds the upward part to X and takes it from Y, so 30 right and 10 up raise
    // X more.
    EXPECT_GT(x, y);
    EXPECT_NEAR(Fake(911).value + Fake(912).value + Fake(913).value + Fake(914).value, 1.0f, 1e-5f);
    // This weight belongs to the corner where X and Y are both 1, so it is their product. It would
    // be 0.25 at the centre and 1 in the corner itself.
    EXPECT_NEAR(Fake(913).value, x * y, 1e-5f);
    // Far to the right: both at their top, never beyond.
    Move(*mixer, at + juce::Point<int>(500, 0));
    // Checked before the release, which is sent at the starting position and not at the far right.
    EXPECT_FLOAT_EQ(Fake(905).value, 1.0f);
    EXPECT_FLOAT_EQ(Fake(906).value, 1.0f);
    Release(*mixer, at);
    for (const uint32_t id : {905u, 906u})
    {
        EXPECT_EQ(Log(id).front(), "begin") << id;
        EXPECT_EQ(Log(id).back(), "end") << id;
    }
    // The weights get no gesture of their own.
    EXPECT_EQ(std::count(Log(911).begin(), Log(911).end(), "begin"), 0);
}

TEST_F(Mixer, PressOutOfReachTakesNothing)
{
    // (0, 1) is the bottom corner of the diamond, while the five points lie on its horizontal
    // middle line.
    Press(*mixer, mixer->ToPixels(0.0f, 1.0f));
    Release(*mixer, mixer->ToPixels(0.0f, 1.0f));
    EXPECT_EQ(mixer->GetSelectedPoint(), -1);
    // The loop covers the weights too, so a press that takes no point must not recompute and send
    // them.
    for (uint32_t id = 901; id <= 914; ++id)
        EXPECT_TRUE(Log(id).empty()) << id;
}

TEST_F(Mixer, OnlyTheLowestHighlightedSegmentShowsTheHighlight)
{
    // Fetches a slot by name and calls it. The any_cast needs the exact type std::function<void()>
    // and throws if the entry holds something else.
    const auto slot = [this](const std::string& name) {
        DeclarativeUI::SSignalSlotEntry entry;
        EXPECT_TRUE(mixer->GetSlot(name, entry)) << name;
        boost::any_cast<std::function<void()>>(entry.value)();
    };
    slot("segment-3-hl");
    slot("segment-2-hl");
    // Segment 3 was lit first and 2 last, but the lower number decides. Both stay marked, which is
    // why 3 shows again once 2 is switched off.
    EXPECT_EQ(mixer->HighlightedSegment(), 2);
    slot("segment-2-no-hl");
    EXPECT_EQ(mixer->HighlightedSegment(), 3);
    const juce::Image image = mixer->createComponentSnapshot(mixer->getLocalBounds(), false, 1.0f);
    // Segment 3 joins (0.5, 0.5) and (0.75, 0.75), segment 1 (0, 0) and (0.25, 0.25).
    const auto third = (mixer->ToPixels(0.5f, 0.5f) + mixer->ToPixels(0.75f, 0.75f)) / 2;
    // Midpoints are sampled to stay clear of the points at the ends, whose own colour could hide
    // that of the segment.
    const auto first = (mixer->ToPixels(0.0f, 0.0f) + mixer->ToPixels(0.25f, 0.25f)) / 2;
    EXPECT_GT(image.getPixelAt(third.x, third.y).getRed(), 150);
    EXPECT_GT(image.getPixelAt(first.x, first.y).getGreen(), 150);
}

TEST(MixerRefusal, MissingPointParameterOrWeightsAreRefused)
{
    MsegTests::MsegFixture fixture;
    // Parameter names count from 0, so id 910 is Y4. The weights after it are removed as well,
    // since they would otherwise move up and fill the gap.
    const std::string noY4 = fixture.WithAttributes(
        "mixer_gui.xml", {{"      <multiple_params param=\"910\"/>\n", ""},
                          {"      <multiple_params param=\"911\"/>\n", ""},
                          {"      <multiple_params param=\"912\"/>\n", ""},
                          {"      <multiple_params param=\"913\"/>\n", ""},
                          {"      <multiple_params param=\"914\"/>\n", ""}});
    EXPECT_FALSE(fixture.ui.Build(noY4));
    EXPECT_NE(fixture.ui.builder.GetLastError().find("unable to find parameter attached to Y4"), std::string::npos)
        << fixture.ui.builder.GetLastError();
    MsegTests::MsegFixture other;
    // With just the last weight gone the five points are complete, so the build gets past them and
    // fails on the weights.
    EXPECT_FALSE(other.ui.Build(other.WithAttributes("mixer_gui.xml", {{"      <multiple_params param=\"914\"/>\n", ""}})));
    EXPECT_NE(other.ui.builder.GetLastError().find("compute-coeff needs"), std::string::npos)
        << other.ui.builder.GetLastError();
}

}  // namespace
