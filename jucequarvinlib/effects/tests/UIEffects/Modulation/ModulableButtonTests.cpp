// The modulable button over fake parameters: the bindings it refuses, a
// click in assign mode switching the amount instead of the button, the
// four-state feedback (enabled state, images, tooltip) and a press taken by
// MIDI learn.
#include "UIEffects/Modulation/ModulableButton.h"
#include "UIEffects/RegisterUIEffects.h"

#include "DeclarativeUI/IParamTooltipRegistrar.h"

#include "EffectsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace ModulableButtonTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Effects::ModulableButton;
using WidgetTests::MouseAt;

// These ids match the XML that Build writes: param="1" is the button's own on/off value, and the
// multiple_params children add 2 as the amount and 3 as the feedback, told apart by their order.
constexpr uint32_t kOwn = 1, kAmount = 2, kFeedback = 3;

// Builds one button from a temporary gui file and drives it through fake parameters. The root is
// declared before the builder that holds its address, so it is destroyed after it.
class ModulableButtonWidget : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        root.setBounds(0, 0, 200, 100);
        root.addToDesktop(0);
        root.setVisible(true);
        // The value counts must stand before Build, because the binding is checked while the
        // element is built: two values for the on/off parameters, four for the feedback.
        Discrete(kOwn, 2);
        Discrete(kAmount, 2);
        Discrete(kFeedback, 4);
    }
    void TearDown() override
    {
        root.removeFromDesktop();
        std::remove(path.c_str());
    }
    void Discrete(uint32_t id, int32_t count) { builder.generator.params[id].discreteCount = count; }
    // The binding text becomes the element's children and the extra text its attributes. A refused
    // element leaves no widget titled "Gate", so the cast yields null and the caller reads the
    // reason from GetLastError.
    ModulableButton* Build(const std::string& binding, const std::string& extra = "")
    {
        // The process id keeps test processes running side by side from overwriting each other's
        // gui file.
        path = ::testing::TempDir() + "/modbutton-" + std::to_string(::getpid()) + "_gui.xml";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before BuildUI reads it.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"200\" h=\"100\"><modbutton title=\"Gate\" x=\"10\" y=\"10\" w=\"60\" h=\"24\" "
                               "toggle=\"1\" bg-color=\"FF32353D\" mod-color=\"FF11AA22\" "
                            << extra << " param=\"1\">" << binding << "</modbutton></components></rootnode>\n";
        builder.BuildUI(path, "", false);
        auto* button = dynamic_cast<ModulableButton*>(builder.FindWidget("Gate"));
        SSignalSlotEntry entry;
        // The any_cast must name the exact signal type, here one int, or it throws. The slot is
        // connected after the build, so only later reports land in the modulation list.
        if (button && button->GetSignal("HasModulation", entry))
            boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect(
                [this](int on) { modulation.push_back(on); });
        return button;
    }
    // Feedback and values as the plug-in reports them: the index follows the value.
    void Report(ModulableButton& button, uint32_t id, int32_t index)
    {
        // The button is handed nothing but the id, so index and value must both be stored before
        // UpdateViewFromModel is called.
        auto& param = builder.generator.params[id];
        param.discreteIndex = index;
        // Spreads the indices evenly over 0 to 1: index 1 of 2 gives 1.0, index 2 of 4 gives 2/3.
        // A count of one would divide by zero, so it gives 0.
        param.value = param.discreteCount > 1 ? float(index) / float(param.discreteCount - 1) : 0.0f;
        button.UpdateViewFromModel(id);
    }
    // Press and release at the same inner point. The handlers are called directly, so no real
    // pointer or message loop is involved.
    void Click(ModulableButton& button)
    {
        button.mouseDown(MouseAt(button, {5.0f, 5.0f}));
        button.mouseUp(MouseAt(button, {5.0f, 5.0f}));
    }
    float Value(uint32_t id) { return builder.generator.params[id].value; }

    SmartComponent root{"View Component"};
    EffectsTests::IndexedBuilder builder{&root};
    std::string path;
    std::vector<int> modulation;
};

// One binding that must be refused, with the value counts to give the amount and the feedback
// before building.
struct Refusal
{
    const char* name;
    const char* binding;
    int32_t amountValues;
    int32_t feedbackValues;
    // Only a part of the expected error: the test searches for it inside GetLastError, so the
    // builder may put its own text around it.
    const char* message;
    // Two or four item names on a parameter that is not discrete.
    bool continuousAmount = false;
    // Both flags come last and default to false, so rows about the value counts can stop at the
    // message.
    bool continuousFeedback = false;
};

// Adds the row to the existing fixture through WithParamInterface. TestWithParam would bring in a
// second ::testing::Test base.
class ModulableButtonRefused : public ModulableButtonWidget, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(ModulableButtonRefused, TheBindingIsChecked)
{
    // Replaces the valid counts from SetUp, and must do so before Build, where the check happens.
    Discrete(kAmount, GetParam().amountValues);
    Discrete(kFeedback, GetParam().feedbackValues);
    // The continuous flag is separate from the count: a parameter can carry two item names and
    // still not be discrete, and a check of the count alone would let it through.
    builder.generator.params[kAmount].continuous = GetParam().continuousAmount;
    builder.generator.params[kFeedback].continuous = GetParam().continuousFeedback;
    EXPECT_EQ(Build(GetParam().binding), nullptr);
    EXPECT_NE(builder.GetLastError().find(GetParam().message), std::string::npos) << builder.GetLastError();
}

// Each row breaks one thing and keeps the rest valid, so the message shows which check refused it.
// In ThreeValuedFeedback the amount has its proper two values, which lets the check get as far as
// the feedback's three. The row names become test names, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Bindings, ModulableButtonRefused,
    ::testing::Values(Refusal{"OneParameter", "", 2, 4, "need a param for the on/off value"},
                      Refusal{"ContinuousAmount", "<multiple_params param=\"2\"/>", 0, 4,
                              "Mod Amount must be a On/Off parameter."},
                      Refusal{"ThreeValuedAmount", "<multiple_params param=\"2\"/>", 3, 4,
                              "Mod Amount must be a On/Off parameter."},
                      Refusal{"ThreeValuedFeedback", "<multiple_params param=\"2\"/><multiple_params param=\"3\"/>", 2,
                              3, "Feedback param must have 4 discrete values"},
                      Refusal{"TwoNamesOnAContinuousAmount", "<multiple_params param=\"2\"/>", 2, 4,
                              "Mod Amount must be a On/Off parameter.", true},
                      Refusal{"FourNamesOnAContinuousFeedback",
                              "<multiple_params param=\"2\"/><multiple_params param=\"3\"/>", 2, 4,
                              "Feedback param must have 4 discrete values", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModulableButtonWidget, InAssignModeAClickSwitchesTheAmountAndLeavesTheButtonAlone)
{
    auto* button = Build("<multiple_params param=\"2\"/>");
    ASSERT_NE(button, nullptr) << builder.GetLastError();
    EXPECT_EQ(button->GetModColour(), 0xFF11AA22u);
    // The element has toggle="1", so a full click latches the button's own value from 0 to 1.
    Click(*button);
    EXPECT_EQ(Value(kOwn), 1.0f) << "outside assign mode it is a plain button";
    EXPECT_EQ(Value(kAmount), 0.0f);

    // Entering assign mode reports the amount at once. It is still off, which gives the first 0 in
    // the list checked below.
    button->SetAssignMode(true);
    Click(*button);
    EXPECT_EQ(Value(kAmount), 1.0f);
    EXPECT_EQ(Value(kOwn), 1.0f);
    Click(*button);
    EXPECT_EQ(Value(kAmount), 0.0f);
    Click(*button);
    // The first 0 comes from entering assign mode, then 1, 0, 1 from the three clicks. The plain
    // click before it reported nothing.
    EXPECT_EQ(modulation, (std::vector<int>{0, 1, 0, 1}));

    // Leaving assign mode says "no modulation" even with the amount on.
    button->SetAssignMode(false);
    EXPECT_EQ(modulation.back(), 0);
    // Only the report goes to 0; the amount parameter keeps its value for the next time assign
    // mode is entered.
    EXPECT_EQ(Value(kAmount), 1.0f);
    // Outside assign mode amount changes are not shown.
    const std::size_t seen = modulation.size();
    Report(*button, kAmount, 0);
    EXPECT_EQ(modulation.size(), seen);
}

TEST_F(ModulableButtonWidget, InAssignModeTheReleaseSwitchesTheAmountWhereverThePointerWent)
{
    auto* button = Build("<multiple_params param=\"2\"/>");
    ASSERT_NE(button, nullptr) << builder.GetLastError();
    button->SetAssignMode(true);
    button->mouseDown(MouseAt(*button, {5.0f, 5.0f}));
    EXPECT_EQ(Value(kAmount), 0.0f) << "not on the press: the button does not react on press";
    // The point lies far outside the 60 by 24 button, yet the release still counts, because in
    // assign mode the press alone decides that the amount will switch.
    button->mouseUp(MouseAt(*button, {500.0f, 500.0f}));
    EXPECT_EQ(Value(kAmount), 1.0f);
    EXPECT_EQ(Value(kOwn), 0.0f);
}

TEST_F(ModulableButtonWidget, APressTakenByMidiLearnChangesNothing)
{
    auto* button = Build("<multiple_params param=\"2\"/>");
    ASSERT_NE(button, nullptr) << builder.GetLastError();
    button->SetAssignMode(true);
    // The press is offered to the button's own parameter even in assign mode, where a click would
    // otherwise change the amount. Once that parameter takes it, neither value may move.
    builder.generator.params[kOwn].takesClicks = true;
    Click(*button);
    EXPECT_EQ(Value(kAmount), 0.0f);
    EXPECT_EQ(Value(kOwn), 0.0f);
    // Shows that the press did arrive, so the two zeros above are not the result of a click that
    // missed.
    EXPECT_EQ(builder.generator.params[kOwn].pressesSeen, 1);
}

TEST_F(ModulableButtonWidget, FeedbackFromAnAssignSourceDisablesItOutsideAssignMode)
{
    auto* button = Build("<multiple_params param=\"2\"/><multiple_params param=\"3\"/>",
                         "img-assigned-on=\"images/effects/cable_out1.png\" img-assigned-off=\"nowhere.png\"");
    ASSERT_NE(button, nullptr) << builder.GetLastError();
    EXPECT_TRUE(button->HasFeedback());
    EXPECT_TRUE(button->HasImage("img-assigned-on"));
    EXPECT_FALSE(button->GetImage("img-assigned-off").isValid()) << "a missing picture is ignored";

    // The button's own value stays 0 throughout this test, so the "On" in the tooltip below can
    // only come from the feedback index.
    Report(*button, kFeedback, ModulableButton::kFeedbackAssignedOn);
    EXPECT_FALSE(button->isEnabled());
    // The same vector goes through all three calls, and its sizes of 1, 2 and 1 show that each
    // call replaces the old entries instead of adding to them.
    std::vector<STooltipEntry> entries;
    button->GetDisplayedParamInfo(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].valueText, "On (Controlled by an ASSIGN source)");
    Click(*button);
    EXPECT_EQ(Value(kOwn), 0.0f) << "disabled, it ignores the press";

    // Assign mode has to enable the button again although the feedback is unchanged, since a
    // disabled button could not be clicked to switch the amount. The tooltip then drops the remark
    // about the source and gains a second entry for the amount.
    button->SetAssignMode(true);
    EXPECT_TRUE(button->isEnabled());
    button->GetDisplayedParamInfo(entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].valueText, "On");
    EXPECT_EQ(entries[1].paramId, kAmount);
    EXPECT_EQ(entries[1].valueText, "Off");

    button->SetAssignMode(false);
    // Leaving assign mode applies the last feedback again without a new report.
    EXPECT_FALSE(button->isEnabled());
    Report(*button, kFeedback, ModulableButton::kFeedbackOn);
    EXPECT_TRUE(button->isEnabled());
    button->GetDisplayedParamInfo(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].paramId, kOwn);
}

TEST_F(ModulableButtonWidget, AnAmountOnInAssignModeFillsTheButtonInTheModulationColour)
{
    auto* button = Build("<multiple_params param=\"2\"/>");
    ASSERT_NE(button, nullptr) << builder.GetLastError();
    // Takes a fresh snapshot on each call, so every check sees the current state. Pixel (30, 12)
    // is the middle of the 60 by 24 button, which has no text here to cover it.
    const auto centre = [&] {
        return button->createComponentSnapshot(button->getLocalBounds(), true, 1.0f).getPixelAt(30, 12);
    };
    button->SetAssignMode(true);
    EXPECT_EQ(centre().getARGB(), 0xFF32353Du);
    Report(*button, kAmount, 1);
    EXPECT_EQ(centre().getARGB(), 0xFF11AA22u);
    // The amount is still on; leaving assign mode alone brings the plain background back.
    button->SetAssignMode(false);
    EXPECT_EQ(centre().getARGB(), 0xFF32353Du);
}

// The face in the modulation colour keeps the drawable's plain look under
// the pointer, its border on top, and the label over both.
TEST_F(ModulableButtonWidget, TheModulationFaceKeepsTheBorderAndTheLabel)
{
    auto* button = Build("<multiple_params param=\"2\"/>",
                         "border=\"1\" border-color=\"FFFF0000\" border-thickness=\"2\" text=\"GO\" "
                         "text-color=\"FFFFFFFF\" fontsize=\"14\"");
    ASSERT_NE(button, nullptr) << builder.GetLastError();
    button->SetAssignMode(true);
    Report(*button, kAmount, 1);
    // Forces the hover look, so the snapshot does not depend on where the real pointer is.
    button->SetForcedHover(true);
    const juce::Image shot = button->createComponentSnapshot(button->getLocalBounds(), true, 1.0f);
    // x = 8 lies inside the border, which is 2 thick, and left of the area searched for the label,
    // so this pixel shows the bare face.
    EXPECT_EQ(shot.getPixelAt(8, 12).getARGB(), 0xFF11AA22u) << "hovered, the same face";
    EXPECT_EQ(shot.getPixelAt(30, 0).getARGB(), 0xFFFF0000u) << "the border over the face";
    bool label = false;
    // Looks for any nearly white pixel around the middle. The face's brightness is its largest
    // channel, 0xAA / 255 = 0.67, below the limit of 0.9. The red border would pass at 1.0, so the
    // search stays well inside it.
    for (int x = 20; x < 40 && !label; ++x)
        for (int y = 6; y < 18 && !label; ++y)
            label = shot.getPixelAt(x, y).getBrightness() > 0.9f;
    EXPECT_TRUE(label) << "the label over the face";
}

TEST_F(ModulableButtonWidget, RegistersForTheParameterTooltipUnlessTheElementSaysNo)
{
    struct Recorder : IParamTooltipRegistrar
    {
        void RegisterParamTooltip(SmartComponent* component, IViewControlled*, xml_tools::Node*, SShared&) override
        {
            registered.push_back(component);
        }
        std::vector<SmartComponent*> registered;
    } recorder;
    // Set before Build, because the button registers itself while it is being built.
    builder.GetShared().paramTooltipRegistrar = &recorder;
    auto* shown = Build("<multiple_params param=\"2\"/>");
    ASSERT_NE(shown, nullptr) << builder.GetLastError();
    EXPECT_EQ(recorder.registered, std::vector<SmartComponent*>{shown});
    // Emptied so that the second build, with param-tooltip="0", is judged on its own.
    recorder.registered.clear();
    ASSERT_NE(Build("<multiple_params param=\"2\"/>", "param-tooltip=\"0\""), nullptr);
    EXPECT_TRUE(recorder.registered.empty());
    // The recorder is a local and dies with this test body, while the builder is a fixture member
    // and lives on, so the pointer must not stay behind.
    builder.GetShared().paramTooltipRegistrar = nullptr;
}

}  // namespace

} // namespace ModulableButtonTestsLocal
