/*
 * Drives plug-in instances through the VST3 or the VST2 entry behind one Running interface, so
 * tests can treat both alike. Start picks the wrapper; its constructor opens the plug-in and runs
 * a first block, and Ok tells whether that worked. Play then sends at most a note on and a note
 * off at the start of one block and returns the peak of the first output channel. Calls are
 * synchronous on the caller's thread, and the VST2 wrappers share a process-wide table of loaded
 * libraries.
 */
#include "InstanceDriver.h"

#include "TestHost.h"
#include "VST3/VST2/FstInclude.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace InstanceDriver
{

std::string EntryName(Entry entry)
{
    return entry == Entry::Vst3 ? "Vst3" : "Vst2";
}

// The second field of statm counts resident pages, so 1000 pages of 4096 bytes give 4096000. The
// result is 0 when the file can't be opened or parsed.
long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

namespace
{

constexpr int16_t kNote = 60;

// Takes absolute values, so -0.5 outweighs 0.3; an empty buffer gives 0.
float Peak(const std::vector<float>& samples)
{
    float peak = 0.f;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

class Vst3Instance final : public Running
{
public:
    Vst3Instance() : mInstance(kBlockSize, true, kSampleRate)
    {
        // The short circuit keeps a block from being run on an instance that failed to initialize.
        mOk = mInstance.Ok() && mInstance.Process(kBlockSize) == Steinberg::kResultOk;
    }
    bool Ok() const override { return mOk; }
    float Play(bool noteOn, bool noteOff) override
    {
        TestHost::Events events;
        if (noteOn)
            events.NoteOn(kNote, 0.8f);
        if (noteOff)
            events.NoteOff(kNote);
        // Starts empty because Process appends: the peak then covers this block alone.
        std::vector<float> left;
        mInstance.Process(kBlockSize, &events, nullptr, &left);
        return Peak(left);
    }

private:
    TestHost::Instance mInstance;
    bool mOk = false;
};

// Needs no instance state, as the plug-in may call it from inside its entry function, before
// mEffect is set. Opcodes not listed get 0.
VstIntPtr HostCallback(AEffect*, int opcode, int, VstIntPtr, void*, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(kSampleRate);
    case audioMasterGetBlockSize:
        return kBlockSize;
    default:
        return 0;
    }
}

class Vst2Instance final : public Running
{
public:
    explicit Vst2Instance(const std::string& binary)
    {
        using PluginMain = AEffect* (*)(audioMasterCallback);
        // Each library is loaded once and kept, as hosts do.
        static std::map<std::string, void*> handles;
        // A failed dlopen is stored as null too, so a later instance of the same path fails
        // without another try.
        auto found = handles.find(binary);
        if (found == handles.end())
            found = handles.emplace(binary, dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL)).first;
        void* handle = found->second;
        auto main = handle ? reinterpret_cast<PluginMain>(dlsym(handle, "VSTPluginMain")) : nullptr;
        mEffect = main ? main(HostCallback) : nullptr;
        // Leaves mOk false, and the destructor then has nothing to close.
        if (!mEffect)
            return;
        // Rate and block size are set before the plug-in is switched on, so it can prepare for
        // them on resume.
        Call(effOpen);
        Call(effSetSampleRate, 0, nullptr, static_cast<float>(kSampleRate));
        Call(effSetBlockSize, kBlockSize);
        Call(effMainsChanged, 1);
        Call(effStartProcess);
        mInputs.assign(static_cast<size_t>(std::max(0, mEffect->numInputs)), std::vector<float>(kBlockSize, 0.f));
        // The pointers stay valid because the buffers are never resized after this.
        for (auto& input : mInputs)
            mInputPointers.push_back(input.data());
        // As many outputs as the plug-in has: the first two are the ones read.
        mOutputs.assign(static_cast<size_t>(std::clamp(mEffect->numOutputs, 2, 64)), std::vector<float>(kBlockSize, 0.f));
        for (auto& output : mOutputs)
            mOutputPointers.push_back(output.data());
        Process();
        mOk = true;
    }
    ~Vst2Instance() override
    {
        if (!mEffect)
            return;
        // Undoes the start in reverse: processing stops, then the plug-in is suspended, then
        // closed.
        Call(effStopProcess);
        Call(effMainsChanged, 0);
        Call(effClose);
    }
    bool Ok() const override { return mOk; }
    float Play(bool noteOn, bool noteOff) override
    {
        if (noteOn || noteOff)
        {
            VstMidiEvent midi{};
            midi.type = kVstMidiType;
            midi.byteSize = sizeof(VstMidiEvent);
            // One event is sent per call, and note on wins when both flags are set.
            midi.midiData[0] = static_cast<char>(noteOn ? 0x90 : 0x80);
            midi.midiData[1] = static_cast<char>(kNote);
            midi.midiData[2] = static_cast<char>(noteOn ? 100 : 0);
            std::array<char, sizeof(VstEvents) + sizeof(VstEvent*)> storage{};
            auto* events = reinterpret_cast<VstEvents*>(storage.data());
            events->numEvents = 1;
            events->events[0] = reinterpret_cast<VstEvent*>(&midi);
            Call(effProcessEvents, 0, events);
        }
        Process();
        return Peak(mOutputs[0]);
    }

private:
    // Needs a non-null mEffect; the constructor and destructor return early without one.
    VstIntPtr Call(int opcode, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.f)
    {
        return mEffect->dispatcher(mEffect, opcode, 0, value, ptr, opt);
    }
    void Process()
    {
        mEffect->processReplacing(mEffect, mInputPointers.data(), mOutputPointers.data(), kBlockSize);
    }

    AEffect* mEffect = nullptr;
    bool mOk = false;
    std::vector<std::vector<float>> mInputs;
    std::vector<float*> mInputPointers;
    std::vector<std::vector<float>> mOutputs;
    std::vector<float*> mOutputPointers;
};

} // namespace

// Never returns null: a failed start shows only in Ok, which callers check before Play.
std::unique_ptr<Running> Start(Entry entry)
{
    if (entry == Entry::Vst3)
        return std::make_unique<Vst3Instance>();
    return std::make_unique<Vst2Instance>(TestHost::BundleBinary());
}

std::unique_ptr<Running> StartVst2Library(const std::string& binary)
{
    return std::make_unique<Vst2Instance>(binary);
}

} // namespace InstanceDriver
