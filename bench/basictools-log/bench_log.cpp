// Cost of a log call: the audio thread makes calls whose category is
// disabled, so those must stay in the nanoseconds.
#include "CLog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{

// Output into /dev/null: lines are formatted and written, nothing is kept.
void ConfigureNullOutput(const std::string& categories)
{
    CLog::DestroyInstance();
    const std::string path = "/tmp/bench_log_" + std::to_string(::getpid()) + ".conf";
    std::ofstream(path) << "OutputFile /dev/null\nExtendedFilename 0\n" << categories;
    CLog::LoadConf(path, false, true);
    std::remove(path.c_str());
}

// Shipped state: no log.conf, nothing is ever printed.
void BM_LogWithoutConfiguration(benchmark::State& state)
{
    CLog::DestroyInstance();
    int value = 0;
    for (auto _ : state)
    {
        CLog::Log("process", CLog::kDebug, "value ", value++);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LogWithoutConfiguration)->ThreadRange(1, 4);

// An output is on, the category's threshold rejects the level.
void BM_LogDisabledCategory(benchmark::State& state)
{
    if (state.thread_index() == 0)
        ConfigureNullOutput("process assert\ngui debug\npreset info\nmidi error\n");
    int value = 0;
    for (auto _ : state)
    {
        CLog::Log("process", CLog::kDebug, "value ", value++);
        benchmark::ClobberMemory();
    }
    if (state.thread_index() == 0)
        CLog::DestroyInstance();  // gives standard output back before the report
}
BENCHMARK(BM_LogDisabledCategory)->ThreadRange(1, 4);

// For comparison: an enabled category, formatted and written to /dev/null.
void BM_LogEnabledNullSink(benchmark::State& state)
{
    ConfigureNullOutput("process debug\n");
    int value = 0;
    for (auto _ : state)
        CLog::Log("process", CLog::kDebug, "value ", value++);
    CLog::DestroyInstance();  // gives standard output back before the report
}
BENCHMARK(BM_LogEnabledNullSink);

// The same line on an audio thread: formatted into a fixed buffer and
// queued for the writer thread, or dropped and counted once the writer falls
// behind (as it does here within a few hundred lines).
void BM_LogEnabledAudioThread(benchmark::State& state)
{
    ConfigureNullOutput("process debug\n");
    {
        CLog::ScopedAudioThread audioThread;
        int value = 0;
        for (auto _ : state)
            CLog::Log("process", CLog::kDebug, "value ", value++);
    }
    state.counters["dropped"] = double(CLog::GetDroppedAudioLines());
    CLog::DestroyInstance();  // gives standard output back before the report
}
BENCHMARK(BM_LogEnabledAudioThread);

}  // namespace

BENCHMARK_MAIN();
