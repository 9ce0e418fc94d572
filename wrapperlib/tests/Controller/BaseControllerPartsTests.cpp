// The parts around their instruments: loading a part's content, the stream
// parameters, the reserved controllers a part answers to, and the part
// interface hooks seen through a recording editor.

#include "ControllerFixture.h"

#include "CException.h"
#include "Params/ParameterDescriptors.h"
#include "Params/Preferences.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "Interfaces/SpinLockedFloatBuffer.h"
#include "VST3/ControllerTables.h"
#include "VST3/PresetManager.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace BaseControllerPartsTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using Quarvin::CException;
using Quarvin::Resources;

namespace
{

// Records what the controller asks of its interface half.
class RecordingEditor : public IControllerEditor
{
public:
    Steinberg::IPlugView* CreateView() override { return nullptr; }
    bool LoadGuiDescription(bool) override { return true; }
    bool RebuildGui() override { return false; }
    void OnViewDestroyed() override {}
    // The attempt is recorded before the result is returned, so a test with buildSucceeds false
    // still sees the "build" entry in its place in the sequence.
    bool BuildSlotGui(uint32_t slot, const std::string& name, bool) override
    {
        calls.push_back("build " + std::to_string(slot) + " " + name);
        return buildSucceeds;
    }
    void UnloadSlotGui(uint32_t slot) override { calls.push_back("unload " + std::to_string(slot)); }
    bool HasRootView() const override { return hasRoot; }
    // With builtPart at its default of 0, parts 1 and 2 report no interface, even after a
    // successful BuildSlotGui; a test that needs one sets builtPart itself.
    bool HasSlotGui(uint32_t slot) const override { return slot == builtPart; }
    void RaiseSlotEdited(int32_t part) override { calls.push_back("CurrentSlotEdited " + std::to_string(part)); }
    void ShowInstrumentSplash(const std::string& name) override { calls.push_back("CurrentGuiVariation " + name); }
    void RaiseSlotLoaded() override { calls.push_back("SlotLoaded"); }
    void RaiseGuiBuildInvalid() override { calls.push_back("CurrentGuiBuildInvalid"); }
    void OpenAbout() override { calls.push_back("about"); }
    // The call is counted whether or not a warning could be shown. The result follows hasRoot, so
    // the controller can tell a shown warning from one that had no interface to appear in.
    bool ShowSampleRateWarning() override
    {
        ++warnings;
        return hasRoot;
    }

    // Calls are kept in the order they arrive and several tests compare the whole list, so the
    // order and exact text of these strings matter. An empty name leaves a trailing space, as in
    // "CurrentGuiVariation ".
    std::vector<std::string> calls;
    bool hasRoot = true;
    bool buildSucceeds = true;
    uint32_t builtPart = 0;
    int warnings = 0;
};

// The using declarations make these two base members public, so that the tests can install their
// editor and reach the timer.
class PartsController : public TestController
{
public:
    using BaseController::mEditor;
    using BaseController::mPartChangeTimer;
};

// The controller is reference counted: the owning pointer gives back its reference with release()
// instead of deleting the object.
struct PartsDeleter
{
    void operator()(PartsController* c) const
    {
        if (c != nullptr)
            c->release();
    }
};

class PartsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestRoot();
        c.reset(new PartsController());
        ASSERT_EQ(c->initialize(nullptr), kResultOk);
        // Slot 1 without an instrument name means that no part was loaded. The skip leaves SetUp
        // before the editor is installed, so editor stays null here, and a derived SetUp has to
        // check IsSkipped() before it goes on.
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        // The controller takes ownership and the fixture keeps a plain pointer for reading the
        // calls. That pointer is valid only as long as mEditor holds this object. The editor goes
        // in after initialize, so nothing from the start-up is in its list.
        auto owned = std::make_unique<RecordingEditor>();
        editor = owned.get();
        c->mEditor = std::move(owned);
    }
    // GoogleTest runs this after a skipped or failed SetUp too, hence the null check. The object
    // itself is released later, when the fixture's pointer is destroyed.
    void TearDown() override
    {
        if (c)
            c->terminate();
    }
    // The part change continues from a timer; the tests run its tick.
    void RunSplashTimer()
    {
        // A failed assertion here leaves only this helper; the calling test carries on and fails
        // on its own expectations.
        ASSERT_NE(c->mPartChangeTimer, nullptr);
        // The tick is called directly through the juce::Timer base, so the tests depend neither on
        // a running message loop nor on the timer's interval.
        static_cast<juce::Timer&>(*c->mPartChangeTimer).timerCallback();
    }
    // A file in a folder of its own, second in the resource list.
    static std::string WriteSecondFolderFile(const std::string& name, const std::string& text)
    {
        const auto folder = TestRoot() / "second";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name) << text;
        auto* resources = Resources::GetInstance();
        const std::string first = resources->GetResourcesFolder();
        // The order of these two calls matters: the new folder is added first and the previous one
        // again after it, which leaves the previous folder current and the new one behind it.
        resources->AddNewResourcesPath(folder.string() + "/");
        resources->AddNewResourcesPath(first);
        return first;
    }

    std::unique_ptr<PartsController, PartsDeleter> c;
    RecordingEditor* editor = nullptr;
};

TEST_F(PartsTest, ParseErrorPutsTheResourceFoldersBack)
{
    ScopedMessageThreadAccess access;
    // The text breaks off inside a tag, so parsing fails. The file exists only in the second
    // folder, so the load has to go past the current folder to find it, and the folder returned
    // here is what must be current again afterwards.
    const std::string first = WriteSecondFolderFile("Broken Part.xml", "<rootnode><vst><param name=");
    EXPECT_FALSE(c->LoadSlotContent(2, kOwnInstrumentId, "Broken Part"));
    EXPECT_EQ(Resources::GetInstance()->GetResourcesFolder(), first);
    // The part is left half emptied: the new name, the old parameters.
    EXPECT_EQ(c->GetSlot(2).mInstrumentName, "Broken Part");
    // The id passed to the failed load stays in the slot as well, so a false result does not mean
    // that the slot is unchanged.
    EXPECT_EQ(c->GetSlot(2).mInstrumentId, kOwnInstrumentId);
}

TEST_F(PartsTest, EmptiedPartHasNoTargetsAndReloadingRestoresThem)
{
    ScopedMessageThreadAccess access;
    const auto& proxy = c->GetParamDescProxy();
    uint32_t bend = 0;
    ASSERT_TRUE(proxy.FindParamId(2, "VST3_PitchBend", bend));
    // The part's own parameter wins, whatever a MIDI configuration says.
    EXPECT_EQ(c->GetReservedControllerTarget(2, 0), bend);

    const std::string name = c->GetSlot(2).mInstrumentName;
    // Id 0 with an empty name empties the part. The result is not checked; the expectations below
    // look at the slot's state instead.
    c->LoadSlotContent(2, 0, "");
    EXPECT_FALSE(c->GetReservedControllerTarget(2, 0));
    EXPECT_EQ(c->GetSlot(2).mInstrumentId, 0);
    // The entry is searched for anywhere in the list, so other calls made while emptying do not
    // matter to this test.
    EXPECT_NE(std::find(editor->calls.begin(), editor->calls.end(), "unload 2"), editor->calls.end());

    ASSERT_TRUE(c->LoadSlotContent(2, kOwnInstrumentId, name));
    // The id is looked up again because it comes from the descriptors of whatever the slot now
    // holds.
    ASSERT_TRUE(proxy.FindParamId(2, "VST3_PitchBend", bend));
    EXPECT_EQ(c->GetReservedControllerTarget(2, 0), bend);
    uint32_t mainBend = 0;
    ASSERT_TRUE(proxy.FindParamId(0, "VST3_PitchBend", mainBend));
    std::vector<int32_t> targets;
    c->GetForwardTargets(mainBend, targets);
    // Reloading must also bring the part back among the parameters that the main slot's pitch bend
    // is passed on to, not just restore its own target.
    EXPECT_NE(std::find(targets.begin(), targets.end(), static_cast<int32_t>(bend)), targets.end());
}

// The performance settings the main slot keeps: both parts' parameters of the
// same name follow every edit (values and data alike, whatever the edit's
// origin), and a part loaded again starts from the main slot's value.
TEST_F(PartsTest, SharedSettingsPassOnToBothPartsAndAReloadedPartStartsFromThem)
{
    ScopedMessageThreadAccess access;
    const auto& proxy = c->GetParamDescProxy();
    // A missing parameter is reported and gives a default ParamValue, so the comparison that
    // follows fails too instead of reading through null.
    const auto valueOf = [&](uint32_t slot, const char* name) {
        uint32_t id = 0;
        EXPECT_TRUE(proxy.FindParamId(slot, name, id)) << slot << " " << name;
        BaseParameter* p = c->GetParamInterface(id);
        return p != nullptr ? p->GetValue() : ParamValue();
    };
    const auto edit = [&](ParamChangeOrigin origin, const char* name, const ParamValue& value) {
        uint32_t id = 0;
        ASSERT_TRUE(proxy.FindParamId(0, name, id)) << name;
        ASSERT_TRUE(c->PerformEdit(origin, id, value)) << name;
    };
    // A value of 16 raw bytes, not a float: the arpeggiator pattern covers the data side of the
    // passing on, the two float settings the other.
    const uint8_t pattern[16] = {1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    const ParamValue patternValue(pattern, sizeof(pattern));
    edit(kOriginExternal, "Arp Mode", ParamValue(0.5f));
    edit(kOriginState, "Transpose", ParamValue(0.75f));
    edit(kFirstSourceId, "Arp Pattern", patternValue);
    for (uint32_t part = 1; part <= 2; ++part)
    {
        EXPECT_EQ(valueOf(part, "Arp Mode"), ParamValue(0.5f)) << part;
        EXPECT_EQ(valueOf(part, "Transpose"), ParamValue(0.75f)) << part;
        EXPECT_EQ(valueOf(part, "Arp Pattern"), patternValue) << part;
    }

    const std::string name = c->GetSlot(2).mInstrumentName;
    // No edit is made between emptying and reloading, so the values found afterwards must have
    // been given to the part while it was loaded.
    c->LoadSlotContent(2, 0, "");
    ASSERT_TRUE(c->LoadSlotContent(2, kOwnInstrumentId, name));
    EXPECT_EQ(valueOf(2, "Arp Mode"), ParamValue(0.5f));
    EXPECT_EQ(valueOf(2, "Arp Pattern"), patternValue);
}

// Saving a slot's preferences reads that slot's parameters. Every slot has a
// "MIDI Channel", at a table index that differs from slot to slot; the main
// slot's parameter at a part's index is some other one.
class SlotPreferencesTest : public PartsTest, public ::testing::WithParamInterface<uint32_t>
{
protected:
    // Here the slots share one preferences file: later controllers must not
    // start with the channel set here.
    void TearDown() override
    {
        // The instance is terminated before its files are removed, since ending it can write
        // preferences again. The controller object still exists at this point, so its slots can be
        // asked for their paths.
        PartsTest::TearDown();
        // With an error code, remove does not throw. When several slots name the same file, the
        // first pass removes it and the later ones find nothing, which is fine.
        std::error_code ignored;
        for (uint32_t slot = 0; c && slot < kNbProcessorSlots; ++slot)
            if (const auto& prefs = c->GetSlot(slot).mPreferences)
                std::filesystem::remove(prefs->GetPath(), ignored);
    }
};

TEST_P(SlotPreferencesTest, SavedValueIsTheSlotsOwn)
{
    ScopedMessageThreadAccess access;
    const uint32_t slot = GetParam();
    // This is an index within the slot's own table. The controller's id for the parameter adds
    // slot * kParamIdsPerSlot, so index i of slot 2 is 2 * kParamIdsPerSlot + i.
    const auto tableId = c->GetParamDescProxy().GetParamIndex(slot, "MIDI Channel");
    ASSERT_TRUE(tableId);
    // A channel that the main slot's parameter at the same index does not hold.
    float value = 5.f / 16.f;
    // The bare index, without the slot's offset, names the main slot's parameter. If that one
    // already held 5/16, a save that read the wrong slot would pass unnoticed, so 9/16 is used
    // instead.
    if (BaseParameter* sameIndex = c->FindParameterQuiet(*tableId);
        sameIndex != nullptr && sameIndex->GetValue().IsFloat() && sameIndex->GetValue().GetFloat() == value)
        value = 9.f / 16.f;
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, slot * kParamIdsPerSlot + *tableId, ParamValue(value)));
    ASSERT_TRUE(c->SaveParamValueForSlot(slot));

    Preferences& prefs = *c->GetSlot(slot).mPreferences;
    // The file is read again, so the value checked below is what was stored on disk and not what
    // the object still had in memory.
    ASSERT_TRUE(prefs.Load());
    std::optional<float> saved;
    prefs.ForEachStoredValue(c->GetParamDescProxy().GetInstrumentParamDesc(slot),
                             [&](uint32_t id, const ParamValue& v) {
                                 // Stored values come back under the slot's table index, without
                                 // the offset that PerformEdit needed above.
                                 if (id == *tableId && v.IsFloat())
                                     saved = v.GetFloat();
                             });
    ASSERT_TRUE(saved);
    EXPECT_FLOAT_EQ(*saved, value);
}

INSTANTIATE_TEST_SUITE_P(Slots, SlotPreferencesTest, ::testing::Values(0u, 1u, 2u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return info.param == 0 ? std::string("Main") : "Part" + std::to_string(info.param);
                         });

class StreamsTest : public PartsTest
{
protected:
    void SetUp() override
    {
        PartsTest::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check the code
        // below would load into a slot of an instance that has no parts.
        if (IsSkipped())
            return;
        // Beside the part files it includes.
        std::ofstream(TestRoot() / "resources" / "Stream Test.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<rootnode version="1.1.0" instrument_version_generated="1.1.0">
  <processor instance="part2" libname="solvanex3engine" libpath="."/>
  <vst>
    <xmlfile_parameters filename="SolvaneX3_part.xml"/>
  </vst>
  <internal>
    <xmlfile_parameters filename="SolvaneX3_part_internal.xml"/>
    <param name="Scope A" transmittedtoprocessor="0" datasize="8" datainittype="float" datainitval="0" stream="0"/>
    <param name="Scope B" transmittedtoprocessor="0" datasize="8" datainittype="float" datainitval="0" stream="0"/>
    <param name="Scope C" transmittedtoprocessor="0" datasize="8" datainittype="float" datainitval="0" stream="2"/>
    <param name="Scope D" transmittedtoprocessor="0" datasize="8" datainittype="float" datainitval="0" stream="1"/>
  </internal>
</rootnode>
)";
        ScopedMessageThreadAccess access;
        // Another instrument in a part that held one; no engine: the test
        // gives the part its streams itself.
        ASSERT_TRUE(c->LoadSlotContent(2, 0, "Stream Test"));
        // Part 2 gets two streams, numbered 0 and 1. Of the parameters above, A and B name stream
        // 0 and D names stream 1, while C names stream 2, which does not exist.
        c->GetProcessDataManager()->SetFeedbackStreamCount(2, 2, 44100.f);
    }
    // A missing name is reported and then falls back to index 0, which belongs to some other
    // parameter: after that failure the rest of the test means nothing.
    uint32_t TableId(const std::string& name)
    {
        const auto index = c->GetParamDescProxy().GetParamIndex(2, name);
        EXPECT_TRUE(index) << name;
        return index.value_or(0);
    }
    // Marking is a separate step from loading: the descriptor list is told by hand which
    // parameters are bound to streams, so each test chooses its own set.
    void MarkStream(const std::string& name)
    {
        c->GetParamDescProxy().GetInstrumentParamDesc(2).AddStreamParamId(TableId(name));
    }
    BaseParameter& Param(const std::string& name) { return c->GetParameter(TableId(name) + 2 * kParamIdsPerSlot); }
};

TEST_F(StreamsTest, StreamParametersHoldTheirBufferAddress)
{
    ScopedMessageThreadAccess access;
    // Scope B names stream 0 as well, but it is left unmarked here, so it does not count as a
    // second parameter of that stream.
    MarkStream("Scope A");
    MarkStream("Scope C");
    // A copy, not a reference, since the binding that follows could change the parameter's value
    // in place.
    const ParamValue before = Param("Scope C").GetValue();
    c->BindSlotStreams(2);

    SpinLockedFloatBuffer* buffer = nullptr;
    ASSERT_TRUE(c->GetProcessDataManager()->GetFeedbackStream(2, 0, buffer));
    const ParamValue& bound = Param("Scope A").GetValue();
    // The value is eight raw bytes holding the buffer's address. The size is asserted first, so
    // that the copy below cannot read past the data.
    ASSERT_EQ(bound.GetSize(), sizeof(uint64_t));
    uint64_t address = 0;
    std::memcpy(&address, bound.GetData(), sizeof(address));
    EXPECT_EQ(address, reinterpret_cast<uintptr_t>(buffer));
    // Stream 2 is beyond the engine's two streams: unchanged.
    EXPECT_TRUE(Param("Scope C").GetValue() == before);
}

TEST_F(StreamsTest, StreamsBoundOffTheMessageThreadReachTheirParametersThere)
{
    SpinLockedFloatBuffer* buffers[2] = {};
    {
        // The access is held for the preparation only. Kept any longer, it would stop the message
        // thread from applying the new values that this test waits for.
        ScopedMessageThreadAccess access;
        MarkStream("Scope A");
        MarkStream("Scope D");
        ASSERT_TRUE(c->GetProcessDataManager()->GetFeedbackStream(2, 0, buffers[0]));
        ASSERT_TRUE(c->GetProcessDataManager()->GetFeedbackStream(2, 1, buffers[1]));
    }
    // As a host's setupProcessing does: from a thread not the message thread.
    std::thread([this] { c->BindSlotStreams(2); }).join();
    const auto addressOf = [this](const std::string& name) -> uint64_t {
        // Access is taken anew for each reading and given back on return, so between two polls the
        // message thread gets its chance to run.
        ScopedMessageThreadAccess access;
        const ParamValue& value = Param(name).GetValue();
        uint64_t address = 0;
        // Anything that is not eight bytes of data reads as address 0, which matches neither
        // buffer, so the polling goes on.
        if (value.IsData() && value.GetSize() == sizeof(address))
            std::memcpy(&address, value.GetData(), sizeof(address));
        return address;
    };
    const auto bound = [&] {
        return addressOf("Scope A") == reinterpret_cast<uintptr_t>(buffers[0]) &&
               addressOf("Scope D") == reinterpret_cast<uintptr_t>(buffers[1]);
    };
    // The message thread applies them when it next runs: waited for, not timed.
    for (int i = 0; i < 2000 && !bound(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop gives up after 2000 tries of at least 5 ms, about 10 seconds. The addresses are
    // then compared singly, so a failure shows which of the two was not bound.
    EXPECT_EQ(addressOf("Scope A"), reinterpret_cast<uintptr_t>(buffers[0]));
    EXPECT_EQ(addressOf("Scope D"), reinterpret_cast<uintptr_t>(buffers[1]));
}

TEST_F(StreamsTest, TwoParametersOfOneStreamAreRefused)
{
    ScopedMessageThreadAccess access;
    MarkStream("Scope A");
    MarkStream("Scope B");
    try
    {
        c->BindSlotStreams(2);
        // Reached only when the binding returned normally. An exception of another type is not
        // caught below and fails the test as well.
        FAIL() << "no exception";
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Multiple streams define the same id for their \"stream\" attribute."),
                  std::string::npos);
    }
}

TEST_F(PartsTest, PartInterfaceFollowsItsInstrument)
{
    ScopedMessageThreadAccess access;
    const std::string name = c->GetSlot(1).mInstrumentName;
    c->OnPartInstrumentChanged(1);
    // The splash first; the build waits for the timer.
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"CurrentSlotEdited 1", "CurrentGuiVariation Solvane"}));
    RunSplashTimer();
    // The tick takes the old interface out before building the new one and records SlotLoaded
    // after that. The empty variation name at the end takes the splash away.
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"CurrentSlotEdited 1", "CurrentGuiVariation Solvane",
                                                       "unload 1", "build 1 " + name, "SlotLoaded",
                                                       "CurrentGuiVariation "}));
    // The slot remembers which instrument its interface was built for; the second round below
    // relies on this name being equal to the instrument's.
    EXPECT_EQ(c->GetSlot(1).mInterfaceName, name);

    // The same instrument again: signals, no rebuild.
    editor->calls.clear();
    c->OnPartInstrumentChanged(1);
    RunSplashTimer();
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"CurrentSlotEdited 1", "CurrentGuiVariation Solvane",
                                                       "SlotLoaded", "CurrentGuiVariation "}));
}

TEST_F(PartsTest, FailedPartInterfaceIsTakenOutAndReported)
{
    ScopedMessageThreadAccess access;
    editor->buildSucceeds = false;
    const std::string name = c->GetSlot(2).mInstrumentName;
    c->OnPartInstrumentChanged(2);
    RunSplashTimer();
    // The second "unload 2" takes out what the failed build left. SlotLoaded and the end of the
    // splash still follow, so listeners are not left waiting, and the failure is reported last.
    EXPECT_EQ(editor->calls,
              (std::vector<std::string>{"CurrentSlotEdited 2", "CurrentGuiVariation Solvane", "unload 2",
                                        "build 2 " + name, "unload 2", "SlotLoaded", "CurrentGuiVariation ",
                                        "CurrentGuiBuildInvalid"}));
    // With no name kept, the slot does not pass for one whose interface is already built.
    EXPECT_TRUE(c->GetSlot(2).mInterfaceName.empty());
}

TEST_F(PartsTest, WithoutRootNothingIsRaisedOrBuilt)
{
    ScopedMessageThreadAccess access;
    editor->hasRoot = false;
    c->OnPartInstrumentChanged(1);
    EXPECT_TRUE(editor->calls.empty());
    // The timer is created on demand, so a null pointer shows that no build was put off until
    // later either.
    EXPECT_EQ(c->mPartChangeTimer, nullptr);
}

TEST_F(PartsTest, AboutBoxIsOpenedOnlyWhenAskedToOpen)
{
    // The argument is VST3's onlyCheck: true merely asks whether there is an about box, so the
    // answer is yes and nothing opens.
    EXPECT_EQ(c->openAboutBox(true), kResultOk);
    EXPECT_TRUE(editor->calls.empty());
    EXPECT_EQ(c->openAboutBox(false), kResultOk);
    EXPECT_EQ(editor->calls, std::vector<std::string>{"about"});
}

TEST_F(PartsTest, SelectPartMovesToThePartThatHoldsAnInstrument)
{
    ScopedMessageThreadAccess access;
    PresetManager* manager = c->GetPluginPresetManager();
    ASSERT_NE(manager, nullptr);
    manager->SetCurrentPart(2);
    c->LoadSlotContent(2, 0, "");
    // Emptying the part records calls of its own; they are dropped so that the first entry below
    // comes from SelectPart.
    editor->calls.clear();
    c->SelectPart(1);
    EXPECT_EQ(manager->GetCurrentPart(), 1);
    ASSERT_FALSE(editor->calls.empty());
    // Only the first call is compared; what follows it is left to the tests of
    // OnPartInstrumentChanged.
    EXPECT_EQ(editor->calls.front(), "CurrentSlotEdited 1");

    // Part 0 leaves the current part alone when no part is current.
    manager->SetCurrentPart(0);
    editor->calls.clear();
    c->SelectPart(0);
    EXPECT_EQ(manager->GetCurrentPart(), 0);
    EXPECT_TRUE(editor->calls.empty());
}

TEST_F(PartsTest, PresetAppliedToAPartMakesItCurrent)
{
    ScopedMessageThreadAccess access;
    PresetManager* manager = c->GetPluginPresetManager();
    manager->SetCurrentPart(2);
    c->LoadSlotContent(2, 0, "");
    // The current part 2 is empty and the refresh names part 1 with a preset as its origin, which
    // is enough to move the current part without a call to SelectPart.
    c->RequestListenersRefresh(kOriginPreset, 1);
    EXPECT_EQ(manager->GetCurrentPart(), 1);
}

TEST_F(PartsTest, EditorVisibilityReachesOnlyTheCurrentPartWithAnInterface)
{
    ScopedMessageThreadAccess access;
    c->SetGuiVisible(true);
    EXPECT_TRUE(c->IsSlotGuiVisible(0));
    EXPECT_FALSE(c->IsSlotGuiVisible(1));

    c->GetPluginPresetManager()->SetCurrentPart(1);
    // Both conditions are now met for part 1: it is current and its interface is reported as
    // built. Part 2 meets neither and stays hidden.
    editor->builtPart = 1;
    // Visibility is passed on at the moment of this call, so it is repeated after the current part
    // and its interface have changed.
    c->SetGuiVisible(true);
    EXPECT_TRUE(c->IsSlotGuiVisible(1));
    EXPECT_FALSE(c->IsSlotGuiVisible(2));
    c->SetGuiVisible(false);
    EXPECT_FALSE(c->IsSlotGuiVisible(0));
    EXPECT_FALSE(c->IsSlotGuiVisible(1));
}

TEST_F(PartsTest, SampleRateWarningComesBackUntilTheRateIsSupported)
{
    ScopedMessageThreadAccess access;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 192000.};
    c->setupProcessing(setup);
    EXPECT_FALSE(c->IsSampleRateInRange());
    EXPECT_EQ(editor->warnings, 1);
    setup.sampleRate = 48000.;
    c->setupProcessing(setup);
    EXPECT_TRUE(c->IsSampleRateInRange());
}

// The host hears of the latency change once per unsupported rate, with an
// interface that shows the warning, one that has none built, or no editor.
TEST_F(PartsTest, AnUnsupportedRateAsksTheHostForTheLatencyWithOrWithoutAnInterface)
{
    ScopedMessageThreadAccess access;
    RecordingComponentHandler handler;
    c->setComponentHandler(&handler);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 192000.};
    // Each run goes to 48000 Hz and then twice to 192000 Hz. A count of 1 means that the repeated
    // set-up asks for nothing more, and that coming back from the previous run's high rate asks
    // for nothing either.
    const auto restartsAtHighRate = [&] {
        handler.restarts.clear();
        setup.sampleRate = 48000.;
        c->setupProcessing(setup);
        setup.sampleRate = 192000.;
        c->setupProcessing(setup);
        c->setupProcessing(setup);
        // The flags are compared as a whole, so a restart that combined the latency flag with
        // others would not be counted.
        return std::count(handler.restarts.begin(), handler.restarts.end(), Vst::kLatencyChanged);
    };
    EXPECT_EQ(restartsAtHighRate(), 1) << "an interface shows the warning";
    editor->hasRoot = false;
    EXPECT_EQ(restartsAtHighRate(), 1) << "no interface built";
    // This destroys the recording editor, so the fixture's plain pointer to it is cleared as well.
    c->mEditor.reset();
    editor = nullptr;
    EXPECT_EQ(restartsAtHighRate(), 1) << "no editor";
    // The handler is local to this test while the controller lives on until TearDown, so it has to
    // be detached before it goes out of scope.
    c->setComponentHandler(nullptr);
}

} // namespace

} // namespace BaseControllerPartsTestsLocal
