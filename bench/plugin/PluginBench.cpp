#include "TestHost.h"

#include "QuarvinProcessor/ProcessorInterface.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <memory>
#include <vector>

using namespace TestHost;
namespace P = Quarvin::Processor;

namespace
{

void CreateAndInitialize(benchmark::State& state)
{
    GetBundle();
    for (auto _ : state)
    {
        auto instance = std::make_unique<Instance>(512, false);
        benchmark::DoNotOptimize(instance->Ok());
        state.PauseTiming(); // terminate and release are not part of it
        instance.reset();
        state.ResumeTiming();
    }
}

void GetState(benchmark::State& state)
{
    Instance instance;
    for (auto _ : state)
        benchmark::DoNotOptimize(instance.GetState());
    state.counters["bytes"] = double(instance.GetState().size());
}

void SetState(benchmark::State& state)
{
    Instance instance;
    const std::vector<char> bytes = instance.GetState();
    for (auto _ : state)
        benchmark::DoNotOptimize(instance.SetState(bytes));
    instance.Process(64); // applies what is pending
}

// One process call through IAudioProcessor, four notes held.
void ProcessThroughVst3(benchmark::State& state)
{
    const auto frames = static_cast<int32>(state.range(0));
    Instance instance(frames);
    Events chord;
    for (int16 key : {48, 60, 64, 67})
        chord.NoteOn(key, 0.8f);
    instance.Process(frames, &chord);
    for (auto _ : state)
        instance.Process(frames);
    state.SetItemsProcessed(state.iterations() * frames);
}

struct EngineSlot
{
    P::IProcessor* mProcessor = nullptr;
};

class NullHandler final : public P::IProcessorHandler
{
public:
    void Log(const char*, int32_t) override {}
    void DumpData(const void*, uint64_t) override {}
};

// The same work on the engine library alone: its three processors (main
// and two parts) called directly, four notes held on the first part.
void ProcessEngineAlone(benchmark::State& state)
{
    const auto frames = static_cast<uint32_t>(state.range(0));
    void* library = dlopen(SOLVANE_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        state.SkipWithError("engine library not found");
        return;
    }
    auto getFactory = reinterpret_cast<P::GetFactoryFunction>(dlsym(library, "GetProcessorFactory"));
    P::IProcessorFactory* factory = getFactory ? getFactory() : nullptr;
    if (!factory)
    {
        state.SkipWithError("no engine factory");
        return;
    }
    NullHandler handler;
    P::SProcessSetup setup;
    setup.mSampleRate = 44100.f;
    std::vector<P::IProcessor*> processors;
    for (int i = 0; i < 3; ++i)
    {
        P::IProcessor* processor = factory->CreateProcessor();
        processor->Init(&handler);
        processor->SetUpProcessing(&setup);
        processors.push_back(processor);
    }
    std::vector<float> left(frames), right(frames), sumL(frames), sumR(frames);
    float* outs[2] = {left.data(), right.data()};
    std::vector<P::SMidiEvent> chord;
    for (uint8_t key : {48, 60, 64, 67})
        chord.push_back(P::SMidiEvent{{0x90, key, 100, 0}, 0, 3});
    auto run = [&](bool withChord) {
        std::fill(sumL.begin(), sumL.end(), 0.f);
        std::fill(sumR.begin(), sumR.end(), 0.f);
        for (size_t slot = 0; slot < processors.size(); ++slot)
        {
            P::SProcessData data;
            data.mTime.mSampleRate = 44100.f;
            data.mTimeV3.mSampleRate = 44100.f;
            data.mOutputs = outs;
            data.mOutputNumber = 2;
            data.mBlockLength = frames;
            if (withChord && slot == 1)
            {
                data.mMidiEvents = chord.data();
                data.mMidiEventNumber = static_cast<uint32_t>(chord.size());
            }
            processors[slot]->Process(&data);
            for (uint32_t i = 0; i < frames; ++i)
            {
                sumL[i] += left[i];
                sumR[i] += right[i];
            }
        }
    };
    run(true);
    for (auto _ : state)
    {
        run(false);
        benchmark::DoNotOptimize(sumL.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
    for (P::IProcessor* processor : processors)
    {
        processor->Terminate();
        processor->Release();
    }
    factory->Release();
}

} // namespace

BENCHMARK(CreateAndInitialize)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(GetState)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetState)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProcessThroughVst3)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProcessEngineAlone)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
