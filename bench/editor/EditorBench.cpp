// Opening the editor as a host does: create the view, attach it to a window
// and wait for its first paint (the master knob's pixels on the screen).
// Goal: under 300 ms. Needs an X server (xvfb-run).

#include "EditorHost.h"
#include "HeadlessHost.h"
#include "X11Capture.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

using namespace Quarvin::Tools;

// The centre of the master knob: the window's background until painted.
constexpr int kProbeX = 68;
constexpr int kProbeY = 128;

bool Painted(EditorWindow& window)
{
    juce::Colour colour;
    return ReadWindowPixel(window.GetWindowId(), kProbeX, kProbeY, colour) && colour != juce::Colours::black;
}

void OpenEditorToFirstPaint(benchmark::State& state)
{
    juce::String error;
    auto instance = CreateInstance(juce::File(SOLVANE_TEST_BUNDLE), "Solvane X3", 44100.0, 256, error);
    if (!instance)
    {
        state.SkipWithError(error.toRawUTF8());
        return;
    }
    for (auto _ : state)
    {
        auto window = OpenEditor(*instance, error);
        if (!window)
        {
            state.SkipWithError(error.toRawUTF8());
            break;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Painted(*window) && std::chrono::steady_clock::now() < deadline)
            PumpMessages(1);
        state.PauseTiming();
        window.reset();
        PumpMessages(5);
        state.ResumeTiming();
    }
    instance->releaseResources();
}
BENCHMARK(OpenEditorToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    InstallLenientX11ErrorHandler();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
