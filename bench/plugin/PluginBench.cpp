#include "TestHost.h"

#include "Preset/PresetArchive.h"
#include "Preset/PresetData.h"
#include "Preset/PresetTables.h"
#include "QuarvinProcessor/ProcessorInterface.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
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

// The same notes on both sides below: a four-note chord reaches both parts,
// and the main processor mixes the parts into the stereo output.
constexpr int16 kChord[] = {48, 60, 64, 67};

// A real-time process call's data over two output buffers of one block,
// allocated once.
struct StereoBlock
{
    explicit StereoBlock(int32 frames) : left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames))
    {
        out.numChannels = 2;
        out.channelBuffers32 = outs;
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &out;
    }
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;

    std::vector<float> left, right;
    float* outs[2] = {left.data(), right.data()};
    AudioBusBuffers out{};
    ProcessData data{};
};

// Both sides below hold the chord this long before the measured blocks:
// by then every voice sounds at its sustain level, so the engines do the
// same work per block on both sides whatever the number of iterations.
constexpr double kPreRollSeconds = 2.0;

int64_t PreRollBlocks(int64_t frames)
{
    return int64_t(std::ceil(kPreRollSeconds * Instance::kSampleRate / double(frames)));
}

// One process call through IAudioProcessor, as a real-time host makes it
// (its buffers allocated once).
void ProcessThroughVst3(benchmark::State& state)
{
    const auto frames = static_cast<int32>(state.range(0));
    Instance instance(frames);
    StereoBlock block(frames);
    ProcessData& data = block.data;
    Events chord;
    for (int16 key : kChord)
        chord.NoteOn(key, 0.8f);
    data.inputEvents = &chord;
    instance.Processor()->process(data);
    data.inputEvents = nullptr;
    for (int64_t b = PreRollBlocks(frames); b > 0; --b)
        instance.Processor()->process(data);
    for (auto _ : state)
    {
        instance.Processor()->process(data);
        benchmark::DoNotOptimize(block.left.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

// The state with part 1 playing another instrument, the rest as it was.
std::vector<char> StateWithPart1(const std::vector<char>& bytes, int32_t instrument)
{
    namespace J = Quarvin::JuceQuarvinLib;
    J::PresetData preset;
    J::ReadPresetDataFromString(std::string(bytes.begin(), bytes.end()), preset);
    preset.mId.mInstrumentId = J::kHostInstrumentId;
    preset.mId.mMode = 1;
    preset.mChildren.resize(2);
    preset.mChildren[0].mInstrumentId = instrument;
    if (preset.mChildren[1].mInstrumentId == 0)
        preset.mChildren[1].mInstrumentId = J::kOwnInstrumentId;
    for (J::PresetDataId& part : preset.mChildren)
        if (part.mName.empty())
            part.mName = "Bench";
    const std::string text = J::WritePresetDataToString(preset);
    return {text.begin(), text.end()};
}

int32_t Part1Instrument(Instance& instance)
{
    const std::vector<char> bytes = instance.GetState();
    Quarvin::JuceQuarvinLib::PresetData preset;
    Quarvin::JuceQuarvinLib::ReadPresetDataFromString(std::string(bytes.begin(), bytes.end()), preset);
    return preset.mChildren.empty() ? 0 : preset.mChildren[0].mInstrumentId;
}

// A state load while a host's audio thread plays on the same core: blocks of
// 256 frames at their deadlines (a chord every second), and eight loads of
// two states of the instance in turn from the host's thread half a second
// apart; with argument 1 the second state also puts the FM voice into part 1,
// so every load changes an engine. Gives the worst load's wall time and the
// blocks that finished after the next one's deadline. Both threads stay on
// the core the benchmark started on; the audio thread is real-time where the
// system allows it, as a host's is.
void StateLoadWhilePlaying(benchmark::State& state)
{
    constexpr int kFrames = 256;
    constexpr int kLoads = 8;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    Instance instance(kFrames);
    // Two states that differ, loaded in turn: each load changes values.
    const std::vector<char> first = instance.GetState();
    const ParamID master = instance.FindParam("Master Volume");
    const double masterFirst = master != kNoParamId ? instance.Controller()->getParamNormalized(master) : 0.0;
    for (const char* title : {"Master Volume", "Part 1 Level", "Part 2 Level", "Mix Mode"})
        if (const ParamID id = instance.FindParam(title); id != kNoParamId)
            instance.Controller()->setParamNormalized(id, 0.3);
    instance.Process(kFrames);
    std::vector<char> second = instance.GetState();
    const bool switchPart = state.range(0) != 0;
    if (switchPart)
        second = StateWithPart1(second, Quarvin::JuceQuarvinLib::kFmInstrumentId);
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0}, late{0};
    // The longest process call itself: tells a late block the plug-in made
    // from one the machine made (another process on the core).
    std::atomic<long> worstBlockNs{0};
    std::atomic<bool> realTime{false};
    std::thread audio([&] {
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        // A host's audio thread runs in the real-time class where it may.
        sched_param param{};
        param.sched_priority = std::max(1, sched_get_priority_max(SCHED_FIFO) - 5);
        realTime.store(pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0);
        StereoBlock block(kFrames);
        ProcessData& data = block.data;
        Events on, off;
        for (int16 key : kChord)
        {
            on.NoteOn(key, 0.8f);
            off.NoteOff(key);
        }
        const long periodNs = long(1e9 * kFrames / Instance::kSampleRate);
        const long perSecond = long(Instance::kSampleRate / kFrames);
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        for (long b = 0; !stop.load(); ++b)
        {
            const long inSecond = b % perSecond;
            data.inputEvents = inSecond == 0 ? &on : inSecond == perSecond / 2 ? &off : nullptr;
            timespec began{};
            clock_gettime(CLOCK_MONOTONIC, &began);
            instance.Processor()->process(data);
            timespec done{};
            clock_gettime(CLOCK_MONOTONIC, &done);
            const long tookNs = (done.tv_sec - began.tv_sec) * 1000000000L + (done.tv_nsec - began.tv_nsec);
            if (b > 0 && tookNs > worstBlockNs.load())
                worstBlockNs.store(tookNs);
            next.tv_nsec += periodNs;
            while (next.tv_nsec >= 1000000000L)
            {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            // Late: this block ended after the next one was due.
            if (b > 0 && (done.tv_sec > next.tv_sec || (done.tv_sec == next.tv_sec && done.tv_nsec > next.tv_nsec)))
                late.fetch_add(1);
            blocks.fetch_add(1);
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    });
    double worstMs = 0, totalMs = 0;
    for (auto _ : state)
    {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        late.store(0);
        blocks.store(0);
        worstBlockNs.store(0);
        for (int i = 0; i < kLoads; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(instance.SetState(i % 2 == 0 ? second : first));
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            worstMs = std::max(worstMs, took.count());
            totalMs += took.count();
            // Loaded, the first state brings its master volume back.
            if (i == 1 && master != kNoParamId &&
                std::abs(instance.Controller()->getParamNormalized(master) - masterFirst) > 1e-3)
            {
                state.SkipWithError("the state load did not apply");
                break;
            }
            // Loaded, the second state put the other instrument into part 1.
            if (i == 0 && switchPart && Part1Instrument(instance) != Quarvin::JuceQuarvinLib::kFmInstrumentId)
            {
                state.SkipWithError("the state load did not change part 1's instrument");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    stop.store(true);
    audio.join();
    state.counters["worst_ms"] = worstMs;
    state.counters["mean_ms"] = totalMs / double(kLoads * state.iterations());
    state.counters["late_blocks"] = double(late.load());
    state.counters["blocks"] = double(blocks.load());
    state.counters["worst_block_ms"] = double(worstBlockNs.load()) / 1e6;
    state.counters["real_time"] = realTime.load() ? 1 : 0;
}

class NullHandler final : public P::IProcessorHandler
{
public:
    void Log(const char*, int32_t) override {}
    void DumpData(const void*, uint64_t) override {}
};

// The same work on the engine library alone: the two parts render the chord
// into their buffers and the main processor mixes them, each called directly
// with the host's block, or (second argument 1) in the engine's own 64-sample
// blocks as the shell runs it.
void ProcessEngineAlone(benchmark::State& state)
{
    const auto frames = static_cast<uint32_t>(state.range(0));
    const uint32_t chunk = state.range(1) != 0 ? std::min<uint32_t>(64, frames) : frames;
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
    setup.mSampleRate = static_cast<float>(Instance::kSampleRate);
    std::vector<P::IProcessor*> processors; // main, part 1, part 2
    for (int i = 0; i < 3; ++i)
    {
        P::IProcessor* processor = factory->CreateProcessor();
        processor->Init(&handler);
        processor->SetUpProcessing(&setup);
        processors.push_back(processor);
    }
    std::vector<std::vector<float>> buffers(6, std::vector<float>(frames)); // host pair, part 1 pair, part 2 pair
    float* hostOuts[2] = {buffers[0].data(), buffers[1].data()};
    float* partOuts[2][2] = {{buffers[2].data(), buffers[3].data()}, {buffers[4].data(), buffers[5].data()}};
    float* mainIns[4] = {buffers[2].data(), buffers[3].data(), buffers[4].data(), buffers[5].data()};
    std::vector<P::SMidiEvent> chord;
    for (int16 key : kChord)
        chord.push_back(P::SMidiEvent{{0x90, static_cast<uint8_t>(key), 101, 0}, 0, 3});
    auto run = [&](bool withChord) {
        for (uint32_t at = 0; at < frames; at += chunk)
        {
            const uint32_t length = std::min(chunk, frames - at);
            float* host[2] = {hostOuts[0] + at, hostOuts[1] + at};
            float* parts[2][2] = {{partOuts[0][0] + at, partOuts[0][1] + at}, {partOuts[1][0] + at, partOuts[1][1] + at}};
            float* ins[4] = {mainIns[0] + at, mainIns[1] + at, mainIns[2] + at, mainIns[3] + at};
            for (size_t slot : {1u, 2u, 0u})
            {
                P::SProcessData data;
                data.mTime.mSampleRate = data.mTimeV3.mSampleRate = setup.mSampleRate;
                data.mTime.mTempo = data.mTimeV3.mTempo = 120.f;
                data.mBlockLength = length;
                data.mOutputNumber = 2;
                data.mOutputs = slot == 0 ? host : parts[slot - 1];
                if (slot == 0)
                {
                    data.mInputs = ins;
                    data.mInputNumber = 4;
                }
                if (withChord && at == 0)
                {
                    data.mMidiEvents = chord.data();
                    data.mMidiEventNumber = static_cast<uint32_t>(chord.size());
                }
                processors[slot]->Process(&data);
            }
        }
    };
    run(true);
    for (int64_t b = PreRollBlocks(frames); b > 0; --b)
        run(false);
    for (auto _ : state)
    {
        run(false);
        benchmark::DoNotOptimize(hostOuts[0]);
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
BENCHMARK(StateLoadWhilePlaying)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ProcessThroughVst3)->Arg(32)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProcessEngineAlone)
    ->ArgsProduct({{32, 64, 256, 1024}, {0, 1}})
    ->ArgNames({"frames", "engineBlocks"})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
