#pragma once
// Presents a VST3 plug-in class (component, audio processor, edit controller,
// view) to a VST 2.4 host through one AEffect.

#include "VST3/VST2/FstInclude.h"
#include "VST3/VST2/NKSHostNotifier.h"
#include "VST3/VST2/Vst2HostBuffers.h"
#include "VST3/Vst2WrapperName.h"
#include "VST3/MidiControllerTable.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib::Vst2
{
class Vst2Editor;

class Vst2Wrapper final : public Steinberg::Vst::IHostApplication,
                          public Steinberg::Vst::IComponentHandler,
                          public Steinberg::Vst::IVst3ToVst2Wrapper
{
public:
    // Builds the adapter around a new instance of the class. Takes over one
    // reference of the factory. Null when the class cannot be set up.
    static Vst2Wrapper* Create(Steinberg::IPluginFactory* factory, const Steinberg::TUID classId,
                               Steinberg::int32 uniqueId, audioMasterCallback hostCallback);

    AEffect* GetEffect() { return &mEffect; }
    static Vst2Wrapper* FromEffect(AEffect* effect);

    Quarvin::NKSHostNotifier& GetNotifier() { return mNotifier; }
    const std::string& GetHostProductString() const { return mHostProductString; }
    bool HasEditor() const { return mEditor != nullptr; }

    // VST 2.4 calls
    VstIntPtr Dispatch(int opcode, int index, VstIntPtr value, void* ptr, float opt);
    void ProcessReplacing(float** inputs, float** outputs, int frames);
    void SetParameter(int index, float value);
    float GetParameter(int index);

    void GetParameterLabel(int index, char* label);
    VstIntPtr CanDo(const char* text);
    VstIntPtr VendorSpecific(int index, VstIntPtr value, void* ptr, float opt);
    void UpdateDisplay();

    // Chunk: component state then controller state, each preceded by its
    // size as a 64-bit little-endian integer.
    Steinberg::int32 GetChunk(void** data, bool isPreset);
    bool SetChunk(const void* data, Steinberg::int64 size, bool isPreset);

    // IHostApplication
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;

    // IComponentHandler
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    // The adapter is owned by its AEffect (freed at effClose), not by
    // references.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // Host-facing name of this wrapper.
    static constexpr const char* kWrapperName = kVst2WrapperHostName;
    // The largest block handed to the processor (the slot mixer refuses
    // longer ones); longer host blocks are cut into blocks of at most this.
    static constexpr Steinberg::int32 kMaxSubBlock = 4096;

private:
    Vst2Wrapper(Steinberg::IPluginFactory* factory, Steinberg::int32 uniqueId, audioMasterCallback hostCallback);
    ~Vst2Wrapper();

    bool Init(const Steinberg::TUID classId);
    bool InitComponents(const Steinberg::TUID classId);
    void InitClassInfo(const Steinberg::TUID classId);
    void InitBusesAndParameters();
    void Terminate();

    void SetupProcessing();
    void Resume();
    void Suspend();
    void MakeBuffersResident();
    void ProcessEvents(const VstEvents* events);
    void ProcessBlock(float** inputs, float** outputs, int start, int frames, int totalFrames);
    void FillProcessContext();
    // Applies parameter values that arrived on other threads to the
    // controller; only ever on the host's UI thread.
    void FlushToController();
    bool IsUiThread() const { return std::this_thread::get_id() == mUiThread; }
    int FindParameterIndex(Steinberg::Vst::ParamID id) const;
    void BuildParameterIndex() const;
    // UI thread: asks the controller for every channel's controller
    // assignments, which the audio thread then only reads.
    void RefreshControllerAssignments();
    // Component state, passed on to a separate controller.
    bool ApplyComponentState(char* bytes, Steinberg::int64 size);
    VstIntPtr CallHost(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    AEffect mEffect{};
    audioMasterCallback mHostCallback;
    Quarvin::NKSHostNotifier mNotifier;
    Steinberg::IPluginFactory* mFactory;
    Steinberg::TUID mClassId{};
    std::thread::id mUiThread;

    Steinberg::Vst::IComponent* mComponent = nullptr;
    Steinberg::Vst::IAudioProcessor* mProcessor = nullptr;
    Steinberg::Vst::IEditController* mController = nullptr;
    Steinberg::Vst::IMidiMapping* mMidiMapping = nullptr;
    Quarvin::IMidiControllerTable* mMidiTable = nullptr; // optional: the whole table in one call
    Steinberg::Vst::IConnectionPoint* mComponentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* mControllerConnection = nullptr;
    bool mSingleComponent = false;

    std::string mEffectName;
    std::string mVendorName;
    std::string mHostProductString;

    std::vector<Steinberg::Vst::ParamID> mParamIds;
    // (id, index) sorted by id, without a node per parameter: built on the
    // first edit the controller reports (hosts may never need it), from
    // whichever thread that is.
    mutable std::once_flag mParamIndexBuilt;
    mutable std::vector<std::pair<Steinberg::Vst::ParamID, int>> mParamIndexById;

    struct BusLayout
    {
        Steinberg::int32 channels;
        Steinberg::int32 firstChannel;
    };
    std::vector<BusLayout> mInputBuses;
    std::vector<BusLayout> mOutputBuses;
    std::vector<Steinberg::Vst::AudioBusBuffers> mInputBuffers;
    std::vector<Steinberg::Vst::AudioBusBuffers> mOutputBuffers;
    std::vector<float*> mInputChannels;
    std::vector<float*> mOutputChannels;
    // Stand-ins for channels the host leaves null: silence in, discard out.
    std::vector<float> mSilentInput;
    std::vector<float> mDiscardedOutput;
    bool mHasEventInput = false;
    bool mHasEventOutput = false;

    double mSampleRate = 44100.0;
    Steinberg::int32 mBlockSize = 1024;
    bool mActive = false;
    bool mProcessing = false;

    ParamValueTransfer mToProcessor;
    ParamValueTransfer mToController;
    HostParameterChanges mInputChanges;
    HostParameterChanges mOutputChanges;
    HostEventList mInputEvents;
    HostBlockEvents mBlockEvents{mInputEvents};
    // A VST 2.4 host gets none of the processor's note output: a block's
    // events land here and are cleared by the next, so a small list does
    // (a full one would be 24 resident pages per instance for nothing).
    static constexpr Steinberg::int32 kDiscardedOutputEvents = 256;
    HostEventList mOutputEvents{kDiscardedOutputEvents};
    bool mBuffersResident = false;
    Steinberg::Vst::ProcessContext mProcessContext{};
    bool mHasProcessContext = false; // the host answered the time query

    // Parameter of each (channel, controller) pair, kNoParamId when none.
    static constexpr int kMidiChannels = 16;
    static constexpr int kMappedControllers = Steinberg::Vst::kCountCtrlNumber;
    std::array<std::atomic<Steinberg::Vst::ParamID>, kMidiChannels * kMappedControllers> mControllerParams;
    std::atomic<bool> mControllerParamsStale{true};

    std::vector<char> mChunk;
    std::unique_ptr<Vst2Editor> mEditor;
};

// VSTPluginMain's work: asks the host's version (0 gives no plug-in), then
// wraps the class from the factory that getFactory returns (with a
// reference for the caller).
AEffect* CreateVst2Effect(audioMasterCallback hostCallback, Steinberg::IPluginFactory* (*getFactory)(),
                          const Steinberg::TUID classId, Steinberg::int32 uniqueId);

// Stores the notifier's address in the controller when the controller is
// the plug-in's own; does nothing for any other class.
void LinkNotifierToController(Steinberg::Vst::IEditController* controller, Quarvin::NKSHostNotifier* notifier);
// Gives the plug-in's own controller the product name the host reported.
void TellControllerTheHostProduct(Steinberg::Vst::IEditController* controller, const std::string& product);

// Whether the component can read the bytes as its state. Only the plug-in's
// own states can be checked without applying them.
enum class StateCheck
{
    kReadable,
    kUnreadable,
    kUnchecked,
};
StateCheck CheckState(Steinberg::Vst::IComponent* component, const char* bytes, Steinberg::int64 size);
} // namespace Quarvin::WrapperLib::Vst2
