// One 256-frame process call with a held chord and 64 controller messages
// per block on a controller assigned to a macro that drives 16 destinations,
// against the same call without controller messages. The instance reads the
// demo resources with this folder's mapping file and 16 targets per macro.
#include "Resources.h"
#include "VST3/BaseController.h"
#include "VST3/MessageThread.h"
#include "VST3/VST2/Vst2HostBuffers.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
namespace W = Quarvin::WrapperLib;
using namespace Steinberg;

constexpr int kBlock = 256;
// Messages lie kBlock / kPoints = 4 frames apart. More points than frames would make that integer
// division 0 and put them all on frame 0.
constexpr int kPoints = 64;
// Must match the value written into the parameter file in MakeResources.
constexpr int kDestinations = 16;
constexpr int32_t kCc = 20;

// The demo resources with this bench's mapping file and room for 16 targets per macro.
fs::path MakeResources()
{
    // The process id in the name keeps runs at the same time out of each other's files.
    const fs::path root = fs::temp_directory_path() / ("solvane-macrobench-" + std::to_string(::getpid()));
    const fs::path dir = root / "resources";
    fs::create_directories(dir);
    // The instances' database and settings stay with the bench's files.
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    for (const auto& entry : fs::directory_iterator(fs::path(SOLVANE_RESOURCES_DIR)))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
    // Copied after the loop so that it replaces a demo file of the same name.
    fs::copy_file(fs::path(SOLVANE_BENCH_DIR) / "mapping.pref.xml", dir / "mapping.pref.xml",
                  fs::copy_options::overwrite_existing);
    const fs::path params = dir / "Solvane X3.xml";
    std::stringstream text;
    // The temporary stream closes at the end of this statement, before the same file is truncated
    // and rewritten below.
    text << std::ifstream(params).rdbuf();
    std::string xml = text.str();
    const std::string from = R"(name="NB_MACRO_TARGETS" value="4")";
    if (const auto at = xml.find(from); at != std::string::npos)
        xml.replace(at, from.size(), R"(name="NB_MACRO_TARGETS" value="16")");
    std::ofstream(params, std::ios::trunc) << xml;
    return root;
}

// One instrument with a held chord, ready for process calls. The process data points at other
// members, so an instance must stay where it was built.
struct Instance
{
    Instance()
    {
        root = MakeResources();
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(std::string(SOLVANE_ENGINE_DIR) + "/");
        Quarvin::Resources::GetInstance()->AddNewResourcesPath((root / "resources").string() + "/");
        c = new W::BaseController("Solvane X3");
        c->initialize(nullptr);
        {
            // Held for the lookups and the assignment only, and given up before processing starts.
            W::ScopedMessageThreadAccess access;
            macro = c->GetFunParamNameToId(0)("Macro1");
            // Each step runs only if the one before succeeded; the last reads the assignment back.
            assigned = macro != W::kInvalidParamId &&
                       c->SetMIDICCAssigned(static_cast<int32_t>(macro), kCc, 0, false, false) &&
                       c->GetParamForController(kCc, 0, 0) == static_cast<int32_t>(macro);
            int32_t last = -1;
            // Index 15 is the sixteenth destination: finding it shows that the raised target count
            // and the mapping file both took effect.
            assigned = assigned && c->GetParamMappingMgr().GetMappedDestination(macro, last, kDestinations - 1) &&
                       last != -1;
        }
        // The helper parameters are taken to follow each other by controller number, so controller
        // 20 sits 20 after the first.
        ccParam = c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0) + kCc;

        // Offline: takeover modes never hold a controller back.
        Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample32, kBlock, 48000.};
        // VST 3 wants this order: set up, activate, then start processing. The destructor goes
        // back the opposite way.
        c->setupProcessing(setup);
        c->setActive(true);
        c->setProcessing(true);
        out.numChannels = 2;
        out.channelBuffers32 = channels;
        data.numSamples = kBlock;
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        for (int16 pitch : {48, 60, 64, 67})
        {
            Vst::Event on{};
            on.type = Vst::Event::kNoteOnEvent;
            on.noteOn.pitch = pitch;
            on.noteOn.velocity = 0.8f;
            // In VST 3, -1 means the note carries no id of its own.
            on.noteOn.noteId = -1;
            events.addEvent(on);
        }
        c->process(data);
        // Emptied so that later calls do not strike the chord again. No note-off is sent, so it
        // stays held.
        events.Clear();
    }
    ~Instance()
    {
        c->setProcessing(false);
        c->setActive(false);
        c->terminate();
        c->release();
        std::error_code ignored;
        // Removed only after the controller is released; a failure here is ignored.
        fs::remove_all(root, ignored);
    }

    fs::path root;
    W::BaseController* c = nullptr;
    uint32_t macro = W::kInvalidParamId;
    uint32_t ccParam = W::kInvalidParamId;
    bool assigned = false;
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
    // Takes its pointers from left and right, which must therefore be declared before it.
    float* channels[2] = {left.data(), right.data()};
    Vst::AudioBusBuffers out{};
    Vst::ProcessData data{};
    W::Vst2::HostParameterChanges changes{4};
    W::Vst2::HostEventList events{8};
};

Instance& Shared()
{
    // Built on the first call, outside the timed loop, and used by both argument values, so they
    // run on the same instance and chord.
    static Instance instance;
    return instance;
}

void ProcessWithMacroCcs(benchmark::State& state)
{
    Instance& instance = Shared();
    if (!instance.assigned)
    {
        state.SkipWithError("controller or macro destinations not assigned");
        return;
    }
    const int points = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        instance.changes.Clear();
        for (int i = 0; i < points; ++i)
            instance.changes.Add(instance.ccParam, i * (kBlock / kPoints), (i % 128) / 127.);
        benchmark::DoNotOptimize(instance.c->process(instance.data));
    }
    state.counters["destinations"] = kDestinations;
}

} // namespace

// Argument 0 leaves the change list empty and is the baseline; the difference between the two
// results is the cost of the 64 messages.
BENCHMARK(ProcessWithMacroCcs)->Arg(0)->Arg(kPoints)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
