// Discretised drags, mapped sensitivity and the custom reset: their rules as
// tables and their composed sliders driven by mouse events.
#include "UISliders/SliderFactory.h"
#include "UISliders/SliderFeatures.h"
#include "UISliders/SoftKnob.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "CException.h"
#include "DeclarativeXml/SShared.h"
#include "math/mapping/PotardMappingUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace StepFeaturesTestsLocal
{

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Sliders;
using Quarvin::MappingTools::ParseMappingTag;
using JuceTestSupport::XmlFragment;
using WidgetTests::MouseAt;

// One drag step: the display range, the number of grid values in it, the anchor position and the
// movement. The position reached and the anchor are between 0 and 1, whatever the display range
// is.
struct StepCase
{
    const char* name;
    float min;
    float max;
    int32_t steps;
    float value;
    float delta;
    float reached;
    // True when the drag landed on another grid value, from which further movement is then to be
    // measured.
    bool reanchor;
};

class DiscretizedDragCase : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(DiscretizedDragCase, LandsOnTheGrid)
{
    const auto& c = GetParam();
    const auto result = DiscretizedDrag(ParseMappingTag("linear", -1, c.min, c.max), c.steps, c.value, c.delta);
    EXPECT_NEAR(result.value, c.reached, 1e-6f);
    EXPECT_EQ(result.reanchor, c.reanchor);
}

// Five values over 0 to 1 lie 0.25 apart, so 0.5 + 0.1 falls back to 0.5, while 0.5 + 0.125 is
// exactly half-way and rounds up to 0.75. Three values over -1 to 1 lie at positions 0, 0.5 and 1.
// With one step or a range without width there is no grid and the delta is simply added. Without
// movement an off-grid value such as 0.3 is left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiscretizedDragCase,
    ::testing::Values(StepCase{"SmallStepStays", 0.0f, 1.0f, 5, 0.5f, 0.1f, 0.5f, false},
                      StepCase{"HalfStepRoundsUp", 0.0f, 1.0f, 5, 0.5f, 0.125f, 0.75f, true},
                      StepCase{"BipolarGrid", -1.0f, 1.0f, 3, 0.5f, 0.2f, 0.5f, false},
                      StepCase{"BipolarTop", -1.0f, 1.0f, 3, 0.5f, 0.3f, 1.0f, true},
                      StepCase{"OneStepIsPlain", 0.0f, 1.0f, 1, 0.5f, 0.1f, 0.6f, false},
                      StepCase{"NoDelta", 0.0f, 1.0f, 5, 0.3f, 0.0f, 0.3f, false},
                      StepCase{"FlatRangeIsPlain", 2.0f, 2.0f, 5, 0.5f, 0.1f, 0.6f, false},
                      // The step reached (display 50) is compared as a position with the anchor.
                      StepCase{"WideRangeStaysOnItsStep", 0.0f, 100.0f, 5, 0.5f, 0.05f, 0.5f, false},
                      StepCase{"WideRangeNextStep", 0.0f, 100.0f, 5, 0.5f, 0.15f, 0.75f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MappedDragSensitivity, FollowsTheDistanceFromTheDefault)
{
    // The mapping's range is the range of sensitivities: 0.001 per pixel at the default, rising to
    // 0.01 at the ends.
    const auto mapping = ParseMappingTag("linear", -1, 0.001f, 0.01f);
    // The distance is measured relative to the side of the default the value is on. With the
    // default at 0.5 both ends therefore reach the full 0.01. The last argument is the fine mode
    // and multiplies by 0.0625.
    EXPECT_FLOAT_EQ(MappedDragSensitivity(mapping, true, true, 0.5f, 0.5f, false), 0.001f);
    EXPECT_FLOAT_EQ(MappedDragSensitivity(mapping, true, true, 0.5f, 0.0f, false), 0.01f);
    EXPECT_FLOAT_EQ(MappedDragSensitivity(mapping, true, true, 0.5f, 1.0f, false), 0.01f);
    EXPECT_FLOAT_EQ(MappedDragSensitivity(mapping, true, true, 0.5f, 1.0f, true), 0.01f * 0.0625f);
    // A default at the top: no distance above it, not NaN.
    EXPECT_FLOAT_EQ(MappedDragSensitivity(mapping, true, true, 1.0f, 1.0f, false), 0.001f);
    // The mirrored case: value and default are both at the bottom, where the side below has no
    // width. The result is the minimum again.
    EXPECT_FLOAT_EQ(MappedDragSensitivity(mapping, true, true, 0.0f, 0.0f, false), 0.001f);
    EXPECT_FLOAT_EQ(MappedDragSensitivity(mapping, false, true, 0.5f, 1.0f, false), 0.01f);
}

// Fixture for composed sliders. Build() goes from XML text to a finished slider whose parameter 7
// lives in a fake generator, the tests send mouse events to it, and the outcome is read from the
// fake parameters' value and log. The generator, the shared data and the XML are members, so they
// outlive the sliders that the tests hold as locals.
class StepFeatures : public ::testing::Test
{
protected:
    StepFeatures()
    {
        // The shared data holds a plain pointer to the fixture's own generator, so it has to be
        // set before a slider is created from it.
        shared.generator = &generator;
        // Each lookup by name gives the same id, 0xFFFFFFFF; the tests refer to their parameters
        // by number in the XML instead.
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
        // The start value and the default differ on purpose: a reset that does nothing can be told
        // from one that goes to the default.
        Param().value = 0.5f;
        Param().defaultValue = 0.25f;
    }
    // The three calls must stay in this order: create the slider from the element, apply the
    // element's attributes, then let it finish once its content is loaded. Each call replaces the
    // document held in mXml. The name "s" is what the expected error texts contain.
    std::unique_ptr<ISlider> Build(const std::string& attributes)
    {
        mXml = std::make_unique<XmlFragment>("<slider x='0' y='0' w='40' h='200' param='7' unbounded-drag='0' " +
                                             attributes + "/>");
        std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "s", nullptr, shared));
        DeclarativeUI::SmartComponent::GetSmartComponentAttribute(mXml->Root(), slider.get(), shared);
        slider->UpdateAfterChildrenLoading();
        return slider;
    }
    // Builds a slider that is expected to be refused and returns the message without its place.
    // The cut is at the last '(', so the "(s)" at the start of many messages is kept. The slider
    // is dropped at once if no error comes, and the result is then "no error".
    std::string Error(const std::string& attributes)
    {
        try
        {
            Build(attributes);
        }
        catch (const Quarvin::CException& error)
        {
            const std::string text = error.what();
            return text.substr(0, text.rfind('('));
        }
        return "no error";
    }
    // The event carries a click count of 2 and lies in the middle of the 40 by 200 slider.
    void DoubleClick(ISlider& slider, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        slider.mouseDoubleClick(MouseAt(slider, {20, 100}, mods, 2));
    }
    // Must stay the same number as the param='7' that Build() writes into the XML.
    WidgetTests::FakeParam& Param() { return generator.params[7]; }

    WidgetTests::FakeGenerator generator;
    SShared shared;
    std::unique_ptr<XmlFragment> mXml;
};

TEST_F(StepFeatures, DiscretizedDragAccumulatesToTheNextStep)
{
    // Five values lie 0.25 apart, so the drag has to gather 0.125 before the value moves. At 0.004
    // per pixel that is a little more than 31 pixels.
    auto slider = Build("type='discretized' steps='5'");
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    slider->mouseDrag(MouseAt(*slider, {20, 80}));  // +0.08: still 0.5
    EXPECT_FLOAT_EQ(Param().value, 0.5f);
    // Both moves count from the press: 32 px x 0.004 = 0.128. If the first move had restarted the
    // count at the snapped 0.5, the remaining 12 px would give 0.048 and the step would never
    // come.
    slider->mouseDrag(MouseAt(*slider, {20, 68}));  // +0.128: the next step
    EXPECT_FLOAT_EQ(Param().value, 0.75f);
    slider->mouseUp(MouseAt(*slider, {20, 68}));
}

TEST_F(StepFeatures, CustomResetSetsItsValueUnlessSwitchedOffOrCtrl)
{
    // The custom value 0.2 is close to, but not equal to, the parameter's default of 0.25, so the
    // checks show which of the two a double click used.
    auto slider = Build("type='customreset' custom-reset-value='0.2'");
    DoubleClick(*slider);
    EXPECT_FLOAT_EQ(Param().value, 0.2f);
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    // Moved away from 0.2 first, so that a custom reset under ctrl would be noticed.
    Param().value = 0.5f;
    DoubleClick(*slider, ctrl);  // ctrl only rounds to the display precision
    EXPECT_FLOAT_EQ(Param().value, 0.5f);
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(slider->GetSlot("UseCustomReset", entry));
    // The slot is stored as a boost::any, so the cast has to name the exact function type or it
    // throws. Passing 0 switches the custom value off, and the next double click goes to the
    // parameter's default, 0.25.
    boost::any_cast<std::function<void(int)>>(entry.value)(0);
    DoubleClick(*slider);
    EXPECT_FLOAT_EQ(Param().value, 0.25f);

    // A reversed slider takes the custom value in its own direction, so the parameter receives 1 -
    // 0.2 = 0.8.
    auto reversed = Build("type='customreset' custom-reset-value='0.2' reverse='1'");
    DoubleClick(*reversed);
    EXPECT_FLOAT_EQ(Param().value, 0.8f);
    // A value beyond the range from the file lands on its end.
    auto beyond = Build("type='customreset' custom-reset-value='1.7'");
    DoubleClick(*beyond);
    EXPECT_FLOAT_EQ(Param().value, 1.0f);
}

TEST_F(StepFeatures, MappedSensitivityDrivesTheDrag)
{
    // Equal limits make the sensitivity the same at each distance from the default: 50 px x 0.001
    // = 0.05 on top of 0.5, whatever curve lies between the limits.
    auto slider = Build("type='mapped_sensitivity' min-sensitivity='0.001' max-sensitivity='0.001'");
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    slider->mouseDrag(MouseAt(*slider, {20, 50}));
    slider->mouseUp(MouseAt(*slider, {20, 50}));
    EXPECT_NEAR(Param().value, 0.55f, 1e-5f);
    // Zero is refused as well as negative values. The second case shows that the type combined
    // with discretised steps goes through the same check.
    EXPECT_EQ(Error("type='mapped_sensitivity' min-sensitivity='0'"), "(s) WithMappedSensitivity: Invalid min sensitivity");
    EXPECT_EQ(Error("type='discretizedmappedsensitivity' max-sensitivity='-1'"),
              "(s) WithMappedSensitivity: Invalid max sensitivity");
}

TEST_F(StepFeatures, GhostSpansFromTheValueToTheGhostOnABar)
{
    mXml = std::make_unique<XmlFragment>(
        "<softbar x='0' y='0' w='20' h='100' param='7' type='ghostfader' fader-size='4' ghost-color='FF00FF00'/>");
    std::unique_ptr<ISlider> bar(CreateSlider(mXml->Root(), "g", nullptr, shared));
    DeclarativeUI::SmartComponent::GetSmartComponentAttribute(mXml->Root(), bar.get(), shared);
    bar->UpdateAfterChildrenLoading();
    // Paints into a fresh, fully transparent image, so a pixel that nothing was drawn on reads as
    // 0.
    const auto paint = [&bar] {
        juce::Image image(juce::Image::ARGB, 20, 100, true);
        juce::Graphics g(image);
        bar->PaintSmartComponent(g);
        return image;
    };
    EXPECT_EQ(paint().getPixelAt(10, 30).getARGB(), 0u);  // no ghost yet (-1)
    // On a bar 100 px high, the value 0.5 is at y = 50 and the ghost 0.8 at y = 20. The pixel at y
    // = 30 lies between them and takes the ghost colour; y = 10, which is position 0.9, stays
    // empty.
    bar->SetGhostValue(7, 0.8f);
    const auto image = paint();
    EXPECT_EQ(image.getPixelAt(10, 30).getARGB(), 0xFF00FF00u);  // between 0.5 and 0.8
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), 0u);           // above the ghost
    // The attribute can be looked up on this type too, with a default of -1.
    EXPECT_EQ(bar->GetAttributesMap().At("steps").defaultValue.To<int32_t>(), -1);
}

TEST_F(StepFeatures, NotifyOnMouseUpCopiesTheValueOnceAtRelease)
{
    Param().value = 0.2f;
    mXml = std::make_unique<XmlFragment>("<slider x='0' y='0' w='40' h='200' param='7' unbounded-drag='0' "
                                         "type='mouseupnotifier'><multiple_params param='8' title='secondary'/>"
                                         "</slider>");
    // This test skips the attribute pass that Build() makes, so it sets the bounds itself on the
    // next line, with the same size as in the XML.
    std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "n", nullptr, shared));
    slider->setBounds(0, 0, 40, 200);
    auto& notified = generator.params[8];
    notified.value = 0.1f;
    slider->mouseDown(MouseAt(*slider, {20, 150}));
    // 125 px x 0.004 = 0.5, which takes the main parameter from 0.2 to 0.7. The second parameter
    // must still show 0.1 while the button is down.
    slider->mouseDrag(MouseAt(*slider, {20, 25}));  // +0.5
    EXPECT_FLOAT_EQ(notified.value, 0.1f);
    slider->mouseUp(MouseAt(*slider, {20, 25}));
    EXPECT_NEAR(notified.value, 0.7f, 1e-5f);
    EXPECT_EQ(Param().log.back(), "end");
    // A single "end" on the main parameter shows that the copy made at release does not close its
    // gesture a second time.
    EXPECT_EQ(std::count(Param().log.begin(), Param().log.end(), "end"), 1);
    // The copy is a gesture of its own.
    ASSERT_EQ(notified.log.size(), 3u);
    EXPECT_EQ(notified.log.front(), "begin");
    EXPECT_EQ(notified.log.back(), "end");
    // Build() adds no child elements, so the required parameter is absent. The blank at the end of
    // the expected text is part of the message and must be kept.
    EXPECT_EQ(Error("type='mouseupnotifier'"),
              "(s) WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" ");
}

TEST_F(StepFeatures, MouseDownParameterIsOneWhileTheButtonIsDown)
{
    mXml = std::make_unique<XmlFragment>("<slider x='0' y='0' w='40' h='200' param='7' unbounded-drag='0' "
                                         "type='mousedownparam'><multiple_params param='9' title='mouse-down-param'/>"
                                         "</slider>");
    std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "d", nullptr, shared));
    slider->setBounds(0, 0, 40, 200);
    auto& pressed = generator.params[9];
    // The press alone sets parameter 9 to 1, before there is any movement, and the release sets it
    // back to 0.
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    EXPECT_FLOAT_EQ(pressed.value, 1.0f);
    // The main value is still dragged as usual: 25 px x 0.004 = 0.1 on top of 0.5. Its gesture
    // opens and closes around the drag, independently of the extra parameter.
    slider->mouseDrag(MouseAt(*slider, {20, 75}));
    EXPECT_NEAR(Param().value, 0.6f, 1e-5f);
    slider->mouseUp(MouseAt(*slider, {20, 75}));
    EXPECT_FLOAT_EQ(pressed.value, 0.0f);
    EXPECT_EQ(Param().log.front(), "begin");
    EXPECT_EQ(Param().log.back(), "end");
}

TEST_F(StepFeatures, ConstrainedDragStaysBetweenItsNeighbours)
{
    // Written straight into the fake parameters, without Change(), so the slider is not told about
    // them yet.
    generator.params[8].value = 0.7f;
    generator.params[9].value = 0.2f;
    mXml = std::make_unique<XmlFragment>(
        "<slider x='0' y='0' w='40' h='200' param='7' unbounded-drag='0' type='constrained' "
        "constrain-upper-margin='0.1' constrain-lower-margin='0.05'>"
        "<multiple_params param='8' title='constrain-upper'/><multiple_params param='9' title='constrain-lower'/>"
        "</slider>");
    std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "c", nullptr, shared));
    slider->setBounds(0, 0, 40, 200);
    // One complete press, move and release. The next call starts from the value the last one left.
    // Negative pixels drag downwards, and -200 ends at y = 300, below the slider's own 200 px.
    const auto drag = [&](int pixelsUp) {
        slider->mouseDown(MouseAt(*slider, {20, 100}));
        slider->mouseDrag(MouseAt(*slider, {20, 100.0f - static_cast<float>(pixelsUp)}));
        slider->mouseUp(MouseAt(*slider, {20, 100.0f - static_cast<float>(pixelsUp)}));
        return Param().value;
    };
    // Free until the neighbours move, then held between them.
    EXPECT_GT(drag(100), 0.65f);
    // Change() with the same numbers is what makes the limits count. The upper limit is 0.7 - 0.1
    // = 0.6 and the lower one 0.2 + 0.05 = 0.25; the margins keep the value clear of its
    // neighbours.
    generator.Change(8, 0.7f);
    generator.Change(9, 0.2f);
    EXPECT_NEAR(drag(100), 0.6f, 1e-5f);
    EXPECT_NEAR(drag(-200), 0.25f, 1e-5f);
    // The upper neighbour moves down, and the limit follows it for the next drag: 0.5 - 0.1 = 0.4.
    generator.Change(8, 0.5f);
    EXPECT_NEAR(drag(200), 0.4f, 1e-5f);
    EXPECT_EQ(Error("type='constrained'"), "(s) WithParamConstrainer requires at least a multiple-param with title "
                                           "\"constrain-upper\" or \"constrain-lower\"");
}

TEST(VaryingAlpha, GrowsWithTheDistanceFromTheOrigin)
{
    // At the origin 0.5 the alpha is the minimum, 0.5; at both ends of the range it reaches the
    // maximum, 1.0. So the distance counts in either direction, not the value itself.
    EXPECT_FLOAT_EQ(VaryingAlpha(0.5f, 0.5f, 0.5f, 1.0f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(VaryingAlpha(0.0f, 0.5f, 0.5f, 1.0f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(VaryingAlpha(1.0f, 0.5f, 0.5f, 1.0f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(VaryingAlpha(0.5f, 0.5f, 0.2f, 0.2f, 0.0f), 0.2f);  // no range: no NaN
}

TEST_F(StepFeatures, HiddenAtDefaultAndVaryingBackground)
{
    // At its default the slider paints the cover colour over itself, which is what the first image
    // checks for.
    Param().value = 0.25f;  // the default
    auto slider = Build("type='hiddenandvarying' hidding-color='FF123456' bg-color='FF000000'");
    juce::Image image(juce::Image::ARGB, 40, 200, true);
    {
        juce::Graphics g(image);
        slider->PaintSmartComponent(g);
    }
    EXPECT_EQ(image.getPixelAt(20, 100).getARGB(), 0xFF123456u);
    // The slider is entered by hand as a view of the fake parameter before Change() is called,
    // since the background alpha is read back right after each change.
    generator.params[7].views.push_back(slider.get());
    generator.Change(7, 0.5f);
    // The value sits at the origin, so the alpha is the minimum of one half: 0.5 x 255 = 127.5,
    // rounded to 128. At value 0 the distance is greatest and the alpha is 255.
    EXPECT_EQ(juce::Colour(slider->GetBackgroundColour()).getAlpha(), 128);
    generator.Change(7, 0.0f);
    EXPECT_EQ(juce::Colour(slider->GetBackgroundColour()).getAlpha(), 255);
    juce::Image other(juce::Image::ARGB, 40, 200, true);
    {
        juce::Graphics g(other);
        slider->PaintSmartComponent(g);
    }
    // The value is now 0 and no longer the default, so the cover is gone and the painting leaves
    // this pixel untouched.
    EXPECT_EQ(other.getPixelAt(20, 100).getARGB(), 0u);
    // The three attributes are fractions; anything below 0 or above 1 is refused when the slider
    // is built, with a message of its own.
    EXPECT_EQ(Error("type='hiddenandvarying' min-alpha='-0.1'"), "(s) WithVaryingColor: Invalid min alpha");
    EXPECT_EQ(Error("type='hiddenandvarying' max-alpha='1.2'"), "(s) WithVaryingColor: Invalid max alpha");
    EXPECT_EQ(Error("type='hiddenandvarying' alpha-origin='2'"), "(s) WithVaryingColor: Invalid alpha origin");
}

TEST_F(StepFeatures, ShiftPressEditsTheSecondaryParameterThroughoutTheDrag)
{
    // Gives both variants the same slider and second parameter; the argument carries the
    // attributes that differ. It replaces the document in mXml each time it is called.
    const auto build = [this](const std::string& more) {
        mXml = std::make_unique<XmlFragment>("<slider x='0' y='0' w='40' h='200' param='7' unbounded-drag='0' "
                                             "type='double' " + more +
                                             "><multiple_params param='8' title='secondary'/></slider>");
        std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "d", nullptr, shared));
        slider->setBounds(0, 0, 40, 200);
        return slider;
    };
    auto& secondary = generator.params[8];
    secondary.value = 0.2f;
    auto slider = build("");
    const auto shift =
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    // The choice of parameter is made at the press. From here to the release the slider also
    // reports parameter 8 as the one to paint, then returns to 7.
    slider->mouseDown(MouseAt(*slider, {20, 100}, shift));
    EXPECT_EQ(slider->GetParamIdToPaint(), 8u);
    slider->mouseDrag(MouseAt(*slider, {20, 75}));  // shift released: still the secondary
    slider->mouseUp(MouseAt(*slider, {20, 75}));
    // 25 px x 0.004 = 0.1 on top of 0.2, while the main value keeps its 0.5. Both the begin and
    // the end of the gesture belong to parameter 8.
    EXPECT_NEAR(secondary.value, 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(Param().value, 0.5f);
    EXPECT_EQ(slider->GetParamIdToPaint(), 7u);
    EXPECT_EQ(secondary.log.front(), "begin");
    EXPECT_EQ(secondary.log.back(), "end");
    EXPECT_TRUE(Param().log.empty());  // no gesture ended on the main parameter
    std::vector<DeclarativeUI::STooltipEntry> entries;
    slider->GetDisplayedParamInfo(entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].paramId, 8u);

    auto both = build("show-both-params='1' hide-secondary-tooltip='1'");
    both->mouseDown(MouseAt(*both, {20, 100}, shift));
    // When both parameters are shown, a shift press does not change which one is painted.
    EXPECT_EQ(both->GetParamIdToPaint(), 7u);
    both->mouseUp(MouseAt(*both, {20, 100}));
    // The same vector is passed again while it still holds two entries. A size of 1 shows that the
    // call replaces the content rather than adding to it, and that the second entry is hidden.
    both->GetDisplayedParamInfo(entries);
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(Error("type='double'"), "(s) WithSecondaryParam requires a multiple-param with title \"secondary\" ");
}

TEST_F(StepFeatures, SwitchTurnsOnBeyondTheEndAndOffWhenPulledBack)
{
    // Close to the lower end, so that a short drag reaches it and the rest of the movement goes
    // beyond it.
    Param().value = 0.1f;
    mXml = std::make_unique<XmlFragment>("<slider x='0' y='0' w='40' h='200' param='7' unbounded-drag='0' "
                                         "type='switch' tooltip-on='on' tooltip-off='off'>"
                                         "<multiple_params param='8' title='Switch'/></slider>");
    std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "w", nullptr, shared));
    slider->setBounds(0, 0, 40, 200);
    auto& switched = generator.params[8];
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    slider->mouseDrag(MouseAt(*slider, {20, 125}));  // -0.1: the end
    EXPECT_FLOAT_EQ(Param().value, 0.0f);
    // 50 px past the point where the value reached 0 are 0.2 of movement that the value cannot
    // take. That surplus turns the switch on.
    slider->mouseDrag(MouseAt(*slider, {20, 175}));  // 0.2 beyond the end
    EXPECT_FLOAT_EQ(switched.value, 1.0f);
    EXPECT_EQ(slider->GetValueDisplayState(), 1);
    // Moving back by the same 50 px turns the switch off, and the value stays at 0: this movement
    // is spent on the switch and does not lift the value.
    slider->mouseDrag(MouseAt(*slider, {20, 125}));  // pulled back by 0.2
    EXPECT_FLOAT_EQ(switched.value, 0.0f);
    EXPECT_FLOAT_EQ(Param().value, 0.0f);
    slider->mouseUp(MouseAt(*slider, {20, 125}));
    // The switch turned on and off within one drag, yet its log opens with a begin and closes with
    // an end, as the host expects.
    EXPECT_EQ(switched.log.front(), "begin");
    EXPECT_EQ(switched.log.back(), "end");
    std::vector<DeclarativeUI::STooltipEntry> entries;
    slider->GetDisplayedParamInfo(entries);
    ASSERT_FALSE(entries.empty());
    // The last tooltip entry belongs to the switch and shows the text given in tooltip-off, since
    // the switch ended up off.
    EXPECT_EQ(entries.back().valueText, "off");

    // Automation turns it on: the main value goes to the end.
    Param().value = 0.3f;
    generator.params[8].views.push_back(slider.get());
    generator.Change(8, 1.0f);
    EXPECT_FLOAT_EQ(Param().value, 0.0f);
    EXPECT_EQ(slider->GetValueDisplayState(), 1);
    // The switch can sit at one end of the range, not at both. The second message comes from
    // Build() adding no switch parameter.
    EXPECT_EQ(Error("type='switch' switch-on-min='1' switch-on-max='1'"),
              "Can't have both switch-on-min & switch-on-max in Switch Slider s");
    EXPECT_EQ(Error("type='switch'"), "Can't find switch parameter for component s");
}

TEST_F(StepFeatures, WheelStepBeyondTheEndTogglesTheSwitch)
{
    struct Case
    {
        const char* onMin;
        float start;
        float wheel;  // toward the end
    };
    // The two rows mirror each other: the switch at the lower end with the wheel turning down, and
    // at the upper end with the wheel turning up. So switch-on-min='0' is enough to move the
    // switch to the top.
    for (const Case c : {Case{"1", 0.0f, -0.5f}, Case{"0", 1.0f, 0.5f}})
    {
        SCOPED_TRACE(c.onMin);
        Param().value = c.start;
        // The generator is shared by both rounds, so the switch must be put back to off before the
        // second one.
        generator.params[8].value = 0.0f;
        mXml = std::make_unique<XmlFragment>(
            std::string("<slider x='0' y='0' w='40' h='200' param='7' use-wheel='1' unbounded-drag='0' "
                        "type='switch' switch-on-min='") +
            c.onMin + "'><multiple_params param='8' title='Switch'/></slider>");
        std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "w", nullptr, shared));
        slider->setBounds(0, 0, 40, 200);
        // A wheel event arrives with no button held, hence the empty modifiers.
        const auto event = MouseAt(*slider, {20, 100}, juce::ModifierKeys());
        auto& switched = generator.params[8];
        // The value is already at the end, so a single wheel step outwards turns the switch on and
        // leaves the value where it is.
        slider->mouseWheelMove(event, juce::MouseWheelDetails{0.0f, c.wheel, false, false, false});
        EXPECT_FLOAT_EQ(switched.value, 1.0f);
        EXPECT_FLOAT_EQ(Param().value, c.start);
        EXPECT_EQ(slider->GetValueDisplayState(), 1);
        // The value left the end meanwhile: the next step turns the switch off and is consumed.
        Param().value = 0.5f;
        // The step points away from the end, and it is used up by turning the switch off: the
        // value remains at 0.5.
        slider->mouseWheelMove(event, juce::MouseWheelDetails{0.0f, -c.wheel, false, false, false});
        EXPECT_FLOAT_EQ(switched.value, 0.0f);
        EXPECT_FLOAT_EQ(Param().value, 0.5f);
        EXPECT_EQ(slider->GetValueDisplayState(), 0);
        // Off and away from the end: the wheel does not touch the switch.
        slider->mouseWheelMove(event, juce::MouseWheelDetails{0.0f, c.wheel, false, false, false});
        EXPECT_FLOAT_EQ(switched.value, 0.0f);
    }
}

TEST(FeedbackAnalysis, ExtremesPositionsAndMean)
{
    // The arguments are the history, the number of slots it is drawn over, how many of the newest
    // values the mean takes (0 for all of them) and whether to reverse. A history shorter than its
    // slots is placed at the newest end, so one value in four slots is at position 1.
    const auto one = AnalyseFeedback({0.3f}, 4, 0, false);
    EXPECT_FLOAT_EQ(one.min, 0.3f);
    EXPECT_FLOAT_EQ(one.max, 0.3f);
    EXPECT_FLOAT_EQ(one.mean, 0.3f);
    EXPECT_FLOAT_EQ(one.minPos, 1.0f);  // the newest slot
    // The position is (index + 1) / slots: 0.9 at index 1 is at 2 / 4 = 0.5. The value 0.1 occurs
    // at index 0 and index 3, and the later one counts. The mean is (0.5 + 0.1) / 2 = 0.3.
    const auto four = AnalyseFeedback({0.1f, 0.9f, 0.5f, 0.1f}, 4, 2, false);
    EXPECT_FLOAT_EQ(four.min, 0.1f);
    EXPECT_FLOAT_EQ(four.minPos, 1.0f);  // equal extremes: the newest wins
    EXPECT_FLOAT_EQ(four.maxPos, 0.5f);
    EXPECT_FLOAT_EQ(four.mean, 0.3f);  // the newest two
    // Reversing is applied after the extremes are found: min is 1 - 0.1 = 0.9, so it can be the
    // larger of the two. Its position still belongs to the 0.1 at index 0, which is 1 / 2. The
    // mean is 1 - 0.15 = 0.85.
    const auto reversed = AnalyseFeedback({0.1f, 0.2f}, 2, 0, true);
    EXPECT_FLOAT_EQ(reversed.min, 0.9f);
    EXPECT_FLOAT_EQ(reversed.mean, 0.85f);
    EXPECT_FLOAT_EQ(reversed.minPos, 0.5f);
    // An empty history must not divide by its length; the mean is 0.
    const auto empty = AnalyseFeedback({}, 4, 0, false);
    EXPECT_FLOAT_EQ(empty.mean, 0.0f);
}

TEST_F(StepFeatures, FeedbackHistoryFromADataParameter)
{
    auto& data = generator.params[9];
    data.isData = true;
    const auto build = [this](const std::string& more) {
        mXml = std::make_unique<XmlFragment>("<softbar x='0' y='0' w='20' h='100' param='7' type='feedback' " + more +
                                             "><multiple_params param='9' title='feedback'/></softbar>");
        std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "f", nullptr, shared));
        slider->setBounds(0, 0, 20, 100);
        return slider;
    };
    auto slider = build("");
    auto& feedback = dynamic_cast<WithFeedback&>(*slider);
    EXPECT_EQ(feedback.mHistorySize, 8u);  // the whole 8-byte block: 2 floats each time
    const float block[2] = {0.2f, 0.6f};
    // A data parameter holds raw bytes, so the two floats are copied as they lie in memory, 4
    // bytes each. The value handed to Change() below plays no part; the call announces the new
    // bytes.
    data.data.assign(reinterpret_cast<const uint8_t*>(block), reinterpret_cast<const uint8_t*>(block) + 8);
    generator.params[9].views.push_back(slider.get());
    generator.Change(9, 0.0f);
    EXPECT_FLOAT_EQ(feedback.mStats.min, 0.2f);
    EXPECT_FLOAT_EQ(feedback.mStats.max, 0.6f);
    EXPECT_FLOAT_EQ(feedback.mStats.mean, 0.4f);
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(slider->GetSlot("ShowHideFeedback", entry));
    // Passing 0 hides the feedback: the history is emptied and the mean is set to -1, outside the
    // normal range, to mark that there is nothing to show.
    boost::any_cast<std::function<void(int)>>(entry.value)(0);
    EXPECT_TRUE(feedback.mHistory.empty());
    EXPECT_FLOAT_EQ(feedback.mStats.mean, -1.0f);

    EXPECT_EQ(Error("type='feedback' feedback-data-type='int'"), "s: feedback-data-type unknown: int");
    // The history is trimmed to its size only: one beyond the bound would grow for good.
    EXPECT_EQ(Error("type='feedback' feedback-history-size='1000000000000'"),
              "attribute feedback-history-size too big: 1000000000000 (max 1048576)");
    // A float takes 4 bytes, so 6 bytes would end in the middle of the second one.
    EXPECT_EQ(Error("type='feedback' feedback-data-size='6'"),
              "s: feedback-data-size must be a multiple of 4 for float data-type. Got 6 bytes.");
    // Error() cannot be used here, because its slider has no feedback parameter to compare the
    // sizes with. The block of 8 bytes is too short for an offset of 4 and a size of 8. Searching
    // with rfind at position 0 tests that the message starts with the text, whatever follows.
    try
    {
        build("feedback-data-offset='4' feedback-data-size='8'");
        FAIL() << "no error";
    }
    catch (const Quarvin::CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("f: bad data size. Param has size 8, feedback-data-offset is 4, "
                                                  "feedback-data-size is 8(total: 12).",
                                                  0),
                  0u);
    }
}

// On a knob the trace's range repaints the arcs it covered and covers, not
// the whole knob: every pixel its change draws lies within them.
TEST_F(StepFeatures, FeedbackRangeOnAKnobRepaintsOnlyItsArcs)
{
    auto& data = generator.params[9];
    data.isData = true;
    // The block has its size of two floats before the slider is created; the content follows
    // through feed.
    data.data.assign(8, 0);
    mXml = std::make_unique<XmlFragment>("<softknob x='0' y='0' w='100' h='100' param='7' type='feedback' "
                                         "feedback-color='FFFF2020'><multiple_params param='9' title='feedback'/>"
                                         "</softknob>");
    std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "k", nullptr, shared));
    slider->setBounds(0, 0, 100, 100);
    slider->UpdateAfterChildrenLoading();
    // The repaint bounds are a method of the knob class, hence the cast; the assertion stops the
    // test before a null pointer is used.
    auto* knob = dynamic_cast<SoftKnob*>(slider.get());
    ASSERT_NE(knob, nullptr);
    auto& feedback = dynamic_cast<WithFeedback&>(*slider);
    generator.params[9].views.push_back(slider.get());
    const auto feed = [&](float a, float b) {
        const float block[2] = {a, b};
        data.data.assign(reinterpret_cast<const uint8_t*>(block), reinterpret_cast<const uint8_t*>(block) + 8);
        generator.Change(9, 0.0f);
    };
    const auto snapshot = [&] {
        juce::Image image(juce::Image::ARGB, 100, 100, true);
        juce::Graphics g(image);
        slider->paintEntireComponent(g, false);
        return image;
    };
    feed(0.1f, 0.15f);
    // Copied now, because the next feed overwrites the statistics.
    const float was[2] = {feedback.mStats.min, feedback.mStats.max};
    const auto before = snapshot();
    feed(0.12f, 0.3f);
    const float now[2] = {feedback.mStats.min, feedback.mStats.max};
    ASSERT_FLOAT_EQ(now[1], 0.3f);
    const auto after = snapshot();
    // The old arcs have to be erased and the new ones drawn, so the area to repaint is the union
    // of both.
    const auto area = knob->GetArcRepaintBounds(was).getUnion(knob->GetArcRepaintBounds(now));
    EXPECT_LT(area.getWidth() * area.getHeight(), 100 * 100 / 2) << "a small part of the knob";
    int changed = 0;
    // Compares the two pictures pixel by pixel. A changed pixel outside the area would stay stale
    // on screen if just that area were repainted.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (before.getPixelAt(x, y) != after.getPixelAt(x, y))
            {
                ++changed;
                EXPECT_TRUE(area.contains(x, y)) << x << "," << y << " outside " << area.toString();
            }
    // Without at least one changed pixel the loop above would pass without having tested anything.
    EXPECT_GT(changed, 0);
    // The range's ends swapped, as a reversed trace gives them, cover the same.
    const float swapped[2] = {now[1], now[0]};
    EXPECT_EQ(knob->GetArcRepaintBounds(swapped), knob->GetArcRepaintBounds(now));
}

// Packs a region as the parameter stores it: the lower edge in the first 4 bytes and the upper
// edge in the next 4. It uses memcpy because a byte buffer may not simply be accessed as floats.
std::vector<uint8_t> RegionBytes(float min, float max)
{
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &min, 4);
    std::memcpy(bytes.data() + 4, &max, 4);
    return bytes;
}

TEST(HighlightedRegion, RegionRules)
{
    using Region = std::pair<float, float>;
    // The pair (-1, -1) stands for no region. Data that is too short, or holds NaN in one edge,
    // gives it as a whole rather than keeping the usable half.
    EXPECT_EQ(ReadRegion(RegionBytes(0.2f, 0.4f)), Region(0.2f, 0.4f));
    EXPECT_EQ(ReadRegion({1, 2, 3}), Region(-1.0f, -1.0f));  // too short
    EXPECT_EQ(ReadRegion(RegionBytes(NAN, 0.4f)), Region(-1.0f, -1.0f));
    // A new region starts at the value and is 0.25 wide, cut off at 1. It keeps a width of at
    // least 0.05: from 0.97 just 0.03 would remain, so the start moves back to 0.95.
    EXPECT_EQ(DefaultRegion(0.3f), Region(0.3f, 0.55f));
    EXPECT_EQ(DefaultRegion(0.9f), Region(0.9f, 1.0f));
    EXPECT_EQ(DefaultRegion(0.97f), Region(0.95f, 1.0f));
    // The flag picks the edge: false the upper, true the lower. The moved edge pushes the other to
    // keep 0.05 between them, 0.42 - 0.05 = 0.37. Where there is no room left to push, the moved
    // edge itself is held back: 0.03 becomes 0.05, and 0.97 becomes 0.95.
    const auto down = MoveRegionEdge({0.4f, 0.6f}, false, 0.42f);
    EXPECT_NEAR(down.first, 0.37f, 1e-6f);
    EXPECT_FLOAT_EQ(down.second, 0.42f);
    EXPECT_EQ(MoveRegionEdge({0.4f, 0.6f}, false, 0.03f), Region(0.0f, 0.05f));
    EXPECT_EQ(MoveRegionEdge({0.4f, 0.6f}, true, 0.97f), Region(0.95f, 1.0f));
}

TEST_F(StepFeatures, HighlightedRegionEdgeFollowsTheDrag)
{
    auto& region = generator.params[9];
    region.isData = true;
    region.data = RegionBytes(0.4f, 0.6f);
    // Parameter 10 is attached below under the title highlight-edit.
    generator.params[10].value = 1.0f;  // editing allowed
    mXml = std::make_unique<XmlFragment>(
        "<softbar x='0' y='0' w='20' h='250' param='7' type='highlight'>"
        "<multiple_params param='9' title='highlighted-region'/><multiple_params param='10' title='highlight-edit'/>"
        "</softbar>");
    std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "h", nullptr, shared));
    slider->setBounds(0, 0, 20, 250);
    // On 250 px, y = 100 is position 0.6, right on the upper edge, so the press takes hold of that
    // edge.
    slider->mouseDown(MouseAt(*slider, {10, 100}));
    slider->mouseDrag(MouseAt(*slider, {10, 145}));  // 45 px down: the maximum edge to 0.42
    slider->mouseUp(MouseAt(*slider, {10, 145}));
    // The edge moved by 45 x 0.004 = 0.18, from 0.6 to 0.42. That is closer than 0.05 to the lower
    // edge at 0.4, which is therefore pushed to 0.37.
    const auto moved = ReadRegion(region.data);
    EXPECT_NEAR(moved.first, 0.37f, 1e-5f);
    EXPECT_NEAR(moved.second, 0.42f, 1e-5f);
    EXPECT_FLOAT_EQ(Param().value, 0.5f);  // the slider's own value stays
    EXPECT_EQ(region.log.front(), "begin");
    EXPECT_EQ(region.log.back(), "end");
    // A double click near the top puts the region against it.
    Param().value = 0.8f;
    slider->mouseDoubleClick(MouseAt(*slider, {10, 100}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ(ReadRegion(region.data), std::make_pair(0.95f, 1.0f));
    // The click is at the same pixel as before, but the slider's value is different, and the
    // region follows the value: it starts at 0.5 and is 0.25 wide.
    Param().value = 0.5f;
    slider->mouseDoubleClick(MouseAt(*slider, {10, 100}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ(ReadRegion(region.data), std::make_pair(0.5f, 0.75f));
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(slider->GetSlot("RemoveHighlight", entry));
    // This slot takes no argument, so the cast names another function type than the slots called
    // with an int. It writes the pair that stands for no region into the parameter.
    boost::any_cast<std::function<void()>>(entry.value)();
    EXPECT_EQ(ReadRegion(region.data), std::make_pair(-1.0f, -1.0f));
    region.data = {1, 2};
    EXPECT_EQ(Error("type='highlight'"),
              "WithHighlightedRegion: Can't find highlighted-region parameter for component s");
}

}  // namespace

} // namespace StepFeaturesTestsLocal
