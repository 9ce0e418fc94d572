/*
 * Binds the general preset logic of IPresetManager to one controller, so that presets can be
 * loaded into its processor slots while audio runs. Load is the centre: it notes the request, has
 * the engines switched or the slot faded out, raises the loading flag, lets the controller run the
 * base class's load, and ends with display and speech feedback. SetPresetLoading and EndOpenLoad
 * bracket that work and drive the undo recorder, which exists only when there is a controller. The
 * other methods carry samples, SysEx files, preferences, macros and part changes between the
 * preset in the state and the controller. Without a controller they mostly do nothing or return a
 * neutral value.
 */
#include "VST3/PresetManager.h"
#include "QuarvinProcessor/PlugInsManager.h"

#include "Interfaces/ISamplesManager.h"
#include "Interfaces/ISpeechOutput.h"
#include "Params/Preferences.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetParamWrapper.h"
#include "Preset/PresetParts.h"
#include "Preset/PresetSysEx.h"
#include "Preset/PresetTables.h"
#include "Samples/ControllerSamples.h"
#include "Samples/SamplesManager.h"
#include "VST3/ActionsNodeBuilder.h"
#include "VST3/BaseController.h"
#include "VST3/ControllerTables.h"
#include "VST3/HardwareDisplayText.h"
#include "VST3/MessageThread.h"
#include "VST3/UndoSystem.h"

#include "CLog.h"
#include "CTiming.h"
#include "math/SaturatingCast.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

namespace Quarvin::WrapperLib
{

using JuceQuarvinLib::PresetData;
using JuceQuarvinLib::PresetDataId;

namespace
{

// Polls every 1 ms for at most 100 ms (steady clock: a clock change must not stretch the wait).
template <typename Done>
void WaitBriefly(Done done)
{
    // The condition is tested before the clock, so one that already holds costs no sleep. Nothing
    // tells the caller whether the condition was met or the time ran out: a caller that depends on
    // it must look again, as Load does by withdrawing its switch request.
    const auto start = std::chrono::steady_clock::now();
    while (!done() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Roles of the main slot's reserved parameters used here.
constexpr uint32_t kHardwareFilterMode = 11;
constexpr uint32_t kHardwareFilterDisplay = kReservedListSelect;
constexpr uint32_t kSpecialMapControllerTab = 14;
constexpr uint32_t kSpecialPresetMode = 5;

// The prefix is looked up under the host instrument's id whatever preset is handled, so a slot has
// one prefix for export and import alike.
std::string PartPrefix(uint32_t slot)
{
    return JuceQuarvinLib::GetPartName(slot, JuceQuarvinLib::kHostInstrumentId).first;
}

}  // namespace

// With a null controller the wrapper and the undo recorder are not made, and only the modes, the
// instrument id and the creation time are set. That is why the methods below test mController or
// mUndoRecorder before they use them.
PresetManager::PresetManager(BaseController* controller) : mController(controller)
{
    if (mController != nullptr)
    {
        auto wrapper = std::make_unique<PresetParamWrapper>(*mController, mController->GetParamDescProxy());
        wrapper->SetInstrumentVersion(JuceQuarvinLib::kOwnInstrumentId, mController->GetResourcesVersion());
        // The two lambdas below keep this plain pointer and do not own the controller, so it has
        // to outlive the wrapper they are given to.
        BaseController* controller = mController;
        wrapper->SetMappingEditedSource([controller] { return controller->GetParamMappingMgr().IsMappingEdited(); });
        // Another instrument's version is that of its description file, known
        // once a slot holds it.
        wrapper->SetInstrumentVersionSource([controller](int32_t instrumentId) -> std::string {
            // The first slot that both holds the instrument and has a parameter table gives the
            // version. A matching slot without a table does not end the search, and an instrument
            // found in no slot gets an empty text.
            for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
                if (controller->GetSlot(slot).mInstrumentId == instrumentId)
                    if (const InstrumentParamDesc* table = controller->GetParamDescProxy().FindTable(slot))
                        return table->GetInstrumentVersionGenerated();
            return {};
        });
        // The plain pointer is taken before the move, which leaves the local wrapper empty.
        // mWrapper only observes: ownership goes to SetPresetParamWrapper.
        mWrapper = wrapper.get();
        SetPresetParamWrapper(std::move(wrapper));
        mUndoRecorder = std::make_unique<PresetUndoRecorder>(mController->GetUndoSystem(), *this);
    }
    mModes = JuceQuarvinLib::ReadModeMarkerFiles();
    // Sound design starts switched on only when both marks were read as set; one alone leaves it
    // off.
    mSoundDesignOn = mModes.mSoundDesign && mModes.mFactorySave;
    GetState().mPresetData.mId.mInstrumentId = JuceQuarvinLib::kOwnInstrumentId;
    // Microseconds since the epoch of the system clock, so a wall-clock time and not a measure for
    // durations.
    mCreationTime = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
}

PresetManager::~PresetManager()
{
    // The recorder was handed this manager, so it goes while the manager is still whole. The
    // wrapper, whose lambdas hold the controller pointer, is dropped next and not left to the base
    // class's destruction.
    mUndoRecorder.reset();
    SetPresetParamWrapper(nullptr);
}

void PresetManager::SetFactorySaveMode(bool on)
{
    mModes.mFactorySave = on;
    // Truncating makes the file hold exactly one character, '1' or '0', however often the mode
    // changes. The mode in memory has already changed by then and does not depend on the file.
    std::ofstream out(JuceQuarvinLib::GetModeMarkerFolder() + "/sounddesignmode.txt",
                      std::ios::binary | std::ios::trunc);
    if (out)
        out << (on ? '1' : '0');
}

void PresetManager::SetSoundDesignMode(bool on)
{
    // Both values change before the marker is written, so a failed write costs only a warning: the
    // mode still holds for as long as this manager lives.
    mSoundDesignOn = on;
    mModes.mFactorySave = on;
    if (!AuthoringModeMarkers::WriteSoundDesignMode(JuceQuarvinLib::GetModeMarkerFolder(), on))
        CLog::Log("preset", CLog::kWarning, "cannot write the sound-design marker");
}

bool PresetManager::IsApplyingState()
{
    return mController != nullptr && mController->IsApplyingState();
}

bool PresetManager::UndoStepCanBegin()
{
    // The undo recorder takes no step before initialize ends or while a
    // state is applied.
    return mController != nullptr && mController->IsInitialized() && !mController->IsApplyingState();
}

bool PresetManager::IsPresetLoading()
{
    return mController != nullptr && mController->IsPresetLoadingFlag();
}

// Needs a controller: the callers test mController first. An id of -1 means that slot 0 has no
// parameter for this role, and the call then does nothing.
void PresetManager::SetReservedSpecialParam(uint32_t role, float value)
{
    const int32_t id = mController->GetSpecialParamId(0, role);
    if (id != -1)
        mController->performEdit(kOriginInternal, static_cast<uint32_t>(id), ParamValue(value));
}

// The counterpart of SetReservedSpecialParam for the reserved internal parameters, with the same
// need for a controller. Here a missing parameter shows as an empty result instead of -1.
void PresetManager::SetReservedInternal(uint32_t index, float value)
{
    if (const auto id = mController->GetReservedInternalParamIdEntry(index, 0))
        mController->performEdit(kOriginInternal, *id, ParamValue(value));
}

void PresetManager::SetHardwareFilterMode(float value)
{
    if (mController != nullptr)
        SetReservedInternal(kHardwareFilterMode, value);
}

void PresetManager::SetHardwareFilterDisplay(float index)
{
    if (mController == nullptr)
        return;
    const auto id = mController->GetReservedInternalParamIdEntry(kHardwareFilterDisplay, 0);
    if (!id)
        return;
    const std::size_t items = mController->GetParamDescriptor(*id).GetItems().size();
    const int32_t position = SaturatingCast<int32_t>(index);
    // Turns a list position into the 0 to 1 range of a parameter. With 5 items, position 2 gives 2
    // / 4 = 0.5. A list of one item, or none, gives 0 and so avoids a division by zero. A position
    // beyond the list, say 7 of 5, gives 1.75 and is clamped to 1 below.
    const float value = items > 1 ? static_cast<float>(position) / static_cast<float>(items - 1) : 0.f;
    mController->performEdit(kOriginInternal, *id, ParamValue(std::clamp(value, 0.f, 1.f)));
}

void PresetManager::SendHardwareDisplayText(const std::string& text)
{
    if (mController == nullptr)
        return;
    mController->ShowHardwareDisplayText(text);
}

void PresetManager::SetMapControllerTab(float value)
{
    if (mController != nullptr)
        SetReservedSpecialParam(kSpecialMapControllerTab, value);
}

float PresetManager::GetMapControllerTab()
{
    if (mController == nullptr)
        return 0.f;
    const int32_t id = mController->GetSpecialParamId(0, kSpecialMapControllerTab);
    // A slot 0 without this parameter reads as 0, the same answer as without a controller.
    return id == -1 ? 0.f : mController->GetParamValue(static_cast<uint32_t>(id));
}

bool PresetManager::SetStateFromPresetData(const PresetData& preset)
{
    // Without a controller there is nothing to apply the state to, and that counts as success.
    return mController == nullptr || mController->setStateFromPresetData(preset, true);
}

int32_t PresetManager::ControllerHook2()
{
    return mController != nullptr ? mController->ControllerHook2() : 0;
}

bool PresetManager::IsMidiAssignOn()
{
    if (mController == nullptr)
        return false;
    const auto id = mController->GetReservedInternalParamIdEntry(kReservedMidiAssign, 0);
    return id && mController->GetParamValue(*id) > 0.f;
}

// Called with true when a load starts and, through EndOpenLoad, with false when it ends. The
// controller's flag follows on each call, whatever the slot; the PresetLoading parameter and the
// undo step have conditions of their own.
void PresetManager::SetPresetLoading(bool loading, uint32_t slot)
{
    if (mController == nullptr)
        return;
    mController->SetPresetLoading(loading);
    // The parameter follows only loads of slot 0, and none made while a state is applied. Testing
    // for -1 here, although SetReservedSpecialParam does so too, keeps the log from reporting a
    // parameter that does not exist.
    if (slot == 0 && !mController->IsApplyingState() && mController->GetSpecialParamId(0, kSpecialPresetLoading) != -1)
    {
        CLog::Log("audio_engine", CLog::kNotice, "[Controller] set param PresetLoading to ", loading ? 1 : 0);
        SetReservedSpecialParam(kSpecialPresetLoading, loading ? 1.f : 0.f);
    }
    const bool initialized = mController->IsInitialized();
    // The undo step of a load remembers the playlist row: without a preset
    // browser there is none, and the load goes without an undo step. Loads
    // that take no undo step (initialize's, a host's state) leave a deferred
    // browser unmade: the first block comes without opening its database.
    if (loading && (UndoStepCanBegin() ? IsPresetBrowserControllerCreated() : IsPresetBrowserControllerCreatedOrDeferred()))
        mUndoRecorder->BeginPresetUndoTransaction(0, mController->IsApplyingState(), initialized);
    else
    {
        mUndoRecorder->EndPresetUndoTransaction(mController->IsApplyingState(), initialized);
        // The loop runs over a copy of the list, since a callback may add or remove listeners.
        // Asking IsListening before each call keeps a listener that an earlier callback removed
        // from being called.
        for (IListener* listener : GetListenersSnapshot())
            if (IsListening(listener))
                listener->OnPresetLoadingEnded();
    }
}

void PresetManager::EndOpenLoad(uint32_t slot)
{
    const uint32_t bit = 1u << (slot & 31u);
    // fetch_and returns the mask as it was before, so only the call that really clears the bit
    // ends the load. For slot 2 the bit is 4: the first call finds it and clears it, a second
    // finds 0 and does nothing. Masking the slot with 31 keeps the shift within the width of the
    // integer.
    if ((mOpenLoads.fetch_and(~bit) & bit) != 0)
        SetPresetLoading(false, slot);
}

// Brings the mode parameter of a slot in line with the current preset. Slots above 2 and slots
// without such a parameter are left alone.
void PresetManager::UpdatePresetModeParameter(uint32_t slot)
{
    if (mController == nullptr || slot > 2)
        return;
    const int32_t id = mController->GetSpecialParamId(slot, kSpecialPresetMode);
    if (id == -1)
        return;
    const PresetData& current = GetState().mPresetData;
    int32_t mode = current.mId.mMode;
    // Children are numbered from slot 1, so slot 2 reads mChildren[1]. When the preset has no such
    // child, the mode of the preset itself stands.
    if (slot != 0 && current.mChildren.size() >= slot)
        mode = current.mChildren[slot - 1].mMode;
    // The parameter knows two positions only: mode 1 gives 1, any other mode gives 0.
    mController->performEdit(kOriginInternal, static_cast<uint32_t>(id), ParamValue(mode == 1 ? 1.f : 0.f));
}

void PresetManager::SetLoadedPreset(const PresetData& preset, uint32_t slot)
{
    IPresetManager::SetLoadedPreset(preset, slot);
    // A single preset (mode 0) of a multi-part host loaded on slot 0 refreshes the mode parameter
    // of slot 1 instead of slot 0. This comes after the base call because
    // UpdatePresetModeParameter reads the preset kept in the state, not the one passed in.
    const bool singleOfHost = slot == 0 && preset.mId.mMode == 0 &&
                              JuceQuarvinLib::IsMultiPartHost(preset.mId.mInstrumentId);
    UpdatePresetModeParameter(singleOfHost ? 1 : slot);
}

void PresetManager::NoteLoadRequest(const PresetData& preset, uint32_t slot)
{
    // Mode and slot are noted for each load, but the preview mark only for slot 0: a load into a
    // part keeps the mark of the last whole load. A missing "Preview Mode" parameter counts as
    // off.
    mLoadMode = preset.mId.mMode;
    mLoadSlot = static_cast<int32_t>(slot);
    if (slot != 0 || mController == nullptr)
        return;
    // The controller's reserved table leaves this entry without a name: it is found by its own.
    const auto id = mController->GetParamDescProxy().GetParamId(0, "Preview Mode");
    mPreview = id && mController->GetParamValue(*id) > 0.5f;
}

// There are two ways to bring in the new engines: a switch requested from the audio thread, or a
// fade-out followed by a shift of the instrument ids. Each wait is limited by WaitBriefly, so a
// stalled audio thread delays the load but does not block it. True means that the values were
// applied and that RunPresetLoad succeeded too, or that there is no controller to load into.
bool PresetManager::Load(const PresetData& preset, uint32_t slot)
{
    if (mController == nullptr)
        return true;
    if (slot >= kNbProcessorSlots)
        return false;
    NoteLoadRequest(preset, slot);
    CTiming timing("PresetManager::Load", CLog::kNotice, true);
    // Parameters and the current preset belong to the message thread: a load
    // from another thread runs between two of its messages, and ends there.
    ScopedMessageThreadAccess access;
    BaseController& c = *mController;

    const int32_t instrument = preset.mId.mInstrumentId;
    const bool multi = JuceQuarvinLib::IsMultiPartHost(instrument);
    int32_t part1 = 0;
    int32_t part2 = 0;
    if (multi)
    {
        part1 = JuceQuarvinLib::GetInstrumentOfSlot(preset, 1);
        part2 = JuceQuarvinLib::GetInstrumentOfSlot(preset, 2);
    }
    // With smooth transitions the audio thread switches the engines itself,
    // but not while a host state is applied: it only plays silence then.
    bool switching = c.GetPlugInsManager() != nullptr && c.GetPlugInsManager()->GetSmoothTransition() &&
                     c.IsProcessCalled() && !IsApplyingState();
    // A part the load does not fill keeps its instrument (its engine stays,
    // or is put back after a switch): the next switch must know it is there.
    if (!multi || preset.mChildren.empty())
        part1 = static_cast<int32_t>(c.GetSlot(1).mInstrumentId);
    // With a preset of one child, part1 was taken from the preset above, while part2 is whatever
    // slot 2 holds now. A preset that is not multi keeps the instruments of both slots.
    if (!multi || preset.mChildren.size() < 2)
        part2 = static_cast<int32_t>(c.GetSlot(2).mInstrumentId);
    // A preset of the instrument itself holds its own parts' values: a part
    // a multi preset gave another instrument gets its own part back first.
    const bool ownPreset = slot == 0 && instrument == JuceQuarvinLib::kOwnInstrumentId;
    // True only for a preset of the own instrument loaded on slot 0 while the part holds some
    // other instrument. A held id of 0 names no instrument to replace and is left alone.
    const auto ownPartBack = [&](int32_t held) {
        return ownPreset && held != 0 && held != JuceQuarvinLib::kOwnInstrumentId;
    };
    const bool part1Back = ownPartBack(part1);
    const bool part2Back = ownPartBack(part2);
    // The id is corrected before the switch or shift below, so that these already name the
    // instrument the part will have. The flag stays behind, because the engine itself is loaded
    // later, inside RunPresetLoad.
    if (part1Back)
        part1 = JuceQuarvinLib::kOwnInstrumentId;
    if (part2Back)
        part2 = JuceQuarvinLib::kOwnInstrumentId;
    if (switching)
    {
        c.ReleaseFinishedSwitches();
        if (slot == 0)
            c.RequestSwitchAll(instrument, part1, part2);
        else
            c.RequestSlotSwitch(slot, instrument);
        // A request state of 1 means the audio thread has not taken the request yet. The wait can
        // also end by time, which is why the request is withdrawn below and not assumed to be
        // done.
        WaitBriefly([&] { return c.GetSlotSwitchRequest(slot) != 1; });
        // A switch carried out after the engines below are put in would swap
        // them out again: a request the audio thread did not take is withdrawn
        // and the load goes on as without switching.
        if (c.WithdrawSlotSwitch(slot))
            switching = false;
        c.ReleaseFinishedSwitches();
    }
    // This is deliberately not an else of the block above: a withdrawn request has just cleared
    // switching, and that load must still take the fade-out route.
    if (!switching)
    {
        // A fade starts only from state 0, so one already under way or finished is not started
        // again. While a state is applied none is started.
        if (c.GetSlotFadeState(slot) == 0 && !IsApplyingState())
            c.SetSlotFadeOut(slot);
        // The wait is made only if process calls have come. It lasts while the fade state is 1 and
        // ends after 100 ms at the latest; the load goes on either way.
        if (c.IsProcessCalled())
            WaitBriefly([&] { return c.GetSlotFadeState(slot) != 1; });
        // A load on slot 0 gives ids to all three slots, one into a part only to its own slot. For
        // a multi preset that slot gets the instrument of the matching part, not the id of the
        // host.
        if (slot == 0)
            c.ShiftInstrumentIds(instrument, part1, part2);
        else
            c.ShiftSlotInstrumentId(slot, multi ? JuceQuarvinLib::GetInstrumentOfSlot(preset, slot) : instrument);
    }

    // The flag goes up first and the bit is set after it, so a set bit stands for a load whose
    // start has been announced and whose end is still owed. EndOpenLoad pays that debt once.
    SetPresetLoading(true, slot);
    mOpenLoads.fetch_or(1u << (slot & 31u));
    if (slot == 0)
        c.GetParamMappingMgr().ClearHeldSelectIds();
    // The slots are held against the audio thread only while the values are
    // applied; edits meanwhile stay in the controller and are sent at the end,
    // so nothing here waits on a slot the audio thread holds.
    bool ok = false;
    bool bound = false;
    // However the load ends, the preset manager takes edits again, before
    // the load's feedback.
    struct EndLoading
    {
        PresetManager& mManager;
        uint32_t mSlot;
        ~EndLoading()
        {
            // Also while a throw unwinds: nothing may leave this destructor.
            try
            {
                mManager.EndOpenLoad(mSlot);
            }
            catch (const std::exception& e)
            {
                CLog::Log("preset", CLog::kError, "Preset load not ended cleanly: ", e.what());
            }
            catch (...)
            {
                CLog::Log("preset", CLog::kError, "Preset load not ended cleanly");
            }
        }
    };
    // A preset whose mappings fail still ends its load: the slots play on.
    try
    {
        // The guard lives inside the try block and is made before RunPresetLoad. Its destructor
        // therefore runs after the slots are done with, whether by return or by exception, but
        // before the catch below and before GiveLoadFeedback. Moving it out of this scope would
        // give the feedback while the preset still counts as loading.
        const EndLoading endLoading{*this, slot};
        // The order inside the callback matters: part instruments first, then the engines put back
        // after a switch, and the values last. The values have to meet the engines and parameters
        // they belong to.
        bound = c.RunPresetLoad(slot, [&] {
            // Only the fade-out route has a fade to clear; after a switch the slot's fade is not
            // touched.
            if (!switching)
                c.ClearSlotFade(slot);
            // A multi preset names the instruments of its parts: their engines and parameters come first.
            if (multi && slot != 0)
                c.LoadPartInstrument(slot, JuceQuarvinLib::GetInstrumentOfSlot(preset, slot));
            else if (multi)
            {
                if (switching)
                    c.LoadSlotContent(0, JuceQuarvinLib::kOwnInstrumentId, {});
                // Only parts the preset really has are loaded. With one child, slot 2 keeps its
                // engine, which matches the part2 taken from the slot further up.
                if (!preset.mChildren.empty())
                    c.LoadPartInstrument(1, part1);
                if (preset.mChildren.size() >= 2)
                    c.LoadPartInstrument(2, part2);
            }
            if (part1Back)
                c.LoadPartInstrument(1, part1);
            if (part2Back)
                c.LoadPartInstrument(2, part2);
            if (switching)
                c.PutBackSwitchedEngines(slot);
            // The answer is used twice: RunPresetLoad gets it as the callback's result, and ok
            // keeps it for the feedback and the return value.
            ok = IPresetManager::Load(preset, slot);
            return ok;
        });
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, "Preset not fully applied: ", e.what());
        // ok may already be true here, when the values were applied and RunPresetLoad threw
        // afterwards. Resetting it prevents feedback for a load that reports failure.
        ok = false;
    }

    // Feedback depends on ok alone. A preset whose values were applied but for which RunPresetLoad
    // answered false is still shown and spoken, although Load returns false.
    if (ok)
        GiveLoadFeedback(slot);
    return ok && bound;
}

std::string PresetManager::FindParameterNameBySecondName(const std::string& secondName)
{
    if (mController == nullptr)
        return {};
    const InstrumentParamDescProxy& proxy = mController->GetParamDescProxy();
    // A negative index means that slot 0 has no descriptors, so this has to be tested before their
    // range is asked for. Only slot 0 is searched.
    if (proxy.GetSlotDescriptorsIndex(0) < 0)
        return {};
    const ParamDescriptor* found = FindBySecondName(proxy.GetVstParamRange(0), secondName);
    return found != nullptr ? found->mName : std::string();
}

// Works in steps. A load without browse marks only sends the display text. One that came from
// browsing also speaks the name, if speech is on, and sends the two-line text when both lines are
// filled. A hardware browse skips the first text and gets only the two-line one. In playlist mode
// nothing is given at all. Needs a controller, which Load has tested.
void PresetManager::GiveLoadFeedback(uint32_t slot)
{
    // A browser still to be made would have no browse under way: the display
    // names the preset without making it.
    if (IsPresetBrowserDeferred())
    {
        SendHardwareDisplayText(JuceQuarvinLib::PresetManagerBrowser::LoadedDisplayText(GetLoadedBeforeBrowserName()));
        return;
    }
    JuceQuarvinLib::IPresetBrowser* browser = GetPresetBrowser();
    if (browser == nullptr || browser->IsPlaylistMode())
        return;
    const JuceQuarvinLib::PresetBrowseMarks marks = browser->GetBrowseMarks();
    if (!marks.mHardwareBrowse)
        SendHardwareDisplayText(browser->GetDisplayText());
    if (!marks.mHardwareBrowse && !marks.mNextStep && !marks.mPreviousStep && !marks.mBrowse)
        return;
    const JuceQuarvinLib::TwoLineDisplay lines = browser->GetDisplayLines();
    if (ISpeechOutput* speaker = mController->GetSpeechOutput(); speaker != nullptr && speaker->IsEnabled())
    {
        // A step from the hardware's previous or next control names the preset only.
        const bool stepped = marks.mNextStep || marks.mPreviousStep;
        // For a preset named "Glass" a step says "Glass", while any other browse says "Loaded
        // Glass".
        speaker->Speak((stepped ? "" : "Loaded ") + SpokenPresetName(slot));
    }
    if (!lines.mLower.empty() && !lines.mUpper.empty())
        SendHardwareDisplayText(FormatTwoLineDisplayText(lines, true));
}

// Chooses the name by slot and by the edited part, which counts from 1. For slot 0 with part 2 of
// a multi preset edited, the name is that of mChildren[1]; with no valid edited part it is the
// name of the whole preset.
std::string PresetManager::SpokenPresetName(uint32_t slot)
{
    const PresetData& current = GetState().mPresetData;
    const int32_t edited = GetEditedPart();
    const bool editedPart = JuceQuarvinLib::IsMultiPartHost(current.mId.mInstrumentId) && edited >= 1 &&
                            static_cast<std::size_t>(edited) <= current.mChildren.size();
    if (slot == 0)
        return editedPart ? current.mChildren[static_cast<std::size_t>(edited - 1)].mName : current.mId.mName;
    const std::vector<PresetDataId>* parts = &current.mChildren;
    // While a part is edited, the slots mean the parts inside that part, so the names come from
    // its own list of children. If that list is missing, the children of the whole preset are
    // used.
    if (editedPart && current.mChildrenOfChildren.size() >= static_cast<std::size_t>(edited))
        parts = &current.mChildrenOfChildren[static_cast<std::size_t>(edited - 1)];
    // A part the list lacks: the preset's own name.
    return parts->size() >= slot ? (*parts)[slot - 1].mName : current.mId.mName;
}

bool PresetManager::LoadIntoPart(const PresetData& single, uint32_t part)
{
    if (part < 1 || part > 2)
        return false;
    // The conversion rewrites the preset for its slot, so it works on a copy and the caller's
    // preset stays as it was. If it fails, nothing is loaded.
    PresetData placed = single;
    if (!JuceQuarvinLib::ConvertPresetToTonehallSlot(placed, part, 2))
        return false;
    return Load(placed, part);
}

bool PresetManager::LoadPresetIntoPart(const PresetDataId& id, int32_t sourcePart, uint32_t destinationPart)
{
    if (mController == nullptr)
        return IPresetManager::LoadPresetIntoPart(id, sourcePart, destinationPart);
    // destinationPart counts from 0 and becomes slot destinationPart + 1 at the end, hence the
    // limit one below the number of slots.
    if (destinationPart >= kNbProcessorSlots - 1)
        return false;
    PresetData read;
    if (!ReadPresetDataFromBrowser(id, read))
    {
        CLog::Log("preset", CLog::kError, " [ LoadPresetIntoPart ] ", "no readable preset file for ", id.ToString());
        return false;
    }
    // The parts of this plug-in are its part slots: part p of a preset is
    // slot p + 1, whose values the preset keeps under that slot's prefix.
    const uint32_t source = static_cast<uint32_t>(std::max(sourcePart, 0)) + 1;
    // source is at least 1, because a negative sourcePart counts as part 0. A multi preset is
    // reduced to a single holding that part; if this fails, the current sound is left alone.
    if (JuceQuarvinLib::IsMultiPartHost(read.mId.mInstrumentId))
    {
        if (!JuceQuarvinLib::ConvertTonehallSlotToPluginSingle(read, source))
            return false;
    }
    else
    {
        const std::string prefix = JuceQuarvinLib::GetPartName(source, JuceQuarvinLib::kHostInstrumentId).first;
        const std::string anySlot = "_Slot";
        // One value name that begins with "_Slot" is enough to treat the preset as one of the
        // whole instrument. Comparing only the first characters is fine for shorter names too:
        // they simply do not match.
        const bool whole = std::any_of(read.mValues.begin(), read.mValues.end(), [&](const auto& value) {
            return value.first.compare(0, anySlot.size(), anySlot) == 0;
        });
        // A preset of the whole instrument gives that part's values; a part preset is taken as it is.
        if (whole)
        {
            // The names are map keys and cannot be changed in place, so new maps are built. For a
            // prefix P, the key P + "Gain" becomes "Gain". Values of other slots and those without
            // a prefix are left out.
            std::map<std::string, float> values;
            std::map<std::string, std::string> texts;
            for (const auto& [name, value] : read.mValues)
                if (name.compare(0, prefix.size(), prefix) == 0)
                    values[name.substr(prefix.size())] = value;
            for (const auto& [name, text] : read.mStringValues)
                if (name.compare(0, prefix.size(), prefix) == 0)
                    texts[name.substr(prefix.size())] = text;
            read.mValues = std::move(values);
            read.mStringValues = std::move(texts);
        }
        // Both kinds of preset end up as a plain single without parts, the form LoadIntoPart is
        // given to convert for the destination slot.
        read.mChildren.clear();
        read.mChildrenOfChildren.clear();
        read.mId.mMode = 0;
    }
    return LoadIntoPart(read, destinationPart + 1);
}

bool PresetManager::RemoveCurrentPresetSlot(uint32_t slot)
{
    PresetData& current = GetState().mPresetData;
    // Works directly on the preset in the state. One without a name or a pack is refused and stays
    // unchanged.
    if (current.mId.mName.empty() || current.mId.mPackName.empty())
        return false;
    return JuceQuarvinLib::RemoveSlot(current, slot);
}

bool PresetManager::SaveSlotPreset(const PresetData& preset, uint32_t slot, bool makeCurrent)
{
    // The product ids and the extra text of the preset and its children are emptied in a copy, so
    // they do not reach the saved preset while the caller's data keeps them.
    PresetData copy = preset;
    copy.mId.mProductIds.clear();
    copy.mId.mExtraText.clear();
    for (PresetDataId& part : copy.mChildren)
    {
        part.mProductIds.clear();
        part.mExtraText.clear();
    }
    return IPresetManager::SaveSlotPreset(copy, slot, makeCurrent);
}

PresetData PresetManager::GetCurrentPresetData()
{
    return mController != nullptr ? mController->GetCurrentPresetData() : PresetData();
}

namespace
{
// This plug-in's presets keep the samples of its parts under the part prefixes.
bool UsesPartSamples(int32_t instrumentId)
{
    return instrumentId == JuceQuarvinLib::kOwnInstrumentId || JuceQuarvinLib::IsMultiPartHost(instrumentId);
}
}  // namespace

// Adds to files without clearing it, so the caller can gather several presets in one list. Presets
// of other instruments are handled once with an empty prefix; those of this plug-in once per slot,
// each under the prefix of that slot.
void PresetManager::ExportPresetSamples(PresetData& preset, std::vector<JuceQuarvinLib::FileToExport>& files,
                                        int32_t /*flag*/)
{
    if (mController == nullptr)
        return;
    if (!UsesPartSamples(preset.mId.mInstrumentId))
    {
        SampleExportHelper settings;
        if (!mController->GetSampleExportSettings(preset.mId.mInstrumentId, settings))
            return;
        std::vector<SamplesManager::ExportRecord> records;
        SamplesManager::ExportSamples(preset, records, settings, std::string(), false);
        for (const auto& record : records)
            files.push_back({record.mSource, record.mDestination, record.mBaseFolder});
        return;
    }
    for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
    {
        // A slot without a samples manager has no export settings and adds nothing; the slots
        // after it are still handled.
        SamplesManager* samples = FindSlotSamplesManager(*mController, slot);
        if (samples == nullptr)
            continue;
        std::vector<SamplesManager::ExportRecord> records;
        SamplesManager::ExportSamples(preset, records, samples->GetExportSettings(), PartPrefix(slot), false);
        for (const auto& record : records)
            files.push_back({record.mSource, record.mDestination, record.mBaseFolder});
    }
}

void PresetManager::ImportPresetSamples(PresetData& preset, std::vector<JuceQuarvinLib::FileToImport>& files,
                                        int32_t /*flag*/, JuceQuarvinLib::ImportFileRules& rules)
{
    if (mController == nullptr || files.empty())
        return;
    // Plans and carries out the import in one go. The plan can be empty, and calling an empty one
    // would throw, so the condition tests it first.
    if (const JuceQuarvinLib::SampleImportPlan plan = PlanPresetSampleImport(preset))
        plan(preset, files, rules);
}

// Splits the import in two: everything that needs the controller is read now, and the returned
// function holds only copies of it. The function captures neither this manager nor the controller,
// so it can run later and on another thread without touching either.
JuceQuarvinLib::SampleImportPlan PresetManager::PlanPresetSampleImport(const PresetData& preset)
{
    // The settings are read here; the plan only works on files and copies.
    struct Slot
    {
        SampleExportHelper settings;
        std::string prefix;
        std::vector<std::string> extensions;
    };
    std::vector<Slot> slots;
    const bool parts = UsesPartSamples(preset.mId.mInstrumentId);
    if (mController != nullptr && !parts)
    {
        // Instruments other than this plug-in's have a single entry with an empty prefix, and only
        // .wav files are accepted for them.
        SampleExportHelper settings;
        // Without a samples folder no file is taken.
        if (mController->GetSampleExportSettings(preset.mId.mInstrumentId, settings) &&
            !settings.mSamplesFolder.empty())
            slots.push_back({std::move(settings), std::string(), {".wav"}});
    }
    else if (mController != nullptr)
        for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
        {
            SamplesManager* samples = FindSlotSamplesManager(*mController, slot);
            if (samples == nullptr)
                continue;
            // This is a copy, so pointing its samples folder at the user's folder below does not
            // change the settings of the samples manager.
            SampleExportHelper settings = samples->GetExportSettings();
            // Imported samples are the user's: they go to the user's own
            // samples folder when it lies apart, where a reference finds them.
            if (!settings.mUserSamplesFolder.empty())
                settings.mSamplesFolder = settings.mUserSamplesFolder;
            // Without a samples folder no file is taken; all go to one folder.
            if (settings.mSamplesFolder.empty() ||
                (!slots.empty() && settings.mSamplesFolder != slots.front().settings.mSamplesFolder))
                continue;
            // The first slot accepted fixes the folder. If slots 0, 1 and 2 use folders A, B and
            // A, then slots 0 and 2 are planned and slot 1 is left out. The lambda below relies on
            // this, since the rules have room for one root only.
            slots.push_back({std::move(settings), PartPrefix(slot), samples->GetSampleExtensions()});
        }
    // Nowhere to place them: no plan, so no thread is started for nothing.
    if (slots.empty())
        return {};
    return [slots = std::move(slots), parts](PresetData& imported, std::vector<JuceQuarvinLib::FileToImport>& files,
                                             JuceQuarvinLib::ImportFileRules& rules) {
        if (files.empty() || slots.empty())
            return;
        // Imported samples are user content: they go below the samples
        // folder's user folder, where the reference logic places them, and
        // nowhere else.
        const auto allow = [&rules](const std::string& folder, const std::vector<std::string>& extensions) {
            rules.mRoot = folder;
            rules.mOwnedFolder = JuceQuarvinLib::kUserBank;
            for (const std::string& extension : extensions)
                if (std::find(rules.mExtensions.begin(), rules.mExtensions.end(), extension) ==
                    rules.mExtensions.end())
                    rules.mExtensions.push_back(extension);
        };
        if (!parts)
        {
            // The single entry stored for another instrument is used, and files is worked on
            // directly. No merging is needed with only one slot.
            SamplesManager::ImportSamplesIntoBundleFiles(imported, files, slots.front().settings, std::string(),
                                                         rules.mStop);
            allow(slots.front().settings.mSamplesFolder, slots.front().extensions);
            return;
        }
        // Each slot starts from a fresh copy of the incoming files, so what one slot does to its
        // records does not disturb the next. A file path enters placed once, with the record of
        // the first slot that gives it. The preset, in contrast, is shared, so the changes for all
        // prefixes gather in it.
        std::vector<JuceQuarvinLib::FileToImport> placed;
        for (const Slot& slot : slots)
        {
            std::vector<JuceQuarvinLib::FileToImport> copy = files;
            SamplesManager::ImportSamplesIntoBundleFiles(imported, copy, slot.settings, slot.prefix, rules.mStop);
            for (auto& file : copy)
                if (std::none_of(placed.begin(), placed.end(),
                                 [&](const auto& p) { return p.mFilePath == file.mFilePath; }))
                    placed.push_back(std::move(file));
            allow(slot.settings.mSamplesFolder, slot.extensions);
        }
        // The list is replaced only after the last slot, because the loop copies the original
        // files anew for each one.
        files = std::move(placed);
    };
}

JuceQuarvinLib::IUndoSystem* PresetManager::GetUndoSystem()
{
    return mController != nullptr ? &mController->GetUndoSystem() : nullptr;
}

void PresetManager::SetUndoEnabled(bool enabled)
{
    if (mController != nullptr)
        static_cast<IBaseController&>(*mController).SetUndoEnabled(enabled);
}

void PresetManager::BeginPresetUndo(uint32_t slot)
{
    // The browser is not made for a step that cannot begin.
    if (mUndoRecorder && UndoStepCanBegin() && IsPresetBrowserControllerCreated())
        mUndoRecorder->BeginPresetUndoTransaction(static_cast<int32_t>(slot), IsApplyingState(),
                                                  mController->IsInitialized());
}

void PresetManager::EndPresetUndo()
{
    // The recorder exists only if the constructor was given a controller, so this test covers the
    // use of mController as well.
    if (mUndoRecorder)
        mUndoRecorder->EndPresetUndoTransaction(IsApplyingState(), mController->IsInitialized());
}

void PresetManager::CancelPresetUndo()
{
    if (mUndoRecorder)
        mUndoRecorder->CancelPresetUndoTransaction();
}

// Besides marking, an edit can turn a single preset of the host into a multi. That takes a
// controller, no load under way, a current host preset of mode 0, a parameter of slot 0 and one
// that is not a list.
void PresetManager::MarkPartModified(uint32_t paramId, uint32_t slot, uint32_t part)
{
    IPresetManager::MarkPartModified(paramId, slot, part);
    // A locked parameter kept through a load marks the preset, but the
    // preset being loaded is not turned into another.
    if (mController == nullptr || IsLoading())
        return;
    const PresetDataId& current = GetState().mPresetData.mId;
    // Parameter ids come in blocks per slot: with blocks of N ids, id 2N + 5 belongs to slot 2.
    // The internal flag is masked out before the division, as it would otherwise count into the
    // slot number.
    const uint32_t paramSlot = (paramId & ~kInternalParamFlag) / kParamIdsPerSlot;
    if (current.mInstrumentId != JuceQuarvinLib::kHostInstrumentId || current.mMode != 0 || paramSlot != 0)
        return;
    // Stepped choices keep the single preset; continuous edits make it a multi.
    if (mController->GetParamDescriptor(paramId).mIsList)
        return;
    // The answer is not needed: if a preset is pending, the conversion is refused with a warning
    // and the edit itself still stands.
    ConvertSingleOnSlot1ToMulti();
}

void PresetManager::SetEditedPart(int32_t part)
{
    IPresetManager::SetEditedPart(part);
    if (mController == nullptr)
        return;
    // Back to the whole preset: a mapping begun on a part ends.
    ParamMappingMgr& macros = mController->GetParamMappingMgr();
    if (part == 0 && macros.IsMappingInProgress())
        macros.SetMappingInProgress(false);
}

bool PresetManager::ConvertSingleOnSlot1ToMulti()
{
    // A pending preset would meet a state that was converted underneath it, so the conversion is
    // refused. Otherwise the loader is reset after the base class has changed the preset. True
    // means only that no load stood in the way.
    if (GetPresetLoader().HasPendingPreset())
    {
        CLog::Log("preset", CLog::kWarning, "Cannot convert to multi during a preset load");
        return false;
    }
    IPresetManager::ConvertSingleOnSlot1ToMulti();
    GetPresetLoader().Reset();
    return true;
}

bool PresetManager::TurnMultiToSingle(int32_t slot)
{
    // The same guard and the same reset as in ConvertSingleOnSlot1ToMulti, for the way back.
    if (GetPresetLoader().HasPendingPreset())
    {
        CLog::Log("preset", CLog::kWarning, "Cannot come back to single during a preset load");
        return false;
    }
    IPresetManager::TurnMultiToSingle(slot);
    GetPresetLoader().Reset();
    return true;
}

bool PresetManager::CanImportSysEx(const std::string& file)
{
    // A file counts as importable when the controller has a converter for it. ImportSysEx asks for
    // the converter again, so the two calls do not depend on each other.
    return mController != nullptr && mController->GetSysExConverter(file) != nullptr;
}

void PresetManager::ImportSysEx(const std::string& file, std::vector<PresetData>& presets, const std::string& pack)
{
    if (mController == nullptr)
        return;
    const auto converter = mController->GetSysExConverter(file);
    if (!converter)
        return;
    // presets is replaced as a whole here, but stays untouched when there is no controller or no
    // converter. The new presets are also added to the database.
    presets = JuceQuarvinLib::BuildSysExPresets(*converter, file, pack);
    AddPresetsToDataBase(presets, false);
}

// Reads an instrument's sample lists at the first request and keeps them. The pointer returned
// leads into mSampleLists, so this manager owns what it points to. Failures are not kept: the next
// request reads the file again and logs again.
const SamplesManagerNode* PresetManager::FindSampleLists(int32_t instrumentId)
{
    if (const auto found = mSampleLists.find(instrumentId); found != mSampleLists.end())
        return &found->second;
    const InstrumentSamplesNode found =
        ReadInstrumentSamplesNode(JuceQuarvinLib::GetInstrumentNameFromId(instrumentId));
    using Fault = InstrumentSamplesNode::Fault;
    switch (found.fault)
    {
    case Fault::kNone: break;
    case Fault::kNoFile:
        CLog::Log("preset", CLog::kError, "Samples check : couldn't find the file ", std::string());
        return nullptr;
    case Fault::kUnreadable:
        CLog::Log("preset", CLog::kError, "Samples check : couldn't read the file ", found.path);
        return nullptr;
    case Fault::kNoRootNode:
        CLog::Log("preset", CLog::kError, "Samples check : couldn't find the node rootnode in the file ", found.path);
        return nullptr;
    case Fault::kNoSamplesManager:
        CLog::Log("preset", CLog::kError, "Samples check : couldn't find the node samplesmanager in the file ",
                  found.path);
        return nullptr;
    }
    try
    {
        // The scope must live as long as the node is being read. The node is read before emplace
        // is entered, so an exception leaves no half-filled entry in mSampleLists.
        const ActionsFileScope scope(found.path);
        return &mSampleLists.emplace(instrumentId, ReadSamplesManagerNode(found.node, "PresetManager")).first->second;
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, "Samples check : couldn't read the file ", found.path, " : ", e.what());
        return nullptr;
    }
}

void PresetManager::CheckPresetSamples(JuceQuarvinLib::IPresetCheckReport& report, const PresetData& preset,
                                       int32_t context)
{
    namespace fs = std::filesystem;
    using JuceQuarvinLib::kSampleMissingCheck;
    const int32_t instrument = preset.mId.mInstrumentId;
    const auto& checked = JuceQuarvinLib::kSampleCheckedInstruments;
    if (std::find(checked.begin(), checked.end(), instrument) == checked.end())
        return;
    const SamplesManagerNode* lists = FindSampleLists(instrument);
    if (lists == nullptr)
        return;
    const std::string folder =
        JuceQuarvinLib::ISamplesManager::GetSamplesFolder(JuceQuarvinLib::GetInstrumentNameFromId(instrument));
    for (const std::string& name : lists->mSettings.mSampleParams)
    {
        // Only sample parameters the preset has a text for are checked; one that is absent or has
        // an empty path is no fault of the preset.
        const auto stored = preset.mStringValues.find(name);
        if (stored == preset.mStringValues.end())
            continue;
        const std::string relative = JuceQuarvinLib::ISamplesManager::AudioSample(stored->second).GetPath();
        if (relative.empty())
            continue;
        // Without a samples folder nothing is looked up in the working folder.
        const fs::path full = folder.empty() ? fs::path(relative) : fs::path(folder) / relative;
        std::error_code error;
        // With folder "/lib" and the path "a/b.wav", "/lib/a/b.wav" is looked up. Without a folder
        // a relative path stays relative and is reported without a lookup. A file whose existence
        // cannot be determined counts as missing too.
        if (!full.is_absolute() || !fs::exists(full, error) || error)
            report.AddIssue(kSampleMissingCheck, preset.mId.mName, context, preset);
        if (!mPathCaseCheck)
            continue;
        try
        {
            // This check answers by throwing: a normal return means the path is accepted, and an
            // exception of whatever type becomes an issue in the report.
            mPathCaseCheck(full.string());
        }
        catch (...)
        {
            report.AddIssue(kSampleMissingCheck, preset.mId.mName, context, preset);
        }
    }
}

bool PresetManager::GetPreferenceInt(const std::string& name, int32_t& value)
{
    // The preferences methods all work on slot 0. When there is no controller or the slot has no
    // preferences, the getters return false and leave the caller's variable as it was.
    if (mController == nullptr || !mController->GetSlot(0).mPreferences)
        return false;
    return mController->GetSlot(0).mPreferences->GetIntValue(name, value);
}

bool PresetManager::GetPreferenceFloat(const std::string& name, float& value)
{
    if (mController == nullptr || !mController->GetSlot(0).mPreferences)
        return false;
    return mController->GetSlot(0).mPreferences->GetFloatValue(name, value);
}

void PresetManager::SetPreferenceValue(const std::string& name, bool save, float value)
{
    if (mController == nullptr || !mController->GetSlot(0).mPreferences)
        return;
    // The value takes effect in the preferences object at once. Saving is a separate step, so a
    // caller with several changes can ask for it with the last one only. SetPreferenceText works
    // the same way.
    mController->GetSlot(0).mPreferences->SetFloatValue(name, value);
    if (save)
        mController->SaveParamValueForSlot(0);
}

bool PresetManager::GetPreferenceText(const std::string& name, std::string& text)
{
    if (mController == nullptr || !mController->GetSlot(0).mPreferences)
        return false;
    return mController->GetSlot(0).mPreferences->GetStringValue(name, text);
}

void PresetManager::SetPreferenceText(const std::string& name, const std::string& text, bool save)
{
    if (mController == nullptr || !mController->GetSlot(0).mPreferences)
        return;
    mController->GetSlot(0).mPreferences->SetStringValue(name, text);
    if (save)
        mController->SaveParamValueForSlot(0);
}

bool PresetManager::ResetMacros(int32_t parts, uint64_t macro, bool thisMacroOnly)
{
    if (mController == nullptr)
        return false;
    IBaseController& controller = *mController;
    return controller.ResetMacros(parts, macro, thisMacroOnly);
}

bool PresetManager::ReloadPartMacros(int32_t part, uint64_t macro, bool oneMacro)
{
    // A macro index beyond 32 bits names no macro.
    if (mController == nullptr || macro > std::numeric_limits<uint32_t>::max())
        return false;
    IBaseController& controller = *mController;
    // The range test above keeps this cast exact: 4294967296 would otherwise turn into macro 0 and
    // reload the wrong one.
    return controller.AssignMacro(part, static_cast<uint32_t>(macro), oneMacro);
}

bool PresetManager::ReloadCurrentSlotMappings()
{
    if (mController == nullptr)
        return false;
    mController->GetParamMappingMgr().ReloadCurrentSlot();
    // True only says that there was a controller to ask; the reload itself reports nothing here.
    return true;
}

void PresetManager::SetCurrentPart(int32_t part)
{
    mCurrentPart = part;
    // Part 0 is remembered like any other, but the controller is told only about real parts.
    if (part != 0 && mController != nullptr)
        mController->OnPartInstrumentChanged(part);
}

void PresetManager::ResetPartPreset(uint32_t part)
{
    auto& parts = GetState().mPresetData.mChildren;
    // Parts count from 1, so part 2 is parts[1], and 0 or a number beyond the list is ignored. The
    // entry is emptied and not erased, because erasing it would move the later parts to other
    // slots.
    if (part >= 1 && part <= parts.size())
        parts[part - 1] = JuceQuarvinLib::PresetDataId();
}

}  // namespace Quarvin::WrapperLib
