/*
 * Tests how a Layout reads its XML, shares out its container and answers to changes of its items.
 * Read stops at the attribute record, so parsing rules can be checked without a layout, while
 * Build goes through Create as a whole. Both find components by name in the shared data, where
 * Child enters what it makes. Fitting stretches or shrinks items to fill the container; packing,
 * after loading or a change, puts them side by side and may resize the container to hold them. The
 * last tests cover fixed containers, bad indices and a component that has gone.
 */
#include "UIActions/Layout/Layout.h"

#include "ActionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ActionTests;
using Quarvin::JuceQuarvinLib::Layout;

namespace
{

// A container owning its children the way the builder makes them.
class LayoutTest : public ::testing::Test
{
protected:
    // Adds a child of that size to the container, visible, placed out of the way.
    SmartComponent* Child(const std::string& name, int w, int h, SmartComponent* parent = nullptr)
    {
        auto* child = new SmartComponent(name);
        // Position 5 is one that packing would not give here, so a later test can tell from an x
        // of 5 that nothing was placed.
        child->setBounds(5, 5, w, h);
        SmartComponent* owner = parent ? parent : &container;
        owner->addAndMakeVisible(child);
        owner->AddRelativeChild(child);
        shared.namedComponents[name] = child;
        return child;
    }

    void SetUp() override
    {
        container.setBounds(0, 0, 300, 40);
        shared.namedComponents["Row"] = &container;
        shared.rootComponent = &container;
        // A constant for length expressions: W/2 is 12.5, which is read as 12.
        shared.numericConstants["W"] = 25.0;
    }

    // Returns the record alone, without building a layout. A refusal leaves here as an exception,
    // which the tests catch with ThrownText.
    Layout::LayoutAttribute Read(const std::string& xml)
    {
        JuceTestSupport::XmlFragment fragment(xml);
        return Layout::GetLayoutAttribute(fragment.Root(), "L", shared);
    }

    std::unique_ptr<Layout> Build(const std::string& xml)
    {
        JuceTestSupport::XmlFragment fragment(xml);
        return std::unique_ptr<Layout>(static_cast<Layout*>(Layout::Create(fragment.Root(), "L", shared)));
    }

    static std::vector<int> Xs(const std::vector<SmartComponent*>& items)
    {
        std::vector<int> xs;
        for (auto* c : items)
            xs.push_back(c->getX());
        return xs;
    }
    static std::vector<int> Widths(const std::vector<SmartComponent*>& items)
    {
        std::vector<int> widths;
        for (auto* c : items)
            widths.push_back(c->getWidth());
        return widths;
    }

    SmartComponent container{"Row"};
    SShared shared;
};

// ---- Reading the items ------------------------------------------------------------------

struct ItemCase
{
    // Doubles as the test's name suffix, so it must be unique among the cases and made of letters,
    // digits and underscores.
    const char* name;
    bool horizontal;
    const char* attributes;
    const char* error;  // "" when accepted
    // This and the fields below are compared for accepted items; a case with an error returns
    // before it reaches them.
    bool fixed;
    bool keepRatio;
    bool forceUpdate;
    int32_t minLength;
    int32_t maxLength;
};

class LayoutItemReading : public LayoutTest, public ::testing::WithParamInterface<ItemCase>
{
};

// The item is 40 by 20, and its length is measured along the layout: 40 in a row, 20 in a column.
// The XML is read twice, first for the error text and then for the record, as ThrownText hands
// back just the text.
TEST_P(LayoutItemReading, ReadsFlagsAndBoundsOrRefuses)
{
    const ItemCase& c = GetParam();
    Child("A", 40, 20);
    const std::string xml = std::string("<layout component=\"Row\" horizontal=\"") + (c.horizontal ? "1" : "0") +
                            "\"><smartcomponent title=\"A\" " + c.attributes + "/></layout>";
    const std::string error = ThrownText([&] { Read(xml); });
    if (*c.error)
    {
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        return;
    }
    ASSERT_EQ(error, "");
    const auto record = Read(xml);
    ASSERT_EQ(record.items.size(), 1u);
    const auto& item = record.items[0];
    EXPECT_EQ(item.fixed, c.fixed);
    EXPECT_EQ(item.keepRatio, c.keepRatio);
    EXPECT_EQ(item.forceUpdate, c.forceUpdate);
    EXPECT_EQ(item.minLength, c.minLength);
    EXPECT_EQ(item.maxLength, c.maxLength);
    EXPECT_FLOAT_EQ(item.length, c.horizontal ? 40.0f : 20.0f);
}

// The largest 32-bit integer, which an item carries as its maximum when the XML gives none.
constexpr int32_t kMax = 2147483647;

// Some attributes hide others. In a column fixed-width is refused, but not when fixed-length is
// present, even as 0; likewise max-length keeps min-width from being looked at, and the minimum
// stays 0. Where both are read, min-height 20 replaces min-length 10. Fractions are cut, not
// rounded: 12.9 gives 12. force-update has no effect without a fixed length. keep-ratio cannot go
// with a fixed length or a minimum, but a minimum of 0 counts as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutItemReading,
    ::testing::Values(
        ItemCase{"FixedLengthWinsOverFixedWidth", false, "fixed-length=\"0\" fixed-width=\"1\"", "", false, false,
                 false, 0, kMax},
        ItemCase{"FixedWidthInColumn", false, "fixed-width=\"1\"", "Can't have items with fixed-width", false, false,
                 false, 0, kMax},
        ItemCase{"FixedHeightInRow", true, "fixed-height=\"1\"", "Can't have items with fixed-height", false, false,
                 false, 0, kMax},
        ItemCase{"ForceUpdateNeedsFixed", true, "force-update=\"1\"", "", false, false, false, 0, kMax},
        ItemCase{"ForceUpdateOnFixed", true, "fixed-width=\"1\" force-update=\"1\"", "", true, false, true, 0, kMax},
        ItemCase{"MaxLengthStopsMinWidth", false, "max-length=\"90\" min-width=\"5\"", "", false, false, false, 0, 90},
        ItemCase{"MinHeightReplacesMinLength", false, "min-length=\"10\" min-height=\"20\"", "", false, false, false,
                 20, kMax},
        ItemCase{"MinWidthInColumn", false, "min-width=\"5\"", "Can't have items with min-width", false, false, false,
                 0, kMax},
        ItemCase{"MinWidthTruncated", true, "min-width=\"12.9\"", "", false, false, false, 12, kMax},
        ItemCase{"ExpressionOverConstant", true, "min-length=\"W/2\"", "", false, false, false, 12, kMax},
        ItemCase{"KeepRatioWithoutMinimum", true, "keep-ratio=\"1\" min-length=\"0\"", "", false, true, false, 0,
                 kMax},
        ItemCase{"KeepRatioWithMinimum", true, "keep-ratio=\"1\" min-length=\"1\"", "can't have both", false, false,
                 false, 0, kMax},
        ItemCase{"KeepRatioWithFixed", true, "keep-ratio=\"1\" fixed-length=\"1\"", "can't have both", false, false,
                 false, 0, kMax}),
    [](const auto& info) { return std::string(info.param.name); });

// A for element is expanded while reading, so one pass from 1 to 1 yields one item. Grand is known
// by name but sits inside A, and an item must be a direct child of the container. The result 0
// from rfind means that the message starts with the given text.
TEST_F(LayoutTest, ReaderRefusesOtherElementsAndGrandchildren)
{
    SmartComponent* a = Child("A", 40, 20);
    Child("Grand", 10, 10, a);
    EXPECT_EQ(Read("<layout component=\"Row\"><for src=\"N\" from=\"1\" to=\"1\"><smartcomponent title=\"A\"/>"
                   "</for></layout>")
                  .items.size(),
              1u);
    EXPECT_EQ(ThrownText([&] { Read("<layout component=\"Row\"><component title=\"A\"/></layout>"); })
                  .rfind("[LAYOUT] Unknown node component(", 0),
              0u);
    EXPECT_NE(ThrownText([&] { Read("<layout component=\"Row\"><smartcomponent title=\"Grand\"/></layout>"); })
                  .find("Must be a DIRECT child of layout component Row"),
              std::string::npos);
    EXPECT_NE(ThrownText([&] { Read("<layout component=\"Nowhere\"/>"); })
                  .find("The layout component Nowhere has not been found."),
              std::string::npos);
}

// The XML is valid and A exists, so the empty record comes from the hosted flag together with
// ignore-if-hosted. The null container marks the layout as one with nothing to do.
TEST_F(LayoutTest, IgnoredWhenHostedLeavesAnInertLayout)
{
    Child("A", 40, 20);
    shared.hosted = true;
    const auto record = Read("<layout component=\"Row\" ignore-if-hosted=\"1\"><smartcomponent title=\"A\"/></layout>");
    EXPECT_EQ(record.container, nullptr);
    EXPECT_TRUE(record.items.empty());
}

// ---- Fitting -------------------------------------------------------------------------------

struct FitCase
{
    // As the name suffix of a test, it must be unique among the cases.
    const char* name;
    int containerLength;
    std::vector<float> lengths;
    std::vector<int> xs;
    std::vector<int> widths;
};

class LayoutFitting : public LayoutTest, public ::testing::WithParamInterface<FitCase>
{
};

// Each item gets its part of the container in proportion to its length, and what rounding adds or
// removes is carried to the next. With 301 pixels for 100.4, 100.4 and 100.2, the first gets 100
// and passes on 0.4, the second is 100.8 and gets 101, and the third is left with 100. Without the
// carry the widths would add up to 300 and leave a pixel empty.
TEST_P(LayoutFitting, SharesTheContainerInProportionWithCarry)
{
    const FitCase& c = GetParam();
    container.setSize(c.containerLength, 40);
    std::vector<SmartComponent*> items;
    std::string xml = "<layout component=\"Row\" horizontal=\"1\">";
    for (std::size_t i = 0; i < c.lengths.size(); ++i)
    {
        const std::string name = "I" + std::to_string(i);
        items.push_back(Child(name, static_cast<int>(c.lengths[i]), 20));
        xml += "<smartcomponent title=\"" + name + "\"/>";
    }
    auto record = Read(xml + "</layout>");
    // A component's width is a whole number, so fractional lengths such as 100.4 can only be put
    // into the record. This relies on the record keeping the order of the XML.
    for (std::size_t i = 0; i < c.lengths.size(); ++i)
        record.items[i].length = c.lengths[i];
    Layout layout("L", record);
    layout.ApplyLayout(true);
    EXPECT_EQ(Xs(items), c.xs);
    EXPECT_EQ(Widths(items), c.widths);
    for (auto* item : items)
        EXPECT_EQ(item->getHeight(), 40) << "stretched to the container's thickness";
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutFitting,
                         ::testing::Values(FitCase{"Proportional", 300, {100, 50, 50}, {0, 150, 225}, {150, 75, 75}},
                                           FitCase{"RoundingCarried", 301, {100.4f, 100.4f, 100.2f}, {0, 100, 201},
                                                   {100, 101, 100}},
                                           FitCase{"Shrinking", 100, {100, 100}, {0, 50}, {50, 50}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ratio item goes from 20 to 30 thick, so its width becomes 40 * 30 / 20 = 60. That leaves 240
// pixels for the other item, which still stops at its maximum of 50.
TEST_F(LayoutTest, KeepRatioFollowsTheThicknessAndMaxLengthCaps)
{
    // Sized first: a resize of the container would scale its children.
    container.setSize(300, 30);
    SmartComponent* ratio = Child("Ratio", 40, 20);
    SmartComponent* capped = Child("Capped", 100, 20);
    auto layout = Build("<layout component=\"Row\" horizontal=\"1\"><smartcomponent title=\"Ratio\" keep-ratio=\"1\"/>"
                        "<smartcomponent title=\"Capped\" max-length=\"50\"/></layout>");
    layout->ApplyLayout(true);
    EXPECT_EQ(ratio->getWidth(), 60);
    EXPECT_EQ(capped->getX(), 60);
    EXPECT_EQ(capped->getWidth(), 50) << "the space left is not given past the largest length";

    // With a thickness of 0 the product would be 0 as well. The factor is left out instead, and 40
    // / 20 gives the expected width of 2. The local container is declared before its layout and so
    // outlives it.
    SmartComponent flat("Flat");
    flat.setBounds(0, 0, 300, 0);
    auto* item = new SmartComponent("Thin");
    item->setBounds(0, 0, 40, 20);
    flat.AddRelativeChild(item);
    shared.namedComponents["Flat"] = &flat;
    auto thin = Build("<layout component=\"Flat\" horizontal=\"1\"><smartcomponent title=\"Thin\" keep-ratio=\"1\"/>"
                      "</layout>");
    thin->ApplyLayout(true);
    EXPECT_EQ(item->getWidth(), 2) << "a container of thickness 0 only divides";
}

// Listening is off, so widening the item to 70 triggers no layout and the explicit call does the
// work. It goes back to the 40 it had when the layout was built. The 300 pixels of the row are not
// shared out, since both items are fixed.
TEST_F(LayoutTest, FixedItemTakesItsBaseSizeTimesScale)
{
    SmartComponent* fixed = Child("Fixed", 40, 20);
    SmartComponent* never = Child("Never", 33, 20);
    auto layout = Build("<layout component=\"Row\" horizontal=\"1\" listen-comps=\"0\">"
                        "<smartcomponent title=\"Fixed\" fixed-width=\"1\"/>"
                        "<smartcomponent title=\"Never\" fixed-width=\"1\" never-resize=\"1\"/></layout>");
    fixed->setSize(70, 20);
    layout->ApplyLayout(true);
    EXPECT_EQ(fixed->getWidth(), 40) << "the base size, not the current one";
    EXPECT_EQ(never->getX(), 40);
    EXPECT_EQ(never->getWidth(), 33);
}

// ---- Packing and notifications ---------------------------------------------------------------

TEST_F(LayoutTest, AfterLoadingTheContainerHoldsTheShownItems)
{
    // The widths add up to 30 + 40 + 50 = 120, and the container shrinks from 300 to that. Hiding
    // B takes out its 40 pixels, so the container becomes 80 wide and C moves up to 30. No layout
    // call is needed for this: the change of visibility sets it off.
    std::vector<SmartComponent*> items{Child("A", 30, 20), Child("B", 40, 20), Child("C", 50, 20)};
    auto layout = Build("<layout component=\"Row\" horizontal=\"1\"><smartcomponent title=\"A\"/>"
                        "<smartcomponent title=\"B\"/><smartcomponent title=\"C\"/></layout>");
    layout->onAllGUILoaded();
    EXPECT_EQ(container.getWidth(), 120);
    EXPECT_EQ(Xs(items), (std::vector<int>{0, 30, 70}));

    items[1]->setVisible(false);
    EXPECT_EQ(container.getWidth(), 80) << "hiding re-packs and shrinks";
    EXPECT_EQ(items[2]->getX(), 30);
    EXPECT_FALSE(items[1]->isVisible()) << "the change itself is never refused";
}

// The container must stay 300 wide, so the 20 pixels that A gives up go to the others. B and C are
// equally long and get 10 each: 80 + 110 + 110 = 300.
TEST_F(LayoutTest, ResizingAnItemOfAFixedWidthRowGivesTheDifferenceBack)
{
    std::vector<SmartComponent*> items{Child("A", 100, 20), Child("B", 100, 20), Child("C", 100, 20)};
    auto layout = Build("<layout component=\"Row\" horizontal=\"1\" fixed-width=\"1\"><smartcomponent title=\"A\"/>"
                        "<smartcomponent title=\"B\"/><smartcomponent title=\"C\"/></layout>");
    layout->onAllGUILoaded();
    items[0]->setSize(80, 40);
    EXPECT_EQ(Widths(items), (std::vector<int>{80, 110, 110}));
    EXPECT_EQ(Xs(items), (std::vector<int>{0, 80, 190}));
}

// B has length 0, so there is nothing in proportion to which A's 40 freed pixels could be shared.
// A plain division by the sum of the other lengths would divide by 0 and leave an infinite or
// undefined length in the items, which later layouts would then work from.
TEST_F(LayoutTest, ResizeWithNothingToTakeFromLeavesFiniteLengths)
{
    std::vector<SmartComponent*> items{Child("A", 100, 20), Child("B", 0, 20)};
    auto layout = Build("<layout component=\"Row\" horizontal=\"1\" fixed-width=\"1\"><smartcomponent title=\"A\"/>"
                        "<smartcomponent title=\"B\"/></layout>");
    layout->onAllGUILoaded();
    items[0]->setSize(60, 40);
    for (const auto& item : layout->GetItems())
        EXPECT_TRUE(std::isfinite(item.length));
    EXPECT_EQ(items[1]->getWidth(), 0);
}

// With two items, 2 is the first index past the end, and -1 covers the negative side. Listening is
// off, so the packing seen after index 1 can come from the slot alone: B moves behind A to 30, and
// the container takes the sum of 70.
TEST_F(LayoutTest, ResizeEndSlotIgnoresIndicesOutsideTheItems)
{
    std::vector<SmartComponent*> items{Child("A", 30, 20), Child("B", 40, 20)};
    auto layout = Build("<layout component=\"Row\" horizontal=\"1\" listen-comps=\"0\"><smartcomponent title=\"A\"/>"
                        "<smartcomponent title=\"B\"/></layout>");
    for (int index : {7, -1, 2})
        CallSlot<void(int)>(*layout, "resize-end", index);
    EXPECT_EQ(items[1]->getX(), 5) << "nothing was packed";
    CallSlot<void(int)>(*layout, "resize-end", 1);
    EXPECT_EQ(items[1]->getX(), 30);
    EXPECT_EQ(container.getWidth(), 70);
}

// Without the horizontal attribute the layout is a column. The fixed height makes SetLayoutSize
// leave the container as a whole alone: the width stays at 100 too, although 50 was asked for.
TEST_F(LayoutTest, ColumnWithFixedHeightKeepsItsContainer)
{
    container.setSize(100, 200);
    Child("A", 30, 20);
    auto layout = Build("<layout component=\"Row\" fixed-height=\"1\"><smartcomponent title=\"A\"/></layout>");
    layout->SetLayoutSize(50, 60);
    EXPECT_EQ(container.getBounds(), juce::Rectangle<int>(0, 0, 100, 200));
}

// Losing one component empties the whole layout, its container included, and not just the entry
// for that item. The slot and the direct call must both cope with the null container and do
// nothing.
TEST_F(LayoutTest, DeletedComponentLeavesTheLayoutInert)
{
    SmartComponent* a = Child("A", 30, 20);
    auto layout = Build("<layout component=\"Row\" horizontal=\"1\"><smartcomponent title=\"A\"/></layout>");
    container.RemoveRelativeChild(a);
    EXPECT_TRUE(layout->GetItems().empty());
    EXPECT_EQ(layout->GetContainer(), nullptr);
    CallSlot<void()>(*layout, "resizelayout");
    layout->ApplyLayout(true);
}

}  // namespace
