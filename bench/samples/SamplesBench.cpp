// Resolving sample references and reading a sample file.

#include "Params/BaseParameter.h"
#include "Preset/IPresetManager.h"
#include "Resources.h"
#include "Samples/SampleFile.h"
#include "Samples/SamplesManager.h"
#include "VST3/ControllerTables.h"

#include <benchmark/benchmark.h>
#include <rapidxml/rapidxml.hpp>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
namespace W = Quarvin::WrapperLib;
using AudioSample = Quarvin::JuceQuarvinLib::ISamplesManager::AudioSample;

// Times two steps of sample handling: turning 10,000 stored references into file paths, and
// reading a ten-second WAV file into memory. For the first, Host plays the part of the plug-in
// around the samples manager and keeps three parameters by id, which the manager reaches through
// the interface. For the second, the WAV is generated before the timed loop. Both put their input
// under ScratchFolder(), which main removes after the last benchmark.
class Host final : public W::ISamplesHost
{
public:
    Host()
    {
        // These ids and names must agree with the XML and the name lookup in
        // BM_Resolve10000References, which ties "Sample Folders" to 100, "Layer Sample" to 101 and
        // the path to 102.
        Add(100, "Sample Folders", W::FilePathIndexer(-1, -1, 16).Serialize());
        Add(101, "Layer Sample", AudioSample().Serialize());
        Add(102, "Layer Sample Path", std::string(260, '\0'));
    }
    void Add(uint32_t id, const std::string& name, const std::string& bytes)
    {
        auto p = std::make_unique<W::InternalParam>(id, name, false, &W::BaseParameter::EmptyItems(), "", 0.f);
        // The starting value is set without notification; later edits through PerformEdit do
        // notify.
        p->SetValue(W::ParamValue(bytes.data(), bytes.size()), W::kOriginInternal, W::kNotifyNever);
        mParams[id] = std::move(p);
    }
    W::BaseParameter& GetParameter(uint32_t id) override { return *mParams.at(id); }
    // Reports success whenever it returns; an id that was not added makes at() throw
    // std::out_of_range instead.
    bool GetParameterData(uint32_t id, uint32_t& size, const uint8_t*& data) override
    {
        const W::ParamValue& v = mParams.at(id)->GetValue();
        size = uint32_t(v.GetSize());
        data = v.GetData();
        return true;
    }
    void PerformEdit(int32_t origin, uint32_t id, const W::ParamValue& value) override
    {
        mParams.at(id)->SetValue(value, origin, W::kNotifyAlways);
    }
    int32_t NewSourceId() override { return 42; }
    Quarvin::JuceQuarvinLib::IPresetManager* GetPresetManager() override { return &mPresetManager; }
    std::string GetParamName(uint32_t id) override { return mParams.at(id)->GetName(); }

    // Owns the parameters. Holding them by pointer keeps the references from GetParameter valid
    // when more are added, as long as the same id is not added again.
    std::map<uint32_t, std::unique_ptr<W::InternalParam>> mParams;
    Quarvin::JuceQuarvinLib::IPresetManager mPresetManager;
};

fs::path ScratchFolder()
{
    // The lambda runs on the first call only: it clears what an earlier process with the same id
    // may have left and creates the folder. Later calls just return the path, so files written by
    // one benchmark are not wiped by the next.
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("solvane-bench-samples-" + std::to_string(::getpid()));
        fs::remove_all(f);
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

// 10,000 references over 100 files in 10 banks of the factory and user folders.
void BM_Resolve10000References(benchmark::State& state)
{
    const fs::path root = ScratchFolder() / "resolve";
    const fs::path factory = root / "res/Samples/Solvane";
    const fs::path user = root / "user/Samples/Solvane";
    for (int bank = 0; bank < 10; ++bank)
        for (int i = 0; i < 10; ++i)
        {
            // Odd banks go to the user folder and even ones to the factory folder, so Bank3 is a
            // user bank and Bank4 a factory bank. The references below rely on the same split.
            const fs::path base = (bank % 2 ? user : factory) / ("Bank" + std::to_string(bank));
            fs::create_directories(base);
            // One byte is enough, as the loop below only counts resolved paths and reads no audio
            // itself.
            std::ofstream(base / ("s" + std::to_string(i) + ".wav")) << "x";
        }
    Quarvin::Resources::GetInstance()->SetResourcesFolder((root / "res").string());
    std::string xml = "<samplesmanager><indexer param=\"Sample Folders\"/>"
                      "<sample param=\"Layer Sample\" processor_param=\"Layer Sample Path\"/></samplesmanager>";
    rapidxml::xml_document<> document;
    // rapidxml parses in place: it writes into this buffer and its nodes point into it, so xml
    // must be modifiable and must outlive the document.
    document.parse<0>(xml.data());
    Host host;
    auto manager = W::SamplesManager::Create(
        document.first_node(), "SamplesManager",
        [](const std::string& name) -> uint32_t {
            // Any name other than the first two gets 102, so a further parameter in the XML needs
            // its own case here.
            return name == "Sample Folders" ? 100 : name == "Layer Sample" ? 101 : 102;
        },
        &host, W::kOwnInstrumentId, true);
    // Registered before the references are built, since those for odd banks take the user folder's
    // node from the manager.
    manager->RegisterUserSamplesFolder((root / "user").string());
    std::vector<AudioSample> references;
    for (int k = 0; k < 10000; ++k)
    {
        // For k = 37 this gives bank 7 and file 3, so "Bank7/s3.wav" with the user folder's node.
        // The pattern repeats every 100 values of k, so each of the 100 files is referenced 100
        // times.
        const int bank = k % 10;
        const std::string path = "Bank" + std::to_string(bank) + "/s" + std::to_string((k / 10) % 10) + ".wav";
        references.emplace_back(path, 0, bank % 2 ? manager->GetUserFolderNode() : 0);
    }
    // Declared outside the loop so that the string's storage can be reused from one reference to
    // the next.
    std::string resolved;
    for (auto _ : state)
    {
        // A result of 0 counts as resolved. The total is checked on each pass, so that a run of
        // quick failures is not reported as a good time.
        int found = 0;
        for (const AudioSample& reference : references)
            found += manager->ResolveSamplePath(reference, resolved) == 0;
        if (found != 10000)
            state.SkipWithError("a reference did not resolve");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Resolve10000References)->Unit(benchmark::kMillisecond);

// Reads a 10 s stereo 16-bit WAV at 44.1 kHz into two channel vectors.
void BM_Load10sStereoSample(benchmark::State& state)
{
    const std::string path = (ScratchFolder() / "ten-seconds.wav").string();
    {
        using OpenFn = SNDFILE* (*)(const char*, int, SF_INFO*);
        using WriteFn = sf_count_t (*)(SNDFILE*, const float*, sf_count_t);
        using CloseFn = int (*)(SNDFILE*);
        // The writing functions are looked up at run time; without the library the benchmark ends
        // with an error before its timed loop.
        void* library = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
        {
            state.SkipWithError("libsndfile.so.1 missing");
            return;
        }
        // When opening for writing, libsndfile takes the rate, channel count and format from this
        // struct, so they must be set before sf_open.
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = reinterpret_cast<OpenFn>(dlsym(library, "sf_open"))(path.c_str(), SFM_WRITE, &info);
        // Holds 882,000 interleaved floats, left and right in turn. sf_writef_float counts frames,
        // not floats, so it is passed half of that, 441,000.
        std::vector<float> frames(44100 * 10 * 2);
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = 0.5f * std::sin(float(i) * 0.01f);
        reinterpret_cast<WriteFn>(dlsym(library, "sf_writef_float"))(file, frames.data(), 44100 * 10);
        // Closing completes the file, so it must happen before the loop opens the same path.
        reinterpret_cast<CloseFn>(dlsym(library, "sf_close"))(file);
    }
    for (auto _ : state)
    {
        // New objects on each pass, so opening the file and allocating both channels are part of
        // the measured time.
        W::SampleFile file;
        std::vector<float> left;
        std::vector<float> right;
        if (!file.Open(path) || !W::ReadSampleFrames(file, left, right, 0) || left.size() != 441000)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(right.data());
    }
    // Counts the 16-bit audio in the file, not the floats it becomes: 441,000 frames of 2 channels
    // of 2 bytes are 1,764,000 bytes a pass.
    state.SetBytesProcessed(state.iterations() * int64_t(441000 * 2 * 2));
}
BENCHMARK(BM_Load10sStereoSample)->Unit(benchmark::kMillisecond);

} // namespace

// Written out instead of using BENCHMARK_MAIN so that the scratch folder can be removed once all
// benchmarks are done.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(ScratchFolder());
    return 0;
}
