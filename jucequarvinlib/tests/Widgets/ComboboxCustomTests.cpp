// The custom combobox: placement texts, where the panel opens, the item
// buttons it needs, and a choice made on the panel.
#include "Widgets/Button.h"
#include "Widgets/ComboboxCustom.h"

#include "WidgetTestSupport.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace WidgetTests;

namespace
{

// Covers the custom combobox from its placement text to a finished choice. Parsing and panel
// positioning are tested as static functions over tables. The widget tests use a small component
// tree: SetUp hangs a hidden panel with its buttons under a root and registers it by name, and
// Make then builds a combobox that finds the panel through the shared state. Events on the
// combobox and the panel's buttons end up in the fake parameter, the open state and the panel's
// visibility.
struct PlacementCase
{
    const char* text;
    int code;
};

class CustomPlacement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(CustomPlacement, Code)
{
    EXPECT_EQ(ComboboxCustom::ParsePlacement(GetParam().text), GetParam().code);
}

// Two parts add up to one code: the top and bottom parts give 1 to 4, the left and right parts
// multiples of 8. ROBO is thus 32 + 3 = 35 and TOLO 1 + 8 = 9. Text after the second part is
// ignored, as TOLOxyz shows.
INSTANTIATE_TEST_SUITE_P(Texts, CustomPlacement,
                         ::testing::Values(PlacementCase{"C", 0}, PlacementCase{"TO", 1}, PlacementCase{"TI", 2},
                                           PlacementCase{"BOC", 3}, PlacementCase{"BI", 4}, PlacementCase{"LO", 8},
                                           PlacementCase{"LI", 16}, PlacementCase{"RI", 24},
                                           PlacementCase{"ROBO", 35}, PlacementCase{"TOLOxyz", 9}));

TEST(CustomPlacementErrors, NameTheBadPart)
{
    // The quoted text is what the parser couldn't read, not always the whole input: for CQZ the C
    // is accepted and only QZ is reported, while TOB is reported in full.
    for (const auto& [text, shown] : std::vector<std::pair<std::string, std::string>>{
             {"X1", "\"X1\""}, {"T", "\"T\""}, {"", "\"\""}, {"TOB", "\"TOB\""}, {"CQZ", "\"QZ\""}})
    {
        try
        {
            ComboboxCustom::ParsePlacement(text);
            ADD_FAILURE() << text;
        }
        catch (const std::exception& e)
        {
            EXPECT_NE(std::string(e.what()).find("bad placement for custom comp: " + shown), std::string::npos)
                << e.what();
        }
    }
}

struct CustomPositionCase
{
    const char* label;
    ComboboxCustom::SPanelPlacement placement;
    juce::Rectangle<int> combo;
    float x, y;
};

class CustomPosition : public ::testing::TestWithParam<CustomPositionCase>
{
};

// A 60 x 40 panel in a 400 x 300 parent.
TEST_P(CustomPosition, Panel)
{
    const auto& c = GetParam();
    const auto at = ComboboxCustom::PlacePanel(c.placement, true, c.combo, 60, 40, 400, 300, "c");
    EXPECT_FLOAT_EQ(at.x, c.x) << c.label;
    EXPECT_FLOAT_EQ(at.y, c.y) << c.label;
}

using P = ComboboxCustom::SPanelPlacement;
// Centring uses half the size difference: x = 100 + (80 - 60) / 2 = 110 for BOC and TO, y = 100 +
// (20 - 40) / 2 = 90 for RO and LO. The margin pulls the panel back over the combobox, so BOC
// gives y = 120 - 2 = 118. Coded placements are kept inside the parent: y = 288 becomes 300 - 40 =
// 260, and x = 20 - 60 = -40 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Placements, CustomPosition,
    ::testing::Values(CustomPositionCase{"on top, left-aligned", P{}, {100, 100, 80, 20}, 100, 60},
                      CustomPositionCase{"relative", P{10, 30, true}, {100, 100, 80, 20}, 110, 130},
                      CustomPositionCase{"absolute", P{5, 6, false}, {100, 100, 80, 20}, 5, 6},
                      CustomPositionCase{"BOC, margin 2", P{-1, -1, false, 3, 2}, {100, 100, 80, 20}, 110, 118},
                      CustomPositionCase{"BOC pushed up", P{-1, -1, false, 3, 2}, {100, 270, 80, 20}, 110, 260},
                      CustomPositionCase{"TO centred above", P{-1, -1, false, 1, 0}, {100, 100, 80, 20}, 110, 60},
                      CustomPositionCase{"RO beside", P{-1, -1, false, 32, 0}, {100, 100, 80, 20}, 180, 90},
                      CustomPositionCase{"LO at the left edge", P{-1, -1, false, 8, 0}, {20, 100, 80, 20}, 0, 90}));

TEST(CustomPositionErrors, PanelOutsideItsParent)
{
    // Default and explicit positions aren't moved back inside as the coded ones are; they throw.
    // Here y would be 10 - 40 = -30, and below the right edge would be 380 + 60 = 440 in a width
    // of 400.
    EXPECT_THROW(ComboboxCustom::PlacePanel(P{}, true, {100, 10, 80, 20}, 60, 40, 400, 300, "c"), std::exception);
    EXPECT_THROW(ComboboxCustom::PlacePanel(P{380, 0, false}, true, {0, 0, 10, 10}, 60, 40, 400, 300, "c"),
                 std::exception);
}

// A panel with one button per value and a close button, at the root.
class CustomComboboxWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<SmartComponent>("root");
        root->setBounds(0, 0, 400, 300);
        auto* panel = new SmartComponent("Waves");
        panel->setBounds(0, 0, 120, 60);
        root->AddRelativeChild(panel);
        for (int i = 1; i <= 3; ++i)
        {
            // Button names count from 1 while GetItem counts from 0, so Waves_Item1 is item 0, the
            // value Sine.
            auto* item = new Button("Waves_Item" + std::to_string(i), true);
            item->setBounds(i * 30, 10, 24, 24);
            panel->AddRelativeChild(item);
        }
        auto* close = new Button("Waves_Close", true);
        close->setBounds(100, 0, 20, 20);
        panel->AddRelativeChild(close);
        panel->setVisible(false);
        shared.rootComponent = root.get();
        // The custom-comp attribute names the panel by this key, so it has to be registered before
        // Make runs.
        shared.namedComponents["Waves"] = panel;
        shared.generator = &generator;
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return kId; };
        generator.params[kId].discreteCount = 4;
        generator.params[kId].items = {"Sine", "Saw", "Square", "Noise"};
    }

    std::unique_ptr<ComboboxCustom> Make(const std::string& attributes)
    {
        xml = std::make_unique<JuceTestSupport::XmlFragment>(
            R"(<combobox-custom title="c" param="Wave" custom-comp="Waves" )" + attributes + "/>");
        std::unique_ptr<ComboboxCustom> combobox(
            dynamic_cast<ComboboxCustom*>(ComboboxCustom::Create(xml->Root(), "c", shared)));
        // The root only holds a reference; the returned pointer owns the combobox, which a test
        // destroys before the fixture's root goes.
        root->addAndMakeVisible(*combobox);
        combobox->setBounds(200, 200, 80, 20);
        combobox->UpdateAfterChildrenLoading();
        return combobox;
    }

    static constexpr uint32_t kId = 5;
    FakeGenerator generator;
    SShared shared;
    std::unique_ptr<SmartComponent> root;
    std::unique_ptr<JuceTestSupport::XmlFragment> xml;
};

TEST_F(CustomComboboxWidget, ExcludedValueNeedsNoButton)
{
    EXPECT_THROW(Make(""), std::exception);  // Noise has no "Waves_Item4"
    auto combobox = Make(R"(exclude-elements="Noise" custom-comp-placement="TO")");
    // Excluding a value leaves its index in place with a null item, so callers must check GetItem
    // before using it.
    EXPECT_EQ(combobox->GetItem(3), nullptr);
    ASSERT_NE(combobox->GetCloseButton(), nullptr);
}

TEST_F(CustomComboboxWidget, ChoiceWritesClosesLater)
{
    auto combobox = Make(R"(exclude-elements="Noise" disable-elements="Saw" close-timer="5")");
    int clicked = -1;
    combobox->RegisterSignalImpl("ClickOnItem");
    SSignalSlotEntry entry;
    ASSERT_TRUE(combobox->GetSignal("ClickOnItem", entry));
    // The cast must name the exact signal type, since boost::any_cast throws on a mismatch. The
    // slot gets the zero-based value index, so the third button reports 2.
    boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([&](int i) { clicked = i; });

    combobox->mouseDown(MouseAt(*combobox, {5, 5}));
    SmartComponent* panel = combobox->GetPanel();
    ASSERT_TRUE(combobox->IsOpen());
    EXPECT_TRUE(panel->isVisible());
    // On top of the combobox, left-aligned with it.
    EXPECT_EQ(panel->getPosition(), juce::Point<int>(200, 140));
    EXPECT_TRUE(combobox->GetItem(0)->GetToggleState());
    // A disabled element keeps its button but can't be used, whereas an excluded one has no item
    // at all.
    EXPECT_FALSE(combobox->GetItem(1)->isEnabled());
    EXPECT_FALSE(combobox->GetItem(3) != nullptr);

    Button* square = combobox->GetItem(2);
    square->mouseDown(MouseAt(*square, {5, 5}));
    square->mouseUp(MouseAt(*square, {5, 5}));
    // Square is index 2 of 4, so the value is 2 / (4 - 1). The log holds it with six decimals.
    EXPECT_FLOAT_EQ(generator.params[kId].value, 2.0f / 3.0f);
    const std::vector<std::string> edit{"begin", "set 0.666667", "end"};
    EXPECT_EQ(generator.params[kId].log, edit) << "the pick is one gesture";
    EXPECT_EQ(clicked, 2);
    EXPECT_FALSE(combobox->IsOpen());
    // The combobox counts as closed at once, but with close-timer set the panel stays visible
    // until the timer fires. JUCE timers need a running message loop, hence the pumping below.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !panel->isVisible(); }, 2000));
}

TEST_F(CustomComboboxWidget, CloseButtonAndDoubleClickMode)
{
    auto combobox = Make(R"(exclude-elements="Noise" close-on-double-click="1")");
    combobox->OpenCustomComponent();
    Button* saw = combobox->GetItem(1);
    // The release alone selects; no press comes before it.
    saw->mouseUp(MouseAt(*saw, {5, 5}));
    EXPECT_FLOAT_EQ(generator.params[kId].value, 1.0f / 3.0f);
    EXPECT_TRUE(combobox->IsOpen());  // a single click only selects
    EXPECT_TRUE(saw->GetToggleState());

    Button* close = combobox->GetCloseButton();
    close->mouseUp(MouseAt(*close, {5, 5}));
    EXPECT_FALSE(combobox->IsOpen());
    // Without close-timer the close button hides the panel immediately, so no messages need
    // pumping.
    EXPECT_FALSE(combobox->GetPanel()->isVisible());
}

TEST_F(CustomComboboxWidget, PressTakenByMidiLearnOpensNothing)
{
    auto combobox = Make(R"(exclude-elements="Noise")");
    // The parameter takes the press for itself, so the combobox must leave its panel closed.
    generator.params[kId].takesClicks = true;
    combobox->mouseDown(MouseAt(*combobox, {5, 5}));
    EXPECT_FALSE(combobox->IsOpen());
}

}  // namespace
