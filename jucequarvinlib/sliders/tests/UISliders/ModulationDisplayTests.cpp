// The modulation amount of a slider in assign mode: the sticky drag rule as
// a table, then a composed bar driven by events, slots and the manager's calls.
#include "UISliders/SliderFactory.h"
#include "UISliders/SliderFeatures.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "CException.h"
#include "DeclarativeXml/SShared.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Sliders;
using JuceTestSupport::XmlFragment;
using WidgetTests::MouseAt;

// Tests the modulation amount that a slider can edit beside its main value. The table feeds
// ModulationDragStep directly and checks where a drag sticks and when it asks for a new anchor.
// The ModulationDisplay fixture then builds softbars on a fake generator, with the main value in
// parameter 7 and the amount in 8, both starting at 0.5. Its tests drive them with mouse events,
// parameter changes, slots and assign mode calls, and read back parameters, signals, tooltips and
// painted pixels.
struct AmountStep
{
    const char* name;
    // The amount at which the drag started, or the point last taken as a new start; delta is
    // measured from here.
    float anchor;
    float delta;
    // The main value decides where the span reaches 0 or 1, and so where the amount has stops
    // besides the centre.
    float main;
    float reached;
    // True when the caller must restart the drag from the reached value, so that the stretch used
    // up by sticking is not counted again.
    bool reanchor;
};

class ModulationDragCase : public ::testing::TestWithParam<AmountStep>
{
};

TEST_P(ModulationDragCase, SticksThenLeaves)
{
    const auto& c = GetParam();
    // The third argument is how far the drag must go past a stop before it lets go. From 0.6, a
    // delta of -0.17 gives 0.43, only 0.07 past the centre, so 0.5 is held. A delta of -0.2 gives
    // 0.4, which is 0.1 past, so the amount leaves at 0.4 + 0.075 = 0.475.
    const auto result = ModulationDragStep(c.anchor, c.delta, 0.075f, c.main);
    EXPECT_NEAR(result.value, c.reached, 1e-5f);
    EXPECT_EQ(result.reanchor, c.reanchor);
}

// The end stops follow from depth = 2 * amount - 1. With main 0.8 the span reaches 1 at depth 0.2,
// which is amount 0.6, so 0.65 is held there and 0.75 leaves at 0.675. With main 0.2 it reaches 0
// at depth -0.2, amount 0.4. With main 0.99 the top stop would be 0.505, almost on the centre, and
// the centre alone holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModulationDragCase,
    ::testing::Values(AmountStep{"HeldAtCentre", 0.6f, -0.12f, 0.5f, 0.5f, false},
                      AmountStep{"CentreStillHeld", 0.6f, -0.17f, 0.5f, 0.5f, false},
                      AmountStep{"LeavesCentreAndReanchors", 0.6f, -0.2f, 0.5f, 0.475f, true},
                      AmountStep{"FromCentreSmallStep", 0.5f, 0.005f, 0.5f, 0.505f, false},
                      AmountStep{"FromCentreReanchors", 0.5f, 0.05f, 0.5f, 0.55f, true},
                      AmountStep{"UpwardsHeldAtCentre", 0.4f, 0.15f, 0.5f, 0.5f, false},
                      AmountStep{"HeldWhereSpanReachesTop", 0.55f, 0.1f, 0.8f, 0.6f, false},
                      AmountStep{"PastTheTop", 0.55f, 0.2f, 0.8f, 0.675f, true},
                      AmountStep{"HeldWhereSpanReachesBottom", 0.45f, -0.1f, 0.2f, 0.4f, false},
                      AmountStep{"ExtremeMainSkipsEnds", 0.6f, -0.12f, 0.99f, 0.5f, false},
                      AmountStep{"PlainStep", 0.7f, 0.05f, 0.2f, 0.75f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModulationAmount, DepthAndSignFlip)
{
    // An amount of 0.5 is the neutral middle, so depth is 2 * amount - 1.
    EXPECT_FLOAT_EQ(ModulationDepth(0.5f, false), 0.0f);
    EXPECT_FLOAT_EQ(ModulationDepth(1.0f, false), 1.0f);
    // Reversed, the sign turns: 2 * 0.25 - 1 = -0.5 becomes 0.5.
    EXPECT_FLOAT_EQ(ModulationDepth(0.25f, true), 0.5f);
    EXPECT_EQ(FlipAmountSign("0.3"), "-0.3");
    EXPECT_EQ(FlipAmountSign("-0.3"), "0.3");
    // Zero has no sign to flip, so no "-0" appears.
    EXPECT_EQ(FlipAmountSign("0"), "0");
    EXPECT_EQ(FlipAmountSign("12 %"), "-12 %");
    EXPECT_EQ(FlipAmountSign("+4"), "-+4");
    // Text that does not start as a number passes through unchanged, and so does an empty one.
    EXPECT_EQ(FlipAmountSign("off"), "off");
    EXPECT_EQ(FlipAmountSign(""), "");
}

// These ids are repeated as plain text in the param attributes of the XML, so both have to change
// together.
constexpr uint32_t kMain = 7;
constexpr uint32_t kAmount = 8;
constexpr uint32_t kActivated = 9;

class ModulationDisplay : public ::testing::Test
{
protected:
    ModulationDisplay()
    {
        shared.generator = &generator;
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
        generator.params[kMain].value = 0.5f;
        // At 0.5 the amount is neutral, so a test that does not move it starts without modulation.
        generator.params[kAmount].value = 0.5f;
        generator.params[kAmount].defaultValue = 0.5f;
    }
    std::unique_ptr<ISlider> Build(const std::string& attributes, const std::string& children =
                                                                      "<multiple_params param='8' title='mod-amount'/>")
    {
        // The fragment is kept in the fixture so that it outlives this call. A second Build
        // replaces it, so a test with two sliders holds the XML of the later one. Background and
        // foreground are both black, which lets the pixel probes tell the modulation colour from
        // the bar.
        mXml = std::make_unique<XmlFragment>("<softbar x='0' y='0' w='20' h='100' param='7' unbounded-drag='0' "
                                             "bg-color='FF000000' fg-color='FF000000' " +
                                             attributes + ">" + children + "</softbar>");
        std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "m", nullptr, shared));
        // No parent lays the slider out here, so the size is set by hand. At 100 px high, one
        // pixel is 0.01 of the bar.
        slider->setBounds(0, 0, 20, 100);
        return slider;
    }
    // A cast to a reference throws std::bad_cast when the slider was built without the feature,
    // which fails the test at once.
    static WithModulationDisplay& Mod(ISlider& slider) { return dynamic_cast<WithModulationDisplay&>(slider); }
    static void Drag(ISlider& slider, int pixelsUp, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // The drag starts at the middle of the bar. Y grows downwards, so moving up means
        // subtracting the pixels.
        slider.mouseDown(MouseAt(slider, {10, 50}, mods));
        slider.mouseDrag(MouseAt(slider, {10, 50.0f - static_cast<float>(pixelsUp)}, mods));
        slider.mouseUp(MouseAt(slider, {10, 50.0f - static_cast<float>(pixelsUp)}, mods));
    }
    static juce::Image Paint(ISlider& slider)
    {
        // The image starts out transparent and is painted without a window, so the probes see just
        // what the slider draws.
        juce::Image image(juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        juce::Graphics g(image);
        slider.PaintSmartComponent(g);
        return image;
    }
    WidgetTests::FakeParam& P(uint32_t id) { return generator.params[id]; }

    // The sliders are locals of the tests and are destroyed before these members, so the generator
    // that shared points to outlives them.
    WidgetTests::FakeGenerator generator;
    SShared shared;
    std::unique_ptr<XmlFragment> mXml;
};

TEST_F(ModulationDisplay, EveryTagWithTheFeatureBuilds)
{
    for (const char* type : {"modulation", "magneticmodulation", "doubleandmod", "modfader", "doublemodfader",
                             "modulationhighlight", "modulationhighlightdiscretized", "magneticmodulationhighlight",
                             "magneticmodulationhighlightdiscretized", "modulationdiscretized"})
    {
        // Eight zero bytes are room for the two floats of a highlighted region.
        P(10).isData = true;
        P(10).data.assign(8, 0);
        // Every type gets the same children, so those that need zones, a second parameter or a
        // region find them, and the others must accept the extra ones.
        const std::string children = "<multiple_params param='8' title='mod-amount'/>"
                                     "<multiple_params param='11' title='secondary'/>"
                                     "<multiple_params param='10' title='highlighted-region'/>"
                                     "<zone from='0' to='1' val-from='0' val-to='1'/>";
        std::unique_ptr<ISlider> slider;
        // The assertion stops the test at the first type that throws, before the null pointer
        // would be used.
        ASSERT_NO_THROW(slider = Build(std::string("type='") + type + "' fader-size='4'", children)) << type;
        ASSERT_NE(slider, nullptr) << type;
        // The modulation manager reaches a slider through this interface, so each type has to
        // offer it.
        EXPECT_NE(dynamic_cast<ModulationManagerDest*>(slider.get()), nullptr) << type;
    }
}

TEST_F(ModulationDisplay, RequiresTheAmountTitle)
{
    // The exception is caught by hand because its wording is checked, not just its type.
    try
    {
        Build("type='modulation'", "");
        FAIL() << "no error";
    }
    catch (const Quarvin::CException& error)
    {
        const std::string text = error.what();
        // The message itself begins with a parenthesis, so the cut has to be made at the last one.
        EXPECT_EQ(text.substr(0, text.rfind('(')),
                  "(m) : WithModulationDisplay requires a multiple-param with title \"mod-amount\" ");
    }
}

TEST_F(ModulationDisplay, PlainDragEditsTheAmountShiftDragTheValue)
{
    auto slider = Build("type='modulation' mod-assign-always-on='1'");
    Drag(*slider, 30);
    // 30 px at 1/375 per pixel from the centre: 0.58, the main value untouched.
    EXPECT_NEAR(P(kAmount).value, 0.58f, 1e-4f);
    EXPECT_FLOAT_EQ(P(kMain).value, 0.5f);
    ASSERT_FALSE(P(kAmount).log.empty());
    // The edit has to be framed by one "begin" at the front and an "end" at the back of the log.
    EXPECT_EQ(P(kAmount).log.front(), "begin");
    EXPECT_EQ(P(kAmount).log.back(), "end");

    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    Drag(*slider, 20, shift);
    EXPECT_GT(P(kMain).value, 0.5f);
    // The amount still has its value from the first drag, so the shift drag moved the main value
    // alone.
    EXPECT_NEAR(P(kAmount).value, 0.58f, 1e-4f);
}

TEST_F(ModulationDisplay, OutsideAssignModeTheSliderEditsItsValue)
{
    auto slider = Build("type='modulation'");
    // Without mod-assign-always-on the slider starts outside assign mode, and a plain drag goes to
    // the main value.
    EXPECT_FALSE(Mod(*slider).IsAssignMode());
    Drag(*slider, 20);
    EXPECT_GT(P(kMain).value, 0.5f);
    EXPECT_FLOAT_EQ(P(kAmount).value, 0.5f);
    std::vector<DeclarativeUI::STooltipEntry> entries;
    slider->GetDisplayedParamInfo(entries);
    // The entries may list other parameters; what matters is that the amount is absent while it
    // cannot be edited.
    for (const auto& entry : entries)
        EXPECT_NE(entry.paramId, kAmount);
}

TEST_F(ModulationDisplay, AmountClickEqualToBaseClickNeverReachesTheAmount)
{
    // The amount click and the click for the main value are both shift here, and the main value
    // wins. Neither the plain drag nor the shift drag may touch the amount.
    auto slider = Build("type='modulation' mod-assign-always-on='1' mod-amount-click='shift'");
    Drag(*slider, 20);
    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    Drag(*slider, 20, shift);
    EXPECT_FLOAT_EQ(P(kAmount).value, 0.5f);
    EXPECT_GT(P(kMain).value, 0.5f);
}

TEST_F(ModulationDisplay, HasModulationFollowsAssignModeDepthAndActivation)
{
    P(kActivated).value = 1.0f;
    auto slider = Build("type='modulation'", "<multiple_params param='8' title='mod-amount'/>"
                                             "<multiple_params param='9' title='mod-activated'/>");
    std::vector<int> sent;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(slider->GetSignal("HasModulation", entry));
    // The entry holds a pointer to the signal, and any_cast throws unless this type matches the
    // stored one exactly.
    boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([&](int v) { sent.push_back(v); });
    auto& dest = static_cast<ModulationManagerDest&>(Mod(*slider));
    // Indexes count the slider's parameters in order: the main one is 0, then the children as they
    // stand in the XML.
    EXPECT_EQ(dest.GetAmountParamIdx(), 1);
    EXPECT_EQ(dest.GetActivatedParamIdx(), 2);
    EXPECT_FLOAT_EQ(dest.GetNeutralAmount(), 0.5f);
    dest.SetAssignMode(true);  // amount at 0.5: nothing assigned
    generator.Change(kAmount, 0.8f);
    generator.Change(kActivated, 0.0f);  // inactive: no modulation heard
    dest.SetAssignMode(false);
    // In order: 0 on entering assign mode with a neutral amount, 1 when the amount moves to 0.8, 0
    // when the activation drops, and 0 again on leaving assign mode.
    EXPECT_EQ(sent, (std::vector<int>{0, 1, 0, 0}));
    dest.SetAssignMode(false);  // unchanged: no signal
    EXPECT_EQ(sent.size(), 4u);
}

TEST_F(ModulationDisplay, SpanStartsAtTheValueWithTheDepth)
{
    // The tests set no mod-color here, so this is the colour a slider uses by default.
    const juce::Colour mod(0xFFE88723u);
    auto slider = Build("type='modulation' mod-assign-always-on='1' mod-no-amount-color='FF0000FF'");
    EXPECT_NE(Paint(*slider).getPixelAt(10, 25), mod);  // amount 0.5: nothing drawn
    // Depth is 2 * 0.75 - 1 = 0.5, so the span runs up from the main value 0.5. Row 25 is at 0.75
    // of the bar and lies inside; row 75 is at 0.25 and lies outside.
    generator.Change(kAmount, 0.75f);
    auto image = Paint(*slider);
    EXPECT_EQ(image.getPixelAt(10, 25), mod);  // 0.5 .. 1.0 of the bar
    EXPECT_NE(image.getPixelAt(10, 75), mod);
    // Depth is now -0.5 and the span runs down from 0.5 to 0, so the two probes change places.
    generator.Change(kAmount, 0.25f);
    image = Paint(*slider);
    EXPECT_EQ(image.getPixelAt(10, 75), mod);
    EXPECT_NE(image.getPixelAt(10, 25), mod);

    auto reversed = Build("type='modulation' mod-assign-always-on='1' mod-reverse='1' mod-range-multiplier='0.5'");
    image = Paint(*reversed);  // amount 0.25 reversed: depth +0.5, halved: 0.5 .. 0.75 of the bar
    // The span covers rows 50 up to 25. Row 40, at 0.6, is inside it, and row 60, at 0.4, is below
    // the main value.
    EXPECT_EQ(image.getPixelAt(10, 40), mod);
    EXPECT_NE(image.getPixelAt(10, 60), mod);
}

TEST_F(ModulationDisplay, SlotsChangeColourAndPolarity)
{
    auto slider = Build("type='modulation' mod-assign-always-on='1'");
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(slider->GetSlot("SetModColor", entry));
    // The cast must name the slot's exact function type. This one takes the colour as text, the
    // polarity slot below takes nothing.
    boost::any_cast<std::function<void(const std::string&)>>(entry.value)("FF00FF00");
    EXPECT_EQ(Mod(*slider).mModColour, juce::Colour(0xFF00FF00u));
    ASSERT_TRUE(slider->GetSlot("SetAmountBipolar", entry));
    boost::any_cast<std::function<void()>>(entry.value)();
    EXPECT_TRUE(Mod(*slider).IsAmountBipolar());
    // With depth 0.5 drawn both ways from the main value 0.5, the span covers the whole bar and
    // both probes hit it.
    generator.Change(kAmount, 0.75f);
    const auto image = Paint(*slider);  // both sides of the value
    EXPECT_EQ(image.getPixelAt(10, 25), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(image.getPixelAt(10, 75), juce::Colour(0xFF00FF00u));
}

TEST_F(ModulationDisplay, TooltipListsTheAmountWithReversedSign)
{
    P(kAmount).value = 0.3f;
    auto slider = Build("type='modulation' mod-assign-always-on='1' mod-reverse='1'");
    std::vector<DeclarativeUI::STooltipEntry> entries;
    slider->GetDisplayedParamInfo(entries);
    ASSERT_FALSE(entries.empty());
    // The amount comes last, after the entries of the slider's own value.
    EXPECT_EQ(entries.back().paramId, kAmount);
    // The expected text is built with the same six decimals that the fake parameter gives, so
    // 0.300000 has to show as -0.300000.
    EXPECT_EQ(entries.back().valueText, FlipAmountSign(std::to_string(0.3f)));
    EXPECT_EQ(entries.back().colour, juce::Colour(0xFFE88723u));
}

TEST_F(ModulationDisplay, DestinationIndexPicksItsFeedbackBlock)
{
    P(12).isData = true;
    P(12).data.assign(8, 0);
    // The data parameters of the fixture hold 8 bytes: two blocks of 4.
    auto slider = Build("type='modulation' use-dest-index-as-feedback-offset='1' feedback-data-size='4' "
                        "feedback-data-type='byte'",
                        "<multiple_params param='8' title='mod-amount'/><multiple_params param='12' title='feedback'/>");
    auto& mod = Mod(*slider);
    mod.SetDestIndex(1);
    // Index 1 times a block size of 4 bytes gives the start of the second block.
    EXPECT_EQ(mod.mCurrentDataOffset, 4u);
    // The data are all zero bytes, and they read as -1, not as 0.
    EXPECT_FLOAT_EQ(mod.mStats.mean, -1.0f);
    // Cast to size_t, -1 is the largest index there is. The offset has to stay beyond the 8 bytes
    // of data, or a block that was not meant would be read.
    mod.SetDestIndex(static_cast<std::size_t>(-1));  // no wrap to a small offset
    EXPECT_GT(mod.mCurrentDataOffset, 8u);

    // Without the attribute the destination index leaves the offset at the first block.
    auto plain = Build("type='modulation' feedback-data-size='4' feedback-data-type='byte'",
                       "<multiple_params param='8' title='mod-amount'/><multiple_params param='12' title='feedback'/>");
    Mod(*plain).SetDestIndex(1);
    EXPECT_EQ(Mod(*plain).mCurrentDataOffset, 0u);
}

}  // namespace
