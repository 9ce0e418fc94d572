// How the features of a composed slider combine: which hook answers first,
// and the set-up, orientation and reference-height rules every pair shares.
#include "UISliders/SliderFactory.h"
#include "UISliders/SliderFeatures.h"
#include "UISliders/TextSlider.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "CException.h"
#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeXml/SShared.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace CompositionRulesTestsLocal
{

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Sliders;
using JuceTestSupport::XmlFragment;
using WidgetTests::MouseAt;

// The same number stands as param='7' in the markup that Build writes, so the two must change
// together; Param() uses it to reach the value behind the slider.
constexpr uint32_t kId = 7;
// Low and high end of the test region, copied as raw float bytes into parameter 9. The press tests
// keep the knob or text slider at 0.5, between the two ends.
constexpr float kRegion[2] = {0.4f, 0.6f};

// GoogleTest makes a new fixture for each test, so values, bindings and the registrar pointer set
// in one test do not reach the next. Sliders are locals of the test bodies and so die before the
// generator and the shared data they were built with.
class CompositionRules : public ::testing::Test
{
protected:
    CompositionRules()
    {
        JuceTestSupport::UseRepoResources();
        shared.generator = &generator;
        // The lookup gives the same answer for any name, so the tests address parameters by number
        // only.
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
        // Value and default differ on purpose: a reset to the default leaves 0.25, while an
        // untouched parameter still reads 0.5.
        Param().value = 0.5f;
        Param().defaultValue = 0.25f;
    }
    // An element of 40 x 200 (attributes and children given), laid out as the builder does.
    std::unique_ptr<ISlider> Build(const std::string& element, const std::string& attributes,
                                   const std::string& children = {}, bool laidOut = true)
    {
        // The fixture holds one fragment at a time. The next Build replaces it, even while a
        // slider from an earlier call is still in use.
        mXml = std::make_unique<XmlFragment>("<" + element + " x='0' y='0' w='40' h='200' param='7' " + attributes +
                                             ">" + children + "</" + element + ">");
        // The slider is owned from here on, so an exception in one of the steps below destroys it
        // as well. The set-up tests count on this when they expect a failed slider to be gone.
        std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "s", nullptr, shared));
        DeclarativeUI::SmartComponent::GetSmartComponentAttribute(mXml->Root(), slider.get(), shared);
        // No parent component lays the slider out, so its size is set here. With laidOut false the
        // next step is skipped, which leaves a slider that has bounds but no reference height.
        slider->setBounds(0, 0, 40, 200);
        if (laidOut)
            slider->UpdateAfterChildrenLoading();
        return slider;
    }
    // Paints without a window into a cleared, transparent image of the slider's own size, so the
    // slider must have its bounds before the call. Pixels that the slider does not paint stay
    // transparent.
    static juce::Image Paint(ISlider& slider)
    {
        juce::Image image(juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        juce::Graphics g(image);
        slider.PaintSmartComponent(g);
        return image;
    }
    // Returns a reference, so a test can both set the value before an action and read what the
    // slider wrote after it.
    WidgetTests::FakeParam& Param() { return generator.params[kId]; }

    WidgetTests::FakeGenerator generator;
    // Holds a plain pointer to the generator above. Members are destroyed in reverse order, so the
    // generator outlives this one.
    SShared shared;
    std::unique_ptr<XmlFragment> mXml;
};

// ---- Set-up ---------------------------------------------------------------------------------------

// Watches the sliders registered for tooltips as a tooltip manager does.
class WatchingRegistrar : public DeclarativeUI::IParamTooltipRegistrar, public DeclarativeUI::ISmartComponentListener
{
public:
    WatchingRegistrar() : ISmartComponentListener("watch") {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void RegisterParamTooltip(DeclarativeUI::SmartComponent* component, DeclarativeUI::IViewControlled*,
                              xml_tools::Node*, SShared&) override
    {
        registered.push_back(component);
        // Listening to the component is what brings the deletion callback below; without it the
        // list would keep pointers to dead sliders.
        component->AddListener(this);
    }
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override
    {
        // The pointer is only compared, not followed, since the component is already on its way
        // out. Each equal entry goes, so even a component registered twice would leave nothing
        // behind.
        std::erase(registered, component);
        ++deleted;
    }
    std::vector<DeclarativeUI::SmartComponent*> registered;
    int deleted = 0;
};

// The order of set-up steps is what matters here: the slider is registered for tooltips first and
// fails later, so the registrar already knows it when the exception comes. Its destruction must
// then reach the registrar through the listener callback.
TEST_F(CompositionRules, SliderWhoseLaterSetUpStepFailsIsDestroyedAndForgotten)
{
    WatchingRegistrar registrar;
    // The registrar is a local declared before any slider is built, so it is still alive when the
    // last of them reports its deletion.
    shared.paramTooltipRegistrar = &registrar;
    // The fader's own attributes are read after the tooltip registration.
    for (const char* element : {"softbar", "softknob", "textslider"})
    {
        SCOPED_TRACE(element);
        // One registrar serves all three elements and its count keeps growing (0, 1, 2 before each
        // round), so the check compares with the count before the build.
        const int before = registrar.deleted;
        EXPECT_THROW(Build(element, "type='fader' fader-shape='oval' fader-size='4'"), Quarvin::CException);
        // Exactly one more deletion proves two things: the slider had been registered before the
        // failure, and it was destroyed once.
        EXPECT_EQ(registrar.deleted, before + 1);
        EXPECT_TRUE(registrar.registered.empty());
    }
    // The same markup without fader-shape builds, so the exception above comes from the shape and
    // not from the fader type or its size.
    ASSERT_NO_THROW(Build("softbar", "type='fader' fader-size='4'"));
}

// Refuses a controller for parameter 8 alone and passes other ids to the fake. The slider's own
// parameter 7 is bound normally, and only the second binding fails.
class NullForOneParam : public WidgetTests::FakeGenerator
{
public:
    DeclarativeUI::IParameterController* CreateParameterController(uint32_t id, DeclarativeUI::SmartComponent* c,
                                                                   DeclarativeUI::IViewControlled* view) override
    {
        return id == 8 ? nullptr : FakeGenerator::CreateParameterController(id, c, view);
    }
};

TEST_F(CompositionRules, EveryBindingHasAControllerOrNothingIsBuilt)
{
    NullForOneParam partial;
    // Replaces the generator that the fixture put into the shared data; it must happen before
    // Build, which creates the bindings.
    shared.generator = &partial;
    try
    {
        Build("softbar", "type='double'", "<multiple_params param='8' title='secondary'/>");
        FAIL() << "built without a controller";
    }
    catch (const Quarvin::CException& error)
    {
        // Only a part of the text is compared, as the exception may carry more around it. The
        // leading "s" is the name that the fixture's Build passes to CreateSlider.
        EXPECT_NE(std::string(error.what()).find("s: no parameter controller for parameter 8"), std::string::npos)
            << error.what();
    }
}

TEST_F(CompositionRules, PressReachesListenersAsTheClick)
{
    // Writes each callback into one list, so the test sees the order across different kinds of
    // event and not just how often each came.
    struct Order : DeclarativeUI::ISmartComponentListener
    {
        void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
        {
            seen.push_back("click");
        }
        void onSmartComponentMouseDown(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
        {
            seen.push_back("down");
        }
        void onSmartComponentMouseUp(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
        {
            seen.push_back("up");
        }
        std::vector<std::string> seen;
    } order;
    auto slider = Build("softknob", "");
    slider->AddListener(&order);
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    // The click is reported at the press, ahead of the mouse-down call. A listener therefore must
    // not take it as a sign that the button was released.
    EXPECT_EQ(order.seen, (std::vector<std::string>{"click", "down"}));
    slider->mouseUp(MouseAt(*slider, {20, 100}));
    // The release adds "up" alone; a second "click" here would make listeners act twice on one
    // press.
    EXPECT_EQ(order.seen, (std::vector<std::string>{"click", "down", "up"}));
    slider->RemoveListener(&order);
}

// ---- MIDI-learn tint ---------------------------------------------------------------------------------

TEST_F(CompositionRules, LearnTintIsThePaintedParametersOwn)
{
    // Both parameters can be learned, so a missing tint later comes from the choice of parameter
    // and not from one that cannot be assigned.
    Param().midiAssignable = true;
    generator.params[8].midiAssignable = true;
    generator.params[8].value = 0.6f;
    auto slider = Build("imageslider", "type='double' image='images/synth/dial.png' image-nb='64'",
                        "<multiple_params param='8' title='secondary'/>");
    // Index 0 is the slider's own parameter and index 1 the first multiple_params child, so
    // parameter 8 is painted from here on.
    slider->SetParamIdxToPaint(1);
    // Taken before learn is switched on for either parameter. The later images are compared with
    // this one, so nothing but the learn state may change in between.
    const juce::Image plain = Paint(*slider);
    // Compares pixel by pixel and stops at the first difference, so even a faint tint counts.
    const auto differs = [&plain](const juce::Image& image) {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y) != plain.getPixelAt(x, y))
                    return true;
        return false;
    };
    // Learn shown on the current binding (the first) alone: the painted one is not tinted.
    slider->OverlayOf(kId)->SetMidiLearnActive(true);
    EXPECT_FALSE(differs(Paint(*slider)));
    slider->OverlayOf(kId)->SetMidiLearnActive(false);
    // Learn on parameter 7 was switched off just before, so a change in the picture can come only
    // from parameter 8.
    slider->OverlayOf(8)->SetMidiLearnActive(true);
    EXPECT_TRUE(differs(Paint(*slider)));
    // The tint is asked for by parameter id: the parameter in learn has a visible colour, the
    // other a fully transparent one, whichever of them is painted.
    EXPECT_NE(slider->LearnTint(8).getAlpha(), 0);
    EXPECT_EQ(slider->LearnTint(kId).getAlpha(), 0);
}

// ---- Reference height -------------------------------------------------------------------------------

TEST_F(CompositionRules, FaderHandleNeedsTheReferenceHeight)
{
    const std::string fader = "type='fader' fader-size='20' fader-color='FFFF0000' enable-hit-test='1'";
    auto slider = Build("softbar", fader);
    // The point comes from the slider that was laid out and is used again for the one that was
    // not. Both have the same size, value and attributes, so only the missing layout step can
    // explain a different answer.
    const auto centre = dynamic_cast<WithFader&>(*slider).HandleBounds().getCentre().toInt();
    EXPECT_TRUE(slider->hitTest(centre.x, centre.y));
    // Same column as the handle but near the top edge: with enable-hit-test the slider answers for
    // its handle and not for its whole area.
    EXPECT_FALSE(slider->hitTest(centre.x, 2));
    EXPECT_EQ(Paint(*slider).getPixelAt(centre.x, centre.y).getARGB(), 0xFFFF0000u);

    // Before the layout stored the reference height: no handle to hit or to see.
    auto early = Build("softbar", fader, {}, false);
    EXPECT_FALSE(early->hitTest(centre.x, centre.y));
    EXPECT_NE(Paint(*early).getPixelAt(centre.x, centre.y).getARGB(), 0xFFFF0000u);

    // A press just off the value jumps there only when no handle stands in the way.
    const juce::Point<float> nearby(static_cast<float>(centre.x), static_cast<float>(centre.y + 5));
    // This press has to come before the one on the other slider, as both edit parameter 7 and the
    // jump below moves it away from 0.5. The point lies 5 pixels under the handle's centre, still
    // on a handle of size 20.
    slider->mouseDown(MouseAt(*slider, nearby));
    slider->mouseUp(MouseAt(*slider, nearby));
    EXPECT_FLOAT_EQ(Param().value, 0.5f) << "pressed on the handle";
    early->mouseDown(MouseAt(*early, nearby));
    early->mouseUp(MouseAt(*early, nearby));
    // Values grow upwards while y grows downwards, hence the 1 - y / 200. With the handle's centre
    // at y = 100 the press is at 105 and gives 1 - 0.525 = 0.475, clearly different from the 0.5
    // of the check before.
    EXPECT_NEAR(Param().value, 1.0f - nearby.y / 200.0f, 1e-4f) << "no handle: the press jumps";
}

// ---- Orientation ------------------------------------------------------------------------------------

struct HiddenCase
{
    const char* name;
    const char* reverse;
    float value;
    // Whether the middle pixel is expected to carry the hiding colour.
    bool hidden;
};

// Joins the fixture with GoogleTest's parameter interface, so the TEST_P body can use both Build
// and GetParam.
class HiddenOnDefault : public CompositionRules, public ::testing::WithParamInterface<HiddenCase>
{
};

TEST_P(HiddenOnDefault, ComparesTheStoredValueWithTheDefault)
{
    // Set before Build and painted without a further update. The default stays at the fixture's
    // 0.25.
    Param().value = GetParam().value;
    auto slider =
        Build("slider", std::string("type='hiddenandvarying' hidding-color='FF123456' reverse='") + GetParam().reverse + "'");
    // The point is the middle of the 40 x 200 slider. The hiding colour is opaque, so where it was
    // painted the pixel has exactly this value.
    EXPECT_EQ(Paint(*slider).getPixelAt(20, 100).getARGB() == 0xFF123456u, GetParam().hidden);
}

// The default is 0.25 and its mirror is 1 - 0.25 = 0.75. If a reversed slider compared the
// mirrored value, the last two cases would swap their results: 0.25 would show and 0.75 would be
// hidden.
INSTANTIATE_TEST_SUITE_P(Cases, HiddenOnDefault,
                         ::testing::Values(HiddenCase{"AtDefault", "0", 0.25f, true},
                                           HiddenCase{"ReversedAtDefault", "1", 0.25f, true},
                                           HiddenCase{"ReversedAtMirror", "1", 0.75f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The value is changed between the two checks without rebuilding the slider or sending it an
// update, so the sensitivity has to follow the parameter's present value.
TEST_F(CompositionRules, BipolarSensitivityMeasuresFromTheDefaultOnAReversedSlider)
{
    for (const char* reverse : {"0", "1"})
    {
        SCOPED_TRACE(reverse);
        auto slider = Build("slider", std::string("type='mapped_sensitivity' bipolar-sensitivity='1' "
                                                  "min-sensitivity='0.001' max-sensitivity='0.011' reverse='") +
                                          reverse + "'");
        // At the default: no distance, the least sensitivity.
        Param().value = 0.25f;
        // If the reversed slider measured from its mirrored value of 0.75, the distance would be
        // 0.5 and the result well above the minimum.
        EXPECT_NEAR(slider->GetDragSensitivity(MouseAt(*slider, {20, 100}), kId), 0.001f, 1e-7f);
        // Halfway from the default to the far end, on either orientation.
        Param().value = 0.625f;
        // From the default 0.25 to the far end 1 the distance is 0.75, and half of it leads to
        // 0.25 + 0.375 = 0.625. Half the way between the two limits is 0.001 + 0.5 * (0.011 -
        // 0.001) = 0.006.
        EXPECT_NEAR(slider->GetDragSensitivity(MouseAt(*slider, {20, 100}), kId), 0.006f, 1e-7f);
    }
}

// ---- Switch ---------------------------------------------------------------------------------------

struct SwitchClickCase
{
    const char* name;
    const char* attributes;
    // What the click must write. The test starts from the other end, 1 - offValue, so the click
    // has something to change.
    float offValue;
};

class SwitchClick : public CompositionRules, public ::testing::WithParamInterface<SwitchClickCase>
{
};

TEST_P(SwitchClick, ClickWithoutMovementWritesTheOffValue)
{
    auto& switched = generator.params[8];
    switched.value = 1.0f - GetParam().offValue;  // on
    auto slider = Build("slider", std::string("type='switch' ") + GetParam().attributes,
                        "<multiple_params param='8' title='Switch'/>");
    // The stored value stays the same; it is sent once more now that the slider exists. The next
    // line stops the test unless the switch shows as on, as the click would otherwise prove
    // nothing.
    generator.Change(8, switched.value);
    ASSERT_EQ(slider->GetValueDisplayState(), 1);
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    // Released at the very point of the press, with no drag between them: this is what makes it a
    // click on the switch and not a change of the slider's value.
    slider->mouseUp(MouseAt(*slider, {20, 100}));
    EXPECT_FLOAT_EQ(switched.value, GetParam().offValue);
    EXPECT_EQ(slider->GetValueDisplayState(), 0);
    // The last thing the parameter heard is the end of the edit, so the click does not leave a
    // gesture open.
    EXPECT_EQ(switched.log.back(), "end");
    switched.views.clear();
}

// The first two cases start at 1 and end at 0, whichever end of the slider the switch sits at.
// With switch-on-state='0' the meaning turns round: the switch is on at 0, and the click writes 1.
INSTANTIATE_TEST_SUITE_P(Cases, SwitchClick,
                         ::testing::Values(SwitchClickCase{"LowEnd", "switch-on-min='1'", 0.0f},
                                           SwitchClickCase{"HighEnd", "switch-on-max='1'", 0.0f},
                                           SwitchClickCase{"HighEndOnAtZero", "switch-on-max='1' switch-on-state='0'",
                                                           1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- First answer wins: sensitivity and drag value ----------------------------------------------------

struct SensitivityCase
{
    const char* name;
    const char* attributes;
    // 0 stands for a continuous parameter; the cases with 5 make it discrete.
    int32_t discreteCount;
    float expected;  // 1000: no feature has an opinion
};

class SensitivityPrecedence : public CompositionRules, public ::testing::WithParamInterface<SensitivityCase>
{
};

TEST_P(SensitivityPrecedence, FirstFeatureWithAnOpinionAnswers)
{
    // Set before Build, so the slider meets the parameter already discrete or continuous.
    Param().discreteCount = GetParam().discreteCount;
    // One set of children serves all cases: parameter 8 for the types with modulation, and for the
    // magnet a single zone that maps 0 to 1 onto itself and so changes no value.
    auto slider = Build("softbar", GetParam().attributes,
                        "<multiple_params param='8' title='mod-amount'/><zone from='0' to='1' val-from='0' val-to='1'/>");
    EXPECT_FLOAT_EQ(slider->GetDragSensitivity(MouseAt(*slider, {20, 100}), kId), GetParam().expected);
}

// On the height of 200 the fader's answer is 0.5 / 200 = 0.0025. The fader gives it only when the
// parameter is discrete and the slider vertical; otherwise the result is 1000. In the last case
// both limits are 0.002, so the answer does not depend on the current value.
INSTANTIATE_TEST_SUITE_P(
    Cases, SensitivityPrecedence,
    ::testing::Values(
        // A fader on a discrete vertical slider: half a step per height.
        SensitivityCase{"FaderDiscrete", "type='fader' fader-size='4'", 5, 0.5f / 200.0f},
        SensitivityCase{"FaderContinuous", "type='fader' fader-size='4'", 0, 1000.0f},
        SensitivityCase{"FaderHorizontal", "type='fader' fader-size='4' horizontal='1'", 5, 1000.0f},
        // Modulation outside assign mode has no opinion: the fader after it answers.
        SensitivityCase{"ModulationThenFader", "type='modfader' fader-size='4'", 5, 0.5f / 200.0f},
        SensitivityCase{"GhostThenFader", "type='ghostfader' fader-size='4'", 5, 0.5f / 200.0f},
        SensitivityCase{"MagnetThenFader", "type='magneticfader' fader-size='4'", 5, 0.5f / 200.0f},
        SensitivityCase{"StepsThenMapped",
                        "type='discretizedmappedsensitivity' min-sensitivity='0.002' max-sensitivity='0.002'", 0,
                        0.002f}),
    [](const auto& info) { return std::string(info.param.name); });

struct DragValueCase
{
    const char* name;
    const char* attributes;
    // Added to a start value of 0.5 in each case.
    float delta;
    // The value after the deciding feature has had its say; without one it is simply start plus
    // delta.
    float reached;
};

class DragValuePrecedence : public CompositionRules, public ::testing::WithParamInterface<DragValueCase>
{
};

TEST_P(DragValuePrecedence, FirstFeatureWithAValueDecides)
{
    // The upper neighbour for the constrained case; with the margin of 0.05 it allows values up to
    // 0.65.
    generator.params[13].value = 0.7f;
    // The zones are the identity except between 0.4 and 0.6, where every position gives 0.5. A
    // magnet thus holds the value in the middle fifth and leaves it alone outside.
    auto slider = Build("softbar", GetParam().attributes,
                        "<multiple_params param='8' title='mod-amount'/>"
                        "<multiple_params param='13' title='constrain-upper'/>"
                        "<zone from='0' to='0.4' val-from='0' val-to='0.4'/><zone from='0.4' to='0.6' val='0.5'/>"
                        "<zone from='0.6' to='1' val-from='0.6' val-to='1'/>");
    slider->UpdateViewFromModel(13);  // the constrainer takes its bound from the neighbour's change
    // The start value is passed in, so each case computes from 0.5 and does not depend on an
    // earlier drag.
    EXPECT_NEAR(slider->ApplyDragDelta(kId, 0.5f, GetParam().delta).value, GetParam().reached, 1e-6f);
}

// With 5 steps the values lie 0.25 apart and with 3 steps 0.5 apart, so 0.5 + 0.1 = 0.6 falls back
// to 0.5 in both. The magnet turns 0.55 into 0.5, but 0.7 is past the flat zone and stays. The
// constrained case asks for 0.8 and stops at 0.7 - 0.05 = 0.65.
INSTANTIATE_TEST_SUITE_P(
    Cases, DragValuePrecedence,
    ::testing::Values(DragValueCase{"NoFeature", "", 0.1f, 0.6f},
                      // Neither the ghost nor the fader moves the value: the steps do.
                      DragValueCase{"GhostFaderSteps", "type='ghostfader' fader-size='4' steps='5'", 0.1f, 0.5f},
                      DragValueCase{"GhostFaderWithoutSteps", "type='ghostfader' fader-size='4'", 0.1f, 0.6f},
                      DragValueCase{"ModulationThenSteps", "type='modulationdiscretized' steps='3'", 0.1f, 0.5f},
                      DragValueCase{"MagnetHolds", "type='magneticfader' fader-size='4'", 0.05f, 0.5f},
                      DragValueCase{"MagnetLeft", "type='magneticfader' fader-size='4'", 0.2f, 0.7f},
                      DragValueCase{"ConstrainedBelowUpper", "type='constrained' constrain-upper-margin='0.05'",
                                    0.3f, 0.65f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- View rules around the hooks -----------------------------------------------------------------

struct CentreCase
{
    const char* name;
    // Text of the features-intercept-center attribute: "1" lets the features have events in the
    // centre too.
    const char* intercept;
    juce::Point<float> pointer;
    bool featureAnswers;  // else the knob's own reset
};

class KnobCentreGate : public CompositionRules, public ::testing::WithParamInterface<CentreCase>
{
};

// While a feature claims the ring (an editable region), the centre edits the
// knob's own parameter: its events skip the features unless they intercept it.
TEST_P(KnobCentreGate, CentreEventsSkipTheFeatures)
{
    // A reference into the generator, so what the feature writes during the double click can be
    // read back through it.
    auto& region = generator.params[9];
    region.isData = true;
    // Eight bytes hold the region: the low end as a float in the first four, the high end in the
    // last four.
    region.data.assign(8, 0);
    std::memcpy(region.data.data(), &kRegion[0], 4);
    std::memcpy(region.data.data() + 4, &kRegion[1], 4);
    // Parameter 10 switches region editing on. Without it no feature would claim the ring, and the
    // gate under test would not come into play.
    generator.params[10].value = 1.0f;
    mXml = std::make_unique<XmlFragment>(
        std::string("<softknob x='0' y='0' w='100' h='100' param='7' type='highlight' center-color='FF202020' "
                    "features-intercept-center='") +
        GetParam().intercept +
        "'><multiple_params param='9' title='highlighted-region'/>"
        "<multiple_params param='10' title='highlight-edit'/></softknob>");
    // Build is not used because it sets 40 x 200, while the points of the cases are meant for a
    // knob of 100 x 100.
    std::unique_ptr<ISlider> knob(CreateSlider(mXml->Root(), "k", nullptr, shared));
    knob->setBounds(0, 0, 100, 100);
    knob->UpdateAfterChildrenLoading();
    // The region was filled straight into the parameter's data, so the knob is told of it by hand
    // before the pointer arrives.
    knob->UpdateViewFromModel(9);
    knob->mouseMove(MouseAt(*knob, GetParam().pointer));
    // The last argument is the click count, 2, as the platform sends it for the second click of a
    // double click.
    knob->mouseDoubleClick(MouseAt(*knob, GetParam().pointer, juce::ModifierKeys::leftButtonModifier, 2));
    const auto moved = ReadRegion(region.data);
    if (GetParam().featureAnswers)
    {
        // The feature took the event: the knob keeps its 0.5, and the region becomes what a double
        // click makes of the value 0.5.
        EXPECT_FLOAT_EQ(Param().value, 0.5f);
        EXPECT_EQ(moved, DoubleClickRegion(0.5f));
    }
    else
    {
        // The knob took the event: its value goes back to the default 0.25, and the region keeps
        // both ends as they were written.
        EXPECT_FLOAT_EQ(Param().value, 0.25f);
        EXPECT_EQ(moved, std::make_pair(kRegion[0], kRegion[1]));
    }
}

// (50, 50) is the exact centre and (50, 12) lies 38 pixels above it, on the ring. The first and
// last case use the same point, so only the intercept attribute decides between them.
INSTANTIATE_TEST_SUITE_P(Cases, KnobCentreGate,
                         ::testing::Values(CentreCase{"CentreResetsTheKnob", "0", {50, 50}, false},
                                           CentreCase{"RingGoesToTheFeature", "0", {50, 12}, true},
                                           CentreCase{"InterceptedCentre", "1", {50, 50}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A text slider arms typed entry on a press that no feature consumed.
TEST_F(CompositionRules, TextSliderArmsEntryOnlyOnAnUnconsumedPress)
{
    for (const bool editable : {true, false})
    {
        SCOPED_TRACE(editable);
        auto& region = generator.params[9];
        region.isData = true;
        region.data.assign(8, 0);
        std::memcpy(region.data.data(), &kRegion[0], 4);
        std::memcpy(region.data.data() + 4, &kRegion[1], 4);
        // The only difference between the two rounds: with 1 the region can be edited and its
        // feature takes the press, with 0 the press passes through to the text slider.
        generator.params[10].value = editable ? 1.0f : 0.0f;
        auto slider = Build("textslider", "type='highlight'",
                            "<multiple_params param='9' title='highlighted-region'/>"
                            "<multiple_params param='10' title='highlight-edit'/>");
        slider->UpdateViewFromModel(9);
        slider->mouseDown(MouseAt(*slider, {20, 100}));
        slider->mouseUp(MouseAt(*slider, {20, 100}));
        // Checked after the release, so an entry that was armed at the press must still be armed
        // by then.
        EXPECT_EQ(dynamic_cast<TextSlider&>(*slider).IsKeyboardArmed(), !editable);
    }
}

// ---- Magnet flags ---------------------------------------------------------------------------------

// The record a magnet keeps of the press: set at the press, "left" for the one
// drag step that first sees the value moved, cleared after; a release changes
// nothing. A magnet that skips at the drag start lets the first step out.
TEST_F(CompositionRules, MagnetRecordsThePressAndTheFirstStepAway)
{
    // The middle zone holds 0.5 for positions from 0.4 to 0.6, and the parameter starts at 0.5, so
    // the press happens inside the magnet.
    auto slider = Build("slider", "type='magnetic' unbounded-drag='0'",
                        "<zone from='0' to='0.4' val-from='0' val-to='0.4'/>"
                        "<zone from='0.4' to='0.6' val='0.5' skip-at-drag-start='1'/>"
                        "<zone from='0.6' to='1' val-from='0.6' val-to='1'/>");
    // A cast to a reference throws when the slider lacks the feature, so a wrong type fails the
    // test here and not at a null pointer later.
    auto& magnet = dynamic_cast<WithMagnetism&>(*slider);
    struct Step
    {
        const char* what;
        int y;  // 10 px up is +0.04
        bool atStart;
        bool left;
    };
    EXPECT_FALSE(magnet.mAtDragStart || magnet.mLeftDragStart);
    // The flags lag one step behind the value. The drag to 90 moves the value but began at the
    // pressed one, so the start flag still holds; the drag to 80 is the first to find it moved and
    // sets "left"; the drag to 70 clears that again.
    for (const Step& step : {Step{"down", 100, true, false}, Step{"drag", 90, true, false},
                             Step{"drag", 80, false, true}, Step{"drag", 70, false, false},
                             Step{"up", 70, false, false}})
    {
        SCOPED_TRACE(std::string(step.what) + " " + std::to_string(step.y));
        const auto event = MouseAt(*slider, {20, static_cast<float>(step.y)});
        if (std::string(step.what) == "down")
            slider->mouseDown(event);
        else if (std::string(step.what) == "drag")
            slider->mouseDrag(event);
        else
            slider->mouseUp(event);
        EXPECT_EQ(magnet.mAtDragStart, step.atStart);
        EXPECT_EQ(magnet.mLeftDragStart, step.left);
        // An ordinary step of 0.04 would reach 0.54 and be held at 0.5. With skip-at-drag-start
        // the step counts from the zone's edge instead: 0.6 + 0.04 = 0.64.
        if (step.y == 90)
            EXPECT_NEAR(Param().value, 0.64f, 1e-5f);  // out of the magnet at the first step
    }
    // The pressed value outlives both the drag and the release.
    EXPECT_FLOAT_EQ(magnet.mMouseDownValue, 0.5f);
}

// The magnet holds the painted parameter: its press record is that one's value.
TEST_F(CompositionRules, MagnetRecordsThePaintedParametersValue)
{
    // Differs from the 0.5 of parameter 7, so the record shows which of the two parameters was
    // read.
    generator.params[8].value = 0.3f;
    auto slider = Build("slider", "type='doublemagnetic' unbounded-drag='0'",
                        "<multiple_params param='8' title='secondary'/>"
                        "<zone from='0' to='1' val-from='0' val-to='1'/>");
    // A shift press edits and paints the secondary parameter.
    slider->mouseDown(MouseAt(*slider, {20, 100},
                              juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)));
    // Stops the test if the shift press did not switch the painted parameter, since the next check
    // would then look at the wrong one.
    ASSERT_EQ(slider->GetParamIdToPaint(), 8u);
    EXPECT_FLOAT_EQ(dynamic_cast<WithMagnetism&>(*slider).mMouseDownValue, 0.3f);
}

// A zone without its own text gives the slider's entry back without
// dropping what an earlier feature added; text sliders pop up only on request.
TEST_F(CompositionRules, MagnetTooltipKeepsEarlierEntriesAndTextSlidersDoNotPopUp)
{
    // The value 0.5 lies in the second zone, which has no tooltip text, so the magnet has to give
    // back the slider's plain entry.
    auto slider = Build("slider", "type='magnetic'",
                        "<zone from='0' to='0.3' val-from='0' val-to='0.3' tooltip='low'/>"
                        "<zone from='0.3' to='1' val-from='0.3' val-to='1'/>");
    std::vector<DeclarativeUI::STooltipEntry> entries(1);
    // Stands for an entry that another feature has already put in the list; its id 99 belongs to
    // no parameter of this slider.
    entries[0].paramId = 99;
    dynamic_cast<WithMagnetism&>(*slider).FillTooltipEntries(entries);
    ASSERT_EQ(entries.size(), 2u);
    // The slider's own entry goes to the front and the earlier one moves back, so callers must not
    // count on an entry keeping its index.
    EXPECT_EQ(entries[0].paramId, kId);
    EXPECT_EQ(entries[1].paramId, 99u);
    EXPECT_TRUE(slider->GetTooltipPopup());
    EXPECT_FALSE(Build("textslider", "")->GetTooltipPopup());

    // The zones speak for the painted parameter: here the secondary one, in the low zone.
    generator.params[8].value = 0.1f;
    auto twin = Build("slider", "type='doublemagnetic'",
                      "<multiple_params param='8' title='secondary'/>"
                      "<zone from='0' to='0.3' val-from='0' val-to='0.3' tooltip='low'/>"
                      "<zone from='0.3' to='1' val-from='0.3' val-to='1'/>");
    twin->SetParamIdxToPaint(1);
    std::vector<DeclarativeUI::STooltipEntry> twinEntries;
    dynamic_cast<WithMagnetism&>(*twin).FillTooltipEntries(twinEntries);
    ASSERT_EQ(twinEntries.size(), 1u);
    EXPECT_EQ(twinEntries[0].paramId, 8u);
    EXPECT_EQ(twinEntries[0].valueText, "low");
}

// ---- Highlight signal ------------------------------------------------------------------------------

TEST_F(CompositionRules, HasHighlightReachesAnIntSlotOnceEachWay)
{
    auto& region = generator.params[9];
    region.isData = true;
    // Eight zero bytes: both ends of the region are 0, so nothing is highlighted at the start.
    region.data.assign(8, 0);
    generator.params[10].value = 1.0f;  // editable
    auto slider = Build("softbar", "type='highlight'",
                        "<multiple_params param='9' title='highlighted-region'/>"
                        "<multiple_params param='10' title='highlight-edit'/>");
    struct Receiver : DeclarativeUI::Slots
    {
        // Registered with a slot that takes an int, so the highlight state arrives as 1 or 0.
        Receiver() { RegisterSlot<void(int)>("Has", DeclarativeUI::e_void_int, [this](int v) { seen.push_back(v); }); }
        std::vector<int> seen;
    } receiver;
    ASSERT_TRUE(DeclarativeUI::SignalConnector(slider.get(), &receiver).Connect("HasHighlight", "Has"));
    dynamic_cast<Highlightable&>(*slider).AddHighlight();
    // The view update follows the edit by hand. If the edit and the update both sent the signal,
    // the list would hold the same number twice.
    slider->UpdateViewFromModel(9);
    dynamic_cast<Highlightable&>(*slider).RemoveHighlight();
    slider->UpdateViewFromModel(9);
    // One entry for the change to highlighted and one for the change back, in that order, with no
    // repeats.
    EXPECT_EQ(receiver.seen, (std::vector<int>{1, 0}));
}

}  // namespace

} // namespace CompositionRulesTestsLocal
