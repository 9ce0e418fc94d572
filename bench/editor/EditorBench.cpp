// Opening the editor as a host does: create the view, attach it to a window
// and wait for its first paint (the master knob's pixels on the screen), the
// first time in the process and again; and what an idle open editor costs
// against a closed one. Needs an X server (xvfb-run).

#include "EditorHost.h"
#include "HeadlessHost.h"
#include "X11Capture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include <sys/resource.h>
#include <time.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SOLVANE_BENCH_CALLGRIND 1
#endif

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

// The header of the first part's oscillator panel (orange): the part's own
// page, built after its instrument's splash, is on the screen.
bool PartPageShown(EditorWindow& window)
{
    juce::Colour colour;
    return ReadWindowPixel(window.GetWindowId(), 40, 390, colour) && colour.getRed() > 150 && colour.getBlue() < 120;
}

// Under callgrind (--collect-atstart=no) only the timed part of each open is
// counted: from the view's creation to its first painted pixel.
class CountedByProfiler
{
public:
    CountedByProfiler()
    {
#ifdef SOLVANE_BENCH_CALLGRIND
        CALLGRIND_TOGGLE_COLLECT;
#endif
    }
    ~CountedByProfiler()
    {
#ifdef SOLVANE_BENCH_CALLGRIND
        CALLGRIND_TOGGLE_COLLECT;
#endif
    }
    CountedByProfiler(const CountedByProfiler&) = delete;
    CountedByProfiler& operator=(const CountedByProfiler&) = delete;
};

// How long to wait for the first paint: a profiler slows the process down.
std::chrono::seconds PaintDeadline()
{
#ifdef SOLVANE_BENCH_CALLGRIND
    if (RUNNING_ON_VALGRIND)
        return std::chrono::seconds(300);
#endif
    return std::chrono::seconds(5);
}

// SOLVANE_BENCH_BUNDLE names another bundle, so that two builds can be
// measured in turns by the same program.
juce::File Bundle()
{
    const char* chosen = std::getenv("SOLVANE_BENCH_BUNDLE");
    return juce::File(chosen != nullptr && *chosen != 0 ? chosen : SOLVANE_TEST_BUNDLE);
}

std::unique_ptr<juce::AudioPluginInstance> Instance(benchmark::State& state)
{
    juce::String error;
    auto instance = CreateInstance(Bundle(), "Solvane X3", 44100.0, 256, error);
    if (!instance)
        state.SkipWithError(error.toRawUTF8());
    return instance;
}

// Runs the host's message loop as a host does, asleep until an event, for
// milliseconds; gives the process's CPU time (ms) and wake-ups (voluntary
// context switches of all its threads) meanwhile.
struct Usage
{
    double cpuMs = 0;
    long wakeUps = 0;
};

Usage IdleFor(int milliseconds)
{
    const auto now = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
        return Usage{ms(u.ru_utime) + ms(u.ru_stime), u.ru_nvcsw};
    };
    const Usage start = now();
    RunMessageLoop(milliseconds);
    const Usage end = now();
    return {end.cpuMs - start.cpuMs, end.wakeUps - start.wakeUps};
}

// The first open in the process: fonts, pictures and the interface file are
// read for the first time. Registered first, so nothing ran before it.
// Goal: under 150 ms.
void FirstOpenToFirstPaint(benchmark::State& state);

// Opens the instance's editor and waits for its first painted frame, the
// part the profiler counts.
std::unique_ptr<EditorWindow> OpenToFirstPaint(juce::AudioPluginInstance& instance, juce::String& error)
{
    const CountedByProfiler counted;
    auto window = OpenEditor(instance, error);
    const auto deadline = std::chrono::steady_clock::now() + PaintDeadline();
    while (window && !Painted(*window) && std::chrono::steady_clock::now() < deadline)
        PumpMessages(1);
    return window;
}

void OpenEditorToFirstPaint(benchmark::State& state)
{
    auto instance = Instance(state);
    if (!instance)
        return;
    juce::String error;
    double partPageMs = 0;
    for (auto _ : state)
    {
        const auto opened = std::chrono::steady_clock::now();
        std::unique_ptr<EditorWindow> window = OpenToFirstPaint(*instance, error);
        if (!window)
        {
            state.SkipWithError(error.toRawUTF8());
            break;
        }
        state.PauseTiming();
        // Outside the timing: when the part's page follows (-1: not within
        // the deadline).
        const auto deadline = std::chrono::steady_clock::now() + PaintDeadline();
        while (!PartPageShown(*window) && std::chrono::steady_clock::now() < deadline)
            PumpMessages(1);
        const double ms = PartPageShown(*window)
                              ? std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened).count()
                              : -1.0;
        // The slowest iteration, or -1 once one missed it.
        partPageMs = ms < 0 || partPageMs < 0 ? -1.0 : std::max(partPageMs, ms);
        state.counters["part_page_ms"] = partPageMs;
        window.reset();
        PumpMessages(5);
        state.ResumeTiming();
    }
    instance->releaseResources();
}
void FirstOpenToFirstPaint(benchmark::State& state)
{
    OpenEditorToFirstPaint(state);
}
BENCHMARK(FirstOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(1);
// Warm opens, once the process has opened the editor before. Goal: under 50 ms.
BENCHMARK(OpenEditorToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first open of another instance's editor in the same process, beside
// an instance that stays (as in a host's project of several): its interface
// is built again, from what the process has read before. The instance is
// made and released outside the timing.
void OpenNewInstanceToFirstPaint(benchmark::State& state)
{
    const auto staying = Instance(state);
    if (!staying)
        return;
    juce::String error;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto instance = Instance(state);
        state.ResumeTiming();
        if (!instance)
            break;
        std::unique_ptr<EditorWindow> window = OpenToFirstPaint(*instance, error);
        state.PauseTiming();
        if (!window)
        {
            state.SkipWithError(error.toRawUTF8());
            break;
        }
        window.reset();
        PumpMessages(5);
        instance->releaseResources();
        instance.reset();
        state.ResumeTiming();
    }
    staying->releaseResources();
}
BENCHMARK(OpenNewInstanceToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// A host's audio thread: a block of 256 frames at each of its deadlines, as
// long as it lives; silence, or with notes a four-note chord every second,
// held half a second.
class SilentAudio
{
public:
    explicit SilentAudio(juce::AudioPluginInstance& instance, bool notes = false)
        : mInstance(instance), mNotes(notes), mThread([this] { Run(); })
    {
    }
    ~SilentAudio()
    {
        mStop = true;
        mThread.join();
    }

private:
    void Run()
    {
        constexpr int kFrames = 256;
        constexpr int kChord[] = {48, 60, 64, 67};
        juce::AudioBuffer<float> buffer(std::max(2, mInstance.getTotalNumOutputChannels()), kFrames);
        juce::MidiBuffer midi;
        const long periodNs = long(1e9 * kFrames / 44100.0);
        const long perSecond = long(44100.0 / kFrames);
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        for (long b = 0; !mStop; ++b)
        {
            buffer.clear();
            midi.clear();
            const long inSecond = b % perSecond;
            if (mNotes && (inSecond == 0 || inSecond == perSecond / 2))
                for (int key : kChord)
                    midi.addEvent(inSecond == 0 ? juce::MidiMessage::noteOn(1, key, 0.8f)
                                                : juce::MidiMessage::noteOff(1, key),
                                  0);
            mInstance.processBlock(buffer, midi);
            next.tv_nsec += periodNs;
            while (next.tv_nsec >= 1000000000L)
            {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    }

    juce::AudioPluginInstance& mInstance;
    const bool mNotes;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// What an instance costs while the host idles, with its editor closed
// (first argument 0), open and untouched (1), and closed beside an empty
// host window of the editor's size (2: what the host's own window costs, so
// that 1 - 2 is what the open editor adds): CPU ms and wake-ups per second.
// The second argument 1 keeps the audio running (silence, in real time) as
// a host with a stopped transport does, 2 plays notes; its blocks' own
// wake-ups are in both figures. Goal: the open editor within 10 % of the closed one.
void IdleEditor(benchmark::State& state)
{
    auto instance = Instance(state);
    if (!instance)
        return;
    std::unique_ptr<SilentAudio> audio;
    if (state.range(1) != 0)
        audio = std::make_unique<SilentAudio>(*instance, state.range(1) == 2);
    std::unique_ptr<EditorWindow> window;
    std::unique_ptr<juce::Component> hostWindow;
    if (state.range(0) == 2)
    {
        hostWindow = std::make_unique<juce::Component>();
        hostWindow->setSize(760, 708);
        hostWindow->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        hostWindow->setVisible(true);
    }
    if (state.range(0) == 1)
    {
        juce::String error;
        window = OpenEditor(*instance, error);
        if (!window)
        {
            state.SkipWithError(error.toRawUTF8());
            return;
        }
    }
    // Opening and its first paints settle first (JUCE keeps its repaint
    // timer three seconds after the last paint).
    IdleFor(4000);
    // SOLVANE_BENCH_IDLE_MS measures longer (for a profiler, or less noise).
    const char* chosen = std::getenv("SOLVANE_BENCH_IDLE_MS");
    const int asked = chosen != nullptr ? std::atoi(chosen) : 0;
    const int kMeasuredMs = asked >= 1000 && asked <= 600000 ? asked : 3000;
    Usage usage;
    for (auto _ : state)
        usage = IdleFor(kMeasuredMs);
    state.counters["cpu_ms_per_s"] = usage.cpuMs * 1000.0 / kMeasuredMs;
    state.counters["wakeups_per_s"] = double(usage.wakeUps) * 1000.0 / kMeasuredMs;
    window.reset();
    hostWindow.reset();
    audio.reset();
    instance->releaseResources();
}
BENCHMARK(IdleEditor)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->ArgNames({"editor", "audio"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One software repaint of the whole open editor: the main page with the
// first part's page under it, as the host shows it first.
void RepaintOpenEditor(benchmark::State& state)
{
    auto instance = Instance(state);
    if (!instance)
        return;
    juce::String error;
    auto window = OpenEditor(*instance, error);
    if (!window)
    {
        state.SkipWithError(error.toRawUTF8());
        return;
    }
    PumpMessages(500);
    auto& editor = window->GetEditor();
    juce::Image target(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g(target);
        editor.paintEntireComponent(g, false);
    }
    window.reset();
    instance->releaseResources();
}
BENCHMARK(RepaintOpenEditor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    InstallLenientX11ErrorHandler();
    // A host has its windowing running before it opens an editor: the
    // host's own desktop (its display connection, its theme query) is made
    // before the timings, which then count what opening the editor costs.
    juce::Desktop::getInstance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
