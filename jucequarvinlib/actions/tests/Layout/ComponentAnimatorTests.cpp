/*
 * Checks layouts that move their items over time instead of placing them at once. The fixture
 * holds a row 400 wide, fills it with children and builds either a ComponentAnimator, started
 * through its animate slot, or an AnimatedLayout, which reacts to a child's resize by itself. Time
 * comes from a counter in the fixture, and Tick advances it and calls the timer callback. As a
 * move's first tick only starts its clock, the tests send a tick of 0 ms before they measure any
 * travel.
 */
#include "UIActions/Layout/AnimatedLayout.h"
#include "UIActions/Layout/ComponentAnimator.h"

#include "ActionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace ComponentAnimatorTestsLocal
{

using namespace ActionTests;
using Quarvin::JuceQuarvinLib::AnimatedLayout;
using Quarvin::JuceQuarvinLib::ComponentAnimator;
using Quarvin::JuceQuarvinLib::MovingLayout;

namespace
{

class MovingLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        container.setBounds(0, 0, 400, 40);
        shared.namedComponents["Row"] = &container;
        shared.rootComponent = &container;
    }

    // Both calls matter: the first makes the child a visible JUCE child of the row, the second
    // enters it in the row's list of relative children, which is the list a later test takes an
    // item out of. The name is what the title attributes in the XML refer to.
    SmartComponent* Child(const std::string& name, int x, int w)
    {
        auto* child = new SmartComponent(name);
        child->setBounds(x, 0, w, 20);
        container.addAndMakeVisible(child);
        container.AddRelativeChild(child);
        return child;
    }

    // T picks the class whose Create is called, and the XML root element has to fit it, because
    // the cast does no check. The clock lambda reads the fixture's time, so the result must be
    // destroyed before the fixture.
    template <typename T>
    std::unique_ptr<T> Build(const std::string& xml)
    {
        JuceTestSupport::XmlFragment fragment(xml);
        std::unique_ptr<T> built(static_cast<T*>(T::Create(fragment.Root(), "A", shared)));
        built->SetClock([this] { return now; });
        return built;
    }

    // One timer tick, ms after the previous one.
    void Tick(MovingLayout& layout, int64_t ms)
    {
        now += ms;
        layout.timerCallback();
    }

    // The order is that of the vector passed in, so expected lists read in the order in which the
    // test created its items.
    static std::vector<int> Xs(const std::vector<SmartComponent*>& items)
    {
        std::vector<int> xs;
        for (auto* c : items)
            xs.push_back(c->getX());
        return xs;
    }

    SmartComponent container{"Row"};
    SShared shared;
    int64_t now = 1000;
};

// Timing given on a child also gives it two positions: packing uses the default 500 ms.
const char* const kThree = "<component-animator component=\"Row\" horizontal=\"1\"><smartcomponent title=\"A\"/>"
                           "<smartcomponent title=\"B\"/><smartcomponent title=\"C\"/></component-animator>";

// Packed without gaps, widths 30, 40 and 50 give the targets 0, 30 and 70. Halfway through the 500
// ms, B is at 200 - 170 / 2 = 115 and C at 300 - 230 / 2 = 185. The 251 ms that follow pass the
// end by 1 ms, and the items stand exactly on their targets.
TEST_F(MovingLayoutTest, AnimatePacksTheItemsOverTime)
{
    std::vector<SmartComponent*> items{Child("A", 100, 30), Child("B", 200, 40), Child("C", 300, 50)};
    auto animator = Build<ComponentAnimator>(kThree);
    CallSlot<void()>(*animator, "animate");
    ASSERT_EQ(animator->GetMoves().size(), 3u);
    EXPECT_TRUE(animator->isTimerRunning());
    Tick(*animator, 0);
    EXPECT_EQ(Xs(items), (std::vector<int>{100, 200, 300}));
    Tick(*animator, 250);
    EXPECT_EQ(Xs(items), (std::vector<int>{50, 115, 185}));
    Tick(*animator, 251);
    EXPECT_EQ(Xs(items), (std::vector<int>{0, 30, 70}));
    EXPECT_EQ(items[2]->getY(), 0);
    // The empty list and the stopped timer are checked one tick after the arrival.
    Tick(*animator, 10);
    EXPECT_TRUE(animator->GetMoves().empty());
    EXPECT_FALSE(animator->isTimerRunning());
}

// After 100 of 500 ms A has covered a fifth of the way from 100 to 0 and is at 80. The second call
// turns the existing move round and adds no other, so the list still holds one. The way back to
// 100 then takes 100 ms, not 500.
TEST_F(MovingLayoutTest, AnimateAgainReversesTheRunningMoves)
{
    SmartComponent* a = Child("A", 100, 30);
    auto animator = Build<ComponentAnimator>(
        "<component-animator component=\"Row\" horizontal=\"1\"><smartcomponent title=\"A\"/></component-animator>");
    CallSlot<void()>(*animator, "animate");
    Tick(*animator, 0);
    Tick(*animator, 100);
    EXPECT_EQ(a->getX(), 80);
    CallSlot<void()>(*animator, "animate");
    ASSERT_EQ(animator->GetMoves().size(), 1u);
    Tick(*animator, 0);
    EXPECT_EQ(a->getX(), 80) << "takes as long back as it had travelled";
    Tick(*animator, 100);
    EXPECT_EQ(a->getX(), 100);
}

// The targets are fractions of the row: 0.5 * 400 = 200 and 0.025 * 400 = 10. A starts at 5, which
// is neither of its two positions, and the first call sends it to the final one.
TEST_F(MovingLayoutTest, ItemWithTwoPositionsGoesBackAndForth)
{
    // A switch's knob travels less than the tolerance that finds its end: it comes back too.
    for (const auto& [final, target] : {std::pair<const char*, int>{"0.5", 200}, {"0.025", 10}})
    {
        SmartComponent* a = Child("A", 5, 30);
        auto animator = Build<ComponentAnimator>(
            std::string("<component-animator component=\"Row\" horizontal=\"1\"><smartcomponent title=\"A\" "
                        "time-ms=\"500\" nb-step=\"10\" initial-pos-x=\"0\" final-pos-x=\"") +
            final + "\"/></component-animator>");
        for (int expected : {target, 0, target})
        {
            CallSlot<void()>(*animator, "animate");
            Tick(*animator, 0);
            Tick(*animator, 501);
            EXPECT_EQ(a->getX(), expected) << final;
            // This extra tick lets the finished move be cleared, so that the next call starts a
            // new move and does not reverse the old one.
            Tick(*animator, 1);
        }
        // The second round makes another child named A, so the first one has to leave the row's
        // list. The animator goes before that, and is not at work on the list when it changes.
        animator.reset();
        container.RemoveRelativeChild(a);
    }
}

// A smaller size is kept as pending while a larger one is applied at once. The shrink is asked for
// again after the enlargement to 500, and the row becomes 300 wide once the move has run its 500
// ms.
TEST_F(MovingLayoutTest, ShrinkWaitsForTheEndOfAMove)
{
    Child("A", 100, 30);
    // Without listening, the container's own resize does not re-pack it.
    auto animator = Build<ComponentAnimator>(
        "<component-animator component=\"Row\" horizontal=\"1\" listen-comps=\"0\"><smartcomponent title=\"A\"/>"
        "</component-animator>");
    animator->SetLayoutSize(300, 40);
    EXPECT_EQ(container.getWidth(), 400);
    EXPECT_EQ(animator->GetPendingWidth(), 300);
    animator->SetLayoutSize(500, 40);
    EXPECT_EQ(container.getWidth(), 500) << "an enlargement is applied at once";
    animator->SetLayoutSize(300, 40);
    CallSlot<void()>(*animator, "animate");
    Tick(*animator, 0);
    Tick(*animator, 501);
    EXPECT_EQ(container.getWidth(), 300);
}

struct RefusalCase
{
    const char* name;
    const char* xml;
    const char* error;
};

class MovingLayoutRefusals : public MovingLayoutTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// The child A exists, so the cases that name it are refused for their timing and not for an
// unknown component. The rfind call at position 0 tests how the XML begins and so chooses the
// class to create.
TEST_P(MovingLayoutRefusals, RefusedAtCreate)
{
    Child("A", 0, 30);
    const auto& c = GetParam();
    const std::string error = ThrownText([&] {
        JuceTestSupport::XmlFragment fragment(c.xml);
        if (std::string(c.xml).rfind("<animated-layout", 0) == 0)
            delete AnimatedLayout::Create(fragment.Root(), "A", shared);
        else
            delete ComponentAnimator::Create(fragment.Root(), "A", shared);
    });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

// The same stray group element is reported under a different prefix by each class, which is why it
// appears twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovingLayoutRefusals,
    ::testing::Values(
        RefusalCase{"ZeroTime",
                    "<component-animator component=\"Row\"><smartcomponent title=\"A\" time-ms=\"0\" nb-step=\"10\"/>"
                    "</component-animator>",
                    "time-ms and nb-step must be above 0"},
        RefusalCase{"ZeroSteps",
                    "<animated-layout component=\"Row\"><smartcomponent title=\"A\" time-ms=\"100\" nb-step=\"0\"/>"
                    "</animated-layout>",
                    "time-ms and nb-step must be above 0"},
        RefusalCase{"GroupInAnimator", "<component-animator component=\"Row\"><group/></component-animator>",
                    "[ComponentAnimator] Unknown node group"},
        RefusalCase{"GroupInAnimatedLayout", "<animated-layout component=\"Row\"><group/></animated-layout>",
                    "[LAYOUT] Unknown node group"}),
    [](const auto& info) { return std::string(info.param.name); });

// The timing stands on B alone but becomes that of the layout, so C glides as well. Widening A
// from 30 to 60 moves B's target from 30 to 60 and C's from 70 to 100, while A stays at 0. After
// 100 of 200 ms B is halfway, at 45.
TEST_F(MovingLayoutTest, AnimatedLayoutGlidesAllButTheFirstItem)
{
    std::vector<SmartComponent*> items{Child("A", 0, 30), Child("B", 30, 40), Child("C", 70, 50)};
    auto layout = Build<AnimatedLayout>(
        "<animated-layout component=\"Row\" horizontal=\"1\"><smartcomponent title=\"A\"/><smartcomponent title=\"B\" "
        "time-ms=\"200\" nb-step=\"4\"/><smartcomponent title=\"C\"/></animated-layout>");
    layout->onAllGUILoaded();
    EXPECT_TRUE(layout->GetMoves().empty()) << "placements while loading are immediate";
    EXPECT_EQ(layout->GetTimeMs(), 200);

    items[0]->setSize(60, 20);
    EXPECT_EQ(items[0]->getX(), 0);
    EXPECT_EQ(items[1]->getX(), 30) << "moves, does not jump";
    ASSERT_FALSE(layout->GetMoves().empty());
    Tick(*layout, 0);
    Tick(*layout, 100);
    EXPECT_EQ(items[1]->getX(), 45);
    Tick(*layout, 101);
    Tick(*layout, 1);
    EXPECT_EQ(Xs(items), (std::vector<int>{0, 60, 100}));
    EXPECT_TRUE(layout->GetMoves().empty());
}

// The item leaves while its move is still waiting for its first tick. The ticks must then drop the
// move, or the list would keep an entry for a child the row no longer has.
TEST_F(MovingLayoutTest, MoveOfAnItemThatLeftTheListIsDropped)
{
    SmartComponent* a = Child("A", 100, 30);
    auto animator = Build<ComponentAnimator>(
        "<component-animator component=\"Row\" horizontal=\"1\"><smartcomponent title=\"A\"/></component-animator>");
    CallSlot<void()>(*animator, "animate");
    container.RemoveRelativeChild(a);
    Tick(*animator, 10);
    Tick(*animator, 10);
    EXPECT_TRUE(animator->GetMoves().empty());
}

}  // namespace

} // namespace ComponentAnimatorTestsLocal
