// Creates N instances one after another in one process, each up to its
// first processed block, and reports the median time per instance after the
// first and the resident memory each one adds. Goals: 5 ms and 4 MB.
//
//   instancebench --benchmark_filter=Vst2   (one entry per process: the
//   first instance of a process also pays for loading the bundle)
#include "InstanceDriver.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace InstanceDriver;

namespace
{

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

void Instances(benchmark::State& state, Entry entry)
{
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<double> ms;
    double firstMs = 0, bytesPerInstance = 0, userMsPerInstance = 0, systemMsPerInstance = 0, faultsPerInstance = 0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<Running>> running;
        ms.clear();
        long afterFirst = 0;
        CpuMs cpuAfterFirst;
        long faultsAfterFirst = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            running.push_back(Start(entry));
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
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
                ms.push_back(took.count());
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
}

} // namespace

BENCHMARK_CAPTURE(Instances, Vst3, Entry::Vst3)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Instances, Vst2, Entry::Vst2)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
