/*
 * Checks how the samples a preset refers to are collected for a bundle and placed again on import.
 * Export turns references into records of source and destination and rewrites the references in
 * the preset to the destination; import takes names with their contents, settles where each sample
 * goes, drops entries whose content is already on disk and rewrites the references to match.
 * Neither writes the sample files here, so the tests do that themselves where a later step needs
 * them. The last test joins both halves with a samples manager that resolves the imported
 * reference.
 */
#include "SamplesTestSupport.h"

#include "Samples/SampleExport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

using namespace SamplesTest;

namespace
{
using Record = W::SamplesManager::ExportRecord;
using Entry = W::SamplesManager::ImportEntry;

// Holds the two things export and import work on: the settings, and a preset whose references they
// change in place. A test sets a reference, runs the call and reads the reference back.
class SampleExportFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A parameterised test has a slash in its name, as in IsLeftOut/absolute, so its folder
        // lies one level deeper and its parent belongs to that test alone.
        mFolder = fs::temp_directory_path() /
                  ("solvane-export-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        mSettings.mSampleParams = {"Osc1 Sample", "Osc2 Sample"};
        // Matched to mSampleParams by position: "Osc1 Sample" at 0 exports into Osc1, "Osc2
        // Sample" at 1 has no entry.
        mSettings.mExportSubfolders = {"Osc1"};
        mSettings.mIgnoredExportExtensions = {".aif"};
        mSettings.mIgnoredExportFolders = {"Private"};
        mSettings.mSamplesFolder = mFolder.generic_string();
        // Together with the pack name this decides the standard place: a factory preset of Pads
        // goes to Factory/Osc1/Pads, a user preset to User/Osc1/Pads.
        mPreset.mId.mIsFactory = true;
        mPreset.mId.mPackName = "Pads";
    }
    void TearDown() override { fs::remove_all(mFolder); }

    void SetReference(const std::string& param, const AudioSample& sample)
    {
        mPreset.mStringValues[param] = sample.Serialize();
    }
    // Parses the stored text anew, so the tests see what a later reader of the preset would get; a
    // parameter that was never set throws.
    AudioSample Reference(const std::string& param) { return AudioSample(mPreset.mStringValues.at(param)); }
    std::string Under(const std::string& name) { return (mFolder / name).generic_string(); }

    fs::path mFolder;
    W::SampleExportHelper mSettings;
    Quarvin::JuceQuarvinLib::PresetData mPreset;
};

// ---------------------------------------------------------------------------
// Export

TEST_F(SampleExportFixture, FactoryReferenceIsExportedUnderItsStandardName)
{
    SetReference("Osc1 Sample", AudioSample("Waves/saw.wav", 0, 0));
    std::vector<Record> records;
    W::SamplesManager::ExportSamples(mPreset, records, mSettings, "", false);
    ASSERT_EQ(records.size(), 1u);
    // No saw.wav was written, so the record is made from the reference without the file being
    // there.
    EXPECT_EQ(records[0].mSource, Under("Waves/saw.wav"));
    EXPECT_EQ(records[0].mDestination, "Factory/Osc1/Pads/saw.wav");
    EXPECT_EQ(records[0].mBaseFolder, mSettings.mSamplesFolder);
    const AudioSample after = Reference("Osc1 Sample");
    // The reference now names the place inside the bundle, not the file it was exported from.
    EXPECT_EQ(after.GetPath(), "Factory/Osc1/Pads/saw.wav");
    EXPECT_EQ(after.mIndexerId, 0);
    EXPECT_EQ(after.mNodeIndex, 0);
}

TEST_F(SampleExportFixture, AbsoluteUserReferenceIgnoresTheFolderFilter)
{
    mPreset.mId.mIsFactory = false;
    // The path is absolute, which goes with a node index of -1 in these tests; relative references
    // use 0 or higher.
    SetReference("Osc2 Sample", AudioSample(Under("Private/hit.wav"), 0, -1));
    std::vector<Record> records;
    W::SamplesManager::ExportSamples(mPreset, records, mSettings, "", false);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mSource, Under("Private/hit.wav"));
    EXPECT_EQ(records[0].mDestination, "User/Pads/hit.wav") << "position 1 has no export subfolder";
    // An absolute reference was not found through a base folder, unlike the relative one above,
    // whose record names the samples folder.
    EXPECT_EQ(records[0].mBaseFolder, "");
}

// A preset names the file: one outside the samples folder is never read
// into a bundle, and its reference stays as it was.
class SampleExportOutside : public SampleExportFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SampleExportOutside, IsLeftOut)
{
    // A sibling whose name begins with that of the samples folder: comparing the paths as bare
    // prefixes, without the separator, would take it for a folder inside.
    const fs::path outside = mFolder.parent_path() / (mFolder.filename().string() + "-secret");
    fs::create_directories(outside);
    // The file really exists, so it is left out for its place and not because it is missing.
    std::ofstream(outside / "key.wav") << "private";
    const std::string path = std::string(GetParam()) == "absolute" ? (outside / "key.wav").generic_string()
                                                                   : "../" + outside.filename().string() + "/key.wav";
    SetReference("Osc1 Sample", AudioSample(path, 0, std::string(GetParam()) == "absolute" ? -1 : 0));
    std::vector<Record> records;
    W::SamplesManager::ExportSamples(mPreset, records, mSettings, "", true);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(Reference("Osc1 Sample").GetPath(), path);
    // Lies beside mFolder, where TearDown does not reach.
    fs::remove_all(outside);
}

// The parameter doubles as the test's name, so it has to stay made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(References, SampleExportOutside, ::testing::Values("absolute", "relative"),
                         [](const auto& info) { return std::string(info.param); });

// The user's own samples lie apart from the shipped ones: a reference to
// one, relative or absolute, is exported from the user's samples folder.
class SampleExportUserFolder : public SampleExportFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SampleExportUserFolder, TakesTheFileFromThere)
{
    // Again a sibling of the samples folder, but this time named in the settings, which is what
    // makes its files exportable.
    const fs::path user = mFolder.parent_path() / (mFolder.filename().string() + "-user");
    fs::create_directories(user / "User" / "My Samples");
    std::ofstream(user / "User" / "My Samples" / "hit.wav") << "hit";
    mSettings.mUserSamplesFolder = user.generic_string();
    mPreset.mId.mIsFactory = false;
    const bool absolute = std::string(GetParam()) == "absolute";
    // Both forms name the same file; the relative one starts below the user samples folder, so its
    // "User" is a real folder there.
    const std::string path =
        absolute ? (user / "User" / "My Samples" / "hit.wav").generic_string() : "User/My Samples/hit.wav";
    SetReference("Osc1 Sample", AudioSample(path, 0, absolute ? -1 : 0));
    std::vector<Record> records;
    W::SamplesManager::ExportSamples(mPreset, records, mSettings, "", false);
    ASSERT_EQ(records.size(), 1u);
    // Only the file matters here, so both paths are made canonical before they are compared.
    EXPECT_EQ(fs::weakly_canonical(records[0].mSource), fs::weakly_canonical(user / "User" / "My Samples" / "hit.wav"));
    // The user's own folder "My Samples" is gone from the name: the destination is built from
    // parameter and pack, and just the file name is kept.
    EXPECT_EQ(records[0].mDestination, "User/Osc1/Pads/hit.wav");
    EXPECT_EQ(Reference("Osc1 Sample").GetPath(), "User/Osc1/Pads/hit.wav");
    fs::remove_all(user);
}

INSTANTIATE_TEST_SUITE_P(References, SampleExportUserFolder, ::testing::Values("absolute", "relative"),
                         [](const auto& info) { return std::string(info.param); });

// One sample path with the two switches that can lift the filters. mInApp is the argument of the
// export call, mFullInApp a setting, and an ignored file gets through only when both are true.
struct SampleExportFilterCase
{
    const char* mName;
    const char* mPath;
    bool mInApp;
    bool mFullInApp;
    bool mExported;
};

class SampleExportFilters : public SampleExportFixture, public ::testing::WithParamInterface<SampleExportFilterCase>
{
};

TEST_P(SampleExportFilters, IgnoredExtensionsAndFoldersStayOutUnlessFullInAppExport)
{
    const SampleExportFilterCase& c = GetParam();
    mSettings.mFullInAppExport = c.mFullInApp;
    SetReference("Osc1 Sample", AudioSample(c.mPath, 0, 0));
    std::vector<Record> records;
    W::SamplesManager::ExportSamples(mPreset, records, mSettings, "", c.mInApp);
    EXPECT_EQ(records.size(), c.mExported ? 1u : 0u);
    // Compares two truths: the path is unchanged exactly when nothing was exported. For
    // kit/kick.wav the reference becomes Factory/Osc1/Pads/kick.wav, so both sides are false.
    EXPECT_EQ(Reference("Osc1 Sample").GetPath() == c.mPath, !c.mExported) << "a left-out sample keeps its reference";
}

// The .aif file is tried with either switch alone and with both: the setting without an in-app
// export, or an in-app export without the setting, still leaves it out.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleExportFilters,
    ::testing::Values(SampleExportFilterCase{"IgnoredExtension", "loops/loop.aif", false, true, false},
                      SampleExportFilterCase{"IgnoredExtensionInAppFull", "loops/loop.aif", true, true, true},
                      SampleExportFilterCase{"IgnoredExtensionInAppOnly", "loops/loop.aif", true, false, false},
                      SampleExportFilterCase{"IgnoredFolder", "Private/kick.wav", false, false, false},
                      SampleExportFilterCase{"IgnoredFolderInAppFull", "Private/kick.wav", true, true, true},
                      SampleExportFilterCase{"Plain", "kit/kick.wav", false, false, true}),
    [](const auto& info) { return std::string(info.param.mName); });

// ---------------------------------------------------------------------------
// Import

TEST_F(SampleExportFixture, ImportPlacesNewSamplesAndReusesOrNumbersClashes)
{
    // Already the standard name for this parameter and pack, so only what lies on disk decides the
    // outcome.
    const std::string name = "Factory/Osc1/Pads/saw.wav";
    SetReference("Osc1 Sample", AudioSample(name, 0, 0));

    // Nothing there yet: written under its own name.
    std::vector<Entry> entries{{name, "SAW"}};
    W::SamplesManager::ImportSamplesFromArchive(mPreset, entries, mSettings, "");
    ASSERT_EQ(entries.size(), 1u);
    // The entry comes back with the full path to write to, while the reference stays relative to
    // the samples folder.
    EXPECT_EQ(entries[0].mName, Under(name));
    EXPECT_EQ(Reference("Osc1 Sample").GetPath(), name);

    // The same file is already there: nothing to write.
    WriteFile(Under(name), "SAW");
    entries = {{name, "SAW"}};
    W::SamplesManager::ImportSamplesFromArchive(mPreset, entries, mSettings, "");
    // An entry taken off the list is how the import says that the file need not be written.
    EXPECT_TRUE(entries.empty());

    // Another file of that name: the next free number.
    entries = {{name, "OTHER"}};
    W::SamplesManager::ImportSamplesFromArchive(mPreset, entries, mSettings, "");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mName, Under("Factory/Osc1/Pads/saw_1.wav"));
    EXPECT_EQ(Reference("Osc1 Sample").GetPath(), "Factory/Osc1/Pads/saw_1.wav");
    EXPECT_EQ(Reference("Osc1 Sample").mNodeIndex, 0);

    // saw_1 differs, saw_2 holds the content: reused.
    WriteFile(Under("Factory/Osc1/Pads/saw_1.wav"), "DIFFERENT");
    WriteFile(Under("Factory/Osc1/Pads/saw_2.wav"), "THIRD");
    // The import before left the reference at saw_1.wav; it has to name the entry again, or the
    // two would not match.
    SetReference("Osc1 Sample", AudioSample(name, 0, 0));
    entries = {{name, "THIRD"}};
    W::SamplesManager::ImportSamplesFromArchive(mPreset, entries, mSettings, "");
    EXPECT_TRUE(entries.empty());
    // The search goes on past names whose content differs: saw.wav holds SAW, saw_1.wav DIFFERENT,
    // and saw_2.wav THIRD, which equals the entry.
    EXPECT_EQ(Reference("Osc1 Sample").GetPath(), "Factory/Osc1/Pads/saw_2.wav");
}

TEST_F(SampleExportFixture, ImportMovesForeignNamesToTheStandardPlace)
{
    // The node index of 2 has to survive the move, since only the path is rewritten.
    SetReference("Osc1 Sample", AudioSample("Other/Place/saw.wav", 0, 2));
    std::vector<Entry> entries{{"Other/Place/saw.wav", "SAW"}, {"unrelated.txt", "x"}};
    W::SamplesManager::ImportSamplesFromArchive(mPreset, entries, mSettings, "");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mName, Under("Factory/Osc1/Pads/saw.wav"));
    EXPECT_EQ(entries[1].mName, "unrelated.txt") << "entries of no sample are left alone";
    EXPECT_EQ(Reference("Osc1 Sample").GetPath(), "Factory/Osc1/Pads/saw.wav");
    EXPECT_EQ(Reference("Osc1 Sample").mNodeIndex, 2);
}

// A name that would lead out of the samples folder, by the reference itself or by the pack name
// that becomes part of the destination.
struct EscapeCase
{
    const char* mName;
    const char* mReference;
    const char* mBank;
};

class SampleImportConfinement : public SampleExportFixture, public ::testing::WithParamInterface<EscapeCase>
{
};

TEST_P(SampleImportConfinement, NamesOutsideTheSamplesFolderAreNeverTaken)
{
    const EscapeCase& c = GetParam();
    mPreset.mId.mPackName = c.mBank;
    SetReference("Osc1 Sample", AudioSample(c.mReference, 0, 0));
    std::vector<Entry> entries{{c.mReference, "EVIL"}};
    W::SamplesManager::ImportSamplesFromArchive(mPreset, entries, mSettings, "");
    ASSERT_EQ(entries.size(), 1u);
    const std::string name = entries[0].mName;
    // Two outcomes are allowed: the entry keeps its name, or it is given one inside the samples
    // folder.
    if (name != c.mReference)
    {
        // The closing slash matters: without it a sibling folder that merely begins with the same
        // name would pass.
        const std::string folder = mSettings.mSamplesFolder + "/";
        // A path can begin with the folder and still climb out through "..", so it is normalized
        // before its beginning is compared.
        EXPECT_EQ(W::NormalizePath(name).rfind(folder, 0), 0u) << name;
    }
    EXPECT_FALSE(fs::exists(mFolder.parent_path() / "escaped.wav"));
}

// In DeepDotDot one step down and two up end beside the samples folder. In BankEscapes the
// reference is harmless, but Factory/Osc1 followed by four steps up would end two levels above it.
INSTANTIATE_TEST_SUITE_P(
    Names, SampleImportConfinement,
    ::testing::Values(EscapeCase{"DotDot", "../escaped.wav", "Pads"}, EscapeCase{"Absolute", "/tmp/escaped.wav", "Pads"},
                      EscapeCase{"DeepDotDot", "Factory/../../escaped.wav", "Pads"},
                      EscapeCase{"BankEscapes", "x/escaped.wav", "../../../.."}),
    [](const auto& info) { return std::string(info.param.mName); });

TEST_F(SampleExportFixture, Md5OfStreamsAndFiles)
{
    std::istringstream empty("");
    EXPECT_EQ(W::ComputeMd5Hex(empty), "d41d8cd98f00b204e9800998ecf8427e");
    const std::string big(20000, 'q'); // more than two read blocks
    WriteFile(Under("big.bin"), big);
    std::istringstream same(big);
    EXPECT_TRUE(W::HasSameContent(Under("big.bin"), same, big.size()));
    // One byte less of the same letter, so nothing but the length tells the two apart.
    std::istringstream shorter(big.substr(1));
    EXPECT_FALSE(W::HasSameContent(Under("big.bin"), shorter, big.size() - 1));
    std::istringstream any("x");
    // A missing file is an error and not a difference, so a caller has to know that the file
    // exists before comparing.
    EXPECT_THROW(W::HasSameContent(Under("missing.bin"), any, 1), fs::filesystem_error);
}

} // namespace

namespace
{
// Export on one machine, import on another whose user folder is empty: the
// preset's sample lands in the user folder and resolves there.
TEST_F(SamplesFixture, ExportedPresetImportedOnACleanUserFolderResolves)
{
    CreateWithUserFolder();
    Quarvin::JuceQuarvinLib::PresetData preset;
    preset.mId.mIsFactory = false;
    preset.mId.mPackName = "Pads";
    // The sample comes from the factory folder while the preset is the user's, so the export has
    // to file it under User and not under Factory.
    preset.mStringValues["Layer Sample"] = AudioSample("Factory/sine.wav", 0, 0).Serialize();
    const W::SampleExportHelper settings = mManager->GetExportSettings();
    EXPECT_EQ(settings.mUserSamplesFolder, mUser) << "exports look for the user's samples there";
    std::vector<W::SamplesManager::ExportRecord> records;
    W::SamplesManager::ExportSamples(preset, records, settings, "", false);
    ASSERT_EQ(records.size(), 1u);

    // What the bundle carries.
    std::ifstream in(records[0].mSource, std::ios::binary);
    // Read as binary, since the second import compares these bytes with the file on disk. The
    // bundle names the file by the record's destination, which is also what the preset now refers
    // to.
    std::vector<Quarvin::JuceQuarvinLib::FileToImport> files{
        {records[0].mDestination, std::string(std::istreambuf_iterator<char>(in), {})}};

    // The other machine: no factory copy of the file, an empty user folder.
    fs::remove_all(mUser);
    W::SampleExportHelper importSettings = settings;
    // Makes the user folder the root for the import, so names are compared with and placed under
    // the folder that was just emptied.
    importSettings.mSamplesFolder = mUser;
    W::SamplesManager::ImportSamplesIntoBundleFiles(preset, files, importSettings, "");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].mFilePath, "User/Layer/Pads/sine.wav") << "relative to the folder it is written under";
    // The import has only settled the name; the file must be on disk before the manager can
    // resolve the reference.
    WriteFile(fs::path(mUser) / files[0].mFilePath, files[0].mFileData);

    const AudioSample imported(preset.mStringValues.at("Layer Sample"));
    std::string path;
    // Uses the manager set up before the export, so it has to find a file that appeared after it
    // was created.
    EXPECT_EQ(mManager->ApplyAudioSample(imported, kSampleParam, true, path), 0);
    EXPECT_EQ(fs::weakly_canonical(path), fs::weakly_canonical(fs::path(mUser) / "User/Layer/Pads/sine.wav"));

    // Imported again: the identical file is reused, nothing to write.
    W::SamplesManager::ImportSamplesIntoBundleFiles(preset, files, importSettings, "");
    EXPECT_TRUE(files.empty());
}
} // namespace
