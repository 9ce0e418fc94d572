// Composed sliders built from XML through the factory, driven by synthesized
// mouse events on fake parameters, and painted into images.
#include "UISliders/ISlider.h"
#include "UISliders/KnobVariants.h"
#include "UISliders/SliderFactory.h"
#include "UISliders/SliderFeatures.h"
#include "UISliders/SoftBar.h"
#include "UISliders/SoftKnob.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "CException.h"
#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeXml/SShared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Sliders;
using JuceTestSupport::XmlFragment;
using WidgetTests::FakeGenerator;
using WidgetTests::MouseAt;

// Must stay equal to the param='7' written in the elements below.
constexpr uint32_t kId = 7;

class ComposedSlider : public ::testing::Test
{
protected:
    ComposedSlider()
    {
        shared.generator = &generator;
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
        // Value and default differ, so a reset can be told from a gesture that did nothing.
        generator.params[kId].value = 0.5f;
        generator.params[kId].defaultValue = 0.25f;
    }

    std::unique_ptr<ISlider> Build(const std::string& xml, int width = 40, int height = 200)
    {
        // The geometry every component element carries.
        std::string text = xml;
        // Inserts at the first blank, directly after the element name: "<slider param='7'/>"
        // becomes "<slider x='0' y='0' w='40' h='200' param='7'/>". The given text must therefore
        // have a blank after its element name.
        text.insert(text.find(' '), " x='0' y='0' w='" + std::to_string(width) + "' h='" + std::to_string(height) + "'");
        // The fixture holds one fragment at a time. A second Build in the same test frees the
        // nodes of the first, so an earlier slider must not be loaded from them again.
        mXml = std::make_unique<XmlFragment>(text);
        std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "s", nullptr, shared));
        DeclarativeUI::SmartComponent::GetSmartComponentAttribute(mXml->Root(), slider.get(), shared);
        // The bounds are set before UpdateAfterChildrenLoading so that this call already sees the
        // size the test asked for.
        slider->setBounds(0, 0, width, height);
        slider->UpdateAfterChildrenLoading();
        return slider;
    }

    std::string Error(const std::string& xml)
    {
        try
        {
            Build(xml);
        }
        catch (const Quarvin::CException& error)
        {
            const std::string text = error.what();
            // Cuts the message at its last opening parenthesis. The last one matters because a
            // text such as "Attribute (mapping-min) required not defined" has parentheses of its
            // own. Without any parenthesis, rfind gives npos and the whole text is kept.
            return text.substr(0, text.rfind('('));
        }
        // Returned when the slider was built after all, so a case that expects a message fails
        // with a readable difference.
        return "no error";
    }

    WidgetTests::FakeParam& Param() { return generator.params[kId]; }

    static void CallIntSlot(ISlider& slider, const std::string& name, int value)
    {
        DeclarativeUI::SSignalSlotEntry entry;
        // An ASSERT returns only from the function it stands in, which must therefore return void.
        // After a missing slot the calling test goes on.
        ASSERT_TRUE(slider.GetSlot(name, entry)) << name;
        // any_cast needs the exact stored type and throws for a slot with another signature, so
        // this helper serves only slots that take one int.
        boost::any_cast<std::function<void(int)>>(entry.value)(value);
    }

    FakeGenerator generator;
    SShared shared;
    std::unique_ptr<XmlFragment> mXml;
};

// ---- Every built view with no feature and with a fader ----------------------------------------

struct MemberCase
{
    const char* element;
    const char* type;
    const char* extra;  // what the view itself requires
};

class ComposedMember : public ComposedSlider, public ::testing::WithParamInterface<MemberCase>
{
protected:
    std::unique_ptr<ISlider> BuildMember(const std::string& more = {})
    {
        JuceTestSupport::UseRepoResources();
        const auto& c = GetParam();
        // The plain members get the fader attributes too. That lets the map test show that only
        // the fader type knows them, and that a plain slider still builds when they are present.
        return Build(std::string("<") + c.element + " param='7' unbounded-drag='0' type='" + c.type + "' " + c.extra +
                     " fader-size='10' fader-color='FFFFFFFF' " + more + "/>");
    }
};

TEST_P(ComposedMember, MapIsTheViewsWithTheReadOnlyType)
{
    auto slider = BuildMember();
    const auto& map = slider->GetAttributesMap();
    EXPECT_EQ(map.GetName(), GetParam().element);
    const auto& type = map.At("type");
    EXPECT_EQ(type.getter(*slider).To<std::string>(), GetParam().type);
    type.setter(*slider, DeclarativeUI::AttributeValue(std::string("ghost")));
    EXPECT_EQ(type.getter(*slider).To<std::string>(), GetParam().type);
    // True on both sides for the fader type and false on both sides for the empty one.
    EXPECT_EQ(map.Contains("fader-size"), std::string(GetParam().type) == "fader");
    // No feature hook answers: the slider's own sensitivity and value + delta.
    EXPECT_FLOAT_EQ(slider->GetDragSensitivity(MouseAt(*slider, {20, 20}), kId), 1000.0f);
    // The two numbers simply add up to 0.75, with no snapping or remapping on the way.
    const auto reached = slider->ApplyDragDelta(kId, 0.25f, 0.5f);
    EXPECT_FLOAT_EQ(reached.value, 0.75f);
    EXPECT_FALSE(reached.reanchor);
}

TEST_P(ComposedMember, DragIsOneGestureThatMovesTheValue)
{
    auto slider = BuildMember();
    // A press on a fader's handle (centred at 0.5) keeps the value; 25 px up of 250.
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    // The drag covers 25 / 250 = 0.1 of the range, which takes the value from 0.5 to 0.6.
    slider->mouseDrag(MouseAt(*slider, {20, 75}));
    slider->mouseUp(MouseAt(*slider, {20, 75}));
    // A begin, at least one change and an end. It is an ASSERT because front() and back() below
    // need a log that is not empty.
    ASSERT_GE(Param().log.size(), 3u);
    EXPECT_EQ(Param().log.front(), "begin");
    EXPECT_EQ(Param().log.back(), "end");
    EXPECT_EQ(std::count(Param().log.begin(), Param().log.end(), "begin"), 1);
    EXPECT_NEAR(Param().value, 0.6f, 1e-5f);
}

TEST_P(ComposedMember, DoubleClickResetsToTheDefault)
{
    auto slider = BuildMember();
    slider->mouseDoubleClick(MouseAt(*slider, {20, 100}, juce::ModifierKeys::leftButtonModifier, 2));
    // The default set in the fixture; the value before was 0.5, so an ignored double click would
    // fail.
    EXPECT_FLOAT_EQ(Param().value, 0.25f);
}

std::vector<MemberCase> EveryViewPlainAndFader()
{
    const std::vector<std::pair<const char*, const char*>> views = {
        {"slider", ""},
        {"softbar", ""},
        {"softknob", ""},
        {"softimageknob", "center-image='images/synth/dial1.png'"},
        {"slidingknob", ""},
        {"imageslider", "image='images/synth/dial.png' image-nb='64'"},
        {"textslider", ""},
        {"imagetextslider", "image='images/synth/dial.png'"},
    };
    std::vector<MemberCase> cases;
    // Two types for each of the eight views, 16 cases in all. The cases keep bare pointers, which
    // is fine because they point to string literals.
    for (const auto& [element, extra] : views)
        for (const char* type : {"", "fader"})
            cases.push_back({element, type, extra});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Views, ComposedMember, ::testing::ValuesIn(EveryViewPlainAndFader()), [](const auto& info) {
    // The first character of an empty type is the terminating zero, so this tests for emptiness
    // without building a string.
    return std::string(info.param.element) + (info.param.type[0] ? "_fader" : "_plain");
});

// ---- Factory entry -------------------------------------------------------------------------------

TEST_F(ComposedSlider, SliderElementTakesItsViewAndRecordsThePair)
{
    shared.recordUsedNames = true;
    auto slider = Build("<slider param='7' view='softbar' type='fader' fader-size='4'/>");
    EXPECT_NE(dynamic_cast<SoftBar*>(slider.get()), nullptr);
    EXPECT_NE(dynamic_cast<WithFader*>(slider.get()), nullptr);
    // The recorded name puts the type before the view, and the shared base is recorded beside it.
    EXPECT_EQ(shared.usedNames, (std::set<std::string>{"ISlider", "fader_softbar"}));
    // "view" is read only on "slider"; "type" may come from a style and a constant.
    shared.usedNames.clear();
    // The constant resolves to "slider", a type that builds the view without a feature. The
    // recorded pair then holds the resolved word, not the name of the constant.
    shared.stringConstants["KIND"] = "slider";
    auto bar = Build("<softbar param='7' view='softknob' type='KIND'/>");
    EXPECT_NE(dynamic_cast<SoftBar*>(bar.get()), nullptr);
    EXPECT_EQ(dynamic_cast<WithFader*>(bar.get()), nullptr);
    EXPECT_EQ(shared.usedNames, (std::set<std::string>{"ISlider", "slider_softbar"}));
}

struct ErrorCase
{
    const char* name;
    const char* xml;
    const char* message;
};

class SliderFactoryError : public ComposedSlider, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(SliderFactoryError, NamesWhatWasAskedFor)
{
    shared.recordUsedNames = true;
    EXPECT_EQ(Error(GetParam().xml), GetParam().message);
    // No case may leave a name behind: a pair counts as used only when its slider could be built.
    EXPECT_TRUE(shared.usedNames.empty());
}

// The texts are compared whole, up to the cut made in Error, so quotes, blanks and wording belong
// to the expectation. 'Fader', 'fader ' and ' fader' are all unknown, as types are matched
// exactly. An unknown view gives a different message depending on whether a type was asked for as
// well.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderFactoryError,
    ::testing::Values(
        ErrorCase{"UnknownView", "<slider param='7' view='knob'/>", "ISlider: view unknown:'knob'"},
        ErrorCase{"UnknownViewWithType", "<slider param='7' view='knob' type='fader'/>",
                  "ISlider: slider unknown. view:'knob', type='fader'"},
        ErrorCase{"TypeCase", "<softbar param='7' type='Fader'/>", "ISlider: slider unknown. view:'softbar', type='Fader'"},
        ErrorCase{"TypeBlank", "<softbar param='7' type='fader '/>",
                  "ISlider: slider unknown. view:'softbar', type='fader '"},
        ErrorCase{"TypeLeadingBlank", "<softknob param='7' type=' fader'/>",
                  "ISlider: slider unknown. view:'softknob', type=' fader'"},
        ErrorCase{"FaderWithoutSize", "<softbar param='7' type='fader'/>", "Fader s needs a fader-image or a fader-size"},
        ErrorCase{"FaderShape", "<softbar param='7' type='fader' fader-size='3' fader-shape='oval'/>",
                  "s: Fader shape oval doesn't exists."},
        ErrorCase{"GlowAndShadow",
                  "<softbar param='7' type='fader' fader-size='3' fader-glow-size='4' fader-inner-shadow-radius='2'/>",
                  "s: fader-glow and fader-inner-shadow-radius are exclusive."},
        ErrorCase{"MappingAlone", "<slider param='7' mapping='linear'/>",
                  "Attribute (mapping-min) required not defined"},
        ErrorCase{"MappingMinAlone", "<slider param='7' mapping-min='0'/>",
                  "Attribute (mapping-max) required not defined"},
        ErrorCase{"MappingMaxBeyondFloat", "<slider param='7' mapping-min='0' mapping-max='1e999'/>",
                  "mapping-max: not a finite number '1e999'"},
        ErrorCase{"MappingMinNotANumber", "<slider param='7' mapping-min='nan' mapping-max='1'/>",
                  "mapping-min: not a finite number 'nan'"},
        ErrorCase{"ReleaseCase", "<slider param='7' drag-release-pos='Value'/>",
                  "slider: unknown drag-release-pos : 'Value'"},
        ErrorCase{"BarInnerAndMargin", "<softbar param='7' inner-width='4' margin-width='2'/>",
                  "Can't have both inner-width and margin-width for slider s"},
        ErrorCase{"ImageKnobWithoutImages", "<softimageknob param='7'/>",
                  "Can't find center-hover-image  for component s"},
        ErrorCase{"BipolarSlidingKnob", "<slidingknob param='7' bipolar='1'/>", "s: SlidingKnob can't be bipolar."},
        ErrorCase{"BarMarginWithoutBar", "<softbar param='7' feature-bar-margin='2'/>",
                  "Can't have feature-bar-margin if feature-bar-thickness is zero (no feature bar) for slider s"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SliderViewNames, ExactNamesOnly)
{
    for (const char* name : {"slider", "softbar", "softknob", "softimageknob", "slidingknob", "imageslider",
                             "textslider", "imagetextslider"})
        EXPECT_TRUE(IsSliderViewName(name)) << name;
    // These differ from a valid name by case, by a missing word or by being empty, so neither a
    // case-blind nor a prefix match would pass.
    for (const char* name : {"Slider", "knob", "imagetext", ""})
        EXPECT_FALSE(IsSliderViewName(name)) << name;
}

// ---- Shared attributes ---------------------------------------------------------------------------

TEST_F(ComposedSlider, SharedAttributesAndTheirDefaults)
{
    auto plain = Build("<slider param='7' sensitivity='0.008' mapping-precision='2'/>");
    EXPECT_EQ(plain->mDragDirection, ISliderAttribute::kVertical);
    EXPECT_FLOAT_EQ(plain->mFineSensitivity, 0.0005f);
    EXPECT_EQ(plain->mMapping.mPrecision, 2);
    // Only mapping-precision was given, and the fine-tune precision follows it.
    EXPECT_EQ(plain->mMapping.mPrecisionFinetune, 2);
    auto horizontal = Build("<slider param='7' horizontal='1' mapping='linear' mapping-min='-12' mapping-max='12'/>");
    EXPECT_TRUE(horizontal->IsHorizontal());
    // Naming a mapping together with both of its bounds gives the slider a mapping of its own; the
    // error cases above show that leaving out a bound is refused.
    EXPECT_TRUE(horizontal->mHasOwnMapping);
    EXPECT_FLOAT_EQ(horizontal->mMapping.mMin, -12.0f);
}

// The bounds are read as atof reads them: the leading number, 0 without one,
// whatever the locale; constants and arithmetic are not evaluated.
struct BoundCase
{
    const char* name;
    const char* text;
    float min;
};

class SliderMappingBound : public ComposedSlider, public ::testing::WithParamInterface<BoundCase>
{
};

TEST_P(SliderMappingBound, ReadsTheLeadingNumber)
{
    // Only the lower bound varies, and the fixed upper bound shows that reading it is not
    // disturbed by what stands in the other. Texts for values that are not finite, such as 'nan'
    // or '1e999', are refused instead, as the error cases show.
    auto slider = Build(std::string("<slider param='7' mapping-min='") + GetParam().text + "' mapping-max='100'/>");
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->mMapping.mMin, GetParam().min);
    EXPECT_FLOAT_EQ(slider->mMapping.mMax, 100.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderMappingBound,
                         ::testing::Values(BoundCase{"Decimal", " -12.5", -12.5f},
                                           BoundCase{"Exponent", "1e1", 10.0f},
                                           BoundCase{"Arithmetic", "2*3", 2.0f},
                                           BoundCase{"TrailingText", "4dB", 4.0f},
                                           BoundCase{"Comma", "1,5", 1.0f},
                                           BoundCase{"NoNumber", "LOW", 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComposedSlider, TooltipTemplateAndDiscreteOffset)
{
    Param().discreteCount = 4;
    Param().value = 1.0f;
    auto slider = Build("<slider param='7' discrete-value-offset='1' show-standard-tooltip='[@] @'/>");
    // With four steps the value 1.0 is the last index, 3, and the offset of 1 turns it into "4".
    EXPECT_EQ(slider->GetParamValueText(kId), "4");
    std::vector<DeclarativeUI::STooltipEntry> entries;
    slider->GetDisplayedParamInfo(entries);
    ASSERT_EQ(entries.size(), 1u);
    // Only the first @ of the template is replaced by the value; the second stays as it is.
    EXPECT_EQ(entries[0].valueText, "[4] @");
    auto silent = Build("<slider param='7' slider-tooltip='0'/>");
    // The vector still holds the entry from above, so a silent slider has to empty the list and
    // not merely add nothing.
    silent->GetDisplayedParamInfo(entries);
    EXPECT_TRUE(entries.empty());
}

TEST_F(ComposedSlider, ReversedSliderResetsToTheDefaultNotItsMirror)
{
    auto slider = Build("<slider param='7' reverse='1' automatic-reset-ms='5' unbounded-drag='0'/>");
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    // 50 px up at 0.004 per pixel is 0.2, which the reversed slider takes off 0.5.
    slider->mouseDrag(MouseAt(*slider, {20, 50}));
    slider->mouseUp(MouseAt(*slider, {20, 50}));
    EXPECT_NEAR(Param().value, 0.3f, 1e-5f);  // reversed: up lowers the parameter
    // The reset arrives through the message loop, so messages are pumped for up to two seconds.
    // The target is the default 0.25; a reset that also went through the reversal would end at
    // 0.75.
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return Param().value == 0.25f; }, 2000));
}

TEST_F(ComposedSlider, ValueWrapAndUnboundedReanchor)
{
    Param().value = 0.9f;
    auto wrapping = Build("<slider param='7' value-wrap='1' unbounded-drag='0'/>");
    wrapping->mouseDown(MouseAt(*wrapping, {20, 100}));
    wrapping->mouseDrag(MouseAt(*wrapping, {20, 50}));  // +0.2
    wrapping->mouseUp(MouseAt(*wrapping, {20, 50}));
    // 0.9 + 0.2 = 1.1 passes the top and comes out at 0.1, where a slider without wrapping would
    // stop at 1.
    EXPECT_NEAR(Param().value, 0.1f, 1e-5f);

    Param().value = 0.9f;
    auto unbounded = Build("<slider param='7'/>");
    unbounded->SetUnboundedDrag(true);
    unbounded->mouseDown(MouseAt(*unbounded, {20, 150}));
    // 100 px ask for 0.9 + 0.4 = 1.3, which is limited to 1.
    unbounded->mouseDrag(MouseAt(*unbounded, {20, 50}));  // 100 px past the top
    EXPECT_FLOAT_EQ(Param().value, 1.0f);
    // 25 px back take 0.1 off the reached value of 1. Had the drag kept its first anchor, the sum
    // would be 1.3 - 0.1 = 1.2, and the slider would still stand at 1.
    unbounded->mouseDrag(MouseAt(*unbounded, {20, 75}));  // back down acts at once
    EXPECT_NEAR(Param().value, 0.9f, 1e-5f);
    unbounded->mouseUp(MouseAt(*unbounded, {20, 75}));
}

TEST_F(ComposedSlider, SlotsOfTheBase)
{
    auto slider = Build("<slider param='7' use-wheel='1'/>");
    // The slot's argument means "disable", so it is the opposite of the flag it sets.
    CallIntSlot(*slider, "DisableWheel", 1);
    EXPECT_FALSE(slider->mUseWheel);
    CallIntSlot(*slider, "DisableWheel", 0);
    EXPECT_TRUE(slider->mUseWheel);
    CallIntSlot(*slider, "Reverse", 1);
    EXPECT_TRUE(slider->mReverse);
    // A painted index past the list shows the default controller's value.
    CallIntSlot(*slider, "SetParamIdxToPaint", 3);
    EXPECT_FLOAT_EQ(slider->GetDisplayedValue(), 0.5f);
    CallIntSlot(*slider, "SetParamIdxToPaint", 0);
    CallIntSlot(*slider, "SetParamIdxToPaint", -1);  // invalid too, not index 0
    // Converted to std::size_t, -1 becomes the largest index, which is past any list just like the
    // 3 above. The index is stored as it came, not corrected.
    EXPECT_EQ(slider->GetParamIdxToPaint(), static_cast<std::size_t>(-1));
}

TEST_F(ComposedSlider, RegistersForParameterTooltipsWhileBuiltAndPopsUpByDefault)
{
    // Stands in for the registrar and only notes who registered. It is declared before the slider,
    // so it is destroyed after it, and the pointer kept in shared stays valid while the slider
    // lives.
    struct Recorder : DeclarativeUI::IParamTooltipRegistrar
    {
        void RegisterParamTooltip(DeclarativeUI::SmartComponent* component, DeclarativeUI::IViewControlled*,
                                  xml_tools::Node*, SShared&) override
        {
            registered.push_back(component);
        }
        std::vector<DeclarativeUI::SmartComponent*> registered;
    } recorder;
    shared.paramTooltipRegistrar = &recorder;
    auto slider = Build("<softknob param='7' type='fader' fader-size='10'/>");
    // Exactly one registration, even though the fader feature is part of the same object.
    ASSERT_EQ(recorder.registered.size(), 1u);
    EXPECT_EQ(recorder.registered.front(), slider.get());
    EXPECT_TRUE(slider->GetTooltipPopup());
}

TEST_F(ComposedSlider, SliderMovedInItsParentKeepsItsPlaceOnRelayout)
{
    auto slider = Build("<slider param='7' move-in-parent='1'/>", 40, 20);
    DeclarativeUI::SmartComponent parent("p");
    parent.setBounds(0, 0, 100, 200);
    // The unique_ptr gives the slider up before it is handed to the parent, so leaving the test
    // does not delete it through this pointer.
    auto* moving = slider.release();
    parent.AddRelativeChild(moving);
    Param().value = 0.25f;
    moving->UpdateViewFromModel(kId);
    EXPECT_EQ(moving->getY(), 135);  // (200 - 20) x (1 - 0.25)
    // The move must be written back to the parent's list as well: 135 / 200 = 0.675.
    EXPECT_DOUBLE_EQ(parent.GetRelativeChildren().front().relativeY, 0.675);
    // The layout places children from their relative positions. If the slider had moved only its
    // own bounds, this call would put it back where it started.
    parent.UpdateLayout();
    EXPECT_EQ(moving->getY(), 135);
}

TEST_F(ComposedSlider, InspectedSliderLeavesShiftDragsToTheInspector)
{
    auto slider = Build("<slider param='7' unbounded-drag='0'/>");
    slider->SetDebugInspection(true);
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    slider->mouseDown(MouseAt(*slider, {20, 100}, shift));
    slider->mouseDrag(MouseAt(*slider, {20, 50}, shift));
    slider->mouseUp(MouseAt(*slider, {20, 50}, shift));
    // The whole shift drag was left to the inspector, so the value did not move at all.
    EXPECT_FLOAT_EQ(Param().value, 0.5f);
    slider->SetDebugInspection(false);
    slider->mouseDown(MouseAt(*slider, {20, 100}, shift));
    slider->mouseDrag(MouseAt(*slider, {20, 50}, shift));
    slider->mouseUp(MouseAt(*slider, {20, 50}, shift));
    // Only the direction is checked here, so the test does not depend on the step that a drag with
    // shift uses.
    EXPECT_GT(Param().value, 0.5f);
}

TEST_F(ComposedSlider, WheelMovesTwentyPixelsPerUnitAfterAnAnchoringEvent)
{
    auto slider = Build("<slider param='7' use-wheel='1' unbounded-drag='0'/>");
    // Empty modifiers, because a wheel event comes without a pressed button.
    const auto event = MouseAt(*slider, {20, 100}, juce::ModifierKeys());
    // The fields are the deltas in x and y, then the reversed, smooth and inertial flags. A delta
    // of 0.5 at 20 px per unit counts as 10 px.
    juce::MouseWheelDetails wheel{0.0f, 0.5f, false, false, false};
    slider->mouseEnter(event);
    slider->mouseWheelMove(event, wheel);
    EXPECT_FLOAT_EQ(Param().value, 0.5f);  // the first event only anchors
    slider->mouseWheelMove(event, wheel);
    EXPECT_NEAR(Param().value, 0.54f, 1e-5f);  // 10 px of 0.004
    // Marks the event as the momentum that follows after the fingers have left a trackpad; such
    // events must not move the value.
    wheel.isInertial = true;
    slider->mouseWheelMove(event, wheel);
    EXPECT_NEAR(Param().value, 0.54f, 1e-5f);
}

TEST_F(ComposedSlider, DiscreteWheelStepsOneValue)
{
    Param().discreteCount = 5;
    Param().value = 0.5f;
    auto slider = Build("<slider param='7' use-wheel='1' discrete-wheel='1'/>");
    const auto event = MouseAt(*slider, {20, 100}, juce::ModifierKeys());
    // Five values lie at 0, 0.25, 0.5, 0.75 and 1. The sign alone picks the direction, so a small
    // delta of -0.1 still goes one full value down, and here the first event acts without an
    // anchoring one.
    slider->mouseWheelMove(event, juce::MouseWheelDetails{0.0f, -0.1f, false, false, false});
    EXPECT_FLOAT_EQ(Param().value, 0.25f);
    auto still = Build("<slider param='7'/>");
    still->mouseWheelMove(event, juce::MouseWheelDetails{0.0f, 1.0f, false, false, false});
    EXPECT_FLOAT_EQ(Param().value, 0.25f);  // the wheel is off by default
}

TEST_F(ComposedSlider, HoverFadesInOnEnterAndOutOnExit)
{
    auto slider = Build("<slider param='7' hover-animation='1'/>");
    slider->mouseEnter(MouseAt(*slider, {20, 100}));
    // Compared with ==, so the fade has to land exactly on its end value and not just come close
    // to it.
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return slider->GetHoverAmount() == 1.0f; }, 2000));
    slider->mouseExit(MouseAt(*slider, {20, 100}));
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return slider->GetHoverAmount() == 0.0f; }, 2000));
}

TEST_F(ComposedSlider, TooltipMarksTheParameterBeingEdited)
{
    auto slider = Build("<slider param='7' unbounded-drag='0'/>");
    std::vector<DeclarativeUI::STooltipEntry> entries;
    slider->GetDisplayedParamInfo(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries[0].flag);  // nothing chosen yet
    // The press alone marks the parameter as edited, before any movement.
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    slider->GetDisplayedParamInfo(entries);
    EXPECT_TRUE(entries[0].flag);
    slider->mouseUp(MouseAt(*slider, {20, 100}));
}

// ---- Fader ---------------------------------------------------------------------------------------

TEST_F(ComposedSlider, FaderJumpsToAClickBesideItsHandle)
{
    auto slider = Build("<softbar param='7' type='fader' fader-size='20' unbounded-drag='0'/>");
    slider->mouseDown(MouseAt(*slider, {20, 95}));  // on the handle: 90..110
    // The press is 5 px off the handle's centre, yet the value stays: a press on the handle must
    // not make it jump under the pointer.
    EXPECT_FLOAT_EQ(Param().value, 0.5f);
    slider->mouseUp(MouseAt(*slider, {20, 95}));
    slider->mouseDown(MouseAt(*slider, {20, 40}));
    // A press off the handle sets the value from its height: (200 - 40) / 200 = 0.8.
    EXPECT_NEAR(Param().value, 0.8f, 1e-5f);
    slider->mouseUp(MouseAt(*slider, {20, 40}));
    EXPECT_EQ(Param().log.front(), "begin");
    EXPECT_EQ(Param().log.back(), "end");
}

TEST_F(ComposedSlider, DisabledDuringADragStillEndsTheGesture)
{
    auto slider = Build("<slider param='7' unbounded-drag='0'/>");
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    slider->mouseDrag(MouseAt(*slider, {20, 90}));
    slider->setEnabled(false);
    // The release has to be handled although the slider no longer takes input. Otherwise the
    // gesture begun by the press would stay open.
    slider->mouseUp(MouseAt(*slider, {20, 90}));
    EXPECT_EQ(Param().log.back(), "end");
}

TEST_F(ComposedSlider, FaderHitTestOnlyOnAVisibleHandle)
{
    auto invisible = Build("<softbar param='7' type='fader' fader-size='20' enable-hit-test='1'/>");
    // The point lies inside the handle's 90..110, but without a colour or an image there is
    // nothing to see, so it does not count as a hit.
    EXPECT_FALSE(invisible->hitTest(20, 100));
    auto visible = Build("<softbar param='7' type='fader' fader-size='20' fader-color='FF00FF00' enable-hit-test='1'/>");
    EXPECT_TRUE(visible->hitTest(20, 100));
    EXPECT_FALSE(visible->hitTest(20, 20));
    auto open = Build("<softbar param='7' type='fader' fader-size='20' fader-color='FF00FF00'/>");
    EXPECT_TRUE(open->hitTest(20, 20));
    auto alphaOff = Build("<softbar param='7' type='fader' fader-size='20' enable-hit-test='1' alpha-hit-test='0'/>");
    // JUCE's own hit test answers false for a component that takes no clicks. The true below, at a
    // point off the handle, shows that neither that test nor the handle's shape is asked here.
    alphaOff->setInterceptsMouseClicks(false, false);
    EXPECT_TRUE(alphaOff->hitTest(20, 20));
}

TEST_F(ComposedSlider, FaderGlowSizeSwitchesGlowOn)
{
    auto glowing = Build("<softbar param='7' type='fader' fader-size='3' fader-glow-size='4'/>");
    // The size alone turns the glow on, while the explicit fader-glow='0' below wins over the
    // size.
    EXPECT_TRUE(dynamic_cast<WithFader&>(*glowing).mGlow);
    auto off = Build("<softbar param='7' type='fader' fader-size='3' fader-glow-size='4' fader-glow='0'/>");
    EXPECT_FALSE(dynamic_cast<WithFader&>(*off).mGlow);
}

TEST_F(ComposedSlider, SteppedVerticalFaderDragsAtAFixedRate)
{
    Param().discreteCount = 5;
    auto slider = Build("<softbar param='7' type='fader' fader-size='3'/>");
    // 0.0025 per pixel: a drag over the full height of 200 px covers half the range, less than the
    // 0.004 per pixel of the plain slider above. With ctrl the rate is half of that.
    EXPECT_FLOAT_EQ(slider->ComputeDragSensitivity(MouseAt(*slider, {20, 100}), kId), 0.5f / 200.0f);
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    EXPECT_FLOAT_EQ(slider->ComputeDragSensitivity(MouseAt(*slider, {20, 100}, ctrl), kId), 0.00125f);
}

// ---- Pixels --------------------------------------------------------------------------------------

juce::Image Paint(ISlider& slider)
{
    // The image starts fully transparent. Painting goes straight to PaintSmartComponent, so no
    // window or repaint message is needed.
    juce::Image image(juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    juce::Graphics g(image);
    slider.PaintSmartComponent(g);
    return image;
}

TEST_F(ComposedSlider, BarFillIsValueTimesHeight)
{
    Param().value = 0.3f;
    auto bar = Build("<softbar param='7' bg-color='FF000000' fg-color='FFFF0000'/>", 20, 100);
    const auto image = Paint(*bar);
    // The bar fills 0.3 x 100 = 30 rows from the bottom. The probes at 71 and 68 keep clear of the
    // edge itself, where smoothing could mix the two colours.
    EXPECT_EQ(image.getPixelAt(10, 71).getARGB(), 0xFFFF0000u);  // filled: rows 70..99
    EXPECT_EQ(image.getPixelAt(10, 68).getARGB(), 0xFF000000u);
    EXPECT_EQ(image.getPixelAt(10, 99).getARGB(), 0xFFFF0000u);
}

struct BarGradientCase
{
    const char* name;
    float size;
    int stops;
    // Alpha in the middle of the gradient, out of 255; the test allows a difference of 1 for
    // rounding.
    int alphaHalfway;
};

class BarGradient : public ::testing::TestWithParam<BarGradientCase>
{
};

TEST_P(BarGradient, FadesFromTheValueEndToTheStart)
{
    const auto& c = GetParam();
    const auto gradient =
        BarValueGradient(juce::Colours::red, c.size, false, juce::Rectangle<float>(0.0f, 0.0f, 20.0f, 100.0f), 0.3f);
    // The gradient starts at the value's end of the bar, 100 - 0.3 x 100 = 70, and runs down to
    // the bottom. It is tied to the filled part, not to the whole slider.
    EXPECT_EQ(gradient.point1, juce::Point<float>(0.0f, 70.0f));
    EXPECT_EQ(gradient.point2, juce::Point<float>(0.0f, 100.0f));
    EXPECT_EQ(gradient.getNumColours(), c.stops);
    EXPECT_EQ(gradient.getColourAtPosition(0.0).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(gradient.getColourAtPosition(1.0).getAlpha(), 0);
    EXPECT_NEAR(gradient.getColourAtPosition(0.5).getAlpha(), c.alphaHalfway, 1);
}

// A straight fade needs only its two end stops, while a curved one is approximated by 11. At size
// 0.5 the middle is already down to a quarter of full alpha, half of what the straight fade has
// there. Size 0 behaves like size 1.
INSTANTIATE_TEST_SUITE_P(Cases, BarGradient,
                         ::testing::Values(BarGradientCase{"Linear", 1.0f, 2, 128},
                                           BarGradientCase{"Half", 0.5f, 11, 64},
                                           BarGradientCase{"SharpestCapped", 0.01f, 11, 1},
                                           BarGradientCase{"ZeroIsLinear", 0.0f, 2, 128}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComposedSlider, GradientBarFadesTowardItsStart)
{
    Param().value = 1.0f;
    auto bar = Build("<softbar param='7' bg-color='FF000000' fg-color='FFFF0000' fg-gradient='1'/>", 20, 100);
    const auto image = Paint(*bar);
    // Over an opaque black background the red channel shows the gradient's alpha directly: near
    // 255 at the value's end, about half in the middle and almost none at the start.
    EXPECT_GT(image.getPixelAt(10, 2).getRed(), 240);
    EXPECT_NEAR(image.getPixelAt(10, 50).getRed(), 128, 12);
    EXPECT_LT(image.getPixelAt(10, 97).getRed(), 16);
}

TEST_F(ComposedSlider, FaderHandlePaintsOverTheBar)
{
    // At zero there is no filled bar, so each probed pixel is either handle or background. The
    // handle also stays wholly inside the slider at this end.
    Param().value = 0.0f;
    auto bar = Build("<softbar param='7' type='fader' fader-size='10' fader-color='FF00FF00' bg-color='FF000000'/>",
                     20, 100);
    const auto image = Paint(*bar);
    EXPECT_EQ(image.getPixelAt(10, 95).getARGB(), 0xFF00FF00u);  // handle: rows 90..99
    EXPECT_EQ(image.getPixelAt(10, 85).getARGB(), 0xFF000000u);
}

// ---- Knob ----------------------------------------------------------------------------------------

TEST_F(ComposedSlider, KnobArcEndsAtTheValueAngle)
{
    const auto red = 0xFFFF0000u;
    // Ring from 30 to 50 px around (50, 50); the probes sit at radius 40.
    const auto probe = [](const juce::Image& image, float angle) {
        // Angles are in radians, clockwise from twelve o'clock, hence sine for x and minus cosine
        // for y. Radius 40 is the middle of the ring, away from its smoothed edges.
        return image.getPixelAt(juce::roundToInt(50.0f + 40.0f * std::sin(angle)),
                                juce::roundToInt(50.0f - 40.0f * std::cos(angle)))
            .getARGB();
    };
    Param().value = 0.5f;
    auto knob = Build("<softknob param='7' fg-color='FFFF0000'/>", 100, 100);
    auto image = Paint(*knob);
    // At 0.5 the arc ends at angle 0, so a probe just before it is filled and one just after it is
    // not.
    EXPECT_EQ(probe(image, -0.1f), red);
    EXPECT_NE(probe(image, 0.1f), red);
    EXPECT_EQ(probe(image, -2.6f), red);
    Param().value = 1.0f;
    image = Paint(*knob);
    // The ring ends at about 2.67 rad, so 2.6 is still on it.
    EXPECT_EQ(probe(image, 2.6f), red);
    EXPECT_NE(probe(image, 2.8f), red);  // the gap below the knob
    // The angle of 0.3 is 2.67 x (2 x 0.3 - 1) = -1.07. A bipolar arc fills between there and the
    // top, so -0.5 is red while -1.3 and 0.3 are not.
    Param().value = 0.3f;
    auto bipolar = Build("<softknob param='7' fg-color='FFFF0000' bipolar='1'/>", 100, 100);
    image = Paint(*bipolar);
    EXPECT_EQ(probe(image, -0.5f), red);  // from the middle back to the angle of 0.3 (-1.07)
    EXPECT_NE(probe(image, -1.3f), red);
    EXPECT_NE(probe(image, 0.3f), red);
}

TEST_F(ComposedSlider, KnobZoneFadesFromItsEndsTowardTheValue)
{
    auto knob = Build("<softknob param='7'/>", 100, 100);
    juce::Image image(juce::Image::RGB, 100, 100, true);
    juce::Graphics g(image);
    // On black without an alpha channel, the red value of a pixel tells how opaque the zone is
    // there.
    g.fillAll(juce::Colours::black);
    ISlider::SZone zone;
    zone.min = 0.2f;   // -1.60 rad
    zone.max = 0.8f;   // 1.60 rad
    zone.mean = 0.5f;  // twelve o'clock
    // With 0 at the lower end and 1 at the upper, the zone is transparent at its start and opaque
    // at its end, which is what the probes below look for.
    zone.minPos = 0.0f;
    zone.maxPos = 1.0f;
    knob->PaintZone(g, zone, juce::Colours::red, juce::Colours::transparentWhite, 7);
    // Red channel on the ring (30 to 50 px from the centre) at an angle.
    const auto red = [&image](float angle) {
        return image.getPixelAt(juce::roundToInt(50.0f + 40.0f * std::sin(angle)),
                                juce::roundToInt(50.0f - 40.0f * std::cos(angle)))
            .getRed();
    };
    EXPECT_EQ(red(0.0f), 255);
    EXPECT_NEAR(red(-0.8f), 128, 20);  // halfway from the transparent start to the value
    EXPECT_LT(red(-1.5f), 40);
    EXPECT_EQ(red(1.0f), 255);  // the end is opaque too
    EXPECT_EQ(red(2.0f), 0);    // beyond the range
}

// An opaque red zone from min to max, its value in the middle, painted over
// black at a scale.
template <typename Knob>
void PaintRedZone(Knob& knob, juce::Image& image, float min, float max, float scale = 1.0f)
{
    // The image must be new or fully repainted for each call; fillAll covers the whole of it,
    // whatever its size.
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    g.addTransform(juce::AffineTransform::scale(scale));
    ISlider::SZone zone;
    zone.min = min;
    zone.max = max;
    zone.mean = (min + max) / 2.0f;
    // Both ends opaque, so there is no fade: a probed pixel is 255 inside the zone and 0 outside
    // it.
    zone.minPos = zone.maxPos = 1.0f;
    knob.PaintZone(g, zone, juce::Colours::red, juce::Colours::transparentWhite, 7);
}

TEST_F(ComposedSlider, KnobZoneShowsOnlyTheRangeOfItsOwnPaint)
{
    // One knob paints every image here. Whatever it keeps from one paint to the next would show up
    // in the second picture.
    auto knob = Build("<softknob param='7'/>", 100, 100);
    const auto paint = [&](float min, float max, juce::Image& image) { PaintRedZone(*knob, image, min, max); };
    const auto red = [](const juce::Image& image, float angle) {
        return image.getPixelAt(juce::roundToInt(50.0f + 40.0f * std::sin(angle)),
                                juce::roundToInt(50.0f - 40.0f * std::cos(angle)))
            .getRed();
    };
    juce::Image wide(juce::Image::RGB, 100, 100, true);
    paint(0.1f, 0.9f, wide);
    EXPECT_EQ(red(wide, -1.5f), 255);
    EXPECT_EQ(red(wide, 1.5f), 255);
    // A narrower range after it: nothing of the first is left in its colours.
    juce::Image narrow(juce::Image::RGB, 100, 100, true);
    paint(0.6f, 0.9f, narrow);
    // 0.6 to 0.9 covers about 0.53 to 2.14 rad, so -1.5 lies outside it, though it was inside the
    // first range.
    EXPECT_EQ(red(narrow, -1.5f), 0);
    EXPECT_EQ(red(narrow, 1.5f), 255);
    // Drawn at twice the size, the ring is where it was.
    juce::Image large(juce::Image::RGB, 200, 200, true);
    PaintRedZone(*knob, large, 0.6f, 0.9f, 2.0f);
    // At scale 2 the centre moves to (100, 100) and the probe radius grows from 40 to 80.
    EXPECT_EQ(large.getPixelAt(juce::roundToInt(100.0f + 80.0f * std::sin(1.5f)),
                               juce::roundToInt(100.0f - 80.0f * std::cos(1.5f)))
                  .getRed(),
              255);
}

// A ring that reaches the knob's edge, drawn larger, is coloured to that
// edge: the smoothing there also reads the picture's opposite edge.
TEST_F(ComposedSlider, KnobZoneAtTheEdgeKeepsItsColourWhenEnlarged)
{
    auto knob = Build("<softknob param='7'/>", 100, 100);
    // One scale that is not whole and one that is: 1.25 gives an image of 125 px, 2 gives one of
    // 200 px.
    for (const float scale : {1.25f, 2.0f})
    {
        const int size = juce::roundToInt(100.0f * scale);
        juce::Image image(juce::Image::RGB, size, size, true);
        PaintRedZone(*knob, image, 0.3f, 0.7f, scale);
        // The topmost pixel in the middle is the ring's outer edge at angle 0, inside the zone of
        // about -1.07 to 1.07 rad. Black mixed in from the opposite edge would pull it below 250.
        EXPECT_GT(image.getPixelAt(size / 2, 0).getRed(), 250) << scale;
    }
}

TEST_F(ComposedSlider, KnobSizesAndThumb)
{
    auto knob = Build("<softknob param='7' center-color='FF202020'/>", 100, 100);
    auto& soft = dynamic_cast<SoftKnob&>(*knob);
    // Giving the centre a colour is enough to show it, and the hover colour takes the same one
    // when none is given.
    EXPECT_TRUE(soft.mCenterVisible);
    EXPECT_FLOAT_EQ(soft.mCenterSize, 0.54f);
    EXPECT_FLOAT_EQ(soft.mRingThickness, 0.4f);
    EXPECT_EQ(soft.mCenterHoverColour, soft.mCenterColour);
    // At 0.5 the thumb stands at twelve o'clock on the ring's middle radius of 40. Its centre is
    // (50, 10), so a thumb of 10 px starts at (45, 5).
    EXPECT_EQ(soft.GetThumbBounds(10, 0.5f), juce::Rectangle<float>(45.0f, 5.0f, 10.0f, 10.0f));
}

struct KnobSizeCase
{
    const char* name;
    // Here and for the ring, 0 stands for a size that was not given.
    float centre;
    float ring;
    float centreAfter;
    float ringAfter;
};

class KnobSizes : public ::testing::TestWithParam<KnobSizeCase>
{
};

TEST_P(KnobSizes, CompleteEachOther)
{
    float centre = GetParam().centre;
    float ring = GetParam().ring;
    // Both arguments are read and written: a missing size is filled in from the other one.
    CompleteKnobSizes(centre, ring);
    EXPECT_FLOAT_EQ(centre, GetParam().centreAfter);
    EXPECT_FLOAT_EQ(ring, GetParam().ringAfter);
}

// A missing size is what the other leaves of 1, less a gap of 0.06: 1 - 0.3 - 0.06 = 0.64 for the
// centre and 1 - 0.5 - 0.06 = 0.44 for the ring. With neither given, the ring takes 0.4 and the
// centre 0.54. Two given sizes are kept even when they overlap, as 0.7 and 0.5 do.
INSTANTIATE_TEST_SUITE_P(Cases, KnobSizes,
                         ::testing::Values(KnobSizeCase{"Neither", 0.0f, 0.0f, 0.54f, 0.4f},
                                           KnobSizeCase{"RingOnly", 0.0f, 0.3f, 0.64f, 0.3f},
                                           KnobSizeCase{"CentreOnly", 0.5f, 0.0f, 0.5f, 0.44f},
                                           KnobSizeCase{"BothKept", 0.7f, 0.5f, 0.7f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KnobZones, CentreRingAndTheGapBelow)
{
    // For a radius of 50, a ring of 0.4 begins at 30 and a centre of 0.54 ends at 27. The border
    // between the zones is then 28.5, which the first two probes enclose.
    const SKnobFactors factors{1.0f, 0.4f, 0.54f};
    // Halfway between the ring's inner edge (30) and the disc's edge (27).
    EXPECT_EQ(KnobZoneAt(0.0f, -28.0f, 50.0f, factors, 2.6703539f), SoftKnob::kCentreZone);
    EXPECT_EQ(KnobZoneAt(0.0f, -29.0f, 50.0f, factors, 2.6703539f), SoftKnob::kRingZone);
    EXPECT_EQ(KnobZoneAt(40.0f, 0.0f, 50.0f, factors, 2.6703539f), SoftKnob::kRingZone);
    // Straight below the centre the angle is past the ring's end at 2.67 rad, so the point counts
    // as centre although its radius of 40 is that of the ring.
    EXPECT_EQ(KnobZoneAt(0.0f, 40.0f, 50.0f, factors, 2.6703539f), SoftKnob::kCentreZone);
}

TEST_F(ComposedSlider, KnobWithoutClaimingFeatureKeepsTheWholeKnobZone)
{
    auto knob = Build("<softknob param='7' center-color='FF202020' type='fader' fader-size='6'/>", 100, 100);
    auto& soft = dynamic_cast<SoftKnob&>(*knob);
    // The disc, the ring and the gap below. With the zone rules above they would fall into
    // different zones, but a fader does not ask for that split, so all three report the whole
    // knob.
    for (const auto point : {juce::Point<float>(50, 50), juce::Point<float>(50, 10), juce::Point<float>(50, 95)})
    {
        knob->mouseMove(MouseAt(*knob, point));
        EXPECT_EQ(soft.GetPointerZone(), SoftKnob::kWholeKnob);
    }
}

}  // namespace

namespace
{

using namespace Quarvin::JuceQuarvinLib::Sliders;

TEST(SlidingKnobRules, ThumbPositions)
{
    EXPECT_EQ(SlidingKnob::ParseThumbPosition("centered", "k"), SlidingKnob::kCentered);
    try
    {
        SlidingKnob::ParseThumbPosition("Left", "k");
        // Records the failure and returns from the test. It does not throw, so the handler below
        // cannot swallow it.
        FAIL() << "no error";
    }
    catch (const Quarvin::CException& error)
    {
        // rfind with a start of 0 looks only at the beginning, so this checks a prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(std::string(error.what()).rfind("k: thumb-position unknown: 'Left'.", 0), 0u);
    }
    // The thumb's angle as a share of the ring's full sweep: 0.157 / 5.34 = 0.0294.
    const float size = 0.15707964f / (2.0f * 2.6703539f);
    EXPECT_NEAR(size, 0.0294f, 1e-4f);
    // In standard position the thumb stays within the track at both ends: it starts at 0 for value
    // 0, and for value 1 it starts one thumb length before the end.
    EXPECT_NEAR(SlidingKnob::ThumbStart(1.0f, size, SlidingKnob::kStandard), 1.0f - size, 1e-6f);
    EXPECT_FLOAT_EQ(SlidingKnob::ThumbStart(0.0f, size, SlidingKnob::kStandard), 0.0f);
    // Left puts the thumb's end at the value and right puts its start there, so at 0.5 the two
    // positions lie exactly one thumb length apart.
    EXPECT_FLOAT_EQ(SlidingKnob::ThumbStart(0.5f, size, SlidingKnob::kLeft), 0.5f - size);
    EXPECT_FLOAT_EQ(SlidingKnob::ThumbStart(0.5f, size, SlidingKnob::kRight), 0.5f);
}

}  // namespace
