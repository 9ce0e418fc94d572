#pragma once
// One part of the demo engine, loaded from its library as the shell loads it,
// made and set up at 48 kHz, with its parameters by name. A fixture derives
// from it beside its gtest base and opens it in SetUp.

#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <map>
#include <string>

#ifndef SOLVANE_ENGINE_FILE
#define SOLVANE_ENGINE_FILE ""
#endif

namespace DemoEnginePartTesting
{

class DemoEnginePart
{
public:
    DemoEnginePart() = default;
    DemoEnginePart(const DemoEnginePart&) = delete;
    DemoEnginePart& operator=(const DemoEnginePart&) = delete;
    ~DemoEnginePart()
    {
        if (processor)
            processor->Release();
        if (factory)
            factory->Release();
    }

protected:
    // Asserts: call it under ASSERT_NO_FATAL_FAILURE.
    void OpenDemoEnginePart()
    {
        namespace P = Quarvin::Processor;
        library = dlopen(SOLVANE_ENGINE_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr);
        auto get = reinterpret_cast<P::GetFactoryFunction>(dlsym(library, "GetProcessorFactory"));
        ASSERT_NE(get, nullptr);
        factory = get();
        ASSERT_NE(factory, nullptr);
        processor = static_cast<P::IProcessor_V2*>(factory->CreateProcessor());
        ASSERT_NE(processor, nullptr);
        processor->Init(nullptr);
        P::SProcessSetup setup;
        setup.mSampleRate = 48000.f;
        processor->SetUpProcessing(&setup);
        for (uint32_t i = 0; i < processor->GetInfo()->mParameterNumber; ++i)
        {
            uint32_t id = 0;
            P::SParameterInfo info;
            if (processor->GetParameterInfo(i, &id, &info))
                ids[info.mName] = id;
        }
    }
    void Set(const std::string& name, float value)
    {
        ASSERT_TRUE(ids.count(name)) << name;
        EXPECT_TRUE(processor->SetParameterValue(ids[name], value)) << name;
    }

    void* library = nullptr;
    Quarvin::Processor::IProcessorFactory* factory = nullptr;
    Quarvin::Processor::IProcessor_V2* processor = nullptr;
    std::map<std::string, uint32_t> ids;
};

} // namespace DemoEnginePartTesting
