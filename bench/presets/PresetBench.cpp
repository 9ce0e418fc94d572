// Saving the demo preset (file write with its read-back check), reading it
// back, and loading it into a running instance.

#include "PathUtils.h"
#include "Preset/PresetFiles.h"
#include "Resources.h"
#include "VST3/BaseController.h"
#include "VST3/PresetManager.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
namespace fs = std::filesystem;
namespace W = Quarvin::WrapperLib;
using Quarvin::JuceQuarvinLib::PresetData;

// Sets up one controller in a temporary folder named after the process id, takes a copy of its
// live preset, and times writing that copy to a file and loading it back. Both benchmarks get the
// same instance from Shared(), so the setup is paid once and stays outside the timed loops. They
// also share one file path, which each of them writes before anything reads it.
struct Instance
{
    Instance()
    {
        root = fs::temp_directory_path() / ("solvane-presetbench-" + std::to_string(::getpid()));
        // Creates root as well, and has to come before the copies below, because copy_file does
        // not create folders.
        fs::create_directories(root / "resources");
        // The instance's database and settings stay with the bench's files.
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        for (const auto& entry : fs::directory_iterator(fs::path(SOLVANE_RESOURCES_DIR)))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), root / "resources" / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        const fs::path engineDir =
            fs::path(Quarvin::GetParentFolder(Quarvin::GetDyLibFullPath())).parent_path() / "engine";
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(engineDir.string() + "/");
        Quarvin::Resources::GetInstance()->AddNewResourcesPath((root / "resources").string() + "/");
        // Comes after the environment variable and both resource paths are set, so that the
        // controller starts with them in place.
        controller = new W::BaseController("Solvane X3");
        controller->initialize(nullptr);
        preset = controller->GetPresetManager()->GetLivePresetData(0);
        // The member is a value, so these id changes do not touch the controller's live preset.
        preset.mId.mPackName = "Bench";
        preset.mId.mName = "Demo";
        preset.mId.mInstrumentId = 6;
        path = (root / "preset" / "Solvane X3" / "User" / "Bench" / "Demo").string();
    }
    ~Instance()
    {
        // Ends what initialize began, then gives up the reference held since new; the files go
        // last, once the controller is done with them.
        controller->terminate();
        controller->release();
        // With an error code remove_all reports failure instead of throwing, which inside a
        // destructor would end the process.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    W::BaseController* controller = nullptr;
    PresetData preset;
    std::string path;
};

Instance& Shared()
{
    static Instance instance;
    return instance;
}

void BM_SaveDemoPreset(benchmark::State& state)
{
    Instance& instance = Shared();
    for (auto _ : state)
    {
        // A fresh copy for each pass, so every write starts from the same preset; the copying is
        // part of the measured time.
        PresetData copy = instance.preset;
        if (!Quarvin::JuceQuarvinLib::WritePresetFile(instance.path, copy))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveDemoPreset)->Unit(benchmark::kMillisecond);

void BM_LoadDemoPreset(benchmark::State& state)
{
    Instance& instance = Shared();
    PresetData copy = instance.preset;
    // Written here so that this benchmark also works when it is run alone.
    Quarvin::JuceQuarvinLib::WritePresetFile(instance.path, copy);
    for (auto _ : state)
    {
        PresetData read;
        if (!Quarvin::JuceQuarvinLib::ReadPresetFile(instance.path, read,
                                                     Quarvin::JuceQuarvinLib::kReadCheckFileSystem |
                                                         Quarvin::JuceQuarvinLib::kReadConvert) ||
            !instance.controller->GetPluginPresetManager()->Load(read, 0))
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadDemoPreset)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
