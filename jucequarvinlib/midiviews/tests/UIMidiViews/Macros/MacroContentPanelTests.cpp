// The macro panel on the demo's macros: the rows it finds once the interface
// is built, the labels and bindings the manager gives them, the clicks, the
// Delete key, the assign mode and the panel's own lifetime.
#include "MacroTestSupport.h"

#include "UICurves/Mseg/BasicMultiPointEnvelopEditor.h"
#include "UIMidiViews/Macros/MacroContentPanel.h"
#include "UISliders/ISlider.h"
#include "Widgets/Button.h"

#include "CException.h"

#include <memory>
#include <set>

namespace MacroViewTests
{
namespace
{

using Quarvin::JuceQuarvinLib::Button;
using Quarvin::JuceQuarvinLib::Sliders::ISlider;

using Quarvin::JuceQuarvinLib::BasicMultiPointEnvelopEditor;

// An envelope editor bound to six point parameters (three points' x and y)
// and, last, its point count.
struct EnvelopeEditor : BasicMultiPointEnvelopEditor
{
    EnvelopeEditor(const std::string& name, DUI::IParameterControllerGenerator* generator, uint32_t id)
        : BasicMultiPointEnvelopEditor(name, generator, std::vector<uint32_t>(7, id))
    {
        // Entries 0 to 5 are the x and y values of the points, so the point count sits at index 6.
        mLastActivePointParam = 6;
    }
};

// A bound widget of the same shape that is not an envelope editor.
struct OtherBoundView : DUI::SmartComponent, DUI::IViewControlled
{
    // Uses the same constructor arguments as EnvelopeEditor, so Build can swap one for the other
    // under the same name and leave only the type different.
    OtherBoundView(const std::string& name, DUI::IParameterControllerGenerator* generator, uint32_t id)
        : SmartComponent(name), IViewControlled(generator, std::vector<uint32_t>(6, id), this)
    {
    }
    void UpdateViewFromModel(uint32_t) override {}
};

constexpr size_t kRows = 4;
constexpr size_t kMacros = 8;

// The panel's components, as an interface lays them out; names in "skip"
// are left out, to show what a missing one does.
class Panel : public MacroInstance
{
protected:
    // Creates a component under the given name and hangs it into the parent's tree. It returns
    // null for a skipped name, so callers have to check before adding children to the result.
    template <typename T, typename... Args>
    T* Add(DUI::SmartComponent& parent, const std::string& name, Args&&... args)
    {
        if (skip.count(name) != 0)
            return nullptr;
        auto* made = new T(name, std::forward<Args>(args)...);
        parent.AddRelativeChild(made);
        return made;
    }
    ISlider* Slider(DUI::SmartComponent& parent, const std::string& name, uint32_t id)
    {
        if (skip.count(name) != 0)
            return nullptr;
        auto* slider = new ISlider(name, Quarvin::JuceQuarvinLib::Sliders::ISliderAttribute{}, &builder, std::vector<uint32_t>{id});
        parent.AddRelativeChild(slider);
        return slider;
    }
    // Lays out the whole tree but does not initialise the panel. Tests fill skip and wrongType
    // before calling it and call InitAfterAllGUILoaded afterwards, once every component can be
    // found by name.
    void Build()
    {
        panel = new MacroContentPanel("Macro Content", mgr);
        root.AddRelativeChild(panel);
        // JUCE components start out invisible, so the panel has to be shown explicitly.
        panel->setVisible(true);
        // Every control starts on Macro1. A different id found later therefore proves that the
        // panel has rebound the control.
        const uint32_t any = IdOf("Macro1");
        // Goes one past kRows, so a fifth container exists that the panel must ignore.
        for (size_t i = 1; i <= kRows + 1; ++i)
        {
            const std::string n = std::to_string(i);
            DUI::SmartComponent* container = nullptr;
            if (wrongType.count("Macro Container " + n) != 0)
                container = Add<DUI::SmartComponent>(*panel, "Macro Container " + n);
            else
                container = Add<Button>(*panel, "Macro Container " + n, true);
            // The min and max knobs live inside the container, so leaving out a container leaves
            // out its two knobs as well. The macro view and the editor are children of the panel.
            if (container != nullptr)
            {
                Slider(*container, "Macro Min " + n + " Knob", any);
                Slider(*container, "Macro Max " + n + " Knob", any);
            }
            Slider(*panel, "Macro Envelope " + n + " Macro View", any);
            if (wrongType.count("Macro Envelope " + n + " Editor") != 0)
                Add<OtherBoundView>(*panel, "Macro Envelope " + n + " Editor", &builder, any);
            else
                Add<EnvelopeEditor>(*panel, "Macro Envelope " + n + " Editor", &builder, any);
        }
        auto* macros = Add<DUI::SmartComponent>(root, "macroPanel");
        // Without macroPanel there is no parent for the macro knobs or the add button, so those
        // are missing too.
        if (macros == nullptr)
            return;
        for (size_t i = 1; i <= kMacros; ++i)
            Slider(*macros, "Macro " + std::to_string(i) + " Knob", IdOf("Macro1"));
        addDestination = Add<Button>(*macros, "Panel Macro Add Destination", true);
    }
    // Rows count from 0 and component names from 1: Container(0) is "Macro Container 1". An index
    // beyond the rows throws.
    Button* Container(size_t row) { return panel->GetRows().at(row).mContainer; }
    uint32_t BoundId(ISlider* slider) { return slider->GetParamIdFromIdx(0); }
    // The selected destination is itself kept as a parameter value, so the parameter id is read as
    // a float. -1 means no destination is selected.
    float SelectedDestination() { return Value("CurrentMapAssignTargetParamId"); }

    std::set<std::string> skip, wrongType;
    // Plain pointers into the tree under root. They dangle once root drops its children.
    MacroContentPanel* panel = nullptr;
    Button* addDestination = nullptr;
};

// A panel that is fully built, initialised and showing Macro3 with two destinations.
class ReadyPanel : public Panel
{
protected:
    void SetUp() override
    {
        Build();
        // "Level" drives both part levels (set here: this binary's instance
        // may not find the demo's default macros).
        mgr.SetMappedParameterModel(IdOf("Macro3"), static_cast<int32_t>(IdOf("part1_level")), 0);
        mgr.SetMappedParameterModel(IdOf("Macro3"), static_cast<int32_t>(IdOf("part2_level")), 1);
        // The macro index counts from 0, so 2 selects Macro3, the macro mapped just above.
        mgr.SelectEditedMacro(2);
        panel->InitAfterAllGUILoaded(&root);
        // A fatal check, since the tests go on to use rows that exist only after a successful
        // initialisation.
        ASSERT_TRUE(panel->IsInitialised());
        panel->UpdateContent();
    }
};

} // namespace

TEST_F(ReadyPanel, FindsOneRowPerTargetAndOnePerMacro)
{
    ASSERT_EQ(panel->GetRowCount(), kRows); // a fifth container is never searched
    ASSERT_EQ(panel->GetMacroCount(), kMacros);
    EXPECT_EQ(panel->GetAddDestination(), addDestination);
    for (const auto& row : panel->GetMacroRows())
    {
        EXPECT_NE(row.mKnob, nullptr);
        EXPECT_EQ(row.mToolbarSlider, nullptr); // missing members of a macro row are allowed
    }
    // Initialisation also registers the panel with the manager, which needs it to refresh the rows
    // after later assignments.
    EXPECT_EQ(mgr.GetMacroPanel(), panel);
}

TEST_F(ReadyPanel, RowsShowTheEditedMacrosDestinations)
{
    // The expected label is asked from the manager, so the test checks which destination a row
    // shows and not how its name is written.
    EXPECT_EQ(Container(0)->GetText(), mgr.GetMappedParamDisplayName(static_cast<int32_t>(IdOf("part1_level")), false));
    EXPECT_EQ(Container(1)->GetText(), mgr.GetMappedParamDisplayName(static_cast<int32_t>(IdOf("part2_level")), false));
    EXPECT_TRUE(Container(0)->isVisible());
    EXPECT_FALSE(Container(2)->isVisible()) << "a row without destination is closed";
    const auto& row = panel->GetRows()[0];
    // The row index maps to the destination number in the parameter name: row 0 of Macro3 uses
    // Macro3_Mapped1.
    EXPECT_EQ(BoundId(row.mMinSlider), IdOf("Macro3_Mapped1_Min"));
    EXPECT_EQ(BoundId(row.mMaxSlider), IdOf("Macro3_Mapped1_Max"));
    EXPECT_EQ(BoundId(row.mMacroViewSlider), IdOf("Macro3"));
    // The point parameters alternate x and y: index 0 is X1, index 1 is Y1, and index 5 is Y3.
    EXPECT_EQ(row.mMacroEnv->GetParamIdFromIdx(0), IdOf("Macro3_Mapped1_EnvX1"));
    EXPECT_EQ(row.mMacroEnv->GetParamIdFromIdx(1), IdOf("Macro3_Mapped1_EnvY1"));
    EXPECT_EQ(row.mMacroEnv->GetParamIdFromIdx(5), IdOf("Macro3_Mapped1_EnvY3"));
    // Each row's point count is its own destination's.
    for (size_t r = 0; r < 2; ++r)
        EXPECT_EQ(panel->GetRows()[r].mMacroEnv->GetParamIdFromIdx(6),
                  IdOf("Macro3_Mapped" + std::to_string(r + 1) + "_EnvSelector"))
            << r;
    // Macro rows follow their own number and not the edited macro: row 7 is bound to Macro8 while
    // Macro3 is being edited.
    EXPECT_EQ(BoundId(panel->GetMacroRows()[7].mKnob), IdOf("Macro8"));
}

TEST_F(ReadyPanel, AContainerClickSelectsItsDestinationAndSwitchesTheOthersOff)
{
    // Both rows are switched on by hand to show that a click leaves only the clicked one on.
    // ClickContainer reads the toggle state that the button has already taken.
    Container(0)->SetToggleState(true);
    Container(1)->SetToggleState(true);
    panel->ClickContainer(Container(1));
    EXPECT_EQ(SelectedDestination(), static_cast<float>(IdOf("part2_level")));
    EXPECT_FALSE(Container(0)->GetToggleState());

    Container(1)->SetToggleState(false); // the second click switched it off
    panel->ClickContainer(Container(1));
    // A click that leaves the row switched off clears the selection instead of selecting the row
    // again.
    EXPECT_EQ(SelectedDestination(), -1.f);
}

TEST_F(ReadyPanel, DeleteRemovesTheSwitchedOnRowsDestination)
{
    const juce::KeyPress del(juce::KeyPress::deleteKey);
    // With no row switched on the key is not consumed and both destinations stay.
    EXPECT_FALSE(panel->keyPressed(del)) << "no row on";
    EXPECT_EQ(Destination("Macro3", 0), static_cast<int32_t>(IdOf("part1_level")));

    Container(1)->SetToggleState(true);
    // Only the Delete key removes a destination here. Backspace is refused even with a row
    // switched on, unlike in the assignment list.
    EXPECT_FALSE(panel->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_EQ(Destination("Macro3", 1), static_cast<int32_t>(IdOf("part2_level")));
    EXPECT_TRUE(panel->keyPressed(del));
    EXPECT_EQ(Destination("Macro3", 1), -1);
    EXPECT_EQ(Destination("Macro3", 0), static_cast<int32_t>(IdOf("part1_level")));
    // The row closes in the same step, without a further UpdateContent from the test.
    EXPECT_FALSE(Container(1)->isVisible());

    // The row menu's Delete, and a row the macro does not have.
    panel->DeleteRow(0, true);
    EXPECT_EQ(Destination("Macro3", 0), -1);
    // Row index 7 lies beyond the four rows and has to be ignored without touching the row vector.
    panel->DeleteRow(kRows + 3, true);
}

TEST_F(ReadyPanel, TheAddButtonStartsAndEndsAnAssignment)
{
    SignalLog log;
    log.Int(*panel, "OpenEditViewPanel");
    addDestination->SetToggleState(true);
    panel->ClickAddDestination();
    EXPECT_TRUE(mgr.IsMappingInProgress());
    // Starting an assignment sends the signal once, with argument 0.
    EXPECT_EQ(log.lines, std::vector<std::string>{"OpenEditViewPanel(0)"});

    // The toggle is still on from the first click, so the panel cannot go by the toggle alone. As
    // an assignment is running, this click ends it and switches the button off.
    panel->ClickAddDestination();
    EXPECT_FALSE(mgr.IsMappingInProgress());
    EXPECT_FALSE(addDestination->GetToggleState());

    // Hiding the panel while assigning ends the assignment.
    addDestination->SetToggleState(true);
    panel->ClickAddDestination();
    ASSERT_TRUE(mgr.IsMappingInProgress());
    panel->OnShowingChanged(false);
    EXPECT_FALSE(mgr.IsMappingInProgress());
    EXPECT_FALSE(addDestination->GetToggleState());

    // The mode is set directly in the manager, without the button, so the slot has to end an
    // assignment that the panel did not start. It also clears the selected destination.
    mgr.SetMappingInProgress(true);
    CallSlot(*panel, "QuitAssignMode");
    EXPECT_FALSE(mgr.IsMappingInProgress());
    EXPECT_EQ(SelectedDestination(), -1.f);
}

TEST_F(ReadyPanel, ATouchedControlJoinsTheMacroAndEndsTheAssignMode)
{
    // Index 4 is Macro5, which has no destinations, so every row closes and the next assignment
    // goes to slot 0.
    mgr.SelectEditedMacro(4); // no destination yet
    EXPECT_FALSE(Container(0)->isVisible());
    addDestination->SetToggleState(true);
    panel->ClickAddDestination();
    ASSERT_TRUE(mgr.IsMappingInProgress());
    // Acts as the user touching a control. While assigning, the parameter becomes a destination of
    // the edited macro, the mode ends, the button goes off and the first row opens, all within
    // this call.
    c->SetLastSelectedParameterId(static_cast<int32_t>(IdOf("master_volume")), false, false);
    EXPECT_EQ(Destination("Macro5", 0), static_cast<int32_t>(IdOf("master_volume")));
    EXPECT_FALSE(mgr.IsMappingInProgress());
    EXPECT_FALSE(addDestination->GetToggleState());
    EXPECT_TRUE(Container(0)->isVisible());
    EXPECT_EQ(Container(0)->GetText(), mgr.GetMappedParamDisplayName(static_cast<int32_t>(IdOf("master_volume")), false));
}

TEST_F(ReadyPanel, ItsDestructionLeavesTheManagerWithoutAPanel)
{
    // Removes everything under root, which destroys the panel. From here on the test may only use
    // mgr, because panel and addDestination point to deleted objects.
    root.RemoveRelativeChildrenFrom(0);
    EXPECT_EQ(mgr.GetMacroPanel(), nullptr);
    // Assignments after it find no panel to update.
    mgr.SetMappedParameterModel(IdOf("Macro3"), static_cast<int32_t>(IdOf("master_volume")), 2);
    mgr.RefreshMacroPanel();
}

// One broken interface. wrongType tells whether the component is built with another type or left
// out, and error is the expected beginning of the message.
struct MissingPart
{
    const char* name;
    const char* component;
    bool wrongType;
    const char* error;
};

// Built on Panel and not on ReadyPanel, because the broken name has to be in place before Build
// runs.
class PanelParts : public Panel, public testing::WithParamInterface<MissingPart>
{
};

TEST_P(PanelParts, AMissingDestinationRowMemberFailsTheBuild)
{
    (GetParam().wrongType ? wrongType : skip).insert(GetParam().component);
    Build();
    // The exception is caught by hand because its text matters too. rfind with position 0 matches
    // only at the start, so the message may go on after the expected prefix.
    try
    {
        panel->InitAfterAllGUILoaded(&root);
        ADD_FAILURE() << "no error";
    }
    catch (const Quarvin::CException& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind(GetParam().error, 0), 0u) << e.what();
    }
    // A failed initialisation must not leave the panel marked as ready.
    EXPECT_FALSE(panel->IsInitialised());
}

// A component of the wrong type gives the same error as a missing one. Where one gap causes
// others, the outer part is reported: without Container 2 its knobs are missing too, yet the error
// names mButton, and without macroPanel it names parent.
INSTANTIATE_TEST_SUITE_P(
    Parts, PanelParts,
    testing::Values(MissingPart{"Container", "Macro Container 2", false, "Error in MacroContentPanel mButton"},
                    MissingPart{"ContainerNotAButton", "Macro Container 1", true, "Error in MacroContentPanel mButton"},
                    MissingPart{"Min", "Macro Min 4 Knob", false, "Error in MacroContentPanel mMinSlider"},
                    MissingPart{"Max", "Macro Max 1 Knob", false, "Error in MacroContentPanel mMaxSlider"},
                    MissingPart{"MacroView", "Macro Envelope 3 Macro View", false,
                                "Error in MacroContentPanel mMacroViewSlider"},
                    MissingPart{"Envelope", "Macro Envelope 1 Editor", false, "Error in MacroContentPanel mMacroEnv"},
                    MissingPart{"EnvelopeNotAnEditor", "Macro Envelope 2 Editor", true,
                                "Error in MacroContentPanel mMacroEnv"},
                    MissingPart{"MacroPanel", "macroPanel", false, "Error in MacroContentPanel parent"},
                    MissingPart{"AddButton", "Panel Macro Add Destination", false,
                                "Error in MacroContentPanel mAddDestination"}),
    [](const testing::TestParamInfo<MissingPart>& info) { return std::string(info.param.name); });

// Only the four destination rows and the add button are mandatory. A missing macro knob just
// leaves a null member, here at index 2 for "Macro 3 Knob", so code using macro rows has to check
// for null.
TEST_F(Panel, AFifthContainerIsNotNeededAndMacroRowMembersMayBeMissing)
{
    skip = {"Macro Container 5", "Macro Envelope 5 Editor", "Macro 3 Knob"};
    Build();
    panel->InitAfterAllGUILoaded(&root);
    EXPECT_TRUE(panel->IsInitialised());
    EXPECT_EQ(panel->GetMacroRows().at(2).mKnob, nullptr);
}

} // namespace MacroViewTests
