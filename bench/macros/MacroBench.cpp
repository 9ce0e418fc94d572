// One 256-frame process call with a held chord, with 64 host points per
// block spread over the demo's two assigned macros (which drive three
// destinations through their envelopes), against the same call with none.
#include "TestHost.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace TestHost;

namespace
{

void ProcessWithMacroPoints(benchmark::State& state)
{
    const auto points = static_cast<int32>(state.range(0));
    Instance instance(256);
    std::vector<ParamID> macros = {instance.FindParam("Level"), instance.FindParam("Volume")};
    if (macros[0] == kNoParamId || macros[1] == kNoParamId)
        macros = {instance.FindParam("Macro 3"), instance.FindParam("Macro 4")};
    ParamChanges changes;
    for (int32 i = 0; i < points; ++i)
        changes.Set(macros[static_cast<size_t>(i) % macros.size()], (i % 16) / 15.0, i * 4);
    Events chord;
    for (int16 pitch : {48, 60, 64, 67})
        chord.NoteOn(pitch, 0.8f);
    instance.Process(256, &chord);
    for (auto _ : state)
        benchmark::DoNotOptimize(instance.Process(256, nullptr, points > 0 ? &changes : nullptr));
}

} // namespace

BENCHMARK(ProcessWithMacroPoints)->Arg(0)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
