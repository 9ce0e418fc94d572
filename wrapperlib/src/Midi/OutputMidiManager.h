#pragma once
// Keeps a hardware MIDI controller in step with the instrument: holds the
// controller definitions, the current one and its output device, and turns
// parameter changes into SysEx, RPN and NRPN messages. Owns the sender
// thread, which drains the engine values that the audio thread queues.

#include "Midi/HWController.h"
#include "Midi/MidiPort.h"
#include "Midi/MidiRPN.h"
#include "Params/BaseParameter.h"
#include "QuarvinProcessor/ProcessorInterface.h"
#include "QuarvinProcessor/SpscQueue.h"

#include <rapidxml/rapidxml.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class MidiConfigManager;
}

namespace Quarvin::WrapperLib
{

struct ParamDescriptor;

// What the manager needs of the plug-in controller.
class IOutputMidiHost
{
public:
    virtual ~IOutputMidiHost() = default;
    // Null when no parameter has the id.
    virtual BaseParameter* FindMidiOutputParam(uint32_t id) = 0;
    virtual const ParamDescriptor* FindMidiOutputDescriptor(uint32_t id) = 0;
    virtual std::string GetMidiControllerPreference() = 0;
    virtual void SetMidiControllerPreference(const std::string& name) = 0;
};

using ParamNameToId = std::function<int32_t(const std::string&)>;

class OutputMidiManager : public IParamListener
{
public:
    static constexpr size_t kAudioQueueCapacity = 512;
    static constexpr int64_t kCcGuardTimeNs = 50'000'000;
    static constexpr const char* kPreferenceKey = "MidiController";

    // The system's MIDI devices unless a port system is given.
    OutputMidiManager(IOutputMidiHost* host, int32_t rpnValueMode,
                      std::unique_ptr<IMidiPortSystem> ports = CreateSystemMidiPorts());
    ~OutputMidiManager() override;

    // Definitions (loaded once, at initialisation).
    bool ParseXmlFile(const std::string& path, const ParamNameToId& resolver);
    bool LoadMIDIControllers(const rapidxml::xml_node<char>* root, const std::string& path,
                             const ParamNameToId& resolver);
    static std::vector<std::string> ParseControllerNames(const std::string& path);
    void AddRpnSendActions(const JuceQuarvinLib::MidiConfigManager& configs);
    void AddParamListeners();
    void RemoveParamListeners();
    // Acts on the JUCE message thread only.
    void SelectController(const std::string& name);

    // Parameter changes, on the thread that made them.
    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;
    void ExecuteAction(const SHWAction& action, const ParamValue& value);
    void SendCurrentValues();

    // Audio thread: no lock, no allocation.
    bool AddParameterPacketOnAudioMidiOutputQueue(const Processor::SParameterEvent& event) noexcept;
    void WakeSender() noexcept;
    bool IsAudioQueueEmpty() const { return mAudioOutputQueue.IsEmpty(); }
    bool IsMidiForward() const noexcept { return mMidiForward.load(std::memory_order_relaxed); }

    // Definitions and devices.
    const SHWController& FindController(const std::string& name) const;
    void ListOutputDevices(std::vector<std::string>& names);
    // The devices ListOutputDevices found serve the selections that follow
    // until released, so a start lists them once.
    void ReleaseListedDevices() { mListedDevices.reset(); }
    bool DetectController(const std::string& deviceName);
    bool SetCurrentController(const SHWController& controller, const std::vector<std::string>& deviceNames,
                              const std::string& inputName, const std::string& outputName);
    virtual bool SetMidiOutput(const SHWController& controller, const std::string& inputName,
                               const std::string& outputName, int32_t index);
    // The output device name of a definition: its open device when current, else its first name.
    std::string FindControllerDeviceName(const std::string& controllerName) const;

    virtual int32_t GetRpnValueMode() const { return mRpnValueMode; }
    virtual bool IsOutsideCcGuardTime(const SHWController& controller, const SHWAction& action, uint32_t paramId,
                                      ParamChangeOrigin origin) const;
    virtual bool IsIgnoredOrigin(ParamChangeOrigin origin) const;

    std::string GetCurrentControllerName() const;
    std::string GetInputDeviceName() const;
    std::string GetOutputDeviceName() const;
    bool HasOpenOutput() const;
    bool DisplaysValues() const { return (CurrentFlags() & kFlagDisplayValues) != 0; }
    bool CanSelectFilteringMode() const { return (CurrentFlags() & kFlagCanSelectFilteringMode) != 0; }
    bool FixesBrowsingParams() const { return (CurrentFlags() & kFlagFixBrowsingParams) != 0; }
    const std::vector<SHWController>& GetControllers() const { return mControllers; }
    uint64_t GetDroppedEventCount() const { return mDroppedEvents.load(std::memory_order_relaxed); }

private:
    void WaitAndSendQueueDataToOutput();
    // The sender thread starts with the first open output: until then it
    // would send nothing, and most instances never open one.
    void StartSender();
    void HandleParamChange(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin);
    uint64_t CurrentFlags() const;
    const SHWController& CurrentController() const;
    void AcquireSendLock() noexcept;
    void ReleaseSendLock() noexcept;
    void ReadControllerElement(const rapidxml::xml_node<char>* node, const std::string& path,
                               const ParamNameToId& resolver);
    SHWAction ReadAction(const rapidxml::xml_node<char>* element, uint64_t type, uint64_t version,
                         int32_t paramId, bool isParamChild) const;
    uint64_t ReadActionType(const rapidxml::xml_node<char>* element) const;
    uint64_t ReadActionVersion(const rapidxml::xml_node<char>* element) const;
    int32_t ReadActionParam(const rapidxml::xml_node<char>* element, const ParamNameToId& resolver) const;
    [[noreturn]] void Fail(const std::string& message) const;

    IOutputMidiHost* mHost;
    std::unique_ptr<IMidiPortSystem> mPorts;
    std::optional<std::vector<std::string>> mListedDevices;
    std::vector<SHWController> mControllers;
    SHWController mNoController;
    std::atomic<bool> mMidiForward{false};
    SpscQueue<Processor::SParameterEvent, kAudioQueueCapacity> mAudioOutputQueue;
    std::atomic<uint64_t> mDroppedEvents{0};
    uint64_t mReportedDrops = 0;
    // Released once per false-to-true change of mDataAvailable (never above
    // one): the sender sleeps until there is work, and the audio thread never
    // takes a lock to wake it.
    std::binary_semaphore mWake{0};
    std::atomic_flag mSendLock = ATOMIC_FLAG_INIT;
    std::atomic<bool> mQuit{false};
    std::atomic<bool> mDataAvailable{false};

    // The current definition and device; changed on the message thread, read by every sender.
    mutable std::mutex mStateMutex;
    std::string mCurrentControllerName;
    std::string mInputDeviceName;
    std::string mOutputDeviceName;
    std::weak_ptr<IMidiOutputPort> mOutput;
    std::shared_ptr<IMidiOutputPort> mOutputDevice;

    int32_t mRpnValueMode;
    std::string mLoadingName; // the controller being read, for messages
    std::thread mSenderThread;
};

} // namespace Quarvin::WrapperLib
