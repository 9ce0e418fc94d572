#pragma once
// A bare VST3 host for tests: loads the built bundle with dlopen and drives
// one instance through the host-side interfaces only.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <public.sdk/source/common/memorystream.h>

#include <string>
#include <vector>

namespace TestHost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

std::string BundleBinary();

// The bundle, opened once per process (never closed: JUCE inside it keeps
// threads and statics that outlive a dlclose).
struct Bundle
{
    void* mHandle = nullptr;
    bool (*mEntry)(void*) = nullptr;
    bool (*mExit)() = nullptr;
    IPluginFactory* (*mGetFactory)() = nullptr;
    IPluginFactory* mFactory = nullptr; // one reference held
};
Bundle& GetBundle();

class HostApplication final : public IHostApplication
{
public:
    tresult PLUGIN_API getName(String128 name) override;
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override;
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class ParamQueue final : public IParamValueQueue
{
public:
    ParamID mId = 0;
    std::vector<std::pair<int32, ParamValue>> mPoints;
    ParamID PLUGIN_API getParameterId() override { return mId; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(mPoints.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override;
    tresult PLUGIN_API addPoint(int32 offset, ParamValue value, int32& index) override;
    tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class ParamChanges final : public IParameterChanges
{
public:
    std::vector<ParamQueue> mQueues;
    void Set(ParamID id, ParamValue value, int32 offset = 0);
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(mQueues.size()); }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override;
    tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class Events final : public IEventList
{
public:
    std::vector<Event> mEvents;
    void NoteOn(int16 pitch, float velocity, int32 offset = 0);
    void NoteOff(int16 pitch, int32 offset = 0);
    int32 PLUGIN_API getEventCount() override { return static_cast<int32>(mEvents.size()); }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override;
    tresult PLUGIN_API addEvent(Event& e) override;
    tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// One plug-in instance, initialized and active.
class Instance
{
public:
    static constexpr double kSampleRate = 44100.0;

    explicit Instance(int maxBlock = 512, bool activate = true, double sampleRate = kSampleRate);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool Ok() const { return mController && mInitialized; }
    IComponent* Component() { return mComponent; }
    IAudioProcessor* Processor() { return mProcessor; }
    IEditController* Controller() { return mController; }

    // Runs one block; the stereo output is appended to out (when given).
    tresult Process(int32 frames, Events* events = nullptr, ParamChanges* changes = nullptr,
                    std::vector<float>* left = nullptr, std::vector<float>* right = nullptr);
    // Renders seconds of audio (left channel) with the events at block 0.
    std::vector<float> Render(double seconds, Events* first = nullptr, ParamChanges* firstChanges = nullptr,
                              int32 block = 256);

    std::vector<char> GetState();
    tresult SetState(const std::vector<char>& bytes);
    // Host parameter id by title, kNoParamId when none.
    ParamID FindParam(const std::string& title);

private:
    IComponent* mComponent = nullptr;
    IAudioProcessor* mProcessor = nullptr;
    IEditController* mController = nullptr;
    HostApplication mHost;
    bool mInitialized = false;
    bool mActive = false;
    int mMaxBlock;
    double mSampleRate;
    // Buffers reused from block to block: a host allocates nothing per block.
    std::vector<float> mOutL, mOutR, mInL, mInR;
    std::vector<AudioBusBuffers> mInBuses;
};

// Fundamental of a mono signal by autocorrelation, 0 when silent.
double EstimatePitch(const std::vector<float>& signal, double sampleRate);
double Rms(const std::vector<float>& signal, size_t from = 0);

} // namespace TestHost
