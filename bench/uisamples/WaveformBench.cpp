// The waveform viewer on a 10-minute stereo sample at 44.1 kHz (the view
// keeps one channel of it): the first frame reduces all samples to the
// pixel columns and draws them; later frames draw the kept columns; a
// zoomed scroll reduces only the visible window.
#include "UISamples/Waveform/SampleWaveformViewer.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

using Quarvin::JuceQuarvinLib::Samples::SampleWaveformViewer;

namespace
{

constexpr double kRate = 44100.0;
constexpr std::size_t kFrames = std::size_t(600 * kRate);
constexpr int kWidth = 688;
constexpr int kHeight = 150;

std::vector<float> TenMinutes()
{
    std::vector<float> data(kFrames);
    uint32_t noise = 1;
    for (std::size_t i = 0; i < kFrames; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const float envelope = float(0.5 + 0.5 * std::sin(double(i) * 2.0e-5));
        data[i] = envelope * (float(noise >> 8) / float(1u << 24) * 2.0f - 1.0f);
    }
    return data;
}

// The samples are given directly: no parameter is ever asked for.
class NoParameters : public Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t, Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*,
        Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled*) override
    {
        return nullptr;
    }
    void SetParameterControllerId(Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController*, uint32_t) override {}
};

SampleWaveformViewer& Viewer()
{
    static NoParameters generator;
    static SampleWaveformViewer* viewer = [] {
        auto* v = new SampleWaveformViewer("Wave", &generator, 0);
        v->setBounds(0, 0, kWidth, kHeight);
        v->SetColours(juce::Colour(0xFFE8A33Du), juce::Colour(0xFFE8A33Du));
        v->SetSamples(TenMinutes(), kRate);
        return v;
    }();
    return *viewer;
}

void BM_WaveformFirstFrame(benchmark::State& state)
{
    auto& viewer = Viewer();
    juce::Image frame(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state)
    {
        // A new window makes the next drawing reduce every sample again.
        viewer.SetZoom(1.0, 0.0);
        juce::Graphics g(frame);
        viewer.PaintWaveform(g);
        benchmark::DoNotOptimize(frame.getPixelAt(10, 10));
    }
    state.counters["frames"] = double(kFrames);
}

void BM_WaveformNextFrame(benchmark::State& state)
{
    auto& viewer = Viewer();
    viewer.SetZoom(1.0, 0.0);
    juce::Image frame(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state)
    {
        juce::Graphics g(frame);
        viewer.PaintWaveform(g);
        benchmark::DoNotOptimize(frame.getPixelAt(10, 10));
    }
}

void BM_WaveformZoomedScrollFrame(benchmark::State& state)
{
    auto& viewer = Viewer();
    juce::Image frame(juce::Image::ARGB, kWidth, kHeight, true);
    double start = 0.0;
    for (auto _ : state)
    {
        // A tenth of the sample, scrolled by a few columns a frame.
        start += 0.0005;
        if (start > 0.9)
            start = 0.0;
        viewer.SetZoom(0.1, start);
        juce::Graphics g(frame);
        viewer.PaintWaveform(g);
        benchmark::DoNotOptimize(frame.getPixelAt(10, 10));
    }
}

}  // namespace

BENCHMARK(BM_WaveformFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaveformNextFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaveformZoomedScrollFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
