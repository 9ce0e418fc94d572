/*
 * Times four mappings over a ramp of samples, once with a single call for the whole buffer and
 * once with a call per sample. Both benchmarks take the mapping kind and the buffer length as
 * arguments, prepare mapping and input before the timed loop, and report samples per second, so
 * their rows compare directly.
 */
#include "math/mapping/PotardMapping.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Quarvin::MappingTools;

namespace {

std::unique_ptr<IPotardMapping> MakeKind(int kind)
{
    switch (kind)
    {
        case 0: return std::make_unique<PolynomialPotardMapping>(2.5f);
        case 1: return std::make_unique<ExponentialPotardMapping>(3.0f, 1.0f / (std::exp(3.0f) - 1.0f));
        case 2: return std::make_unique<BipolarVariableCenterInvPowPotardMapping>(2.0f, 0.3f);
        default: return std::make_unique<HarmonicMapping>(8.0f);
    }
}

const char* KindName(int kind)
{
    // Same order as the cases of MakeKind; unlike its default case, this lookup needs a kind from
    // 0 to 3.
    static const char* names[] = {"Polynomial", "Exponential", "BipolarCentrePow", "Harmonic"};
    return names[kind];
}

std::vector<float> Ramp(size_t n)
{
    std::vector<float> values(n);
    // Starts at 0 and stays below 1: n = 4 gives 0, 0.25, 0.5, 0.75.
    for (size_t i = 0; i < n; ++i)
        values[i] = static_cast<float>(i) / static_cast<float>(n);
    return values;
}

void BM_MapBufferVector(benchmark::State& state)
{
    const auto mapping = MakeKind(static_cast<int>(state.range(0)));
    const auto source = Ramp(static_cast<size_t>(state.range(1)));
    std::vector<float> values(source.size());
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
    for (auto _ : state)
    {
        // The mapping overwrites values, so each pass restores the ramp, or it would map its own
        // output. The copy is timed but needs no allocation, the sizes being equal.
        values = source;
        mapping->MapBuffer(values.data(), static_cast<unsigned>(values.size()));
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

void BM_MapScalar(benchmark::State& state)
{
    const auto mapping = MakeKind(static_cast<int>(state.range(0)));
    const auto source = Ramp(static_cast<size_t>(state.range(1)));
    std::vector<float> values(source.size());
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
    for (auto _ : state)
    {
        values = source;
        for (float& v : values)
            v = mapping->Map(v);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // Of the lengths, only 31 leaves a remainder when divided into groups of 4 or 8.
    for (int kind = 0; kind < 4; ++kind)
        for (int n : {31, 256, 4096})
            b->Args({kind, n});
}

} // namespace

BENCHMARK(BM_MapBufferVector)->Apply(Sizes);
BENCHMARK(BM_MapScalar)->Apply(Sizes);

BENCHMARK_MAIN();
