// The arpeggiator's octave steps: the - and + beside the octave menu add and
// take away the top rung of the octave column as they step "Arp Octaves",
// and every rung stands on a shadow of its own.
#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "DeclarativeUI/Signals.h"
#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "Store/SoundStoreInstall.h"
#include "UIControls/Layout/DynaList.h"
#include "UISpecial/Decorators/Decorators.h"
#include "UISpecial/Indicators/Spinner.h"
#include "VST3/MessageThread.h"
#include "Widgets/CircularButton.h"
#include "Widgets/Combobox.h"
#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using Quarvin::JuceQuarvinLib::CircularButton;
using Quarvin::JuceQuarvinLib::Combobox;
using Quarvin::JuceQuarvinLib::Controls::DynaList;
using Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent;
using Quarvin::JuceQuarvinLib::Special::Shadower;
using Quarvin::JuceQuarvinLib::Special::Spinner;

namespace
{

void Click(SmartComponent& button)
{
    const juce::Point<float> at(10.0f, 10.0f);
    button.mouseDown(WidgetTests::MouseAt(button, at));
    button.mouseUp(WidgetTests::MouseAt(button, at));
}

void ClickWith(SmartComponent& button, juce::ModifierKeys atPress, juce::ModifierKeys atRelease)
{
    const juce::Point<float> at(10.0f, 10.0f);
    button.mouseDown(WidgetTests::MouseAt(button, at, atPress));
    button.mouseUp(WidgetTests::MouseAt(button, at, atRelease));
}

struct OctaveStep
{
    const char* button;  // "Up" or "Down"
    int octaves;         // "Arp Octaves" after the click, 1 to 4
};

// The demo's editor built over the product's controller, with the octave
// menu, its step buttons and the rung column found; one octave again at the end.
class ArpOctaveSteps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CopyResourceFolders();
        c = MakeStoreController();
        if (!c->GetParamDescProxy().FindParamId(0, "Arp Octaves", octaves))
            GTEST_SKIP() << "the demo engine is not built: no arpeggiator";
        access.emplace();
        editor.emplace(*c);
        ASSERT_TRUE(editor->LoadGuiDescription(false)) << editor->GetBuilder()->GetLastError();
        auto& builder = *editor->GetBuilder();
        down = dynamic_cast<CircularButton*>(builder.FindWidget("Arp Octaves Down"));
        up = dynamic_cast<CircularButton*>(builder.FindWidget("Arp Octaves Up"));
        choice = dynamic_cast<Combobox*>(builder.FindWidget("Arp Octaves Choice"));
        rungs = dynamic_cast<DynaList*>(builder.FindWidget("Arp Octave Dots"));
        ASSERT_NE(down, nullptr);
        ASSERT_NE(up, nullptr);
        ASSERT_NE(choice, nullptr);
        ASSERT_NE(rungs, nullptr);
    }
    // Every test leaves the arpeggiator on one octave.
    void TearDown() override
    {
        if (choice != nullptr)
            choice->OnMenuResult(1);
    }

    ControllerPtr c;
    uint32_t octaves = kInvalidParamId;
    std::optional<ScopedMessageThreadAccess> access;
    std::optional<ControllerEditor> editor;
    CircularButton* down = nullptr;
    CircularButton* up = nullptr;
    Combobox* choice = nullptr;
    DynaList* rungs = nullptr;
};

}  // namespace

TEST_F(ArpOctaveSteps, EachStepAddsOrTakesTheTopRungAndTheColumnStaysTrueToTheOctaves)
{
    choice->OnMenuResult(1);
    ASSERT_TRUE(rungs->GetCopies().empty());

    // The rungs the menu finds when the new value reaches it: the step's own
    // rung is there already, before the menu's resize could make it.
    int rungsAtEcho = -1;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(choice->GetSignal("SwitchIdx", entry));
    auto* echo = boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value);
    ASSERT_NE(echo, nullptr);
    boost::signals2::scoped_connection probe = echo->connect(
        [&](int) { rungsAtEcho = static_cast<int>(rungs->GetCopies().size()); }, boost::signals2::at_front);

    // Up past the top and down past the bottom: the ends step nothing.
    const OctaveStep steps[] = {{"Up", 2},   {"Up", 3},   {"Up", 4},   {"Up", 4},   {"Down", 3},
                                {"Down", 2}, {"Up", 3},   {"Down", 2}, {"Down", 1}, {"Down", 1}};
    auto* binding = up->GetParameterController(CircularButton::kNoParam);
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(binding->GetParamId(), octaves);
    int before = 1;
    for (const OctaveStep& step : steps)
    {
        SCOPED_TRACE(std::string(step.button) + " to " + std::to_string(step.octaves));
        rungsAtEcho = -1;
        Click(std::string(step.button) == "Up" ? static_cast<SmartComponent&>(*up) : *down);
        EXPECT_NEAR(binding->GetValue(), (step.octaves - 1) / 3.0, 1e-6) << "the step moves the octaves";
        if (step.octaves != before)
        {
            EXPECT_EQ(rungsAtEcho, step.octaves - 1) << "the rung comes with the step";
        }
        const auto& copies = rungs->GetCopies();
        ASSERT_EQ(copies.size(), static_cast<std::size_t>(step.octaves - 1)) << "a rung per added octave";
        for (std::size_t i = 0; i < copies.size(); ++i)
            EXPECT_EQ(copies[i]->getName().toStdString(), std::to_string(i) + "Octave Dot");
        EXPECT_EQ(rungs->getHeight(), 4 + 18 * (step.octaves - 1)) << "the column is as high as its rungs";
        before = step.octaves;
    }
}

// Each rung has its own copies of the template's arrow and of its shadow,
// and each draws: the arrow beside the bar, the shadow under it.
TEST_F(ArpOctaveSteps, EveryRungDrawsItsArrowAndTheShadowUnderItsBar)
{
    auto& builder = *this->editor->GetBuilder();
    choice->OnMenuResult(3);
    const auto& copies = rungs->GetCopies();
    ASSERT_EQ(copies.size(), 2u);
    SmartComponent* rung = builder.FindWidget("Octave Dot");
    ASSERT_NE(rung, nullptr);
    const auto* arrow = rung->GetDrawable("Octave Dot Step");
    ASSERT_NE(arrow, nullptr) << "the template keeps its own arrow";
    for (std::size_t i = 0; i < copies.size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::string prefix = std::to_string(i);
        const auto* copied = copies[i]->GetDrawable("Octave Dot Step");
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied, arrow) << "a copy of its own";
        juce::Image face(juce::Image::ARGB, copies[i]->getWidth(), copies[i]->getHeight(), true);
        {
            juce::Graphics g(face);
            copies[i]->PaintSmartComponent(g);
        }
        EXPECT_GT(face.getPixelAt(7, 7).getAlpha(), 100) << "the arrow's shaft";
        EXPECT_EQ(face.getPixelAt(50, 7).getAlpha(), 0) << "nothing of the arrow under the bar";

        auto* shade = dynamic_cast<Shadower*>(copies[i]->FindChild(prefix + "Octave Dot Shade", true));
        ASSERT_NE(shade, nullptr) << "the copy is a shadow, not a plain component";
        SmartComponent* bar = shade->FindChild(prefix + "Octave Dot Bar", true);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(shade->IsShadowShown());
        // The shadow alone: its own painting, without the bar over it.
        juce::Image picture(juce::Image::ARGB, shade->getWidth(), shade->getHeight(), true);
        {
            juce::Graphics g(picture);
            shade->PaintSmartComponent(g);
        }
        const int middle = bar->getX() + bar->getWidth() / 2;
        EXPECT_GT(picture.getPixelAt(middle, bar->getBottom()).getAlpha(), 40) << "dark just under the bar";
        EXPECT_EQ(picture.getPixelAt(middle, 0).getAlpha(), 0) << "clear above it, the light coming from above";
    }
}

// Under the debug window an Alt-click only picks a step button: the octaves
// and the rungs both stay. A press let go with Alt held is still a step, and
// its rung comes with it.
TEST_F(ArpOctaveSteps, AnInspectionClickMovesNeitherTheOctavesNorTheRungs)
{
    auto& builder = *this->editor->GetBuilder();
    // The octaves come back to one in the fixture's tear-down.
    struct Restore
    {
        Quarvin::JuceQuarvinLib::DeclarativeUI::UIBuilder& builder;
        ~Restore()
        {
            if (builder.GetDebugWindow() != nullptr)
                builder.ToggleDebugWindow();
        }
    } restore{builder};
    choice->OnMenuResult(2);
    ASSERT_EQ(rungs->GetCopies().size(), 1u);
    auto* binding = up->GetParameterController(CircularButton::kNoParam);
    ASSERT_NE(binding, nullptr);

    builder.ToggleDebugWindow();
    ASSERT_NE(builder.GetDebugWindow(), nullptr);
    ASSERT_TRUE(up->GetDebugInspection());
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys alt(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    for (CircularButton* button : {up, down, up})
    {
        SCOPED_TRACE(button->getName().toStdString());
        ClickWith(*button, alt, alt);
        EXPECT_NEAR(binding->GetValue(), 1.0 / 3.0, 1e-6) << "an inspection click steps nothing";
        EXPECT_EQ(rungs->GetCopies().size(), 1u) << "and adds or takes no rung";
    }
    ClickWith(*up, left, alt);
    EXPECT_NEAR(binding->GetValue(), 2.0 / 3.0, 1e-6) << "a plain press is a step however it is let go";
    EXPECT_EQ(rungs->GetCopies().size(), 2u);
    ClickWith(*down, left, alt);
    EXPECT_NEAR(binding->GetValue(), 1.0 / 3.0, 1e-6);
    EXPECT_EQ(rungs->GetCopies().size(), 1u);
}

// Each rung's circle is a spinner of its own, still until the pointer rests
// on that rung's bar and still again when it leaves.
TEST_F(ArpOctaveSteps, EachRungsCircleTurnsOnlyWhileThePointerIsOnItsBar)
{
    choice->OnMenuResult(3);
    const auto& copies = rungs->GetCopies();
    ASSERT_EQ(copies.size(), 2u);
    std::vector<Spinner*> circles;
    std::vector<SmartComponent*> bars;
    for (std::size_t i = 0; i < copies.size(); ++i)
    {
        const std::string prefix = std::to_string(i);
        auto* circle = dynamic_cast<Spinner*>(copies[i]->FindChild(prefix + "Octave Dot Turn", true));
        ASSERT_NE(circle, nullptr) << "rung " << i << ": a spinner, not a plain component";
        EXPECT_FALSE(circle->IsSpinning()) << "rung " << i << ": still, as the template is declared";
        EXPECT_TRUE(circle->isVisible());
        SmartComponent* bar = copies[i]->FindChild(prefix + "Octave Dot Bar", true);
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(circle->getBoundsInParent().intersects(bar->getBoundsInParent())) << "beside the bar";
        circles.push_back(circle);
        bars.push_back(bar);
    }
    for (std::size_t i = 0; i < copies.size(); ++i)
    {
        SCOPED_TRACE(i);
        const juce::Point<float> onBar(20.0f, 5.0f);
        bars[i]->mouseEnter(WidgetTests::MouseAt(*bars[i], onBar));
        for (std::size_t j = 0; j < circles.size(); ++j)
            EXPECT_EQ(circles[j]->IsSpinning(), i == j) << "only the rung under the pointer turns";
        bars[i]->mouseExit(WidgetTests::MouseAt(*bars[i], onBar));
        EXPECT_FALSE(circles[i]->IsSpinning()) << "it stops when the pointer leaves";
    }
}
