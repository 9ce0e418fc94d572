#pragma once
// The shell's engine path assembled without the plug-in controller: engine
// manager, process-data manager and slot mixer around engines from the demo
// library or from doubles, with descriptor tables that bind by name.

#include "EngineTestSupport.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "QuarvinProcessor/PlugInsMixer.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "SharedLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace EngineTest
{

#ifndef SOLVANE_ENGINE_FILE
#define SOLVANE_ENGINE_FILE ""
#endif

inline const char* EngineFile() { return SOLVANE_ENGINE_FILE; }

// The rig also serves benchmarks without a test framework: a broken set-up stops the run.
inline void RigCheck(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "engine rig set-up failed: %s\n", what);
    std::abort();
}

// Adds a descriptor table whose host parameters bind by name to one processor.
inline int32_t AddDescriptorTable(const std::vector<std::string>& engineNames, uint32_t processorId)
{
    auto* array = W::InstrumentParamDescArray::GetInstance();
    // The tables are process-wide and a controller loads its slots into the
    // slot-numbered ones: keep the rig's past those, or a later controller
    // in the same test run reads its part into a rig's table.
    array->Resize(std::max<size_t>(array->GetNbInstrumentParamDesc(), W::kNbProcessorSlots));
    const size_t index = array->GetNbInstrumentParamDesc();
    array->Resize(index + 1);
    W::InstrumentParamDesc& table = (*array)[index];
    for (const std::string& name : engineNames)
    {
        W::ParamDescriptor d;
        d.mName = name;
        d.mProcessorId = processorId;
        d.mProcessorParamName = name;
        d.mDefaultValue = W::ParamValue(0.5f);
        table.AddVstParamDescriptor(d);
    }
    return int32_t(index);
}

// Normalized values that give unity gain and a full voice count, one voice a note.
inline const std::map<std::string, float>& UnityValues()
{
    static const std::map<std::string, float> values = {
        {"part1_level", 1.f}, {"part2_level", 1.f}, {"master_volume", 60.f / 72.f}, {"part_volume", 60.f / 72.f},
        {"voices", 15.f / 31.f}, {"amp_release", 0.5995f}, {"unison", 0.f}};
    return values;
}

struct ShellRig
{
    FakeController mController;
    W::InstrumentParamDescProxy mProxy;
    Quarvin::SharedLibrary mLibrary; // outlives every engine made from it
    W::PlugInsManager mManager;
    std::unique_ptr<W::ProcessDataManager> mProcessData;
    std::unique_ptr<W::PlugInsMixer> mMixer;
    W::SSlotSwitchState mSwitch;
    HostBlock mHost;
    std::vector<std::string> mNames;

    // slots: 1 (main only) or 3 (main and two parts). factory == nullptr: the demo library.
    // giveRate == false: the host has not given a rate yet.
    explicit ShellRig(uint32_t slots, std::function<P::IProcessorFactory*()> factory = {},
                      std::vector<std::string> names = {}, bool giveRate = true)
        : mNames(std::move(names))
    {
        std::vector<W::SEngineProcessorDesc> table = {{"engine", "main", 0, true}};
        if (slots == 3)
        {
            table.push_back({"engine", "part1", 1, false});
            table.push_back({"engine", "part2", 2, false});
        }
        mManager.SetProcessorTable(table);
        mController.mProxy = &mProxy;
        for (uint32_t s = 0; s < slots; ++s) mProxy.SetInstrumentIndexForSlot(s, AddDescriptorTable(mNames, s));
        RigCheck(mManager.Init(&mController), "Init");
        for (uint32_t s = 0; s < slots; ++s)
        {
            W::SFactoryPair pair;
            if (factory)
                pair.mProcessor = factory();
            else
            {
                // Every processor gets its own factory from the one library.
                pair = s == 0 ? W::PlugInHandler::LoadPlugIn(mLibrary, EngineFile())
                              : W::SFactoryPair{nullptr, reinterpret_cast<P::GetFactoryFunction>(
                                                             mLibrary.GetSharedLibraryFunction("GetProcessorFactory", false))()};
            }
            mManager.SetFactories(int32_t(s), pair);
        }
        mProcessData = std::make_unique<W::ProcessDataManager>();
        mProcessData->SetUp(&mController);
        mProcessData->SetPlugInsManager(&mManager);
        mMixer = std::make_unique<W::PlugInsMixer>(mManager, *mProcessData);
        for (uint32_t s = 0; s < slots; ++s) RigCheck(mManager.PutProcessorInstanceInSlot(int32_t(s), s, 1), "PutProcessorInstanceInSlot");
        if (giveRate) mMixer->SetSampleRate(48000.f);
        mSwitch.mShortRampStep = 200.f / 48000.f;
        mSwitch.mLongRampStep = 0.5f / 48000.f;
        for (uint32_t s = 0; s < slots; ++s)
            for (size_t i = 0; i < mNames.size(); ++i)
            {
                auto it = UnityValues().find(mNames[i]);
                if (it != UnityValues().end()) mController.mValues[W::MakeParamId(s, uint32_t(i), false)] = it->second;
            }
        for (uint32_t s = 0; s < slots; ++s)
        {
            mManager.BindVst3AndEngineParameters(s, 0);
            mProcessData->InitSlotValueCache(s);
        }
    }

    ~ShellRig()
    {
        mMixer->SetActive(false);
        mMixer.reset();
        mProcessData.reset();
    }

    uint32_t ParamId(uint32_t slot, const std::string& name) const
    {
        for (size_t i = 0; i < mNames.size(); ++i)
            if (mNames[i] == name) return W::MakeParamId(slot, uint32_t(i), false);
        RigCheck(false, name.c_str());
        return 0;
    }

    // What the controller's process entry does around the mixer: a requested
    // switch swaps the slot's positions and starts a short fade of the outgoing
    // engine; fades advance after each block.
    void RequestSwitch(uint32_t slot) { mSwitchRequest = int32_t(slot); }

    bool Run(int32_t samples, Vst::IParameterChanges* changes = nullptr, Vst::IEventList* events = nullptr)
    {
        if (mSwitchRequest >= 0 && mManager.TryLockPendingFromAudio(uint32_t(mSwitchRequest)))
        {
            const uint32_t s = uint32_t(mSwitchRequest);
            mManager.CommitPendingSlot(s);
            mManager.UnlockPending(s);
            mSwitch.mMode = 1;
            mSwitch.mSwitchState[s] = 2;
            mSwitch.mRamp[s] = 1;
            mSwitch.mGain[s] = 1.f;
            mSwitchRequest = -1;
        }
        mHost.Set(samples, changes, events);
        const bool ok = mMixer->Process(mHost.mData, mSwitch);
        for (uint32_t s = 0; s < 3; ++s)
        {
            if (mSwitch.mRamp[s] == 0) continue;
            const float step = mSwitch.mRamp[s] == 1 ? mSwitch.mShortRampStep : mSwitch.mLongRampStep;
            mSwitch.mGain[s] = std::max(0.f, mSwitch.mGain[s] - step * float(samples));
            if (mSwitch.mGain[s] <= 0.f)
            {
                mSwitch.mSwitchState[s] = 0;
                mSwitch.mRamp[s] = 0;
            }
        }
        return ok;
    }

    int32_t mSwitchRequest = -1;
};

// The demo instrument's part parameters that shape a clean tone.
inline std::vector<std::string> PartParameterNames()
{
    return {"osc1_wave", "osc2_level", "filter_cutoff", "filter_env_amount", "filter_keytrack", "amp_release",
            "velocity_sens", "lfo_to_pitch", "part1_level", "part2_level", "master_volume", "voices",
            "unison", "unison_voices"};
}

} // namespace EngineTest
