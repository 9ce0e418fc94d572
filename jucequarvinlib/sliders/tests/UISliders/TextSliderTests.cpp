// The text slider: its texts, item analysis and typed-number conversion as
// tables, and typed entry driven through its editor.
#include "UISliders/SliderFactory.h"
#include "UISliders/TextSlider.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "CException.h"
#include "DeclarativeXml/SShared.h"
#include "math/mapping/PotardMappingUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace TextSliderTestsLocal
{

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Sliders;
using JuceTestSupport::XmlFragment;
using WidgetTests::MouseAt;

// Has to equal the param='7' written in the fixture's markup, since Param() looks up the fake
// parameter by this number.
constexpr uint32_t kId = 7;

// ---- Rules -----------------------------------------------------------------------------------

struct TypedItemCase
{
    // Becomes the suffix of the generated test name, so it must be unique in its table and hold
    // only letters, digits or underscores.
    const char* name;
    std::vector<std::string> items;
    float typed;
    // Empty means that the typed number must choose no item at all.
    std::optional<int32_t> index;
};

class TypedItems : public ::testing::TestWithParam<TypedItemCase>
{
};

// The analysis comes first because its order decides how the number is matched. A list that is not
// numeric ends the test here, as its order would say nothing about typed numbers.
TEST_P(TypedItems, ChooseByOrder)
{
    const auto& c = GetParam();
    const auto analysis = AnalyseItems(c.items);
    ASSERT_TRUE(analysis.numeric);
    EXPECT_EQ(TypedItemIndex(c.items, analysis.order, c.typed), c.index);
}

const std::vector<std::string> kUp = {"1", "2", "4", "8"};
const std::vector<std::string> kDown = {"8", "4", "2", "1"};
const std::vector<std::string> kMixed = {"2", "1", "3"};

// In a sorted list the first item that reaches or passes the typed number is chosen, going in list
// order. Typing 3 gives index 2 both times: item "4" in kUp and item "2" in kDown. Past the end of
// the list the last index is kept, so 10 in kUp and 0.5 in kDown both give 3. The unsorted list
// accepts only an exact match: 3 gives index 2, and 2.5 gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedItems,
    ::testing::Values(TypedItemCase{"UpBetween", kUp, 3.0f, 2}, TypedItemCase{"UpAbove", kUp, 10.0f, 3},
                      TypedItemCase{"UpBelow", kUp, -5.0f, 0}, TypedItemCase{"DownBetween", kDown, 3.0f, 2},
                      TypedItemCase{"DownBelow", kDown, 0.5f, 3}, TypedItemCase{"DownAbove", kDown, 100.0f, 0},
                      TypedItemCase{"MixedExact", kMixed, 3.0f, 2},
                      TypedItemCase{"MixedNoMatch", kMixed, 2.5f, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Order is 1 for rising items, 2 for falling ones and 0 for neither. A single number counts as
// rising, and an empty list is not numeric, so callers can test that flag alone before they use
// the order.
TEST(TextSliderRules, ItemAnalysis)
{
    EXPECT_EQ(AnalyseItems(kUp).order, 1);
    EXPECT_EQ(AnalyseItems(kDown).order, 2);
    EXPECT_EQ(AnalyseItems(kMixed).order, 0);
    EXPECT_EQ(AnalyseItems({"5"}).order, 1);
    EXPECT_FALSE(AnalyseItems({"Off", "On"}).numeric);
    EXPECT_FALSE(AnalyseItems({}).numeric);
}

// Numbers outside the range stop at its ends: on 20 to 20000, typing 30000 gives position 1 and
// typing 10 gives 0. Flipping the mapping swaps the ends, so the minimum, 20, then lands on 1.
TEST(TextSliderRules, TypedNumbersOnARange)
{
    auto mapping = Quarvin::MappingTools::ParseMappingTag("linear", -1, 20.0f, 20000.0f);
    EXPECT_FLOAT_EQ(TypedContinuousPosition(mapping, 30000.0f), 1.0f);
    EXPECT_FLOAT_EQ(TypedContinuousPosition(mapping, 10.0f), 0.0f);
    mapping.mFlipped = true;
    EXPECT_FLOAT_EQ(TypedContinuousPosition(mapping, 20.0f), 1.0f);
    // With equal ends the range has no width to divide by. The position must still be a plain 0,
    // and a NaN would fail the comparison.
    auto flat = Quarvin::MappingTools::ParseMappingTag("linear", -1, 3.0f, 3.0f);
    EXPECT_FLOAT_EQ(TypedContinuousPosition(flat, 3.0f), 0.0f);
    // A lone minus sign, as left by a number that was only begun, reads as 0.
    EXPECT_FLOAT_EQ(TypedNumber("-"), 0.0f);
    EXPECT_FLOAT_EQ(TypedNumber("2.5"), 2.5f);
}

// ---- The view ------------------------------------------------------------------------------------

// A controller whose item index the list lacks.
class StrayIndexController : public WidgetTests::FakeController
{
public:
    using FakeController::FakeController;
    // The test that uses this controller has two items, so the valid indices are 0 and 1 and 5 is
    // past the end.
    int32_t GetDiscreteIndex() const override { return 5; }
};

class Generator : public WidgetTests::FakeGenerator
{
public:
    // Both branches work on the same params entry that the test reaches through Param(), so a test
    // can set up the parameter beforehand and read its log afterwards. The stray branch does not
    // go through the base class, so it has to add the view to the entry itself.
    DeclarativeUI::IParameterController* CreateParameterController(uint32_t id, DeclarativeUI::SmartComponent* c,
                                                                   DeclarativeUI::IViewControlled* view) override
    {
        if (!strayIndex)
            return FakeGenerator::CreateParameterController(id, c, view);
        params[id].views.push_back(view);
        return new StrayIndexController(id, params[id], view);
    }
    // Read at the moment a controller is created, so it must be set before Build; controllers that
    // already exist are not changed by it.
    bool strayIndex = false;
};

// Sliders are locals of the test bodies, so they are destroyed before the generator, the shared
// settings and the markup held here.
class TextSliderView : public ::testing::Test
{
protected:
    TextSliderView()
    {
        shared.generator = &generator;
        // Gives the same number for every name, so no name can lead to kId; the markup therefore
        // gives the parameter by number.
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
        // Starting value for tests that set none. Others overwrite it before Build, which reads
        // the parameter as its last step.
        Param().value = 0.25f;
    }

    // Goes through the loading steps in order: create, read the attributes, finish after the
    // children, then pull the parameter's value into the view. Values, units and items must
    // therefore be set on Param() before the call to show up in the text. The attributes are
    // pasted after the fixed ones, so they must not repeat x, y, w, h or param, which would be
    // malformed XML. A second call replaces the markup held in mXml.
    std::unique_ptr<TextSlider> Build(const std::string& attributes)
    {
        mXml = std::make_unique<XmlFragment>("<textslider x='0' y='0' w='100' h='20' param='7' " + attributes + "/>");
        // The name "t" is what the malformed-attribute test expects to find in the error message.
        std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "t", nullptr, shared));
        DeclarativeUI::SmartComponent::GetSmartComponentAttribute(mXml->Root(), slider.get(), shared);
        slider->UpdateAfterChildrenLoading();
        slider->UpdateViewFromModel(kId);
        return std::unique_ptr<TextSlider>(dynamic_cast<TextSlider*>(slider.release()));
    }

    // The first call for an id creates its entry, which is how the constructor can set a value
    // before any slider exists.
    WidgetTests::FakeParam& Param() { return generator.params[kId]; }

    Generator generator;
    SShared shared;
    std::unique_ptr<XmlFragment> mXml;
};

struct TextCase
{
    const char* name;
    const char* attributes;
    float value;
    // Set on the parameter, not in the markup; the table pairs it with display-unit='1' where it
    // should be shown.
    const char* unit;
    const char* text;
};

class TextSliderText : public TextSliderView, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(TextSliderText, ShowsTheValue)
{
    Param().value = GetParam().value;
    Param().unit = GetParam().unit;
    auto slider = Build(GetParam().attributes);
    EXPECT_EQ(slider->GetText(), GetParam().text);
}

// With a mapping the text is the mapped value: 0.44 on 0 to 1000 reads "440". The unit follows
// after a space, and an empty unit must leave no trailing space. Without display mapping the raw
// 0.25 is shown, and reverse turns it into 1 - 0.25 = 0.75. The miss case shows that
// text-for-value compares more finely than the display does: 0.5001 prints as "0.50" but does not
// count as 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSliderText,
    ::testing::Values(
        TextCase{"MappingText", "mapping='linear' mapping-min='0' mapping-max='1000'", 0.44f, "", "440"},
        TextCase{"WithUnit", "mapping='linear' mapping-min='0' mapping-max='1000' display-unit='1'", 0.44f, "Hz",
                 "440 Hz"},
        TextCase{"EmptyUnit", "mapping='linear' mapping-min='0' mapping-max='1000' display-unit='1'", 0.44f, "",
                 "440"},
        TextCase{"Normalized", "display-mapping='0' precision-displayed='2'", 0.25f, "", "0.25"},
        TextCase{"NormalizedReversed", "display-mapping='0' precision-displayed='2' reverse='1'", 0.25f, "", "0.75"},
        TextCase{"TextForValue", "text-for-value='0.5;Centre'", 0.5f, "", "Centre"},
        TextCase{"TextForValueMiss", "text-for-value='0.5;Centre' mapping-precision='2'", 0.5001f, "", "0.50"},
        TextCase{"TypeFader", "type='fader' fader-size='4' display-mapping='0' precision-displayed='1'", 0.3f, "",
                 "0.3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextSliderView, MalformedTextForValueNamesTheSlider)
{
    try
    {
        // There is no semicolon, so the value has no text to go with it.
        Build("text-for-value='0.5'");
        FAIL() << "no error";
    }
    catch (const Quarvin::CException& error)
    {
        // Searching backwards from position 0 can match only at the start, so this checks a prefix
        // and lets the exception add more text after it.
        EXPECT_EQ(std::string(error.what()).rfind("text-for-value attribute malformed in t. Should be "
                                                  "'value_in_float;text'.",
                                                  0),
                  0u);
    }
}

TEST_F(TextSliderView, ItemIndexOutsideTheListFallsBackToTheValueText)
{
    generator.strayIndex = true;
    Param().items = {"Off", "On"};
    Param().discreteCount = 2;
    Param().value = 1.0f;
    std::unique_ptr<TextSlider> slider;
    // Declared outside the macro so that the slider is still there for the text check. The value
    // 1.0 has to appear as "1", not as the item "On".
    ASSERT_NO_THROW(slider = Build(""));
    EXPECT_EQ(slider->GetText(), "1");
}

TEST_F(TextSliderView, PassesOnlyItsOwnMagnifyEventsToItsParent)
{
    struct Parent : juce::Component
    {
        void mouseMagnify(const juce::MouseEvent&, float) override { ++magnified; }
        int magnified = 0;
    } parent;
    auto slider = Build("");
    parent.addChildComponent(slider.get());
    juce::Component elsewhere;
    // The two calls differ only in the component the event is built on, which is what decides
    // whether the parent hears of it.
    slider->mouseMagnify(MouseAt(elsewhere, {5, 5}), 1.1f);  // heard through global listening
    EXPECT_EQ(parent.magnified, 0);
    slider->mouseMagnify(MouseAt(*slider, {5, 5}), 1.1f);
    EXPECT_EQ(parent.magnified, 1);
    parent.removeChildComponent(slider.get());
}

// A press and release on the same spot arms the keyboard, a digit then opens the editor, and
// Return commits the text. 60 on a range of 0 to 100 must store 0.6.
TEST_F(TextSliderView, TypedValueIsOneGestureOnThePaintedParameter)
{
    auto slider = Build("mapping='linear' mapping-min='0' mapping-max='100' unbounded-drag='0'");
    slider->mouseDown(MouseAt(*slider, {50, 10}));
    slider->mouseUp(MouseAt(*slider, {50, 10}));
    ASSERT_TRUE(slider->IsKeyboardArmed());
    EXPECT_TRUE(slider->keyPressed(juce::KeyPress('6', juce::ModifierKeys(), '6')));
    // The editor need not be open when keyPressed returns, so messages are pumped for up to two
    // seconds until it is.
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return slider->IsEditing(); }, 2000));
    auto* editor = slider->GetTextEditor();
    editor->setText("60", false);
    // Taken after the editor has opened, so that log entries made by the click are not counted.
    // The commit must then add exactly three: "begin", one entry between, and "end".
    const std::size_t before = Param().log.size();
    slider->textEditorReturnKeyPressed(*editor);
    EXPECT_NEAR(Param().value, 0.6f, 1e-5f);
    ASSERT_EQ(Param().log.size(), before + 3);
    EXPECT_EQ(Param().log[before], "begin");
    EXPECT_EQ(Param().log.back(), "end");
    EXPECT_FALSE(slider->IsEditing());
    EXPECT_FALSE(slider->IsKeyboardArmed());
}

// Reverse mirrors what is displayed, so a commit that left it out or applied it twice would go
// wrong. Typing 30 must store 0.3, not 0.7.
TEST_F(TextSliderView, ReversedSliderCommitsTheTypedValueNotItsMirror)
{
    auto slider = Build("mapping='linear' mapping-min='0' mapping-max='100' reverse='1'");
    slider->mouseDown(MouseAt(*slider, {50, 10}));
    slider->mouseUp(MouseAt(*slider, {50, 10}));
    slider->keyPressed(juce::KeyPress('3', juce::ModifierKeys(), '3'));
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return slider->IsEditing(); }, 2000));
    slider->GetTextEditor()->setText("30", false);
    slider->textEditorReturnKeyPressed(*slider->GetTextEditor());
    EXPECT_NEAR(Param().value, 0.3f, 1e-5f);
}

// The items are unsorted, so a typed number needs an exact match. 2.5 has none: Return must leave
// both the open editor and the parameter as they were, and Escape is then the way out.
TEST_F(TextSliderView, UnmatchedNumberKeepsTheEditorOpenAndOtherKeysDisarm)
{
    Param().items = {"2", "1", "3"};
    Param().discreteCount = 3;
    Param().value = 0.0f;
    auto slider = Build("");
    slider->mouseDown(MouseAt(*slider, {50, 10}));
    slider->mouseUp(MouseAt(*slider, {50, 10}));
    slider->keyPressed(juce::KeyPress('2', juce::ModifierKeys(), '2'));
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return slider->IsEditing(); }, 2000));
    slider->GetTextEditor()->setText("2.5", false);
    slider->textEditorReturnKeyPressed(*slider->GetTextEditor());
    EXPECT_TRUE(slider->IsEditing());
    EXPECT_FLOAT_EQ(Param().value, 0.0f);
    slider->textEditorEscapeKeyPressed(*slider->GetTextEditor());
    EXPECT_FALSE(slider->IsEditing());
    // Armed again, a letter closes without typing anything.
    slider->mouseDown(MouseAt(*slider, {50, 10}));
    slider->mouseUp(MouseAt(*slider, {50, 10}));
    // False hands the letter on to other key handlers, while the slider still gives up its armed
    // state.
    EXPECT_FALSE(slider->keyPressed(juce::KeyPress('a', juce::ModifierKeys(), 'a')));
    EXPECT_FALSE(slider->IsKeyboardArmed());
}

TEST_F(TextSliderView, ValueSpanRunsFromTheMiddle)
{
    // Written out because Build fixes the width at 100. A width of 101 puts the middle at 50.5,
    // inside a pixel column.
    mXml = std::make_unique<XmlFragment>("<textslider x='0' y='0' w='101' h='20' param='7'/>");
    std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "t", nullptr, shared));
    DeclarativeUI::SmartComponent::GetSmartComponentAttribute(mXml->Root(), slider.get(), shared);
    // Cleared at creation, so a pixel that was never painted reads as 0.
    juce::Image image(juce::Image::ARGB, 101, 20, true);
    {
        juce::Graphics g(image);
        slider->PaintValueSpan(g, juce::Colours::transparentBlack, juce::Colours::red, true, 0.0f, -0.5f);
    }
    // Full-height bar (4 px) from 25.75 to 50.5 on the left, half height on the right.
    EXPECT_EQ(image.getPixelAt(30, 17).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(image.getPixelAt(30, 15).getARGB(), 0xFFFF0000u);
    // Column 20 lies left of the bar's start. Below, row 17 is inside both bar heights and row 15
    // only inside the full one, so the pair at column 70 proves the half height.
    EXPECT_EQ(image.getPixelAt(20, 17).getARGB(), 0u);
    EXPECT_EQ(image.getPixelAt(70, 17).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(image.getPixelAt(70, 15).getARGB(), 0u);
}

}  // namespace

} // namespace TextSliderTestsLocal
