// Renders one MIDI phrase (chords with parameter sweeps, 4 s at 48 kHz)
// through the shell's engine path (slot mixer, process data, rebufferizer)
// and through the bare engine, at several host block sizes. The "ratio"
// counter is shell time / bare time.

#include "EngineShellRig.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace EngineTest;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kPhraseSamples = 4 * 48000;

// mTime counts samples from the start of the phrase; the render loops turn it into an offset
// within a block.
struct Note
{
    int mTime;
    uint8_t mStatus, mPitch, mVelocity;
};

// Eight bars of 24000 samples, half a second each, cycle twice through four chords. The three
// notes of a chord start 101 samples apart and last 20000 samples. The last note-off falls at 7 *
// 24000 + 202 + 20000 = 188202, inside the 192000 samples rendered, so no note is left held.
std::vector<Note> Phrase()
{
    std::vector<Note> notes;
    const int chords[4][3] = {{48, 55, 64}, {45, 52, 60}, {41, 48, 57}, {43, 50, 59}};
    for (int bar = 0; bar < 8; ++bar)
        for (int k = 0; k < 3; ++k)
        {
            const int t = bar * 24000 + k * 101;
            notes.push_back({t, 0x90, uint8_t(chords[bar % 4][k]), 100});
            notes.push_back({t + 20000, 0x80, uint8_t(chords[bar % 4][k]), 0});
        }
    // Notes are pushed as on/off pairs (0, 20000, 101, 20101, ...), but the render loops walk the
    // list once with a forward index. Unsorted, the note-off at 20000 would hold back the note-on
    // at 101 until its own block.
    std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.mTime < b.mTime; });
    return notes;
}

// The clock starts once the rig is built and active, and stops before it is destroyed, so only the
// block loop is timed.
double RenderShell(int block, const std::vector<Note>& notes)
{
    ShellRig rig(1, {}, PartParameterNames());
    rig.mMixer->SetActive(true);
    const uint32_t cutoff = rig.ParamId(0, "filter_cutoff");
    const auto start = std::chrono::steady_clock::now();
    size_t next = 0;
    // The phrase is rounded up to whole blocks: 1024 samples give 188 blocks, the last running 512
    // samples past the end.
    for (int t = 0; t < kPhraseSamples; t += block)
    {
        EventList events;
        // Takes the events in [t, t + block), so offsets stay within 0 and block - 1. With
        // 256-sample blocks, the note-off at 20000 goes into the block at 19968 with offset 32.
        while (next < notes.size() && notes[next].mTime < t + block)
        {
            const Note& n = notes[next++];
            if (n.mStatus == 0x90)
                events.NoteOn(n.mTime - t, n.mPitch, n.mVelocity / 127.f);
            else
                events.NoteOff(n.mTime - t, n.mPitch);
        }
        ParamChanges changes;
        // One cutoff value per block: t / kRate is the time in seconds, used as radians, so the
        // value rises from 0.5 to 0.8 and falls to about 0.27. Smaller blocks therefore carry more
        // changes per phrase.
        changes.Add(cutoff, {{0, 0.5 + 0.3 * std::sin(t / kRate)}});
        rig.Run(block, &changes, &events);
        benchmark::DoNotOptimize(rig.mHost.mLeft[0]);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct SilentHandler final : P::IProcessorHandler
{
    void Log(const char*, int32_t) override {}
    void DumpData(const void*, uint64_t) override {}
};

// Plays the same notes and sweep as RenderShell directly on one engine. Loading, setup and release
// stay outside the timed span.
double RenderBare(int block, const std::vector<Note>& notes)
{
    Quarvin::SharedLibrary library;
    auto factories = W::PlugInHandler::LoadPlugIn(library, EngineFile());
    auto* engine = static_cast<P::IProcessor_V4*>(factories.mProcessor->CreateProcessor());
    SilentHandler handler;
    engine->Init(&handler);
    P::SProcessSetup setup;
    setup.mSampleRate = float(kRate);
    engine->SetUpProcessing(&setup);
    // The same starting values as the shell's binding sends.
    uint32_t id = 0;
    P::SParameterInfo info;
    std::map<std::string, uint32_t> ids;
    for (uint32_t i = 0; i < engine->GetInfo()->mParameterNumber; ++i)
    {
        info = P::SParameterInfo{};
        engine->GetParameterInfo(i, &id, &info);
        ids[info.mName] = id;
    }
    for (const std::string& name : PartParameterNames())
    {
        auto it = UnityValues().find(name);
        engine->SetParameterValue(ids[name], it != UnityValues().end() ? it->second : 0.5f);
    }
    // Room for one block per channel: block must not exceed 4096. The largest size registered
    // below is 1024.
    std::vector<float> left(4096), right(4096);
    float* out[2] = {left.data(), right.data()};
    P::SProcessData data;
    data.mOutputs = out;
    data.mOutputNumber = 2;
    const auto start = std::chrono::steady_clock::now();
    size_t next = 0;
    for (int t = 0; t < kPhraseSamples; t += block)
    {
        data.mBlockLength = uint32_t(block);
        // Parameter changes go between BeginBlock and EndParameterChanges, then the block's notes,
        // then the rendering.
        engine->BeginBlock();
        engine->SetParameterValue(ids["filter_cutoff"], float(0.5 + 0.3 * std::sin(t / kRate)));
        engine->EndParameterChanges();
        while (next < notes.size() && notes[next].mTime < t + block)
        {
            const Note& n = notes[next++];
            P::SMidiEvent e;
            e.mBytes[0] = n.mStatus;
            e.mBytes[1] = n.mPitch;
            e.mBytes[2] = n.mVelocity;
            e.mOffset = n.mTime - t;
            e.mSize = 3;
            engine->ProcessMidiEvent(&e);
        }
        engine->ProcessBlock(&data);
        benchmark::DoNotOptimize(left[0]);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    engine->Release();
    factories.mProcessor->Release();
    return seconds;
}

void ShellOverhead(benchmark::State& state)
{
    const int block = int(state.range(0));
    const auto notes = Phrase();
    double shell = 0, bare = 0;
    for (auto _ : state)
    {
        // Both sides run in every iteration, so the benchmark's own time column covers the two
        // together, setup included. The counters hold the separate render times.
        shell += RenderShell(block, notes);
        bare += RenderBare(block, notes);
    }
    const double n = double(state.iterations());
    state.counters["shell_ms"] = 1000.0 * shell / n;
    state.counters["bare_ms"] = 1000.0 * bare / n;
    state.counters["ratio"] = shell / bare;
}
} // namespace

BENCHMARK(ShellOverhead)->Arg(32)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
