// CPU per second of audio, with everything the plug-in keeps running beside
// the process calls (message thread, timers, workers) counted. Renders N
// seconds in real time (each block waits for its deadline, as a host's audio
// thread does), once through the bundle and once on the engine library
// alone, each in a process of its own, with the same notes: a four-note
// chord every second, held half a second. The ratio of the plug-in to the
// engines run as the plug-in runs them is what the shell costs.
//
//   idlecpu [seconds=10] [block=256]
#include "TestHost.h"

#include "QuarvinProcessor/ProcessorInterface.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace P = Quarvin::Processor;

namespace
{

constexpr double kSampleRate = 44100.0;
constexpr uint8_t kChord[] = {48, 60, 64, 67};

struct Usage
{
    double cpuMs = 0;
    long switches = 0;  // voluntary context switches: wake-ups of every thread
};

Usage Now()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return {ms(u.ru_utime) + ms(u.ru_stime), u.ru_nvcsw};
}

// Calls block(index, noteOn, noteOff) at the block rate for seconds, after
// one second of warm-up; returns what the whole process used meanwhile.
Usage RenderInRealTime(double seconds, int frames,
                       const std::function<void(long, bool, bool)>& block)
{
    const long perSecond = long(kSampleRate / frames);
    const long warmUp = perSecond;
    const long total = warmUp + long(seconds * double(perSecond));
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const long periodNs = long(1e9 * frames / kSampleRate);
    Usage start;
    for (long b = 0; b < total; ++b)
    {
        if (b == warmUp)
            start = Now();
        const long inSecond = b % perSecond;
        block(b, inSecond == 0, inSecond == perSecond / 2);
        next.tv_nsec += periodNs;
        while (next.tv_nsec >= 1000000000L)
        {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    const Usage end = Now();
    return {end.cpuMs - start.cpuMs, end.switches - start.switches};
}

// Wake-ups per thread of this process so far, on standard error.
void PrintThreads(const char* side)
{
    std::fprintf(stderr, "%s threads [name: voluntary switches, CPU]:", side);
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::ifstream status(task.path() / "status");
        std::ifstream stat(task.path() / "stat");
        std::string name, line, statLine;
        std::getline(comm, name);
        std::getline(stat, statLine);
        // utime and stime: fields 14 and 15, counted after the ")" that ends the name
        std::istringstream fields(statLine.substr(statLine.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i >= 14)
                ticks += std::stol(field);
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                std::fprintf(stderr, " [%s:%s, %ld ms]", name.c_str(), line.substr(line.find(':') + 1).c_str(),
                             ticks * 1000 / sysconf(_SC_CLK_TCK));
    }
    std::fprintf(stderr, "\n");
}

Usage RunPlugin(double seconds, int frames)
{
    using namespace TestHost;
    Instance instance(frames);
    if (!instance.Ok())
    {
        std::fprintf(stderr, "the bundle did not load\n");
        return {};
    }
    Events on;
    Events off;
    for (uint8_t key : kChord)
    {
        on.NoteOn(key, 0.8f);
        off.NoteOff(key);
    }
    const Usage usage = RenderInRealTime(seconds, frames, [&](long, bool noteOn, bool noteOff) {
        instance.Process(frames, noteOn ? &on : noteOff ? &off : nullptr);
    });
    if (std::getenv("IDLECPU_THREADS") != nullptr)
        PrintThreads("plug-in");
    return usage;
}

class NullHandler final : public P::IProcessorHandler
{
public:
    void Log(const char*, int32_t) override {}
    void DumpData(const void*, uint64_t) override {}
};

P::IProcessorFactory* OpenEngine()
{
    void* library = dlopen(SOLVANE_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    auto getFactory = library ? reinterpret_cast<P::GetFactoryFunction>(dlsym(library, "GetProcessorFactory")) : nullptr;
    P::IProcessorFactory* factory = getFactory ? getFactory() : nullptr;
    if (!factory)
        std::fprintf(stderr, "the engine library did not load\n");
    return factory;
}

std::vector<P::IProcessor*> CreateSlots(P::IProcessorFactory* factory, P::IProcessorHandler& handler)
{
    P::SProcessSetup setup;
    setup.mSampleRate = float(kSampleRate);
    std::vector<P::IProcessor*> processors;
    for (int i = 0; i < 3; ++i)
    {
        P::IProcessor* processor = factory->CreateProcessor();
        processor->Init(&handler);
        processor->SetUpProcessing(&setup);
        processors.push_back(processor);
    }
    return processors;
}

void CloseSlots(P::IProcessorFactory* factory, std::vector<P::IProcessor*>& processors)
{
    for (P::IProcessor* processor : processors)
    {
        processor->Terminate();
        processor->Release();
    }
    factory->Release();
}

void Chord(std::vector<P::SMidiEvent>& on, std::vector<P::SMidiEvent>& off)
{
    for (uint8_t key : kChord)
    {
        on.push_back(P::SMidiEvent{{0x90, key, 100, 0}, 0, 3});
        off.push_back(P::SMidiEvent{{0x80, key, 0, 0}, 0, 3});
    }
}

// The first figure of this benchmark: three engines side by side, each a
// whole host block per call, the notes to the parts only, nothing mixed. It
// leaves out the mixing slot's own work (mix, effects, band levels) and the
// display streams, so it is no measure of the shell alone.
Usage RunEnginesUnmixed(double seconds, int frames)
{
    P::IProcessorFactory* factory = OpenEngine();
    if (!factory)
        return {};
    NullHandler handler;
    std::vector<P::IProcessor*> processors = CreateSlots(factory, handler);
    const auto n = static_cast<size_t>(frames);
    std::vector<float> left(n), right(n), sumL(n), sumR(n);
    float* outs[2] = {left.data(), right.data()};
    std::vector<P::SMidiEvent> on;
    std::vector<P::SMidiEvent> off;
    Chord(on, off);
    const Usage usage = RenderInRealTime(seconds, frames, [&](long, bool noteOn, bool noteOff) {
        std::fill(sumL.begin(), sumL.end(), 0.f);
        std::fill(sumR.begin(), sumR.end(), 0.f);
        for (size_t slot = 0; slot < processors.size(); ++slot)
        {
            P::SProcessData data;
            data.mTime.mSampleRate = float(kSampleRate);
            data.mTimeV3.mSampleRate = float(kSampleRate);
            data.mOutputs = outs;
            data.mOutputNumber = 2;
            data.mBlockLength = static_cast<uint32_t>(frames);
            const std::vector<P::SMidiEvent>* events = noteOn ? &on : noteOff ? &off : nullptr;
            if (events && slot > 0)
            {
                data.mMidiEvents = const_cast<P::SMidiEvent*>(events->data());
                data.mMidiEventNumber = static_cast<uint32_t>(events->size());
            }
            processors[slot]->Process(&data);
            for (size_t i = 0; i < n; ++i)
            {
                sumL[i] += left[i];
                sumR[i] += right[i];
            }
        }
    });
    CloseSlots(factory, processors);
    return usage;
}

// Every engine the plug-in runs, called as the plug-in calls them but with
// nothing of the shell between: both parts, then the mixing slot with the
// parts' outputs as its inputs (mix, effects chain at its defaults, band
// levels), each in the engine's own block size, with its display streams
// written and its output data read after every host block. The notes go to
// all three slots, as the plug-in sends them.
Usage RunEngines(double seconds, int frames)
{
    P::IProcessorFactory* factory = OpenEngine();
    if (!factory)
        return {};
    NullHandler handler;
    std::vector<P::IProcessor*> processors = CreateSlots(factory, handler);
    const uint32_t engineBlock = std::max<uint32_t>(1, static_cast<P::IProcessor_V4*>(processors[0])->GetBlockSize(nullptr));
    const P::SProcessorInfo* info = processors[0]->GetInfo();
    const uint32_t streams = std::min<uint32_t>(info ? info->mFeedbackNumber : 0, 16);
    const auto n = static_cast<size_t>(frames);
    // Per slot: two outputs, then its display streams.
    std::vector<std::vector<float>> buffers(3 * (2 + streams), std::vector<float>(n));
    const auto buffer = [&](size_t slot, size_t channel) { return buffers[slot * (2 + streams) + channel].data(); };
    std::vector<P::SMidiEvent> on;
    std::vector<P::SMidiEvent> off;
    Chord(on, off);
    const Usage usage = RenderInRealTime(seconds, frames, [&](long, bool noteOn, bool noteOff) {
        const std::vector<P::SMidiEvent>* events = noteOn ? &on : noteOff ? &off : nullptr;
        for (size_t slot : {size_t(1), size_t(2), size_t(0)})
        {
            auto* processor = static_cast<P::IProcessor_V4*>(processors[slot]);
            for (uint32_t at = 0; at < uint32_t(frames); at += engineBlock)
            {
                float* outs[2] = {buffer(slot, 0) + at, buffer(slot, 1) + at};
                float* ins[4] = {buffer(1, 0) + at, buffer(1, 1) + at, buffer(2, 0) + at, buffer(2, 1) + at};
                float* feedback[16] = {};
                for (uint32_t s = 0; s < streams; ++s)
                    feedback[s] = buffer(slot, 2 + s) + at;
                P::SProcessData data;
                data.mTime.mSampleRate = float(kSampleRate);
                data.mTimeV3.mSampleRate = float(kSampleRate);
                data.mOutputs = outs;
                data.mOutputNumber = 2;
                if (slot == 0)
                {
                    data.mInputs = ins;
                    data.mInputNumber = 4;
                }
                data.mFeedback = streams ? feedback : nullptr;
                data.mFeedbackNumber = streams;
                data.mBlockLength = std::min(engineBlock, uint32_t(frames) - at);
                processor->BeginBlock();
                processor->EndParameterChanges();
                if (events && at == 0)
                    for (const P::SMidiEvent& event : *events)
                        processor->ProcessMidiEvent(&event);
                processor->ProcessBlock(&data);
            }
            P::SDataItem* items = nullptr;
            uint32_t count = 0;
            processor->GetOutputDataValues(&items, &count);
        }
    });
    CloseSlots(factory, processors);
    return usage;
}

// Runs one side in a child process: threads of one side cannot bill the other.
enum class Side
{
    EnginesUnmixed,
    Engines,
    Plugin
};

bool Measure(Side side, double seconds, int frames, Usage& usage)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        const Usage u = side == Side::Plugin    ? RunPlugin(seconds, frames)
                        : side == Side::Engines ? RunEngines(seconds, frames)
                                                : RunEnginesUnmixed(seconds, frames);
        const ssize_t written = write(fds[1], &u, sizeof u);
        _exit(written == sizeof u ? 0 : 1);
    }
    close(fds[1]);
    const bool ok = child > 0 && read(fds[0], &usage, sizeof usage) == sizeof usage;
    close(fds[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename T>
T Argument(int argc, char** argv, int index, T fallback)
{
    if (argc <= index)
        return fallback;
    T value{};
    const std::string_view text(argv[index]);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = Argument<double>(argc, argv, 1, 10.0);
    const int frames = Argument<int>(argc, argv, 2, 256);
    Usage unmixed;
    Usage engines;
    Usage plugin;
    if (!Measure(Side::EnginesUnmixed, seconds, frames, unmixed) || !Measure(Side::Engines, seconds, frames, engines) ||
        !Measure(Side::Plugin, seconds, frames, plugin) || engines.cpuMs <= 0 || unmixed.cpuMs <= 0)
    {
        std::fprintf(stderr, "measurement failed\n");
        return 1;
    }
    const auto line = [seconds](const char* name, const Usage& u) {
        std::printf("%-34s %7.2f ms CPU per s of audio, %6.1f wake-ups per s\n", name, u.cpuMs / seconds,
                    double(u.switches) / seconds);
    };
    std::printf("%d-frame blocks, %.0f s of audio in real time\n", frames, seconds);
    line("engines unmixed (old figure):", unmixed);
    line("engines as the plug-in runs them:", engines);
    line("plug-in:", plugin);
    std::printf("old ratio plug-in / engines unmixed:  %.3f\n", plugin.cpuMs / unmixed.cpuMs);
    std::printf("shell ratio plug-in / engines:        %.3f\n", plugin.cpuMs / engines.cpuMs);
    return 0;
}
