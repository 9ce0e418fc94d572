/*
 * Tests two ways of placing components from XML: named layouts that store positions as fractions
 * of the parent's size, and placement against the edge of a reference component. The fixture holds
 * a small panel with coloured children and registers them by name, and each test builds a
 * positionner against that shared state. Layouts are applied through a slot, by a bound parameter
 * or when the parent is resized. Relative placement runs from its slot or when a watched component
 * moves or changes visibility. Tables of cases cover the resulting positions and the XML that must
 * be refused.
 */
#include "UIActions/Positionners.h"

#include "ActionTestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace PositionnersTestsLocal
{

using namespace ActionTests;

namespace
{

// A component that paints itself in one colour, for pixel probes.
class Swatch : public SmartComponent
{
public:
    Swatch(const std::string& name, juce::Colour colour) : SmartComponent(name), mColour(colour) {}
    // Fills the whole component, so any pixel inside its bounds identifies it.
    void PaintSmartComponent(juce::Graphics& g) override { g.fillAll(mColour); }

private:
    juce::Colour mColour;
};

class PositionnerTest : public ::testing::Test
{
protected:
    // The panel measures 400 x 300, and the expected positions are worked out from the bounds set
    // here. Parameters 3 and 4 get three and four discrete values, which a bound positionner
    // compares with its number of layout items.
    PositionnerTest()
    {
        panel.setBounds(0, 0, 400, 300);
        box.setBounds(10, 10, 40, 20);
        reference.setBounds(100, 100, 60, 20);
        condition.setBounds(0, 0, 5, 5);
        for (SmartComponent* child : {&box, &reference, &condition})
            panel.addAndMakeVisible(child);
        for (SmartComponent* c : {&panel, &box, &reference, &condition})
            shared.namedComponents[c->getName().toStdString()] = c;
        shared.generator = &generator;
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
        generator.params[3].discreteCount = 3;
        generator.params[4].discreteCount = 4;
    }

    // Picks the factory by type. The XML fragment ends with this call, so a positionner can't go
    // back to its nodes later. For the layout types the result is null when the factory made an
    // object of another type.
    template <typename T>
    std::unique_ptr<T> Build(const std::string& xml)
    {
        JuceTestSupport::XmlFragment fragment(xml);
        if constexpr (std::is_same_v<T, RelativePositionner>)
            return std::unique_ptr<T>(RelativePositionner::Create(fragment.Root(), "P", shared));
        else
            return std::unique_ptr<T>(dynamic_cast<T*>(PositionnerControlled::Create(fragment.Root(), "P", shared)));
    }

    Swatch panel{"Panel", juce::Colours::black};
    Swatch box{"Box", juce::Colours::red};
    Swatch reference{"Ref", juce::Colours::blue};
    Swatch condition{"If", juce::Colours::green};
    IndexedGenerator generator;
    SShared shared;
};

// Layout 0 puts the box at a quarter of the panel's width, PW/4, and at y = 75. Layout 1 puts it
// at (300, 0) and hides it.
const std::string kTwoLayouts =
    "<positionner parent=\"Panel\"><layout name=\"left\"><component name=\"Box\" x=\"PW/4\" y=\"75\"/></layout>"
    "<layout name=\"right\"><component name=\"Box\" x=\"300\" y=\"0\" hide=\"1\"/></layout>"
    "<layouts><item name=\"left\"/><item name=\"right\"/></layouts></positionner>";

// The build size is the one the fractions are taken from; the apply size is the one they are
// multiplied with.
struct FractionCase
{
    const char* name;
    int buildWidth, buildHeight;
    int applyWidth, applyHeight;
    juce::Point<int> expected;
};

class PositionnerFractions : public PositionnerTest, public ::testing::WithParamInterface<FractionCase>
{
};

TEST_P(PositionnerFractions, FollowTheParentsCurrentSize)
{
    // The size has to be set before the build, because the fractions are worked out there. Built
    // at 400 x 300, the position (100, 75) is stored as a quarter of each side, so at 800 x 600 it
    // becomes (200, 150). The box keeps its own size.
    panel.setSize(GetParam().buildWidth, GetParam().buildHeight);
    auto positionner = Build<Positionner>(kTwoLayouts);
    panel.setSize(GetParam().applyWidth, GetParam().applyHeight);
    CallSlot<void(int)>(*positionner, "UseLayout", 0);
    EXPECT_EQ(box.getPosition(), GetParam().expected);
    EXPECT_EQ(box.getWidth(), 40);
    EXPECT_EQ(box.getHeight(), 20);
}

INSTANTIATE_TEST_SUITE_P(Positionner, PositionnerFractions,
                         ::testing::Values(FractionCase{"Same", 400, 300, 400, 300, {100, 75}},
                                           FractionCase{"Doubled", 400, 300, 800, 600, {200, 150}},
                                           FractionCase{"ThirdRoundsDown", 300, 300, 100, 100, {25, 25}},
                                           FractionCase{"Shrunk", 400, 300, 200, 100, {50, 25}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PositionnerTest, UseLayoutIsMadeOnDemandAndIgnoresBadIndices)
{
    auto positionner = Build<Positionner>(kTwoLayouts);
    // The slot does not exist until somebody asks for it; CallSlot below makes it.
    EXPECT_FALSE(positionner->HasRegisteredSlot("UseLayout"));
    CallSlot<void(int)>(*positionner, "UseLayout", 1);
    EXPECT_EQ(box.getPosition(), juce::Point<int>(300, 0));
    EXPECT_FALSE(box.isVisible());
    // With two layouts, -1 and 2 lie just outside the valid indices, and the box stays where
    // layout 1 put it.
    for (int index : {-1, 2})
        CallSlot<void(int)>(*positionner, "UseLayout", index);
    EXPECT_EQ(box.getPosition(), juce::Point<int>(300, 0));
    CallSlot<void(int)>(*positionner, "UseLayout", 0);
    // Layout 0 has no hide attribute, which shows the box again after layout 1 hid it.
    EXPECT_TRUE(box.isVisible());
    SSignalSlotEntry entry;
    EXPECT_FALSE(positionner->GetSlot("Other", entry));
}

TEST_F(PositionnerTest, TheMovedComponentShowsAtItsNewPlace)
{
    auto positionner = Build<Positionner>(kTwoLayouts);
    panel.setSize(800, 600);
    positionner->ApplyLayout(0);
    const auto image = panel.createComponentSnapshot(panel.getLocalBounds());
    // The box now covers (200, 150) to (240, 170), so the first probe falls inside it. The second
    // lies within its former place at (10, 10), where the black panel must show again.
    EXPECT_EQ(JuceTestSupport::Pixel(image, 205, 155), juce::Colours::red.getARGB());
    EXPECT_EQ(JuceTestSupport::Pixel(image, 15, 15), juce::Colours::black.getARGB());
}

TEST_F(PositionnerTest, ABoundPositionnerFollowsTheParameter)
{
    auto positionner = Build<PositionnerControlled>(
        "<positionner parent=\"Panel\" param=\"3\"><layout name=\"a\"><component name=\"Box\" x=\"0\" "
        "y=\"0\"/></layout>"
        "<layout name=\"b\"><component name=\"Box\" x=\"200\" y=\"0\"/></layout>"
        "<layouts><item name=\"a\"/><item name=\"b\"/><item name=\"a\"/></layouts></positionner>");
    // Build gives null unless the factory made the parameter-bound type, so this also checks that
    // the param attribute selects it.
    ASSERT_NE(positionner, nullptr);
    // With three values, 0.5 is item 1, layout b, and 1.0 is item 2, which lists layout a a second
    // time.
    generator.Change(3, 0.5f);
    EXPECT_EQ(box.getX(), 200);
    generator.Change(3, 1.0f);
    EXPECT_EQ(box.getX(), 0);
    // Written straight into the field, without a change notice. The resize that follows makes the
    // positionner read the parameter again: layout b stored 200 / 400 = 0.5, and half of the new
    // width is 100.
    generator.params[3].value = 0.5f;
    panel.setSize(200, 300);
    EXPECT_EQ(box.getX(), 100);
}

// The message is the beginning of the expected text; what follows it is not compared.
struct RefusalCase
{
    const char* name;
    std::string xml;
    const char* message;
};

class PositionnerRefusals : public PositionnerTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(PositionnerRefusals, AreCExceptionsAtBuild)
{
    const std::string text = ThrownText([&] {
        JuceTestSupport::XmlFragment fragment(GetParam().xml);
        // The root tag chooses the factory. The temporary pointer deletes the positionner if one
        // is built after all.
        if (std::string(fragment.Root()->name()) == "positionner")
            std::unique_ptr<ISmartComponentListener>(PositionnerControlled::Create(fragment.Root(), "P", shared));
        else
            std::unique_ptr<ISmartComponentListener>(RelativePositionner::Create(fragment.Root(), "P", shared));
    });
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // test for a prefix.
    EXPECT_EQ(text.rfind(GetParam().message, 0), 0u) << text;
}

// Wraps the inner nodes in a positionner whose parent is the panel, unless other attributes are
// given.
std::string Layouts(const std::string& inner, const std::string& attributes = "parent=\"Panel\"")
{
    return "<positionner " + attributes + ">" + inner + "</positionner>";
}

// Several cases break a second rule as well, so they also fix the order of the checks. The unknown
// parent is reported although the layouts node is absent too, and a layout or component given
// twice is reported before that node is missed. ItemCountDiffers lists one item for parameter 4,
// which has four values.
INSTANTIATE_TEST_SUITE_P(
    Positionner, PositionnerRefusals,
    ::testing::Values(
        RefusalCase{"ParentNotFound", Layouts("", "parent=\"Nope\""), "P: Component Nope not found."},
        RefusalCase{"LayoutsMissing", Layouts("<layout name=\"a\"/>"), "Node (layouts) required not defined"},
        RefusalCase{"ListedLayoutMissing", Layouts("<layouts><item name=\"z\"/></layouts>"),
                    "[Positionner] P - layout z not found"},
        RefusalCase{"LayoutTwice", Layouts("<layout name=\"a\"/><layout name=\"a\"/>"),
                    "[Positionner] P - layout a already found"},
        RefusalCase{"ComponentTwice",
                    Layouts("<layout name=\"a\"><component name=\"Box\" x=\"0\" y=\"0\"/><component name=\"Box\" "
                            "x=\"0\" y=\"0\"/></layout>"),
                    "[Positionner] P - layout a - component Box already found"},
        RefusalCase{"ComponentNotFound",
                    Layouts("<layout name=\"a\"><component name=\"Zz\" x=\"0\" y=\"0\"/></layout>"),
                    "Component Zz not found for Positionner P"},
        RefusalCase{"MissingY", Layouts("<layout name=\"a\"><component name=\"Box\" x=\"0\"/></layout>"),
                    "Attribute (y) required not defined"},
        RefusalCase{"BadHide",
                    Layouts("<layout name=\"a\"><component name=\"Box\" x=\"0\" y=\"0\" hide=\"2\"/></layout>"
                            "<layouts/>"),
                    "Invalid argument for attribute hide"},
        RefusalCase{"NotDiscrete", Layouts("<layouts/>", "parent=\"Panel\" param=\"40\""),
                    "[Positionner] P : associated parameter should be discrete"},
        RefusalCase{
            "ItemCountDiffers",
            Layouts("<layout name=\"a\"/><layouts><item name=\"a\"/></layouts>", "parent=\"Panel\" param=\"4\""),
            "[Positionner] P : expected 4 layouts children"},
        RefusalCase{"RelativeWithoutReference",
                    "<relative-positionner comp=\"Box\"><condition offset=\"1\"/>"
                    "</relative-positionner>",
                    "reference_comp is mandatory for repositionner P"},
        RefusalCase{"RelativeComponentNotFound", "<relative-positionner comp=\"Zz\" reference_comp=\"Ref\"/>",
                    "Component Zz not found for Positionner P"},
        RefusalCase{"RelativeBadDirection",
                    "<relative-positionner comp=\"Box\" reference_comp=\"Ref\" direction=\"up\"/>",
                    "Direction up unknown for Positionner P"},
        RefusalCase{"RelativeOffsetNotFinite",
                    "<relative-positionner comp=\"Box\" reference_comp=\"Ref\" offset=\"nan\"/>",
                    "Offset nan is not a finite number for Positionner P"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PositionnerTest, AParentWithoutSizeIsRefusedRatherThanStoringInfiniteFractions)
{
    // One side of zero is enough for the refusal, since the x fraction would need a division by
    // the width.
    panel.setSize(0, 300);
    const std::string text = ThrownText([&] {
        Build<Positionner>(Layouts("<layout name=\"a\"><component name=\"Box\" x=\"0\" y=\"0\"/></layout><layouts/>"));
    });
    EXPECT_EQ(text.rfind("[Positionner] P - layout a - component Box: its parent has no size", 0), 0u) << text;
}

// The expected bounds start from a box of 40 x 40 at (10, 10) and a reference of 60 x 20 at (100,
// 100).
struct RelativeCase
{
    const char* name;
    std::string xml;
    juce::Rectangle<int> expected;
};

class RelativePlacements : public PositionnerTest, public ::testing::WithParamInterface<RelativeCase>
{
};

TEST_P(RelativePlacements, PutTheComponentAgainstTheReference)
{
    // The box is made taller than the reference, so a case shows whose size was used.
    box.setBounds(10, 10, 40, 40);
    auto positionner = Build<RelativePositionner>(GetParam().xml);
    CallSlot<void()>(*positionner, "reposition");
    EXPECT_EQ(box.getBounds(), GetParam().expected);
}

// The offset is a share of the box's own size and is added to the touching position: at the bottom
// 120 + 0.25 * 40 = 130, at the top 100 - 40 + 0.5 * 40 = 80, at the right 160 - 0.5 * 40 = 140.
// Without adapt_size the other axis is left alone; with it, the box takes the position and length
// of the reference there, as in y = 100 and height 20 for the left case.
INSTANTIATE_TEST_SUITE_P(
    RelativePositionner, RelativePlacements,
    ::testing::Values(
        RelativeCase{"BottomWithOffset",
                     "<relative-positionner comp=\"Box\" reference_comp=\"Ref\" direction=\"bottom\" offset=\"0.25\"/>",
                     {10, 130, 40, 40}},
        RelativeCase{"TopTouches", "<relative-positionner comp=\"Box\" reference_comp=\"Ref\"/>", {10, 60, 40, 40}},
        RelativeCase{"TopOverlaps",
                     "<relative-positionner comp=\"Box\" reference_comp=\"Ref\" offset=\"0.5\"/>",
                     {10, 80, 40, 40}},
        RelativeCase{"LeftAdaptsHeight",
                     "<relative-positionner comp=\"Box\" reference_comp=\"Ref\" direction=\"left\" adapt_size=\"1\"/>",
                     {60, 100, 40, 20}},
        RelativeCase{"RightNegativeOffset",
                     "<relative-positionner comp=\"Box\" reference_comp=\"Ref\" direction=\"right\" offset=\"-0.5\"/>",
                     {140, 10, 40, 40}},
        RelativeCase{
            "BottomAdaptsWidth",
            "<relative-positionner comp=\"Box\" reference_comp=\"Ref\" direction=\"bottom\" adapt_size=\"1\"/>",
            {100, 120, 60, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PositionnerTest, ConditionsAndVisibilityFollowNotifications)
{
    Swatch gate("Gate", juce::Colours::white);
    // addChildComponent leaves the gate invisible, so the first condition does not hold at the
    // start and the second one, which has no if_comp, is used.
    panel.addChildComponent(gate);
    shared.namedComponents["Gate"] = &gate;
    auto positionner = Build<RelativePositionner>(
        "<relative-positionner comp=\"Box\"><condition reference_comp=\"Ref\" if_comp=\"Gate\" direction=\"left\"/>"
        "<condition reference_comp=\"Ref\" direction=\"right\"/></relative-positionner>");
    // The height changes by one pixel because JUCE sends no notice when the bounds stay the same.
    // The box goes to the right edge, 100 + 60 = 160.
    reference.setBounds(100, 100, 60, 21);
    EXPECT_EQ(box.getX(), 160);
    // Now the first condition holds and comes before the other: the box moves to the left side,
    // 100 - 40 = 60.
    gate.setVisible(true);
    EXPECT_EQ(box.getX(), 60);
    // The box follows the visibility of its reference in both directions.
    reference.setVisible(false);
    EXPECT_FALSE(box.isVisible());
    reference.setVisible(true);
    EXPECT_TRUE(box.isVisible());
}

TEST_F(PositionnerTest, ARelativePositionnerStopsWhenAWatchedComponentGoes)
{
    // Held by pointer so that the gate can be destroyed while the positionner still lives.
    auto gate = std::make_unique<Swatch>("Gate", juce::Colours::white);
    panel.addAndMakeVisible(*gate);
    shared.namedComponents["Gate"] = gate.get();
    auto positionner =
        Build<RelativePositionner>("<relative-positionner comp=\"Box\" reference_comp=\"Ref\" if_comp=\"Gate\"/>");
    gate.reset();
    shared.namedComponents.erase("Gate");
    const auto before = box.getBounds();
    // Placed on top of the reference, the box would move to y = 200 - 20 = 180. Neither the move
    // nor the explicit slot call may do that once the gate is gone.
    reference.setBounds(0, 200, 60, 20);
    CallSlot<void()>(*positionner, "reposition");
    EXPECT_EQ(box.getBounds(), before);
}

}  // namespace

} // namespace PositionnersTestsLocal
