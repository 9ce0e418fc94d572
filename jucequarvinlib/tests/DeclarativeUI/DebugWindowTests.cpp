// The debug window's controller and its editors: selection by Alt-click,
// moving within the parent, typed bounds, the bound parameter, rebuild.
#include "DeclarativeUI/DebugWindow.h"
#include "DeclarativeUI/RootViews.h"
#include "Widgets/Button.h"

#include "../TestSupport.h"
#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace Quarvin::JuceQuarvinLib::Debug;

namespace
{

// A widget bound to a single parameter, which the parameter editor needs to have something to
// show. The model update is empty because the tests read the editor's fields, not the knob.
class DebugKnob : public SmartComponent, public IViewControlled
{
public:
    // SmartComponent is the first base, so it is already constructed when the binding receives
    // this as its component.
    DebugKnob(IParameterControllerGenerator* generator, uint32_t id)
        : SmartComponent("knob"), IViewControlled(generator, id, this)
    {
    }
    void UpdateViewFromModel(uint32_t) override {}
};

// Both positions are relative to the component, which is also the event's originator. The last
// argument marks the event as a drag as soon as the position differs from the press, so a call
// with the default points is a plain click.
juce::MouseEvent DebugEvent(juce::Component& component, juce::ModifierKeys mods, juce::Point<float> position = {},
                         juce::Point<float> pressedAt = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &component, &component, now, pressedAt, now, 1, position != pressedAt);
}

const juce::ModifierKeys kDebugAlt(juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kDebugShift(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kDebugPlain(juce::ModifierKeys::leftButtonModifier);

// Members are destroyed in reverse order: the controller goes before the page whose widgets it
// listens to, and the generator outlives both.
class DebugTools : public ::testing::Test
{
protected:
    // The page has its size and each widget its bounds before AddRelativeChild. The numbers
    // matter, since the tests derive their limits from them.
    void SetUp() override
    {
        page.setBounds(0, 0, 100, 80);
        first = new SmartComponent("first");
        first->setBounds(10, 20, 20, 10);
        page.AddRelativeChild(first);
        second = new SmartComponent("second");
        second->setBounds(50, 50, 30, 20);
        page.AddRelativeChild(second);
        knob = new DebugKnob(&generator, 7);
        knob->setBounds(0, 0, 10, 10);
        page.AddRelativeChild(knob);
        // The cast gives the braced list a single element type; without it the loop's initializer
        // list could not be deduced from SmartComponent* and DebugKnob*.
        for (SmartComponent* component : {first, second, static_cast<SmartComponent*>(knob)})
            component->AddListener(&controller);
        controller.setSize(400, 400);
    }
    // The result of FindField is dereferenced unchecked, so the name must be one the editor has.
    std::string Field(DebugComponentEditor& editor, const std::string& name)
    {
        return editor.FindField(name)->GetFieldText();
    }
    // Calls the listener method directly instead of sending a real click. On the component already
    // selected it starts the delayed deselection.
    void Select(SmartComponent* component) { controller.onSmartComponentClicked(component, DebugEvent(*component, kDebugAlt)); }

    WidgetTests::FakeGenerator generator;
    SmartComponent page{"page"};
    SmartComponent* first = nullptr;
    SmartComponent* second = nullptr;
    DebugKnob* knob = nullptr;
    DebugController controller;
};

TEST_F(DebugTools, AltClickSelectsMovesAndDeselectsLater)
{
    controller.onSmartComponentClicked(first, DebugEvent(*first, kDebugPlain));
    EXPECT_EQ(controller.GetSelected(), nullptr) << "a click without Alt changes nothing";

    Select(first);
    EXPECT_EQ(controller.GetSelected(), first);
    EXPECT_TRUE(first->IsHighlighted());
    EXPECT_EQ(Field(controller.GetMover(), "title"), "first");
    EXPECT_EQ(Field(controller.GetMover(), "x"), "10");
    EXPECT_EQ(Field(controller.GetMover(), "h"), "10");

    Select(second);
    EXPECT_EQ(controller.GetSelected(), second) << "another component takes the selection at once";
    EXPECT_FALSE(first->IsHighlighted());
    EXPECT_EQ(Field(controller.GetMover(), "title"), "second");

    Select(second);
    EXPECT_EQ(controller.GetSelected(), second) << "the selected one goes only after a short delay";
    // The deselection needs the message loop, so messages are pumped until it happens, for at most
    // 2000 ms. Checking directly after the click would still see the selection.
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return controller.GetSelected() == nullptr; }, 2000));
    EXPECT_FALSE(second->IsHighlighted());
    EXPECT_EQ(Field(controller.GetMover(), "title"), "");
}

TEST_F(DebugTools, TypedBoundsAreEvaluatedAndEmptySizesAreZero)
{
    Select(first);
    SmartComponentMover& mover = controller.GetMover();
    // The field takes an expression: 2*(3+4) gives the 14 expected as the new x.
    mover.FindField("x")->SetFieldText("2*(3+4)");
    mover.FindField("y")->SetFieldText("5");
    mover.FindField("w")->SetFieldText("");
    mover.FindField("h")->SetFieldText("");
    mover.FindField("title")->SetFieldText("renamed");
    mover.ApplyBounds();
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(14, 5, 0, 0));
    EXPECT_EQ(first->getName(), "first") << "the title is not applied";

    // One bad field rejects the whole set, and the x field then shows the component's real 14
    // again instead of the typed text.
    mover.FindField("x")->SetFieldText("oops");
    mover.ApplyBounds();
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(14, 5, 0, 0)) << "an unreadable field moves nothing";
    EXPECT_EQ(Field(mover, "x"), "14");
}

// One key press: the component starts at from and must end at to. The name becomes the suffix of
// the test's name.
struct SArrowCase
{
    const char* name;
    int key;
    juce::Point<int> from;
    juce::Point<int> to;
};

class DebugArrowKeys : public DebugTools, public ::testing::WithParamInterface<SArrowCase>
{
};

// The page is 100 x 80, the component 20 x 10.
TEST_P(DebugArrowKeys, MoveByOneInsideTheParent)
{
    const SArrowCase& c = GetParam();
    // The start position is set before the selection, and may lie outside the range the mover
    // allows.
    first->setTopLeftPosition(c.from);
    Select(first);
    EXPECT_TRUE(controller.GetMover().keyPressed(juce::KeyPress(c.key)));
    EXPECT_EQ(first->getPosition(), c.to);
    EXPECT_EQ(Field(controller.GetMover(), "x"), std::to_string(c.to.x));
    // The parent's record follows, so a later layout keeps the move.
    page.setSize(200, 160);
    // Doubling the page from 100 x 80 to 200 x 160 doubles the position: after "Up", (10, 19)
    // becomes (20, 38). A move that changed only the component's bounds would be lost here.
    EXPECT_EQ(first->getPosition(), c.to * 2);
}

// The largest allowed position is (100 - 20, 80 - 10) = (80, 70). The step is taken first and then
// limited, so 75 goes up to 74 and ends at 70, and 90 goes left to 89 and ends at 80. At an edge
// the key is still used, though nothing moves.
INSTANTIATE_TEST_SUITE_P(
    Keys, DebugArrowKeys,
    ::testing::Values(SArrowCase{"Up", juce::KeyPress::upKey, {10, 20}, {10, 19}},
                      SArrowCase{"UpFromBeyondTheEdge", juce::KeyPress::upKey, {10, 75}, {10, 70}},
                      SArrowCase{"UpAtTheTop", juce::KeyPress::upKey, {10, 0}, {10, 0}},
                      SArrowCase{"DownAtTheBottom", juce::KeyPress::downKey, {10, 70}, {10, 70}},
                      SArrowCase{"Left", juce::KeyPress::leftKey, {10, 20}, {9, 20}},
                      SArrowCase{"RightAtTheEdge", juce::KeyPress::rightKey, {80, 20}, {80, 20}},
                      SArrowCase{"LeftFromBeyondTheEdge", juce::KeyPress::leftKey, {90, 20}, {80, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

// keyPressed returns false for these, which in JUCE lets the key travel on to other components.
TEST_F(DebugTools, OtherKeysOrNoSelectionAreNotUsed)
{
    EXPECT_FALSE(controller.GetMover().keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    Select(first);
    EXPECT_FALSE(controller.GetMover().keyPressed(juce::KeyPress('a')));
}

TEST_F(DebugTools, ShiftDragStaysInsideTheParent)
{
    Select(first);
    SmartComponentMover& mover = controller.GetMover();
    mover.onSmartComponentMouseDown(first, DebugEvent(*first, kDebugShift, {5, 5}, {5, 5}));
    // The move is the distance from the press: (30.4 - 5, 2 - 5) = (25.4, -3). Added to the start
    // (10, 20) and made whole, it gives (35, 17).
    mover.onSmartComponentMouseDrag(first, DebugEvent(*first, kDebugShift, {30.4f, 2}, {5, 5}));
    EXPECT_EQ(first->getPosition(), juce::Point<int>(35, 17));
    // Far outside on both axes, so x stops at 100 - 20 = 80 and y at 0.
    mover.onSmartComponentMouseDrag(first, DebugEvent(*first, kDebugShift, {500, -300}, {5, 5}));
    EXPECT_EQ(first->getPosition(), juce::Point<int>(80, 0));
    EXPECT_EQ(first->getWidth(), 20) << "the size is kept";
    // With Shift this drag would have moved the component 5 to the left, so the unchanged position
    // shows that the modifier is checked on each drag event.
    mover.onSmartComponentMouseDrag(first, DebugEvent(*first, kDebugPlain, {0, 0}, {5, 5}));
    EXPECT_EQ(first->getPosition(), juce::Point<int>(80, 0)) << "without Shift a drag moves nothing";
    EXPECT_EQ(Field(mover, "x"), "80");
}

TEST_F(DebugTools, ParameterFieldsShowTheBoundParameter)
{
    // Set before the selection, which fills the fields. The value is then shown with four
    // decimals.
    generator.params[7].value = 0.25f;
    Select(knob);
    SmartComponentParamEditor& editor = controller.GetParamEditor();
    EXPECT_EQ(Field(editor, "param"), "param");
    EXPECT_EQ(Field(editor, "val"), "0.2500");
    EXPECT_EQ(Field(editor, "display_name"), "param");

    editor.FindField("display_name")->SetFieldText("Cutoff");
    // Return commits the typed name. Selecting another widget and coming back then shows that the
    // name is stored outside the text field.
    editor.textEditorReturnKeyPressed(editor.FindField("display_name")->GetEditor());
    Select(first);
    for (const char* name : {"param", "val", "display_name"})
        EXPECT_EQ(Field(editor, name), "") << name << " of a widget without a parameter";
    Select(knob);
    EXPECT_EQ(Field(editor, "display_name"), "Cutoff") << "the noted name is kept for the window's life";
}

TEST_F(DebugTools, ADeletedSelectionIsForgotten)
{
    Select(second);
    EXPECT_EQ(controller.GetParamEditor().GetComponent(), second);
    // The page hands the widget back and the test deletes it. The controller and both editors held
    // a pointer to it, so its destruction must clear them; second itself dangles from here on.
    delete page.ReleaseRelativeChild("second");
    EXPECT_EQ(controller.GetSelected(), nullptr);
    EXPECT_EQ(controller.GetMover().GetComponent(), nullptr);
    EXPECT_EQ(Field(controller.GetMover(), "title"), "");
}

TEST_F(DebugTools, LayoutAndRebuildButton)
{
    // All numbers follow from the 400 x 400 set in SetUp. The mover takes the upper 200, the
    // parameter editor the next 150, and the button starts at 350. The field h is in the fifth row
    // of 40, hence y = 160, and starts 50 from the left, which leaves 350 of the width.
    EXPECT_EQ(controller.GetMover().getBounds(), juce::Rectangle<int>(0, 0, 400, 200));
    EXPECT_EQ(controller.GetParamEditor().getBounds(), juce::Rectangle<int>(0, 200, 400, 150));
    EXPECT_EQ(controller.GetRebuildButton().getBounds(), juce::Rectangle<int>(50, 350, 100, 33));
    EXPECT_EQ(controller.GetMover().FindField("h")->getBounds(), juce::Rectangle<int>(50, 160, 350, 40));

    ViewComp root("root");
    BaseView view(nullptr, &root, true);
    Button& rebuild = controller.GetRebuildButton();
    // Without an owner view the click has nothing to rebuild and must pass without effect. The
    // same click after SetOwnerView schedules the rebuild.
    controller.onSmartComponentClicked(&rebuild, DebugEvent(rebuild, kDebugPlain));
    EXPECT_FALSE(view.IsRebuildScheduled());
    controller.SetOwnerView(&view);
    controller.onSmartComponentClicked(&rebuild, DebugEvent(rebuild, kDebugPlain));
    EXPECT_TRUE(view.IsRebuildScheduled());
    EXPECT_EQ(controller.GetSelected(), nullptr);
}

}  // namespace
