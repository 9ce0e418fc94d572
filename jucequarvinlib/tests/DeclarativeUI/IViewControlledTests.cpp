// The binding's checks for widgets that show a parameter as positions.
#include "DeclarativeUI/IViewControlled.h"

#include "../Widgets/WidgetTestSupport.h"
#include "CException.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace IViewControlledTestsLocal
{

using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

// Binds parameter 5 and accepts a null component, which the checks then name as None.
class Positions : public IViewControlled
{
public:
    Positions(IParameterControllerGenerator* generator, SmartComponent* component)
        : IViewControlled(generator, 5u, component)
    {
    }
    void UpdateViewFromModel(uint32_t) override {}
};

// Runs the check and returns the exception's text up to its last opening parenthesis, which drops
// the closing part the exception adds. An earlier one such as "(4)" stays in the text. Without a
// parenthesis rfind gives npos and the whole text is returned.
std::string MessageOf(const std::function<void()>& check)
{
    try
    {
        check();
    }
    catch (const Quarvin::CException& e)
    {
        const std::string text = e.what();
        return text.substr(0, text.rfind('('));
    }
    // Reached when the check returns normally, so a missing exception shows up as a readable
    // mismatch. Exceptions of other types pass through to GoogleTest.
    return "no exception";
}

TEST(DiscreteChecks, NameTheParameterAndTheComponent)
{
    WidgetTests::FakeGenerator generator;
    SmartComponent switcher("Switcher");
    Positions bound(&generator, &switcher);
    EXPECT_EQ(MessageOf([&] { bound.CheckDiscreteParameter(5); }),
              "IViewControlled - The parameter param(attached to Switcher) should be discrete but isn't, maybe you "
              "forgot to assign an item list for this parameter.");
    // The count is changed after the binding was made, and the next check already sees it, so it
    // is read from the generator at each call.
    generator.params[5].discreteCount = 3;
    EXPECT_EQ(bound.CheckDiscreteParameter(5), 3);
    // Matching counts return quietly; an exception here would fail the test.
    bound.CheckDiscreteParameterCount(5, 3);
    Positions alone(&generator, nullptr);
    // Parameter 5 still has the 3 values set above, so asking for 4 must throw.
    EXPECT_EQ(MessageOf([&] { alone.CheckDiscreteParameterCount(5, 4); }),
              "IViewControlled - The parameter param(attached to None) have 3 discrete values but this not match to "
              "the component nb values (4)");
    // Not built by a UI builder: no preset manager, no undo.
    EXPECT_EQ(alone.GetUndoSystem(), nullptr);
}

// Binds two ids at once; their order matters, as the first one is the current binding.
class TwoParameters : public IViewControlled
{
public:
    TwoParameters(IParameterControllerGenerator* generator, SmartComponent* component)
        : IViewControlled(generator, std::vector<uint32_t>{5u, 6u}, component)
    {
    }
    void UpdateViewFromModel(uint32_t) override {}
};

// Each parameter of a binding has its own learn overlay and its
// controller's engine parameter.
TEST(BindingOfTwo, AnIdHasItsOwnOverlayAndEngineParameter)
{
    WidgetTests::FakeGenerator generator;
    SmartComponent widget("Widget");
    TwoParameters bound(&generator, &widget);
    bound.InitMidiAssignables(nullptr, &widget);
    Quarvin::JuceQuarvinLib::MidiAssignable* first = bound.GetMidiAssignable(5);
    // An assertion, because the comparisons below would prove little against a null overlay.
    ASSERT_NE(first, nullptr);
    EXPECT_NE(bound.GetMidiAssignable(6), first);
    // The fallback means that a non-null result does not show that the id is bound.
    EXPECT_EQ(bound.GetMidiAssignable(99), first) << "an unbound id gives the first binding's";
    EXPECT_EQ(bound.GetMidiOverlay(), first) << "the current binding is the first";
    EXPECT_EQ(bound.GetEngineParamId(6), 6u);
    EXPECT_EQ(bound.GetEngineParamId(5), 5u);
}

}  // namespace

} // namespace IViewControlledTestsLocal
