// What the open editor's meters cost: the instrument plays a held chord on a
// thread paced like a host's audio thread while the message loop runs, with
// the editor open or closed; and the same in silence, where meters at rest
// must not repaint. Needs an X server (xvfb-run).
// Goal: meters animating under 5 % of one core (50 CPU ms per s) above the
// closed editor; at rest, no more than the closed editor. The third argument
// also opens the output's spectrum window (spectrum, octave bands, trace).

#include "EditorHost.h"
#include "HeadlessHost.h"
#include "X11Capture.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <sys/resource.h>

namespace
{

using namespace Quarvin::Tools;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;

double CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Blocks at the pace of the sample rate; the chord is held while playing.
class PacedAudio
{
public:
    PacedAudio(juce::AudioPluginInstance& instance, bool playing) : mInstance(instance), mPlaying(playing)
    {
        mThread = std::thread([this] { Run(); });
    }
    ~PacedAudio()
    {
        mStop = true;
        mThread.join();
    }

private:
    void Run()
    {
        juce::AudioBuffer<float> buffer(2, kBlock);
        const auto period = std::chrono::microseconds(int(1e6 * kBlock / kRate));
        auto next = std::chrono::steady_clock::now();
        bool first = true;
        while (!mStop)
        {
            juce::MidiBuffer midi;
            if (first && mPlaying)
                for (const int note : {48, 55, 60, 64, 67})
                    midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(110)), 0);
            first = false;
            buffer.clear();
            mInstance.processBlock(buffer, midi);
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    juce::AudioPluginInstance& mInstance;
    bool mPlaying;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// A click in the editor's window through xdotool (window coordinates).
bool ClickInWindow(unsigned long windowId, int x, int y)
{
    for (const juce::StringArray& arguments :
         {juce::StringArray{"xdotool", "mousemove", "--window", juce::String(windowId), juce::String(x), juce::String(y)},
          juce::StringArray{"xdotool", "click", "1"}})
    {
        juce::ChildProcess process;
        if (!process.start(arguments))
            return false;
        process.waitForProcessToFinish(5000);
        if (process.getExitCode() != 0)
            return false;
        RunMessageLoop(200);
    }
    return true;
}

// Argument 0: silent, 1: playing; argument 1: editor closed (0) or open (1);
// argument 2: the spectrum window opened (1) over the open editor.
// CPU ms per second of the whole process, audio thread included: compare
// open with closed at the same sound.
void EditorWithMeters(benchmark::State& state)
{
    const bool playing = state.range(0) != 0;
    const bool open = state.range(1) != 0;
    const bool spectrum = state.range(2) != 0;
    juce::String error;
    auto instance = CreateInstance(juce::File(SOLVANE_TEST_BUNDLE), "Solvane X3", kRate, kBlock, error);
    if (!instance)
    {
        state.SkipWithError(error.toRawUTF8());
        return;
    }
    std::unique_ptr<EditorWindow> window;
    if (open)
    {
        window = OpenEditor(*instance, error);
        if (!window)
        {
            state.SkipWithError(error.toRawUTF8());
            return;
        }
    }
    // The output scope opens the spectrum window.
    if (spectrum && window && !ClickInWindow(window->GetWindowId(), 424, 77))
    {
        state.SkipWithError("xdotool could not click the output scope");
        return;
    }
    PacedAudio audio(*instance, playing);
    // Opening and the first paints settle (JUCE keeps its repaint timer three
    // seconds after the last paint); a played chord reaches its sustain.
    RunMessageLoop(4000);
    constexpr int kMeasuredMs = 3000;
    double cpu = 0;
    for (auto _ : state)
    {
        const double start = CpuMs();
        RunMessageLoop(kMeasuredMs);
        cpu = CpuMs() - start;
    }
    state.counters["cpu_ms_per_s"] = cpu * 1000.0 / kMeasuredMs;
    window.reset();
}
BENCHMARK(EditorWithMeters)
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 1, 1})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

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
