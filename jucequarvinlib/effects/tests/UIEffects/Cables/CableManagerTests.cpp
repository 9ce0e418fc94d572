// The patch-cable manager built from a gui file over fake parameters: the
// cables it draws from the inputs' parameters, the connections a drag or a
// menu writes, one undo step per drag from an input, sockets that vanish,
// and the configurations it refuses.
#include "UIEffects/Cables/CableInput.h"
#include "UIEffects/Cables/CableManager.h"
#include "UIEffects/Cables/CableOutput.h"
#include "UIEffects/Cables/StackableCableSockets.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsTestSupport.h"
#include "Interfaces/IUndoSystem.h"
#include "Preset/IPresetManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Effects::CableManager;

// Inputs: "Patch In 1" stores its connection in parameter 2, "Patch In 2" in
// parameter 1 (so input positions are 0 for In 2 and 1 for In 1). Outputs:
// "Off" (position 0, the none index), "LFO" (1), "Env" (2).
constexpr uint32_t kInA = 1, kInB = 2, kLoading = 3;

// Records only where transactions begin and end, in order, so a test can compare a whole gesture
// with the expected list. Names and changes are dropped, and undo and redo do nothing.
class UndoLog : public IUndoSystem
{
public:
    void AddLambdaChange(std::function<bool()>, std::function<bool()>, const std::string&) override {}
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    int32_t GetCurrentTransactionNumber() const override { return 0; }
    std::size_t GetTransactionCount() const override { return 0; }
    std::string GetTransactionName(uint32_t) const override { return {}; }
    void Undo() override {}
    bool CanUndo() const override { return false; }
    void Redo() override {}
    bool CanRedo() const override { return false; }
    bool IsBusy() const override { return false; }
    void Clear() override {}
    void GoToTransaction(uint32_t) override {}
    void BeginTransaction(const std::string&, bool) override
    {
        log.push_back("begin");
        open = true;
    }
    void EndTransaction(bool) override
    {
        log.push_back("end");
        open = false;
    }
    void SetNextTransactionName(const std::string&) override {}
    void StartGrouping() override {}
    void TouchLastChangeTime() override {}
    // Grouping follows the open transaction: true from a begin to the next end, and the start of a
    // new transaction is reported as the opposite.
    bool IsGrouping() const override { return open; }
    bool IsNextNameFresh() const override { return false; }
    bool WillStartNewTransaction() const override { return !open; }
    void SetReverseUndo(bool) override {}
    void AddListener(Listener*) override {}
    void RemoveListener(Listener*) override {}

    std::vector<std::string> log;
    bool open = false;
};

class PresetsWithUndo : public IPresetManager
{
public:
    IUndoSystem* GetUndoSystem() override { return &undo; }
    UndoLog undo;
};

class UndoBuilder : public EffectsTests::FakeBuilder
{
public:
    using FakeBuilder::FakeBuilder;
    IPresetManager* GetPresetManager() override { return &presets; }
    // Lets a gui file name the loading parameter in words, as the socket-hiding test does. Other
    // names are resolved by the base builder.
    uint32_t GetParamIdFromName(const std::string& context, const std::string& name, bool& found) override
    {
        return name == "PresetLoading" ? kLoading : FakeBuilder::GetParamIdFromName(context, name, found);
    }
    PresetsWithUndo presets;
};

// The tests' coordinates come from these boxes. A cable end sits at a socket's centre, so "Patch
// In 2" at 300, 140 with size 10 by 10 gives 305, 145, and "Patch Out 2" gives 45, 45.
const std::string kSockets =
    "<cableinput title=\"Patch In 1\" x=\"300\" y=\"40\" w=\"10\" h=\"10\" param=\"2\" none-index=\"0\"/>"
    "<cableinput title=\"Patch In 2\" x=\"300\" y=\"140\" w=\"10\" h=\"10\" param=\"1\" none-index=\"0\" "
    "bypass-index=\"2\"/>"
    "<cableoutput title=\"Patch Out 1\" x=\"0\" y=\"0\" w=\"1\" h=\"1\" out-target=\"Off\"/>"
    "<cableoutput title=\"Patch Out 2\" x=\"40\" y=\"40\" w=\"10\" h=\"10\" out-target=\"LFO\" cable-color=\"FF2E9BFF\"/>"
    "<cableoutput title=\"Patch Out 3\" x=\"40\" y=\"140\" w=\"10\" h=\"10\" out-target=\"Env\" cable-color=\"FFE8A33D\"/>";

// Writes a gui file, builds it under a bare root and hands the test the manager. Tests then set
// parameters with Set, call the manager's drag, menu or timer methods directly, and read the
// outcome back with Index, so no real mouse input is needed.
class CableManagerWidget : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        for (uint32_t id : {kInA, kInB})
        {
            // Three values put the indices at 0, 0.5 and 1, the spacing that Set and Index count
            // on.
            builder.generator.params[id].discreteCount = 3;
            builder.generator.params[id].items = {"Off", "LFO", "Env"};
        }
        builder.generator.params[kLoading].discreteCount = 2;
        root.setBounds(0, 0, 400, 300);
    }
    void TearDown() override
    {
        // Some tests put the root on the desktop; it is taken off here, while the widgets built
        // under it still exist.
        if (root.isOnDesktop())
            root.removeFromDesktop();
        std::remove(path.c_str());
    }
    CableManager* Build(const std::string& attributes = "nb-inputs=\"2\" nb-outputs=\"3\" none-index=\"0\"",
                        const std::string& params = "<multiple_params param=\"1\"/><multiple_params param=\"2\"/>",
                        const std::string& children = kSockets)
    {
        // The process id keeps test processes running side by side from overwriting each other's
        // file.
        path = ::testing::TempDir() + "/cables-" + std::to_string(::getpid()) + "_gui.xml";
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"400\" h=\"300\"><cablemanager title=\"Patch\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" "
                            << attributes << ">" << params
                            << "<input-submenu title=\"Inputs\" display-order=\"0_1\"/>"
                               "<output-submenu title=\"Modulators\" display-order=\"1__2\"/>"
                               "<output-submenu display-order=\"1\"/>"
                            << children << "</cablemanager></components></rootnode>\n";
        builder.BuildUI(path, "", false);
        // When the build is refused, no manager is found under this title and the cast gives null,
        // which is what the refusal tests check.
        manager = dynamic_cast<CableManager*>(builder.FindWidget("Patch"));
        return manager;
    }
    // Writes value and index together, then calls the manager, because writing to the fake's
    // fields tells no view. It fits three-valued parameters only: index 1 becomes 0.5 and index 2
    // becomes 1.
    void Set(uint32_t id, int index)
    {
        builder.generator.params[id].value = float(index) / 2.0f;
        builder.generator.params[id].discreteIndex = index;
        if (manager)
            manager->UpdateViewFromModel(id);
    }
    int Index(uint32_t id) const
    {
        // Reads the value, not the discrete index, since the value is what the manager's writes
        // are checked by. A value of 0.5 gives 0.5 * 2 + 0.5 = 1.5, cut to 1.
        return int(builder.generator.params.at(id).value * 2.0f + 0.5f);
    }
    SmartComponent* Widget(const std::string& name) { return builder.FindWidget(name); }

    // Declared before the builder, which takes its address, and therefore destroyed after it.
    SmartComponent root{"View Component"};
    UndoBuilder builder{&root};
    // Null until Build succeeds; Set checks for that, so parameters can also be set beforehand.
    CableManager* manager = nullptr;
    std::string path;
};

TEST_F(CableManagerWidget, DrawsACableFromEachPluggedInputToItsOutput)
{
    ASSERT_NE(Build(), nullptr) << builder.GetLastError();
    // Cables are counted by input position, the order of the manager's parameters, so cable 0
    // belongs to parameter 1 and to the socket titled "Patch In 2".
    ASSERT_NE(manager->Cable(0), nullptr);
    // Named after the socket's number, whatever position its parameter takes.
    EXPECT_EQ(manager->Cable(0)->Style().getName(), "Cable Input 2");
    EXPECT_FALSE(manager->Cable(0)->Style().isVisible());
    EXPECT_EQ(manager->Cable(0)->Style().GetThickness(), 10) << "the first input's width";

    Set(kInA, 1);
    const auto& cable = *manager->Cable(0);
    ASSERT_TRUE(cable.Style().isVisible());
    const auto& particles = cable.Chain().Particles();
    // The chain runs from the input to the output: the front is the centre of "Patch In 2", the
    // back the centre of the LFO socket.
    EXPECT_DOUBLE_EQ(particles.front().x, 305.0);
    EXPECT_DOUBLE_EQ(particles.front().y, 145.0);
    EXPECT_DOUBLE_EQ(particles.back().x, 45.0);
    EXPECT_DOUBLE_EQ(particles.back().y, 45.0);
    // The top byte is the alpha, so the ramp's last colour is opaque.
    EXPECT_EQ(cable.Style().Ramp()[255] >> 24, 0xFFu);
    EXPECT_FALSE(cable.Style().GetPath().isEmpty());

    // To Env; back to the none index hides it; a hidden output hides it too.
    Set(kInA, 2);
    EXPECT_DOUBLE_EQ(cable.Chain().Particles().back().y, 145.0);
    Set(kInA, 0);
    EXPECT_FALSE(cable.Style().isVisible());
    Set(kInA, 2);
    Widget("Patch Out 3")->setVisible(false);
    // Hiding the output here does not reset the parameter, as the root is not on the desktop. The
    // refresh then has to find the output hidden and drop the cable while the value stays at 2.
    manager->UpdateViewFromModel(kInA);
    EXPECT_FALSE(cable.Style().isVisible());
    EXPECT_EQ(Index(kInA), 2) << "the parameter keeps its value";
}

// One gesture: the indices before it, the drag mode expected while it lasts, and the indices and
// undo log after it. In the cases below, mode 1 is a drag from a free input, 2 a plug pulled out
// of an input and 3 a drag from an output.
struct DragCase
{
    const char* name;
    const char* from;
    const char* to;  // empty: dropped on empty space
    int inA, inB;    // indices before
    int mode;
    int afterA, afterB;
    std::vector<std::string> undo;
};

class CableDrag : public CableManagerWidget, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(CableDrag, WritesTheConnectionAtTheDrop)
{
    const DragCase& c = GetParam();
    ASSERT_NE(Build(), nullptr) << builder.GetLastError();
    Set(kInA, c.inA);
    Set(kInB, c.inB);
    auto* from = Widget(c.from);
    // The first call starts the drag and the second only moves it, so the log also shows that
    // repeated moves open no further undo step.
    manager->DragAt(from, {200, 100});
    EXPECT_EQ(manager->DragMode(), c.mode);
    EXPECT_TRUE(manager->CurrentCable().Style().isVisible());
    manager->DragAt(from, {220, 120});
    EXPECT_DOUBLE_EQ(manager->CurrentCable().Chain().Particles().back().x, 220.0);
    // A drop on empty space is given the manager itself as target, which is no socket.
    manager->DropOn(from, std::string(c.to).empty() ? static_cast<juce::Component*>(manager) : Widget(c.to));
    EXPECT_EQ(Index(kInA), c.afterA);
    EXPECT_EQ(Index(kInB), c.afterB);
    EXPECT_EQ(builder.presets.undo.log, c.undo);
    // Whatever the drop did, the drag has to be over: mode 0, no cable in hand and no outlined
    // socket.
    EXPECT_EQ(manager->DragMode(), 0);
    EXPECT_FALSE(manager->CurrentCable().Style().isVisible());
    for (const char* socket : {"Patch In 1", "Patch In 2", "Patch Out 2", "Patch Out 3"})
        EXPECT_FALSE(Widget(socket)->IsBorderShown()) << socket;
}

// Has to be defined above the cases that copy it, as globals in one source file are initialised in
// order.
const std::vector<std::string> kOneStep{"begin", "end"};
// In "PlugMovesToAnotherInput", "Patch In 2" starts on the LFO (1) and "Patch In 1" on none (0);
// the drop swaps that to 0 and 1. "FreeInputOntoAnInput" changes no index and still logs a begin
// and an end, because the step belongs to the drag from an input and not to its result. Drags from
// an output log nothing.
INSTANTIATE_TEST_SUITE_P(
    Gestures, CableDrag,
    ::testing::Values(DragCase{"FreeInputToOutput", "Patch In 2", "Patch Out 3", 0, 0, 1, 2, 0, kOneStep},
                      DragCase{"PlugMovesToAnotherInput", "Patch In 2", "Patch In 1", 1, 0, 2, 0, 1, kOneStep},
                      DragCase{"PlugDroppedBackOnItsInput", "Patch In 2", "Patch In 2", 1, 0, 2, 1, 0, kOneStep},
                      DragCase{"PlugPulledOutOntoNothing", "Patch In 2", "", 2, 0, 2, 0, 0, kOneStep},
                      DragCase{"FreeInputOntoAnInput", "Patch In 2", "Patch In 1", 0, 2, 1, 0, 2, kOneStep},
                      DragCase{"OutputReplugsAnInput", "Patch Out 2", "Patch In 1", 0, 2, 3, 0, 1, {}},
                      DragCase{"OutputOntoAnOutput", "Patch Out 2", "Patch Out 3", 0, 0, 3, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CableManagerWidget, DragOutlinesTheDropTargetsInTheCableColour)
{
    ASSERT_NE(Build(), nullptr) << builder.GetLastError();
    Set(kInA, 2);
    manager->DragAt(Widget("Patch In 2"), {200, 100});
    // A plugged cable in hand hangs from its output and drops on inputs.
    EXPECT_TRUE(Widget("Patch In 1")->IsBorderShown());
    EXPECT_FALSE(Widget("Patch Out 2")->IsBorderShown());
    EXPECT_DOUBLE_EQ(manager->CurrentCable().Chain().Particles().front().y, 145.0);
    // The cable in hand takes the cable-color of the output it is plugged into, here Env's.
    EXPECT_EQ(manager->CurrentCable().Style().Ramp(), Effects::CableRamp(0xFFE8A33Du));
    EXPECT_EQ(manager->DragIndex(), 2);
    EXPECT_FALSE(manager->Cable(0)->Style().isVisible()) << "pulled out at once";
    // A null target must end the drag as well and clear the outlines.
    manager->DropOn(Widget("Patch In 2"), nullptr);
    EXPECT_FALSE(Widget("Patch In 1")->IsBorderShown());
}

// Stacking sockets under the manager: "LFO" takes one cable, "Env" two.
const std::string kStackSockets =
    "<stackable_cableinput title=\"Patch In 1\" x=\"300\" y=\"40\" w=\"10\" h=\"10\" none-index=\"0\">"
    "<multiple_params param=\"2\"/><multiple_params param=\"3\"/></stackable_cableinput>"
    "<stackable_cableinput title=\"Patch In 2\" x=\"300\" y=\"140\" w=\"10\" h=\"10\" none-index=\"0\">"
    "<multiple_params param=\"1\"/><multiple_params param=\"3\"/></stackable_cableinput>"
    "<cableoutput title=\"Patch Out 1\" x=\"0\" y=\"0\" w=\"1\" h=\"1\" out-target=\"Off\"/>"
    "<stackable_cableoutput title=\"Patch Out 2\" x=\"40\" y=\"40\" w=\"10\" h=\"10\" out-target=\"LFO\"/>"
    "<stackable_cableoutput title=\"Patch Out 3\" x=\"40\" y=\"140\" w=\"10\" h=\"10\" out-target=\"Env\" "
    "stack-max=\"2\"/>";

// The manager counts the stacking sockets' cables from the parameters, shows
// their rings on the drop targets with room left, lights the one under the
// pointer, and plugs nothing into a full output, by drag or by menu.
TEST_F(CableManagerWidget, StackingSocketsCountTheirCablesAndAFullOutputTakesNoMore)
{
    ASSERT_NE(Build("nb-inputs=\"2\" nb-outputs=\"3\" none-index=\"0\"",
                    "<multiple_params param=\"1\"/><multiple_params param=\"2\"/>", kStackSockets),
              nullptr)
        << builder.GetLastError();
    // Casts sideways from the widget to the stacking interface. Null means the socket was not
    // found or does not stack, hence the checks before the first use.
    const auto stack = [this](const char* name) { return dynamic_cast<Effects::IStackableCableIO*>(Widget(name)); };
    ASSERT_NE(stack("Patch In 1"), nullptr);
    ASSERT_NE(stack("Patch Out 3"), nullptr);
    Set(kInA, 1);
    // Parameter 1 belongs to "Patch In 2", so that socket and the LFO output each count one cable.
    // The LFO has no stack-max and is full with one.
    EXPECT_EQ(stack("Patch In 2")->GetNbConnections(), 1);
    EXPECT_EQ(stack("Patch In 1")->GetNbConnections(), 0);
    EXPECT_EQ(stack("Patch Out 2")->GetNbConnections(), 1);
    EXPECT_FALSE(stack("Patch Out 2")->CanConnect());

    // The free input's cable in hand: rings on the outputs with room, none on the full one.
    manager->DragAt(Widget("Patch In 1"), {200, 100});
    EXPECT_FALSE(stack("Patch Out 2")->shown);
    EXPECT_TRUE(stack("Patch Out 3")->shown);
    EXPECT_FALSE(stack("Patch In 2")->shown);
    // The point 45, 145 lies inside Env's box, which spans 40 to 50 and 140 to 150; the next move
    // leaves it, and the highlight has to go out.
    manager->DragAt(Widget("Patch In 1"), {45, 145});
    EXPECT_TRUE(stack("Patch Out 3")->highlighted);
    manager->DragAt(Widget("Patch In 1"), {200, 100});
    EXPECT_FALSE(stack("Patch Out 3")->highlighted);
    manager->DropOn(Widget("Patch In 1"), Widget("Patch Out 2"));
    EXPECT_EQ(Index(kInB), 0) << "the full output took no cable";
    EXPECT_FALSE(stack("Patch Out 3")->shown) << "no ring once the cable is dropped";

    manager->DragAt(Widget("Patch In 1"), {200, 100});
    manager->DropOn(Widget("Patch In 1"), Widget("Patch Out 3"));
    EXPECT_EQ(Index(kInB), 2);
    EXPECT_EQ(stack("Patch Out 3")->GetNbConnections(), 1);
    EXPECT_EQ(stack("Patch In 1")->GetNbConnections(), 1);

    // Pulling the LFO's cable off its input frees both: the input rings at once, and so does the other free one.
    manager->DragAt(Widget("Patch In 2"), {200, 100});
    // The parameter falls to none while the plug is still in hand, before any drop.
    EXPECT_EQ(Index(kInA), 0);
    EXPECT_TRUE(stack("Patch In 2")->shown);
    EXPECT_FALSE(stack("Patch In 1")->shown) << "taken";
    // Dropping the plug back on its own input restores the LFO connection that the pull had
    // cleared.
    manager->DropOn(Widget("Patch In 2"), Widget("Patch In 2"));
    EXPECT_EQ(Index(kInA), 1);
    EXPECT_FALSE(stack("Patch In 2")->shown);

    // The LFO's menu cannot plug the second input while its one place is taken; the Env's can take both.
    manager->ApplyOutputChoice(1, Effects::Cables::kFirstEntryItem + 1);
    EXPECT_EQ(Index(kInB), 2);
    // Moves input position 0 from the LFO to output 2, Env. Env then holds two cables, its
    // stack-max, and the LFO none.
    manager->ApplyInputChoice(0, Effects::Cables::kFirstEntryItem + 2);
    EXPECT_EQ(Index(kInA), 2);
    EXPECT_EQ(stack("Patch Out 3")->GetNbConnections(), 2);
    EXPECT_EQ(stack("Patch Out 2")->GetNbConnections(), 0);
    // A value from elsewhere is counted as it stands, even past the stack's size.
    Set(kInA, 1);
    Set(kInB, 1);
    EXPECT_EQ(stack("Patch Out 2")->GetNbConnections(), 2);
    EXPECT_EQ(stack("Patch Out 3")->GetNbConnections(), 0);
}

TEST_F(CableManagerWidget, MenusListTickAndWriteConnections)
{
    ASSERT_NE(Build(), nullptr) << builder.GetLastError();
    // Flattens a menu, submenus included, into its texts. A ticked entry gets a star, a disabled
    // one a minus, and separators are skipped.
    const auto texts = [](const juce::PopupMenu& menu) {
        std::vector<std::string> out;
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        {
            const auto& item = it.getItem();
            std::string text = item.text.toStdString();
            if (item.isTicked)
                text += " *";
            if (!item.isEnabled)
                text += " -";
            if (!item.isSeparator)
                out.push_back(text);
        }
        return out;
    };
    // Nothing plugged into LFO: no removal.
    EXPECT_EQ(texts(manager->BuildOutputMenu(1)), (std::vector<std::string>{"LFO", "Inputs", "param", "param"}));
    Set(kInB, 1);
    EXPECT_EQ(texts(manager->BuildOutputMenu(1)).back(), "Remove Connections");

    // Input In 2 (position 0) at its none index: bypass offered, nothing ticked.
    auto input = texts(manager->BuildInputMenu(0));
    EXPECT_EQ(input, (std::vector<std::string>{"param", "Modulators", "LFO", "Env", "Bypass Default Connection"}));
    // With Env plugged in, the tick shows on the entry and on the submenu that holds it, and
    // removal takes the place of the bypass offer.
    Set(kInA, 2);
    input = texts(manager->BuildInputMenu(0));
    EXPECT_EQ(input, (std::vector<std::string>{"param", "Modulators *", "LFO", "Env *", "Remove Connection"}));

    // Disabled entries are greyed.
    manager->SetValueOnAll(false, 0.0f);
    SSignalSlotEntry slot;
    ASSERT_TRUE(manager->GetSlot("SetOutputMenuItemEnabled", slot));
    // The slot's value is a boost::any, so the cast must name the exact function type; any other
    // type throws.
    boost::any_cast<std::function<void(int, int)>>(slot.value)(1, 0);
    // The missing star matters too: the SetValueOnAll call above has to have unplugged Env from
    // this input.
    EXPECT_EQ(texts(manager->BuildInputMenu(0)).at(3), "Env -");

    // Item 11 is the entry for position 1 in both menus: the LFO for an input, and "Patch In 1"
    // for an output, which puts parameter 2 on Env.
    manager->ApplyInputChoice(0, 11);
    EXPECT_EQ(Index(kInA), 1);
    manager->ApplyOutputChoice(2, 11);
    EXPECT_EQ(Index(kInB), 2);
    manager->ApplyInputChoice(0, 1);
    EXPECT_EQ(Index(kInA), 2) << "the socket's bypass index";
    // Item 2 on an output removes all its cables. Both inputs are on Env at this point, so both
    // parameters return to 0.
    manager->ApplyOutputChoice(2, 2);
    EXPECT_EQ(Index(kInA), 0);
    EXPECT_EQ(Index(kInB), 0);
    manager->ApplyInputChoice(0, 0);
    EXPECT_EQ(Index(kInA), 0) << "a dismissed menu writes nothing";
}

// Goes through the conditions one after another: manager off screen, preset loading, then neither.
// Only in the last does hiding a socket write to the parameters.
TEST_F(CableManagerWidget, HidingASocketUnplugsItUnlessAPresetIsLoading)
{
    ASSERT_NE(Build("nb-inputs=\"2\" nb-outputs=\"3\" none-index=\"0\"",
                    "<multiple_params param=\"1\"/><multiple_params param=\"2\"/><multiple_params param=\"PresetLoading\" title=\"PresetLoading\"/>"),
              nullptr)
        << builder.GetLastError();
    // Hidden while the manager is not on screen: nothing moves.
    Set(kInA, 1);
    Widget("Patch In 2")->setVisible(false);
    EXPECT_EQ(Index(kInA), 1);
    Widget("Patch In 2")->setVisible(true);

    // Without a desktop window isShowing() stays false, and hiding a socket would change nothing,
    // as above.
    root.addToDesktop(0);
    root.setVisible(true);
    ASSERT_TRUE(manager->isShowing());
    Set(kInB, 2);
    // Set directly, with no view update, so the manager has to look at the parameter itself when
    // the socket is hidden.
    builder.generator.params[kLoading].value = 1.0f;
    Widget("Patch Out 3")->setVisible(false);
    EXPECT_EQ(Index(kInB), 2) << "sockets come and go during a preset load";
    Widget("Patch Out 3")->setVisible(true);
    builder.generator.params[kLoading].value = 0.0f;

    // Hiding an input clears only that input's own parameter.
    Widget("Patch In 2")->setVisible(false);
    EXPECT_EQ(Index(kInA), 0);
    Set(kInA, 2);
    // Hiding an output clears the inputs plugged into it. "Patch In 2" is still hidden here, and
    // its parameter is cleared along with that of "Patch In 1".
    Widget("Patch Out 3")->setVisible(false);
    EXPECT_EQ(Index(kInA), 0);
    EXPECT_EQ(Index(kInB), 0);
}

TEST_F(CableManagerWidget, AValueWithoutAnOutputSocketDrawsNoCableAndDragsFromTheInput)
{
    for (uint32_t id : {kInA, kInB})
    {
        // Four values lie a third apart, so Set and Index, which count in halves, do not fit; the
        // test reads and writes the raw value.
        builder.generator.params[id].discreteCount = 4;
        builder.generator.params[id].items = {"Off", "LFO", "Env", "Spare"};
    }
    ASSERT_NE(Build(), nullptr) << builder.GetLastError();
    builder.generator.params[kInA].value = 1.0f;  // "Spare": past the three output sockets
    manager->UpdateViewFromModel(kInA);
    EXPECT_FALSE(manager->Cable(0)->Style().isVisible());
    manager->DragAt(Widget("Patch In 2"), {200, 100});
    EXPECT_EQ(manager->DragMode(), 1) << "a free input in hand, from its own socket";
    EXPECT_DOUBLE_EQ(manager->CurrentCable().Chain().Particles().front().x, 305.0);
    manager->DropOn(Widget("Patch In 2"), Widget("Patch Out 2"));
    // The LFO is index 1 of 0 to 3, which is 1/3 as a value.
    EXPECT_NEAR(builder.generator.params[kInA].value, 1.0f / 3.0f, 1e-6f) << "now plugged into the LFO";
}

TEST_F(CableManagerWidget, TimerStepsShownCablesAndFollowsThePointer)
{
    ASSERT_NE(Build(), nullptr);
    root.addToDesktop(0);
    root.setVisible(true);
    Set(kInA, 1);
    // A particle from inside the chain, as the two ends are held at their sockets. Component y
    // grows downwards, so sagging makes it larger.
    const double restY = manager->Cable(0)->Chain().Particles()[20].y;
    // The arguments are a time, whether a button is held, and the pointer's position. The two
    // calls lie 1000 apart, which gives the chain time to fall.
    manager->Tick(1000, false, {10, 290});
    manager->Tick(2000, false, {10, 290});
    EXPECT_GT(manager->Cable(0)->Chain().Particles()[20].y, restY + 5.0) << "it sags";
    EXPECT_EQ(manager->GetPhysics().fingerX, 10.0);
    // The pointer has moved to 50, 50, but with the button down the last position, x = 10, must
    // stay.
    manager->Tick(2100, true, {50, 50});
    EXPECT_EQ(manager->GetPhysics().fingerX, 10.0) << "a held button keeps the finger";
}

// These stand above the refusal cases because those copy them during start-up, and globals are
// initialised in order of definition.
const std::string kCounts = "nb-inputs=\"2\" nb-outputs=\"3\" none-index=\"0\"";
const std::string kTwo = "<multiple_params param=\"1\"/><multiple_params param=\"2\"/>";

TEST_F(CableManagerWidget, PhysicsFromTheFileAreBoundedToAStableRange)
{
    ASSERT_NE(Build(kCounts + " spring_strength=\"60\" mass=\"0.01\" delta_time=\"0.01\" gravity=\"1e30\"", kTwo,
                    kSockets),
              nullptr)
        << builder.GetLastError();
    // Strength times delta time squared over mass is 60 * 0.0001 / 0.01 = 0.6 as the file asks;
    // the expected strength of 40 brings it down to 0.4. The tolerance is there because 0.01 has
    // no exact float value.
    EXPECT_NEAR(manager->GetPhysics().springStrength, 40.0, 1e-4) << "read in single precision";
    EXPECT_DOUBLE_EQ(manager->GetPhysics().gravity, 1.0e4);
}

// Hidden, the cables have nothing to animate: no timer, no pointer query.
TEST_F(CableManagerWidget, HiddenItRunsNoTimerUntilItShowsAgain)
{
    ASSERT_NE(Build(), nullptr);
    root.addToDesktop(0);
    root.setVisible(true);
    // Called by hand, so the check does not wait for the message loop to deliver a tick.
    manager->timerCallback();
    EXPECT_TRUE(manager->isTimerRunning()) << "shown, it animates";
    root.setVisible(false);
    // Hiding the root has to stop the timer at once, with no tick in between, and showing it again
    // has to restart it.
    EXPECT_FALSE(manager->isTimerRunning());
    root.setVisible(true);
    EXPECT_TRUE(manager->isTimerRunning());
    root.removeFromDesktop();
    // Leaving the desktop is noticed only by the next tick, so one is run before the check.
    manager->timerCallback();
    EXPECT_FALSE(manager->isTimerRunning()) << "off the screen, the first tick stops it";
}

// One faulty configuration: the parts passed to Build and a piece of text the builder's error must
// contain.
struct Refusal
{
    const char* name;
    std::string attributes;
    std::string params;
    std::string children;
    const char* message;
};

class CableManagerRefused : public CableManagerWidget, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(CableManagerRefused, WithItsReason)
{
    // A refusal has to leave no manager behind and also say why, so that a file rejected for some
    // other reason does not pass.
    EXPECT_EQ(Build(GetParam().attributes, GetParam().params, GetParam().children), nullptr);
    EXPECT_NE(builder.GetLastError().find(GetParam().message), std::string::npos) << builder.GetLastError();
}

// Most cases change one thing in a configuration that otherwise builds. "MissingSocket" asks for
// four outputs while the sockets end at "Patch Out 3", so the fourth title is not found.
// "ForeignInputParameter" gives "Patch In 1" parameter 3, which is not among the manager's 1 and
// 2. "ExtraNotPresetLoading" adds a third parameter, which is accepted only as PresetLoading and
// at the end.
INSTANTIATE_TEST_SUITE_P(
    Configurations, CableManagerRefused,
    ::testing::Values(
        Refusal{"NoInputCount", "nb-outputs=\"3\" none-index=\"0\"", kTwo, kSockets, "Attribute (nb-inputs) required"},
        Refusal{"FewerParameters", kCounts, "<multiple_params param=\"1\"/>", kSockets, "does not match the number"},
        Refusal{"ExtraNotPresetLoading", kCounts, kTwo + "<multiple_params param=\"1\"/>", kSockets,
                "must be at the end, be PresetLoading"},
        Refusal{"MissingSocket", "nb-inputs=\"2\" nb-outputs=\"4\" none-index=\"0\"", kTwo, kSockets,
                "Cable output not found: Patch Out 4"},
        Refusal{"UnknownTarget", kCounts, kTwo,
                std::string(kSockets).replace(kSockets.find("out-target=\"Env\""), 17, "out-target=\"Nowhere\""),
                "Target : Nowhere, for cable ouput: Patch Out 3 not found in the cable manager out target list"},
        Refusal{"ForeignInputParameter", kCounts, kTwo,
                "<cableinput title=\"Patch In 1\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" param=\"3\"/>"
                "<cableinput title=\"Patch In 2\" x=\"0\" y=\"9\" w=\"9\" h=\"9\" param=\"1\"/>",
                "Param id for cable input: Patch In 1 not found"},
        Refusal{"NotANumber", kCounts + " gravity=\"heavy\"", kTwo, kSockets, "gravity is not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
