// The cost of patch cables. One animation tick (every 25 ms) of eight cables
// that have been hidden for a second, so each runs its 100-step maximum and
// rebuilds its path. Goal: under 2.5 ms, a tenth of the tick's period.
// And the effects chain's block with a patched LFO sweeping the filter's
// cutoff against the same chain unpatched. Goal: a 256-sample block under
// 1 % of its 5.8 ms at 44.1 kHz (58 us) with the cable plugged.

#include "UIEffects/Cables/CableStyle.h"
#include "engine/src/EffectsChain.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Effects;

void CableTick(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Physics physics;
    std::vector<std::unique_ptr<CableSimulation>> cables;
    for (int k = 0; k < 8; ++k)
        cables.push_back(std::make_unique<CableSimulation>("Cable", &physics, 20, 20 + 30 * k, 400, 60 + 20 * k));
    int32_t now = 0;
    for (auto _ : state)
    {
        now += 1000;
        for (auto& cable : cables)
        {
            cable->Step(now);
            cable->UpdateIfMoved();
        }
    }
}
BENCHMARK(CableTick)->Unit(benchmark::kMillisecond);

void ChainBlock(benchmark::State& state)
{
    using namespace Solvane::Engine;
    EffectsChain chain;
    chain.SetSampleRate(44100.f);
    chain.SetParameter(kFxFilterOn, 1.f);
    chain.SetParameter(kFxCableCutoff, state.range(0) ? 0.5f : 0.f);
    std::vector<float> left(256), right(256);
    float phase = 0.f;
    for (auto _ : state)
    {
        for (int i = 0; i < 256; ++i)
        {
            left[size_t(i)] = right[size_t(i)] = 0.3f * std::sin(phase);
            phase += 0.0627f;
        }
        chain.Process(left.data(), right.data(), 256);
        benchmark::DoNotOptimize(left.data());
    }
}
BENCHMARK(ChainBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
