#include "ControllerFixture.h"

#include "../PresetDB/PresetDbFixture.h"
#include "../Support/ErrorLogCapture.h"

#include "QuarvinProcessor/PlugInHandler.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "Params/Preferences.h"
#include "VST3/ControllerTables.h"
#include "VST3/HostDetection.h"
#include "VST3/SlotValueSends.h"
#include "VST3/UndoSystem.h"
#include "PresetDB/Database.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetSchema.h"

#include <base/source/updatehandler.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <iterator>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace BaseControllerTestLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c = MakeController();
        ASSERT_GT(c->getParameterCount(), 0);
    }
    // Edits of preference values are saved as they are made: the next test
    // starts from the shipped preferences.
    void TearDown() override
    {
        c.reset();
        std::error_code ignored;
        std::filesystem::remove(SettingsFolder() / "plugin.pref.xml", ignored);
    }
    ControllerPtr c;
};

// The message area writes the hovered parameter's id into the request; the
// engine answers by its own parameter ids: a main-slot level it knows gets
// its own text, any other (a shell setting, a part's) nothing.
TEST_F(ControllerTest, TheEngineDescribesTheParameterTheMessageAreaAsksAbout)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    ScopedMessageThreadAccess access;
    const auto request = c->GetParamDescProxy().GetParamId(0, "describe_request");
    const auto answer = c->GetParamDescProxy().GetParamId(0, "describe_answer");
    ASSERT_TRUE(request && answer);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, 48000.};
    ASSERT_EQ(c->setupProcessing(setup), kResultOk);
    ASSERT_EQ(c->setActive(true), kResultOk);
    c->setProcessing(true);
    StereoOutputBlock block(256);
    // Empty between answers: the words seen over a few blocks, once the
    // expected ones have come.
    const auto answerFor = [&](uint32_t hovered, const std::string& expected) {
        c->PerformEdit(kOriginInternal, *request, ParamValue(static_cast<float>(hovered)));
        std::string words;
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(c->process(block.data), kResultOk);
            c->GetProcessDataManager()->timerCallback();
            const ParamValue& value = c->GetParameter(*answer).GetValue();
            std::string text(reinterpret_cast<const char*>(value.GetData()), static_cast<size_t>(value.GetSize()));
            text = text.substr(0, text.find('\0'));
            if (!text.empty())
                words = text;
            if (!expected.empty() && words == expected)
                break;
        }
        return words;
    };
    const struct
    {
        uint32_t slot;
        const char* name;
        const char* text;
    } cases[] = {
        {0, "master_volume", "Output level@"},
        {0, "part2_level", "Part 2 in the mix@"},
        // Of the others the engine knows no more than their hints say.
        {0, "Link Part Levels", ""},
        {1, "filter_cutoff", ""},
        {0, "master_volume", "Output level@"},
        {2, "Filter Env Shown", ""},
    };
    for (const auto& one : cases)
    {
        const auto hovered = c->GetParamDescProxy().GetParamId(one.slot, one.name);
        ASSERT_TRUE(hovered) << one.name;
        EXPECT_EQ(answerFor(*hovered, one.text), one.text) << one.name << " of slot " << one.slot;
    }
    c->setProcessing(false);
    c->setActive(false);
}

TEST_F(ControllerTest, HostIdsAreContainerIndexesAndLookupsRefuseUnknownIds)
{
    ScopedMessageThreadAccess access;
    // The main slot's parameters; the parts' published ones follow them.
    const int32 count = static_cast<int32>(c->GetParamDescProxy().GetNbVstParams(0));
    ASSERT_LE(count, c->getParameterCount());
    // The MIDI CC helpers have no parameter object of the instance's own.
    const auto firstHelper = static_cast<int32>(c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0));
    for (int32 i = 0; i < count; i += std::max<int32>(1, count / 17))
    {
        Vst::ParameterInfo info{};
        ASSERT_EQ(c->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, static_cast<Vst::ParamID>(i));
        if (i < firstHelper)
        {
            ASSERT_NE(c->FindParameter(static_cast<uint32_t>(i)), nullptr);
        }
    }
    EXPECT_EQ(c->FindParameter(static_cast<uint32_t>(count)), nullptr);
    EXPECT_EQ(c->FindParameter(3000000), nullptr);
    EXPECT_EQ(c->GetParamValue(999999), -1.f);
    EXPECT_THROW(c->GetParameter(999999), std::out_of_range);

    // Internal id of index 5 in slot 0: the sixth internal parameter.
    BaseParameter* internal = c->FindParameter(kInternalParamFlag | 5u);
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(internal->GetId(), kInternalParamFlag | 5u);

    EXPECT_EQ(c->GetSpecialParam(47, 0), nullptr);
    EXPECT_FALSE(c->CreateAndAddAllParameters(3));
    if (c->HasReservedVstParam(kReservedVstProgramChange, 0))
    {
        EXPECT_EQ(c->GetReservedVstParam(kReservedVstProgramChange, 0).GetId(),
                  static_cast<uint32_t>(c->mSpecialParamIds.mReservedVst[0][kReservedVstProgramChange]));
    }
    EXPECT_THROW(c->GetReservedInternalParam(10, 0), std::logic_error); // index without a name
}

// The id list a VST 2.4 instance indexes by is the host list's, helpers and
// published part parameters included, without building every info.
TEST_F(ControllerTest, HostParameterIdsFollowTheHostListsOrder)
{
    ScopedMessageThreadAccess access;
    std::vector<Vst::ParamID> ids{12345u};
    c->GetHostParameterIds(ids);
    ASSERT_EQ(ids.size(), static_cast<size_t>(c->getParameterCount()));
    ASSERT_GT(ids.size(), c->GetParamDescProxy().GetNbVstParams(0)); // the parts' published ones are in
    for (int32 i = 0; i < c->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        ASSERT_EQ(c->getParameterInfo(i, info), kResultOk);
        ASSERT_EQ(ids[static_cast<size_t>(i)], info.id) << "index " << i;
    }
}

// A part's musical parameters are in the host's list after the main slot's,
// under their part ids: the host reads, sets and is told of the part's own
// parameter through them.
TEST_F(ControllerTest, PublishedPartParametersStandForThePartsOwn)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "engine library not built: no parts";
    ScopedMessageThreadAccess access;
    const int32 mainCount = static_cast<int32>(c->GetParamDescProxy().GetNbVstParams(0));
    ASSERT_GT(c->getParameterCount(), mainCount);
    Vst::ParameterInfo info{};
    ASSERT_EQ(c->getParameterInfo(c->getParameterCount() - 1, info), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(info.title, 128), "Part 2 LFO Fade");
    uint32_t last = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(2, "lfo_fade", last));
    EXPECT_EQ(info.id, last);
    uint32_t pan = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(2, "part_pan", pan));
    for (int32 i = mainCount; i < c->getParameterCount(); ++i)
    {
        ASSERT_EQ(c->getParameterInfo(i, info), kResultOk);
        EXPECT_GE(info.id, kParamIdsPerSlot) << i;
        EXPECT_NE(info.flags & Vst::ParameterInfo::kCanAutomate, 0) << i;
    }
    // No main-slot id reaches a part's parameter.
    EXPECT_EQ(c->FindParameter(static_cast<uint32_t>(mainCount)), nullptr);

    ASSERT_EQ(c->setParamNormalized(pan, 0.25), kResultOk);
    EXPECT_FLOAT_EQ(c->GetParameter(pan).GetValue().GetFloat(), 0.25f);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(pan), 0.25);
    Vst::String128 text{};
    ASSERT_EQ(c->getParamStringByValue(pan, 0.0, text), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(text, 128).rfind("-1", 0), 0u) << Utf16ToUtf8(text, 128);

    // An interface edit is performed towards the host too.
    RecordingComponentHandler handler;
    c->setComponentHandler(&handler);
    c->PerformEdit(kFirstSourceId, pan, ParamValue(0.75f));
    c->setComponentHandler(nullptr);
    ASSERT_FALSE(handler.edits.empty());
    EXPECT_EQ(handler.edits.back().first, pan);
    EXPECT_DOUBLE_EQ(handler.edits.back().second, 0.75);

    // Emptied, the part keeps its published parameters' places in the host's
    // list, each named as not used and not automatable; the host's edits are
    // refused and values show bare.
    const int32 count = c->getParameterCount();
    c->LoadSlotContent(2, 0, "");
    ASSERT_EQ(c->getParameterCount(), count);
    ASSERT_EQ(c->getParameterInfo(count - 1, info), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(info.title, 128), "Part 2 (not used)");
    EXPECT_NE(info.flags & Vst::ParameterInfo::kIsReadOnly, 0);
    EXPECT_EQ(info.id, last);
    EXPECT_EQ(c->setParamNormalized(pan, 0.5), kResultFalse);
    ASSERT_EQ(c->getParamStringByValue(pan, 0.25, text), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(text, 128), "0.2500");
    EXPECT_DOUBLE_EQ(c->normalizedParamToPlain(pan, 0.25), 0.25);
    Vst::ParamValue parsed = -1.;
    EXPECT_EQ(c->getParamValueByString(pan, text, parsed), kResultFalse);
}

// The main slot's internal settings marked host_visible are in the host's
// list too, under ids past every slot's: the internal parameter holds the
// value either side sets.
TEST_F(ControllerTest, PublishedSettingsStandForTheirInternalParameters)
{
    ScopedMessageThreadAccess access;
    uint32_t mode = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Arp Mode", mode));
    ASSERT_TRUE(IsInternalParamId(mode));
    const uint32_t hostId = kFirstPublishedSettingId + GetIndexFromParamId(mode);
    Vst::ParameterInfo info{};
    bool listed = false;
    for (int32 i = static_cast<int32>(c->GetParamDescProxy().GetNbVstParams(0)); i < c->getParameterCount(); ++i)
        if (c->getParameterInfo(i, info) == kResultOk && info.id == hostId)
            listed = Utf16ToUtf8(info.title, 128) == "Arp Mode" && info.stepCount == 4;
    EXPECT_TRUE(listed);

    ASSERT_EQ(c->setParamNormalized(hostId, 0.5), kResultOk);
    EXPECT_FLOAT_EQ(c->GetParameter(mode).GetValue().GetFloat(), 0.5f);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(hostId), 0.5);
    Vst::String128 text{};
    ASSERT_EQ(c->getParamStringByValue(hostId, 1.0, text), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(text, 128), "Random");

    RecordingComponentHandler handler;
    c->setComponentHandler(&handler);
    c->PerformEdit(kFirstSourceId, mode, ParamValue(0.25f));
    c->setComponentHandler(nullptr);
    ASSERT_FALSE(handler.edits.empty());
    EXPECT_EQ(handler.edits.back().first, hostId);
    EXPECT_DOUBLE_EQ(handler.edits.back().second, 0.25);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(hostId), 0.25);
}

// The MIDI CC helpers close the main slot's list: the host sees each with
// its id, name and flags, and each instance keeps its own values.
TEST_F(ControllerTest, MidiCCHelpersAreListedAndEachInstanceKeepsItsValues)
{
    ScopedMessageThreadAccess access;
    const uint32_t first = c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
    ASSERT_EQ(first + kNbMidiCCHelpers, c->GetParamDescProxy().GetNbVstParams(0));
    const std::pair<uint32_t, const char*> listed[] = {
        {0, "MIDI CC helper 0 [1]"}, {130 + 64, "MIDI CC helper 64 [2]"}, {kNbMidiCCHelpers - 1, "MIDI CC helper 129 [16]"}};
    for (const auto& [k, title] : listed)
    {
        Vst::ParameterInfo info{};
        ASSERT_EQ(c->getParameterInfo(static_cast<int32>(first + k), info), kResultOk);
        EXPECT_EQ(info.id, first + k);
        EXPECT_EQ(Utf16ToUtf8(info.title, 128), title);
        EXPECT_EQ(Utf16ToUtf8(info.shortTitle, 128), title);
        EXPECT_EQ(info.flags, static_cast<int32>(kVstIsHidden));
        EXPECT_EQ(info.stepCount, 0);
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, -1.);
        EXPECT_DOUBLE_EQ(c->getParamNormalized(first + k), 0.);
    }
    Vst::ParameterInfo info{};
    EXPECT_EQ(c->getParameterInfo(c->getParameterCount(), info), kResultFalse);
    EXPECT_EQ(c->getParameterInfo(-1, info), kResultFalse);

    ControllerPtr other = MakeController();
    const uint32_t volume = first + 3 * 130 + 7; // channel 4
    ASSERT_EQ(c->setParamNormalized(volume, 0.25), kResultOk);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(volume), 0.25);
    EXPECT_DOUBLE_EQ(other->getParamNormalized(volume), 0.);
    // Out of range is refused; -1 (no value) is taken and changes nothing.
    EXPECT_EQ(c->setParamNormalized(volume, 1.5), kResultFalse);
    EXPECT_EQ(c->setParamNormalized(volume, std::nan("")), kResultFalse);
    EXPECT_EQ(c->setParamNormalized(volume, -1.), kResultOk);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(volume), 0.25);

    Vst::String128 text{};
    ASSERT_EQ(c->getParamStringByValue(volume, 0.5, text), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(text, 128), "0.500");
    Vst::ParamValue parsed = 0.;
    ASSERT_EQ(c->getParamValueByString(volume, text, parsed), kResultOk);
    EXPECT_DOUBLE_EQ(parsed, 0.5);
    EXPECT_DOUBLE_EQ(c->normalizedParamToPlain(volume, 0.75), 0.75);
    EXPECT_DOUBLE_EQ(c->plainParamToNormalized(volume, 0.75), 0.75);
}

// Parameters show their descriptor's name until given their own: a name
// given to one instance's parameter reaches neither the descriptor nor
// another instance, and an empty one gives the descriptor's back.
TEST_F(ControllerTest, ADisplayNameGivenToOneInstanceStaysItsOwn)
{
    ScopedMessageThreadAccess access;
    ControllerPtr other = MakeController();
    const auto title = [](BaseController& controller, int32 index) {
        Vst::ParameterInfo info{};
        EXPECT_EQ(controller.getParameterInfo(index, info), kResultOk);
        return Utf16ToUtf8(info.title, 128);
    };
    const auto id = static_cast<uint32_t>(c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0) / 2);
    const std::string shipped = c->GetParamDescriptor(id).mDisplayName;
    ASSERT_FALSE(shipped.empty());
    ASSERT_EQ(title(*c, static_cast<int32>(id)), shipped);

    c->SetParamDisplayName(id, "Renamed Here Only");
    EXPECT_EQ(title(*c, static_cast<int32>(id)), "Renamed Here Only");
    EXPECT_EQ(c->GetParamDescriptor(id).mDisplayName, shipped);
    EXPECT_EQ(title(*other, static_cast<int32>(id)), shipped);
    EXPECT_EQ(other->GetParamInterface(id)->GetName(), shipped);

    c->SetParamDisplayName(id, "");
    EXPECT_EQ(title(*c, static_cast<int32>(id)), shipped);
}

// The parameters the controller knows by name resolve to the ids their
// slot's descriptors give them (internal ones with their flag), in every
// instance alike, and to none where a descriptor has no such name.
TEST_F(ControllerTest, NamedParametersResolveToTheirDescriptorsIdsInEveryInstance)
{
    ScopedMessageThreadAccess access;
    ControllerPtr other = MakeController();
    int found = 0, internal = 0;
    for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
    {
        const auto expected = [&](const char* name) -> std::optional<uint32_t> {
            const auto index = name ? c->GetParamDescProxy().GetParamIndex(slot, name) : std::nullopt;
            return index ? std::optional<uint32_t>(slot * kParamIdsPerSlot + *index) : std::nullopt;
        };
        for (uint32_t i = 0; i < kSpecialParamNames.size(); ++i)
        {
            const auto id = expected(kSpecialParamNames[i]);
            EXPECT_EQ(c->GetSpecialParamIdEntry(i, slot), id) << slot << " " << i;
            EXPECT_EQ(other->GetSpecialParamIdEntry(i, slot), id) << slot << " " << i;
            found += id.has_value();
        }
        for (uint32_t i = 0; i < kReservedInternalParamNames.size(); ++i)
        {
            const auto id = expected(kReservedInternalParamNames[i]);
            EXPECT_EQ(c->GetReservedInternalParamIdEntry(i, slot), id) << slot << " " << i;
            EXPECT_EQ(other->GetReservedInternalParamIdEntry(i, slot), id) << slot << " " << i;
            internal += id.has_value() && (*id & kInternalParamFlag) != 0;
        }
        for (uint32_t i = 0; i < kReservedVstParamNames.size(); ++i)
        {
            EXPECT_EQ(c->HasReservedVstParam(i, slot), expected(kReservedVstParamNames[i]).has_value()) << slot << i;
            EXPECT_EQ(other->HasReservedVstParam(i, slot), c->HasReservedVstParam(i, slot)) << slot << " " << i;
        }
    }
    EXPECT_GT(found, 0);
    EXPECT_GT(internal, 0);
}

TEST_F(ControllerTest, MissingParametersAreReportedNotDereferenced)
{
    ScopedMessageThreadAccess access;
    c->SetParamDefaultValue(2999999, 0.5f);
    c->SetParamUnits(kInternalParamFlag | 999999u, "dB");
    c->SetParamDisplayName(2999999, "x");
    EXPECT_FALSE(c->PerformEdit(kFirstSourceId, 2999999, ParamValue(0.5f)));
}

TEST_F(ControllerTest, SecondInitializeChangesNothing)
{
    const size_t running = BaseController::GetRunningControllerCount();
    auto* midiOut = c->GetOutputMidiManager();
    auto* mixer = c->GetPlugInsMixer();
    const int32 count = c->getParameterCount();
    EXPECT_EQ(c->initialize(nullptr), kResultOk);
    EXPECT_EQ(BaseController::GetRunningControllerCount(), running);
    EXPECT_EQ(c->GetOutputMidiManager(), midiOut);
    EXPECT_EQ(c->GetPlugInsMixer(), mixer);
    EXPECT_EQ(c->getParameterCount(), count);
}

// Started, the controller listens to host parameter 2 with its reserved
// parameters.
TEST_F(ControllerTest, TheControllerListensToHostParameterTwo)
{
    BaseParameter* two = c->FindParameter(2);
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(two->HasListener(c.get()));
}

TEST_F(ControllerTest, HostValuesOutsideRangeAndPlainChanges)
{
    const uint32_t id = FindPresetFloatParam(*c);
    ASSERT_NE(id, kInvalidParamId);
    const double before = c->getParamNormalized(id);
    EXPECT_EQ(c->setParamNormalized(id, -1.0), kResultOk);
    EXPECT_EQ(c->setParamNormalized(id, 1.5), kResultFalse);
    EXPECT_EQ(c->setParamNormalized(id, std::nan("")), kResultFalse);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(id), before);

    const double target = before > 0.5 ? 0.25 : 0.75;
    EXPECT_EQ(c->setParamNormalized(id, target), kResultOk);
    EXPECT_NEAR(c->getParamNormalized(id), target, 1e-6);
    // A host change is never an undo step.
    EXPECT_FALSE(c->GetUndoSystem().CanUndo());
}

TEST_F(ControllerTest, WidgetEditIsUndoneAndRedone)
{
    ScopedMessageThreadAccess access;
    const uint32_t id = FindPresetFloatParam(*c);
    ASSERT_NE(id, kInvalidParamId);
    const float before = c->GetParamValue(id);
    const float after = before > 0.5f ? 0.1f : 0.9f;
    const int32_t source = c->NewSourceId();
    c->BeginEdit(source, id);
    EXPECT_TRUE(c->PerformEdit(source, id, ParamValue(after)));
    c->EndEdit(source, id);
    EXPECT_FLOAT_EQ(c->GetParamValue(id), after);
    ASSERT_TRUE(c->GetUndoSystem().CanUndo());

    c->GetUndoSystem().Undo();
    EXPECT_FLOAT_EQ(c->GetParamValue(id), before);
    ASSERT_TRUE(c->GetUndoSystem().CanRedo());
    c->GetUndoSystem().Redo();
    EXPECT_FLOAT_EQ(c->GetParamValue(id), after);

    // Switched off, the history goes: an undo would jump over the edit made meanwhile.
    IBaseController& services = *c;
    services.SetUndoEnabled(false);
    EXPECT_FALSE(c->GetUndoSystem().CanUndo());
    EXPECT_EQ(c->GetUndoSystem().GetTransactionCount(), 0u);
    c->PerformEdit(source, id, ParamValue(before));
    services.SetUndoEnabled(true);
    EXPECT_FLOAT_EQ(c->GetParamValue(id), before);
    EXPECT_FALSE(c->GetUndoSystem().CanUndo());
}

TEST_F(ControllerTest, GhostEditsAndWrongKindsNeverStore)
{
    ScopedMessageThreadAccess access;
    const uint32_t id = FindPresetFloatParam(*c);
    const float before = c->GetParamValue(id);
    EXPECT_FALSE(c->PerformEdit(kOriginGhost, id, ParamValue(before > 0.5f ? 0.f : 1.f)));
    EXPECT_FLOAT_EQ(c->GetParamValue(id), before);
    const uint8_t bytes[20] = {};
    EXPECT_FALSE(c->PerformEdit(kFirstSourceId, id, ParamValue(bytes, sizeof(bytes))));
    EXPECT_FLOAT_EQ(c->GetParamValue(id), before);
}

// A preference the user changes is in its file at once, not only when the
// instance ends.
TEST_F(ControllerTest, AnEditedPreferenceIsWrittenToItsFileAtOnce)
{
    ScopedMessageThreadAccess access;
    uint32_t tooltips = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Show Tooltips", tooltips));
    ASSERT_TRUE(c->GetParamDescriptor(tooltips).HasFlag(kSavedInPrefFile));
    const float before = c->GetParameter(tooltips).GetValue().GetFloat();
    const float wanted = before > 0.5f ? 0.f : 1.f;
    ASSERT_TRUE(c->PerformEdit(kFirstSourceId, tooltips, ParamValue(wanted)));

    Preferences& prefs = *c->GetSlot(0).mPreferences;
    ASSERT_TRUE(prefs.Load());
    std::optional<float> saved;
    prefs.ForEachStoredValue(c->GetParamDescProxy().GetInstrumentParamDesc(0), [&](uint32_t id, const ParamValue& v) {
        if (id == tooltips && v.IsFloat())
            saved = v.GetFloat();
    });
    ASSERT_TRUE(saved);
    EXPECT_FLOAT_EQ(*saved, wanted);
    c->PerformEdit(kFirstSourceId, tooltips, ParamValue(before));
}

TEST_F(ControllerTest, ListenerSourceIdsAdvanceByTwo)
{
    ScopedMessageThreadAccess access;
    struct Listener : IParamListener
    {
        void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin) override {}
    } listener;
    const int32_t first = c->RegisterParamListener(0, &listener);
    EXPECT_EQ(c->RegisterParamListener(1, &listener), first + 2);
    // A source id is handed out even without a parameter.
    EXPECT_EQ(c->RegisterParamListener(2999999, &listener), first + 4);
    c->ChangeRegisteredController(&listener, 1, 2);
    EXPECT_TRUE(c->FindParameter(2)->HasListener(&listener));
    {
        // A move from an id that names nothing is reported and changes nothing.
        ErrorLogCapture log({"internal"});
        c->ChangeRegisteredController(&listener, 2999999, 1);
        EXPECT_TRUE(log.Logged("assert fail  => oldparam != nullptr\n")) << log.Text();
        EXPECT_TRUE(log.Logged("\n[LOG] ## inOldParamId = 2999999")) << log.Text();
        EXPECT_FALSE(c->FindParameter(1)->HasListener(&listener));
    }
    c->UnregisterParamListener(0, &listener);
    c->UnregisterParamListener(2, &listener);
    c->UnregisterParamListener(2999999, &listener);
}

TEST_F(ControllerTest, MidiControllersMapToHelperParameters)
{
    const uint32_t first = c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
    ASSERT_NE(first, kInvalidParamId);
    struct Case
    {
        int32 bus;
        int16 channel;
        int16 cc;
        tresult result;
        uint32_t offset;
    };
    const Case cases[] = {
        {1, 3, 7, kResultOk, 3 * 130 + 7},
        {1, 0, 129, kResultOk, 129},
        {1, 15, 0, kResultOk, 15 * 130},
        {1, 0, 130, kResultFalse, 0},
        {1, 16, 1, kResultFalse, 0},
    };
    for (const Case& t : cases)
    {
        Vst::ParamID id = 0;
        EXPECT_EQ(c->getMidiControllerAssignment(t.bus, t.channel, t.cc, id), t.result) << t.channel << "/" << t.cc;
        if (t.result == kResultOk)
        {
            EXPECT_EQ(id, first + t.offset);
        }
    }
    void* mapping = nullptr;
    ASSERT_EQ(c->queryInterface(Vst::IMidiMapping::iid, &mapping), kResultOk);
    static_cast<Vst::IMidiMapping*>(mapping)->release();
    void* connection = nullptr;
    EXPECT_EQ(c->queryInterface(Vst::IConnectionPoint::iid, &connection), kNoInterface);
}

TEST_F(ControllerTest, MainControllerParametersArePassedOnToLoadedParts)
{
    ScopedMessageThreadAccess access;
    const auto& proxy = c->GetParamDescProxy();
    uint32_t bend = 0, partBend[3] = {};
    ASSERT_TRUE(proxy.FindParamId(0, "VST3_PitchBend", bend));
    ASSERT_TRUE(proxy.FindParamId(1, "VST3_PitchBend", partBend[1]));
    ASSERT_TRUE(proxy.FindParamId(2, "VST3_PitchBend", partBend[2]));
    std::vector<int32_t> targets;
    c->GetForwardTargets(bend, targets);
    EXPECT_EQ(targets, (std::vector<int32_t>{int32_t(partBend[1]), int32_t(partBend[2])}));
    uint32_t volume = 0;
    ASSERT_TRUE(proxy.FindParamId(0, "master_volume", volume));
    c->GetForwardTargets(volume, targets);
    EXPECT_TRUE(targets.empty());

    // A host edit of the main parameter moves the parts' ones too.
    ASSERT_TRUE(c->PerformEdit(kOriginExternal, bend, ParamValue(0.75f)));
    for (uint32_t part : {1u, 2u})
        EXPECT_FLOAT_EQ(c->FindParameterQuiet(partBend[part])->GetValue().GetFloat(), 0.75f) << part;

    // An emptied part receives nothing.
    c->LoadSlotContent(2, 0, "");
    c->GetForwardTargets(bend, targets);
    EXPECT_EQ(targets, (std::vector<int32_t>{int32_t(partBend[1])}));
}

TEST_F(ControllerTest, ChannelSettingTellsTheHostToAskForAssignmentsAgain)
{
    RecordingComponentHandler handler;
    ScopedMessageThreadAccess access;
    c->setComponentHandler(&handler);
    const int32_t channel = c->mSpecialParamIds.mReservedInternal[0][kReservedMidiChannel];
    ASSERT_NE(channel, -1);
    const uint32_t volume = FindPresetFloatParam(*c);
    ASSERT_NE(volume, kInvalidParamId);
    auto asked = [&] {
        return std::count_if(handler.restarts.begin(), handler.restarts.end(),
                             [](int32 flags) { return (flags & Vst::kMidiCCAssignmentChanged) != 0; });
    };

    c->PerformEdit(kFirstSourceId, volume, ParamValue(0.25f));
    EXPECT_EQ(asked(), 0);
    Vst::ParamID id = 0;
    EXPECT_EQ(c->getMidiControllerAssignment(0, 0, 1, id), kResultOk);
    // Channel 3 only: controllers on channel 1 reach nothing any more.
    c->PerformEdit(kFirstSourceId, uint32_t(channel), ParamValue(3.5f / 17.f));
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(c->getMidiControllerAssignment(0, 0, 1, id), kResultFalse);
    c->setComponentHandler(nullptr);
}

TEST_F(ControllerTest, EngineValuesBecomeEditsOnlyWhenNewAndKnown)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    ScopedMessageThreadAccess access;
    PlugInHandler* handler = c->GetPlugInsManager()->GetActiveHandler(0);
    ASSERT_NE(handler, nullptr);
    uint32_t peak = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "output_peak", peak));
    BaseParameter* parameter = c->FindParameterQuiet(peak);
    ASSERT_NE(parameter, nullptr);
    struct Counter : IParamListener
    {
        void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin origin) override
        {
            if (origin == kOriginProcessor)
                ++count;
        }
        int count = 0;
    } listener;
    parameter->AddListener(&listener);
    const int& notified = listener.count;

    c->ForwardEngineValue(*handler, 0, peak, ParamValue(0.5f));
    EXPECT_FLOAT_EQ(parameter->GetValue().GetFloat(), 0.5f);
    EXPECT_EQ(notified, 1);
    // The same value again is no edit.
    c->ForwardEngineValue(*handler, 0, peak, ParamValue(0.5f));
    EXPECT_EQ(notified, 1);
    // Indexes the slot does not have are dropped.
    c->ForwardEngineValue(*handler, 0, 999999, ParamValue(0.25f));
    c->ForwardEngineValue(*handler, 0, 0x80000000u + 999999, ParamValue(0.25f));
    EXPECT_EQ(notified, 1);
    parameter->RemoveListener(&listener);
}

// Starting sends each loaded slot's values once: a part is sent after
// everything its loading writes, so the final send finds it unchanged.
TEST_F(ControllerTest, StartingSendsEachLoadedSlotOnce)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    const uint64_t before = SlotValueSendCount();
    ControllerPtr other = MakeController();
    ScopedMessageThreadAccess access;
    uint64_t loaded = 0;
    for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
        if (other->GetPlugInsManager()->GetActiveHandler(slot) != nullptr)
            ++loaded;
    ASSERT_GE(loaded, 2u);
    EXPECT_EQ(SlotValueSendCount() - before, loaded);
}

// A part's value goes to its engine at once while no block comes (before the
// first one and again once the host stops processing), and waits for the
// next block while the host processes.
TEST_F(ControllerTest, PartValuesReachTheEngineAtOnceWhileTheHostDoesNotProcess)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    constexpr uint32_t part = 1;
    PlugInHandler* engine = c->GetPlugInsManager()->GetActiveHandler(part);
    ASSERT_NE(engine, nullptr);
    const auto& proxy = c->GetParamDescProxy();
    uint32_t index = kInvalidParamId;
    for (uint32_t k = 0; k < proxy.GetNbVstParams(part) && index == kInvalidParamId; ++k)
    {
        const ParamDescriptor& d = proxy.GetDescriptor(part, k);
        if (d.mEngineParamId != kUnsetIndex && d.mTransmittedToProcessor && d.mDefaultValue.IsFloat() && !d.mIsList &&
            d.mMappingFlags == 0)
            index = k;
    }
    ASSERT_NE(index, kInvalidParamId);
    const uint32_t id = part * kParamIdsPerSlot + index;
    const uint32_t engineId = proxy.GetDescriptor(part, index).mEngineParamId;
    const auto engineValue = [&] {
        float v = -1.f;
        EXPECT_TRUE(engine->GetParameterValue(engineId, &v));
        return v;
    };
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 64, 48000.};
    ASSERT_EQ(c->setupProcessing(setup), kResultOk);
    ASSERT_EQ(c->setActive(true), kResultOk);
    ASSERT_EQ(c->setProcessing(true), kResultOk);
    StereoOutputBlock block(64);

    ScopedMessageThreadAccess access;
    c->PerformEdit(kOriginInternal, id, ParamValue(0.2f));
    const float low = engineValue();
    c->PerformEdit(kOriginInternal, id, ParamValue(0.8f));
    const float high = engineValue();
    ASSERT_NE(low, high) << "before the first block the engine has each value at once";

    ASSERT_EQ(c->process(block.data), kResultOk);
    c->PerformEdit(kOriginInternal, id, ParamValue(0.2f));
    EXPECT_EQ(engineValue(), high) << "while processing, the value waits for the block";
    ASSERT_EQ(c->process(block.data), kResultOk);
    EXPECT_EQ(engineValue(), low);

    ASSERT_EQ(c->setProcessing(false), kResultOk);
    c->PerformEdit(kOriginInternal, id, ParamValue(0.8f));
    EXPECT_EQ(engineValue(), high) << "processing stopped: at once again";
    ASSERT_EQ(c->setActive(false), kResultOk);
    c->PerformEdit(kOriginInternal, id, ParamValue(0.2f));
    EXPECT_EQ(engineValue(), low);
}

// A part's engine is sent its values again only when a value changed since its last send.
TEST_F(ControllerTest, PartValuesAreSentAgainOnlyWhenChanged)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    ScopedMessageThreadAccess access;
    constexpr uint32_t part = 1;
    PlugInHandler* engine = c->GetPlugInsManager()->GetActiveHandler(part);
    ASSERT_NE(engine, nullptr);
    const auto& proxy = c->GetParamDescProxy();
    uint32_t index = kInvalidParamId;
    for (uint32_t k = 0; k < proxy.GetNbVstParams(part) && index == kInvalidParamId; ++k)
    {
        const ParamDescriptor& d = proxy.GetDescriptor(part, k);
        if (d.mEngineParamId != kUnsetIndex && d.mTransmittedToProcessor && d.mDefaultValue.IsFloat() &&
            !d.HasFlag(kIgnoreOnLoad) && !d.HasFlag(kOptimizeLoad) && (d.mFlags & 2u) != 0 && !d.mIsList)
            index = k;
    }
    ASSERT_NE(index, kInvalidParamId);
    const ParamDescriptor& d = proxy.GetDescriptor(part, index);
    BaseParameter* p = c->FindParameterQuiet(part * kParamIdsPerSlot + index);
    ASSERT_NE(p, nullptr);
    auto engineValue = [&] {
        float v = -1.f;
        EXPECT_TRUE(engine->GetParameterValue(d.mEngineParamId, &v));
        return v;
    };
    // What the engine holds for each controller value, through a full send.
    auto sentAs = [&](float normalized) {
        p->SetValue(ParamValue(normalized), kOriginInternal, kNotifyNever);
        EXPECT_TRUE(c->SendSlotValuesToEngines(part));
        return engineValue();
    };
    const float low = sentAs(0.2f), high = sentAs(0.8f);
    ASSERT_NE(low, high);

    // Changed after the send, by an edit or by the host setting the value directly: sent again.
    p->SetValue(ParamValue(0.2f), kOriginInternal, kNotifyNever);
    c->SendSlotValuesToEngines(0, false);
    EXPECT_EQ(engineValue(), low);
    auto* hostSide = dynamic_cast<VstParam*>(p);
    ASSERT_NE(hostSide, nullptr);
    hostSide->setNormalized(0.8);
    c->SendSlotValuesToEngines(0, false);
    EXPECT_EQ(engineValue(), high);

    // Unchanged: the engine is left alone (a value put there behind the controller's back stays) ...
    Quarvin::Processor::ParameterPacket packet;
    ASSERT_TRUE(engine->CreateParameterPacket(d, packet, 0.2f));
    engine->SetParameterValue(d.mEngineParamId, packet.mValue);
    ASSERT_EQ(engineValue(), low);
    c->SendSlotValuesToEngines(0, false);
    EXPECT_EQ(engineValue(), low);
    // ... unless every slot is asked for.
    c->SendSlotValuesToEngines(0);
    EXPECT_EQ(engineValue(), high);
}

// A widget's edit of a part parameter: while the part's engine is not bound
// (an instrument being put into the slot) the value waits in the parameter
// and comes with the binding; an empty slot takes nothing and says nothing.
// A main-slot macro driving the parameter (one that no macro of the part
// drives) leaves the send to the edit: the engine hears the widget's value
// once, from the edit, and the macro engine sends nothing of it.
TEST_F(ControllerTest, AWidgetsPartEditReachesTheEngineOnceBoundAndOnceWhenAMainMacroDrivesIt)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    ScopedMessageThreadAccess access;
    constexpr uint32_t part = 1;
    uint32_t keytrack = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(part, "filter_keytrack", keytrack));
    const ParamDescriptor& d = c->GetParamDescProxy().GetDescriptor(keytrack);
    ASSERT_NE(d.mEngineParamId, kUnsetIndex);
    struct Widget : IParamListener
    {
        void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin) override {}
    } widget;
    const auto source = static_cast<ParamChangeOrigin>(c->RegisterParamListener(keytrack, &widget));
    ASSERT_GE(source, kFirstSourceId);
    PlugInsManager& engines = *c->GetPlugInsManager();
    const auto engineValue = [&] {
        float v = -1.f;
        PlugInHandler* engine = engines.GetActiveHandler(part);
        EXPECT_NE(engine, nullptr);
        if (engine != nullptr)
        {
            EXPECT_TRUE(engine->GetParameterValue(d.mEngineParamId, &v));
        }
        return v;
    };
    c->PerformEdit(source, keytrack, ParamValue(0.2f));
    const float low = engineValue();
    c->PerformEdit(source, keytrack, ParamValue(0.8f));
    const float high = engineValue();
    ASSERT_NE(low, high);

    const int32_t processor = c->GetSlot(part).mProcessorId;
    const int32_t instrument = static_cast<int32_t>(c->GetSlot(part).mInstrumentId);
    {
        ErrorLogCapture log({"parameters", "internal", "message"});
        ASSERT_TRUE(engines.PutProcessorInstanceInSlot(-1, part, 0));
        c->PerformEdit(source, keytrack, ParamValue(0.2f));
        EXPECT_EQ(log.Text(), "") << "an empty slot";
        ASSERT_TRUE(engines.PutProcessorInstanceInSlot(processor, part, instrument));
        ASSERT_FALSE(engines.IsSlotReady(part));
        c->PerformEdit(source, keytrack, ParamValue(0.8f));
        EXPECT_EQ(log.Text(), "") << "an engine not bound yet";
    }
    EXPECT_NE(engineValue(), high) << "not before the binding";
    ASSERT_TRUE(c->SendSlotValuesToEngines(part));
    EXPECT_EQ(engineValue(), high) << "with the binding";

    // Macro 6 drives the key tracking, as the macro panel's destination selector sets it.
    const auto macro = c->GetParamDescProxy().GetParamId(0, "Macro6");
    ASSERT_TRUE(macro.has_value());
    c->GetParamMappingMgr().SetMappedParameterModel(*macro, static_cast<int32_t>(keytrack), 0);
    std::vector<SMappingRecord> records;
    c->GetParamMappingMgr().GetAllMappablesAndAmountsForMapped(keytrack, records);
    ASSERT_FALSE(records.empty());
    for (const SMappingRecord& record : records)
        if (record.mAmountId != -1)
            c->PerformEdit(kOriginInternal, static_cast<uint32_t>(record.mAmountId), ParamValue(0.9f));
    const auto keytrackValue = [&] {
        float v = -1.f;
        EXPECT_TRUE(c->GetParamFloat(keytrack, v));
        return v;
    };
    const float before = keytrackValue();
    c->PerformEdit(kOriginInternal, *macro, ParamValue(0.7f));
    ASSERT_NE(keytrackValue(), before) << "the macro moves the key tracking";
    ErrorLogCapture sends({"parameters"}, "info");
    c->PerformEdit(source, keytrack, ParamValue(0.2f));
    // The widget sets what the parameter holds; the macro's share comes out of
    // the remembered base.
    EXPECT_FLOAT_EQ(keytrackValue(), 0.2f);
    EXPECT_EQ(engineValue(), low);
    const std::string text = sends.Text();
    const std::string pushed = "Controller::pushToProcessQueue (" + d.mName + " = ";
    size_t count = 0;
    for (size_t at = text.find(pushed); at != std::string::npos; at = text.find(pushed, at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << text;
    c->UnregisterParamListener(keytrack, &widget);
}

TEST_F(ControllerTest, PartOnlyControllerWithoutTwinIsRefused)
{
    // A reserved controller heard by part 1 only maps to the instrument's
    // "OnlySlot1_" twin; without one it must map nowhere, not to id -1.
    int16 cc = -1;
    for (int16 k = 0; k < 130 && cc < 0; ++k)
    {
        uint32_t reserved = 0;
        if (c->GetParamDescProxy().GetReservedParamId(0, k, reserved) == 0 &&
            !c->GetParamDescProxy().GetParamIndex(0, "OnlySlot1_" + c->GetParamDescProxy().GetDescriptor(0, reserved).mName))
            cc = k;
    }
    std::vector<uint32_t> lists;
    for (uint32_t id = 0; id < 5000 && lists.size() < 2; ++id)
        if (BaseParameter* p = c->FindParameterQuiet(id); p != nullptr && p->GetItemCount() >= 4)
            lists.push_back(id);
    if (cc < 0 || lists.size() < 2)
        GTEST_SKIP() << "instrument without a reserved controller or list parameters";

    auto& special = c->mSpecialParamIds.mSpecial[0];
    special[kSpecialSlot1MidiChannel] = static_cast<int32_t>(lists[0]);
    special[kSpecialSlot2MidiChannel] = static_cast<int32_t>(lists[1]);
    auto selectItem = [&](uint32_t id, uint32_t item) {
        BaseParameter* p = c->FindParameterQuiet(id);
        p->SetValue(ParamValue((static_cast<float>(item) + 0.5f) / static_cast<float>(p->GetItemCount())), 1,
                    kNotifyNever);
    };
    selectItem(lists[0], 1); // part 1 listens on channel 1 (index 0)
    selectItem(lists[1], 3); // part 2 listens on channel 3 only

    Vst::ParamID id = 0;
    EXPECT_EQ(c->getMidiControllerAssignment(0, 0, cc, id), kResultFalse);
    selectItem(lists[1], 0); // both parts listen to every channel
    EXPECT_EQ(c->getMidiControllerAssignment(0, 0, cc, id), kResultOk);
}

TEST_F(ControllerTest, LearnedControllerMovesBetweenParameters)
{
    ScopedMessageThreadAccess access;
    if (!c->HasReservedInternalParam(kReservedMidiAssign, 0) ||
        !c->HasReservedInternalParam(kReservedCurrentParamIdSelected, 0))
        GTEST_SKIP() << "instrument without MIDI learn parameters";
    const uint32_t a = FindPresetFloatParam(*c);
    const uint32_t b = a + 1;
    c->AssignMidiController(static_cast<int32_t>(b), 20, 0, false, false);
    c->AssignMidiController(static_cast<int32_t>(a), 21, 0, false, false);
    c->SetMidiLearnActive(true);
    c->SelectParameterForMidiLearn(static_cast<int32_t>(a));
    ASSERT_TRUE(c->IsMidiLearnActive());
    ASSERT_EQ(c->MIDICCAssignmentParamChanged(), static_cast<int32_t>(a));

    c->LearnMidiController(20, 0);
    EXPECT_EQ(c->GetParamForController(20, 0, 0), static_cast<int32_t>(a));
    EXPECT_EQ(c->GetParamForController(21, 0, 0), -1);
    int32_t cc = 0, ch = 0;
    c->GetCurrentMIDIConfig(false).GetControllerForParam(static_cast<int32_t>(b), cc, ch);
    EXPECT_EQ(cc, -1);
}

TEST_F(ControllerTest, LearnedMainControllersOfABuiltMultiPresetStayUnmapped)
{
    ScopedMessageThreadAccess access;
    auto* presets = c->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    const uint32_t a = FindPresetFloatParam(*c);
    ASSERT_NE(a, kInvalidParamId);
    c->AssignMidiController(static_cast<int32_t>(a), 21, 0, false, false);
    struct Case
    {
        int32_t mode;
        bool converted;
        int16 cc;
        tresult result;
    };
    const Case cases[] = {
        {1, false, 21, kResultFalse}, {50, false, 21, kResultFalse}, {60, false, 21, kResultFalse},
        {1, true, 21, kResultOk},     {0, false, 21, kResultOk},     {1, false, 22, kResultOk},
    };
    auto& id = presets->GetState().mPresetData.mId;
    for (const Case& t : cases)
    {
        id.mMode = t.mode;
        id.mConvertedToMulti = t.converted;
        Vst::ParamID param = 0;
        EXPECT_EQ(c->getMidiControllerAssignment(1, 0, t.cc, param), t.result) << t.mode << "/" << t.converted;
    }
    id.mMode = 1;
    id.mConvertedToMulti = false;
    c->SetMidiLearnActive(true);
    Vst::ParamID param = 0;
    EXPECT_EQ(c->getMidiControllerAssignment(1, 0, 21, param), kResultOk);
    c->SetMidiLearnActive(false);
    id.mMode = 0;
}

// The whole table in one call must give exactly what 2,080 single lookups give, whatever the settings.
TEST_F(ControllerTest, ControllerTableMatchesSingleLookups)
{
    ScopedMessageThreadAccess access;
    void* found = nullptr;
    ASSERT_EQ(c->queryInterface(Quarvin::IMidiControllerTable_iid, &found), kResultOk);
    auto* table = static_cast<Quarvin::IMidiControllerTable*>(found);
    constexpr Vst::ParamID kNone = 0xFFFFFFFFu;
    auto compare = [&](const char* step) {
        for (int32 bus : {0, 1})
        {
            std::vector<Vst::ParamID> ids(16 * Vst::kCountCtrlNumber, 0);
            ASSERT_EQ(table->getMidiControllerTable(bus, 16, kNone, ids.data()), kResultOk) << step;
            int assigned = 0;
            for (int16 channel = 0; channel < 16; ++channel)
                for (int16 cc = 0; cc < Vst::kCountCtrlNumber; ++cc)
                {
                    Vst::ParamID id = kNone;
                    if (c->getMidiControllerAssignment(bus, channel, cc, id) != kResultOk)
                        id = kNone;
                    const Vst::ParamID got = ids[static_cast<std::size_t>(channel * Vst::kCountCtrlNumber + cc)];
                    assigned += got != kNone;
                    ASSERT_EQ(got, id) << step << " bus " << bus << " channel " << channel << " cc " << cc;
                }
            EXPECT_GT(assigned, 0) << step << " bus " << bus;
        }
    };
    compare("defaults");

    // Each step keeps the previous ones, so later steps cover the settings together.
    const uint32_t a = FindPresetFloatParam(*c);
    ASSERT_NE(a, kInvalidParamId);
    c->AssignMidiController(static_cast<int32_t>(a), 21, 0, false, false);
    auto& preset = c->GetPresetManager()->GetState().mPresetData.mId;
    preset.mMode = 1;
    preset.mConvertedToMulti = false;
    compare("learned controller of a built multi preset");

    std::vector<uint32_t> lists;
    for (uint32_t id = 0; id < 5000 && lists.size() < 2; ++id)
        if (BaseParameter* p = c->FindParameterQuiet(id); p != nullptr && p->GetItemCount() >= 4 && id != a)
            lists.push_back(id);
    ASSERT_EQ(lists.size(), 2u);
    auto& special = c->mSpecialParamIds.mSpecial[0];
    special[kSpecialSlot1MidiChannel] = static_cast<int32_t>(lists[0]);
    special[kSpecialSlot2MidiChannel] = static_cast<int32_t>(lists[1]);
    auto selectItem = [&](uint32_t id, uint32_t item) {
        BaseParameter* p = c->FindParameterQuiet(id);
        p->SetValue(ParamValue((static_cast<float>(item) + 0.5f) / static_cast<float>(p->GetItemCount())), 1,
                    kNotifyNever);
    };
    selectItem(lists[0], 1);
    selectItem(lists[1], 3);
    compare("parts on their own channels");

    const int32_t channel = c->mSpecialParamIds.mReservedInternal[0][kReservedMidiChannel];
    ASSERT_NE(channel, -1);
    c->PerformEdit(kFirstSourceId, uint32_t(channel), ParamValue(3.5f / 17.f));
    compare("instrument on channel 3");

    special[kSpecialMpeEnabled] = static_cast<int32_t>(a);
    c->FindParameterQuiet(a)->SetValue(ParamValue(1.f), 1, kNotifyNever);
    compare("MPE");

    preset.mMode = 0;
    table->release();
}

TEST(MidiRpn, NumberAndBothDataBytesCompleteAMessage)
{
    MidiRPN rpn;
    EXPECT_FALSE(rpn.AddControllerValue(6, 10, 0).mComplete); // data without a number
    EXPECT_FALSE(rpn.AddControllerValue(99, 1, 0).mComplete);
    EXPECT_FALSE(rpn.AddControllerValue(98, 2, 0).mComplete);
    EXPECT_FALSE(rpn.AddControllerValue(6, 3, 0).mComplete);
    const auto r = rpn.AddControllerValue(38, 4, 0);
    ASSERT_TRUE(r.mComplete);
    EXPECT_TRUE(r.mNrpn);
    EXPECT_EQ(r.mNumber, (1 << 7) | 2);
    EXPECT_EQ(r.mValue, (3 << 7) | 4);
    // Everything is forgotten after a complete message, and a new channel
    // forgets the data bytes.
    EXPECT_FALSE(rpn.AddControllerValue(38, 4, 0).mComplete);
    rpn.AddControllerValue(101, 0, 1);
    rpn.AddControllerValue(100, 0, 1);
    rpn.AddControllerValue(6, 1, 1);
    EXPECT_FALSE(rpn.AddControllerValue(38, 1, 2).mComplete);
}

TEST_F(ControllerTest, UnitsBusesAndEditorNotifications)
{
    Vst::UnitID unit = -1;
    EXPECT_EQ(c->getUnitByBus(Vst::kAudio, Vst::kOutput, 3, 1, unit), kResultOk);
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(c->getUnitCount(), 2);
    EXPECT_EQ(c->getProgramListCount(), 1);

    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo, mono = Vst::SpeakerArr::kMono;
    EXPECT_EQ(c->setBusArrangements(nullptr, 0, &stereo, 1), kResultOk);
    EXPECT_EQ(c->setBusArrangements(nullptr, 0, &mono, 1), kResultFalse);

    c->editorDestroyed(nullptr); // nothing attached: only logged
    EXPECT_FALSE(c->IsSlotGuiVisible(0));
    c->editorAttached(nullptr);
    EXPECT_TRUE(c->IsSlotGuiVisible(0));
    // No part is current and no part interface is built: the parts stay hidden.
    EXPECT_FALSE(c->IsSlotGuiVisible(1));
    c->editorRemoved(nullptr);
    EXPECT_FALSE(c->IsSlotGuiVisible(0));
}

// A view that counts the references the controller gives back.
struct CountingView : public IPlugView
{
    int releases = 0;
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 2; }
    uint32 PLUGIN_API release() override
    {
        ++releases;
        return 1;
    }
    tresult PLUGIN_API isPlatformTypeSupported(FIDString) override { return kResultFalse; }
    tresult PLUGIN_API attached(void*, FIDString) override { return kResultFalse; }
    tresult PLUGIN_API removed() override { return kResultOk; }
    tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
    tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API getSize(ViewRect*) override { return kResultFalse; }
    tresult PLUGIN_API onSize(ViewRect*) override { return kResultFalse; }
    tresult PLUGIN_API onFocus(TBool) override { return kResultOk; }
    tresult PLUGIN_API setFrame(IPlugFrame*) override { return kResultOk; }
    tresult PLUGIN_API canResize() override { return kResultFalse; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultFalse; }
};

TEST_F(ControllerTest, TerminateDetachesTheViewAndSavesDespiteAFailedDatabaseTask)
{
    CountingView view;
    c->SetPlugView(&view);
    // A preset database that cannot be opened (a folder has its name): its
    // set-up fails.
    Quarvin::JuceQuarvinLib::TestSupport::ScopedFolder folder{"broken-database"};
    std::filesystem::create_directories(folder.DatabasePath());
    c->CreatePresetBrowser(folder.DatabasePath());
    if (Quarvin::JuceQuarvinLib::PresetBrowserModel* model = c->GetPresetBrowser())
    {
        model->WaitForSetup();
        EXPECT_FALSE(model->IsDatabaseLoaded() && model->GetNotice().empty()) << "the set-up found no database";
    }
    const auto saved = SettingsFolder() / "plugin.prefmidi.xml";
    std::filesystem::remove(saved);

    EXPECT_EQ(c->terminate(), kResultOk);
    EXPECT_EQ(view.releases, 0); // the host's references stay the host's
    EXPECT_EQ(c->GetPlugView(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(c->getParameterCount(), 0);
    EXPECT_FALSE(c->IsInitialized());
    // A terminated instance can be initialized again.
    EXPECT_EQ(c->initialize(nullptr), EngineBuilt() ? kResultOk : kResultFalse);
    EXPECT_GT(c->getParameterCount(), 0);
}

TEST(ControllerProcess, WithoutEnginesTheOutputIsSilence)
{
    ControllerPtr c = MakeController(false);
    std::vector<float> left(64, 0.7f), right(64, -0.7f);
    float* channels[2] = {left.data(), right.data()};
    Vst::AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = channels;
    Vst::ProcessData data{};
    data.numSamples = 64;
    data.numOutputs = 1;
    data.outputs = &out;
    EXPECT_EQ(c->process(data), kResultOk);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(left[i] + std::fabs(right[i]), 0.f) << i;
    EXPECT_TRUE(c->IsProcessCalled());
}

TEST(ControllerProcess, EngineRendersANote)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "engine library not built";
    ControllerPtr c = MakeController();
    ASSERT_TRUE(c->IsInitialized());
    // The parts feed the main engine: no host input bus that would replace them.
    EXPECT_EQ(c->getBusCount(Vst::kAudio, Vst::kInput), 0);
    Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample32, 256, 48000.};
    ASSERT_EQ(c->setupProcessing(setup), kResultOk);
    ASSERT_EQ(c->setActive(true), kResultOk);
    c->setProcessing(true);

    struct OneNote : Vst::IEventList
    {
        bool sent = false;
        tresult PLUGIN_API queryInterface(const TUID, void** obj) override
        {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
        int32 PLUGIN_API getEventCount() override { return sent ? 0 : 1; }
        tresult PLUGIN_API getEvent(int32, Vst::Event& e) override
        {
            e = {};
            e.type = Vst::Event::kNoteOnEvent;
            e.noteOn.pitch = 69;
            e.noteOn.velocity = 1.f;
            e.noteOn.noteId = -1;
            return kResultOk;
        }
        tresult PLUGIN_API addEvent(Vst::Event&) override { return kResultFalse; }
    } events;

    std::vector<float> left(256), right(256);
    float* channels[2] = {left.data(), right.data()};
    Vst::AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = channels;
    Vst::ProcessData data{};
    data.numSamples = 256;
    data.numOutputs = 1;
    data.outputs = &out;
    data.inputEvents = &events;
    double energy = 0.;
    for (int block = 0; block < 40; ++block)
    {
        ASSERT_EQ(c->process(data), kResultOk);
        events.sent = true;
        for (float v : left)
            energy += double(v) * v;
    }
    EXPECT_GT(energy, 1e-3);
    c->setProcessing(false);
    c->setActive(false);
    EXPECT_EQ(c->GetSlotSwitchRequest(0), 3);
}

// A switching instrument at 48000 Hz with 64-sample blocks of silence.
struct SwitchRig
{
    ControllerPtr c = MakeController();
    std::vector<float> left = std::vector<float>(64), right = std::vector<float>(64);
    float* channels[2] = {left.data(), right.data()};
    Vst::AudioBusBuffers out{};
    Vst::ProcessData data{};

    SwitchRig()
    {
        Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample32, 64, 48000.};
        c->setupProcessing(setup);
        c->setActive(true);
        c->GetPlugInsManager()->SetSmoothTransition(true);
        out.numChannels = 2;
        out.channelBuffers32 = channels;
        data.numSamples = 64;
        data.numOutputs = 1;
        data.outputs = &out;
    }
    void Block() { ASSERT_EQ(c->process(data), kResultOk); }
    int32_t Current(uint32_t slot) const { return c->mSwitchStates[slot].mCurrentInstrumentId; }
};

TEST(ControllerProcess, ACommitThatCannotLockIsAcknowledgedButNeverReleased)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "engine library not built";
    SwitchRig rig;
    PlugInsManager* manager = rig.c->GetPlugInsManager();
    ASSERT_NE(manager, nullptr);
    manager->LockPendingFromThread(0);
    rig.c->RequestSlotSwitch(0, 7);
    rig.Block();
    manager->UnlockPending(0);
    EXPECT_EQ(rig.c->GetSlotSwitchRequest(0), 2);
    EXPECT_EQ(rig.Current(0), 0);
    EXPECT_EQ(rig.c->GetSlotSwitchState().mSwitchState[0], 1);
    for (int block = 0; block < 8; ++block)
    {
        rig.Block();
        ASSERT_NE(rig.c->GetSlotSwitchRequest(0), 3) << block;
    }
}

TEST(ControllerProcess, ASecondSwitchFadesTheMixedSlotOutBeforeCommitting)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "engine library not built";
    SwitchRig rig;
    rig.c->RequestSlotSwitch(0, 7);
    rig.Block();
    EXPECT_EQ(rig.Current(0), 7);
    EXPECT_EQ(rig.c->GetSlotSwitchRequest(0), 2);
    EXPECT_EQ(rig.c->GetSlotSwitchState().mSwitchState[0], 1);
    // As the mixer marks it once the new engine has played a block.
    rig.c->mSwitch.mSwitchState[0] = 2;

    rig.c->RequestSlotSwitch(0, 9);
    // 5 ms at 48000 Hz: gain 1 -> 0.7333 -> 0.4667 -> 0.2 -> 0 over four blocks.
    const float gains[] = {0.7333f, 0.4667f, 0.2f};
    for (float gain : gains)
    {
        rig.Block();
        EXPECT_EQ(rig.c->GetSlotFadeState(0), 1);
        EXPECT_NEAR(rig.c->GetSlotSwitchState().mGain[0], gain, 1e-3f);
        EXPECT_EQ(rig.Current(0), 7);
    }
    rig.Block();
    EXPECT_EQ(rig.c->GetSlotFadeState(0), 2);
    // The waiting request keeps the replaced engine from being released.
    EXPECT_EQ(rig.c->GetSlotSwitchRequest(0), 1);
    rig.Block();
    EXPECT_EQ(rig.Current(0), 9);
    EXPECT_EQ(rig.c->mSwitchStates[0].mPreviousInstrumentId, 7);
    EXPECT_EQ(rig.c->GetSlotSwitchRequest(0), 2);
}

// Each row: a named edit after a pause, then the change it leads to; the
// row checks the transaction count and the name of the current one.
TEST(UndoTransactionNaming, MultiParameterEnginesNameTheirTransactions)
{
    struct Row
    {
        int32_t kind;
        ParamChangeOrigin origin;
        const char* name;
        float value;
        int pauseMs;
        int32_t transactions;
        const char* current;
    };
    static const Row rows[] = {
        {22, kFirstSourceId, "ArpSeq_Randomize", 1.f, 1000, 1, "Sequencer Regen"},
        {22, kOriginProcessor, "ArpSeq_Velocity3", 0.2f, 1000, 2, "Sequencer Auto-Regen"},
        {22, kOriginProcessor, "ArpSeq_Velocity3", 0.7f, 50, 2, "Sequencer Auto-Regen"},
        {22, kOriginProcessor, "ArpSeq_Velocity3", 0.4f, 200, 2, "Sequencer Auto-Regen"},
        {26, kFirstSourceId, "Voice3_Analysis", 1.f, 1000, 3, "Track 3 Convert To Synthesis"},
        {26, kOriginProcessor, "Voice3_Pitch", 0.3f, 1000, 3, "Track 3 Convert To Synthesis"},
        {26, kOriginProcessor, "Voice3_WavetableVoicePath", 0.f, 1000, 4, "edit"},
    };
    UndoSystem::TimePoint now{std::chrono::seconds(100)};
    UndoSystem undo([](std::function<void()>) {});
    undo.SetClock([&] { return now; });
    bool converting = false;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        now += std::chrono::milliseconds(row.pauseMs);
        BaseController::NameUndoTransaction(undo, row.kind, "_Analysis", row.origin, row.name, ParamValue(row.value),
                                            converting);
        undo.AddLambdaChange([] { return true; }, [] { return true; }, "edit");
        EXPECT_EQ(undo.GetTransactionCount(), static_cast<std::size_t>(row.transactions));
        EXPECT_EQ(undo.GetTransactionName(static_cast<uint32_t>(undo.GetCurrentTransactionNumber())), row.current);
    }
    EXPECT_FALSE(converting);
}

} // namespace

// The preferences file is applied when the controller starts: its values
// reach the parameters flagged savedinpreffile, and only those.
TEST(ControllerPreferences, StoredValuesApplyAtStartToFlaggedParametersOnly)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    std::string other;
    {
        ControllerPtr first = MakeController();
        const uint32_t index = FindPresetFloatParam(*first);
        ASSERT_NE(index, kInvalidParamId);
        other = first->GetParamDescProxy().GetDescriptor(0, index).mName;
        ASSERT_FALSE(first->GetParamDescProxy().GetDescriptor(0, index).HasFlag(kSavedInPrefFile)) << other;
    }
    const auto file = SettingsFolder() / "plugin.pref.xml";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "<?xml version=\"1.0\"?><rootnode>"
                        << "<param name=\"Reference Pitch\" value=\"0.75\"/>"
                        << "<param name=\"" << other << "\" value=\"0.123\"/>"
                        << "</rootnode>";
    ControllerPtr c = MakeController();
    std::filesystem::remove(file);
    auto valueOf = [&](const std::string& name) {
        uint32_t index = 0;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamIndex(0, name, index)) << name;
        BaseParameter* p = c->GetParamInterface(index);
        return p ? p->GetValue().GetFloat() : -1.f;
    };
    EXPECT_FLOAT_EQ(valueOf("Reference Pitch"), 0.75f);
    EXPECT_NE(valueOf(other), 0.123f);
}

// The demo's parts keep their preferences file beside their descriptions, in
// the main slot's folder: the value set on the main slot is the one that the
// next start finds.
TEST(ControllerPreferences, MainValueSurvivesPartsSavingToTheSameFile)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    const float channel = 3.f / 16.f;
    uint32_t id = 0;
    {
        ControllerPtr first = MakeController();
        ASSERT_FALSE(first->GetSlot(1).mInstrumentName.empty());
        ASSERT_TRUE(first->GetParamDescProxy().FindParamId(0, "MIDI Channel", id));
        ASSERT_TRUE(first->PerformEdit(kOriginInternal, id, ParamValue(channel)));
        first->terminate();
    }
    ControllerPtr next = MakeController();
    const std::string file = next->GetSlot(0).mPreferences->GetPath();
    BaseParameter* p = next->GetParamInterface(id);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->GetValue().GetFloat(), channel);
    next.reset();
    std::filesystem::remove(file);
}

namespace
{

// A description file of the test root's copy, edited for one test and put
// back afterwards.
class EditedResource
{
public:
    EditedResource(const std::string& name, const std::string& before, const std::string& insert)
        : mPath(TestRoot() / "resources" / name)
    {
        std::ifstream in(mPath);
        mOriginal.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::string edited = mOriginal;
        const size_t at = edited.find(before);
        mEdited = at != std::string::npos;
        if (mEdited)
            std::ofstream(mPath, std::ios::trunc) << edited.insert(at, insert);
    }
    ~EditedResource()
    {
        if (mEdited)
            std::ofstream(mPath, std::ios::trunc) << mOriginal;
    }
    EditedResource(const EditedResource&) = delete;
    EditedResource& operator=(const EditedResource&) = delete;
    bool Edited() const { return mEdited; }

private:
    std::filesystem::path mPath;
    std::string mOriginal;
    bool mEdited = false;
};

struct ExtraParamCase
{
    const char* name;
    uint32_t slot;
    const char* file;
    const char* before; // the new parameter goes in front of this text
    const char* param;
};

class ExtraParameters : public ::testing::TestWithParam<ExtraParamCase>
{
};

} // namespace

// One more parameter moves every table index after it; the instrument still
// plays when it starts again with what its first start saved.
TEST_P(ExtraParameters, InstrumentStillPlaysAfterARestart)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    const ExtraParamCase& row = GetParam();
    // Main and part descriptions alike are read once per process.
    if (InstrumentParamDescArray::GetInstance()->GetNbInstrumentParamDesc() != 0)
        GTEST_SKIP() << "descriptions are read once per process: this case needs a process of its own";
    EditedResource edit(row.file, row.before, row.param);
    ASSERT_TRUE(edit.Edited()) << row.file;
    std::filesystem::path prefs;
    std::error_code ignored;
    {
        ControllerPtr first = MakeController();
        ASSERT_FALSE(first->GetSlot(1).mInstrumentName.empty()) << "the parts load";
        uint32_t extra = 0;
        ASSERT_TRUE(first->GetParamDescProxy().FindParamId(row.slot, "Extra", extra));
        // Each test process has a data folder of its own: nothing is left from another run.
        prefs = first->GetSlot(0).mPreferences->GetPath();
        ASSERT_EQ(prefs, SettingsFolder() / "plugin.pref.xml");
        first->terminate();
    }
    ControllerPtr next = MakeController();
    double energy = 0.;
    for (float v : RenderNote(*next))
        energy += double(v) * v;
    next->terminate();
    std::filesystem::remove(prefs, ignored);
    EXPECT_GT(energy, 1e-4);
}

// An engine value of the main slot kept as a preference reaches the engine
// when the instance starts, before the host plays or hears of it.
TEST(ControllerPreferences, AnEngineValueKeptAsAPreferenceReachesTheEngineAtStart)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    if (InstrumentParamDescArray::GetInstance()->GetNbInstrumentParamDesc() != 0)
        GTEST_SKIP() << "descriptions are read once per process: this case needs a process of its own";
    EditedResource edit("Solvane X3.xml", "display_name=\"Master Volume\"", "savedinpreffile=\"1\" ");
    ASSERT_TRUE(edit.Edited());
    const auto file = SettingsFolder() / "plugin.pref.xml";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "<?xml version=\"1.0\"?><rootnode><param name=\"master_volume\" value=\"0.25\"/></rootnode>";
    ControllerPtr c = MakeController();
    std::filesystem::remove(file);
    uint32_t id = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "master_volume", id));
    const ParamDescriptor& d = c->GetParamDescProxy().GetDescriptor(id);
    ASSERT_TRUE(d.HasFlag(kSavedInPrefFile));
    ASSERT_NE(d.mEngineParamId, kUnsetIndex);
    EXPECT_FLOAT_EQ(c->GetParamValue(id), 0.25f);
    PlugInHandler* engine = c->GetPlugInsManager()->GetActiveHandler(0);
    ASSERT_NE(engine, nullptr);
    float held = -1.f;
    ASSERT_TRUE(engine->GetParameterValue(d.mEngineParamId, &held));
    EXPECT_NEAR(held, 0.25f, 1e-6f);
    c->terminate();
    std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, ExtraParameters,
    ::testing::Values(
        ExtraParamCase{"PartInternal", 1, "SolvaneX3_part_internal.xml", "<param name=\"PresetLoading\"",
                       "<param name=\"Extra\" transmittedtoprocessor=\"0\" defaultvalnorm=\"0\"/>\n  "},
        ExtraParamCase{"PartHost", 1, "SolvaneX3_part.xml", "<param name=\"VST3_PitchBend\"",
                       "<param name=\"Extra\" display_name=\"Extra\" transmittedtoprocessor=\"0\" "
                       "defaultvalnorm=\"0.5\"/>\n  "},
        ExtraParamCase{"MainInternal", 0, "Solvane X3.xml", "<param name=\"PresetLoading\"",
                       "<param name=\"Extra\" transmittedtoprocessor=\"0\" defaultvalnorm=\"0\"/>\n    "},
        ExtraParamCase{"MainHost", 0, "Solvane X3.xml", "<param name=\"master_volume\"",
                       "<param name=\"Extra\" display_name=\"Extra\" transmittedtoprocessor=\"0\" "
                       "defaultvalnorm=\"0.5\"/>\n    "}),
    [](const ::testing::TestParamInfo<ExtraParamCase>& info) { return std::string(info.param.name); });

// The controller's program list registers it with the SDK's update handler,
// which keys dependents by address: a controller that goes, with or without
// terminate, must leave no entry that a later object at that address finds.
class ControllerLifetime : public ::testing::TestWithParam<bool>
{
};

TEST_P(ControllerLifetime, LeavesNoDependentInTheUpdateHandler)
{
    const size_t before = UpdateHandler::instance()->countDependencies();
    {
        ControllerPtr c = MakeController();
        EXPECT_GT(UpdateHandler::instance()->countDependencies(), before);
        if (GetParam())
            c->terminate();
    }
    EXPECT_EQ(UpdateHandler::instance()->countDependencies(), before);
}

INSTANTIATE_TEST_SUITE_P(Ends, ControllerLifetime, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Terminated" : "DestroyedOnly";
                         });

// The bundle may be installed read-only: an instance keeps its settings,
// database and user presets in the user's data folder, and takes over the
// database an older version kept beside the resources without changing it.
TEST(BaseControllerDataFolder, AnInstanceWritesInTheUserDataFolderAndKeepsTheOldDatabase)
{
    namespace fs = std::filesystem;
    namespace J = Quarvin::JuceQuarvinLib;
    const fs::path data = TestRoot() / "fresh-data";
    fs::remove_all(data);
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::string restore = previous ? previous : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    const fs::path oldDatabase = TestRoot() / "preset" / "db.db3";
    fs::create_directories(oldDatabase.parent_path());
    {
        J::Database old(oldDatabase.string());
        J::PrepareSchema(old);
        old.Execute("INSERT INTO Playlists (name) VALUES ('Live set')");
    }
    const auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string oldBytes = bytes(oldDatabase);

    ControllerPtr c = MakeController();
    const fs::path own = data / "Quarvin" / "Solvane X3";
    {
        ScopedMessageThreadAccess access;
        J::PresetBrowserModel& browser = c->CheckPresetBrowser();
        EXPECT_EQ(fs::path(browser.GetDatabasePath()), own / "preset" / "db.db3");
        EXPECT_EQ(browser.GetDatabase().QueryStringList("SELECT name FROM Playlists"),
                  std::vector<std::string>{"Live set"});
        browser.WaitForSetup();
    }
    EXPECT_EQ(c->GetPresetManager()->GetPresetsRoot(), (own / "preset").string());
    EXPECT_EQ(c->terminate(), kResultOk);
    c.reset();
    EXPECT_TRUE(fs::exists(own / "tmp" / "plugin.prefmidi.xml"));
    EXPECT_FALSE(fs::exists(TestRoot() / "tmp")) << "written beside the resources";
    EXPECT_EQ(bytes(oldDatabase), oldBytes);

    fs::remove_all(oldDatabase.parent_path());
    ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
}

// A data folder nobody may write (a shared home mounted read-only): the
// index lives in the user's runtime folder for the session, and the browser
// still lists the shipped presets and the user's own.
TEST(BaseControllerDataFolder, WithoutAWritableDataFolderTheBrowserKeepsASessionIndex)
{
    namespace fs = std::filesystem;
    namespace J = Quarvin::JuceQuarvinLib;
    const fs::path data = TestRoot() / "read-only-data";
    const fs::path runtime = TestRoot() / "runtime";
    fs::remove_all(data);
    fs::remove_all(runtime);
    fs::create_directories(runtime);
    const std::string previous = std::getenv("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    const char* previousRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string restoreRuntime = previousRuntime ? previousRuntime : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const fs::path own = data / "Quarvin" / "Solvane X3";
    J::TestSupport::WritePreset(own / "preset", J::TestSupport::MakeId("Mine", "Bank U", false, "Pad", "", "Me"));
    J::TestSupport::WritePreset(TestRoot() / "preset", J::TestSupport::MakeId("Shipped", "Bank F", true, "Pad", "", "Us"));
    {
        J::TestSupport::ScopedReadOnlyFolder readOnly(data);
        ControllerPtr c = MakeController();
        ScopedMessageThreadAccess access;
        J::PresetBrowserModel& browser = c->CheckPresetBrowser();
        EXPECT_EQ(fs::path(browser.GetDatabasePath()).parent_path(), runtime / "Solvane X3 presets");
        // The set-up hands each folder's changes to the message thread (this one) before the next.
        for (int tries = 0; tries < 500 && !browser.IsSetupSettled(); ++tries)
        {
            browser.ProcessDatabaseChanges();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<std::string> names;
        for (const auto& row : browser.GetRows())
            names.push_back(row.mId.mName);
        EXPECT_EQ(names, (std::vector<std::string>{"Mine", "Shipped"}));
    }
    EXPECT_FALSE(fs::exists(own / "preset" / "db.db3"));
    fs::remove_all(TestRoot() / "preset");
    ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    restoreRuntime.empty() ? ::unsetenv("XDG_RUNTIME_DIR") : ::setenv("XDG_RUNTIME_DIR", restoreRuntime.c_str(), 1);
}

namespace
{

// An instance whose start fails at its last step.
class RefusingController : public TestController
{
public:
    void OnInitialized() override { throw std::runtime_error("engine refused"); }
};

} // namespace

// A failure that reaches initialize is reported as an assertion; the log
// configuration alone decides whether it goes on to the host.
TEST(ControllerHostEntries, InitializeThrowsAFailureOnOnlyWhenTheLogAsks)
{
    TestRoot();
    {
        // An output on and no "internal" line: thrown on with the failure's text.
        ErrorLogCapture log({"init"});
        std::unique_ptr<RefusingController, ControllerDeleter> c(new RefusingController());
        try
        {
            c->initialize(nullptr);
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const std::logic_error& e)
        {
            EXPECT_STREQ(e.what(), "engine refused");
        }
        EXPECT_TRUE(log.Logged("assert fail  => engine refused\nat file : BaseController:")) << log.Text();
        c->terminate();
    }
    {
        ErrorLogCapture log({"internal"}, "assert");
        std::unique_ptr<RefusingController, ControllerDeleter> c(new RefusingController());
        EXPECT_EQ(c->initialize(nullptr), kResultFalse);
        EXPECT_FALSE(log.Logged("assert fail")) << log.Text();
        c->terminate();
    }
    // As shipped, without a configuration: the host gets the failure result.
    std::unique_ptr<RefusingController, ControllerDeleter> c(new RefusingController());
    EXPECT_EQ(c->initialize(nullptr), kResultFalse);
    c->terminate();
}

namespace
{

// An instance whose hardware display fails when terminate clears it.
class FailingClearController : public TestController
{
public:
    bool mFail = true;
    void ShowHardwareDisplayText(const std::string& text) override
    {
        if (mFail && text.empty())
            throw std::runtime_error("display gone");
        TestController::ShowHardwareDisplayText(text);
    }
};

} // namespace

// terminate reports a failure as initialize does: its own line, then the
// assertion the log configuration may throw on.
TEST(ControllerHostEntries, TerminateThrowsAFailureOnOnlyWhenTheLogAsks)
{
    TestRoot();
    for (const bool thrown : {true, false})
    {
        SCOPED_TRACE(thrown ? "no internal line" : "internal assert");
        ErrorLogCapture log = thrown ? ErrorLogCapture({"init"}) : ErrorLogCapture({"internal"}, "assert");
        std::unique_ptr<FailingClearController, ControllerDeleter> c(new FailingClearController());
        ASSERT_EQ(c->initialize(nullptr), kResultOk);
        try
        {
            EXPECT_EQ(c->terminate(), kResultFalse);
            EXPECT_FALSE(thrown) << "nothing thrown";
        }
        catch (const std::logic_error& e)
        {
            EXPECT_TRUE(thrown);
            EXPECT_STREQ(e.what(), "display gone");
        }
        EXPECT_EQ(log.Logged("assert fail  => display gone\nat file : BaseController:"), thrown) << log.Text();
        c->mFail = false;
        EXPECT_EQ(c->terminate(), kResultOk);
    }
}

// A featured list the user edited, its first item naming no preset: that
// item is skipped with an error line and the instance starts on the next.
TEST(ControllerHostEntries, AFeaturedItemWithoutAPathIsSkippedAndTheNextOneStarts)
{
    namespace fs = std::filesystem;
    const fs::path presets = TestRoot() / "preset";
    fs::remove_all(presets);
    const fs::path shipped = fs::path(SOLVANE_RESOURCES_DIR).parent_path() / "presets" / "Solvane X3";
    fs::create_directories(presets / "Solvane X3" / "Factory" / "Essentials");
    fs::copy_file(shipped / "Factory" / "Essentials" / "Welcome",
                  presets / "Solvane X3" / "Factory" / "Essentials" / "Welcome");
    std::ofstream(presets / "Solvane X3" / "presets.featured.xml")
        << "<rootnode><item><name>Lost</name></item>"
           "<item><path>Solvane X3/Factory/Essentials/Welcome</path></item></rootnode>";
    {
        ErrorLogCapture log({"init"});
        ControllerPtr c = MakeController(false);
        EXPECT_EQ(c->initialize(nullptr), kResultOk) << log.Text();
        EXPECT_TRUE(log.Logged("presets.featured.xml: item 1 skipped")) << log.Text();
        EXPECT_EQ(c->GetPresetManager()->GetState().mPresetData.mId.mName, "Welcome");
        EXPECT_TRUE(c->WasDefaultPresetApplied());
    }
    fs::remove_all(presets);
}

struct HostRuleCase
{
    const char* host;        // the name the host gives
    const char* executable;  // the path the instance finds itself run from
    int32_t family;
    bool sendsMidi;        // the engines' output notes reach the host
    bool macroEditToHost;  // a macro driving nothing is told to the host
    bool destinationGesture;  // a macro's gesture opens its one destination's too
};

void PrintTo(const HostRuleCase& c, std::ostream* out) { *out << c.executable; }

class HostRules : public ::testing::TestWithParam<HostRuleCase>
{
};

// The rules the host's executable chooses, seen at the host's own calls;
// the name the host gives chooses none of them.
TEST_P(HostRules, FollowTheHostsExecutable)
{
    const HostRuleCase& rule = GetParam();
    TestRoot();
    NamedHost host(rule.host);
    SetHostExecutablePathForTests(rule.executable);
    struct PathBack
    {
        ~PathBack() { SetHostExecutablePathForTests(nullptr); }
    } pathBack;
    ControllerPtr c(new TestController());
    ASSERT_EQ(c->initialize(&host), kResultOk);
    ScopedMessageThreadAccess access;
    EXPECT_EQ(c->GetHostFamily(), rule.family);
    ASSERT_NE(c->GetProcessDataManager(), nullptr);
    EXPECT_EQ(c->GetProcessDataManager()->SendsMidiToHost(), rule.sendsMidi);

    // Main-slot macros that nothing drives: one of a single mapping, and one
    // with a single destination (the hardware knob is both).
    ParamMappingMgr& mapping = c->GetParamMappingMgr();
    std::optional<uint32_t> lone, linked;
    uint32_t destination = 0;
    Vst::ParameterInfo info{};
    for (int32 i = 0; i < c->getParameterCount() && (!lone || !linked); ++i)
    {
        ASSERT_EQ(c->getParameterInfo(i, info), kResultOk);
        const ParamDescriptor& d = c->GetParamDescriptor(info.id);
        if (info.id >= kParamIdsPerSlot || (d.mMappingFlags & kMappable) == 0 ||
            !mapping.GetMappedParamsForDestination(info.id).empty())
            continue;
        uint32_t found = 0;
        if (!linked && mapping.GetUniqueMappedDestination(info.id, found))
        {
            linked = info.id;
            destination = found;
        }
        if (!lone && d.mNbMapping == 1)
            lone = info.id;
    }
    ASSERT_TRUE(lone && linked) << "the demo has both";

    RecordingComponentHandler handler;
    c->setComponentHandler(&handler);
    const float before = c->GetParameter(*lone).GetValue().GetFloat();
    c->PerformEdit(kFirstSourceId, *lone, ParamValue(before > 0.5f ? 0.25f : 0.75f));
    const bool told = std::any_of(handler.edits.begin(), handler.edits.end(),
                                  [&](const auto& edit) { return edit.first == *lone; });
    EXPECT_EQ(told, rule.macroEditToHost);

    // The macro engine's own gestures of its destination.
    handler.gestures.clear();
    c->BeginEdit(kFirstSourceId, *linked);
    c->EndEdit(kFirstSourceId, *linked);
    const uint32_t shown = c->PublishedHostId(destination).value_or(destination);
    using Gesture = std::pair<char, Vst::ParamID>;
    const std::vector<Gesture> expected =
        rule.destinationGesture
            ? std::vector<Gesture>{{'b', *linked}, {'b', shown}, {'e', shown}, {'e', *linked}}
            : std::vector<Gesture>{{'b', *linked}, {'e', *linked}};
    EXPECT_EQ(handler.gestures, expected);
    c->setComponentHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostRules,
                         ::testing::Values(HostRuleCase{"Digital Performer 11", "/opt/MOTU/Digital Performer 11",
                                                        0, false, true, false},
                                           HostRuleCase{"FL Studio 21", "/opt/FL Studio 21/FL64", 3, true, false, false},
                                           HostRuleCase{"Ableton Live 12", "/opt/Ableton/Live 12 Suite/Live", 1, true,
                                                        true, true},
                                           HostRuleCase{"Bitwig Studio", "/usr/bin/bitwig-studio", 0, true, true,
                                                        false},
                                           // A name alone is no host kind.
                                           HostRuleCase{"FL Studio 21", "/usr/bin/ardour7", 0, true, true, false}),
                         [](const auto& info) {
                             std::string name;
                             for (const char ch : std::string(std::strrchr(info.param.executable, '/') + 1))
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name;
                         });

// A failure inside a host's value change is the same assertion report,
// thrown on to the host only when the log configuration asks.
TEST(ControllerHostEntries, AHostValueFailureIsReportedAndThrownOnOnlyWhenTheLogAsks)
{
    TestRoot();
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    uint32_t pan = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(2, "part_pan", pan));
    struct Refusing : IParamListener
    {
        void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin) override
        {
            throw std::runtime_error("listener refused");
        }
    } listener;
    c->RegisterParamListener(pan, &listener);
    {
        ErrorLogCapture log({"init"});
        try
        {
            c->setParamNormalized(pan, 0.25);
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const std::logic_error& e)
        {
            EXPECT_STREQ(e.what(), "false");
        }
        EXPECT_TRUE(log.Logged("assert fail  => false\nat file : BaseController:1989\nlistener refused")) << log.Text();
    }
    {
        ErrorLogCapture log({"internal"}, "assert");
        EXPECT_EQ(c->setParamNormalized(pan, 0.5), kResultFalse);
        EXPECT_FALSE(log.Logged("assert fail")) << log.Text();
    }
    // As shipped, without a configuration: the host gets the failure result.
    EXPECT_EQ(c->setParamNormalized(pan, 0.75), kResultFalse);
    c->UnregisterParamListener(pan, &listener);
}
} // namespace BaseControllerTestLocal
