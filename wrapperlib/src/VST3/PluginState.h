#pragma once
// The host's state of the plug-in: one preset archive. setState only reads;
// the message thread applies what was read. Owned by the controller, which
// forwards its VST3 state calls here.

#include "Preset/IPresetManager.h"
#include "Preset/PresetData.h"

#include <pluginterfaces/base/ftypes.h>
#include <pluginterfaces/base/ibstream.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace Quarvin::WrapperLib
{

inline constexpr const char* kStateModifiedKey = "__STATE__RESERVED__MODIFIED";

class PluginState
{
public:
    enum ReadResult : int32_t
    {
        kRead = 0,
        kError = 1,
        kEmpty = 2,
    };

    // Receives its own copy of a state read by setState; runs it on the
    // message thread (at once when already there, else posted).
    using ApplyFunction = std::function<void(JuceQuarvinLib::PresetData state)>;

    // Reads one archive from the stream into target. Refuses streams larger
    // than the archive limit without reading them. target changes only on kRead.
    static ReadResult ReadState(Steinberg::IBStream* stream, JuceQuarvinLib::PresetData& target);
    // One write call; a short write is logged.
    static void WriteStateToStream(Steinberg::IBStream* stream, JuceQuarvinLib::PresetData& data);

    // VST3 setState. A stream without bytes, or a damaged one, answers
    // kResultFalse with a log line and changes nothing; no stream at all
    // answers kResultOk. Under the AAX wrapper the odd calls are ignored.
    Steinberg::tresult SetState(Steinberg::IBStream* stream, bool isAAXWrapper, const ApplyFunction& apply);
    // The one setup that sends the processor state separately.
    static bool ReadsComponentState(const std::string& hostName, int32_t hostType)
    {
        return hostName == "VST3-AU Wrapper" && hostType == kFLStudioHostType;
    }
    static constexpr int32_t kFLStudioHostType = 15;

    // Reads only when readIt (the FL host through the AU wrapper); the values
    // read override those of the next setState.
    Steinberg::tresult SetComponentState(Steinberg::IBStream* stream, bool readIt);
    // The "savedinstate" parameters, the current identity ("STATE" when it
    // has no name or bank), its parts and the modified mark.
    Steinberg::tresult GetState(Steinberg::IBStream* stream, JuceQuarvinLib::IPresetManager& presetManager,
                                const std::function<void(const JuceQuarvinLib::PresetData&)>& written = {});

    // Message thread: loads the state through the preset manager with
    // applyingFlag raised, shows the preset name, and restores the modified
    // mark when honourModified and the state carries it.
    static bool ApplyState(const JuceQuarvinLib::PresetData& data, bool honourModified,
                           JuceQuarvinLib::IPresetManager& presetManager, bool initialized,
                           std::atomic<bool>& applyingFlag,
                           const std::function<void(const std::string&)>& showDisplayText = {});

    // Debug dumps into the resources folder, only when "state" logs debug.
    static void DumpStateToDebugFile(const JuceQuarvinLib::PresetData& data, const std::string& fileName);

    JuceQuarvinLib::PresetData GetPendingState() const;
    bool HasPendingState() const { return mHasPendingState.load(); }
    int32_t GetSetStateCount() const { return mSetStateCount.load(); }

private:
    mutable std::mutex mMutex;  // the two records below
    JuceQuarvinLib::PresetData mPendingState;
    JuceQuarvinLib::PresetData mComponentState;
    bool mHasComponentState = false;
    std::atomic<bool> mHasPendingState{false};
    std::atomic<int32_t> mSetStateCount{0};
};

}  // namespace Quarvin::WrapperLib
