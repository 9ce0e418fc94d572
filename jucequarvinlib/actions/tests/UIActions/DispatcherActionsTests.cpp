/*
 * Builds an interface from dispatch_gui.xml and checks that its actions work together once wired.
 * The fixture registers widgets and actions, builds the XML under a bare root component, and is
 * then driven by a change of parameter 3 in the fake generator, by a slot call or by mouse events
 * on a button. Results are read back from toggle states, texts and positions of widgets, or from
 * pixels of a snapshot.
 */
#include "UIActions/RegisterUIActions.h"

#include "ActionTestSupport.h"
#include "DeclarativeUI/UIBuilder.h"
#include "Widgets/BasicWidgets.h"
#include "Widgets/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ActionTests;

namespace
{

const std::string kData = std::string(SOLVANE_TEST_DIR) + "/data/";

// A builder whose parameters are the fakes: parameter 3 has three items.
class FakeBuilder : public UIBuilder
{
public:
    explicit FakeBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0)
    {
        // Three values sit at 0, 0.5 and 1, so a change to 1.0 selects the last item, "High".
        generator.params[3].discreteCount = 3;
        generator.params[3].items = {"Low", "Mid", "High"};
    }
    IParameterController* CreateParameterController(uint32_t id, SmartComponent* component,
                                                     IViewControlled* view) override
    {
        return generator.CreateParameterController(id, component, view);
    }
    void SetParameterControllerId(IParameterController*, uint32_t) override {}

    IndexedGenerator generator;
};

class DispatcherActionsBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both registrations come before the build, whose XML uses widgets and actions by element
        // name.
        Quarvin::JuceQuarvinLib::Widgets::RegisterBasicWidgets();
        Quarvin::JuceQuarvinLib::Actions::RegisterUIActions();
        ASSERT_TRUE(builder.BuildUI(kData + "dispatch_gui.xml", "", false)) << builder.GetLastError();
    }
    // Reads the three mode buttons in order, so one comparison shows which is lit and that the
    // others are not.
    std::vector<bool> Lit()
    {
        std::vector<bool> lit;
        for (const char* name : {"Mode 0", "Mode 1", "Mode 2"})
            lit.push_back(dynamic_cast<Button*>(builder.FindWidget(name))->GetToggleState());
        return lit;
    }

    SmartComponent root{"View Component"};
    FakeBuilder builder{&root};
};

TEST_F(DispatcherActionsBuild, EveryElementIsBuiltAndWired)
{
    for (const char* name : {"Modes Off", "Modes Clear", "Modes Light", "Mode Row", "Mode Name", "Initial Name", "Mover",
                             "Follower", "Pass", "Visible"})
        EXPECT_EQ(builder.GetShared().namedActions.count(name), 1u) << name;
    // After the build: the converters showed the parameter, the constant its entry.
    EXPECT_EQ(Lit(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(builder.FindWidget("Shown Mode")->GetText(), "Low");
    EXPECT_EQ(builder.FindWidget("Under")->GetText(), "second");

    builder.generator.Change(3, 1.0f);
    EXPECT_EQ(Lit(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(builder.FindWidget("Shown Mode")->GetText(), "High");
    // The bound positioner follows the parameter to its third layout, "b".
    EXPECT_EQ(builder.FindWidget("Marker")->getPosition(), juce::Point<int>(200, 100));
    // The relative positioner puts it back right of the label when told.
    auto* follower = dynamic_cast<Slots*>(builder.GetShared().namedActions.at("Follower"));
    ASSERT_NE(follower, nullptr);
    CallSlot<void()>(*follower, "reposition");
    EXPECT_EQ(builder.FindWidget("Marker")->getPosition(), juce::Point<int>(100, 100));
}

TEST_F(DispatcherActionsBuild, AClickMovesTheBadgeThroughItsPositionner)
{
    // The snapshot covers the root's own bounds, so they must hold the probed points, up to x 305
    // and y 255.
    root.setBounds(0, 0, 400, 300);
    auto* button = builder.FindWidget("Mode 2");
    const auto click = [&] {
        const auto event = WidgetTests::MouseAt(*button, {5, 5});
        button->mouseDown(event);
        button->mouseUp(event);
    };
    // Draws the root afresh on each call, so it sees the state after the clicks made so far.
    const auto red = [&](int x, int y) {
        const auto image = root.createComponentSnapshot(root.getLocalBounds());
        return JuceTestSupport::Pixel(image, x, y) == 0xFFFF0000u;
    };
    EXPECT_TRUE(red(5, 255));
    click();
    EXPECT_TRUE(red(305, 255));
    EXPECT_FALSE(red(5, 255));
    // A second click on the same button brings the badge back from x 305 to x 5.
    click();
    EXPECT_TRUE(red(5, 255));
}

}  // namespace
