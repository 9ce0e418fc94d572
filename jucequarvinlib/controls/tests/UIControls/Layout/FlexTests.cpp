// Growth rule, animated resize, shares of the flexible box and the
// attribute vocabularies.
#include "UIControls/Layout/Flex.h"

#include "UIControls/ControlsTestSupport.h"

#include "DeclarativeUI/RootViews.h"

#include <gtest/gtest.h>

namespace
{

using namespace ControlsTests;
using namespace Quarvin::JuceQuarvinLib::Controls;

// One row of the growth table: direction and wrap go in as plain numbers, vertical and forward are
// the two flags expected back.
struct GrowthCase
{
    int direction;
    int wrap;
    bool vertical;
    bool forward;
};

class FlexGrowth : public ::testing::TestWithParam<GrowthCase>
{
};

TEST_P(FlexGrowth, FollowsDirectionAndWrap)
{
    const auto& c = GetParam();
    const auto rule = FlexGrowthRule(c.direction, c.wrap);
    EXPECT_EQ(rule.verticalGrowth, c.vertical);
    EXPECT_EQ(rule.forwardOrder, c.forward);
}

// Without wrap, directions 0 and 1 grow horizontally, 2 and 3 vertically, and 1 and 3 run
// backwards. Wrap 1 gives forward order and wrap 2 backward order for each direction. The last two
// rows are outside the known values and fall back to horizontal and forward.
INSTANTIATE_TEST_SUITE_P(Table, FlexGrowth,
                         ::testing::Values(GrowthCase{0, 0, false, true}, GrowthCase{0, 1, true, true},
                                           GrowthCase{0, 2, true, false}, GrowthCase{1, 0, false, false},
                                           GrowthCase{1, 1, false, true}, GrowthCase{1, 2, true, false},
                                           GrowthCase{2, 0, true, true}, GrowthCase{2, 1, false, true},
                                           GrowthCase{2, 2, false, false}, GrowthCase{3, 0, true, false},
                                           GrowthCase{3, 1, false, true}, GrowthCase{3, 2, false, false},
                                           GrowthCase{4, 0, false, true}, GrowthCase{0, -1, false, true}));

// Times in tickMs count from a start at 0. A negative expectedEnd means that the exact end is not
// fixed and must only be at least the target of 200.
struct AnimationCase
{
    const char* name;
    int duration;
    Quarvin::Easing::EasingType easing;
    std::vector<int> tickMs;
    int expectedEnd;
    bool started;
};

class FlexAnimation : public ::testing::TestWithParam<AnimationCase>
{
};

TEST_P(FlexAnimation, EndsAtOrPastTheTargetAndStops)
{
    const auto& c = GetParam();
    SFlexResizeAnimation animation;
    // Start returns false when there is nothing to animate, as with a duration of zero or less. No
    // step may follow then, so the test ends here and expectedEnd is not read for those rows.
    ASSERT_EQ(animation.Start(100, 200, c.duration, 0), c.started);
    if (!c.started)
        return;
    int value = 100;
    std::size_t used = 0;
    for (const int tick : c.tickMs)
    {
        // A curve may finish before the list of ticks does, so the loop stops with the animation
        // and value keeps the last step.
        if (!animation.animating)
            break;
        value = animation.Step(tick, c.easing);
        ++used;
    }
    // Linear ends exactly on the tick that reaches the duration, not before.
    if (c.easing == Quarvin::Easing::Linear)
    {
        // With a duration of 200 the steps at 50, 100 and 150 must leave it running, so all four
        // ticks are used.
        EXPECT_EQ(used, c.tickMs.size());
    }
    EXPECT_FALSE(animation.animating);
    if (c.expectedEnd < 0)
    {
        EXPECT_GE(value, 200);
    }
    else
    {
        EXPECT_EQ(value, c.expectedEnd);
    }
}

// In LateTickStillEndsExactly the second tick comes at 5000, far beyond the duration of 200, and
// the value must still be the target and not a point further along the curve.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlexAnimation,
    ::testing::Values(AnimationCase{"LinearReachesTargetAtDuration", 200, Quarvin::Easing::Linear, {50, 100, 150, 200},
                                    200, true},
                      AnimationCase{"LateTickStillEndsExactly", 200, Quarvin::Easing::OutCubic, {10, 5000}, 200, true},
                      // The elastic curve overshoots: the first step at or past 200 ends it.
                      AnimationCase{"ElasticStopsAtFirstOvershoot", 200, Quarvin::Easing::ElasticEaseOut, {20, 40, 60, 80, 100, 120, 140, 160, 180, 200}, -1,
                                    true},
                      AnimationCase{"ZeroDurationJumps", 0, Quarvin::Easing::Linear, {}, 200, false},
                      AnimationCase{"NegativeDurationJumps", -50, Quarvin::Easing::Linear, {}, 200, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The length goes from 200 down to 100 between 1000 and 1100, so 1050 gives 150. The time 900 lies
// before the start and must keep 150, or the component would jump back towards 200. This also
// covers a shrinking length.
TEST(FlexAnimationTime, ClockGoingBackwardsNeverRegresses)
{
    SFlexResizeAnimation animation;
    ASSERT_TRUE(animation.Start(200, 100, 100, 1000));
    EXPECT_EQ(animation.Step(1050, Quarvin::Easing::Linear), 150);
    EXPECT_EQ(animation.Step(900, Quarvin::Easing::Linear), 150);
    EXPECT_EQ(animation.Step(1100, Quarvin::Easing::Linear), 100);
    EXPECT_FALSE(animation.animating);
}

// The same text is given to four parsers, and -1 means that a parser doesn't know it. The numbers
// belong to each parser alone: flex-start is 0 for justify but 1 for both alignments.
struct VocabularyCase
{
    const char* text;
    int justify;
    int alignContent;
    int alignItems;
    int wrap;
};

class FlexVocabulary : public ::testing::TestWithParam<VocabularyCase>
{
};

TEST_P(FlexVocabulary, MapsTextsToFlexBoxValues)
{
    const auto& c = GetParam();
    EXPECT_EQ(ParseJustifyContent(c.text), c.justify);
    EXPECT_EQ(ParseAlignContent(c.text), c.alignContent);
    EXPECT_EQ(ParseAlignItems(c.text), c.alignItems);
    EXPECT_EQ(ParseFlexWrap(c.text), c.wrap);
}

// Spelling is strict: wrapReverse is accepted and wrap-reverse is not. A text can also be good for
// one property and bad for another, as space-between is for align content and align items.
INSTANTIATE_TEST_SUITE_P(Table, FlexVocabulary,
                         ::testing::Values(VocabularyCase{"flex-start", 0, 1, 1, -1},
                                           VocabularyCase{"space-between", 3, 4, -1, -1},
                                           VocabularyCase{"space-evenly", 5, -1, -1, -1},
                                           VocabularyCase{"stretch", -1, 0, 0, -1},
                                           VocabularyCase{"wrapReverse", -1, -1, -1, 2},
                                           VocabularyCase{"wrap-reverse", -1, -1, -1, -1}));

TEST(FlexBuild, FlexSharesAndAdaptedLength)
{
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build("flex_gui.xml")) << ui.builder.GetLastError();
    auto* row = ui.Find<Flex>("Shares");
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->IsReady());
    const auto* q1 = ui.builder.FindWidget("Quarter1");
    const auto* q2 = ui.builder.FindWidget("Quarter2");
    const auto* half = ui.builder.FindWidget("Half");
    // The row is 400 wide and shared 1 : 1 : 2, which gives 100, 100 and 200.
    EXPECT_EQ(q1->getBounds(), juce::Rectangle<int>(0, 0, 100, 30));
    EXPECT_EQ(q2->getBounds(), juce::Rectangle<int>(100, 0, 100, 30));
    EXPECT_EQ(half->getBounds(), juce::Rectangle<int>(200, 0, 200, 30));
    // On screen: red, green, then blue over the right half.
    {
        juce::Image image(juce::Image::ARGB, 400, 40, true);
        juce::Graphics g(image);
        row->paintEntireComponent(g, true);
        // Each pair of probes lies 5 pixels or so inside the two ends of a child, so a shifted or
        // overlapping child shows the wrong colour. The y of 15 is halfway down the 30 high row.
        const std::vector<std::pair<int, uint32_t>> probes = {
            {5, 0xFFFF0000u}, {95, 0xFFFF0000u}, {105, 0xFF00FF00u}, {195, 0xFF00FF00u}, {205, 0xFF0000FFu},
            {395, 0xFF0000FFu}};
        for (const auto& [x, argb] : probes)
            EXPECT_EQ(image.getPixelAt(x, 15).getARGB(), argb) << x;
    }

    // Hiding a share gives its room to the others; showing it puts it back in place.
    ui.builder.FindWidget("Quarter2")->setVisible(false);
    // Lays out at once, so the bounds can be read on the next line. With shares 1 : 2 left, the
    // border falls at 400 / 3 = 133.3, rounded to 133, and the last child takes the remaining 267.
    row->StopAnimationAndLayout();
    EXPECT_EQ(half->getBounds(), juce::Rectangle<int>(133, 0, 267, 30));
    ui.builder.FindWidget("Quarter2")->setVisible(true);
    row->StopAnimationAndLayout();
    EXPECT_EQ(q2->getBounds(), juce::Rectangle<int>(100, 0, 100, 30));

    // The adapting column ends one pixel below its last child.
    auto* column = ui.Find<Flex>("Column");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->getHeight(), 51);
    std::vector<int> heights;
    SSignalSlotEntry entry;
    ASSERT_TRUE(column->GetSignal("HeightChanged", entry));
    // The entry holds a pointer to the signal, and the cast must name that exact type. The
    // connection is made before the children are hidden, so that the change is heard.
    boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([&](int h) { heights.push_back(h); });
    for (const char* name : {"Top", "Bottom"})
        ui.builder.FindWidget(name)->setVisible(false);
    column->StopAnimationAndLayout();
    // With no visible child only the one extra pixel is left, so the column never becomes 0 high
    // here. The signal must report that same final height.
    EXPECT_EQ(column->getHeight(), 1);
    ASSERT_FALSE(heights.empty());
    EXPECT_EQ(heights.back(), 1);
}

// A turned container that adapts its length turns about its new centre.
TEST(FlexBuild, ARotatedColumnTurnsAboutItsAdaptedCentre)
{
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build("flex_gui.xml")) << ui.builder.GetLastError();
    auto* column = ui.Find<Flex>("Turned");
    ASSERT_NE(column, nullptr);
    // Reads the size at the moment of the call, so after a layout it gives the transform for the
    // new centre and not for the old one.
    const auto turnedAboutCentre = [column] {
        return juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi, column->getWidth() * 0.5f,
                                               column->getHeight() * 0.5f);
    };
    // A turn about the centre leaves the centre where it is. A pivot left over from an earlier
    // height would move it.
    const auto centreStays = [&] {
        const juce::Point<float> centre(column->getWidth() * 0.5f, column->getHeight() * 0.5f);
        const auto moved = centre.transformedBy(column->getTransform());
        return moved.getDistanceFrom(centre.transformedBy(turnedAboutCentre())) < 0.01f;
    };
    EXPECT_EQ(column->getHeight(), 51);
    EXPECT_TRUE(centreStays());
    ui.builder.FindWidget("Turned Bottom")->setVisible(false);
    column->StopAnimationAndLayout();
    ASSERT_EQ(column->getHeight(), 21);
    // The centre stays put at any angle, so a corner is checked too, which also proves the quarter
    // turn. If the pivot stayed at half of 51 instead of half of 21, it would be 15 pixels off and
    // the corner would land about 21 pixels away.
    const auto corner = juce::Point<float>(0.0f, 0.0f).transformedBy(column->getTransform());
    const auto expected = juce::Point<float>(0.0f, 0.0f).transformedBy(turnedAboutCentre());
    EXPECT_LT(corner.getDistanceFrom(expected), 0.01f) << corner.toString() << " " << expected.toString();
}

// A child hidden while the row's panel is hidden is no showing change the
// row hears; when the panel shows, the row lays out without it.
TEST(FlexShowing, ARowLaysOutAgainWhenItStartsShowing)
{
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build("flex_gui.xml")) << ui.builder.GetLastError();
    // In JUCE a component counts as showing only if it and its parents are visible in a window on
    // the desktop. Without this step, making the panel visible would be no showing change for the
    // row.
    ui.root.addToDesktop(0);
    ui.root.setVisible(true);
    auto* panel = ui.builder.FindWidget("Hidden Panel");
    auto* b = ui.builder.FindWidget("Panel B");
    auto* c = ui.builder.FindWidget("Panel C");
    ASSERT_FALSE(panel->isVisible());
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(200, 0, 200, 30));

    b->setVisible(false);
    // The old bounds are still there: hiding the child under a hidden panel has not caused a
    // layout. The next line alone must bring the new one.
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(200, 0, 200, 30));
    panel->setVisible(true);
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(133, 0, 267, 30));
    ui.root.removeFromDesktop();
}

// Under a root view an adapting column animates a change of its content,
// but takes its new length at once while a resolution change rescales the
// interface; a negative margin pulls an item over its neighbour.
TEST(FlexBuild, ARescaleResizesAtOnceAndMarginsMayBeNegative)
{
    // This test needs a ViewComp as its root, so it sets up resources, controls and builder
    // itself; the first two come before BuildUI, which relies on them.
    JuceTestSupport::UseRepoResources();
    Quarvin::JuceQuarvinLib::Controls::RegisterUIControls();
    ViewComp root("View Component");
    FakeBuilder builder(&root);
    ASSERT_TRUE(builder.BuildUI(DataFile("flex_rescale_gui.xml"), "", false)) << builder.GetLastError();
    auto* column = dynamic_cast<Flex*>(builder.FindWidget("Growing Column"));
    ASSERT_NE(column, nullptr);
    ASSERT_TRUE(column->IsReady());
    // Its content fits the length it was given: nothing to animate yet.
    ASSERT_FALSE(column->IsAnimating());
    EXPECT_EQ(column->getHeight(), 100);
    EXPECT_EQ(builder.FindWidget("Pulled Right")->getX(), 80);

    // At half the scale the content is 20 + 30 + 1 high.
    builder.SetResolution("50%");
    // The flag must be down again when SetResolution returns, otherwise later changes of content
    // would also skip their animation.
    EXPECT_FALSE(root.IsResolutionChanging());
    EXPECT_FALSE(column->IsAnimating());
    EXPECT_EQ(column->getHeight(), 51);

    // Outside a rescale the same change of content is animated.
    builder.FindWidget("Growing Bottom")->setVisible(false);
    // Despite its name, this call can leave the column animating: it lays out, finds a new length
    // and starts a fresh animation towards it. No step has run yet, so the height is still 51.
    column->StopAnimationAndLayout();
    EXPECT_TRUE(column->IsAnimating());
    EXPECT_EQ(column->getHeight(), 51);
}

// The message is searched for as a part of the exception's text, so a case can give just the piece
// that matters.
struct RefusalCase
{
    const char* name;
    const char* element;
    const char* message;
};

class FlexRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(FlexRefusal, BadVocabularyIsRefusedNamingTheAttribute)
{
    const auto& c = GetParam();
    JuceTestSupport::XmlFragment xml(c.element);
    SShared shared;
    try
    {
        // Create hands over ownership, so the delete frees the component if no refusal comes,
        // before the failure is recorded. The last argument picks the horizontal or vertical form
        // from the element's name.
        delete Flex::Create(xml.Root(), "F", shared, std::string(xml.Root()->name()) == "flex-horizontal");
        ADD_FAILURE() << "no refusal";
    }
    catch (const ::Quarvin::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

// In a horizontal box vertical-align is the cross axis and must be known to both align parsers;
// space-between is refused as align items doesn't know it. In the second case both texts are bad,
// and the main axis is named. The duration 3000000000 is above 2147483647, the largest 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlexRefusal,
    ::testing::Values(
        RefusalCase{"CrossAxisMustAlsoAlignItems", R"(<flex-horizontal vertical-align="space-between"/>)",
                    "vertical-align: 'space-between' doesn't exist."},
        RefusalCase{"MainAxisReportedFirst", R"(<flex-vertical vertical-align="middle" horizontal-align="bad"/>)",
                    "vertical-align: 'middle' doesn't exist."},
        RefusalCase{"HyphenatedWrapReverse", R"(<flex-horizontal wrap="wrap-reverse"/>)",
                    "wrap: 'wrap-reverse' doesn't exist."},
        RefusalCase{"DurationAboveIntRange", R"(<flex-vertical animation-duration="3000000000"/>)",
                    "animation-duration"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace
{

// The setters work on the component passed in. Direction 2 switches it to vertical growth, while 7
// is out of range and leaves 2 in place without an error. The refused easing 99 leaves the default
// OutQuad, and the untouched duration reads its default of 500.
TEST(FlexAttributes, MapWritesThroughTheSettersAndIgnoresUnknownValues)
{
    Flex flex("F");
    const auto& map = flex.GetAttributesMap();
    EXPECT_EQ(map.GetName(), "flex-horizontal");
    map.At("direction").setter(flex, 2);
    EXPECT_TRUE(flex.IsVerticalGrowth());
    map.At("direction").setter(flex, 7);
    EXPECT_EQ(map.At("direction").getter(flex).To<int>(), 2);
    map.At("easing-type").setter(flex, 99);
    EXPECT_EQ(map.At("easing-type").getter(flex).To<int>(), static_cast<int>(Quarvin::Easing::OutQuad));
    EXPECT_EQ(map.At("animation-duration").getter(flex).To<int>(), 500);
}

}  // namespace
