// The highlight container: shows the tip on its control and label from the
// shared switches and its region, darkens while the tips button is hovered,
// offers its edit button while the mouse is inside, registers with the
// overlay and refuses what it cannot highlight.
#include "UISpecial/Highlight/HighlightContainer.h"
#include "UISpecial/Highlight/HighlightOverlay.h"

#include "SpecialTestSupport.h"

#include "LookAndFeel/AFont.h"
#include "UISliders/RegisterUISliders.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
using Quarvin::JuceQuarvinLib::Button;
using SpecialTests::BuiltInterface;
using WidgetTests::MouseAt;

// Parameter numbers shared with the XML of Params, which repeats them as literals; the two must
// change together.
constexpr uint32_t kOn = 1, kEdit = 2, kHover = 3, kRegion = 4;

// The titles are the role names by which the container finds its switches and its region among its
// parameters.
std::string Params()
{
    return "<params><multiple_params param=\"1\" title=\"highlight-on\"/>"
           "<multiple_params param=\"2\" title=\"highlight-edit\"/>"
           "<multiple_params param=\"3\" title=\"highlight-hover\"/>"
           "<multiple_params param=\"4\" title=\"highlighted-region\"/></params>";
}

// The titles matter: a container called Cutoff bg looks for a control called Cutoff and a label
// called Cutoff Text.
const char* const kPlainControl = "<smartcomponent title=\"Cutoff\" x=\"10\" y=\"10\" w=\"40\" h=\"40\"/>";
const char* const kTextLabel =
    "<label title=\"Cutoff Text\" x=\"10\" y=\"100\" w=\"60\" h=\"14\" text=\"CUTOFF\" text-color=\"FF808080\"/>";

// Puts the overlay first, as child 0 of the root, which the removal test relies on, then the
// container with the control nested inside it, and last the label outside it. Without the overlay
// the container is refused.
std::string Page(const std::string& attributes, bool overlay = true, const std::string& control = kPlainControl,
                 const std::string& label = kTextLabel)
{
    return std::string(overlay ? "<highlight_overlay title=\"Highlight Overlay\" x=\"0\" y=\"0\" w=\"400\" "
                                 "h=\"300\" hide=\"1\"/>"
                               : "") +
           "<highlightcontainer title=\"Cutoff bg\" x=\"10\" y=\"10\" w=\"100\" h=\"80\" " + attributes + ">" +
           Params() + control + "</highlightcontainer>" + label;
}

class Container : public ::testing::Test
{
protected:
    // The parameters are filled before the build, so the container starts with the switch on and a
    // region from 0.2 to 0.6 and already shows its tip. The region travels as encoded data, not as
    // a value, hence isData.
    void SetUp() override
    {
        ui.Param(kRegion).isData = true;
        ui.Param(kRegion).data = HighlightModel::EncodeRegion({0.2f, 0.6f});
        ui.Param(kOn).value = 1.0f;
        ASSERT_TRUE(ui.Build(Page("highlight-method=\"border\" highlight-color=\"FFFFD000\"")))
            << ui.builder.GetLastError();
        container = ui.Find<HighlightContainer>("Cutoff bg");
        ASSERT_NE(container, nullptr);
    }
    juce::Colour Border() { return ui.builder.FindWidget("Cutoff")->mBorderColour; }
    uint32_t LabelColour() { return ui.builder.FindWidget("Cutoff Text")->GetTextColour(); }

    BuiltInterface ui;
    HighlightContainer* container = nullptr;
};

TEST_F(Container, NamesItsControlAndLabelFromItsOwnName)
{
    EXPECT_EQ(container->GetAttributes().comp, "Cutoff");
    EXPECT_EQ(container->GetAttributes().label, "Cutoff Text");
    EXPECT_EQ(ui.Find<HighlightOverlay>("Highlight Overlay")->GetContainerCount(), 1u);
}

TEST_F(Container, ShowsTheTipWhileOnAndDarkensWhileHovered)
{
    EXPECT_TRUE(container->IsShown());
    EXPECT_EQ(Border().getARGB(), 0xFFFFD000u);
    // The label does not take the pure highlight colour: it is mixed with 20 percent of the
    // label's own grey, so the expectation needs both colours.
    EXPECT_EQ(LabelColour(), juce::Colour(0xFFFFD000u).interpolatedWith(juce::Colour(0xFF808080u), 0.2f).getARGB());
    EXPECT_EQ(container->GetBackgroundColour(), 0x00000000u);

    ui.builder.generator.Change(kHover, 1.0f);
    // Black at alpha 0x90, laid on while hovered and fully transparent again afterwards.
    EXPECT_EQ(container->GetBackgroundColour(), 0x90000000u);
    EXPECT_EQ(container->mRoundedCorners, 0) << "square corners while darkened";

    ui.builder.generator.Change(kHover, 0.0f);
    ui.builder.generator.Change(kOn, 0.0f);
    EXPECT_FALSE(container->IsShown());
    EXPECT_EQ(Border().getAlpha(), 0) << "back to the control's own border";
    EXPECT_EQ(LabelColour(), 0xFF808080u);
    EXPECT_EQ(container->GetBackgroundColour(), 0x00000000u);
}

TEST_F(Container, RemovingTheHighlightClearsTheRegion)
{
    container->RemoveHighlight();
    // An empty region is what stands for no highlight, both in the parameter's data and in the
    // container, which must agree right after the call.
    EXPECT_EQ(ui.Param(kRegion).data, HighlightModel::EncodeRegion({}));
    EXPECT_FALSE(container->GetRegion().IsSet());
}

TEST_F(Container, ReportsItsTipOnlyWhenThatChangesAndOffersOnlyItsOwnSignalAndSlot)
{
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry has, remove, other;
    ASSERT_TRUE(container->GetSignal("HasHighlight", has));
    ASSERT_TRUE(container->GetSlot("RemoveHighlight", remove));
    // A container hands out HasHighlight and RemoveHighlight; asking for another name must return
    // false.
    EXPECT_FALSE(container->GetSignal("MouseDown", other));
    std::vector<int> heard;
    // The entry holds a pointer to the signal, and any_cast throws unless the type matches
    // exactly. Listening starts after the build, so nothing reported earlier is in the list.
    boost::any_cast<boost::signals2::signal<void(int)>*>(has.value)->connect([&heard](int on) { heard.push_back(on); });
    // Of two identical changes the first reports 1 and the second is silent. Removing the region
    // reports 0 once, and the repeat adds nothing, which leaves 1, 0.
    ui.builder.generator.Change(kHover, 1.0f);
    ui.builder.generator.Change(kHover, 1.0f);
    boost::any_cast<std::function<void()>>(remove.value)();
    ui.builder.generator.Change(kRegion, 0.0f);
    // Removing again changes nothing and reports nothing.
    boost::any_cast<std::function<void()>>(remove.value)();
    ui.builder.generator.Change(kRegion, 0.0f);
    EXPECT_EQ(heard, (std::vector<int>{1, 0}));
}

TEST(HighlightContainerLife, TheOverlayForgetsAContainerThatGoes)
{
    BuiltInterface ui;
    ui.Param(kRegion).isData = true;
    ASSERT_TRUE(ui.Build(Page("highlight-method=\"none\""))) << ui.builder.GetLastError();
    auto* overlay = ui.Find<HighlightOverlay>("Highlight Overlay");
    auto* container = ui.Find<HighlightContainer>("Cutoff bg");
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(overlay->GetContainerCount(), 1u);
    // Removes the children from index 1 on. The overlay is child 0 and survives, so its pointer
    // can still be used, while the container's pointer is dead from here.
    ui.root.RemoveRelativeChildrenFrom(1);
    EXPECT_EQ(overlay->GetContainerCount(), 0u);
}

// Edit switched on, tips shown, no region yet.
class Editing : public ::testing::Test
{
protected:
    // Takes the place of a SetUp because each test brings its own attributes, control and label.
    // Every parameter is set before the build, and the region starts empty.
    void Open(const std::string& attributes, const std::string& control = kPlainControl,
              const std::string& label = kTextLabel)
    {
        // Has to come before the build, so that the softbar tag used by one of the tests is known.
        Quarvin::JuceQuarvinLib::Sliders::RegisterUISliders();
        ui.Param(kRegion).isData = true;
        ui.Param(kRegion).data = HighlightModel::EncodeRegion({});
        ui.Param(kOn).value = 1.0f;
        ui.Param(kEdit).value = 1.0f;
        ASSERT_TRUE(ui.Build(Page(attributes, true, control, label))) << ui.builder.GetLastError();
        container = ui.Find<HighlightContainer>("Cutoff bg");
        ASSERT_NE(container, nullptr);
        edit = container->GetEditButton();
        ASSERT_NE(edit, nullptr);
    }
    // A click needs both halves at the same point inside the button, which 4, 4 is even for the
    // small 20 x 10 one.
    void ClickEdit()
    {
        edit->mouseDown(MouseAt(*edit, {4.0f, 4.0f}));
        edit->mouseUp(MouseAt(*edit, {4.0f, 4.0f}));
    }
    // Ends the inside state before the interface is destroyed, since a container that holds the
    // mouse listens to every mouse event. The pointer is null when Open stopped before finding the
    // container.
    void TearDown() override
    {
        if (container != nullptr)
            container->SetMouseInside(false);
    }

    BuiltInterface ui;
    HighlightContainer* container = nullptr;
    Button* edit = nullptr;
};

TEST_F(Editing, TheEditButtonShowsWhileTheMouseIsInsideAndAddsOrRemovesTheRegion)
{
    Open("highlight-method=\"border\" highlight-color=\"FFFFD000\"");
    EXPECT_EQ(edit->getParentComponent(), container);
    EXPECT_EQ(edit->getName(), "Cutoff bg Edit");
    EXPECT_EQ(edit->getBounds(), juce::Rectangle<int>(6, 6, 24, 34)) << "default place";
    // The highlight colour FFFFD000 with its alpha cut from FF to 80.
    EXPECT_EQ(edit->GetOffTextColour(), 0x80FFD000u) << "half the highlight's alpha while off";
    EXPECT_FALSE(edit->isVisible()) << "mouse outside, no region";

    auto* control = ui.builder.FindWidget("Cutoff");
    // The mouse enters the nested control, not the container itself, and this must still count as
    // being inside the container.
    container->onSmartComponentMouseEnter(control, MouseAt(*control, {5.0f, 5.0f}));
    EXPECT_TRUE(container->IsMouseInside());
    EXPECT_TRUE(edit->isVisible());
    const juce::Image glyph = edit->createComponentSnapshot(edit->getLocalBounds(), false, 1.0f);
    // Counts pixels that are not fully transparent. Asking for more than 40 avoids tying the check
    // to the exact shape of the glyph.
    int drawn = 0;
    for (int y = 0; y < glyph.getHeight(); ++y)
        for (int x = 0; x < glyph.getWidth(); ++x)
            drawn += glyph.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT(drawn, 40) << "the pencil is drawn";
    EXPECT_EQ(edit->GetIconFont().getTypefaceName(),
              Quarvin::JuceQuarvinLib::AFont::GetInstance()->GetFont("Quarvin.ttf").getTypefaceName())
        << "in the glyph font";


    ClickEdit();
    // A plain control has no value to start from, so the first click marks the full range, 0 to 1.
    // The second click finds a region set and clears it.
    EXPECT_EQ(HighlightModel::DecodeRegion(ui.Param(kRegion).data).low, 0.0f);
    EXPECT_EQ(HighlightModel::DecodeRegion(ui.Param(kRegion).data).high, 1.0f);
    ui.builder.generator.Change(kRegion, 0.0f);
    EXPECT_TRUE(edit->GetToggleState());
    ClickEdit();
    EXPECT_FALSE(HighlightModel::DecodeRegion(ui.Param(kRegion).data).IsSet());

    // The mouse has not left, but changing a switch resets the inside state, and with no region
    // left the button hides as well.
    ui.builder.generator.Change(kOn, 0.0f);
    EXPECT_FALSE(container->IsMouseInside()) << "a switch forgets the mouse";
    EXPECT_FALSE(edit->isVisible());
}

TEST_F(Editing, AKnobGivesItsOwnRegionParameterAndDefaultRegion)
{
    // The same numbers stand as literals in the softbar's XML below and must be kept in step with
    // it.
    constexpr uint32_t kKnob = 7, kKnobRegion = 9;
    ui.Param(kKnob).value = 0.3f;
    ui.Param(kKnobRegion).isData = true;
    ui.Param(kKnobRegion).data = HighlightModel::EncodeRegion({});
    Open("", "<softbar title=\"Cutoff\" x=\"10\" y=\"10\" w=\"40\" h=\"60\" param=\"7\" type=\"highlight\">"
             "<multiple_params param=\"9\" title=\"highlighted-region\"/></softbar>");
    // The softbar brings a highlighted-region role of its own, and the container takes over that
    // parameter, 9, in place of 4 from its own list.
    EXPECT_EQ(container->GetParamIdByName(HighlightContainer::kRegion), kKnobRegion);
    container->SetMouseInside(true);
    ASSERT_TRUE(edit->isVisible());
    ClickEdit();
    const auto region = HighlightModel::DecodeRegion(ui.Param(kKnobRegion).data);
    // The new region starts at the knob's value and is 0.25 wide: 0.3 to 0.55.
    EXPECT_FLOAT_EQ(region.low, 0.3f);
    EXPECT_FLOAT_EQ(region.high, 0.55f);
    EXPECT_FALSE(HighlightModel::DecodeRegion(ui.Param(kRegion).data).IsSet()) << "the shared role is left alone";
}

TEST_F(Editing, TheEditButtonKeepsItsGivenPlaceWhenTheContainerIsResized)
{
    Open("highlight-method=\"none\" enable-x=\"50\" enable-y=\"4\" enable-w=\"20\" enable-h=\"10\"");
    EXPECT_EQ(edit->getBounds(), juce::Rectangle<int>(50, 4, 20, 10));
    EXPECT_FLOAT_EQ(edit->GetIconFont().getHeight(), 12.0f) << "1.2 times its height";
    // The icon area is 40 x 20 around a 20 x 10 button, so it starts at (20 - 40) / 2 = -10 and
    // (10 - 20) / 2 = -5, outside the button's bounds.
    EXPECT_EQ(edit->GetIconArea(), juce::Rectangle<int>(-10, -5, 40, 20)) << "twice its size, centred";
    // Both sides double from 100 x 80, so the given place doubles too, from 50, 4, 20, 10 to 100,
    // 8, 40, 20, and the font goes from 12 to 24.
    container->setSize(200, 160);
    EXPECT_EQ(edit->getBounds(), juce::Rectangle<int>(100, 8, 40, 20));
    EXPECT_FLOAT_EQ(edit->GetIconFont().getHeight(), 24.0f);
}

TEST_F(Editing, ABorderIsTwoPixelsAtTheControlsWidth)
{
    Open("highlight-method=\"border\"");
    auto* control = ui.builder.FindWidget("Cutoff");
    EXPECT_TRUE(control->mBorder);
    EXPECT_FLOAT_EQ(control->GetBorderThickness(), 2.0f);
    // The control was 40 wide when built; at 80 the thickness follows the ratio, 2 x 80 / 40 = 4.
    control->setSize(80, 80);
    EXPECT_FLOAT_EQ(control->GetBorderThickness(), 4.0f) << "it grows with the control";
}

// What each label method does while the tip shows. The two flags are opposite in both rows: a
// method either recolours the text or switches the button on, not both.
struct LabelCase
{
    const char* name;
    const char* method;
    bool toggledWhenShown;
    bool colouredWhenShown;
};

// Editing is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class ButtonLabel : public Editing, public ::testing::WithParamInterface<LabelCase>
{
};

TEST_P(ButtonLabel, FollowsTheTipByItsMethod)
{
    Open(std::string("highlight-method=\"none\" highlight-color=\"FFFFD000\" label-highlight-method=\"") +
             GetParam().method + "\"",
         kPlainControl,
         "<button title=\"Cutoff Text\" x=\"10\" y=\"100\" w=\"60\" h=\"14\" text=\"CUTOFF\" "
         "text-color=\"FF808080\"/>");
    auto* label = ui.Find<Button>("Cutoff Text");
    ASSERT_NE(label, nullptr);
    const uint32_t tip = juce::Colour(0xFFFFD000u).interpolatedWith(juce::Colour(0xFF808080u), 0.2f).getARGB();
    // Open left the region empty, so no tip shows yet. The data is stored first and then the
    // change is announced, so the container reads the new region when it hears of it.
    ui.Param(kRegion).data = HighlightModel::EncodeRegion({0.2f, 0.6f});
    ui.builder.generator.Change(kRegion, 0.0f);
    EXPECT_EQ(label->GetToggleState(), GetParam().toggledWhenShown);
    EXPECT_EQ(label->GetOffTextColour(), GetParam().colouredWhenShown ? tip : 0xFF808080u);
    // Switching the tips off must undo either method, so these last expectations do not depend on
    // the case.
    ui.builder.generator.Change(kOn, 0.0f);
    EXPECT_FALSE(label->GetToggleState());
    EXPECT_EQ(label->GetOffTextColour(), 0xFF808080u);
}

INSTANTIATE_TEST_SUITE_P(HighlightContainer, ButtonLabel,
                         ::testing::Values(LabelCase{"TextColour", "text-colour", false, true},
                                           LabelCase{"Toggle", "toggle", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExitCase
{
    const char* name;
    bool insideBefore;
    int x, y;
    bool insideAfter;
    // An enter (its own, or any while the container listens to every event)
    // in place of an exit.
    bool enter = false;
};

class MouseLeaving : public Editing, public ::testing::WithParamInterface<ExitCase>
{
};

// The container is 100 x 80; before the mouse counts as inside, its outer
// pixel already counts as outside. Once inside, every enter anywhere tells
// whether the mouse is still over the container.
TEST_P(MouseLeaving, CountsAsInsideByTheFlagsArea)
{
    Open("highlight-method=\"none\"");
    // Sets the starting state directly, because the same point is judged differently depending on
    // whether the mouse already counted as inside.
    container->SetMouseInside(GetParam().insideBefore);
    const auto event = MouseAt(*container, {float(GetParam().x), float(GetParam().y)});
    if (GetParam().enter)
        container->mouseEnter(event);
    else
        container->mouseExit(event);
    EXPECT_EQ(container->IsMouseInside(), GetParam().insideAfter);
}

// Columns run from 0 to 99. While outside, 0 and 99 are the outer pixel and do not count; while
// inside, 0 still does, and 100 is the first column beyond. An enter while outside counts as
// inside even at 150, but once inside the position decides, so the same 150 ends it and the last
// pixel 99, 79 keeps it.
INSTANTIATE_TEST_SUITE_P(HighlightContainer, MouseLeaving,
                         ::testing::Values(ExitCase{"EdgeWhileOutside", false, 0, 40, false},
                                           ExitCase{"EdgeWhileInside", true, 0, 40, true},
                                           ExitCase{"LastColumnWhileOutside", false, 99, 40, false},
                                           ExitCase{"MiddleWhileOutside", false, 50, 40, true},
                                           ExitCase{"BeyondWhileInside", true, 100, 40, false},
                                           ExitCase{"EnterWhileOutside", false, 150, 40, true, true},
                                           ExitCase{"EnterElsewhereWhileInside", true, 150, 40, false, true},
                                           ExitCase{"EnterWithinWhileInside", true, 99, 79, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One refused page: the container's attributes, whether the page has an overlay, and a part of the
// error text to look for.
struct RefusedCase
{
    const char* name;
    const char* attributes;
    bool overlay;
    const char* message;
};

class RefusedContainer : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedContainer, NamesWhatIsWrong)
{
    BuiltInterface ui;
    ui.Param(kRegion).isData = true;
    EXPECT_FALSE(ui.Build(Page(GetParam().attributes, GetParam().overlay)));
    EXPECT_NE(ui.builder.GetLastError().find(GetParam().message), std::string::npos) << ui.builder.GetLastError();
    // A refused container must not stay behind in the interface, besides the build reporting the
    // failure.
    EXPECT_EQ(ui.Find<HighlightContainer>("Cutoff bg"), nullptr);
}

// Both unknown methods give the same wording, so the quoted value tells which attribute was wrong.
// The comp attribute replaces the name derived from the title. In the last row no method is given,
// which leaves the drawing to the control, and a plain smartcomponent cannot draw a region.
INSTANTIATE_TEST_SUITE_P(
    HighlightContainer, RefusedContainer,
    ::testing::Values(
        RefusedCase{"UnknownMethod", "highlight-method=\"glow\"", true, "Cutoff bg: highlight-method unknown: glow"},
        RefusedCase{"UnknownLabelMethod", "highlight-method=\"border\" label-highlight-method=\"blink\"", true,
                    "Cutoff bg: highlight-method unknown: blink"},
        RefusedCase{"NoOverlay", "highlight-method=\"border\"", false,
                    "highlightcontainer: can't find component \"Highlight Overlay\""},
        RefusedCase{"MissingControl", "highlight-method=\"border\" comp=\"Reso\"", true,
                    "HighlightContainer: can't find component 'Reso'"},
        RefusedCase{"KnobWithoutRegionDrawing", "", true, "HighlightContainer: comp 'Cutoff' is not highlightable."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
