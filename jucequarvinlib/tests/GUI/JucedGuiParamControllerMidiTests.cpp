// MIDI learn through the plug-in's parameter controllers: the overlay of a
// bound widget follows the learn switch, the selection and the assignments,
// and a press under learn selects the parameter instead of moving it.
#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"

#include "DeclarativeUI/IViewControlled.h"
#include "GUI/JucedUIBuilder.h"
#include "Midi/MidiAssignable.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Quarvin::WrapperLib::Testing
{
namespace
{

using namespace JuceQuarvinLib::DeclarativeUI;
using JuceQuarvinLib::MidiAssignable;

class Widget : public SmartComponent, public IViewControlled
{
public:
    Widget(IParameterControllerGenerator* generator, uint32_t id) : SmartComponent("w"), IViewControlled(generator, id, this) {}
    void UpdateViewFromModel(uint32_t) override {}
};

// A widget that keeps the ghost values it is given.
class GhostWidget : public Widget
{
public:
    using Widget::Widget;
    void SetGhostValue(uint32_t, float value) override { ghosts.push_back(value); }
    std::vector<float> ghosts;
};

// The controller keeps the user's MIDI assignments in the settings folder at
// terminate and reads them back at the next start: a test that learns a
// controller takes that file away, so the next controller starts unassigned.
struct LearnOverlaySavedAssignmentsWipe
{
    LearnOverlaySavedAssignmentsWipe() { Wipe(); }
    ~LearnOverlaySavedAssignmentsWipe() { Wipe(); }
    static void Wipe()
    {
        std::error_code ignored;
        std::filesystem::remove(SettingsFolder() / "plugin.prefmidi.xml", ignored);
    }
};

// A new assignment clears the ghost of the controller's raw position; a
// rename of the parameter reaches the name the widget shows.
TEST(MidiLearnOverlay, AssignmentClearsTheGhostAndRenamesReachTheWidget)
{
    const LearnOverlaySavedAssignmentsWipe wipe;
    auto c = MakeController();
    ScopedMessageThreadAccess access;
    const uint32_t id = FindPresetFloatParam(*c);
    ASSERT_NE(id, kInvalidParamId);
    if (c->GetMidiAssignParamId() == -1)
        GTEST_SKIP() << "no MIDI learn switch in this instrument";
    SmartComponent root("View Component");
    JucedUIBuilder builder(c->GetPresetManager(), c.get(), &root, 0, c.get(), &c->GetParamDescProxy());
    {
        GhostWidget widget(&builder, id);
        widget.setBounds(0, 0, 20, 20);
        widget.InitMidiAssignables(c.get(), &widget);
        c->SetMidiLearnActive(true);
        c->AssignMidiController(static_cast<int32_t>(id), 22, 0, false, false);
        c->SetMidiLearnActive(false);
        ASSERT_FALSE(widget.ghosts.empty());
        EXPECT_FLOAT_EQ(widget.ghosts.back(), -1.0f);

        const std::string before = widget.GetParamDisplayName(id);
        c->SetParamDisplayName(id, "Renamed Macro Target");
        EXPECT_EQ(widget.GetParamDisplayName(id), "Renamed Macro Target");
        c->SetParamDisplayName(id, "");
        EXPECT_EQ(widget.GetParamDisplayName(id), before);
    }
    c->terminate();
}

TEST(MidiLearnOverlay, FollowsTheControllersLearnState)
{
    const LearnOverlaySavedAssignmentsWipe wipe;
    auto c = MakeController();
    ScopedMessageThreadAccess access;
    const uint32_t id = FindPresetFloatParam(*c);
    ASSERT_NE(id, kInvalidParamId);
    ASSERT_TRUE(c->GetParamDescriptor(id).HasFlag(kMidiAssignable));
    if (c->GetMidiAssignParamId() == -1)
        GTEST_SKIP() << "no MIDI learn switch in this instrument";
    SmartComponent root("View Component");
    JucedUIBuilder builder(c->GetPresetManager(), c.get(), &root, 0, c.get(), &c->GetParamDescProxy());
    {
        Widget widget(&builder, id);
        widget.setBounds(0, 0, 20, 20);
        widget.InitMidiAssignables(c.get(), &widget);
        MidiAssignable* overlay = widget.GetMidiOverlay();
        ASSERT_TRUE(overlay->IsMidiAssignable());
        EXPECT_EQ(overlay->GetOverlayColour(), MidiAssignable::kNoColour);

        c->SetMidiLearnActive(true);
        EXPECT_EQ(overlay->GetOverlayColour(), MidiAssignable::kUnassignedColour);
        const float before = c->GetParamValue(id);
        EXPECT_TRUE(widget.GetParameterController(IViewControlled::kNoParam)->HandleMouseDown(false, false));
        EXPECT_TRUE(overlay->IsSelected());
        EXPECT_TRUE(overlay->IsSelectionFrameShown());
        EXPECT_FLOAT_EQ(c->GetParamValue(id), before);

        c->AssignMidiController(static_cast<int32_t>(id), 21, 0, false, false);
        EXPECT_EQ(overlay->GetAssignedController(), 21);
        EXPECT_EQ(overlay->GetOverlayColour(), MidiAssignable::kAssignedColour);

        c->SetMidiLearnActive(false);
        EXPECT_EQ(overlay->GetOverlayColour(), MidiAssignable::kNoColour);
        EXPECT_FALSE(widget.GetParameterController(IViewControlled::kNoParam)->HandleMouseDown(false, false));
    }
    c->terminate();
}

// In the macro assign mode a macro is a mapping source: its press is the
// mode's, and it is framed when selected.
TEST(MidiLearnOverlay, MacroAssignModeTakesTheSourcesPress)
{
    auto c = MakeController();
    ScopedMessageThreadAccess access;
    uint32_t macro = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Macro1", macro));
    SmartComponent root("View Component");
    JucedUIBuilder builder(c->GetPresetManager(), c.get(), &root, 0, c.get(), &c->GetParamDescProxy());
    {
        Widget widget(&builder, macro);
        widget.setBounds(0, 0, 20, 20);
        widget.InitMidiAssignables(c.get(), &widget);
        IParameterController* controller = widget.GetParameterController(IViewControlled::kNoParam);
        ASSERT_TRUE(controller->IsMappingSource());
        EXPECT_FALSE(controller->HandleMouseDown(false, false));

        c->GetParamMappingMgr().SetMappingInProgress(true);
        EXPECT_TRUE(controller->HandleMouseDown(false, false));
        MidiAssignable* overlay = widget.GetMidiOverlay();
        overlay->SetSelected(true);
        EXPECT_TRUE(overlay->IsSelectionFrameShown());
        EXPECT_EQ(overlay->GetOverlayColour(), MidiAssignable::kNoColour);  // framed, not tinted

        c->GetParamMappingMgr().SetMappingInProgress(false);
        EXPECT_FALSE(overlay->IsSelectionFrameShown());
        EXPECT_FALSE(controller->HandleMouseDown(false, false));
    }
    c->terminate();
}

// A widget built while the macro assign mode is already on shows the mode at
// once, without waiting for the next change of it.
TEST(MidiLearnOverlay, AWidgetBuiltDuringTheAssignModeShowsIt)
{
    auto c = MakeController();
    ScopedMessageThreadAccess access;
    const uint32_t id = FindPresetFloatParam(*c);
    ASSERT_NE(id, kInvalidParamId);
    c->GetParamMappingMgr().SetMappingInProgress(true);
    SmartComponent root("View Component");
    JucedUIBuilder builder(c->GetPresetManager(), c.get(), &root, 0, c.get(), &c->GetParamDescProxy());
    {
        Widget widget(&builder, id);
        widget.setBounds(0, 0, 20, 20);
        widget.InitMidiAssignables(c.get(), &widget);
        ASSERT_TRUE(widget.GetParameterController(IViewControlled::kNoParam)->CanBeMappingDestination());
        EXPECT_TRUE(widget.GetMidiOverlay()->IsHighlighted());
        EXPECT_EQ(widget.GetMidiOverlay()->GetOverlayColour(), MidiAssignable::kUnassignedColour);
    }
    c->GetParamMappingMgr().SetMappingInProgress(false);
    c->terminate();
}

// The GUI description can select a widget's parameter for learn through the
// binding's slots.
TEST(MidiLearnOverlay, AssignmentSlotsSelectAndReleaseTheParameter)
{
    auto c = MakeController();
    ScopedMessageThreadAccess access;
    const uint32_t id = FindPresetFloatParam(*c);
    ASSERT_NE(id, kInvalidParamId);
    if (c->GetMidiAssignParamId() == -1)
        GTEST_SKIP() << "no MIDI learn switch in this instrument";
    SmartComponent root("View Component");
    JucedUIBuilder builder(c->GetPresetManager(), c.get(), &root, 0, c.get(), &c->GetParamDescProxy());
    {
        Widget widget(&builder, id);
        IParameterController* controller = widget.GetParameterController(IViewControlled::kNoParam);
        EXPECT_TRUE(controller->CanBeMappingDestination());
        EXPECT_TRUE(controller->AffectsPresetState());
        EXPECT_FALSE(controller->IsBypass());

        SSignalSlotEntry select, unselect;
        ASSERT_TRUE(widget.GetSlot("SelectControllerForAssignment", select));
        ASSERT_TRUE(widget.GetSlot("UnselectControllerForAssignment", unselect));
        boost::any_cast<std::function<void()>>(select.value)();
        EXPECT_TRUE(c->IsMidiLearnActive());
        EXPECT_TRUE(controller->IsSelectedForMidiAssignment());
        EXPECT_EQ(c->GetSelectedParamIdForMidiLearn(), static_cast<int32_t>(id));
        boost::any_cast<std::function<void()>>(unselect.value)();
        EXPECT_FALSE(c->IsMidiLearnActive());
        EXPECT_FALSE(controller->IsSelectedForMidiAssignment());
    }
    c->terminate();
}

}  // namespace
}  // namespace Quarvin::WrapperLib::Testing
