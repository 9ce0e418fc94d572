// The demo instrument's macros through a whole plug-in instance: default
// macros from its mapping file, macro moves, assignments with undo, state.
#include "MacroRig.h"
#include "../Support/ErrorLogCapture.h"

#include "Macros/IMappingHost.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetTables.h"
#include "VST3/ControllerTables.h"
#include "VST3/UndoSystem.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace ParamMappingMgrTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

// A failed lookup is reported but does not stop the test: EXPECT_TRUE notes the name and the
// function still returns. The id starts as kInvalidParamId, so that is what comes back when the
// search leaves it untouched. Slot 0 is the main slot and slots 1 and 2 are the parts.
uint32_t IdOf(BaseController& c, const std::string& name, uint32_t slot = 0)
{
    uint32_t id = kInvalidParamId;
    EXPECT_TRUE(c.GetParamDescProxy().FindParamId(slot, name, id)) << name;
    return id;
}

// The name must exist in the main slot, because the interface pointer is used without a null test.
float ValueOf(BaseController& c, const std::string& name)
{
    return c.GetParamInterface(IdOf(c, name))->GetValue().GetFloat();
}

// A mapping row keeps the id it drives as four raw bytes, not as a float. The result is -1 both
// when the row stores -1 and when its value is not data or is shorter than four bytes, so -1 reads
// as "drives nothing" throughout these tests.
int32_t HolderOf(BaseController& c, const std::string& name)
{
    const ParamValue& value = c.GetParamInterface(IdOf(c, name))->GetValue();
    int32_t held = -1;
    // The size is tested before copying, so a shorter value leaves held at -1. Copying the bytes
    // also avoids reading an int through a pointer that may not be aligned for one.
    if (value.IsData() && value.GetSize() >= 4)
        std::memcpy(&held, value.GetData(), 4);
    return held;
}

// A macro moved from the interface.
void MoveMacro(BaseController& c, const std::string& macro, float value)
{
    // The undo test moves a macro through this same origin and then expects an undo step, so
    // changing the origin here changes what that test exercises.
    c.PerformEdit(static_cast<ParamChangeOrigin>(kFirstSourceId), IdOf(c, macro), ParamValue(value));
}

// The controller's state as a single preset of the two-part host instrument.
Quarvin::JuceQuarvinLib::PresetData HostSingleState(BaseController& c)
{
    // The state goes out as text and is parsed back, so the tests can alter its fields before
    // writing it again. Mode 0 makes it a single preset; tests that need a multi set the mode to 1
    // themselves and append the children, which this function does not fill in.
    Quarvin::JuceQuarvinLib::PresetData state;
    Quarvin::JuceQuarvinLib::ReadPresetDataFromString(StateOf(c), state);
    state.mId.mInstrumentId = Quarvin::JuceQuarvinLib::kHostInstrumentId;
    state.mId.mMode = 0;
    state.mId.mInstrumentPart1 = c.GetSlot(1).mInstrumentId;
    state.mId.mInstrumentPart2 = c.GetSlot(2).mInstrumentId;
    return state;
}

struct MacroMove
{
    const char* name;
    float macro;
    float level; // both part levels, over the default range 0.2 .. 1
};

// Carries the parameters for the moves below; it adds no set-up, so each test makes its own
// controller.
class DefaultMacro : public testing::TestWithParam<MacroMove>
{
};

// The demo's mapping file replaced by other default macros while it lives.
struct MappingFile
{
    // Wraps the given macros in a single default macro set and passes them to the other
    // constructor. The bool there exists to tell the two overloads apart and its value is not
    // read.
    explicit MappingFile(const std::string& macros)
        : MappingFile("<defaultmappingmacro name=\"Test\">" + macros + "</defaultmappingmacro>", true)
    {
    }
    // body: the whole content of the root node.
    MappingFile(const std::string& body, bool) : path(TestRoot() / "resources" / "mapping.pref.xml")
    {
        // The old text has to be read before the output stream opens, because opening the file for
        // writing empties it. The destructor writes this copy back.
        std::ifstream in(path);
        std::ostringstream old;
        old << in.rdbuf();
        saved = old.str();
        // The stream is a temporary, so it is flushed and closed at the end of this statement. A
        // controller made on the next line therefore finds the complete file.
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n<rootnode>" << body << "</rootnode>\n";
    }
    // Restores the text read at construction. Tests declare this object ahead of the controller,
    // so the controller is destroyed first and the replaced file stays in place for its whole
    // life.
    ~MappingFile() { std::ofstream(path) << saved; }
    std::filesystem::path path;
    std::string saved;
};

// One mapping file and its expected outcome. Macros are numbered by their order in the file, so
// the first macro element describes Macro1.
struct DefaultMacroLoop
{
    const char* name;
    const char* macros;
    // What the first target of macros 1 to 3 holds ("" for nothing).
    std::vector<std::string> held;
    // The tests look for this text in the captured log. Null means the file is accepted, and then
    // the log must not contain the word "refused".
    const char* refusal; // the error naming the refused macro, or null
};

// Parameter carrier for the loop cases, without any set-up of its own.
class DefaultMacroLoops : public testing::TestWithParam<DefaultMacroLoop>
{
};

} // namespace

// Checks the demo's own mapping file against the rows it should fill. Row names count from 1 and
// the name list from 0, so Macro3 is entry 2.
TEST(DefaultMacros, ComeFromTheMappingFileWithTheirNames)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    const ParamMappingMgr& mgr = c->GetParamMappingMgr();
    ASSERT_TRUE(mgr.IsConfigLoaded());
    EXPECT_EQ(mgr.GetSlotMappings(0).mMacroParamIds.size(), 8u);
    EXPECT_EQ(HolderOf(*c, "Macro1_Mapped1"), static_cast<int32_t>(IdOf(*c, "Arp Gate")));
    EXPECT_EQ(HolderOf(*c, "Macro3_Mapped1"), static_cast<int32_t>(IdOf(*c, "part1_level")));
    EXPECT_EQ(HolderOf(*c, "Macro3_Mapped2"), static_cast<int32_t>(IdOf(*c, "part2_level")));
    // "Level" has two destinations, so its third row must stay empty and not repeat one of them.
    EXPECT_EQ(HolderOf(*c, "Macro3_Mapped3"), -1);
    EXPECT_EQ(HolderOf(*c, "Macro4_Mapped1"), static_cast<int32_t>(IdOf(*c, "master_volume")));
    EXPECT_EQ(HolderOf(*c, "Macro5_Mapped1"), -1);
    EXPECT_EQ(mgr.GetSlotMappings(0).mMacroNames.at(2), "Level");
    EXPECT_EQ(mgr.GetSlotMappings(0).mMacroNames.at(3), "Volume");
    // The macro starts where its destinations are.
    EXPECT_NEAR(ValueOf(*c, "Macro3"), 1.f, 1e-6f);
    // The level stands at the top of its 0.2 to 1 range, which is why the macro above it must
    // start at 1.
    EXPECT_NEAR(ValueOf(*c, "part1_level"), 1.f, 1e-6f);
}

// Creation leaves each macro titled as its mapping names it; names asked for
// while a batch is open reach the host once each, with the last name.
TEST(MacroNames, ABatchRefreshesEachNameOnceWhenItCloses)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    ParamMappingMgr& mgr = c->GetParamMappingMgr();
    const SSlotMappings& slot = mgr.GetSlotMappings(0);
    // Index 2 is used in both lists below, so each needs at least three entries before the test
    // can go on.
    ASSERT_GE(slot.mMacroParamIds.size(), 3u);
    ASSERT_GE(slot.mMacroNameParamIds.size(), 3u);
    for (int32_t macro : slot.mMacroParamIds)
        EXPECT_EQ(c->GetParamInterface(static_cast<uint32_t>(macro))->GetName(),
                  mgr.GetMappedParamDisplayName(macro, true));
    // Entry 2 is Macro3, which the mapping file names "Level". The name parameter with the same
    // index is the one edited below.
    const auto macro = static_cast<uint32_t>(slot.mMacroParamIds[2]);
    const std::string before = c->GetParamInterface(macro)->GetName();
    EXPECT_NE(before.find("Level"), std::string::npos);

    // The handler is declared after the controller and so is destroyed before it. That is why it
    // is detached at the end of the test, before either goes out of scope.
    RecordingComponentHandler handler;
    c->setComponentHandler(&handler);
    {
        // The batch lasts until the closing brace. Both renames happen inside it, and the title is
        // refreshed when the batch is destroyed.
        ParamMappingMgr::DisplayNameBatch batch(mgr);
        for (const std::string name : {"Bright", "Brighter"})
            c->PerformEdit(static_cast<ParamChangeOrigin>(kFirstSourceId),
                           static_cast<uint32_t>(slot.mMacroNameParamIds[2]), ParamValue(name.data(), name.size()));
        // Two names have been written by now, yet the title is still the old one because the batch
        // is open.
        EXPECT_EQ(c->GetParamInterface(macro)->GetName(), before);
    }
    EXPECT_NE(c->GetParamInterface(macro)->GetName().find("Brighter"), std::string::npos);
    // Two edits must lead to one title notice. The count compares for equality, so a notice that
    // combined this flag with others would not be counted.
    EXPECT_EQ(std::count(handler.restarts.begin(), handler.restarts.end(), Vst::kParamTitlesChanged), 1);
    c->setComponentHandler(nullptr);
}

// Runs once per position in the list below and checks both paths: the values written on the
// message thread and those computed for the audio thread.
TEST_P(DefaultMacro, MovesItsDestinationsOverTheirRange)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    MoveMacro(*c, "Macro3", GetParam().macro);
    EXPECT_NEAR(ValueOf(*c, "part1_level"), GetParam().level, 1e-5f);
    EXPECT_NEAR(ValueOf(*c, "part2_level"), GetParam().level, 1e-5f);
    // The audio thread predicts the same values from its snapshot.
    std::vector<std::pair<int32_t, float>> predicted;
    predicted.reserve(16);
    // This call takes the macro's position as an argument and hands back pairs of parameter id and
    // value, so the parameter values themselves are not what is compared here.
    c->ComputeMappedValues(IdOf(*c, "Macro3"), GetParam().macro, predicted);
    // The entries are read by index below, so a shorter result has to end the test first.
    ASSERT_GE(predicted.size(), 2u);
    EXPECT_EQ(predicted[0].first, static_cast<int32_t>(IdOf(*c, "part1_level")));
    EXPECT_NEAR(predicted[0].second, GetParam().level, 1e-5f);
}

// What the audio thread reads is there as the instance starts, before
// anything is moved.
TEST(DefaultMacros, TheAudioThreadHasTheDefaultMappingFromTheStart)
{
    // No macro is moved in this test. Whatever the audio-side calls return must come from the
    // snapshot made while the instance was created.
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    int32_t destination = -1;
    // Row 0 corresponds to Macro3_Mapped1, so the answer must be the first part's level.
    ASSERT_TRUE(c->GetParamMappingMgr().GetMappedDestinationAudio(IdOf(*c, "Macro3"), destination, 0));
    EXPECT_EQ(destination, static_cast<int32_t>(IdOf(*c, "part1_level")));
    std::vector<std::pair<int32_t, float>> predicted;
    predicted.reserve(16);
    c->ComputeMappedValues(IdOf(*c, "Macro3"), 0.5f, predicted);
    ASSERT_GE(predicted.size(), 2u);
    EXPECT_EQ(predicted[1].first, static_cast<int32_t>(IdOf(*c, "part2_level")));
    // The position 0.5 is passed in while the macro itself still stands at 1. Over the range 0.2
    // to 1 it gives 0.2 + 0.5 * 0.8 = 0.6.
    EXPECT_NEAR(predicted[1].second, 0.6f, 1e-5f);
}

// A single Undo has to restore three values: the macro and the two levels it moved. If the levels
// were recorded as steps of their own, one call would not bring everything back to 1.
TEST(DefaultMacros, UndoingAMacroMoveBringsItsDestinationsBack)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    MoveMacro(*c, "Macro3", 0.5f);
    ASSERT_NEAR(ValueOf(*c, "part1_level"), 0.6f, 1e-5f);
    ASSERT_TRUE(c->GetUndoSystem().CanUndo());
    c->GetUndoSystem().Undo();
    EXPECT_NEAR(ValueOf(*c, "Macro3"), 1.f, 1e-5f);
    EXPECT_NEAR(ValueOf(*c, "part1_level"), 1.f, 1e-5f);
    EXPECT_NEAR(ValueOf(*c, "part2_level"), 1.f, 1e-5f);
}

// The two ends and the middle of the range. The name function supplies the last part of each
// test's name, so the names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Moves, DefaultMacro,
                         testing::Values(MacroMove{"Bottom", 0.f, 0.2f}, MacroMove{"Middle", 0.5f, 0.6f},
                                         MacroMove{"Top", 1.f, 1.f}),
                         [](const testing::TestParamInfo<MacroMove>& info) { return std::string(info.param.name); });

// Follows one assignment through undo, redo, a macro move and a transfer of state to a second
// instance.
TEST(MacroAssignment, IsUndoneDrivesTheNewDestinationAndSurvivesTheState)
{
    ControllerPtr a = MakeController();
    ControllerPtr b = MakeController();
    ScopedMessageThreadAccess access;
    const uint32_t gate = IdOf(*a, "ModSlot1_Amount");
    // Macros are selected by an index that starts at 0, so 5 means Macro6. The demo file gives
    // that macro no destination, so its first row is free.
    a->GetParamMappingMgr().SelectEditedMacro(5);
    a->GetParamMappingMgr().AssignParamToEditedMacro(static_cast<int32_t>(gate));
    EXPECT_EQ(HolderOf(*a, "Macro6_Mapped1"), static_cast<int32_t>(gate));
    EXPECT_TRUE(a->GetParamMappingMgr().MacroHasDestination(5));

    ASSERT_TRUE(a->GetUndoSystem().CanUndo());
    // Undo must clear both the row's stored id and the manager's own answer about the macro, which
    // are checked separately in case one lags behind the other.
    a->GetUndoSystem().Undo();
    EXPECT_EQ(HolderOf(*a, "Macro6_Mapped1"), -1);
    EXPECT_FALSE(a->GetParamMappingMgr().MacroHasDestination(5));
    a->GetUndoSystem().Redo();
    EXPECT_EQ(HolderOf(*a, "Macro6_Mapped1"), static_cast<int32_t>(gate));

    // Assigned at its current value: the macro takes the matching position
    // and the full range follows it.
    EXPECT_NEAR(ValueOf(*a, "Macro6"), ValueOf(*a, "ModSlot1_Amount"), 1e-5f);
    MoveMacro(*a, "Macro6", 0.25f);
    // This destination was assigned over its full range, so it takes the macro's position
    // unchanged. Macro3's levels differ because their range starts at 0.2.
    EXPECT_NEAR(ValueOf(*a, "ModSlot1_Amount"), 0.25f, 1e-5f);

    ASSERT_EQ(SetStateFrom(*b, StateOf(*a)), Steinberg::kResultOk);
    // The id taken from the first instance is compared with what the second one holds, which works
    // because the same parameter has the same id in both.
    EXPECT_EQ(HolderOf(*b, "Macro6_Mapped1"), static_cast<int32_t>(gate));
    EXPECT_EQ(HolderOf(*b, "Macro3_Mapped1"), static_cast<int32_t>(IdOf(*b, "part1_level")));
    EXPECT_NEAR(ValueOf(*b, "ModSlot1_Amount"), 0.25f, 1e-5f);
    // Moving the macro after the load shows that the link works in the second instance, and that
    // the 0.25 above was not just a stored value.
    MoveMacro(*b, "Macro6", 0.75f);
    EXPECT_NEAR(ValueOf(*b, "ModSlot1_Amount"), 0.75f, 1e-5f);
}

// The sound designer's macro reset reloads the parts' macros through the
// preset manager: one macro takes the instrument's default again, the
// others keep what they hold; without one macro the slot is only linked again.
TEST(MacroAssignment, APartMacroReloadGivesThatMacroItsDefaultOnly)
{
    // Empties Macro3 and fills Macro6 by hand, so that a reload that touches the wrong macro shows
    // up in one of them.
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    ParamMappingMgr& mgr = c->GetParamMappingMgr();
    Quarvin::JuceQuarvinLib::IPresetManager& presets = *c->GetPresetManager();
    const uint32_t gate = IdOf(*c, "ModSlot1_Amount");
    ASSERT_EQ(HolderOf(*c, "Macro3_Mapped1"), static_cast<int32_t>(IdOf(*c, "part1_level")));
    // Macro 3 loses its default destinations, macro 6 gets one of its own.
    mgr.SelectEditedMacro(2);
    SMappingGroup group;
    // The group is filled into a local object, so the loop below walks its own list of rows while
    // the manager's mappings change.
    ASSERT_TRUE(mgr.GetEditedMacroGroup(group));
    for (const int32_t holder : group.mMappingParamIds)
        mgr.SetMapping(static_cast<uint32_t>(holder), 0, -1);
    mgr.SelectEditedMacro(5);
    mgr.AssignParamToEditedMacro(static_cast<int32_t>(gate));
    ASSERT_FALSE(mgr.MacroHasDestination(2));

    // The arguments are the slot, the macro's index from 0 and whether the default is read. Index
    // 1 is Macro2, so Macro3 must stay empty.
    EXPECT_TRUE(presets.ReloadPartMacros(0, 1, true));
    EXPECT_FALSE(mgr.MacroHasDestination(2)) << "another macro's default";
    // This names the right macro but passes false, so the call succeeds and still brings no
    // destination back.
    EXPECT_TRUE(presets.ReloadPartMacros(0, 2, false));
    EXPECT_FALSE(mgr.MacroHasDestination(2)) << "linked again, no default read";
    EXPECT_TRUE(presets.ReloadPartMacros(0, 2, true));
    EXPECT_EQ(HolderOf(*c, "Macro3_Mapped1"), static_cast<int32_t>(IdOf(*c, "part1_level")));
    // Macro6 was assigned by hand and was not named in any of the reloads, so it must still hold
    // its destination.
    EXPECT_EQ(HolderOf(*c, "Macro6_Mapped1"), static_cast<int32_t>(gate));
    MoveMacro(*c, "Macro3", 0.5f);
    EXPECT_NEAR(ValueOf(*c, "part1_level"), 0.6f, 1e-5f) << "the reloaded macro drives its destinations";

    // Slot 3 lies past the main slot and the two parts, so the request must be refused.
    EXPECT_FALSE(presets.ReloadPartMacros(3, 2, true));
}

// Instances of a process read the mapping file once and share what it
// describes; the macros each one assigns stay its own.
TEST(MacroAssignment, InstancesShareTheMappingFileButNotTheirMacros)
{
    // The first instance clears its macro before the second one is created. If the cleared rows
    // leaked into the shared tables, the second would start without its default.
    ControllerPtr a = MakeController();
    ScopedMessageThreadAccess access;
    ParamMappingMgr& mgrA = a->GetParamMappingMgr();
    mgrA.SelectEditedMacro(2);
    SMappingGroup group;
    ASSERT_TRUE(mgrA.GetEditedMacroGroup(group));
    for (const int32_t holder : group.mMappingParamIds)
        mgrA.SetMapping(static_cast<uint32_t>(holder), 0, -1);
    ASSERT_FALSE(mgrA.MacroHasDestination(2));

    ControllerPtr b = MakeController();
    // The addresses are compared, not the contents: both managers must refer to one and the same
    // object.
    EXPECT_EQ(&b->GetParamMappingMgr().GetConfig(), &mgrA.GetConfig());
    EXPECT_EQ(HolderOf(*b, "Macro3_Mapped1"), static_cast<int32_t>(IdOf(*b, "part1_level")));
    MoveMacro(*b, "Macro3", 0.5f);
    EXPECT_NEAR(ValueOf(*b, "part1_level"), 0.6f, 1e-5f);
    // Moving the macro in the second instance must not bring back the mapping that was cleared in
    // the first.
    EXPECT_FALSE(mgrA.MacroHasDestination(2));
    // A family is looked up by the row name without its number, so Macro3_Mapped stands for
    // Macro3_Mapped1 and those after it. Its index counts from 0, hence 2.
    const SMappingFamily* family = b->GetParamMappingMgr().GetConfig().FindFamily("Macro3_Mapped");
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->mIndex, 2);
}

// Exercises the two rules applied when an assignment is made: a new macro takes a destination from
// the old one, and a link that would close a circle is not stored.
TEST(MacroAssignment, OneDestinationHasOneMacroAndCyclesAreRefused)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    ParamMappingMgr& mgr = c->GetParamMappingMgr();
    const uint32_t volume = IdOf(*c, "master_volume");
    // Macro 5 takes the volume from macro 4.
    mgr.SetMappedParameterModel(IdOf(*c, "Macro5"), static_cast<int32_t>(volume), 0);
    EXPECT_EQ(HolderOf(*c, "Macro5_Mapped1"), static_cast<int32_t>(volume));
    // Macro4 held the volume by default. Its row must be emptied, or two macros would write the
    // same parameter.
    EXPECT_EQ(HolderOf(*c, "Macro4_Mapped1"), -1);

    // Macro 6 drives macro 7; macro 7 may not drive macro 6 back.
    mgr.SetMappedParameterModel(IdOf(*c, "Macro6"), static_cast<int32_t>(IdOf(*c, "Macro7")), 0);
    mgr.SetMappedParameterModel(IdOf(*c, "Macro7"), static_cast<int32_t>(IdOf(*c, "Macro6")), 0);
    EXPECT_EQ(HolderOf(*c, "Macro6_Mapped1"), static_cast<int32_t>(IdOf(*c, "Macro7")));
    // A refused assignment leaves the row as it was, which here means empty, and the earlier link
    // from Macro6 to Macro7 stays.
    EXPECT_EQ(HolderOf(*c, "Macro7_Mapped1"), -1);
    // Indices beyond the macro's targets change nothing.
    mgr.SetMappedParameterModel(IdOf(*c, "Macro8"), static_cast<int32_t>(volume), 4);
    // Had index 4 been accepted, Macro8 would have taken the volume from Macro5, just as Macro5
    // took it from Macro4.
    EXPECT_EQ(HolderOf(*c, "Macro5_Mapped1"), static_cast<int32_t>(volume));
}

// Loads each mapping file below and compares the first row of the leading macros, then the log.
TEST_P(DefaultMacroLoops, AreRefusedAsAssignmentsAre)
{
    const DefaultMacroLoop& loop = GetParam();
    // The file and the log capture come before the controller, because the default macros are
    // loaded, and refusals logged, while it is being created.
    const MappingFile file(loop.macros);
    ErrorLogCapture log({"macro"});
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    for (size_t n = 0; n < loop.held.size(); ++n)
    {
        const std::string holder = "Macro" + std::to_string(n + 1) + "_Mapped1";
        // An expected name is turned into an id through the controller under test, and an empty
        // name stands for -1, which is what an unset row reads as.
        const int32_t expected = loop.held[n].empty() ? -1 : static_cast<int32_t>(IdOf(*c, loop.held[n]));
        EXPECT_EQ(HolderOf(*c, holder), expected) << holder;
    }
    // The message must identify both the file and the macro with its refused destination, so that
    // a person editing the mapping file can find the place.
    if (loop.refusal)
    {
        EXPECT_TRUE(log.Logged(file.path.string())) << log.Text();
        EXPECT_TRUE(log.Logged(loop.refusal)) << log.Text();
    }
    else
        EXPECT_FALSE(log.Logged("refused")) << log.Text();
}

// Macros load in file order and the link that closes the circle is the one refused. In
// ThroughAThird, 1 drives 2 and 2 drives 3 are kept, and then 3 drives 1 would complete the
// circle, so Macro3 stays empty. The last case chains two macros without returning to the start
// and must pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    MappingFile, DefaultMacroLoops,
    testing::Values(
        DefaultMacroLoop{"Itself", R"(<macro name="A"><dest name="Macro1"/></macro>)",
                         {"", "", ""},
                         "default macro 1 'A' refused destination 'Macro1'"},
        DefaultMacroLoop{"EachOther",
                         R"(<macro name="A"><dest name="Macro2"/></macro><macro name="B"><dest name="Macro1"/></macro>)",
                         {"Macro2", "", ""},
                         "default macro 2 'B' refused destination 'Macro1'"},
        DefaultMacroLoop{"ThroughAThird",
                         R"(<macro name="A"><dest name="Macro2"/></macro><macro name="B"><dest name="Macro3"/></macro>
                            <macro name="C"><dest name="Macro1"/></macro>)",
                         {"Macro2", "Macro3", ""},
                         "default macro 3 'C' refused destination 'Macro1'"},
        DefaultMacroLoop{"AChainWithoutLoop",
                         R"(<macro name="A"><dest name="Macro2"/></macro><macro name="B"><dest name="master_volume"/></macro>)",
                         {"Macro2", "master_volume", ""},
                         nullptr}),
    [](const testing::TestParamInfo<DefaultMacroLoop>& info) { return std::string(info.param.name); });

// A destination named by two default macro rows is kept by the row loaded
// last; the earlier row is emptied, whichever macro it belongs to, also when
// it was written earlier in the same load.
TEST(DefaultMacros, ADestinationNamedTwiceKeepsTheLastRowOnly)
{
    // Each case lists the rows in the order of the holders array further down, so the two have to
    // be changed together.
    struct Case
    {
        const char* macros;
        // What Macro1_Mapped1, Macro1_Mapped2 and Macro2_Mapped1 hold ("" for nothing).
        std::vector<std::string> held;
        // Whether the log must mention a shared destination. It is true even when both rows belong
        // to the same macro, as in the third case.
        bool shared;
    };
    // In the second case Macro1 loads part1_level and then master_volume, and Macro2 names
    // master_volume as well. Macro1's second row is emptied while its first is untouched, leaving
    // part1_level, nothing and master_volume.
    const Case cases[] = {
        {R"(<macro name="A"><dest name="master_volume"/></macro><macro name="B"><dest name="master_volume"/></macro>)",
         {"", "", "master_volume"},
         true},
        {R"(<macro name="A"><dest name="part1_level"/><dest name="master_volume"/></macro>
            <macro name="B"><dest name="master_volume"/></macro>)",
         {"part1_level", "", "master_volume"},
         true},
        {R"(<macro name="A"><dest name="master_volume"/><dest name="master_volume"/></macro>)",
         {"", "master_volume", ""},
         true},
        {R"(<macro name="A"><dest name="master_volume"/></macro><macro name="B"><dest name="part1_level"/></macro>)",
         {"master_volume", "", "part1_level"},
         false},
    };
    const char* holders[] = {"Macro1_Mapped1", "Macro1_Mapped2", "Macro2_Mapped1"};
    for (const Case& one : cases)
    {
        // Each pass gets a fresh file, log and controller. They are destroyed in reverse order at
        // the end of the pass, so the demo's file is back before the next case replaces it.
        const MappingFile file(one.macros);
        ErrorLogCapture log({"macro"});
        ControllerPtr c = MakeController();
        ScopedMessageThreadAccess access;
        for (size_t n = 0; n < one.held.size(); ++n)
        {
            const int32_t expected = one.held[n].empty() ? -1 : static_cast<int32_t>(IdOf(*c, one.held[n]));
            EXPECT_EQ(HolderOf(*c, holders[n]), expected) << holders[n] << " of " << one.macros;
        }
        // Compared for equality, so the last case also fails if a warning appears where nothing is
        // shared.
        EXPECT_EQ(log.Logged("shared between multiple macros"), one.shared) << one.macros << log.Text();
    }
}

// Builds a state that SetMappedParameterModel would not produce, because that call refuses the
// second link, and checks that loading applies the same rule.
TEST(MacroAssignment, ALoopInAStateIsBrokenWhenItLoads)
{
    ControllerPtr a = MakeController();
    ControllerPtr b = MakeController();
    ScopedMessageThreadAccess access;
    a->GetParamMappingMgr().SetMappedParameterModel(IdOf(*a, "Macro6"), static_cast<int32_t>(IdOf(*a, "Macro7")), 0);
    // Macro 7 driving macro 6 back, as a crafted state would have it.
    const int32_t back = static_cast<int32_t>(IdOf(*a, "Macro6"));
    // Writing the row's raw value directly goes around the cycle check. The next line makes sure
    // the circle really exists before it is saved.
    a->PerformEdit(kOriginInternal, IdOf(*a, "Macro7_Mapped1"), ParamValue(&back, 4));
    ASSERT_EQ(HolderOf(*a, "Macro7_Mapped1"), back);

    // The capture starts after the circle has been built, so what it holds comes from the load and
    // not from the edits above.
    ErrorLogCapture log({"macro"});
    ASSERT_EQ(SetStateFrom(*b, StateOf(*a)), Steinberg::kResultOk);
    const bool sixDrivesSeven = HolderOf(*b, "Macro6_Mapped1") == static_cast<int32_t>(IdOf(*b, "Macro7"));
    const bool sevenDrivesSix = HolderOf(*b, "Macro7_Mapped1") == back;
    // For two booleans, unequal means exactly one is true. The test leaves open which link
    // survives, since that depends on the order of loading.
    EXPECT_TRUE(sixDrivesSeven != sevenDrivesSix) << "one link of the loop is kept, the other refused";
    EXPECT_TRUE(log.Logged("Refused loaded mapping")) << log.Text();
}

// A host state saved by an older version with two parts holds the main
// slot's macro destinations with 60000 ids to a slot: loading it moves them
// to the parts' ids. A newer or a single-part state keeps what it holds.
TEST(MacroState, AnOldTwoPartStateMovesItsMacroDestinationsToThePartIds)
{
    // Saves one state holding an old-style id, then loads it under different modes and versions to
    // see when the id is translated.
    ControllerPtr a = MakeController();
    ScopedMessageThreadAccess access;
    uint32_t cutoff = kInvalidParamId;
    if (!a->GetParamDescProxy().FindParamId(1, "filter_cutoff", cutoff))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    // The parameter belongs to slot 1, whose ids start at kParamIdsPerSlot, so the difference is
    // its position within the slot. With position 12 the old id would be 60012, and the load
    // should turn it into kParamIdsPerSlot + 12.
    const int32_t index = static_cast<int32_t>(cutoff - kParamIdsPerSlot);
    const int32_t legacy = 60000 + index;
    // The old id goes straight into the row, so the saved text contains the number exactly as an
    // old state would.
    a->PerformEdit(kOriginInternal, IdOf(*a, "Macro6_Mapped1"), ParamValue(&legacy, 4));
    Quarvin::JuceQuarvinLib::PresetData saved;
    Quarvin::JuceQuarvinLib::ReadPresetDataFromString(StateOf(*a), saved);
    // If the row were absent from the saved state, the cases expecting no move would pass without
    // testing anything.
    ASSERT_EQ(saved.mStringValues.count("Macro6_Mapped1"), 1u);

    struct Case
    {
        int32_t mode;
        const char* versionLast;
        bool moved;
    };
    // In mode 1 an empty version counts as old, 5.1.9 is still translated and 5.2.0 no longer is.
    // The mode 0 case has an empty version too and stays as it is, so the version alone does not
    // decide.
    for (const Case& old : {Case{1, "", true}, Case{1, "5.1.9", true}, Case{1, "5.2.0", false}, Case{0, "", false}})
    {
        // Each case starts from a fresh copy, so the mode and version of one do not carry over to
        // the next.
        Quarvin::JuceQuarvinLib::PresetData state = saved;
        state.mId.mMode = old.mode;
        state.mId.mHostVersionLast = old.versionLast;
        ControllerPtr b = MakeController();
        ASSERT_EQ(SetStateFrom(*b, Quarvin::JuceQuarvinLib::WritePresetDataToString(state)), Steinberg::kResultOk);
        const std::string what = std::to_string(old.mode) + " '" + old.versionLast + "'";
        if (!old.moved)
        {
            // The exact content is left open here; what matters is that the id was not turned into
            // the cutoff's.
            EXPECT_NE(HolderOf(*b, "Macro6_Mapped1"), static_cast<int32_t>(cutoff)) << what;
            continue;
        }
        EXPECT_EQ(HolderOf(*b, "Macro6_Mapped1"), static_cast<int32_t>(cutoff)) << what;
        // The macro drives part 1's cutoff.
        MoveMacro(*b, "Macro6", 0.f);
        const float low = b->GetParamInterface(cutoff)->GetValue().GetFloat();
        MoveMacro(*b, "Macro6", 1.f);
        // Comparing the two ends of the macro's travel shows that the translated id really drives
        // the parameter, without relying on its range.
        EXPECT_GT(b->GetParamInterface(cutoff)->GetValue().GetFloat(), low) << what;
    }
}

// A part chosen in a preset made from a single one resets the main slot's
// macros (their default names come back), unless the destination selector
// chose the part; a preset loaded afresh forgets the selector's choice.
TEST(MacroSlots, APartChosenInAPresetMadeFromASingleOneResetsTheMacros)
{
    // The name of the first macro serves as the marker: it is set to "Mine", and whether it
    // survives tells if the macros were reset.
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ParamMappingMgr& mgr = c->GetParamMappingMgr();
    ASSERT_FALSE(mgr.GetSlotMappings(0).mMacroNameParamIds.empty());
    const int32_t nameId = mgr.GetSlotMappings(0).mMacroNameParamIds[0];
    ASSERT_NE(nameId, -1);
    // Reads the value afresh on each call, as the parameter may be rewritten between calls. A
    // value that is not data reads as an empty name.
    const auto name = [&] {
        const ParamValue& value = c->GetParamInterface(static_cast<uint32_t>(nameId))->GetValue();
        return value.IsData() ? std::string(reinterpret_cast<const char*>(value.GetData()), value.GetSize())
                              : std::string();
    };
    // The ASSERT inside returns from the lambda alone, so a failure is recorded but the test
    // carries on after the call.
    const auto rename = [&] {
        c->PerformEdit(kOriginInternal, static_cast<uint32_t>(nameId), ParamValue("Mine", 4));
        ASSERT_EQ(name(), "Mine");
    };
    // The controller has to hold a single preset of the host instrument first, since the
    // conversion tested here starts from one.
    Quarvin::JuceQuarvinLib::PresetData host = HostSingleState(*c);
    ASSERT_EQ(SetStateFrom(*c, Quarvin::JuceQuarvinLib::WritePresetDataToString(host)), Steinberg::kResultOk);
    // This is a reference into the preset manager's state, not a copy. The same variable therefore
    // shows the conversion after the edit below.
    const auto& id = c->GetPresetManager()->GetState().mPresetData.mId;
    ASSERT_EQ(id.mInstrumentId, Quarvin::JuceQuarvinLib::kHostInstrumentId);
    ASSERT_EQ(id.mMode, 0);
    ASSERT_FALSE(id.mConvertedToMulti);
    // A knob's edit of the main slot makes the single preset one of two parts.
    c->PerformEdit(kFirstSourceId, IdOf(*c, "Arp Gate"), ParamValue(0.37f));
    // The single edit has both set the conversion flag and changed the mode from 0 to 1, which is
    // the condition for a chosen part to reset the macros.
    ASSERT_TRUE(id.mConvertedToMulti);
    ASSERT_EQ(id.mMode, 1);
    rename();

    // With the selector flag set, choosing the part must leave the name alone. The flag must also
    // still be set afterwards, so it has to be cleared by hand for the second attempt.
    mgr.SetSelectedFromParamSelector(true);
    c->SelectPart(1);
    EXPECT_EQ(name(), "Mine") << "chosen by the selector";
    EXPECT_TRUE(mgr.IsSelectedFromParamSelector());

    mgr.SetSelectedFromParamSelector(false);
    c->SelectPart(1);
    // The same call now resets the macros. The check is that the marker is gone, whatever the
    // default name is.
    EXPECT_NE(name(), "Mine");

    // The flag is set again and the controller's own state loaded back, so the flag being cleared
    // can be put down to the load itself.
    mgr.SetSelectedFromParamSelector(true);
    ASSERT_EQ(SetStateFrom(*c, StateOf(*c)), Steinberg::kResultOk);
    EXPECT_FALSE(mgr.IsSelectedFromParamSelector());
}

// A main macro belongs to no part: on a multi preset that lists its parts,
// its edit marks the whole preset, where a part's level marks that part.
TEST(MacroSlots, AMainMacroMarksTheWholeMultiAndAPartsLevelItsPart)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    Quarvin::JuceQuarvinLib::PresetData state = HostSingleState(*c);
    // Mode 1 and the two children make this a multi that lists its parts. The children's names
    // matter, as an edit of a part's level is reported under one of them.
    state.mId.mMode = 1;
    for (uint32_t slot = 1; slot <= 2; ++slot)
    {
        state.mChildren.emplace_back();
        state.mChildren.back().mName = "Part sound " + std::to_string(slot);
        state.mChildren.back().mInstrumentId = c->GetSlot(slot).mInstrumentId;
    }
    ASSERT_EQ(SetStateFrom(*c, Quarvin::JuceQuarvinLib::WritePresetDataToString(state)), Steinberg::kResultOk);
    using Quarvin::JuceQuarvinLib::IPresetManager;
    using Quarvin::JuceQuarvinLib::PresetDataId;
    // Turns each notice into one line of text: the preset's name, the slot and the part. Whole
    // lines can then be compared.
    struct Told : IPresetManager::IListener
    {
        void OnPresetManagerChanged() override {}
        void OnCurrentPresetChanged() override {}
        void OnPresetModified(const PresetDataId& id, int32_t slot, int32_t part) override
        {
            marks.push_back(id.mName + " " + std::to_string(slot) + " " + std::to_string(part));
        }
        std::vector<std::string> marks;
    } told;
    // The notices reach listeners at once on the message thread.
    const bool ownManager = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    // Notices sent on the message thread arrive during the edit itself, which is what lets marksOf
    // read them right after it. Whether a manager existed before was noted first, so that one
    // created here can be removed again.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    IPresetManager& presets = *c->GetPresetManager();
    presets.AddListener(&told);
    // Part -1 means the preset as a whole, in contrast to the part number expected for the level
    // below.
    const std::string whole = presets.GetState().mPresetData.mId.mName + " 0 -1";
    // The list is cleared before the edit and returned as a copy, so each result holds the notices
    // of one edit.
    const auto marksOf = [&](const std::function<void()>& edit) {
        told.marks.clear();
        edit();
        return told.marks;
    };
    // The comparison is with a list of one entry, so a second notice for the same move, or one for
    // a part, would fail.
    for (const char* macro : {"Macro1", "Macro2"})
        EXPECT_EQ(marksOf([&] { MoveMacro(*c, macro, 0.4f); }), std::vector<std::string>{whole}) << macro;
    const auto level =
        marksOf([&] { c->PerformEdit(kFirstSourceId, IdOf(*c, "part2_level"), ParamValue(0.3f)); });
    // The listener is a local object, so it is removed before it goes out of scope. Both this and
    // the manager's removal come ahead of the ASSERT below, which could otherwise leave the test
    // with them undone.
    presets.RemoveListener(&told);
    if (ownManager)
        juce::MessageManager::deleteInstance();
    ASSERT_FALSE(level.empty());
    // The second part's level is reported under the second child's name, with slot 0 and part
    // index 1, as parts count from 0 here.
    EXPECT_EQ(level.front(), "Part sound 2 0 1");
}

// A part's default macros are those of the instrument the state names for
// it; a state that lists no parts (as the host writes them) keeps each
// part's own instrument, and says so, instead of falling to instrument 0.
TEST(MacroSlots, APartTheStateDoesNotListKeepsItsOwnInstrumentsMacros)
{
    // The same state is loaded twice, first without children and then with both, and the macro
    // names must be the same after each.
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    Quarvin::JuceQuarvinLib::PresetData state = HostSingleState(*c);
    ASSERT_TRUE(state.mChildren.empty());
    const ParamMappingMgr& mgr = c->GetParamMappingMgr();
    // The pair holds copies of the two name lists, so the lists taken before a load stay as they
    // were when the tables change.
    const auto names = [&] {
        return std::make_pair(mgr.GetSlotMappings(0).mMacroNames, mgr.GetSlotMappings(1).mMacroNames);
    };
    const auto before = names();
    ASSERT_EQ(before.first.at(2), "Level");
    {
        // The message is logged at info level, so the capture asks for that level. The braces end
        // this capture before the second load starts its own.
        ErrorLogCapture log({"preset"}, "info");
        ASSERT_EQ(SetStateFrom(*c, Quarvin::JuceQuarvinLib::WritePresetDataToString(state)), Steinberg::kResultOk);
        EXPECT_TRUE(log.Logged("Cannot get instrument on slot 1 - only 0 slots availables")) << log.Text();
        EXPECT_EQ(names(), before);
    }
    // Now the state names each part's instrument. The names must come out the same as before, this
    // time without the message.
    for (uint32_t slot = 1; slot <= 2; ++slot)
    {
        state.mChildren.emplace_back();
        state.mChildren.back().mInstrumentId = c->GetSlot(slot).mInstrumentId;
    }
    ErrorLogCapture log({"preset"}, "info");
    ASSERT_EQ(SetStateFrom(*c, Quarvin::JuceQuarvinLib::WritePresetDataToString(state)), Steinberg::kResultOk);
    EXPECT_FALSE(log.Logged("Cannot get instrument")) << log.Text();
    EXPECT_EQ(names(), before);
}

// A mapping file that breaks after its first family leaves that family
// without a macro index, so every load of the default macros fails on it.
TEST(MacroState, AStateWhoseMappingsFailLeavesThePluginPlaying)
{
    // The file is broken on purpose, and the test follows what that does to loading a state and to
    // the sound that comes after.
    if (!EngineBuilt())
        GTEST_SKIP() << "engine library not built";
    // The second constructor is used because a param family stands directly under the root node,
    // outside the set of default macros.
    const MappingFile file(R"(<param name="Macro1_Mapped" dest_slot="any"><slot id="0"><dest name="master_volume"/>
                              </slot></param><block name="Broken" nbblock="many"/>)",
                           true);
    MacroRig rig;
    ScopedMessageThreadAccess access;
    const std::string state = StateOf(*rig.c);
    ErrorLogCapture log({"state"});
    // The load still reports success to the host. The failure shows in the log line checked next.
    ASSERT_EQ(SetStateFrom(*rig.c, state), Steinberg::kResultOk);
    EXPECT_TRUE(log.Logged("State not fully applied")) << log.Text();
    double energy = 0.;
    // The energy of eight blocks is added up, so a sound that starts a little late still counts.
    for (int block = 0; block < 8; ++block)
        energy += rig.Block();
    EXPECT_GT(energy, 0.) << "the slots were left loading";
}

// Selecting a parameter writes what it drives to the log, and nothing to
// the host's output.
TEST(MappingDump, SelectingAParameterLogsItsMapping)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    ErrorLogCapture log({"mapping"}, "debug");
    // Clears the log, selects the parameter and returns what was logged for that selection alone.
    // The standard output is captured around the call because anything printed there would land in
    // the host's output.
    const auto logged = [&](const std::string& name) {
        log.Clear();
        testing::internal::CaptureStdout();
        c->SetLastSelectedParameterId(static_cast<int32_t>(IdOf(*c, name)), false, false);
        // Reading the captured text also ends the capture, which must happen before the next call
        // starts another.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << name;
        return log.Text();
    };
    EXPECT_NE(logged("master_volume").find("ParamName: master_volume mappable : 0"), std::string::npos);
    // A macro is a source, with rows rather than one destination of its own.
    const std::string macro = logged("Macro4");
    // The volume is a destination and reports 0, while the macro is a source and reports 1. The
    // macro's text must not contain a "Mapped:" entry.
    EXPECT_NE(macro.find("ParamName: Macro4 mappable : 1"), std::string::npos) << macro;
    EXPECT_EQ(macro.find("Mapped:"), std::string::npos) << macro;
}

// Also while a hardware select button is held: that stops the forwarding to
// the parts, not the macros.
class MacroAutomation : public ::testing::TestWithParam<bool>
{
};

// Runs once with no button held and once with part 1's select button held. Macro3 is moved through
// the host's parameter changes, so the audio processing has to apply it.
TEST_P(MacroAutomation, AHostMovedMacroChangesTheSound)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "engine library not built";
    MacroRig rig;
    ScopedMessageThreadAccess access;
    const uint32_t macro = IdOf(*rig.c, "Macro3");
    if (GetParam())
    {
        // Part 1's button: the main one would keep the note from the parts.
        const int32_t select = rig.c->GetSpecialParamId(0, kRoleControllerTabSelect1);
        ASSERT_NE(select, -1);
        // The special id is that of the main select button and the next one is part 1's, hence the
        // + 1. The line after confirms that the controller really regards a slot as selected.
        rig.c->PerformEdit(kOriginExternal, static_cast<uint32_t>(select) + 1, ParamValue(1.f));
        ASSERT_TRUE(rig.c->IsHardwareSlotSelected());
    }
    // The parts' levels follow the macro inside the block that moved it.
    const auto settle = [&](float value) {
        // The value is overwritten in each pass, so the result is the energy of the twelfth block.
        // By then the level has had time to settle.
        double energy = 0.;
        for (int block = 0; block < 12; ++block)
        {
            // The change is sent again for each block at offset 0, so it applies from the block's
            // first sample.
            rig.changes.Add(macro, 0, value);
            energy = rig.Block();
        }
        return energy;
    };
    // This first run is discarded. It lets the note get going, so that the loud and the quiet
    // measurement both start from a sounding note.
    settle(1.f);
    const double loud = settle(1.f);
    const double quiet = settle(0.f);
    // Without a sounding note the comparison below would mean nothing.
    ASSERT_GT(loud, 1e-6);
    // Levels 1.0 and 0.2 apart in amplitude: the energy falls well below half.
    EXPECT_LT(quiet, loud * 0.5);
}

// Names the two runs after the button's state, so a failure shows which of them broke.
INSTANTIATE_TEST_SUITE_P(SelectButtons, MacroAutomation, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Held" : "Free"; });

// While the main select button of a hardware controller is held its keys
// reach no part; released, they play again.
TEST(SelectButtons, TheHeldMainSelectKeepsTheKeysFromTheParts)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "engine library not built";
    MacroRig rig;
    ScopedMessageThreadAccess access;
    const int32_t select = rig.c->GetSpecialParamId(0, kRoleControllerTabSelect1);
    ASSERT_NE(select, -1);
    // Measures eight blocks, then ends the note and runs forty more without counting them, so its
    // tail does not leak into the next measurement.
    const auto play = [&] {
        double energy = 0.;
        for (int block = 0; block < 8; ++block)
            energy += rig.Block();
        Steinberg::Vst::Event off{};
        off.type = Steinberg::Vst::Event::kNoteOffEvent;
        off.noteOff.pitch = 57;
        // An id of -1 means the note has none, so the note-off has to match the sounding note by
        // its pitch of 57. The note-on below uses the same pitch and id.
        off.noteOff.noteId = -1;
        rig.events.addEvent(off);
        for (int block = 0; block < 40; ++block)
            rig.Block();
        return energy;
    };
    rig.c->PerformEdit(kOriginExternal, static_cast<uint32_t>(select), ParamValue(1.f));
    // Exact silence is expected: any note that reached a part would give an energy above zero.
    EXPECT_EQ(play(), 0.) << "the held note (the rig's first block) reached a part";
    rig.c->PerformEdit(kOriginExternal, static_cast<uint32_t>(select), ParamValue(0.f));
    Steinberg::Vst::Event on{};
    on.type = Steinberg::Vst::Event::kNoteOnEvent;
    on.noteOn.pitch = 57;
    on.noteOn.velocity = 1.f;
    on.noteOn.noteId = -1;
    // The first call to play has already ended the rig's own note, so a new one is needed to hear
    // whether the keys get through again.
    rig.events.addEvent(on);
    EXPECT_GT(play(), 1e-6);
}

TEST(MacroAssignment, ATouchedParameterJoinsTheEditedMacroWhileAssigning)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    // This parameter switches the assign mode. Setting it through an ordinary edit, as the
    // interface would, has to reach the mapping manager, which the check after the edit confirms.
    const uint32_t mode = IdOf(*c, "MapAssignModeOn");
    c->GetParamMappingMgr().SelectEditedMacro(5);
    c->PerformEdit(static_cast<ParamChangeOrigin>(kFirstSourceId), mode, ParamValue(1.f));
    ASSERT_TRUE(c->GetParamMappingMgr().IsMappingInProgress());
    const uint32_t mix = IdOf(*c, "Mix Mode");
    // Selecting a parameter stands in for the user touching its control; no value is changed.
    c->SetLastSelectedParameterId(static_cast<int32_t>(mix), false, false);
    EXPECT_EQ(HolderOf(*c, "Macro6_Mapped1"), static_cast<int32_t>(mix));
    // Touching it again finds it assigned and adds nothing.
    c->SetLastSelectedParameterId(static_cast<int32_t>(mix), false, false);
    EXPECT_EQ(HolderOf(*c, "Macro6_Mapped2"), -1);

    // With the mode off again, touching another parameter must not add a second row to the macro.
    c->PerformEdit(static_cast<ParamChangeOrigin>(kFirstSourceId), mode, ParamValue(0.f));
    c->SetLastSelectedParameterId(static_cast<int32_t>(IdOf(*c, "Keep Master")), false, false);
    EXPECT_EQ(HolderOf(*c, "Macro6_Mapped2"), -1);
}

TEST(MacroAssignment, ToTheCurrentMappedParamWithoutOneOnlySelectsTheDestination)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    ParamMappingMgr& mgr = c->GetParamMappingMgr();
    // Establishes the starting point: no mapped parameter is current, so the assignment below has
    // nothing to attach the destination to.
    ASSERT_EQ(mgr.SetCurrentMappedParam(-1), -1);
    const uint32_t volume = IdOf(*c, "master_volume");
    // The list of parameters driving the volume is taken before the call, so any link added or
    // lost shows up as a difference.
    const auto drivers = mgr.GetMappedParamsForDestination(volume);
    mgr.AssignToCurrentMappedParam(static_cast<int32_t>(volume));
    EXPECT_EQ(mgr.GetMappedParamsForDestination(volume), drivers);
    EXPECT_EQ(HolderOf(*c, "Macro4_Mapped1"), static_cast<int32_t>(volume));
    // The selected destination is stored as a float parameter. A float represents whole numbers
    // exactly up to 16777216, so the id is converted the same way for the comparison.
    EXPECT_EQ(ValueOf(*c, "CurrentMapAssignTargetParamId"), static_cast<float>(volume));
}

// ---- Macro panel

namespace
{

// Records what the manager asks of the panel: the last label, binding and
// button state per index.
struct RecordingPanel : IMacroPanel
{
    bool IsOpen() const override { return open; }
    bool IsShowing() const override { return showing; }
    // Four rows and eight macros are the sizes this panel reports, and the tests below expect one
    // knob and one button call for each of the eight.
    size_t GetRowCount() const override { return 4; }
    size_t GetMacroCount() const override { return 8; }
    void BindRow(size_t row, int32_t, int32_t, int32_t sourceId, const SMappingEnvelope&) override
    {
        rowSources[row] = sourceId;
    }
    void SetRowLabel(size_t row, const std::string& text, bool) override { labels[row] = text; }
    // A closed label gets a text of its own, so the tests can tell it from a label that was set to
    // empty.
    void CloseRowLabel(size_t row) override { labels[row] = "<closed>"; }
    void BindMacro(size_t macro, int32_t knobId, int32_t) override { knobs[macro] = knobId; }
    void EnableMacroButtons(size_t macro, bool enabled) override { buttons[macro] = enabled; }
    void RepaintMappingMode() override { ++repaints; }
    bool Touched() const { return !labels.empty() || !buttons.empty() || !knobs.empty() || repaints > 0; }
    // Drops what has been recorded so far, so that a test can look at the calls made by its next
    // step alone. The open and showing flags are kept.
    void Forget()
    {
        labels.clear();
        rowSources.clear();
        knobs.clear();
        buttons.clear();
        repaints = 0;
    }

    bool open = true;
    bool showing = true;
    std::map<size_t, std::string> labels;
    std::map<size_t, int32_t> rowSources;
    std::map<size_t, int32_t> knobs;
    std::map<size_t, bool> buttons;
    int repaints = 0;
};

// Each test gets a fresh controller with the panel attached. The order of the members matters: mgr
// refers into the controller, so c has to be declared before it.
class MacroPanel : public testing::Test
{
protected:
    void SetUp() override { mgr.SetMacroPanel(&panel); }
    // The panel is declared last and so is destroyed first. Detaching it here keeps the manager
    // from holding a pointer to it while the controller is taken down.
    void TearDown() override { mgr.SetMacroPanel(nullptr); }
    void SetMidiAssign(float value)
    {
        // The MIDI assign parameter is found through its reserved entry, not by name. The result
        // is optional and is tested before it is used.
        const auto assign = c->GetReservedInternalParamIdEntry(kReservedMidiAssign, 0);
        ASSERT_TRUE(assign.has_value());
        c->PerformEdit(static_cast<ParamChangeOrigin>(kFirstSourceId), *assign, ParamValue(value));
    }

    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    ParamMappingMgr& mgr = c->GetParamMappingMgr();
    RecordingPanel panel;
};

} // namespace

TEST_F(MacroPanel, ShowsTheEditedMacrosDestinations)
{
    mgr.SelectEditedMacro(2); // "Level": both part levels
    const int32_t macro = static_cast<int32_t>(IdOf(*c, "Macro3"));
    // The labels are compared with the manager's own display names, so the test does not depend on
    // how those are worded.
    EXPECT_EQ(panel.labels[0], mgr.GetMappedParamDisplayName(static_cast<int32_t>(IdOf(*c, "part1_level")), false));
    EXPECT_EQ(panel.labels[1], mgr.GetMappedParamDisplayName(static_cast<int32_t>(IdOf(*c, "part2_level")), false));
    EXPECT_FALSE(panel.labels[0].empty());
    EXPECT_EQ(panel.labels[2], "");
    // The row must be bound to the macro as its source, which ties it to the macro being edited
    // and not to the destination.
    EXPECT_EQ(panel.rowSources[0], macro);
    ASSERT_EQ(panel.knobs.size(), 8u);
    EXPECT_EQ(panel.knobs[7], static_cast<int32_t>(IdOf(*c, "Macro8")));
    EXPECT_TRUE(panel.buttons[2]);

    // A macro without destinations: empty labels, its buttons off.
    mgr.SelectEditedMacro(4);
    EXPECT_EQ(panel.labels[0], "");
    // The first row's label alone would not tell an empty macro from one that was not shown, so
    // the buttons are checked as well.
    EXPECT_FALSE(panel.buttons[4]);

    // An assignment shows up at once.
    mgr.SetMappedParameterModel(IdOf(*c, "Macro5"), static_cast<int32_t>(IdOf(*c, "ModSlot3_Amount")), 0);
    EXPECT_EQ(panel.labels[0],
              mgr.GetMappedParamDisplayName(static_cast<int32_t>(IdOf(*c, "ModSlot3_Amount")), false));
    // The same buttons were off a moment ago. They must follow the assignment without the macro
    // being selected again.
    EXPECT_TRUE(panel.buttons[4]);
}

TEST_F(MacroPanel, MidiAssignEnablesEveryMacrosButtons)
{
    mgr.SelectEditedMacro(4);
    // The panel is still open but not visible. The button states have to be sent all the same, or
    // they would be out of date when it is shown.
    panel.showing = false;
    panel.Forget();
    SetMidiAssign(1.f);
    ASSERT_EQ(panel.buttons.size(), 8u);
    for (const auto& [macro, enabled] : panel.buttons)
        EXPECT_TRUE(enabled) << macro;
    EXPECT_GE(panel.repaints, 1) << "the assign mode ends";

    // Off, after a slot reload: only the macros that drive something.
    SetMidiAssign(0.f);
    // Forgetting after the mode is switched off means that the states checked below come from the
    // slot reload.
    panel.Forget();
    mgr.SelectSlot(0);
    ASSERT_EQ(panel.buttons.size(), 8u);
    // Macro1 drives "Arp Gate" by default and Macro5 has no destination, so one must be on and the
    // other off.
    EXPECT_TRUE(panel.buttons[0]);
    EXPECT_FALSE(panel.buttons[4]);
}

TEST_F(MacroPanel, AClosedPanelIsLeftAlone)
{
    panel.open = false;
    mgr.SelectEditedMacro(2);
    SetMidiAssign(1.f);
    mgr.SetMappingInProgress(true);
    // Nothing was forgotten beforehand, so this also requires that attaching the panel in SetUp
    // made none of the recorded calls.
    EXPECT_FALSE(panel.Touched());
    panel.open = true;
    mgr.SetMappingInProgress(false);
    // Exactly one repaint: the mode was switched on while the panel was closed, which must not be
    // made up for later.
    EXPECT_EQ(panel.repaints, 1);
}


namespace
{
// Labels each list, so that two dumps differ in a readable place and lists of different length
// cannot be mistaken for one another.
std::string Ids(const char* what, const std::vector<int32_t>& ids)
{
    std::string text = std::string(" ") + what + ":";
    for (const int32_t id : ids)
        text += " " + std::to_string(id);
    return text;
}

// What an instance starts with, as text: its slots' mapping tables and
// macros, every parameter's value, the host's view of its parameters and
// its state.
std::string StartOf(BaseController& c)
{
    // The whole dump is built as one string, and the tests compare these strings for equality.
    // Anything added here must come out the same for two instances that start alike.
    ScopedMessageThreadAccess access;
    std::ostringstream out;
    const ParamMappingMgr& mgr = c.GetParamMappingMgr();
    for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
    {
        const SSlotMappings& record = mgr.GetSlotMappings(slot);
        out << "slot " << slot << " instrument " << record.mInstrument << Ids("macros", record.mMacroParamIds)
            << Ids("names", record.mMacroNameParamIds) << "\n";
        for (const std::string& name : record.mMacroNames)
            out << " macro name " << name << "\n";
        for (const auto& [name, group] : record.mGroups)
        {
            out << " group " << name << Ids("holders", group.mMappingParamIds) << Ids("sources", group.mSourceIds)
                << Ids("amounts", group.mAmountIds) << Ids("bases", group.mBaseValueIds)
                << Ids("totals", group.mTotalValueIds) << Ids("mins", group.mMinValueIds)
                << Ids("maxs", group.mMaxValueIds) << " steps " << group.mEnvelopeSteps << "\n";
            for (const SMappingEnvelope& e : group.mEnvelopes)
                out << "  envelope " << e.mSelectorId << Ids("x", e.mXIds) << Ids("y", e.mYIds) << " " << e.mFilled
                    << "/" << e.mSteps << "\n";
            for (const std::string& unlisted : group.mUnlistedDestinationNames)
                out << "  unlisted " << unlisted << "\n";
        }
        // A slot without a descriptor table has no parameters to list; its mapping tables have
        // been written by now.
        if (c.GetParamDescProxy().FindTable(slot) == nullptr)
            continue;
        // The host-visible and the internal parameters are separate ranges, and both are listed.
        // The end id is one past the last.
        for (const ParamDescRange& range :
             {c.GetParamDescProxy().GetVstParamRange(slot), c.GetParamDescProxy().GetInternalParamRange(slot)})
            for (uint32_t id = range.mFirstId; id < range.mEndId; ++id)
                // A feedback stream's value is where its own instance's buffer lives.
                if (BaseParameter* p = c.GetParamInterface(id); p && !c.GetParamDescProxy().GetDescriptor(id).mIsStream)
                {
                    // Floats are written in hexadecimal form, which keeps their exact bits, so a
                    // difference in the last digit shows up. Other values are written with their
                    // size first, followed by the raw bytes.
                    const ParamValue& value = p->GetValue();
                    out << " param " << id << " " << c.GetParamDescProxy().GetDescriptor(id).mName << " = ";
                    if (value.IsFloat())
                        out << std::hexfloat << value.GetFloat() << std::defaultfloat;
                    else
                        out << value.GetSize() << " bytes "
                            << std::string(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
                    out << "\n";
                }
    }
    for (const auto& [id, base] : mgr.GetBaseValues())
        out << "base " << id << " " << std::hexfloat << base << std::defaultfloat << "\n";
    // The values are read once more through the host's interface, as the host could be told
    // something different from what the parameters hold.
    for (int32 i = 0; i < c.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        EXPECT_EQ(c.getParameterInfo(i, info), kResultOk);
        out << "host " << info.id << " " << std::hexfloat << c.getParamNormalized(info.id) << std::defaultfloat
            << "\n";
    }
    out << "state " << StateOf(c);
    return out.str();
}
} // namespace

// Later instances copy the first one's mapping tables: each starts exactly as
// one that worked everything out itself, and a mapping file rewritten
// between two instances is the next one's.
TEST(MacroInstances, StartAsAnInstanceThatWorkedItAllOutAndFollowARewrittenFile)
{
    // Earlier tests in this process may already have left tables to copy from. Forgetting them
    // makes the first instance work everything out itself and gives the reference text.
    ParamMappingMgr::ForgetSlotPrototypes();
    ControllerPtr first = MakeController();
    const std::string worked = StartOf(*first);
    ControllerPtr copied = MakeController();
    EXPECT_EQ(StartOf(*copied), worked);
    ParamMappingMgr::ForgetSlotPrototypes();
    // Forgetting again gives a third instance built from scratch, which shows that working it out
    // is repeatable and not just that copying is faithful.
    EXPECT_EQ(StartOf(*MakeController()), worked);
    // Guards the comparisons above: if the dump contained no mapping groups, equal texts would
    // prove little.
    ASSERT_NE(worked.find("group __Mapped__"), std::string::npos);
    ASSERT_NE(worked.find("group Macro1_Mapped"), std::string::npos);

    // Without the mapped control's family its rows keep no amounts.
    std::string text;
    {
        std::ifstream in(TestRoot() / "resources" / "mapping.pref.xml");
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    const std::string family = "<param name=\"__Mapped__\"";
    ASSERT_NE(text.find(family), std::string::npos);
    // The 10 is the length of the opening root tag. The root node is stripped at both ends because
    // MappingFile writes its own around the text it is given.
    std::string body = text.substr(text.find("<rootnode>") + 10);
    body = body.substr(0, body.rfind("</rootnode>"));
    // Renaming the family hides it from the lookup while the rest of the file stays as it was, so
    // the difference comes from this one change.
    body.replace(body.find(family), family.size(), "<param name=\"__Unused__\"");
    const MappingFile rewritten(body, true);
    // The stored tables are deliberately not forgotten here. The new instance has to notice by
    // itself that the file has changed.
    const std::string followed = StartOf(*MakeController());
    // Cuts out the first line of the __Mapped__ group, up to its line end, or returns an empty
    // text when there is no such group.
    const auto mappedRows = [](const std::string& start) {
        const size_t at = start.find(" group __Mapped__");
        return at == std::string::npos ? std::string() : start.substr(at, start.find('\n', at) - at);
    };
    EXPECT_NE(mappedRows(followed), mappedRows(worked));
    // The second instance after the rewrite may copy from the one before it, and the last one
    // works it out afresh. Both must match, so the copied tables are those of the new file.
    EXPECT_EQ(StartOf(*MakeController()), followed);
    ParamMappingMgr::ForgetSlotPrototypes();
    EXPECT_EQ(StartOf(*MakeController()), followed);
}

} // namespace ParamMappingMgrTestsLocal
