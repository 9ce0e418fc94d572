// What the destination selectors and the macro panel ask of the mapping
// manager, on the demo instrument: the destinations a selector offers, the
// edited macro's rows, the published selection and highlight, the selector
// registry and the panel pointer.
#include "../Controller/ControllerFixture.h"

#include "Macros/IMappingHost.h"
#include "VST3/ControllerTables.h"
#include "VST3/UndoSystem.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

uint32_t IdOf(BaseController& c, const std::string& name, uint32_t slot = 0)
{
    uint32_t id = kInvalidParamId;
    EXPECT_TRUE(c.GetParamDescProxy().FindParamId(slot, name, id)) << name;
    return id;
}

std::vector<int32_t> DataOf(BaseController& c, const std::string& name)
{
    const ParamValue& value = c.GetParamInterface(IdOf(c, name))->GetValue();
    std::vector<int32_t> words(value.GetSize() / 4);
    if (!words.empty())
        std::memcpy(words.data(), value.GetData(), words.size() * 4);
    return words;
}

struct CountingWidget : IMappedWidget
{
    void SetMappingText(const std::string& t) override { text = t; }
    void RepaintMapping() override {}
    void EmitBool(const char*, bool) override {}
    void EmitInt(const char*, int32_t) override {}
    void EnableClicks(bool on) override { clicks.push_back(on); }
    std::string text = "unset";
    std::vector<bool> clicks;
};

struct Panel : IMacroPanel
{
    bool IsOpen() const override { return false; }
    bool IsShowing() const override { return false; }
    size_t GetRowCount() const override { return 0; }
    size_t GetMacroCount() const override { return 0; }
    void BindRow(size_t, int32_t, int32_t, int32_t, const SMappingEnvelope&) override {}
    void SetRowLabel(size_t, const std::string&, bool) override {}
    void CloseRowLabel(size_t) override {}
    void BindMacro(size_t, int32_t, int32_t) override {}
    void EnableMacroButtons(size_t, bool) override {}
    void RepaintMappingMode() override {}
};

// Keeps the signals the manager sends, as "name value".
struct SignalWidget : CountingWidget
{
    void EmitBool(const char* name, bool value) override { signals.push_back(std::string(name) + " " + (value ? "1" : "0")); }
    void EmitInt(const char* name, int32_t value) override { signals.push_back(std::string(name) + " " + std::to_string(value)); }
    std::vector<std::string> signals;
};

class MappingSelection : public testing::Test
{
protected:
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    ParamMappingMgr& mgr = c->GetParamMappingMgr();
};

} // namespace

TEST_F(MappingSelection, TheEditedMacrosRowsAreItsTargets)
{
    mgr.SelectEditedMacro(2);
    std::vector<int32_t> ids, main;
    ASSERT_TRUE(mgr.GetMacroDestinationIds(ids));
    ASSERT_TRUE(mgr.GetMainMacroDestinationIds(main));
    EXPECT_EQ(ids, main);
    // One row per target, each driven by the macro.
    EXPECT_EQ(ids, std::vector<int32_t>(4, static_cast<int32_t>(IdOf(*c, "Macro3"))));
}

TEST_F(MappingSelection, SelectionAndHighlightArePublishedForTheWidgets)
{
    const auto volume = static_cast<int32_t>(IdOf(*c, "master_volume"));
    mgr.SelectDestination(volume);
    EXPECT_EQ(c->GetParamInterface(IdOf(*c, "CurrentMapAssignTargetParamId"))->GetValue().GetFloat(),
              static_cast<float>(volume));
    mgr.SelectDestination(-1);
    EXPECT_EQ(c->GetParamInterface(IdOf(*c, "CurrentMapAssignTargetParamId"))->GetValue().GetFloat(), -1.f);

    mgr.HighlightDestination(volume, true);
    EXPECT_EQ(DataOf(*c, "MacroAssignedParamIdChanged"), (std::vector<int32_t>{volume, 1}));
    mgr.HighlightDestination(-1, false);
    EXPECT_EQ(DataOf(*c, "MacroAssignedParamIdChanged"), (std::vector<int32_t>{-1, 0}));
}

TEST_F(MappingSelection, AssigningThroughASelectorPublishesTheSelectionForMidiLearn)
{
    const auto level = static_cast<int32_t>(IdOf(*c, "part1_level"));
    mgr.SelectForMidiAssignment(level);
    EXPECT_EQ(c->GetParamInterface(*c->GetReservedInternalParamIdEntry(kReservedCurrentParamIdSelected, 0))
                  ->GetValue()
                  .GetFloat(),
              static_cast<float>(level));
    EXPECT_EQ(mgr.GetMappingCount(static_cast<int32_t>(IdOf(*c, "Macro1"))), 4u);
    EXPECT_EQ(mgr.GetMappingCount(level), 1u);
}

TEST_F(MappingSelection, OnlyMappableParametersKeepSelectors)
{
    CountingWidget macro, volume;
    EXPECT_TRUE(mgr.RegisterWidget(IdOf(*c, "Macro2"), &macro));
    EXPECT_FALSE(mgr.RegisterWidget(IdOf(*c, "master_volume"), &volume));
    ASSERT_EQ(mgr.GetSlotMappings(0).mMappableWidgets.count(IdOf(*c, "master_volume")), 0u);
    const auto& list = mgr.GetSlotMappings(0).mMappableWidgets.at(IdOf(*c, "Macro2"));
    EXPECT_EQ(std::count(list.begin(), list.end(), &macro), 1);
    mgr.UnregisterWidget(&macro);
    EXPECT_EQ(std::count(list.begin(), list.end(), &macro), 0);
}

TEST_F(MappingSelection, APanelGoingAwayOnlyClearsItsOwnPointer)
{
    Panel first, second;
    mgr.SetMacroPanel(&first);
    mgr.SetMacroPanel(&second);
    mgr.ReleaseMacroPanel(&first);
    EXPECT_EQ(mgr.GetMacroPanel(), &second);
    mgr.ReleaseMacroPanel(&second);
    EXPECT_EQ(mgr.GetMacroPanel(), nullptr);
}

TEST_F(MappingSelection, ASelectorOffersTheFamilysNamedDestinationsOfItsSlot)
{
    const std::vector<SSelectorItem> items = mgr.GetSelectorItems(IdOf(*c, "Macro1"), false);
    std::vector<std::string> names;
    for (const SSelectorItem& item : items)
    {
        names.push_back(item.mName);
        EXPECT_FALSE(item.mText.empty()) << item.mName;
        EXPECT_EQ(item.mText, mgr.GetMappedParamDisplayName(static_cast<int32_t>(IdOf(*c, item.mName)), false));
        EXPECT_EQ(item.mGroup, 0) << item.mName;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"master_volume", "part1_level", "part2_level", "Arp Gate",
                                                "Arp Swing", "ModSlot1_Amount", "ModSlot2_Amount",
                                                "ModSlot3_Amount", "ModSlot4_Amount"}));
    // Only the main slot's mapped parameters have selectors.
    EXPECT_TRUE(mgr.GetSelectorItems(IdOf(*c, "master_volume"), false).empty());
}

TEST_F(MappingSelection, AMacroFamilyTheFileListsStaysTheMacrosOwn)
{
    // One family per macro, the file's (with its destinations), indexed as
    // the macro's default.
    for (int n = 1; n <= 8; ++n)
    {
        const std::string name = "Macro" + std::to_string(n) + "_Mapped";
        const SMappingFamily* family = mgr.GetConfig().FindFamily(name);
        ASSERT_NE(family, nullptr) << name;
        EXPECT_EQ(family->mIndex, n - 1) << name;
        ASSERT_EQ(family->mPages.size(), 1u) << name;
        EXPECT_EQ(family->mPages[0].size(), 9u) << name;
        EXPECT_EQ(std::count_if(mgr.GetConfig().mFamilies.begin(), mgr.GetConfig().mFamilies.end(),
                                [&](const SMappingFamily& f) { return f.mName == name; }),
                  1)
            << name;
    }
}

// A slot load tells only a hardware control that a MIDI controller moves to
// take clicks; a macro's selector keeps its clicks as they were, even under
// a preset that locks its destinations.
TEST_F(MappingSelection, ASlotLoadLeavesAMacrosSelectorClicksAlone)
{
    CountingWidget widget;
    widget.mClickEnabled = true;
    ASSERT_TRUE(mgr.RegisterWidget(IdOf(*c, "Macro1"), &widget));
    c->GetPresetManager()->GetState().mMappingEditable = false;
    mgr.LoadCurrentSlot(2, false, false, 0, false);
    EXPECT_EQ(widget.clicks, std::vector<bool>{});
    mgr.UnregisterWidget(&widget);
    c->GetPresetManager()->GetState().mMappingEditable = true;
}

// Choosing the edited macro from the interface is recorded as a usage event;
// the same change made by the plug-in itself is not.
TEST_F(MappingSelection, EditingAMacroFromTheInterfaceIsRecorded)
{
    const auto& events = c->GetPresetManager()->GetEvents();
    const std::size_t before = events.size();
    mgr.SelectEditedMacro(1);
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().category, "Macro");
    EXPECT_EQ(events.back().action, "Edit");
    EXPECT_EQ(events.back().value, 1);
    const auto edited = c->GetSpecialParamId(0, kRoleMacroEdited);
    ASSERT_NE(edited, -1);
    c->performEdit(kOriginInternal, static_cast<uint32_t>(edited), ParamValue(0.f));
    EXPECT_EQ(events.size(), before + 1);
}

// Only a hardware control that a MIDI controller moves shows the kind of
// what it acts on; a macro's selector is reset to plain on every load, even
// when its destination is a switch and a controller moves the macro.
TEST_F(MappingSelection, AMacroSelectorStaysPlainWhenItDrivesASwitch)
{
    const uint32_t macro = IdOf(*c, "Macro2");
    SignalWidget widget;
    widget.mMappingIndex = 0;
    ASSERT_TRUE(mgr.RegisterWidget(macro, &widget));
    mgr.SetMappedParameterModel(macro, static_cast<int32_t>(IdOf(*c, "fx_filter_on")), 0);
    c->SetMIDICCAssigned(static_cast<int32_t>(macro), 20, 0, true, false);
    c->SetMIDICCAssigned(static_cast<int32_t>(macro), 20, 0, false, false);
    widget.signals.clear();
    ASSERT_EQ(SetStateFrom(*c, StateOf(*c)), Steinberg::kResultOk);
    EXPECT_NE(std::find(widget.signals.begin(), widget.signals.end(), "SetNbDiscretizationSteps 0"),
              widget.signals.end());
    EXPECT_EQ(std::find(widget.signals.begin(), widget.signals.end(), "SetNbDiscretizationSteps 2"),
              widget.signals.end());
    EXPECT_EQ(std::find(widget.signals.begin(), widget.signals.end(), "SetBipolar 1"), widget.signals.end());
    mgr.UnregisterWidget(&widget);
}

namespace
{
// The demo's hardware knob drives its mapped control; the pad's configuration
// moves the knob by a controller, the keyboard's does not.
struct HardwareKnobCase
{
    const char* name;
    const char* destination; // of the mapped control; null: the one the mapping file gives
    const char* controller;
    bool bipolar;
    bool twoSteps;
    bool clicks; // told to take clicks: a controller moves the knob
};

class HardwareKnobSelector : public MappingSelection, public testing::WithParamInterface<HardwareKnobCase>
{
};

bool Has(const std::vector<std::string>& signals, const std::string& s)
{
    return std::find(signals.begin(), signals.end(), s) != signals.end();
}
} // namespace

TEST_P(HardwareKnobSelector, ShowsWhatItsMappedControlActsOn)
{
    const HardwareKnobCase& k = GetParam();
    const uint32_t knob = IdOf(*c, "Hardware Knob");
    const uint32_t mapped = IdOf(*c, "Mapped Control");
    SignalWidget widget;
    widget.mMappingIndex = 0;
    widget.mClickEnabled = true;
    ASSERT_TRUE(mgr.RegisterWidget(knob, &widget));
    c->GetPresetManager()->GetState().mMappingEditable = true;

    const int32_t listId = c->mSpecialParamIds.mReservedInternal[0][kReservedMidiController];
    ASSERT_NE(listId, -1);
    const auto& items = c->FindParameter(static_cast<uint32_t>(listId))->GetItems();
    const auto at = std::find(items.rbegin(), items.rend(), std::string(k.controller));
    ASSERT_NE(at, items.rend()) << k.controller;
    const auto index = static_cast<float>(items.rend() - at - 1);
    c->PerformEdit(kOriginInternal, static_cast<uint32_t>(listId),
                   ParamValue(index / static_cast<float>(items.size() - 1)));
    ASSERT_EQ(c->GetCurrentControllerMIDIConfigName(), k.controller);

    // A state from the host gives both controls the mapping file's defaults.
    widget.signals.clear();
    widget.clicks.clear();
    ASSERT_EQ(SetStateFrom(*c, StateOf(*c)), Steinberg::kResultOk);
    EXPECT_EQ(DataOf(*c, "__HW_Mapped__0"), std::vector<int32_t>{static_cast<int32_t>(mapped)});
    EXPECT_EQ(DataOf(*c, "__Mapped__0"), std::vector<int32_t>{static_cast<int32_t>(IdOf(*c, "fx_eq1_gain"))});
    if (k.destination != nullptr)
    {
        // The user points the mapped control elsewhere, and the slot is linked again.
        mgr.SetMappedParameterModel(mapped, static_cast<int32_t>(IdOf(*c, k.destination)), 0);
        widget.signals.clear();
        widget.clicks.clear();
        ASSERT_TRUE(c->AssignMacro(0, 0, false));
    }
    EXPECT_TRUE(Has(widget.signals, "SetBipolar 0"));
    EXPECT_TRUE(Has(widget.signals, "SetNbDiscretizationSteps 0"));
    EXPECT_EQ(Has(widget.signals, "SetBipolar 1"), k.bipolar);
    EXPECT_EQ(Has(widget.signals, "SetNbDiscretizationSteps 2"), k.twoSteps);
    EXPECT_EQ(!widget.clicks.empty(), k.clicks);
    EXPECT_EQ(std::count(widget.clicks.begin(), widget.clicks.end(), false), 0) << "never told to refuse them";
    mgr.UnregisterWidget(&widget);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, HardwareKnobSelector,
    testing::Values(HardwareKnobCase{"BipolarFromTheFile", nullptr, "Demo Pad 16", true, false, true},
                    HardwareKnobCase{"Switch", "fx_filter_on", "Demo Pad 16", false, true, true},
                    HardwareKnobCase{"Continuous", "master_volume", "Demo Pad 16", false, false, true},
                    HardwareKnobCase{"NotMovedByTheKeyboard", nullptr, "Demo Keys 49", false, false, false},
                    HardwareKnobCase{"SwitchNotMovedByTheKeyboard", "fx_filter_on", "Demo Keys 49", false, false,
                                     false}),
    [](const testing::TestParamInfo<HardwareKnobCase>& info) { return std::string(info.param.name); });

// A destination chosen by name (a selector's list) is one history step named
// as the assignment: the built-in flag the choice raises goes with it, under
// no name of its own, and back with its undo; a choice that keeps the row's
// destination makes no step.
TEST_F(MappingSelection, ADestinationChosenByNameIsOneStepNamedAsTheAssignment)
{
    UndoSystem& undo = c->GetUndoSystem();
    UndoSystem::TimePoint now = UndoSystem::Clock::now() + std::chrono::hours(1);
    undo.SetClock([&] { return now; });
    BaseParameter& flag = c->GetReservedInternalParam(kControllerHardwareMappingChanged, 0);
    ASSERT_EQ(flag.GetValue().GetFloat(), 0.f);
    const std::size_t before = undo.GetTransactionCount();

    ASSERT_TRUE(mgr.AssignDestinationByName("Macro1", "master_volume", 1, 0));
    EXPECT_EQ(flag.GetValue().GetFloat(), 1.f);
    ASSERT_EQ(undo.GetTransactionCount(), before + 1);
    const auto step = static_cast<uint32_t>(undo.GetCurrentTransactionNumber());
    const std::string name = undo.GetTransactionName(step);
    EXPECT_EQ(name.rfind("Macro 1 : ", 0), 0u) << name;
    EXPECT_NE(name.find("--> Master Volume"), std::string::npos) << name;
    EXPECT_EQ(name.find("HardwareMappingChanged"), std::string::npos) << name;
    // The flag, the assignment and the macro that gave the destination up.
    EXPECT_EQ(undo.GetTransaction(step - 1).mChanges.size(), 3u);

    now += std::chrono::seconds(5);
    ASSERT_TRUE(mgr.AssignDestinationByName("Macro1", "master_volume", 1, 0));
    EXPECT_EQ(undo.GetTransactionCount(), before + 1) << "the same destination again makes no step";

    now += std::chrono::seconds(5);
    undo.Undo();
    EXPECT_EQ(flag.GetValue().GetFloat(), 0.f) << "the flag goes back with the assignment";
}

// A choice that would make a loop of macros is refused whole: no step, no
// flag, and no name left over for the next assignment.
TEST_F(MappingSelection, ADestinationThatWouldMakeALoopMakesNoStep)
{
    UndoSystem& undo = c->GetUndoSystem();
    UndoSystem::TimePoint now = UndoSystem::Clock::now() + std::chrono::hours(1);
    undo.SetClock([&] { return now; });
    BaseParameter& flag = c->GetReservedInternalParam(kControllerHardwareMappingChanged, 0);
    const auto held = [&](const char* row) {
        const std::vector<int32_t> words = DataOf(*c, row);
        return words.empty() ? -1 : words[0];
    };
    ASSERT_TRUE(mgr.AssignDestinationByName("Macro2", "Macro1", 0, 0));
    ASSERT_EQ(held("Macro2_Mapped1"), static_cast<int32_t>(IdOf(*c, "Macro1")));
    const std::size_t before = undo.GetTransactionCount();
    const float raised = flag.GetValue().GetFloat();
    const int32_t kept = held("Macro1_Mapped1");
    now += std::chrono::seconds(5);

    EXPECT_FALSE(mgr.AssignDestinationByName("Macro1", "Macro2", 0, 0));
    EXPECT_EQ(mgr.ChooseDestinationByName("Macro1", "Macro2", 0, 0),
              ParamMappingMgr::EDestinationChoice::kRefused)
        << "told from a name not found";
    EXPECT_EQ(held("Macro1_Mapped1"), kept);
    EXPECT_EQ(undo.GetTransactionCount(), before) << "refused: no step";
    EXPECT_EQ(flag.GetValue().GetFloat(), raised);

    // The next assignment, within the same moment, has its own name.
    ASSERT_TRUE(mgr.AssignDestinationByName("Macro1", "master_volume", 0, 0));
    ASSERT_EQ(undo.GetTransactionCount(), before + 1);
    const std::string name = undo.GetTransactionName(static_cast<uint32_t>(undo.GetCurrentTransactionNumber()));
    EXPECT_NE(name.find("--> Master Volume"), std::string::npos) << name;
    EXPECT_EQ(name.find("Macro 2"), std::string::npos) << name;
}
