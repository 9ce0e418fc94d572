#pragma once
// A demo engine opened from its shared library the way the plug-in opens it,
// for tests that play it through its processor interface.

#include "QuarvinProcessor/ProcessorInterface.h"

#include <dlfcn.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#ifndef SOLVANE_ENGINE_FILE
#define SOLVANE_ENGINE_FILE ""
#endif

namespace EngineTests
{
namespace P = Quarvin::Processor;

// The library's processor factory; null when the file or its entry is missing.
// The library stays loaded for the rest of the process.
inline P::IProcessorFactory* OpenFactory(const std::string& file = SOLVANE_ENGINE_FILE)
{
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    auto get = reinterpret_cast<P::GetFactoryFunction>(dlsym(library, "GetProcessorFactory"));
    return get != nullptr ? get() : nullptr;
}

// A new processor, initialised and set up at the rate; null when none is made.
inline P::IProcessor_V2* StartProcessor(P::IProcessorFactory& factory, float sampleRate)
{
    auto* processor = static_cast<P::IProcessor_V2*>(factory.CreateProcessor());
    if (processor == nullptr)
        return nullptr;
    processor->Init(nullptr);
    P::SProcessSetup setup;
    setup.mSampleRate = sampleRate;
    processor->SetUpProcessing(&setup);
    return processor;
}

// Two output channels of one block and the process data that writes them.
struct StereoBlock
{
    explicit StereoBlock(uint32_t length) : mLeft(length), mRight(length)
    {
        mData.mOutputs = mOutputs;
        mData.mOutputNumber = 2;
        mData.mBlockLength = length;
    }
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;

    std::vector<float> mLeft, mRight;
    float* mOutputs[2] = {mLeft.data(), mRight.data()};
    P::SProcessData mData;
};

// Every parameter's id by its name.
inline std::map<std::string, uint32_t> ParameterIds(P::IProcessor_V2& processor)
{
    std::map<std::string, uint32_t> ids;
    for (uint32_t i = 0; i < processor.GetInfo()->mParameterNumber; ++i)
    {
        uint32_t id = 0;
        P::SParameterInfo info;
        if (processor.GetParameterInfo(i, &id, &info))
            ids[info.mName] = id;
    }
    return ids;
}

}  // namespace EngineTests
