#include "ControllerFixture.h"

#include "Preset/PresetArchive.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "VST3/ControllerTables.h"
#include "VST3/PresetManager.h"
#include "VST3/UndoSystem.h"
#include "Interfaces/ISamplesManager.h"
#include "Samples/ControllerSamples.h"
#include "Samples/SamplesManager.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using Quarvin::JuceQuarvinLib::PresetData;
using Quarvin::JuceQuarvinLib::PresetDataId;
namespace fs = std::filesystem;

namespace
{

uint32_t ParamId(BaseController& c, uint32_t slot, const std::string& name)
{
    uint32_t id = kInvalidParamId;
    EXPECT_TRUE(c.GetParamDescProxy().FindParamId(slot, name, id)) << name;
    return id;
}

// An edit as the interface makes it, applied before this returns.
void Set(BaseController& c, uint32_t id, float value)
{
    ScopedMessageThreadAccess access;
    c.PerformEdit(kOriginInternal, id, ParamValue(value));
}

PresetDataId Identity(const std::string& pack, const std::string& name)
{
    PresetDataId id(pack, name, "Lead", "Tests", 0);
    id.mInstrumentId = 6;
    return id;
}

std::string PresetPath(BaseController& c, const PresetDataId& id)
{
    return Quarvin::JuceQuarvinLib::GetPresetFilePath(
        c.GetPresetManager()->GetPresetsRoot() + "/" + Quarvin::JuceQuarvinLib::GetInstrumentNameFromId(6), id);
}

PresetData ReadBack(const std::string& path)
{
    PresetData preset;
    EXPECT_TRUE(Quarvin::JuceQuarvinLib::ReadPresetFile(
        path, preset, Quarvin::JuceQuarvinLib::kReadCheckFileSystem | Quarvin::JuceQuarvinLib::kReadConvert));
    return preset;
}

struct NoSelection : Quarvin::JuceQuarvinLib::IPlaylistSelection
{
    std::string GetCurrentPresetName() override { return {}; }
    void SelectPresetByName(const std::string&) override {}
};

// One note rendered for 20 blocks of 256 samples, left channel.
std::vector<float> RenderNote(BaseController& c)
{
    Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample32, 256, 48000.};
    EXPECT_EQ(c.setupProcessing(setup), kResultOk);
    EXPECT_EQ(c.setActive(true), kResultOk);
    c.setProcessing(true);
    struct OneNote : Vst::IEventList
    {
        bool sent = false;
        tresult PLUGIN_API queryInterface(const TUID, void** obj) override
        {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
        int32 PLUGIN_API getEventCount() override { return sent ? 0 : 1; }
        tresult PLUGIN_API getEvent(int32, Vst::Event& e) override
        {
            e = {};
            e.type = Vst::Event::kNoteOnEvent;
            e.noteOn.pitch = 60;
            e.noteOn.velocity = 1.f;
            e.noteOn.noteId = -1;
            return kResultOk;
        }
        tresult PLUGIN_API addEvent(Vst::Event&) override { return kResultFalse; }
    } events;
    std::vector<float> left(256), right(256), all;
    float* channels[2] = {left.data(), right.data()};
    Vst::AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = channels;
    Vst::ProcessData data{};
    data.numSamples = 256;
    data.numOutputs = 1;
    data.outputs = &out;
    data.inputEvents = &events;
    for (int block = 0; block < 20; ++block)
    {
        EXPECT_EQ(c.process(data), kResultOk);
        events.sent = true;
        all.insert(all.end(), left.begin(), left.end());
    }
    c.setProcessing(false);
    c.setActive(false);
    return all;
}

} // namespace

TEST(ControllerPresets, SavedPresetLoadsIntoAFreshInstanceWithTheSameSound)
{
    ControllerPtr a = MakeController();
    // "Arp Gate": master_volume is kept across loads by the instrument's lock.
    const uint32_t main = ParamId(*a, 0, "Arp Gate");
    const uint32_t cutoff1 = ParamId(*a, 1, "filter_cutoff");
    const uint32_t cutoff2 = ParamId(*a, 2, "filter_cutoff");
    Set(*a, main, 0.2f);
    Set(*a, cutoff1, 0.3f);
    Set(*a, cutoff2, 0.4f);
    PresetData preset;
    preset.mId = Identity("EndToEnd", "Whole");
    ASSERT_TRUE(a->GetPluginPresetManager()->SaveSlotPreset(preset, 0, true));
    const std::string path = PresetPath(*a, preset.mId);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(a->GetPresetManager()->GetState().mPresetData.mId.mName, "Whole");

    ControllerPtr b = MakeController();
    ASSERT_NE(b->GetParamValue(cutoff1), 0.3f);
    PresetData read = ReadBack(path);
    EXPECT_EQ(read.mId.mInstrumentVersion, a->GetResourcesVersion());
    ASSERT_TRUE(b->GetPluginPresetManager()->Load(read, 0));
    EXPECT_FLOAT_EQ(b->GetParamValue(main), 0.2f);
    EXPECT_FLOAT_EQ(b->GetParamValue(cutoff1), 0.3f);
    EXPECT_FLOAT_EQ(b->GetParamValue(cutoff2), 0.4f);
    EXPECT_FALSE(b->IsPresetLoadingFlag()) << "the load ended";
    EXPECT_EQ(b->GetPresetManager()->GetState().mPresetData.mId.mName, "Whole");

    // The state written straight after the load carries the loaded values.
    MemoryStream stream;
    ASSERT_EQ(b->getState(&stream), kResultOk);
    PresetData state;
    Quarvin::JuceQuarvinLib::ReadPresetDataFromString(
        std::string(stream.getData(), static_cast<size_t>(stream.getSize())), state);
    EXPECT_FLOAT_EQ(state.mValues.at("_Slot1_filter_cutoff"), 0.3f);

    if (EngineBuilt())
    {
        // Host parameter edits reach the engine through the host: without
        // one, the first instance sends its values by loading its own preset.
        ASSERT_TRUE(a->GetPluginPresetManager()->Load(read, 0));
        const std::vector<float> first = RenderNote(*a);
        const std::vector<float> second = RenderNote(*b);
        double energy = 0., difference = 0.;
        for (std::size_t i = 0; i < first.size(); ++i)
        {
            energy += double(first[i]) * first[i];
            difference += std::fabs(double(first[i]) - second[i]);
        }
        EXPECT_GT(energy, 1e-4);
        EXPECT_LT(difference, 1e-3) << "the same preset plays the same";
    }
}

TEST(ControllerPresets, APartPresetLoadsIntoPartTwoOnlyAndUndoBringsBackTheSound)
{
    ControllerPtr a = MakeController();
    const uint32_t cutoff1 = ParamId(*a, 1, "filter_cutoff");
    const uint32_t cutoff2 = ParamId(*a, 2, "filter_cutoff");
    const uint32_t main = ParamId(*a, 0, "Arp Gate");
    Set(*a, cutoff1, 0.15f);
    PresetData live = a->GetPresetManager()->GetLivePresetData(0);
    live.mId = Identity("Parts", "PartOne");
    ASSERT_TRUE(a->GetPresetManager()->SavePresetFileAndUpdatePresetList(live, 1, false, 0));
    const PresetData single = ReadBack(PresetPath(*a, live.mId));
    EXPECT_EQ(single.mValues.count("_Slot1_filter_cutoff"), 0u);
    EXPECT_FLOAT_EQ(single.mValues.at("filter_cutoff"), 0.15f);

    ControllerPtr b = MakeController();
    NoSelection selection;
    PresetManager& presets = *b->GetPluginPresetManager();
    presets.SetPlaylistSelection(&selection);
    Set(*b, main, 0.7f);
    Set(*b, cutoff1, 0.6f);
    Set(*b, cutoff2, 0.65f);
    PresetData base = presets.GetLivePresetData(0);
    base.mId = Identity("Parts", "Base");
    presets.SetLoadedPreset(base, 0);

    ASSERT_TRUE(presets.LoadIntoPart(single, 2));
    EXPECT_FLOAT_EQ(b->GetParamValue(cutoff2), 0.15f);
    EXPECT_FLOAT_EQ(b->GetParamValue(cutoff1), 0.6f);
    EXPECT_FLOAT_EQ(b->GetParamValue(main), 0.7f);

    ASSERT_TRUE(b->GetUndoSystem().CanUndo());
    b->GetUndoSystem().Undo();
    EXPECT_FLOAT_EQ(b->GetParamValue(cutoff2), 0.65f);
    EXPECT_FLOAT_EQ(b->GetParamValue(cutoff1), 0.6f);
    presets.SetPlaylistSelection(nullptr);
}

TEST(ControllerPresets, BadPresetsAreRefusedAndTheInstanceKeepsItsSound)
{
    ControllerPtr c = MakeController();
    const uint32_t cutoff1 = ParamId(*c, 1, "filter_cutoff");
    Set(*c, cutoff1, 0.33f);
    PresetManager& presets = *c->GetPluginPresetManager();
    PresetData unnamed;
    EXPECT_FALSE(presets.Load(unnamed, 0));
    PresetData escaping;
    escaping.mId = Identity("Pack", "../../outside");
    EXPECT_FALSE(presets.SaveSlotPreset(escaping, 0, true));
    escaping.mId = Identity("a/b", "Name");
    EXPECT_FALSE(presets.SaveSlotPreset(escaping, 0, true));
    EXPECT_FALSE(fs::exists(fs::path(presets.GetPresetsRoot()).parent_path() / "outside"));
    EXPECT_FALSE(presets.LoadPresetIntoPart(Identity("Pack", "Missing"), 0, 1)) << "no stored preset";
    EXPECT_FLOAT_EQ(c->GetParamValue(cutoff1), 0.33f);
    EXPECT_FALSE(c->IsPresetLoadingFlag());
}

TEST(ControllerPresets, OldVersionPresetIsMigratedAndPlays)
{
    ControllerPtr c = MakeController();
    const uint32_t noise1 = ParamId(*c, 1, "noise_level");
    PresetData old = c->GetPresetManager()->GetLivePresetData(0);
    old.mId = Identity("Old", "Legacy");
    old.mId.mInstrumentVersion = "1.0.2";
    old.mValues["_Slot1_noise_level"] = 0.2f;
    const fs::path path = fs::path(c->GetPresetManager()->GetPresetsRoot()) / "Solvane X3" / "User" / "Old" / "Legacy";
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << Quarvin::JuceQuarvinLib::WritePresetDataToString(old);

    PresetData read = ReadBack(path.string());
    EXPECT_FLOAT_EQ(read.mValues.at("_Slot1_noise_level"), 0.4f);
    ASSERT_TRUE(c->GetPluginPresetManager()->Load(read, 0));
    EXPECT_FLOAT_EQ(c->GetParamValue(noise1), 0.4f);
    if (EngineBuilt())
    {
        double energy = 0.;
        for (float v : RenderNote(*c))
            energy += double(v) * v;
        EXPECT_GT(energy, 1e-4);
    }
}

TEST(ControllerPresets, BundleRoundTripGivesTheSamePresets)
{
    ControllerPtr a = MakeController();
    const uint32_t cutoff1 = ParamId(*a, 1, "filter_cutoff");
    Set(*a, cutoff1, 0.44f);
    PresetData preset = a->GetPresetManager()->GetLivePresetData(0);
    preset.mId = Identity("Bundled", "Exported");
    const std::string bundle = (TestRoot() / "presets.bundle").string();
    ASSERT_TRUE(a->GetPresetManager()->Export(bundle, {preset}));

    ControllerPtr b = MakeController();
    std::vector<PresetData> imported;
    ASSERT_TRUE(b->GetPresetManager()->Import(bundle, imported));
    ASSERT_EQ(imported.size(), 1u);
    const PresetData saved = ReadBack(PresetPath(*b, imported[0].mId));
    EXPECT_FLOAT_EQ(saved.mValues.at("_Slot1_filter_cutoff"), 0.44f);
    ASSERT_EQ(saved.mValues.size(), preset.mValues.size());
    for (const auto& [name, value] : preset.mValues)
        EXPECT_FLOAT_EQ(saved.mValues.at(name), value) << name;
    EXPECT_EQ(saved.mStringValues, preset.mStringValues);
}

TEST(ControllerPresets, BundleCarriesThePresetSample)
{
    using AudioSample = Quarvin::JuceQuarvinLib::ISamplesManager::AudioSample;
    // The instrument's samples folder, for the imported sample to land in.
    const fs::path samplesFolder = TestRoot() / "resources" / "Samples" / "Solvane";
    fs::create_directories(samplesFolder / "Factory");
    std::ofstream(samplesFolder / "Factory" / "present.wav") << "x";
    struct RemoveFolder
    {
        fs::path path;
        ~RemoveFolder() { fs::remove_all(path); }
    } cleanup{samplesFolder.parent_path()};
    ControllerPtr a = MakeController();
    SamplesManager* samples = FindSlotSamplesManager(*a, 1);
    ASSERT_NE(samples, nullptr);
    const fs::path source = TestRoot() / "user-samples" / "Bundled Hit.wav";
    fs::create_directories(source.parent_path());
    std::ofstream(source, std::ios::binary) << "RIFF-bundled-sample";
    const std::string reference = AudioSample(source.string(), 0, -1).Serialize();
    PresetData preset = a->GetPresetManager()->GetLivePresetData(0);
    preset.mId = Identity("Sampled", "WithSample");
    preset.mStringValues["_Slot1_Layer Sample"] = reference;
    const std::string bundle = (TestRoot() / "sampled.bundle").string();
    ASSERT_TRUE(a->GetPresetManager()->Export(bundle, {preset}));

    ControllerPtr b = MakeController();
    std::vector<PresetData> imported;
    ASSERT_TRUE(b->GetPresetManager()->Import(bundle, imported));
    ASSERT_EQ(imported.size(), 1u);
    const std::string stored = AudioSample(imported[0].mStringValues.at("_Slot1_Layer Sample")).GetPath();
    ASSERT_FALSE(stored.empty());
    const std::string folder = FindSlotSamplesManager(*b, 1)->GetExportSettings().mSamplesFolder;
    EXPECT_EQ(fs::path(folder), samplesFolder);
    const fs::path placed = fs::path(stored).is_absolute() ? fs::path(stored) : fs::path(folder) / stored;
    std::ifstream in(placed, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "RIFF-bundled-sample") << placed;
}

TEST(ControllerPresets, EngineValuesOutsideTheTablesAreSkipped)
{
    ControllerPtr c = MakeController();
    ProcessDataManager* data = c->GetProcessDataManager();
    ASSERT_NE(data, nullptr);
    const uint32_t cutoff1 = ParamId(*c, 1, "filter_cutoff");
    c->StoreEngineParamValue(cutoff1, 0.25f);
    EXPECT_FLOAT_EQ(data->GetCachedValue(cutoff1), 0.25f);
    for (const uint32_t id : {999999u, 1999999u, 3000000u, 0xFFFFFFFFu, 0x80000000u | 999999u})
        c->StoreEngineParamValue(id, 0.5f);
    EXPECT_FLOAT_EQ(data->GetCachedValue(cutoff1), 0.25f);
}

TEST(ControllerPresets, ReservedParametersAnswerThroughTheManager)
{
    ControllerPtr c = MakeController();
    PresetManager& presets = *c->GetPluginPresetManager();
    const auto assign = c->GetReservedInternalParamIdEntry(kReservedMidiAssign, 0);
    ASSERT_TRUE(assign.has_value());
    EXPECT_FALSE(presets.IsMidiAssignOn());
    Set(*c, *assign, 1.f);
    EXPECT_TRUE(presets.IsMidiAssignOn());
    {
        // Off the message thread the edit would be posted, and read back before it lands.
        ScopedMessageThreadAccess access;
        presets.SetMapControllerTab(0.5f);
    }
    EXPECT_FLOAT_EQ(presets.GetMapControllerTab(), 0.5f);
    // The demo instrument has no hardware filter parameters.
    presets.SetHardwareFilterDisplay(std::nanf(""));
    presets.SetHardwareFilterMode(1.f);
    EXPECT_EQ(presets.ControllerHook(), 0);
    EXPECT_FALSE(presets.CanImportSysEx("bank.syx"));
}
