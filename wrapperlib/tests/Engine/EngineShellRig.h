#pragma once
// The shell's engine path assembled without the plug-in controller: engine
// manager, process-data manager and slot mixer around engines from the demo
// library or from doubles, with descriptor tables that bind by name.

#include "EngineTestSupport.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "QuarvinProcessor/PlugInsMixer.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "SharedLibrary.h"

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

struct ShellRig
{
    FakeController mController;
    W::InstrumentParamDescProxy mProxy;
    W::PlugInsManager mManager;
    std::unique_ptr<W::ProcessDataManager> mProcessData;
    std::unique_ptr<W::PlugInsMixer> mMixer;
    Quarvin::SharedLibrary mLibrary;
    W::SSlotSwitchState mSwitch;
    HostBlock mHost;
    std::vector<std::string> mNames;

    // slots: 1 (main only) or 3 (main and two parts). factory == nullptr: the demo library.
    explicit ShellRig(uint32_t slots, std::function<P::IProcessorFactory*()> factory = {},
                      std::vector<std::string> names = {})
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
        mMixer->SetSampleRate(48000.f);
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

    bool Run(int32_t samples, Vst::IParameterChanges* changes = nullptr, Vst::IEventList* events = nullptr)
    {
        mHost.Set(samples, changes, events);
        return mMixer->Process(mHost.mData, mSwitch);
    }
};

// The demo instrument's part parameters that shape a clean tone.
inline std::vector<std::string> PartParameterNames()
{
    return {"osc1_wave", "osc2_level", "filter_cutoff", "filter_env_amount", "filter_keytrack", "amp_release",
            "velocity_sens", "lfo_to_pitch", "part1_level", "part2_level", "master_volume", "voices"};
}

} // namespace EngineTest
