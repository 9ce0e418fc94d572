// Presets through the built bundle: files written with the plug-in's own
// preset writer, loaded, imported and refused by a running instance that the
// console drives, and the sound in the written wav.

#include "StandaloneRun.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

using namespace SolvaneHostTests;
namespace fs = std::filesystem;

// The fixtures were written with the plug-in's own preset writer and bundle
// export (all of pack "E2E", instrument 6; dB values as normalised -60..+12):
//   Silent     master_volume 0 dB, part_volume -60 dB and noise_level 0.25 in both parts
//   Audible    a single part: part_volume 0 dB, noise_level 0.75
//   Legacy     saved by version 1.0.2: master_vol 0.875 (+3 dB as -60..+12, but
//              that version's range is -48..+6: -0.75 dB), part 1 noise_level 0.2
//   Kept       master_volume +3 dB, part 1 noise_level 0.5
//   Truncated  a whole preset less its last 8 bytes
//   Future     saved by version 99.0.0
//   Shared.bundle    pack "Shared", preset "Imported": master_volume +3 dB,
//                    part 1 noise_level 0.6 and filter_cutoff 0.44
//   DotDot.bundle    entry "../../../escaped" carrying "../../../dotdot.txt"
//                    and "Samples/../../../../deep.txt"
//   Absolute.bundle  carrying "/tmp/solvane-absolute-escape.txt"
//   Overwrite.bundle carrying "Factory/sine_c4.wav" (a factory sample of the
//                    bundle) and "User/Evil/notes.txt"
//   Junk.bundle      one entry that is not a preset
//   Nested.bundle    an entry whose data holds a second entry the directory
//                    also names (a small file that would read many times its size)
// The bundles whose entries carry a path also hold the preset "Carrier" of
// bank "Evil".
namespace
{
const fs::path kData = fs::path(SOLVANE_TEST_DIR) / "data";
const fs::path kAbsoluteEscape = "/tmp/solvane-absolute-escape.txt";

// A factory preset of the copied bundle, as the database indexes it.
fs::path AddFactoryPreset(const StandaloneRun& run, const std::string& name)
{
    const fs::path path = run.Presets() / "Solvane X3" / "Factory" / "E2E" / name;
    fs::create_directories(path.parent_path());
    fs::copy_file(kData / "presets" / name, path);
    return path;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The normalised value in a get answer: "name: mapped(normalised)".
double Normalised(const std::string& reply)
{
    const size_t open = reply.find('(');
    double value = -1.;
    if (open != std::string::npos)
        std::from_chars(reply.data() + open + 1, reply.data() + reply.size(), value);
    return value;
}

// The database is set up after the first block and filled on a worker: the
// first load may come before its bank or preset is known.
int LoadOnceIndexed(const StandaloneRun& run, const std::string& words, std::string& output)
{
    const auto tooEarly = [&] {
        return output.find("not found") != std::string::npos || output.find("unknown bank") != std::string::npos;
    };
    int status = -1;
    while ((status = Console(words, output)) != 0 && tooEarly() && run.Since() < 3.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return status;
}

std::set<fs::path> FilesUnder(const fs::path& root)
{
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.insert(entry.path());
    return files;
}
} // namespace

// A single-part preset loaded into part 2 of a whole preset changes part 2
// only, and part 2's volume brings the note up.
TEST(PresetBundle, APartPresetLoadsIntoPartTwoOnlyAndTheSoundFollows)
{
    StandaloneRun run("solvane-part-preset");
    for (const char* name : {"Silent", "Audible"})
        AddFactoryPreset(run, name);
    ASSERT_EQ(run.Start(4), "console ready: Solvane X3.control\n");

    std::string output;
    ASSERT_EQ(LoadOnceIndexed(run, "load Silent E2E", output), 0) << output;
    EXPECT_EQ(Console("note on 0 C3 110", output), 0) << output;
    const double silentAt = run.Since();

    run.SleepUntil(silentAt + 1.2);
    EXPECT_EQ(Console("load2 Audible E2E", output), 0) << output;
    EXPECT_EQ(output, "");
    EXPECT_EQ(Console("note on 0 C3 110", output), 0) << output;
    const double audibleAt = run.Since();
    EXPECT_EQ(Console("get2 part_volume noise_level", output), 0);
    EXPECT_EQ(output.rfind("part_volume: 0.0", 0), 0u) << output;
    EXPECT_NEAR(Normalised(output.substr(output.find("noise_level"))), 0.75, 1e-4) << output;
    EXPECT_EQ(Console("get1 part_volume noise_level", output), 0);
    EXPECT_EQ(output.rfind("part_volume: -60.0", 0), 0u) << "part 1 keeps its values: " << output;
    EXPECT_NEAR(Normalised(output.substr(output.find("noise_level"))), 0.25, 1e-4) << output;

    ASSERT_TRUE(run.Finish());
    const auto audio = ReadWav(run.Wav());
    ASSERT_EQ(audio.getNumChannels(), 2);
    const float silent = Rms(audio, silentAt + 0.2, silentAt + 1.0);
    const float audible = Rms(audio, audibleAt + 0.2, audibleAt + 1.0);
    EXPECT_GT(audible, 0.01f) << "part 2 plays";
    EXPECT_GT(audible, silent * 100.f) << "both parts were at -60 dB before";
}

// A bundle written by the export, imported through the console, gives a
// preset on disk and in the database with the exported values.
TEST(PresetBundle, AnExportedBundleImportsAndItsPresetLoadsWithTheSameValues)
{
    StandaloneRun run("solvane-import");
    const fs::path bundle = kData / "bundles" / "Shared.bundle";
    ASSERT_EQ(run.Start(4), "console ready: Solvane X3.control\n");

    std::string output;
    EXPECT_EQ(Console("import " + Quoted(bundle.string()), output), 0) << output;
    EXPECT_EQ(output, "");
    const fs::path saved = run.UserPresets() / "Solvane X3" / "User" / "Shared" / "Imported";
    ASSERT_TRUE(fs::is_regular_file(saved));

    ASSERT_EQ(LoadOnceIndexed(run, "load Imported Shared", output), 0) << output;
    EXPECT_EQ(output, "");
    EXPECT_EQ(Console("get master_volume", output), 0);
    EXPECT_EQ(output.rfind("master_volume: 3.0", 0), 0u) << output;
    EXPECT_EQ(Console("get1 noise_level filter_cutoff", output), 0);
    EXPECT_NEAR(Normalised(output), 0.6, 1e-4) << output;
    EXPECT_NEAR(Normalised(output.substr(output.find("filter_cutoff"))), 0.44, 1e-4) << output;
    EXPECT_EQ(Console("note on 0 C3 110", output), 0) << output;
    const double noteAt = run.Since();

    ASSERT_TRUE(run.Finish());
    const auto audio = ReadWav(run.Wav());
    ASSERT_EQ(audio.getNumChannels(), 2);
    EXPECT_GT(Rms(audio, noteAt + 0.2, noteAt + 1.0), 0.01f) << "the imported preset plays";
}

// A preset saved by an instrument version the migration rules cover is
// brought up to date on load, and plays.
TEST(PresetBundle, AnOldVersionPresetIsMigratedOnLoadAndPlays)
{
    StandaloneRun run("solvane-migration");
    AddFactoryPreset(run, "Legacy");
    ASSERT_EQ(run.Start(3), "console ready: Solvane X3.control\n");

    std::string output;
    ASSERT_EQ(LoadOnceIndexed(run, "load Legacy E2E", output), 0) << output;
    EXPECT_EQ(Console("get1 noise_level", output), 0);
    EXPECT_NEAR(Normalised(output), 0.4, 1e-4) << "the part noise doubles: " << output;
    EXPECT_EQ(Console("get master_volume", output), 0);
    // Renamed, then read in the range of the version that saved it.
    EXPECT_EQ(output.rfind("master_volume: -0.75", 0), 0u) << "the renamed value arrives: " << output;
    EXPECT_EQ(Console("note on 0 C3 110", output), 0) << output;
    const double noteAt = run.Since();

    ASSERT_TRUE(run.Finish());
    const auto audio = ReadWav(run.Wav());
    ASSERT_EQ(audio.getNumChannels(), 2);
    EXPECT_GT(Rms(audio, noteAt + 0.2, noteAt + 1.0), 0.01f) << "the migrated preset plays";
}

// Damaged presets and bundles whose entries point outside the presets folder
// are answered with an error; nothing lands outside the presets folder and
// the loaded sound stays.
TEST(PresetBundle, BadPresetsAndEscapingBundlesAreRefusedAndTheSoundStays)
{
    StandaloneRun run("solvane-bad-presets");
    AddFactoryPreset(run, "Kept");
    AddFactoryPreset(run, "Future");
    const fs::path truncated = AddFactoryPreset(run, "Truncated");
    const std::string truncatedBytes = ReadFile(truncated);
    const fs::path random = run.Dir() / "random.bundle";
    std::ofstream(random, std::ios::binary) << std::string("PK\3\4") + std::string(300, '\xa5');
    fs::remove(kAbsoluteEscape);
    const std::set<fs::path> before = FilesUnder(run.Dir());
    ASSERT_EQ(run.Start(4), "console ready: Solvane X3.control\n");

    std::string output;
    ASSERT_EQ(LoadOnceIndexed(run, "load Kept E2E", output), 0) << output;
    for (const char* name : {"Truncated", "Future"})
    {
        // Indexed by its identity, refused when read whole.
        EXPECT_EQ(LoadOnceIndexed(run, std::string("load ") + name + " E2E", output), 1) << name;
        EXPECT_EQ(output, "Error: failed to load preset\n") << name;
    }
    const fs::path factorySample = run.Bundle() / "Contents" / "Resources" / "Samples" / "Solvane" / "Factory" /
                                   "sine_c4.wav";
    const std::string factorySampleBytes = ReadFile(factorySample);
    for (const fs::path& bundle : {kData / "bundles" / "DotDot.bundle", kData / "bundles" / "Absolute.bundle",
                                   kData / "bundles" / "Overwrite.bundle", kData / "bundles" / "Junk.bundle", random})
    {
        EXPECT_EQ(Console("import " + Quoted(bundle.string()), output), 1) << bundle;
        EXPECT_EQ(output.rfind("Error: An error occured while importing " + bundle.string() + "\n", 0), 0u)
            << output;
    }
    // A refused bundle imports nothing at all: no preset, no file.
    EXPECT_FALSE(fs::exists(run.UserPresets() / "Solvane X3" / "User" / "Evil"));
    EXPECT_EQ(ReadFile(factorySample), factorySampleBytes) << "a bundle replaced a factory sample";
    EXPECT_EQ(Console("import " + Quoted((kData / "bundles" / "Overwrite.bundle").string()), output), 1);
    EXPECT_NE(output.find("Factory/sine_c4.wav"), std::string::npos) << "the refusal names the file: " << output;
    EXPECT_EQ(Console("import " + Quoted((kData / "bundles" / "Nested.bundle").string()), output), 1);
    EXPECT_NE(output.find("overlaps"), std::string::npos) << "nested entries are refused as such: " << output;
    EXPECT_EQ(Console("get master_volume", output), 0);
    EXPECT_EQ(output.rfind("master_volume: 3.0", 0), 0u) << "the loaded preset stays: " << output;
    EXPECT_EQ(Console("get1 noise_level", output), 0);
    EXPECT_NEAR(Normalised(output), 0.5, 1e-4) << output;
    EXPECT_EQ(Console("note on 0 C3 110", output), 0) << output;
    const double noteAt = run.Since();

    ASSERT_TRUE(run.Finish());
    for (const fs::path& file : FilesUnder(run.Dir()))
    {
        // The instance's own settings and the console's lock are its business.
        const bool settings = file.filename() == "plugin.pref.xml" || file.filename() == "plugin.prefmidi.xml";
        const bool own = (settings && file.string().rfind(run.UserData().string() + "/", 0) == 0) ||
                         file.string().rfind((run.Dir() / "run").string() + "/", 0) == 0;
        if (before.count(file) == 0 && file != run.Wav() && !own)
        {
            EXPECT_EQ(file.string().rfind(run.UserPresets().string() + "/", 0), 0u) << "written outside: " << file;
        }
    }
    EXPECT_FALSE(fs::exists(kAbsoluteEscape));
    EXPECT_EQ(ReadFile(truncated), truncatedBytes) << "a refused file is left alone";
    const auto audio = ReadWav(run.Wav());
    ASSERT_EQ(audio.getNumChannels(), 2);
    EXPECT_GT(Rms(audio, noteAt + 0.2, noteAt + 1.0), 0.01f) << "the instance keeps its sound";
}

// An installation nobody may write: the copied bundle is mounted read-only in
// a mount namespace of the host's own (as root, permission bits would stop
// nothing). Its factory presets are indexed into the database in the user's
// data folder and load, an imported preset lands there too, and the bundle
// is left exactly as it was.
TEST(PresetBundle, AReadOnlyBundleKeepsTheBrowserWholeAndIsNeverWritten)
{
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace for a read-only bundle here";
    StandaloneRun run("solvane-read-only");
    AddFactoryPreset(run, "Kept");
    const std::set<fs::path> shipped = FilesUnder(run.Bundle());
    run.SetCommandPrefix(R"(unshare -rm sh -c 'mount --bind -o ro "$0" "$0" && exec "$@"' )" +
                         Quoted(run.Bundle().string()) + " ");
    ASSERT_EQ(run.Start(4), "console ready: Solvane X3.control\n");

    std::string output;
    ASSERT_EQ(LoadOnceIndexed(run, "load Kept E2E", output), 0) << output;
    EXPECT_EQ(Console("get master_volume", output), 0);
    EXPECT_EQ(output.rfind("master_volume: 3.0", 0), 0u) << output;
    EXPECT_EQ(Console("import " + Quoted((kData / "bundles" / "Shared.bundle").string()), output), 0) << output;
    EXPECT_EQ(LoadOnceIndexed(run, "load Imported Shared", output), 0) << output;

    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(FilesUnder(run.Bundle()), shipped) << "the bundle was written";
    EXPECT_TRUE(fs::is_regular_file(run.UserPresets() / "db.db3"));
    EXPECT_TRUE(fs::is_regular_file(run.UserPresets() / "Solvane X3" / "User" / "Shared" / "Imported"));
}

// The demo's factory presets installed in the built bundle: each one is
// found by name in its bank once indexed, brings its stored values to
// part 1 (a value it leaves out goes back to its default), and plays. A part
// on the FM instrument has no filter: its index is the value read there.
TEST(PresetBundle, EveryFactoryPresetOfTheBundleIsIndexedLoadsItsValuesAndPlays)
{
    StandaloneRun run("solvane-factory");
    const fs::path shipped = fs::path(SOLVANE_TEST_BUNDLE) / "Contents" / "preset";
    fs::copy(shipped, run.Presets(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::vector<fs::path> presets;
    for (const fs::path& file : FilesUnder(run.Presets() / "Solvane X3" / "Factory"))
        presets.push_back(file);
    ASSERT_GE(presets.size(), 12u) << "the bundle ships its factory presets";
    constexpr double kPerPreset = 0.7;
    ASSERT_EQ(run.Start(static_cast<int>(presets.size() * kPerPreset) + 6), "console ready: Solvane X3.control\n");

    // Part 1's stored normalised value, of the cutoff or else the FM index:
    // "... 20 _Slot1_filter_cutoff <value> ..."; -1 for the cutoff when neither is stored.
    const auto storedPartValue = [](const fs::path& file) -> std::pair<std::string, double> {
        const std::string text = ReadFile(file);
        for (const std::string name : {"filter_cutoff", "fm_index"})
        {
            const std::string key = " _Slot1_" + name + " ";
            const size_t at = text.find(key);
            double value = -1.;
            if (at == std::string::npos)
                continue;
            std::from_chars(text.data() + at + key.size(), text.data() + text.size(), value);
            return {name, value};
        }
        return {"filter_cutoff", -1.};
    };
    std::vector<std::pair<std::string, double>> noteTimes;
    std::string output;
    // A new instance starts on the first featured preset, which leaves every value at its default.
    EXPECT_EQ(Console("get1 filter_cutoff", output), 0);
    const double defaultCutoff = Normalised(output);
    ASSERT_GE(defaultCutoff, 0.) << output;
    for (const fs::path& file : presets)
    {
        const std::string name = file.filename().string();
        const std::string bank = file.parent_path().filename().string();
        SCOPED_TRACE(bank + "/" + name);
        ASSERT_EQ(LoadOnceIndexed(run, "load " + Quoted(name) + " " + Quoted(bank), output), 0) << output;
        const auto [parameter, stored] = storedPartValue(file);
        EXPECT_EQ(Console("get1 " + parameter, output), 0) << output;
        EXPECT_NEAR(Normalised(output), stored >= 0. ? stored : defaultCutoff, 1e-4) << parameter << ": " << output;
        EXPECT_EQ(Console("note on 0 C3 110", output), 0) << output;
        noteTimes.emplace_back(name, run.Since());
        run.SleepUntil(noteTimes.back().second + kPerPreset - 0.1);
        EXPECT_EQ(Console("note off 0 all", output), 0) << output;
    }

    ASSERT_TRUE(run.Finish());
    const auto audio = ReadWav(run.Wav());
    ASSERT_EQ(audio.getNumChannels(), 2);
    for (const auto& [name, at] : noteTimes)
        EXPECT_GT(Rms(audio, at, at + 0.5), 0.003f) << name << " plays";
}
