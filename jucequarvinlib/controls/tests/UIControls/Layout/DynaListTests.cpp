// Copies of a template: arithmetic of the two arrangements, names and
// connections of each copy, and slots that survive a failing copy.
#include "UIControls/Layout/DynaList.h"

#include "UIControls/Bars/StatusBars.h"
#include "Widgets/Button.h"
#include "UISpecial/Decorators/Decorators.h"
#include "UISpecial/Indicators/Spinner.h"
#include "UISpecial/RegisterUISpecial.h"

#include "UIControls/ControlsTestSupport.h"

#include "xml_tools.h"

#include <gtest/gtest.h>

namespace
{

using namespace ControlsTests;
using namespace Quarvin::JuceQuarvinLib::Controls;

// The height is one padding on top plus height and padding for each visible copy: 4 + 3 * (20 + 4)
// = 76, and 4 + 2 * 24 = 52 once the middle copy is hidden. With nothing to count the result is 1,
// not 0.
TEST(DynaListArithmetic, VerticalHeightCountsPaddingPerVisibleCopy)
{
    EXPECT_EQ(DynaListVerticalHeight(4, {20, 20, 20}, {true, true, true}), 76);
    EXPECT_EQ(DynaListVerticalHeight(4, {20, 50, 20}, {true, false, true}), 52);
    EXPECT_EQ(DynaListVerticalHeight(0, {}, {}), 1);
}

// Places are the expected left and top of each copy. A hidden copy still needs an entry to keep
// the indexes in step, but its numbers are not compared.
struct GridCase
{
    const char* name;
    int listWidth;
    std::vector<bool> visible;
    std::vector<std::pair<int, int>> places;
};

class DynaListGrid : public ::testing::TestWithParam<GridCase>
{
};

TEST_P(DynaListGrid, WrapsWhenTheNextCopyPassesTheWidth)
{
    const auto& c = GetParam();
    const std::vector<int> heights(c.visible.size(), 10);
    // Copies are 30 wide and 10 high with a padding of 5. At width 100 they start at 5 and 40; a
    // third would end at 75 + 30 = 105, so it wraps to the next row at 5 + 10 + 5 = 20.
    const auto places = DynaListGridPlaces(c.listWidth, 30, 5, heights, c.visible);
    for (std::size_t i = 0; i < c.places.size(); ++i)
    {
        if (!c.visible[i])
            continue;
        EXPECT_EQ(places[i].x, c.places[i].first) << i;
        EXPECT_EQ(places[i].y, c.places[i].second) << i;
    }
}

// In the narrow list even the first copy ends at 35, past the width of 20, yet it stays in the
// first row: wrapping it would only leave an empty row above.
INSTANTIATE_TEST_SUITE_P(
    Cases, DynaListGrid,
    ::testing::Values(GridCase{"TwoPerRow", 100, {true, true, true, true}, {{5, 5}, {40, 5}, {5, 20}, {40, 20}}},
                      GridCase{"NarrowListKeepsFirstInFirstRow", 20, {true, true}, {{5, 5}, {5, 20}}},
                      GridCase{"HiddenCopyTakesNoPlace", 100, {true, false, true}, {{5, 5}, {0, 0}, {40, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

class DynaListBuilt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use list
        // without checking it again.
        ASSERT_TRUE(ui.Build("lists_gui.xml")) << ui.builder.GetLastError();
        list = ui.Find<DynaList>("Rows");
        ASSERT_NE(list, nullptr);
    }
    // Calls a slot the way a connection would: the slot is registered, fetched, then unwrapped.
    // The any_cast must name the exact function type stored, or it throws. A failed ASSERT leaves
    // only this helper, and the calling test runs on.
    void CallVoid(DynaList* target, const char* slot)
    {
        ASSERT_TRUE(target->RegisterSlotImpl(slot));
        SSignalSlotEntry entry;
        ASSERT_TRUE(target->GetSlot(slot, entry));
        boost::any_cast<std::function<void()>>(entry.value)();
    }
    // The same path as CallVoid for the one slot that takes a number; its stored type differs, so
    // the cast does too.
    void Resize(int n)
    {
        ASSERT_TRUE(list->RegisterSlotImpl("Resize"));
        SSignalSlotEntry entry;
        ASSERT_TRUE(list->GetSlot("Resize", entry));
        boost::any_cast<std::function<void(int)>>(entry.value)(n);
    }
    // The names in the order of the copies, which lets one comparison check count, order and
    // prefixes.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (auto* copy : list->GetCopies())
            names.push_back(copy->getName().toStdString());
        return names;
    }

    BuiltInterface ui;
    DynaList* list = nullptr;
};

TEST_F(DynaListBuilt, EachCopyIsPrefixedAndConnectedToItself)
{
    // Each copy's name is its index followed by the template's name. The template itself stays a
    // child of the list under its plain name, but hidden.
    EXPECT_EQ(Names(), (std::vector<std::string>{"0row", "1row", "2row"}));
    EXPECT_FALSE(list->FindChild("row")->isVisible());
    // Padding 4 and three copies 20 high.
    EXPECT_EQ(list->getHeight(), 4 + 3 * 24);
    auto* copy = list->GetCopies()[1];
    // Components inside a copy carry the prefix too, and so must the ends of the connections. Text
    // set on 1button has to reach 1label, while 0label stays empty; a connection still using the
    // template's names would fail here.
    copy->FindChild("1button", true)->SetText(std::string("played"));
    EXPECT_EQ(copy->FindChild("1label", true)->GetText(), "played");
    EXPECT_EQ(list->GetCopies()[0]->FindChild("0label", true)->GetText(), "");
}

// The template's extra drawables come with every copy.
TEST_F(DynaListBuilt, CopiesKeepTheTemplatesGraphics)
{
    for (std::size_t i = 0; i < list->GetCopies().size(); ++i)
    {
        auto* label = list->GetCopies()[i]->FindChild(std::to_string(i) + "label", true);
        ASSERT_NE(label, nullptr);
        ASSERT_EQ(label->GetDrawableCount(), 1u);
        EXPECT_NE(label->GetDrawable("mark"), nullptr);
    }
}

// Shrinking removes from the end, and a new copy takes the next free index, so 1row comes back
// after the resize to 1. A negative size changes nothing, and DeleteBack on an empty list does
// nothing. With no copies left, the height is the top padding of 4.
TEST_F(DynaListBuilt, ResizeEmplaceAndDeleteBack)
{
    Resize(1);
    EXPECT_EQ(Names(), std::vector<std::string>{"0row"});
    CallVoid(list, "EmplaceBack");
    EXPECT_EQ(Names(), (std::vector<std::string>{"0row", "1row"}));
    Resize(-3);
    EXPECT_EQ(Names().size(), 2u);
    CallVoid(list, "DeleteBack");
    CallVoid(list, "DeleteBack");
    EXPECT_TRUE(Names().empty());
    CallVoid(list, "DeleteBack");
    EXPECT_EQ(list->getHeight(), 4);
}

TEST_F(DynaListBuilt, AFailingCopyIsDroppedAndTheSlotReturns)
{
    auto* broken = ui.Find<DynaList>("Broken");
    ASSERT_NE(broken, nullptr);
    // Counted before the call, so that a half-built copy left behind as a child shows up even if
    // GetCopies doesn't list it.
    const int children = broken->getNumChildComponents();
    EXPECT_NO_THROW(CallVoid(broken, "EmplaceBack"));
    EXPECT_TRUE(broken->GetCopies().empty());
    EXPECT_EQ(broken->FindChild("0row"), nullptr);
    EXPECT_EQ(broken->getNumChildComponents(), children);
    ASSERT_TRUE(broken->RegisterSlotImpl("Resize"));
    SSignalSlotEntry entry;
    ASSERT_TRUE(broken->GetSlot("Resize", entry));
    // Resize builds copies as well, so it must also swallow the failure and leave the list empty.
    EXPECT_NO_THROW(boost::any_cast<std::function<void(int)>>(entry.value)(2));
    EXPECT_TRUE(broken->GetCopies().empty());
}

// Copies keep the kind of each component of the template, those of the
// families built on the list's included.
TEST(DynaListKinds, CopiesKeepProgressBarsShadowsAndSpinners)
{
    // Registered before the build, because the XML read next uses these component kinds.
    Quarvin::JuceQuarvinLib::Special::RegisterUISpecial();
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build("dynalist_kinds_gui.xml")) << ui.builder.GetLastError();
    auto* list = ui.Find<DynaList>("Jobs");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCopies().size(), 2u);
    auto* copy = list->GetCopies()[1];
    // The casts give null if a copy was made as a plain component, so they check the real class
    // and not just that a child of that name exists.
    EXPECT_NE(dynamic_cast<ProgressBar*>(copy->FindChild("1bar", true)), nullptr);
    auto* shade = dynamic_cast<Quarvin::JuceQuarvinLib::Special::Shadower*>(copy->FindChild("1shade", true));
    ASSERT_NE(shade, nullptr);
    auto* spinner = dynamic_cast<Quarvin::JuceQuarvinLib::Special::Spinner*>(copy->FindChild("1busy", true));
    ASSERT_NE(spinner, nullptr);
    auto* original = dynamic_cast<Quarvin::JuceQuarvinLib::Special::Spinner*>(list->FindChild("busy", true));
    ASSERT_NE(original, nullptr);
    // The right class is not enough: the copy must also take over the settings of the template's
    // spinner.
    EXPECT_FLOAT_EQ(spinner->GetAngleStep(), original->GetAngleStep());
    EXPECT_TRUE(shade->IsShadowShown());
}

// A button of the template keeps in its copies what the XML gave it: the
// active text and colours, the click filter and the state pictures.
TEST(DynaListKinds, CopiedButtonsKeepTheirStateLook)
{
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build("dynalist_buttons_gui.xml")) << ui.builder.GetLastError();
    auto* list = ui.Find<DynaList>("Choices");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCopies().size(), 2u);
    auto* original = dynamic_cast<Quarvin::JuceQuarvinLib::Button*>(list->FindChild("pick", true));
    auto* copy = dynamic_cast<Quarvin::JuceQuarvinLib::Button*>(list->GetCopies()[1]->FindChild("1pick", true));
    ASSERT_NE(original, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetImageName("img-on"), original->GetImageName("img-on"));
    EXPECT_FALSE(copy->GetImageName("img-off").empty());
    // Press and release at the same point make a full click, which the copied filter must ignore.
    // The state is then set directly, since the filter would block a simulated left click.
    copy->mouseDown(WidgetTests::MouseAt(*copy, {5, 5}));
    copy->mouseUp(WidgetTests::MouseAt(*copy, {5, 5}));
    EXPECT_FALSE(copy->GetToggleState()) << "a right-click-only button ignores a left click";
    copy->SetToggleState(true);
    EXPECT_EQ(copy->GetText(), "ON");
    EXPECT_EQ(copy->GetCurrentBackground(), 0xFF1E63B5u);
    EXPECT_EQ(copy->GetCurrentTextColour(), 0xFFFFFFFFu);
    // Switching back shows that the copy holds both looks, and not only the one it was last given.
    copy->SetToggleState(false);
    EXPECT_EQ(copy->GetText(), "OFF");
    EXPECT_EQ(copy->GetCurrentBackground(), 0xFF2A2D35u);
}

TEST(DynaListCreate, OnlyTheFirstSignalsChildIsRead)
{
    BuiltInterface ui;
    // The parser gets a writable buffer, so the text is a named string, declared before the
    // document in order to outlive it.
    std::string text = "<dynalist template-comp=\"row\"><signals><connect src=\"a\" signal=\"s\" dest=\"b\" "
                       "slot=\"t\"/></signals><signals><connect src=\"c\" signal=\"s\" dest=\"d\" "
                       "slot=\"t\"/></signals></dynalist>";
    xml_tools::Document document;
    document.parse<0>(text.data());
    const DynaListAttributes attributes = DynaList::ReadAttributes(document.first_node(), ui.builder.GetShared());
    ASSERT_EQ(attributes.connections.size(), 1u);
    EXPECT_EQ(attributes.connections[0].src, "a");
    EXPECT_EQ(attributes.connections[0].dest, "b");
}

// The constructor accepts an unknown template name; the refusal comes from
// UpdateAfterChildrenLoading, since the template is a child and can only be looked up once the
// children are there.
TEST(DynaListCreate, MissingTemplateIsRefusedNamingIt)
{
    DynaListAttributes attributes;
    attributes.templateName = "ghost";
    DynaList list("L", attributes);
    try
    {
        list.UpdateAfterChildrenLoading();
        ADD_FAILURE() << "no refusal";
    }
    catch (const ::Quarvin::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("L: can't find template_comp 'ghost'. Must be a direct child of L."),
                  std::string::npos);
    }
}

}  // namespace
