/*
 * Drives controllers through saving, loading, importing and checking presets, then compares
 * parameter values, recorded notifications, files on disk and, where the engine is built, rendered
 * sound. A typical round trip edits parameters through Set, writes a preset, finds its file with
 * PresetPath, parses it with ReadBack and loads the result into the same or a second controller.
 * Stubs for the browser, playlist selection, speech, sample report and SysEx conversion sit at the
 * edges and record calls or give fixed answers. Controllers hold raw pointers to some of these
 * stubs, so the tests detach them before the locals go. Instrument 6 is the plug-in's own; other
 * instruments get their sample settings from temporary actions files.
 */
#include "ControllerFixture.h"

#include "Console/RemoteController.h"

#include "Preset/PresetArchive.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "VST3/ControllerTables.h"
#include "VST3/PresetManager.h"
#include "VST3/UndoSystem.h"
#include "Interfaces/ISamplesManager.h"
#include "Interfaces/ISpeechOutput.h"
#include "Preset/PresetSysEx.h"
#include "Preset/PresetTables.h"
#include "PresetDB/Database.h"
#include "PresetDB/PlaylistArchiveImport.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetSchema.h"
#include "ZipFile.h"
#include "Params/Preferences.h"
#include "Samples/ControllerSamples.h"
#include "Samples/SampleExportHelper.h"
#include "Samples/SamplesManager.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace PresetManagerTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using Quarvin::JuceQuarvinLib::PresetData;
using Quarvin::JuceQuarvinLib::PresetDataId;
namespace fs = std::filesystem;

namespace
{

// Slot 0 holds the main parameters, slots 1 and 2 those of the parts. A name that is not found is
// recorded as a failure but does not stop the test. Tests with two controllers look an id up on
// the first and use it on the second, which relies on both having the same parameter table.
uint32_t ParamId(BaseController& c, uint32_t slot, const std::string& name)
{
    uint32_t id = kInvalidParamId;
    EXPECT_TRUE(c.GetParamDescProxy().FindParamId(slot, name, id)) << name;
    return id;
}

// An edit as the interface makes it, applied before this returns.
void Set(BaseController& c, uint32_t id, float value)
{
    // Without this scope the edit would be posted, and a GetParamValue straight after Set could
    // still read the old value.
    ScopedMessageThreadAccess access;
    c.PerformEdit(kOriginInternal, id, ParamValue(value));
}

// The instrument id has to stay 6, because PresetPath builds the folder from that number and not
// from the id it is given. A caller that needs another instrument overwrites mInstrumentId
// afterwards, as SampledPreset does, and must then find the file without PresetPath.
PresetDataId Identity(const std::string& pack, const std::string& name)
{
    PresetDataId id(pack, name, "Lead", "Tests", 0);
    id.mInstrumentId = 6;
    return id;
}

// Joins the controller's presets root, the folder named after instrument 6 and the path derived
// from the id. The root is asked from the controller on every call, so a test that moved the root
// still gets the right path.
std::string PresetPath(BaseController& c, const PresetDataId& id)
{
    return Quarvin::JuceQuarvinLib::GetPresetFilePath(
        c.GetPresetManager()->GetPresetsRoot() + "/" + Quarvin::JuceQuarvinLib::GetInstrumentNameFromId(6), id);
}

// Reads with conversion on, so an old preset comes back already migrated, not as its file has it.
// A failed read is recorded but the preset is still returned; a later mValues.at() on a missing
// name then throws and ends the test.
PresetData ReadBack(const std::string& path)
{
    PresetData preset;
    EXPECT_TRUE(Quarvin::JuceQuarvinLib::ReadPresetFile(
        path, preset, Quarvin::JuceQuarvinLib::kReadCheckFileSystem | Quarvin::JuceQuarvinLib::kReadConvert));
    return preset;
}

// Stands in for the playlist's selection: it reports no current preset and ignores requests to
// select one. The manager is given its address, so it must be detached while it still exists.
struct NoSelection : Quarvin::JuceQuarvinLib::IPlaylistSelection
{
    std::string GetCurrentPresetName() override { return {}; }
    void SelectPresetByName(const std::string&) override {}
};

} // namespace

// Records the origins a parameter's listeners are told.
struct ToldOrigins : IParamListener
{
    // The parameter id is dropped, so an instance is useful for one parameter at a time. The list
    // keeps one entry per call, which lets a test tell "told once" from "told twice" and from "not
    // told".
    void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin origin) override { origins.push_back(origin); }
    std::vector<int32_t> origins;
};

// The FX board's slot order is loaded only when a preset changes it
// ("optimizeload"): its widgets hear of a load only then, the other
// widgets of every load.
TEST(ControllerPresets, ALoadTellsTheFxOrderOnlyWhenItChangedIt)
{
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    const uint32_t order = ParamId(*c, 0, "fx_slot_1");
    const uint32_t gain = ParamId(*c, 0, "fx_eq1_gain");
    // The premise of the test: for a parameter without this flag, silence on an unchanged value
    // would not be expected.
    ASSERT_TRUE(c->GetParamDescriptor(order).HasFlag(kOptimizeLoad));
    PresetData preset;
    preset.mId = Identity("Optimized", "Order");
    ASSERT_TRUE(c->GetPluginPresetManager()->SaveSlotPreset(preset, 0, true));
    const PresetData read = ReadBack(PresetPath(*c, preset.mId));
    // The preset was just written from the live values, so the first load finds the order equal to
    // the one it brings. That is the case in which the order's widget must hear nothing while the
    // gain's widget is still told.
    const float saved = c->GetParamValue(order);

    ToldOrigins orderWidget, gainWidget;
    c->RegisterParamListener(order, &orderWidget);
    c->RegisterParamListener(gain, &gainWidget);
    ASSERT_TRUE(c->GetPluginPresetManager()->Load(read, 0));
    EXPECT_TRUE(orderWidget.origins.empty()) << "the order the preset keeps is not told";
    EXPECT_EQ(gainWidget.origins, (std::vector<int32_t>{kOriginPreset}));

    // Moves the order to the far side of 0.5, for example from 0 to 1, so that the second load has
    // a real difference to set back.
    Set(*c, order, saved > 0.5f ? 0.f : 1.f);
    // The edit above may have told the widget too; clearing the list leaves just what the second
    // load tells.
    orderWidget.origins.clear();
    ASSERT_TRUE(c->GetPluginPresetManager()->Load(read, 0));
    EXPECT_FLOAT_EQ(c->GetParamValue(order), saved);
    EXPECT_EQ(orderWidget.origins, (std::vector<int32_t>{kOriginPreset})) << "the order the load changed is told once";

    // The widgets are declared after the controller and are therefore destroyed before it, so they
    // must be unregistered here or the controller would keep dangling listeners.
    c->UnregisterParamListener(order, &orderWidget);
    c->UnregisterParamListener(gain, &gainWidget);
}

TEST(ControllerPresets, SavedPresetLoadsIntoAFreshInstanceWithTheSameSound)
{
    ControllerPtr a = MakeController();
    // "Arp Gate": master_volume is kept across loads by the instrument's lock.
    const uint32_t main = ParamId(*a, 0, "Arp Gate");
    const uint32_t cutoff1 = ParamId(*a, 1, "filter_cutoff");
    const uint32_t cutoff2 = ParamId(*a, 2, "filter_cutoff");
    // Three different values, so that a load that mixed up the main slot and the two parts would
    // show in the comparisons below.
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
    // A fresh instance must start away from 0.3, otherwise the check after the load would pass
    // without anything having been loaded.
    ASSERT_NE(b->GetParamValue(cutoff1), 0.3f);
    PresetData read = ReadBack(path);
    // Identity sets no instrument version, yet the preset read back has to name the version of the
    // instance's resources.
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
    // The state is parsed by the same reader as preset text. The string is built with an explicit
    // size because the stream's bytes are not promised to end in a zero.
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
            // The energy guards the comparison: two silent renders would differ by 0 and pass, so
            // the first has to hold some sound. The difference is a sum over the whole render, not
            // a limit per sample, and the loop takes it that both renders have the same length.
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
    // The live data covers the whole instrument; the 1 given to the save below is what makes it a
    // preset of part one.
    PresetData live = a->GetPresetManager()->GetLivePresetData(0);
    live.mId = Identity("Parts", "PartOne");
    ASSERT_TRUE(a->GetPresetManager()->SavePresetFileAndUpdatePresetList(live, 1, false, 0));
    const PresetData single = ReadBack(PresetPath(*a, live.mId));
    // A part's preset drops the slot prefix: the 0.15 set on part one is stored as "filter_cutoff"
    // and not as "_Slot1_filter_cutoff". Without a slot in its names the same file can be loaded
    // into part two.
    EXPECT_EQ(single.mValues.count("_Slot1_filter_cutoff"), 0u);
    EXPECT_FLOAT_EQ(single.mValues.at("filter_cutoff"), 0.15f);

    ControllerPtr b = MakeController();
    NoSelection selection;
    PresetManager& presets = *b->GetPluginPresetManager();
    presets.SetPlaylistSelection(&selection);
    // The main slot and both parts get values that differ from each other and from the preset's
    // 0.15, so that a value written to the wrong slot is seen.
    Set(*b, main, 0.7f);
    Set(*b, cutoff1, 0.6f);
    Set(*b, cutoff2, 0.65f);
    PresetData base = presets.GetLivePresetData(0);
    base.mId = Identity("Parts", "Base");
    presets.SetLoadedPreset(base, 0);

    // Part two goes from 0.65 to 0.15, while part one stays at 0.6 and the main slot at 0.7.
    ASSERT_TRUE(presets.LoadIntoPart(single, 2));
    EXPECT_FLOAT_EQ(b->GetParamValue(cutoff2), 0.15f);
    EXPECT_FLOAT_EQ(b->GetParamValue(cutoff1), 0.6f);
    EXPECT_FLOAT_EQ(b->GetParamValue(main), 0.7f);

    ASSERT_TRUE(b->GetUndoSystem().CanUndo());
    // The undo has to bring back 0.65, the edited value before the load, and not the initial value
    // of a fresh instance.
    b->GetUndoSystem().Undo();
    EXPECT_FLOAT_EQ(b->GetParamValue(cutoff2), 0.65f);
    EXPECT_FLOAT_EQ(b->GetParamValue(cutoff1), 0.6f);
    // The selection was declared after the controller and goes first, so the manager must let go
    // of its address here.
    presets.SetPlaylistSelection(nullptr);
}

TEST(ControllerPresets, InitSoundSetsEveryPartBackInOneUndoStep)
{
    ControllerPtr c = MakeController();
    const uint32_t cutoff1 = ParamId(*c, 1, "filter_cutoff");
    const uint32_t cutoff2 = ParamId(*c, 2, "filter_cutoff");
    const uint32_t main = ParamId(*c, 0, "Arp Gate");
    // Taken before the edits, as the values the initial sound must return to. Part two is later
    // compared with part one's initial cutoff, which relies on both parts starting with the same
    // value.
    const float initialCutoff = c->GetParamValue(cutoff1);
    const float initialMain = c->GetParamValue(main);
    Set(*c, cutoff1, 0.11f);
    Set(*c, cutoff2, 0.12f);
    Set(*c, main, 0.93f);
    UndoSystem& undo = c->GetUndoSystem();
    auto& presets = *c->GetPresetManager();
    const int32_t instrument = presets.GetState().mPresetData.mId.mInstrumentId;
    {
        // Gives the instance a named preset that is marked as modified. Without a name and a
        // marker to lose, the checks that InitSound clears them and that the undo restores them
        // would pass on empty strings.
        ScopedMessageThreadAccess access;
        PresetDataId dusk = presets.GetState().mPresetData.mId;
        dusk.mName = "Dusk Strings";
        dusk.mPackName = "Essentials";
        presets.SetCurrentPresetId(dusk, instrument);
        presets.MarkCurrentPresetModified();
    }
    // Read after the edits, so that any transactions they opened are not counted. The later check
    // for before + 1 then measures InitSound alone.
    const auto before = undo.GetCurrentTransactionNumber();

    {
        ScopedMessageThreadAccess access;
        ASSERT_TRUE(c->GetPresetManager()->InitSound());
    }
    // The initial sound, named so and unmodified, on the same instrument.
    EXPECT_EQ(presets.GetState().mPresetData.mId.mName, "");
    EXPECT_EQ(presets.GetState().mPresetData.mId.mPackName, "");
    EXPECT_EQ(presets.GetModifiedMarker(), "");
    EXPECT_EQ(presets.GetState().mPresetData.mId.mInstrumentId, instrument);
    EXPECT_FLOAT_EQ(c->GetParamValue(cutoff1), initialCutoff);
    EXPECT_FLOAT_EQ(c->GetParamValue(cutoff2), initialCutoff);
    EXPECT_FLOAT_EQ(c->GetParamValue(main), initialMain);
    // Two cutoffs, a main parameter and the preset's identity all changed, yet they must form a
    // single step; a transaction per part would leave the user with a half restored sound after
    // one undo.
    EXPECT_EQ(undo.GetCurrentTransactionNumber(), before + 1);
    ASSERT_TRUE(undo.CanUndo());
    {
        ScopedMessageThreadAccess access;
        undo.Undo();
    }
    EXPECT_FLOAT_EQ(c->GetParamValue(cutoff1), 0.11f);
    EXPECT_FLOAT_EQ(c->GetParamValue(cutoff2), 0.12f);
    EXPECT_FLOAT_EQ(c->GetParamValue(main), 0.93f);
    EXPECT_EQ(presets.GetState().mPresetData.mId.mName, "Dusk Strings") << "the undo gives the preset back";
    EXPECT_EQ(presets.GetModifiedMarker(), "*");
}

TEST(ControllerPresets, BadPresetsAreRefusedAndTheInstanceKeepsItsSound)
{
    ControllerPtr c = MakeController();
    const uint32_t cutoff1 = ParamId(*c, 1, "filter_cutoff");
    Set(*c, cutoff1, 0.33f);
    PresetManager& presets = *c->GetPluginPresetManager();
    // A default preset has no name or pack, and a load must refuse it.
    PresetData unnamed;
    EXPECT_FALSE(presets.Load(unnamed, 0));
    PresetData escaping;
    // The pack and the name become parts of the file's path, so parent steps in a name would lead
    // out of the preset's folder and a slash in a pack would add a level. Both are refused when
    // saving.
    escaping.mId = Identity("Pack", "../../outside");
    EXPECT_FALSE(presets.SaveSlotPreset(escaping, 0, true));
    escaping.mId = Identity("a/b", "Name");
    EXPECT_FALSE(presets.SaveSlotPreset(escaping, 0, true));
    EXPECT_FALSE(fs::exists(fs::path(presets.GetPresetsRoot()).parent_path() / "outside"));
    EXPECT_FALSE(presets.LoadPresetIntoPart(Identity("Pack", "Missing"), 0, 1)) << "no stored preset";
    // A refusal must leave nothing half done: the cutoff keeps its 0.33 and the loading flag is
    // not left set.
    EXPECT_FLOAT_EQ(c->GetParamValue(cutoff1), 0.33f);
    EXPECT_FALSE(c->IsPresetLoadingFlag());
}

TEST(ControllerPresets, OldVersionPresetIsMigratedAndPlays)
{
    ControllerPtr c = MakeController();
    const uint32_t noise1 = ParamId(*c, 1, "noise_level");
    PresetData old = c->GetPresetManager()->GetLivePresetData(0);
    old.mId = Identity("Old", "Legacy");
    // The old version is what makes the reader convert. The file is written directly and not
    // through a save, so it carries exactly this version and the value set next.
    old.mId.mInstrumentVersion = "1.0.2";
    old.mValues["_Slot1_noise_level"] = 0.2f;
    // Spells out the layout of the presets folder: root, instrument name, "User", pack, preset
    // name. The folders are created by hand because nothing has been saved in this pack.
    const fs::path path = fs::path(c->GetPresetManager()->GetPresetsRoot()) / "Solvane X3" / "User" / "Old" / "Legacy";
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before ReadBack opens it.
    std::ofstream(path, std::ios::binary) << Quarvin::JuceQuarvinLib::WritePresetDataToString(old);

    PresetData read = ReadBack(path.string());
    // The migration happens while reading: the 0.2 in the file is already 0.4 here, before the
    // load. The load then just has to carry 0.4 to the parameter.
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
    // The presets are passed as data, so the export works on one that was not saved to a file
    // first.
    ASSERT_TRUE(a->GetPresetManager()->Export(bundle, {preset}));

    ControllerPtr b = MakeController();
    std::vector<PresetData> imported;
    ASSERT_TRUE(b->GetPresetManager()->Import(bundle, imported));
    ASSERT_EQ(imported.size(), 1u);
    // The path comes from the identity the import reports, so it points at the file that was
    // really written.
    const PresetData saved = ReadBack(PresetPath(*b, imported[0].mId));
    EXPECT_FLOAT_EQ(saved.mValues.at("_Slot1_filter_cutoff"), 0.44f);
    // Equal sizes together with a lookup of every exported name prove that both maps hold the same
    // names; the loop alone would miss extra values in the imported preset.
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
    // Declared before the controllers, so it runs after they are destroyed, and it also runs when
    // an ASSERT leaves the test early. It removes the whole "Samples" folder, which would
    // otherwise change what later tests find in the resources.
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
    // The preset refers to its sample by a serialized AudioSample and not by a bare path, so the
    // test goes through the same class to write the reference here and to read it back after the
    // import.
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
    // An imported reference may be absolute or relative to the samples folder. Both forms are
    // resolved to one path here, so the test checks the sample's bytes and does not fix the form.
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
    // A valid id first, to show that the call does store; without it, the skipped ids below would
    // prove little.
    c->StoreEngineParamValue(cutoff1, 0.25f);
    EXPECT_FLOAT_EQ(data->GetCachedValue(cutoff1), 0.25f);
    // These ids lie outside the parameter tables, up to the largest uint32_t, which would be -1 as
    // a signed number, and one with the top bit set. Used as an index, such an id would write
    // beyond the cache, so it has to be dropped and the cutoff must keep its 0.25.
    for (const uint32_t id : {999999u, 1999999u, 3000000u, 0xFFFFFFFFu, 0x80000000u | 999999u})
        c->StoreEngineParamValue(id, 0.5f);
    EXPECT_FLOAT_EQ(data->GetCachedValue(cutoff1), 0.25f);
}

TEST(ControllerPresets, ReservedParametersAnswerThroughTheManager)
{
    ControllerPtr c = MakeController();
    PresetManager& presets = *c->GetPluginPresetManager();
    // A reserved parameter may be missing, hence the optional; it is checked before it is
    // dereferenced.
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

TEST(ControllerPresets, ParametersAreFoundByTheirSecondName)
{
    ControllerPtr c = MakeController();
    PresetManager& presets = *c->GetPluginPresetManager();
    const ParamDescRange hosts = c->GetParamDescProxy().GetVstParamRange(0);
    ASSERT_GT(hosts.size(), 0u);
    // The demo gives none a second name: the empty one finds the first.
    EXPECT_EQ(presets.FindParameterNameBySecondName(""), hosts.begin()->mName);
    EXPECT_EQ(presets.FindParameterNameBySecondName("No Such Name"), "");

    // The first entry keeps its empty second name and the second gets "Wave". A search for "Wave"
    // has to walk past index 0, while a search for the empty string stops there, since an empty
    // name is compared like any other.
    ParamDescriptor named[2];
    named[1].mName = "Shape";
    named[1].mSecondName = "Wave";
    const ParamDescRange range{named, 0, named + 2, 2};
    ASSERT_NE(FindBySecondName(range, "Wave"), nullptr);
    EXPECT_EQ(FindBySecondName(range, "Wave")->mName, "Shape");
    EXPECT_EQ(FindBySecondName(range, ""), &named[0]);
}

// ---- Feedback after a load

namespace
{

class DisplayRecordingController : public TestController
{
public:
    void ShowHardwareDisplayText(const std::string& text) override
    {
        // The base call stays in: the test later compares the display parameter's data with the
        // recorded text, so the controller's own handling must still run.
        TestController::ShowHardwareDisplayText(text);
        shown.push_back(text);
    }
    std::vector<std::string> shown;
};

// The voice the controller makes; speech is on, as the "TextToSpeech" setting makes it.
struct RecordingSpeaker : ISpeechOutput
{
    // The switch is ignored and speech always reports itself enabled, so the spoken texts depend
    // on the load alone. Delayed and immediate speech go into one list, and the delay itself is
    // not recorded.
    void SetEnabled(bool) override {}
    bool IsEnabled() const override { return true; }
    void Speak(const std::string& text) override { sSpoken.push_back(text); }
    void SpeakDelayed(const std::string& text, int32_t) override { sSpoken.push_back(text); }
    // Static because the factory hands the speaker over as a unique_ptr and the test keeps no
    // pointer to it. The list therefore outlives each speaker and has to be cleared at the start
    // of a case.
    static inline std::vector<std::string> sSpoken;
};

// A browser that only answers the feedback questions.
struct FeedbackBrowser : Quarvin::JuceQuarvinLib::IPresetBrowser
{
    std::string GetDatabaseFolder() override { return {}; }
    std::string FindPresetFile(const PresetDataId&, bool) override { return {}; }
    bool PackExists(const std::string&) override { return false; }
    bool PresetNameExists(const std::string&) override { return false; }
    void RegisterPreset(const PresetDataId&, const std::string&) override {}
    void UpdateSmartFilledControllers(bool) override {}
    void RefreshView(int32_t) override {}
    std::string GetCurrentPlaylistPresetPath() override { return {}; }
    bool IsPlaylistMode() override { return playlist; }
    std::string GetDisplayText() override { return "Preset:\nWhole"; }
    Quarvin::JuceQuarvinLib::TwoLineDisplay GetDisplayLines() override { return lines; }
    // The marks say how a load was asked for, and together with the playlist mode and the two
    // lines they decide the feedback. The test fills them in before the load.
    Quarvin::JuceQuarvinLib::PresetBrowseMarks GetBrowseMarks() override { return marks; }

    bool playlist = false;
    Quarvin::JuceQuarvinLib::TwoLineDisplay lines{"Whole", "Leads", false};
    Quarvin::JuceQuarvinLib::PresetBrowseMarks marks;
};

struct FeedbackCase
{
    // Becomes the suffix of the test's name, so it must be unique in the list and hold nothing but
    // letters, digits and underscores, as GoogleTest requires.
    const char* mName;
    Quarvin::JuceQuarvinLib::PresetBrowseMarks mMarks;
    bool mPlaylist;
    // When false, the test empties the browser's upper line, which must suppress the two-line
    // text.
    bool mWithLines;
    // The whole expected list in order, not a subset: an extra text or a swapped order fails the
    // case, and an empty list means that nothing may be shown.
    std::vector<std::string> mShown;
    std::vector<std::string> mSpoken;
};

// Both lines are 16 characters wide. "Leads" sits between the brackets in 14 places, with 4 spaces
// before and 5 after; "Whole" has all 16, with 5 before and 6 after. An odd space goes to the
// right.
const std::string kTwoLines = "<    Leads     >\n     Whole      ";

} // namespace

class LoadFeedback : public ::testing::TestWithParam<FeedbackCase>
{
};

TEST_P(LoadFeedback, DisplayAndSpeechFollowHowTheLoadWasAsked)
{
    const FeedbackCase& c = GetParam();
    // Called for its effect, as the result is dropped. The test needs its own controller class, so
    // it does by hand the setup that other tests leave to MakeController.
    TestRoot();
    // Installed before the controller exists, so that the voice it makes is the recording one. The
    // factory is not tied to a controller, which is why the test takes it out again at the end.
    SetSpeechOutputFactory([]() -> std::unique_ptr<ISpeechOutput> { return std::make_unique<RecordingSpeaker>(); });
    RecordingSpeaker::sSpoken.clear();
    std::unique_ptr<DisplayRecordingController, ControllerDeleter> controller(new DisplayRecordingController());
    controller->initialize(nullptr);
    PresetManager& presets = *controller->GetPluginPresetManager();
    FeedbackBrowser browser;
    browser.marks = c.mMarks;
    browser.playlist = c.mPlaylist;
    if (!c.mWithLines)
        browser.lines.mUpper.clear();
    presets.SetPresetBrowser(&browser);
    PresetData preset = presets.GetLivePresetData(0);
    preset.mId = Identity("Feedback", "Whole");
    // Texts shown while the controller was being set up do not count; what remains is what the
    // load shows.
    controller->shown.clear();
    ASSERT_TRUE(presets.Load(preset, 0));
    EXPECT_EQ(controller->shown, c.mShown);
    EXPECT_EQ(RecordingSpeaker::sSpoken, c.mSpoken);
    if (!c.mShown.empty())
    {
        // The hardware reads the same text from its display parameter.
        const int32_t display = controller->mSpecialParamIds.mReservedInternal[0][kReservedHardwareDisplay];
        // -1 means that no such parameter is reserved; the cast below would turn it into a huge
        // id.
        ASSERT_NE(display, -1);
        uint32_t size = 0;
        const uint8_t* data = nullptr;
        ASSERT_TRUE(controller->GetInternalParamData(static_cast<uint32_t>(display), size, data));
        const std::string held(reinterpret_cast<const char*>(data), size);
        // The parameter's bytes may be padded with zeros, so they are cut at the first one;
        // without a zero, find gives npos and the whole text is kept. The expected text is cut to
        // the buffer's size, so a longer one is compared just as far as it fits.
        EXPECT_EQ(held.substr(0, held.find('\0')), c.mShown.back().substr(0, size));
    }
    // The browser is declared after the controller and goes first, so its address must not stay in
    // the manager.
    presets.SetPresetBrowser(nullptr);
    SetSpeechOutputFactory(nullptr);
}

// A row gives the marks, playlist mode, whether the two lines are filled, the shown texts and the
// spoken ones. In "FromTheList" the label comes first and the two lines after it, so the display
// parameter must end up holding the two lines. Playlist mode silences display and speech although
// a mark is set.
INSTANTIATE_TEST_SUITE_P(
    Marks, LoadFeedback,
    ::testing::Values(FeedbackCase{"FromTheList", {false, false, false, true}, false, true,
                                   {"Preset:\nWhole", kTwoLines}, {"Loaded Whole"}},
                      FeedbackCase{"NextStepSpeaksTheNameOnly", {false, true, false, false}, false, true,
                                   {"Preset:\nWhole", kTwoLines}, {"Whole"}},
                      FeedbackCase{"HardwareBrowseShowsOnlyTwoLines", {true, false, false, false}, false, true,
                                   {kTwoLines}, {"Loaded Whole"}},
                      FeedbackCase{"NoMarkShowsTheLabelOnly", {}, false, true, {"Preset:\nWhole"}, {}},
                      FeedbackCase{"EmptyLineShowsNoTwoLines", {false, false, true, false}, false, false,
                                   {"Preset:\nWhole"}, {"Whole"}},
                      FeedbackCase{"PlaylistModeGivesNone", {false, false, false, true}, true, true, {}, {}}),
    [](const auto& info) { return std::string(info.param.mName); });

// ---- Single and multi switches, macros and preferences

TEST(ControllerPresets, HostSingleBecomesMultiOnAContinuousEditUnlessALoadIsPending)
{
    ControllerPtr c = MakeController();
    PresetManager& presets = *c->GetPluginPresetManager();
    PresetData host;
    host.mId = Identity("Host", "Single");
    host.mId.mInstrumentId = Quarvin::JuceQuarvinLib::kHostInstrumentId;
    host.mChildren = {Identity("Host", "Part A"), Identity("Host", "Part B")};
    presets.SetLoadedPreset(host, 0);
    const uint32_t continuous = ParamId(*c, 0, "Arp Gate");
    uint32_t list = kInvalidParamId;
    const auto& proxy = c->GetParamDescProxy();
    // Finds the first stepped choice of the main slot and stops. The index is then passed as a
    // parameter id, which relies on the two being equal in slot 0.
    for (uint32_t i = 0; i < proxy.GetNbVstParams(0) && list == kInvalidParamId; ++i)
        if (proxy.GetDescriptor(0, i).mIsList)
            list = i;
    ASSERT_NE(list, kInvalidParamId);

    presets.MarkPartModified(list, 0, 0);
    EXPECT_EQ(presets.GetState().mPresetData.mId.mMode, 0) << "a stepped choice keeps the single preset";
    PresetData pending;
    pending.mId = Identity("Host", "Pending");
    // A preset waiting in the loader blocks the change of mode: turning the current preset into a
    // multi now would alter what the pending load is about to replace.
    presets.GetPresetLoader().SetPresetToLoad(pending, "pending.preset");
    presets.MarkPartModified(continuous, 0, 0);
    EXPECT_EQ(presets.GetState().mPresetData.mId.mMode, 0) << "refused while a load is pending";
    EXPECT_FALSE(presets.TurnMultiToSingle(2));
    presets.GetPresetLoader().Reset();
    // The same call that was refused above now succeeds, which shows that the pending preset was
    // the reason. The mode goes from 0, a single, to 1, a multi.
    presets.MarkPartModified(continuous, 0, 0);
    EXPECT_EQ(presets.GetState().mPresetData.mId.mMode, 1);

    ASSERT_TRUE(presets.TurnMultiToSingle(2));
    EXPECT_EQ(presets.GetState().mPresetData.mId.mMode, 0);

    // Back as a single, the current preset takes the identity of the first child and not the name
    // "Single" it had before the conversion.
    EXPECT_EQ(presets.GetState().mPresetData.mId.mName, "Part A");
    presets.GetPresetLoader().SetPresetToLoad(pending, "pending.preset");
    EXPECT_FALSE(presets.ConvertSingleOnSlot1ToMulti());
    // A refused conversion must leave the pending preset in the loader, otherwise the load would
    // be lost.
    EXPECT_TRUE(presets.GetPresetLoader().HasPendingPreset());
    presets.GetPresetLoader().Reset();
    EXPECT_TRUE(presets.ConvertSingleOnSlot1ToMulti());
    EXPECT_EQ(presets.GetState().mPresetData.mId.mMode, 1);
}

// A widget's edit marks the part it belongs to: a host single stays single
// on a stepped choice and becomes a multi on a continuous edit.
TEST(ControllerPresets, AWidgetsContinuousEditTurnsAHostSingleIntoAMulti)
{
    ControllerPtr c = MakeController();
    PresetManager& presets = *c->GetPluginPresetManager();
    PresetData host;
    host.mId = Identity("Host", "Single");
    host.mId.mInstrumentId = Quarvin::JuceQuarvinLib::kHostInstrumentId;
    host.mChildren = {Identity("Host", "Part A"), Identity("Host", "Part B")};
    presets.SetLoadedPreset(host, 0);
    const uint32_t continuous = ParamId(*c, 0, "Arp Gate");
    uint32_t list = kInvalidParamId;
    const auto& proxy = c->GetParamDescProxy();
    for (uint32_t i = 0; i < proxy.GetNbVstParams(0) && list == kInvalidParamId; ++i)
    {
        const ParamDescriptor& d = proxy.GetDescriptor(0, i);
        // Being stepped is not enough here: the edit must also mark the preset as modified, so the
        // parameter has to be saved in presets and must not be excluded from marking. Otherwise
        // the mModified check would fail for a reason unrelated to the mode.
        if (d.mIsList && d.HasFlag(kSavedInPreset) && !d.HasFlag(kNotSetModified))
            list = i;
    }
    ASSERT_NE(list, kInvalidParamId);
    ScopedMessageThreadAccess access;
    // A fresh source id makes the edits count as a widget's, unlike Set, which edits with the
    // internal origin.
    const int32_t source = c->NewSourceId();
    // The new value lies on the other side of 0.5 from the current one, so the edit is a real
    // change.
    c->PerformEdit(source, list, ParamValue(c->GetParamValue(list) > 0.5f ? 0.f : 1.f));
    EXPECT_TRUE(presets.GetState().mModified);
    EXPECT_EQ(presets.GetState().mPresetData.mId.mMode, 0) << "a stepped choice keeps the single preset";
    c->PerformEdit(source, continuous, ParamValue(c->GetParamValue(continuous) > 0.5f ? 0.25f : 0.75f));
    EXPECT_EQ(presets.GetState().mPresetData.mId.mMode, 1) << "a continuous edit makes it a multi";
}

TEST(ControllerPresets, EditedPartReachesTheMacroManager)
{
    ControllerPtr c = MakeController();
    PresetManager& presets = *c->GetPluginPresetManager();
    ParamMappingMgr& macros = c->GetParamMappingMgr();
    {
        ScopedMessageThreadAccess access;
        macros.SetMappingInProgress(true);
        presets.SetEditedPart(1);
        // Choosing a part leaves a running macro mapping alone, while going back to 0, the main
        // slot, ends it. The order matters: the mapping has to be seen alive on part one before
        // the switch to 0 can prove anything.
        EXPECT_EQ(presets.GetEditedPart(), 1);
        EXPECT_TRUE(macros.IsMappingInProgress()) << "a part keeps the mapping going";
        presets.SetEditedPart(0);
        EXPECT_FALSE(macros.IsMappingInProgress());
    }
    EXPECT_TRUE(presets.ReloadCurrentSlotMappings());
    // A manager without a controller has no macros to reach, and has to answer false instead of
    // following the null pointer.
    PresetManager detached(nullptr);
    EXPECT_FALSE(detached.ReloadCurrentSlotMappings());
    EXPECT_FALSE(detached.ResetMacros(0, 0, false));
    EXPECT_FALSE(detached.ReloadPartMacros(0, 0, true));
}

namespace
{
class HookController : public TestController
{
public:
    // Any value other than 0 would do: 0 is what a manager without a controller answers, so 7
    // shows that the call reached this override.
    int32_t ControllerHook2() override { return 7; }
};
} // namespace

TEST(ControllerPresets, SecondHookIsTheControllersAndAWholeLoadForgetsHeldIds)
{
    TestRoot();
    std::unique_ptr<HookController, ControllerDeleter> controller(new HookController());
    controller->initialize(nullptr);
    PresetManager& presets = *controller->GetPluginPresetManager();
    EXPECT_EQ(presets.ControllerHook2(), 7);
    EXPECT_EQ(PresetManager(nullptr).ControllerHook2(), 0);

    ParamMappingMgr& macros = controller->GetParamMappingMgr();
    // The result tells whether the id was already held: false for the first 5, true for the
    // second. After the whole load the set must be empty, so adding 5 gives false once more.
    EXPECT_FALSE(macros.AddUniqueId(5));
    EXPECT_TRUE(macros.AddUniqueId(5));
    PresetData preset = presets.GetLivePresetData(0);
    preset.mId = Identity("Held", "Whole");
    ASSERT_TRUE(presets.Load(preset, 0));
    EXPECT_TRUE(macros.GetHeldSelectIds().empty());
    EXPECT_FALSE(macros.AddUniqueId(5)) << "a held id counts once again after the load";
}

TEST(ControllerPresets, PreferencesOfTheMainSlot)
{
    ControllerPtr c = MakeController();
    PresetManager& presets = *c->GetPluginPresetManager();
    int32_t number = -1;
    EXPECT_FALSE(presets.GetPreferenceInt("Browser Columns", number));
    // The value is stored as a float and read as an integer by dropping the fraction, so 3.7 gives
    // 3 and not 4.
    presets.SetPreferenceValue("Browser Columns", false, 3.7f);
    ASSERT_TRUE(presets.GetPreferenceInt("Browser Columns", number));
    EXPECT_EQ(number, 3);
    // Converting NaN to an integer is undefined in C++, so the reader has to handle it. The
    // preference still counts as present: the call returns true and the number is 0.
    presets.SetPreferenceValue("Broken", false, std::nanf(""));
    ASSERT_TRUE(presets.GetPreferenceInt("Broken", number));
    EXPECT_EQ(number, 0);

    presets.SetPreferenceText("Last Bank", "Pads", true);
    std::string text;
    ASSERT_TRUE(presets.GetPreferenceText("Last Bank", text));
    EXPECT_EQ(text, "Pads");
    // The file is read from disk while the controller is still alive, so the text must have been
    // written by the call itself and not on closing.
    std::ifstream file(c->GetSlot(0).mPreferences->GetPath());
    const std::string written((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(written.find("Pads"), std::string::npos) << "saving writes the preferences file";

    PresetManager detached(nullptr);
    EXPECT_FALSE(detached.GetPreferenceText("Last Bank", text));
}

// ---- Samples of other instruments

namespace
{

// An actions file of another instrument in the test resources, removed afterwards.
struct ActionsFile
{
    // The file is named after the instrument, which is how the settings of another instrument are
    // looked up. The temporary stream is closed before the constructor ends, so the body is
    // complete for the first reader. The file exists as long as the object does, so a block's
    // scope decides what the controller can find.
    ActionsFile(int32_t instrument, const std::string& body)
        : path(TestRoot() / "resources" /
               (Quarvin::JuceQuarvinLib::GetInstrumentNameFromId(instrument) + "_actions.xml"))
    {
        std::ofstream(path) << body;
    }
    ~ActionsFile() { fs::remove(path); }
    fs::path path;
};

// The sample element's "Osc Sample" has to match the key that SampledPreset fills; with another
// name, the preset's sample would not be recognised as one.
const char* kSamplesActions = R"(<?xml version="1.0"?>
<rootnode>
  <samplesmanager>
    <indexer param="Sample Folders" extension=".wav"/>
    <sample param="Osc Sample" processor_param="Osc Sample Path"/>
  </samplesmanager>
</rootnode>
)";

struct RecordingReport : Quarvin::JuceQuarvinLib::IPresetCheckReport
{
    void AddIssue(int32_t code, const std::string& name, int32_t context, const PresetData&) override
    {
        // Flattens an issue to code, preset name and context, so a list can be compared in one
        // line. "22:Absent:3" is code 22 for the preset "Absent", checked with context 3.
        issues.push_back(std::to_string(code) + ":" + name + ":" + std::to_string(context));
    }
    std::vector<std::string> issues;
};

// Replaces the instrument that Identity sets, and stores the path as a serialized AudioSample
// under the parameter that kSamplesActions declares. It sets no float values, since the sample
// checks and exports are about the text value.
PresetData SampledPreset(int32_t instrument, const std::string& name, const std::string& samplePath)
{
    PresetData preset;
    preset.mId = Identity("Samples", name);
    preset.mId.mInstrumentId = instrument;
    preset.mStringValues["Osc Sample"] =
        Quarvin::JuceQuarvinLib::ISamplesManager::AudioSample(samplePath, 0, -1).Serialize();
    return preset;
}

} // namespace

TEST(ControllerPresets, SampleExportSettingsOfOtherInstruments)
{
    ControllerPtr c = MakeController();
    SampleExportHelper settings;
    EXPECT_FALSE(c->GetSampleExportSettings(6, settings)) << "the main slot has no samples manager";
    EXPECT_FALSE(c->GetSampleExportSettings(15, settings)) << "no actions file";
    {
        // The same question for instrument 15 was refused a moment ago; the answer changes once
        // the file exists, so the earlier failure must not have been remembered.
        ActionsFile actions(15, kSamplesActions);
        ASSERT_TRUE(c->GetSampleExportSettings(15, settings));
        EXPECT_EQ(settings.mSampleParams, std::vector<std::string>{"Osc Sample"});
    }
    {
        ActionsFile actions(16, "<rootnode><poly_limiter/></rootnode>");
        EXPECT_FALSE(c->GetSampleExportSettings(16, settings)) << "no samplesmanager element";
        PresetData preset = SampledPreset(16, "NoSamples", "/somewhere/a.wav");
        std::vector<Quarvin::JuceQuarvinLib::FileToExport> files;
        c->GetPluginPresetManager()->ExportPresetSamples(preset, files, 0);
        EXPECT_TRUE(files.empty());
    }
    {
        ActionsFile actions(17, "<rootnode><samplesmanager><unknown/></samplesmanager></rootnode>");
        EXPECT_FALSE(c->GetSampleExportSettings(17, settings)) << "a malformed element is logged, not thrown";
    }
    {
        ActionsFile actions(15, kSamplesActions);
        // The file really exists but lies beside the samples folder, so the empty list below
        // cannot be put down to a missing file.
        const fs::path sample = TestRoot() / "other-samples" / "Osc.wav";
        fs::create_directories(sample.parent_path());
        std::ofstream(sample) << "RIFF";
        PresetData preset = SampledPreset(15, "WithSample", sample.string());
        std::vector<Quarvin::JuceQuarvinLib::FileToExport> files;
        c->GetPluginPresetManager()->ExportPresetSamples(preset, files, 0);
        EXPECT_TRUE(files.empty()) << "a file outside the samples folder is never read into a bundle";
    }
}

// A playlist archive's preset brings its sample back through the importer
// the interface steps: a sample larger than a step's share lands below the
// samples folder's user folder, and where a different file of the user's
// has its name, beside it under a numbered name the imported preset plays.
TEST(ControllerPresets, APlaylistImportPlacesASampleBesideTheUsersFileOfItsName)
{
    namespace J = Quarvin::JuceQuarvinLib;
    ControllerPtr c = MakeController();
    ActionsFile actions(15, kSamplesActions);
    // The samples folder is taken once it exists.
    const fs::path made = TestRoot() / "resources" / "Samples";
    // Noted before the folder is created, so that the cleanup removes it just when this test made
    // it. Otherwise an empty path takes its place in the list, and remove_all finds nothing to
    // remove there.
    const bool existed = fs::exists(made);
    fs::create_directories(made);
    SampleExportHelper settings;
    ASSERT_TRUE(c->GetSampleExportSettings(15, settings));
    ASSERT_FALSE(settings.mSamplesFolder.empty());
    const fs::path samples = settings.mSamplesFolder;
    const fs::path folder = TestRoot() / "playlist-import";
    struct RemoveFolders
    {
        std::vector<fs::path> paths;
        ~RemoveFolders()
        {
            // The error code form is needed because a destructor must not throw: a folder that
            // cannot be removed would otherwise end the test program.
            std::error_code ignored;
            for (const fs::path& path : paths)
                fs::remove_all(path, ignored);
        }
    } cleanup{{samples / "User", folder, existed ? fs::path() : made}};
    fs::create_directories(samples / "User" / "Samples");
    std::ofstream(samples / "User" / "Samples" / "Osc.wav", std::ios::binary) << "RIFF mine";
    fs::create_directories(folder);
    {
        // The block closes this connection before the playlist controller opens the same database
        // file.
        J::Database db((folder / "db.db3").string());
        J::PrepareSchema(db);
    }

    // One and a half chunks, so a single step cannot copy the whole sample and the import has to
    // carry on at the right offset.
    std::string sample(J::PlaylistController::kImportCopyChunk * 3 / 2, 'x');
    // The y breaks up the run of equal bytes. With a chunk of N the sample is 1.5 N long and the y
    // sits at 0.5 N, in the first chunk; if the two pieces were written in the wrong order it
    // would move to N and the comparison would fail.
    sample[sample.size() / 3] = 'y';
    PresetData preset = SampledPreset(15, "Lead", "User/Samples/Osc.wav");
    const std::vector<J::FileToImport> list{{"User/Samples/Osc.wav", sample}};
    // The archive holds the playlist's listing, the preset and the preset's list of samples, which
    // has the preset's name plus the export suffix. A map is sorted by name, so the listing,
    // starting with a lower case letter, is added after both "Gig/" entries.
    const std::map<std::string, std::string> entries{
        {"plugin.concert.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><playlist name="Gig" notes=""><preset name="Lead" path="a/Lead" samples="1"/></playlist></rootnode>)"},
        {"Gig/a/Lead", J::WritePresetDataToString(preset)},
        {"Gig/a/Lead" + std::string(J::kSampleExportSuffix), J::WriteFileListToString(list)}};
    Quarvin::ZipFile zip;
    for (const auto& [name, bytes] : entries)
    {
        // The stream lives for one turn of the loop, while the archive is written later, so
        // AddFile has to take the bytes before it returns.
        std::istringstream in(bytes);
        ASSERT_TRUE(zip.AddFile(name, in));
    }
    const fs::path archive = folder / "Gig.tqplaylist";
    {
        // The block closes the stream, so the archive is fully on disk before the importer opens
        // it.
        std::ofstream out(archive, std::ios::binary);
        zip.Write(out);
    }

    J::PlaylistController::Services services;
    services.mPresetManager = c->GetPluginPresetManager();
    J::PlaylistController playlists((folder / "db.db3").string(), (folder / "Playlist").string(), services);
    J::PlaylistArchiveImporter importer(playlists, archive.string(), {"15"});
    // A file that is missing gives an empty string, so a sample that was not placed shows up as a
    // failed comparison.
    const auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // With no time to spend, a step has to stop as early as it can, so the import is forced
    // through many calls. It must still advance a little on each, or this loop would not end.
    while (importer.Step(std::chrono::milliseconds(0)))
    {
    }
    EXPECT_TRUE(importer.Succeeded()) << (importer.GetRefusals().empty() ? "" : importer.GetRefusals().front());
    EXPECT_EQ(bytes(samples / "User" / "Samples" / "Osc.wav"), "RIFF mine");
    EXPECT_EQ(bytes(samples / "User" / "Samples" / "Osc_1.wav"), sample);
    ASSERT_EQ(playlists.GetPlaylists().size(), 1u);
    ASSERT_EQ(playlists.GetPlaylist(0).presets.size(), 1u);
    PresetData imported;
    // Reads the file the playlist names, with no flags, so neither conversion nor the other read
    // checks are asked for. ReadBack would turn them on.
    ASSERT_TRUE(J::ReadPresetFile(playlists.GetPlaylist(0).presets[0].filePath, imported, 0));
    EXPECT_EQ(J::ISamplesManager::AudioSample(imported.mStringValues["Osc Sample"]).GetPath(),
              "User/Samples/Osc_1.wav");
}

TEST(ControllerPresets, SamplesCheckReportsMissingFiles)
{
    ControllerPtr c = MakeController();
    PresetManager& presets = *c->GetPluginPresetManager();
    RecordingReport report;
    presets.CheckPresetSamples(report, SampledPreset(6, "Own", "missing.wav"), 1);
    EXPECT_TRUE(report.issues.empty()) << "this plug-in's presets are not checked";
    presets.CheckPresetSamples(report, SampledPreset(60, "NoActions", "missing.wav"), 1);
    EXPECT_TRUE(report.issues.empty()) << "without the actions file the check ends";

    ActionsFile actions(60, kSamplesActions);
    const fs::path folder = TestRoot() / "resources" / "Samples" / "Tonehall";
    fs::create_directories(folder / "Factory");
    std::ofstream(folder / "Factory" / "present.wav") << "x";
    struct RemoveFolder
    {
        fs::path path;
        ~RemoveFolder() { fs::remove_all(path); }
    } cleanup{folder};
    // The lists were not cached after the failed read: this time the file is read.
    presets.CheckPresetSamples(report, SampledPreset(60, "Present", "Factory/present.wav"), 2);
    EXPECT_TRUE(report.issues.empty());
    // Read once per manager: a changed file is not read again.
    std::ofstream(actions.path) << "<rootnode/>";
    // The actions file no longer declares any sample, so an issue here can only come from the
    // lists read before. The existing "Factory/present.wav" raised none, while
    // "Factory/absent.wav" is reported.
    presets.CheckPresetSamples(report, SampledPreset(60, "Absent", "Factory/absent.wav"), 3);
    EXPECT_EQ(report.issues, std::vector<std::string>{"22:Absent:3"});

    report.issues.clear();
    std::vector<std::string> checked;
    // The file exists, so the issue reported next comes from the check's exception alone: it is
    // caught and reported under the same code 22 as a missing file. The lambda keeps a reference
    // to the local list, so it must not be called after the test's end.
    presets.SetPathCaseCheck([&checked](const std::string& path) {
        checked.push_back(path);
        throw std::runtime_error("wrong case");
    });
    presets.CheckPresetSamples(report, SampledPreset(60, "Cased", "Factory/present.wav"), 4);
    EXPECT_EQ(report.issues, std::vector<std::string>{"22:Cased:4"});
    ASSERT_EQ(checked.size(), 1u);
    // The check is given the full path, joined from the samples folder and the preset's relative
    // one.
    EXPECT_EQ(fs::path(checked[0]), folder / "Factory" / "present.wav");
}

namespace
{

struct OneProgramBank : Quarvin::JuceQuarvinLib::ISysExConverter
{
    bool Open(const std::string& file) override { return file == "bank.syx"; }
    // There are two programs, "Warm" and "Cold", so that the import's numbering can be seen. Both
    // carry the same cutoff of 0.3.
    int32_t GetProgramCount() override { return 2; }
    std::string GetProgramName(int32_t program) override { return program == 0 ? "Warm" : "Cold"; }
    std::map<std::string, float> GetFloatValues(int32_t) override { return {{"_Slot1_filter_cutoff", 0.3f}}; }
    std::map<std::string, std::string> GetTextValues(int32_t) override { return {}; }
};

class SysExController : public TestController
{
public:
    std::unique_ptr<Quarvin::JuceQuarvinLib::ISysExConverter> GetSysExConverter(const std::string& file) override
    {
        // The length is tested first because size() - 4 would wrap around for a shorter name and
        // compare would throw. The comparison is case sensitive, so "bank.SYX" gets no converter
        // here.
        if (file.size() < 4 || file.compare(file.size() - 4, 4, ".syx") != 0)
            return nullptr;
        return std::make_unique<OneProgramBank>();
    }
};

} // namespace

TEST(ControllerPresets, SysExBanksImportThroughTheControllersConverter)
{
    ControllerPtr plain = MakeController();
    std::vector<PresetData> imported;
    EXPECT_FALSE(plain->GetPluginPresetManager()->CanImportSysEx("bank.syx"));
    plain->GetPluginPresetManager()->ImportSysEx("bank.syx", imported, "Bank");
    EXPECT_TRUE(imported.empty()) << "this plug-in has no converter";

    std::unique_ptr<SysExController, ControllerDeleter> c(new SysExController());
    c->initialize(nullptr);
    PresetManager& presets = *c->GetPluginPresetManager();
    EXPECT_TRUE(presets.CanImportSysEx("bank.syx"));
    EXPECT_FALSE(presets.CanImportSysEx("bank.txt"));
    presets.ImportSysEx("bank.syx", imported, "Bank");
    ASSERT_EQ(imported.size(), 2u);
    // Program 1 becomes "02 Cold": the number counts from 1 and has two digits. The pack below is
    // the given name "Bank" with "_Sysex" added.
    EXPECT_EQ(imported[1].mId.mName, "02 Cold");
    const PresetData saved = ReadBack(PresetPath(*c, imported[1].mId));
    EXPECT_EQ(saved.mId.mPackName, "Bank_Sysex");
    EXPECT_FLOAT_EQ(saved.mValues.at("_Slot1_filter_cutoff"), 0.3f);
}

namespace
{

// Reads any bank that exists on disk.
struct AnyBank : OneProgramBank
{
    // The console passes a full path, which the fixed name "bank.syx" of the base would refuse. A
    // path to nothing fails here, and the console has to report that as a failed conversion.
    bool Open(const std::string& file) override { return fs::is_regular_file(file); }
};

class AnyBankController : public TestController
{
public:
    // Takes any name, so "Bank.SYX" with its upper case ending gets a converter too, and the
    // console's own choice of what counts as SysEx is what is tested.
    std::unique_ptr<Quarvin::JuceQuarvinLib::ISysExConverter> GetSysExConverter(const std::string&) override
    {
        return std::make_unique<AnyBank>();
    }
};

std::string ImportThroughConsole(BaseController& c, const std::string& file)
{
    // The process id keeps the name apart from that of another test process running at the same
    // time.
    RemoteController console(&c, "sysex-console-test." + std::to_string(::getpid()));
    ScopedMessageThreadAccess access;
    // The quotes keep a path with spaces together as one argument. The command's answer is
    // returned as text, where an empty string means success.
    return console.ExecuteCommand("import \"" + file + "\"");
}

} // namespace

// The console's 'import' of a SysEx file goes through the preset manager to
// the controller's converter; this plug-in has none and says so.
TEST(ControllerPresets, TheConsoleImportsSysExBanksThroughTheConverter)
{
    const fs::path folder = TestRoot() / "console-sysex";
    // Clears what an interrupted earlier run may have left, so that old presets or databases
    // cannot satisfy the checks.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string bank = (folder / "Bank.SYX").string();
    std::ofstream(bank) << "\xF0\xF7";

    ControllerPtr plain = MakeController();
    // The two controllers get separate preset folders and databases, so the preset found at the
    // end can only come from the second one's import.
    plain->GetPresetManager()->SetPresetsRoot((folder / "plain").string());
    ASSERT_TRUE(plain->CreatePresetBrowser((folder / "plain.db3").string()));
    EXPECT_EQ(ImportThroughConsole(*plain, bank), "Error: The Sysex file could not be converted.");

    std::unique_ptr<AnyBankController, ControllerDeleter> c(new AnyBankController());
    c->initialize(nullptr);
    c->GetPresetManager()->SetPresetsRoot((folder / "converted").string());
    ASSERT_TRUE(c->CreatePresetBrowser((folder / "converted.db3").string()));
    EXPECT_EQ(ImportThroughConsole(*c, (folder / "missing.syx").string()),
              "Error: The Sysex file could not be converted.");
    EXPECT_EQ(ImportThroughConsole(*c, bank), "");
    // The console names no bank, and the pack comes out as "User_Sysex". The preset is looked up
    // by this full identity, so a change of pack or numbering makes the read fail.
    PresetDataId id("User_Sysex", "02 Cold", "Keys", "SysEx", 0);
    id.mInstrumentId = 6;
    const PresetData saved = ReadBack(PresetPath(*c, id));
    EXPECT_FLOAT_EQ(saved.mValues.at("_Slot1_filter_cutoff"), 0.3f);
    // Both controllers are destroyed before the folder is removed, since their databases lie
    // inside it.
    c.reset();
    plain.reset();
    fs::remove_all(folder);
}

namespace
{

// A browser that records the part changes the macro tabs tell it.
struct PartRecordingBrowser : FeedbackBrowser
{
    bool OnCurrentPartChanged(uint32_t slot) override
    {
        // Every call is kept, repeated slots included, so a part told twice would be seen in the
        // list.
        current.push_back(slot);
        return true;
    }
    std::vector<uint32_t> current;
};

} // namespace

TEST(ControllerPresets, TheMacroTabTellsTheBrowserWhichPartIsCurrent)
{
    ControllerPtr c = MakeController();
    PresetManager& presets = *c->GetPluginPresetManager();
    PartRecordingBrowser browser;
    presets.SetPresetBrowser(&browser);
    {
        ScopedMessageThreadAccess access;
        // The tab's value selects the part: 0.5 stands for part 1 and 0.9 for part 2. The second
        // 0.5 changes nothing and must not be told, so three calls leave two entries, 1 and 2.
        presets.SetMapControllerTab(0.5f);
        presets.SetMapControllerTab(0.5f);
        presets.SetMapControllerTab(0.9f);
    }
    EXPECT_EQ(browser.current, (std::vector<uint32_t>{1, 2})) << "only a change of part is told";
    presets.SetPresetBrowser(nullptr);
}

} // namespace PresetManagerTestsLocal
