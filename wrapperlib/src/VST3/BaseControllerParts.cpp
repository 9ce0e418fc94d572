// The parts around their instruments: the engine's feedback streams, the
// reserved MIDI controllers a part answers to, which part is current and the
// part interfaces inside the main interface.
#include "VST3/BaseController.h"

#include "Interfaces/IControllerEditor.h"
#include "Params/ParameterDescriptors.h"
#include "Params/Preferences.h"
#include "Preset/PresetInstruments.h"
#include "PresetDB/BrowseTree.h"
#include "PresetDB/PresetBrowserModel.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerTables.h"
#include "VST3/VST2/NKSHostNotifier.h"
#include "VST3/PresetManager.h"

#include "CException.h"
#include "CLog.h"
#include "Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{

namespace
{
constexpr uint32_t kInternalBit = 0x80000000u;
// The catalogue id of the multi-instrument host product, whose resources
// may hold a part instrument's MIDI configuration.
constexpr int32_t kMultiHostInstrumentId = 60;
// How long the instrument's splash shows before the part's interface is built.
constexpr int kSplashMs = 100;
constexpr int kNksColourDelayMs = 500;

class OneShotTimer final : public juce::Timer
{
public:
    explicit OneShotTimer(std::function<void()> onTick) : mOnTick(std::move(onTick)) {}
    void timerCallback() override
    {
        stopTimer();
        mOnTick();
    }

private:
    std::function<void()> mOnTick;
};
} // namespace

// ---------------------------------------------------------------------------
// Feedback streams

void BaseController::BindSlotStreams(uint32_t slot)
{
    if (slot >= mParamDescProxy.GetNbSlots() || mParamDescProxy.GetSlotDescriptorsIndex(slot) < 0)
        return;
    const InstrumentParamDesc& table = mParamDescProxy.GetInstrumentParamDesc(slot);
    // Off the message thread (a host's setupProcessing) the edits go there
    // in one message rather than one each.
    std::vector<std::pair<uint32_t, ParamValue>> posted;
    const bool post = PostsEdits();
    const auto postMade = [&posted, this] {
        if (!posted.empty())
            mMessageListener->PostEdits(kOriginProcessor, std::move(posted));
    };
    try
    {
        BindStreamsOf(slot, table, post, posted);
    }
    catch (...)
    {
        postMade(); // the edits made before, as when each went alone
        throw;
    }
    postMade();
}

void BaseController::BindStreamsOf(uint32_t slot, const InstrumentParamDesc& table, bool post,
                                   std::vector<std::pair<uint32_t, ParamValue>>& posted)
{
    std::set<int32_t> seen;
    for (uint32_t tableId : table.GetStreamParamIds())
    {
        const int32_t stream = table.GetDescriptor(tableId).mStreamId;
        if (!seen.insert(stream).second)
            throw CException("Multiple streams define the same id for their \"stream\" attribute.", "BaseController",
                             6219);
        const bool internal = (tableId & kInternalBit) != 0;
        const uint32_t index = tableId & ~kInternalBit;
        if (mParamDescProxy.IsParamIndexOutOfRange(slot, index, internal))
        {
            CLog::Log("parameters", CLog::kError, "Can't send engine value to controller: param ", index,
                      " doesn't exist in slot ", slot);
            return;
        }
        SpinLockedFloatBuffer* buffer = nullptr;
        if (stream < 0 || !mProcessDataManager ||
            !mProcessDataManager->GetFeedbackStream(slot, static_cast<uint32_t>(stream), buffer) || buffer == nullptr)
            continue;
        // The value is the buffer's address in this process: such parameters
        // stay out of state, presets and undo.
        const uint32_t id = (index + slot * kParamIdsPerSlot) | (internal ? kInternalBit : 0u);
        const uint64_t address = reinterpret_cast<uintptr_t>(buffer);
        if (post)
            posted.emplace_back(id, ParamValue(&address, sizeof(address)));
        else
            PerformEdit(kOriginProcessor, id, ParamValue(&address, sizeof(address)));
    }
}

// ---------------------------------------------------------------------------
// Reserved MIDI controllers of a slot

std::optional<uint32_t> BaseController::GetReservedControllerTarget(uint32_t slot, uint32_t index) const
{
    if (slot >= kNbProcessorSlots || index >= kReservedControllerNames.size())
        return std::nullopt;
    const ReservedControllerTarget& target = mReservedControllers[slot][index];
    return target.mValid ? std::optional<uint32_t>(target.mId) : std::nullopt;
}

void BaseController::BuildReservedControllers(uint32_t slot, const std::string& instrumentName)
{
    if (slot >= kNbProcessorSlots)
        return;
    // The part's own MIDI configuration: the user's copy first, then the
    // installed one, then the one inside the multi-instrument product.
    const std::string data = Resources::GetInstance()->GetProgramDataPath() + "/Quarvin/";
    const std::string host = JuceQuarvinLib::GetInstrumentNameFromId(kMultiHostInstrumentId);
    const std::string candidates[] = {
        data + instrumentName + "/tmp/plugin.prefmidi.xml",
        data + instrumentName + "/resources/plugin.prefmidi.xml",
        data + host + "/resources/" + instrumentName + "/resources/plugin.prefmidi.xml",
    };
    // Made only when the part has a file: an empty manager assigns nothing,
    // and its tables are a good part of an instance's start.
    std::unique_ptr<MidiConfigManager> config;
    const auto partIndexOf = [this, slot](const std::string& name) -> int32_t {
        const auto index = mParamDescProxy.GetParamIndex(slot, name);
        return index ? static_cast<int32_t>(*index) : -1;
    };
    for (const std::string& path : candidates)
    {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error) && std::ifstream(path).good())
        {
            config = std::make_unique<MidiConfigManager>();
            config->LoadMIDIConfigs(path, false, partIndexOf);
            break;
        }
    }

    const uint32_t slotBase = slot * kParamIdsPerSlot;
    const uint32_t partHostCount = mParamDescProxy.GetNbVstParams(slot);
    for (size_t i = 0; i < kReservedControllerNames.size(); ++i)
    {
        ReservedControllerTarget& target = mReservedControllers[slot][i];
        target = ReservedControllerTarget();
        const std::string name = kReservedControllerNames[i];
        if (const auto own = mParamDescProxy.GetParamIndex(slot, name))
        {
            target = {*own + slotBase, true};
            continue;
        }
        const auto main = mParamDescProxy.GetParamIndex(0, name);
        if (!main || mParamDescProxy.GetSlotDescriptorsIndex(0) < 0)
            continue;
        int32_t controller = -1;
        if (mParamDescProxy.GetInstrumentParamDesc(0).GetReservedControllerNumber(*main, controller) != 0)
        {
            CLog::Log("midi", CLog::kInfo,
                      "BaseController::getMidiControllerAssignment : cannot found steinberg id for parameter", name);
            continue;
        }
        int32_t param = -1, takeover = 0;
        float low = 0.f, high = 1.f;
        bool relative = false;
        if (config && config->GetAssignedParam(controller, 0, param, low, high, relative, takeover, false) &&
            param >= 0 && static_cast<uint32_t>(param) < partHostCount)
            target = {static_cast<uint32_t>(param) + slotBase, true};
    }
}

// ---------------------------------------------------------------------------
// Part selection

void BaseController::SelectPart(uint32_t part)
{
    mParamMappingMgr.SelectSlot(part);
    if (part != 0 && part < kNbProcessorSlots)
    {
        mSlots[part].mPreferences->Load();
        ApplySavedValuesToSlot(part);
    }
    else if (part == 0)
    {
        ResetTakeoverStates();
        ResetSplitLearn();
    }

    if (mPluginPresetManager != nullptr && mPluginPresetManager->GetCurrentPart() != 0)
    {
        // A knob's delayed load must not land in the part being left.
        CheckHardwareBrowser().StopPendingLoad();
        // Which parts hold an instrument: the current multi preset's entries,
        // the loaded slots where it has none.
        const auto& entries = mPluginPresetManager->GetState().mPresetData.mChildren;
        const auto holds = [&](uint32_t p) {
            return p <= entries.size() ? entries[p - 1].mInstrumentId != 0 : mSlots[p].mInstrumentId != 0;
        };
        const bool first = holds(1), second = holds(2);
        int32_t choice = mPluginPresetManager->GetCurrentPart();
        if (first && !second)
            choice = 1;
        else if (second && !first)
            choice = 2;
        mPluginPresetManager->SetCurrentPart(choice);
    }
    if (mPluginPresetManager != nullptr)
        CheckHardwareBrowser().NotifyPresetLoaded();
}

void BaseController::OnPartInstrumentChanged(int32_t part)
{
    if (part != 1 && part != 2)
        return;
    if (!mEditor || !mEditor->HasRootView())
        return;
    mEditor->RaiseSlotEdited(part);
    const int32_t id = mSlots[part].mInstrumentId;
    mEditor->ShowInstrumentSplash(id == kOwnInstrumentId ? std::string(kOwnInstrumentName)
                                                         : JuceQuarvinLib::GetInstrumentName(id));
    // The splash gets its time on screen before the build: the host's loop
    // runs meanwhile instead of a nested one.
    mPendingPartChanges.push_back(part);
    if (!mPartChangeTimer)
    {
        mPartChangeTimer = std::make_unique<OneShotTimer>([this] {
            std::vector<int32_t> parts;
            parts.swap(mPendingPartChanges);
            // Runs inside the host's event loop: nothing may escape.
            for (int32_t p : parts)
            {
                try
                {
                    ContinuePartInstrumentChange(p);
                }
                catch (const std::exception& e)
                {
                    CLog::Log("gui", CLog::kError, "part ", p, " interface not brought in line: ", e.what());
                }
            }
        });
    }
    if (!mPartChangeTimer->isTimerRunning())
        mPartChangeTimer->startTimer(kSplashMs);
}

void BaseController::ShowChangedPartPages(uint32_t slot)
{
    if (!mEditor || !mEditor->HasRootView())
        return;
    for (int32_t part = 1; part <= 2; ++part)
    {
        if (slot != 0 && static_cast<uint32_t>(part) != slot)
            continue;
        // The load took the old page down with the old instrument; nothing
        // else asks for the new one while the editor stays open.
        const ControllerSlot& s = mSlots[part];
        const bool pending =
            std::find(mPendingPartChanges.begin(), mPendingPartChanges.end(), part) != mPendingPartChanges.end();
        if (s.mInstrumentName != s.mInterfaceName && !pending)
            OnPartInstrumentChanged(part);
    }
}

void BaseController::ContinuePartInstrumentChange(int32_t part)
{
    if (!mEditor || !mEditor->HasRootView() || part < 1 || part > 2)
        return;
    ControllerSlot& s = mSlots[part];
    const std::string name = s.mInstrumentName;
    bool built = true;
    if (name != s.mInterfaceName)
    {
        UnloadSlotGui(part);
        if (mParamDescProxy.GetSlotDescriptorsIndex(part) != -1 && !name.empty())
        {
            if (BuildSlotGui(part, name, mEditor->IsCheckBuild()))
                s.mInterfaceName = name;
            else
            {
                CLog::Log("gui", CLog::kError, "Building gui failed for ", name);
                UnloadSlotGui(part);
                built = false;
            }
        }
    }
    mEditor->RaiseSlotLoaded();
    mEditor->ShowInstrumentSplash({});
    if (!built)
        mEditor->RaiseGuiBuildInvalid();
}

void BaseController::OnEditorOpened()
{
    // While its set-up runs, the browser refreshes itself when the set-up ends.
    if (mPresetBrowser && mHardwareBrowser && !mHardwareBrowser->IsSetupRunning() &&
        !mHardwareBrowser->IsListModeActive())
    {
        mPresetBrowser->UpdateSmartFilledControllers(false);
        mHardwareBrowser->RefreshResults();
    }
    // The loaded parts show their interfaces in the new main interface.
    for (int32_t part = 1; part <= 2; ++part)
        if (!mSlots[part].mInstrumentName.empty())
            OnPartInstrumentChanged(part);
}

void BaseController::BuildShownPartPages()
{
    if (!mEditor || !mEditor->HasRootView() || mPendingPartChanges.empty())
        return;
    std::vector<int32_t> now;
    std::vector<int32_t> later;
    for (int32_t part : mPendingPartChanges)
        (mEditor->IsPartPageShown(static_cast<uint32_t>(part)) ? now : later).push_back(part);
    if (now.empty())
        return;
    mPendingPartChanges = std::move(later);
    if (mPendingPartChanges.empty() && mPartChangeTimer)
        mPartChangeTimer->stopTimer();
    for (int32_t part : now)
    {
        try
        {
            ContinuePartInstrumentChange(part);
        }
        catch (const std::exception& e)
        {
            CLog::Log("gui", CLog::kError, "part ", part, " interface not brought in line: ", e.what());
        }
    }
}

bool BaseController::BuildSlotGui(uint32_t slot, const std::string& instrumentName, bool keepImages)
{
    return mEditor && mEditor->BuildSlotGui(slot, instrumentName, keepImages);
}

void BaseController::UnloadSlotGui(uint32_t slot)
{
    if (slot < kNbProcessorSlots)
        mSlots[slot].mInterfaceName.clear();
    if (mEditor)
        mEditor->UnloadSlotGui(slot);
}

void BaseController::SetSlotGuiVisible(uint32_t slot, bool visible)
{
    if (slot >= kNbProcessorSlots)
        return;
    mGuiVisible[slot].exchange(visible);
    if (!visible && IsTerminated())
        return;
    if (const auto id = GetReservedInternalParamIdEntry(kReservedGuiVisible, slot))
        if (FindParameterQuiet(*id) != nullptr)
            PerformEdit(kOriginInternal, *id, ParamValue(visible ? 1.0f : 0.0f));
}

// ---------------------------------------------------------------------------
// NKS hosts

void BaseController::NKSColorUpdaterTimer::timerCallback()
{
    stopTimer();
    if (BaseControllerMessageListener* listener = mOwner.GetMessageListener())
        listener->ShowParameterValues(0);
}

bool BaseController::IsNksHost() const
{
    return mVst2HostLink != nullptr && mVst2HostLink->HostSupportsVendorCallbacks();
}

void BaseController::StartNksColourTimer()
{
    if (!IsNksHost())
        return;
    mNKSColorTimer = std::make_unique<NKSColorUpdaterTimer>(*this);
    mNKSColorTimer->startTimer(kNksColourDelayMs);
}

// ---------------------------------------------------------------------------
// Sample-rate warning

void BaseController::ShowSampleRateWarning()
{
    mSampleRateInRange.store(false);
    if (mEditor)
        mEditor->ShowSampleRateWarning();
    // The host asks for the latency again whether an interface shows the
    // warning or not: the engine runs at a rate it does not support.
    if (componentHandler != nullptr)
        componentHandler->restartComponent(Steinberg::Vst::kLatencyChanged);
}

} // namespace Quarvin::WrapperLib
