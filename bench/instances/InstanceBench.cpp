// Creates N instances one after another in one process, each up to its
// first processed block, and reports the median time per instance after the
// first and the resident memory each one adds. Goals: at most twice a small
// Debian synthesizer's time through its VST 2.4 entry (the reference below),
// and 2 MB. The engine library alone (its three processors made, set up and
// run one block with no shell around them) is measured the same way.
//
//   instancebench --benchmark_filter=Vst2   (one entry per process: the
//   first instance of a process also pays for loading the bundle)
#include "InstanceDriver.h"

#include "QuarvinProcessor/ProcessorInterface.h"

#include <dlfcn.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <ctime>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace InstanceDriver;
namespace P = Quarvin::Processor;

namespace
{

class NullHandler final : public P::IProcessorHandler
{
public:
    void Log(const char*, int32_t) override {}
    void DumpData(const void*, uint64_t) override {}
};

// The engine library alone, as the plug-in holds it: a main processor and
// two parts, each initialised, set up and run for one block.
class EngineInstance final : public Running
{
public:
    EngineInstance()
    {
        static P::IProcessorFactory* factory = [] {
            void* library = dlopen(SOLVANE_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
            auto get = library ? reinterpret_cast<P::GetFactoryFunction>(dlsym(library, "GetProcessorFactory")) : nullptr;
            return get ? get() : nullptr;
        }();
        if (!factory)
            return;
        P::SProcessSetup setup;
        setup.mSampleRate = static_cast<float>(kSampleRate);
        for (P::IProcessor*& processor : mProcessors)
        {
            processor = factory->CreateProcessor();
            if (!processor || !processor->Init(&mHandler) || !processor->SetUpProcessing(&setup))
                return;
        }
        Play(false, false);
        mOk = true;
    }
    ~EngineInstance() override
    {
        for (P::IProcessor* processor : mProcessors)
            if (processor)
            {
                processor->Terminate();
                processor->Release();
            }
    }
    bool Ok() const override { return mOk; }
    float Play(bool, bool) override
    {
        float* outs[2] = {mLeft.data(), mRight.data()};
        for (P::IProcessor* processor : mProcessors)
        {
            P::SProcessData data;
            data.mTime.mSampleRate = data.mTimeV3.mSampleRate = static_cast<float>(kSampleRate);
            data.mBlockLength = kBlockSize;
            data.mOutputs = outs;
            data.mOutputNumber = 2;
            processor->Process(&data);
        }
        return mLeft[0];
    }

private:
    NullHandler mHandler;
    P::IProcessor* mProcessors[3] = {};
    std::vector<float> mLeft = std::vector<float>(kBlockSize), mRight = std::vector<float>(kBlockSize);
    bool mOk = false;
};

// CPU time of the whole process (every thread), in ms, user and kernel
// apart: on a busy machine a steadier figure than the wall clock, and the
// kernel's share is mostly first touches of fresh pages and system calls.
struct CpuMs
{
    double user = 0, system = 0;
};

CpuMs ProcessCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return {ms(usage.ru_utime), ms(usage.ru_stime)};
}

// Page faults of the whole process: each first touch of a page costs kernel
// time, whatever the machine's load.
long ProcessPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The calling thread's own share of an instance's making: its CPU time and
// how often it gave the processor up, waiting (voluntary) or preempted.
struct ThreadUsage
{
    double cpuMs = 0;
    long waits = 0, preempted = 0;
};

ThreadUsage CallerUsage()
{
    // The thread's clock counts up to now; its rusage times lag by up to a tick.
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6, usage.ru_nvcsw, usage.ru_nivcsw};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0. : values[values.size() / 2];
}

void Instances(benchmark::State& state, const std::function<std::unique_ptr<Running>()>& make)
{
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<double> ms, callerCpuMs, callerWaits, callerPreempted;
    double firstMs = 0, bytesPerInstance = 0, userMsPerInstance = 0, systemMsPerInstance = 0, faultsPerInstance = 0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<Running>> running;
        ms.clear();
        callerCpuMs.clear();
        callerWaits.clear();
        callerPreempted.clear();
        long afterFirst = 0;
        CpuMs cpuAfterFirst;
        long faultsAfterFirst = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const ThreadUsage callerBefore = CallerUsage();
            const auto start = std::chrono::steady_clock::now();
            running.push_back(make());
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            const ThreadUsage callerAfter = CallerUsage();
            if (!running.back()->Ok())
            {
                state.SkipWithError("an instance did not reach its first block");
                return;
            }
            if (i == 0)
            {
                firstMs = took.count();
                afterFirst = ResidentBytes();
                cpuAfterFirst = ProcessCpuMs();
                faultsAfterFirst = ProcessPageFaults();
            }
            else
            {
                ms.push_back(took.count());
                callerCpuMs.push_back(callerAfter.cpuMs - callerBefore.cpuMs);
                callerWaits.push_back(double(callerAfter.waits - callerBefore.waits));
                callerPreempted.push_back(double(callerAfter.preempted - callerBefore.preempted));
            }
        }
        bytesPerInstance = double(ResidentBytes() - afterFirst) / double(count - 1);
        const CpuMs cpu = ProcessCpuMs();
        userMsPerInstance = (cpu.user - cpuAfterFirst.user) / double(count - 1);
        systemMsPerInstance = (cpu.system - cpuAfterFirst.system) / double(count - 1);
        faultsPerInstance = double(ProcessPageFaults() - faultsAfterFirst) / double(count - 1);
        state.PauseTiming(); // closing is not part of it
        running.clear();
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    state.counters["first_ms"] = firstMs;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
    state.counters["MB_per_instance"] = bytesPerInstance / 1e6;
    state.counters["cpu_ms_per_instance"] = userMsPerInstance + systemMsPerInstance;
    state.counters["user_ms_per_instance"] = userMsPerInstance;
    state.counters["sys_ms_per_instance"] = systemMsPerInstance;
    state.counters["faults_per_instance"] = faultsPerInstance;
    // Medians of the creating thread alone: wall time beyond its CPU time
    // was spent waiting or preempted.
    state.counters["caller_cpu_ms"] = Median(callerCpuMs);
    state.counters["caller_waits"] = Median(callerWaits);
    state.counters["caller_preempted"] = Median(callerPreempted);
}

} // namespace

std::unique_ptr<Running> StartVst3() { return Start(Entry::Vst3); }
std::unique_ptr<Running> StartVst2() { return Start(Entry::Vst2); }
std::unique_ptr<Running> StartEngine() { return std::make_unique<EngineInstance>(); }
// A small synthesizer from Debian (amsynth) through its VST 2.4 entry, the
// outside reference; SOLVANE_BENCH_REFERENCE_VST2 names another library.
std::string ReferenceVst2()
{
    const char* chosen = std::getenv("SOLVANE_BENCH_REFERENCE_VST2");
    return chosen && *chosen ? chosen : "/usr/lib/vst/amsynth_vst.so";
}
void ReferenceInstances(benchmark::State& state)
{
    const std::string binary = ReferenceVst2();
    if (access(binary.c_str(), R_OK) != 0)
    {
        state.SkipWithError(("no reference plug-in at " + binary).c_str());
        return;
    }
    Instances(state, [binary] { return StartVst2Library(binary); });
}

BENCHMARK_CAPTURE(Instances, Vst3, StartVst3)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Instances, Vst2, StartVst2)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Instances, EngineAlone, StartEngine)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceInstances)->Name("Instances/ReferenceVst2")->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
