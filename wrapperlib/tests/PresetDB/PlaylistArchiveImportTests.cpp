// Playlist archives made here and read back: new playlists after the
// existing ones, presets of other instruments and unreadable files skipped,
// entries that would leave the import folder refused, and a damaged or
// missing archive answered with false.

#include "PresetDB/PlaylistArchiveImport.h"

#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetSchema.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetBundle.h"
#include "Preset/PresetFiles.h"
#include "Samples/SamplesManager.h"

#include "PresetDbFixture.h"
#include "ZipFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

namespace fs = std::filesystem;
using TestSupport::MakeId;
using TestSupport::ScopedFolder;

std::string PresetBytes(const std::string& name, int32_t instrument)
{
    PresetData preset;
    preset.mId = MakeId(name, "Bank", false, "Pad", "", "Ada");
    preset.mId.mInstrumentId = instrument;
    preset.mValues["Volume"] = 0.5f;
    return WritePresetDataToString(preset);
}

class PlaylistArchiveImportTest : public ::testing::Test
{
protected:
    PlaylistArchiveImportTest() : mFolder("archive-import")
    {
        {
            Database db(mFolder.DatabasePath());
            PrepareSchema(db);
        }
        PlaylistController::Services services;
        mController = std::make_unique<PlaylistController>(mFolder.DatabasePath(), Playlists().string(), services);
    }

    fs::path Playlists() const { return mFolder.Path() / "User" / "Playlist"; }

    // Entries by name; written as an archive beside the playlists.
    std::string WriteArchive(const std::string& fileName, const std::map<std::string, std::string>& entries)
    {
        ZipFile zip;
        for (const auto& [name, bytes] : entries)
        {
            std::istringstream in(bytes);
            EXPECT_TRUE(zip.AddFile(name, in)) << name;
        }
        const fs::path path = mFolder.Path() / fileName;
        std::ofstream out(path, std::ios::binary);
        zip.Write(out);
        return path.string();
    }

    // The playlist's entries, in order, are the presets of these names.
    ::testing::AssertionResult Holds(int playlist, const std::vector<std::string>& names)
    {
        const auto& presets = mController->GetPlaylist(playlist).presets;
        if (presets.size() != names.size())
            return ::testing::AssertionFailure() << presets.size() << " entries";
        for (size_t i = 0; i < names.size(); ++i)
        {
            PresetData read;
            if (!ReadPresetFile(presets[i].filePath, read, 0) || read.mId.mName != names[i])
                return ::testing::AssertionFailure() << presets[i].filePath << " is not " << names[i];
        }
        return ::testing::AssertionSuccess();
    }

    ScopedFolder mFolder;
    std::unique_ptr<PlaylistController> mController;
    const std::vector<std::string> mKeys{"6"};
};

TEST_F(PlaylistArchiveImportTest, PlaylistsComeAfterTheExistingOnesWithThePresetsOfThisInstrument)
{
    ASSERT_TRUE(mController->CreatePlaylist("Set", -1, false));
    const std::string concert = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <playlist name="Set" notes="">
    <preset name="Warm" path="a/Warm"/>
    <preset name="Other" path="b/Other"/>
    <preset name="Gone" path="c/Gone"/>
    <preset name="Escape" path="../../x"/>
  </playlist>
  <playlist name="Encore" notes="last">
    <preset name="Bright" path="d/Bright"/>
  </playlist>
</rootnode>)";
    const std::string archive =
        WriteArchive("Live.tqplaylist", {{"Live.tqplaylist/plugin.concert.xml", concert},
                                         {"Live.tqplaylist/Set/a/Warm", PresetBytes("Warm", 6)},
                                         {"Live.tqplaylist/Set/b/Other", PresetBytes("Other", 7)},
                                         {"Live.tqplaylist/Encore/d/Bright", PresetBytes("Bright", 6)},
                                         {"../x", PresetBytes("Out", 6)},
                                         {"Live.tqplaylist/../../y.txt", "out"}});

    EXPECT_FALSE(ImportPlaylist(*mController, archive, mKeys))
        << "a preset of another instrument, a missing file and an escaping path were skipped";
    ASSERT_EQ(mController->GetPlaylists().size(), 3u);
    EXPECT_EQ(mController->GetPlaylist(0).name, "Set");
    EXPECT_NE(mController->GetPlaylist(1).name, "Set") << "a name already used is made unique";
    EXPECT_TRUE(Holds(1, {"Warm"}));
    EXPECT_EQ(mController->GetPlaylist(2).name, "Encore");
    EXPECT_TRUE(Holds(2, {"Bright"}));
    EXPECT_FALSE(fs::exists(Playlists() / "tmp")) << "the unpacked files are removed";
    EXPECT_FALSE(fs::exists(Playlists() / "x"));
    EXPECT_FALSE(fs::exists(Playlists() / "y.txt"));
    EXPECT_FALSE(fs::exists(mFolder.Path() / "User" / "x"));
}

TEST_F(PlaylistArchiveImportTest, AWholeArchiveWithoutItsOwnFolderIsImportedCompletely)
{
    const std::string concert = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><playlist name="Solo" notes=""><preset name="Warm" path="a/Warm"/></playlist></rootnode>)";
    const std::string archive = WriteArchive("Solo.tqplaylist", {{"plugin.concert.xml", concert},
                                                                 {"Solo/a/Warm", PresetBytes("Warm", 6)}});
    EXPECT_TRUE(ImportPlaylist(*mController, archive, mKeys));
    ASSERT_EQ(mController->GetPlaylists().size(), 1u);
    EXPECT_TRUE(Holds(0, {"Warm"}));
}

TEST_F(PlaylistArchiveImportTest, MissingDamagedOrUndescribedArchivesGiveFalseAndChangeNothing)
{
    EXPECT_FALSE(ImportPlaylist(*mController, (mFolder.Path() / "none.tqplaylist").string(), mKeys));
    const fs::path damaged = mFolder.Path() / "damaged.tqplaylist";
    {
        std::ofstream out(damaged, std::ios::binary);
        out << "PK\x03\x04 this is not a zip file at all";
    }
    EXPECT_NO_THROW(EXPECT_FALSE(ImportPlaylist(*mController, damaged.string(), mKeys)));
    const std::string undescribed = WriteArchive("Bare.tqplaylist", {{"Bare.tqplaylist/readme.txt", "no playlists"}});
    EXPECT_FALSE(ImportPlaylist(*mController, undescribed, mKeys));
    EXPECT_TRUE(mController->GetPlaylists().empty());
}

// A playlist called "tmp" is an ordinary playlist: one already there keeps its
// presets through an import (good or failed), and one in an archive arrives.
TEST_F(PlaylistArchiveImportTest, APlaylistNamedTmpSurvivesImportsAndCanBeImported)
{
    PresetData kept;
    kept.mId = MakeId("Kept", "Bank", false, "Pad", "", "Ada");
    kept.mId.mInstrumentId = 6;
    ASSERT_TRUE(mController->CreatePlaylist("tmp", -1, false));
    ASSERT_EQ(mController->AddPresetsToPlaylist({kept}, 0, -1), 1);
    ASSERT_TRUE(Holds(0, {"Kept"}));

    const std::string concert = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><playlist name="tmp" notes=""><preset name="Warm" path="a/Warm"/></playlist></rootnode>)";
    const std::string good = WriteArchive("Tmp.tqplaylist", {{"Tmp.tqplaylist/plugin.concert.xml", concert},
                                                             {"Tmp.tqplaylist/tmp/a/Warm", PresetBytes("Warm", 6)}});
    const std::string bad = WriteArchive("Bad.tqplaylist", {{"Bad.tqplaylist/readme.txt", "no playlists"}});
    EXPECT_FALSE(ImportPlaylist(*mController, bad, mKeys));
    EXPECT_TRUE(ImportPlaylist(*mController, good, mKeys));

    ASSERT_EQ(mController->GetPlaylists().size(), 2u);
    EXPECT_TRUE(Holds(0, {"Kept"})) << "the existing playlist lost its presets";
    EXPECT_TRUE(Holds(1, {"Warm"})) << "the imported playlist lost its presets";
    for (const auto& entry : fs::directory_iterator(Playlists()))
        EXPECT_TRUE(!entry.is_directory() || entry.path().filename() == "tmp" ||
                    entry.path().filename() == mController->GetPlaylist(1).name)
            << "stray folder " << entry.path();
}

// Many playlists cost one reload of the lists and one rewrite of the concert
// file, not one per playlist.
TEST_F(PlaylistArchiveImportTest, ManyPlaylistsAreReloadedAndWrittenOnce)
{
    struct CountingView : PlaylistController::IView
    {
        void OnPlaylistsChanged() override { ++changes; }
        void OnCurrentPresetChanged(int) override {}
        void AutoScrollToIndex(int) override {}
        void HighlightRow(int) override {}
        int changes = 0;
    } view;
    constexpr int kPlaylists = 300;
    std::string concert = R"(<?xml version="1.0" encoding="utf-8"?><rootnode>)";
    std::map<std::string, std::string> entries;
    for (int i = 0; i < kPlaylists; ++i)
    {
        const std::string name = "Set " + std::to_string(i);
        concert += "<playlist name=\"" + name + "\" notes=\"\"><preset name=\"Warm\" path=\"a/Warm\"/></playlist>";
        entries["Many.tqplaylist/" + name + "/a/Warm"] = PresetBytes("Warm", 6);
    }
    entries["Many.tqplaylist/plugin.concert.xml"] = concert + "</rootnode>";
    const std::string archive = WriteArchive("Many.tqplaylist", entries);
    mController->AddView(&view);
    EXPECT_TRUE(ImportPlaylist(*mController, archive, mKeys));
    mController->RemoveView(&view);

    EXPECT_EQ(view.changes, 1);
    ASSERT_EQ(mController->GetPlaylists().size(), static_cast<size_t>(kPlaylists));
    EXPECT_EQ(mController->GetPlaylist(kPlaylists - 1).name, "Set " + std::to_string(kPlaylists - 1));
    EXPECT_TRUE(Holds(kPlaylists - 1, {"Warm"}));
    std::vector<PlaylistEntry> written;
    ASSERT_TRUE(PlaylistController::ParseFromFile(written, (Playlists() / kConcertFileName).string()));
    EXPECT_EQ(written.size(), static_cast<size_t>(kPlaylists));
}

// Stepped, the import holds the database only within a step: another
// writer (another instrument's playlists) goes through between two steps
// without waiting, and the import still ends with everything in.
TEST_F(PlaylistArchiveImportTest, BetweenItsStepsAnotherWriterDoesNotWait)
{
    constexpr int kPlaylists = 200;
    std::string concert = R"(<?xml version="1.0" encoding="utf-8"?><rootnode>)";
    std::map<std::string, std::string> entries;
    for (int i = 0; i < kPlaylists; ++i)
    {
        const std::string name = "Set " + std::to_string(i);
        concert += "<playlist name=\"" + name + "\" notes=\"\"><preset name=\"Warm\" path=\"a/Warm\"/></playlist>";
        entries["Many.tqplaylist/" + name + "/a/Warm"] = PresetBytes("Warm", 6);
    }
    entries["Many.tqplaylist/plugin.concert.xml"] = concert + "</rootnode>";
    const std::string archive = WriteArchive("Many.tqplaylist", entries);

    Database other(mFolder.DatabasePath());
    other.SetBusyTimeout(0);
    PlaylistArchiveImporter importer(*mController, archive, mKeys);
    int written = 0;
    int tried = 0;
    while (importer.Step(std::chrono::milliseconds(1)))
    {
        if (importer.GetDone() == 0 || importer.GetDone() >= importer.GetTotal())
            continue;
        ++tried;
        written += other.Execute("INSERT INTO Playlists (name, idx, instrument_id) VALUES (?, ?, 99)",
                                 {"Theirs " + std::to_string(tried), tried}) == kSqlOk
                       ? 1
                       : 0;
    }
    ASSERT_GT(tried, 0);
    EXPECT_EQ(written, tried);
    EXPECT_TRUE(importer.Succeeded());
    EXPECT_EQ(mController->GetPlaylists().size(), static_cast<size_t>(kPlaylists));
    EXPECT_EQ(other.QueryInteger("SELECT COUNT(*) FROM Playlists WHERE instrument_id = 99"), tried);
}

// An archive of many one-preset playlists "Set 0", "Set 1", ...
std::map<std::string, std::string> ManySets(int playlists)
{
    std::string concert = R"(<?xml version="1.0" encoding="utf-8"?><rootnode>)";
    std::map<std::string, std::string> entries;
    for (int i = 0; i < playlists; ++i)
    {
        const std::string name = "Set " + std::to_string(i);
        concert += "<playlist name=\"" + name + "\" notes=\"\"><preset name=\"Warm\" path=\"a/Warm\"/></playlist>";
        entries["Many.tqplaylist/" + name + "/a/Warm"] = PresetBytes("Warm", 6);
    }
    entries["Many.tqplaylist/plugin.concert.xml"] = concert + "</rootnode>";
    return entries;
}

// While one import runs, another is refused at its first step, before it
// unpacks anything; once the first ended, an import starts again.
TEST_F(PlaylistArchiveImportTest, OneImportRunsAtATime)
{
    const std::string archive = WriteArchive("Many.tqplaylist", ManySets(20));
    auto first = std::make_unique<PlaylistArchiveImporter>(*mController, archive, mKeys);
    EXPECT_TRUE(first->Step(std::chrono::milliseconds(1)));
    {
        PlaylistArchiveImporter second(*mController, archive, mKeys);
        EXPECT_FALSE(second.Step(std::chrono::milliseconds(1)));
        EXPECT_FALSE(second.Succeeded());
        EXPECT_EQ(second.GetRefusals(),
                  std::vector<std::string>{"Cannot import " + archive + ": another playlist import is running"});
    }
    // The refused one took nothing away from the one that runs.
    while (first->Step(std::chrono::milliseconds(1)))
    {
    }
    EXPECT_TRUE(first->Succeeded());
    EXPECT_EQ(mController->GetPlaylists().size(), 20u);
    // Its work ended: kept alive (for its last message), it holds nothing.
    EXPECT_FALSE(mController->IsImportRunning());
    EXPECT_TRUE(ImportPlaylist(*mController, archive, mKeys));
    EXPECT_EQ(mController->GetPlaylists().size(), 40u);
    {
        PlaylistArchiveImporter third(*mController, archive, mKeys);
        EXPECT_TRUE(third.Step(std::chrono::milliseconds(1)));
        // The finished one going does not free the claim another holds.
        first.reset();
        EXPECT_TRUE(mController->IsImportRunning());
        PlaylistArchiveImporter fourth(*mController, archive, mKeys);
        EXPECT_FALSE(fourth.Step(std::chrono::milliseconds(1)));
        EXPECT_FALSE(fourth.Succeeded());
    }
    EXPECT_FALSE(mController->IsImportRunning());
}

// A change made between two steps is shown and written at once, as at any
// other time, and the import goes on after it.
TEST_F(PlaylistArchiveImportTest, AChangeBetweenStepsIsShownAndWritten)
{
    constexpr int kPlaylists = 200;
    const std::string archive = WriteArchive("Many.tqplaylist", ManySets(kPlaylists));
    PlaylistArchiveImporter importer(*mController, archive, mKeys);
    bool changed = false;
    while (importer.Step(std::chrono::milliseconds(1)))
    {
        if (changed || importer.GetDone() == 0 || importer.GetDone() >= importer.GetTotal())
            continue;
        changed = true;
        ASSERT_TRUE(mController->CreatePlaylist("Mine", -1, false));
        const auto& shown = mController->GetPlaylists();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().name, "Mine");
        std::vector<PlaylistEntry> written;
        ASSERT_TRUE(PlaylistController::ParseFromFile(written, (Playlists() / kConcertFileName).string()));
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back().name, "Mine");
    }
    ASSERT_TRUE(changed);
    EXPECT_TRUE(importer.Succeeded());
    EXPECT_EQ(mController->GetPlaylists().size(), static_cast<size_t>(kPlaylists + 1));
    std::vector<PlaylistEntry> written;
    ASSERT_TRUE(PlaylistController::ParseFromFile(written, (Playlists() / kConcertFileName).string()));
    EXPECT_EQ(written.size(), static_cast<size_t>(kPlaylists + 1));
    EXPECT_TRUE(std::any_of(written.begin(), written.end(), [](const PlaylistEntry& e) { return e.name == "Mine"; }));
}

// A step whose transaction is lost before its commit (here a trigger that
// rolls it back at one playlist) ends the import with that reason; what the
// database does not hold is not left on disk, and the steps before it are kept.
TEST_F(PlaylistArchiveImportTest, AStepThatCannotBeCommittedEndsTheImportAndLeavesNothingOfIt)
{
    constexpr int kPlaylists = 200;
    const std::string archive = WriteArchive("Many.tqplaylist", ManySets(kPlaylists));
    Database& db = mController->GetDatabase();
    ASSERT_EQ(db.Execute("CREATE TRIGGER spoil AFTER INSERT ON Playlists WHEN NEW.name = 'Set 150' "
                         "BEGIN SELECT RAISE(ROLLBACK, 'spoilt'); END"),
              kSqlOk);
    PlaylistArchiveImporter importer(*mController, archive, mKeys);
    while (importer.Step(std::chrono::milliseconds(1)))
    {
    }
    EXPECT_FALSE(importer.Succeeded());
    ASSERT_FALSE(importer.GetRefusals().empty());
    EXPECT_EQ(importer.GetRefusals().back(),
              "The import of " + archive + " stopped: its playlists could not be stored in the database");
    EXPECT_FALSE(db.IsInTransaction());
    const auto& shown = mController->GetPlaylists();
    ASSERT_GT(shown.size(), 0u);
    EXPECT_LT(shown.size(), static_cast<size_t>(kPlaylists));
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](const PlaylistEntry& e) { return e.name == "Set 150"; }));
    // The database, the lists, the concert file and the folders agree.
    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(Playlists()))
        if (entry.is_directory())
            folders.insert(entry.path().filename().string());
    std::set<std::string> names;
    for (const PlaylistEntry& playlist : shown)
        names.insert(playlist.name);
    EXPECT_EQ(folders, names);
    EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM Playlists"), static_cast<int64_t>(shown.size()));
    std::vector<PlaylistEntry> written;
    ASSERT_TRUE(PlaylistController::ParseFromFile(written, (Playlists() / kConcertFileName).string()));
    EXPECT_EQ(written.size(), shown.size());
}

// Takes a preset's samples below root/User, where their lists name them.
struct SamplesHere : IPresetManager
{
    void ImportPresetSamples(PresetData&, std::vector<FileToImport>&, int32_t, ImportFileRules& rules) override
    {
        rules.mRoot = root.string();
        rules.mOwnedFolder = "User";
        rules.mExtensions = {".wav"};
    }
    fs::path root;
};

// A preset's samples come back a file a step: the step that copies one
// ends there when its time is up, however long the preset's list.
TEST_F(PlaylistArchiveImportTest, APresetsSamplesAreCopiedAFileAStep)
{
    SamplesHere manager;
    manager.root = mFolder.Path() / "Samples";
    PlaylistController::Services services;
    services.mPresetManager = &manager;
    PlaylistController playlists(mFolder.DatabasePath(), Playlists().string(), services);
    constexpr int kFiles = 30;
    std::vector<FileToImport> files;
    for (int i = 0; i < kFiles; ++i)
        files.push_back({"User/s" + std::to_string(i) + ".wav", "RIFF" + std::to_string(i)});
    const std::string concert = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><playlist name="Solo" notes=""><preset name="Warm" path="a/Warm" samples="1"/></playlist></rootnode>)";
    const std::string archive = WriteArchive(
        "Solo.tqplaylist", {{"Solo.tqplaylist/plugin.concert.xml", concert},
                            {"Solo.tqplaylist/Solo/a/Warm", PresetBytes("Warm", 6)},
                            {"Solo.tqplaylist/Solo/a/Warm" + std::string(kSampleExportSuffix), WriteFileListToString(files)}});
    const auto copied = [&] {
        std::error_code ec;
        size_t count = 0;
        for (auto it = fs::directory_iterator(manager.root / "User", ec); !ec && it != fs::directory_iterator(); ++it)
            ++count;
        return count;
    };
    PlaylistArchiveImporter importer(playlists, archive, mKeys);
    size_t before = 0;
    size_t most = 0;
    while (importer.Step(std::chrono::milliseconds(0)))
    {
        const size_t now = copied();
        most = std::max(most, now - before);
        before = now;
    }
    EXPECT_TRUE(importer.Succeeded()) << (importer.GetRefusals().empty() ? "" : importer.GetRefusals().front());
    EXPECT_EQ(copied(), static_cast<size_t>(kFiles));
    EXPECT_EQ(most, 1u);
    EXPECT_EQ(TestSupport::FileBytes(manager.root / "User" / "s7.wav"), "RIFF7");
    ASSERT_EQ(playlists.GetPlaylists().size(), 1u);
}

// One playlist of one preset whose sample "User/big.wav" is larger than
// what a step copies, imported into playlists that take samples below
// Samples/User.
class LargeSampleImport : public PlaylistArchiveImportTest
{
protected:
    LargeSampleImport()
    {
        mManager.root = mFolder.Path() / "Samples";
        PlaylistController::Services services;
        services.mPresetManager = &mManager;
        mPlaylists = std::make_unique<PlaylistController>(mFolder.DatabasePath(), Playlists().string(), services);
        mSample.resize(PlaylistController::kImportCopyChunk * 5 / 2);
        for (size_t i = 0; i < mSample.size(); ++i)
            mSample[i] = static_cast<char>(i * 7 % 251);
        const std::string concert = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><playlist name="Solo" notes=""><preset name="Warm" path="a/Warm" samples="1"/></playlist></rootnode>)";
        mArchive = WriteArchive(
            "Solo.tqplaylist",
            {{"Solo.tqplaylist/plugin.concert.xml", concert},
             {"Solo.tqplaylist/Solo/a/Warm", PresetBytes("Warm", 6)},
             {"Solo.tqplaylist/Solo/a/Warm" + std::string(kSampleExportSuffix),
              WriteFileListToString({{"User/big.wav", mSample}})}});
    }

    fs::path Target() const { return mManager.root / "User" / "big.wav"; }

    // The files below Samples/User other than the target, with their sizes.
    std::map<std::string, uintmax_t> Others() const
    {
        std::map<std::string, uintmax_t> found;
        std::error_code ec;
        for (auto it = fs::directory_iterator(mManager.root / "User", ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            if (it->path() != Target())
                found[it->path().filename().string()] = fs::file_size(it->path(), ec);
        return found;
    }

    SamplesHere mManager;
    std::unique_ptr<PlaylistController> mPlaylists;
    std::string mSample;
    std::string mArchive;
};

// A sample larger than a step's share is copied a piece a step beside its
// place, and reaches its place only whole.
TEST_F(LargeSampleImport, ASampleLargerThanAStepsShareIsCopiedAPieceAStepAndPlacedWhole)
{
    PlaylistArchiveImporter importer(*mPlaylists, mArchive, mKeys);
    uintmax_t copied = 0;
    uintmax_t most = 0;
    int partialSteps = 0;
    while (importer.Step(std::chrono::milliseconds(0)))
    {
        const auto others = Others();
        ASSERT_LE(others.size(), 1u);
        if (fs::exists(Target()))
        {
            EXPECT_TRUE(others.empty()) << "the partial copy stayed beside the sample";
            EXPECT_EQ(fs::file_size(Target()), mSample.size()) << "the sample was placed before it was whole";
            continue;
        }
        if (others.empty())
            continue;
        ++partialSteps;
        most = std::max(most, others.begin()->second - copied);
        copied = others.begin()->second;
    }
    EXPECT_TRUE(importer.Succeeded()) << (importer.GetRefusals().empty() ? "" : importer.GetRefusals().front());
    EXPECT_EQ(TestSupport::FileBytes(Target()), mSample);
    EXPECT_GE(partialSteps, 2);
    EXPECT_LE(most, PlaylistController::kImportCopyChunk);
    EXPECT_TRUE(Others().empty());
    ASSERT_EQ(mPlaylists->GetPlaylists().size(), 1u);
}

// An import that goes while a sample is on its way (the window or the
// instrument closed) leaves neither the sample nor its partial copy.
TEST_F(LargeSampleImport, AnImportGoingMidCopyLeavesNothingOfTheSample)
{
    auto importer = std::make_unique<PlaylistArchiveImporter>(*mPlaylists, mArchive, mKeys);
    while (Others().empty() && importer->Step(std::chrono::milliseconds(0)))
    {
    }
    ASSERT_EQ(Others().size(), 1u);
    importer.reset();
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_TRUE(Others().empty());
    EXPECT_FALSE(mPlaylists->IsImportRunning());
}

// A manager that plans the placing (which compares the samples with the
// files already there, whole) has its plan run off the thread that steps
// the import: the steps go on returning while it runs.
TEST_F(LargeSampleImport, PlacingByTheManagersPlanLeavesTheSteppingThread)
{
    struct Planning : SamplesHere
    {
        SampleImportPlan PlanPresetSampleImport(const PresetData&) override
        {
            return [this](PresetData&, std::vector<FileToImport>&, ImportFileRules& rules) {
                ranOn = std::this_thread::get_id();
                rules.mRoot = root.string();
                rules.mOwnedFolder = "User";
                rules.mExtensions = {".wav"};
                started.set_value();
                waitedInVain = release.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
            };
        }
        std::promise<void> started;
        std::shared_future<void> release;
        std::thread::id ranOn;
        std::atomic<bool> waitedInVain{false};
    } manager;
    manager.root = mManager.root;
    std::promise<void> release;
    manager.release = release.get_future().share();
    std::future<void> started = manager.started.get_future();
    PlaylistController::Services services;
    services.mPresetManager = &manager;
    PlaylistController playlists(mFolder.DatabasePath(), Playlists().string(), services);
    PlaylistArchiveImporter importer(playlists, mArchive, mKeys);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < bound)
        ASSERT_TRUE(importer.Step(std::chrono::milliseconds(0)));
    ASSERT_EQ(started.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(importer.Step(std::chrono::milliseconds(0)));
        EXPECT_EQ(importer.GetProgress(), "0 of 1 presets' samples");
    }
    EXPECT_FALSE(fs::exists(Target()));
    release.set_value();
    while (importer.Step(std::chrono::milliseconds(0)))
    {
    }
    EXPECT_FALSE(manager.waitedInVain);
    EXPECT_NE(manager.ranOn, std::this_thread::get_id());
    EXPECT_TRUE(importer.Succeeded()) << (importer.GetRefusals().empty() ? "" : importer.GetRefusals().front());
    EXPECT_EQ(TestSupport::FileBytes(Target()), mSample);
}

// The importer going (the editor closed) while its placer compares a large
// sample with the user's file of its name ends the comparison: the placer
// sees the import's cancel, and the user's file stays as it was.
TEST_F(LargeSampleImport, GoingMidComparisonEndsThePlacerAtOnce)
{
    // Two files of the same large size and the same (empty) bytes: read
    // whole, the comparison would take minutes. Sparse, they take no room.
    constexpr uintmax_t kHuge = uintmax_t{256} << 30;
    // Resized to a size, a file is sparse when it holds next to no blocks; a
    // file system without holes would fill the disk.
    const auto sparseAt = [](const fs::path& file, uintmax_t size) {
        std::ofstream(file, std::ios::binary).put('\0');
        std::error_code ec;
        fs::resize_file(file, size, ec);
        struct stat info {};
        const bool sparse = !ec && ::stat(file.c_str(), &info) == 0 && info.st_blocks * 512 < (1 << 20);
        if (!sparse)
            fs::remove(file, ec);
        return sparse;
    };
    const fs::path probe = mFolder.Path() / "probe";
    if (!sparseAt(probe, uintmax_t{64} << 20))
        GTEST_SKIP() << "no sparse files here";
    fs::remove(probe);
    fs::create_directories(Target().parent_path());
    const fs::path twin = mFolder.Path() / "twin.wav";
    for (const fs::path& file : {Target(), twin})
        if (!sparseAt(file, kHuge))
        {
            std::error_code ec;
            fs::remove(Target(), ec);
            fs::remove(twin, ec);
            GTEST_SKIP() << "a large file here takes its room";
        }
    // The plug-in's placing of a preset's samples, its bytes the twin's.
    struct Comparing : SamplesHere
    {
        SampleImportPlan PlanPresetSampleImport(const PresetData&) override
        {
            return [this](PresetData& preset, std::vector<FileToImport>& files, ImportFileRules& rules) {
                WrapperLib::SampleExportHelper settings;
                settings.mSamplesFolder = root.string();
                settings.mSampleParams = {"Sample"};
                preset.mStringValues["Sample"] = ISamplesManager::AudioSample("User/big.wav", 0, 0).Serialize();
                for (FileToImport& file : files)
                    file.mDataFile = twinPath.string();
                started.set_value();
                WrapperLib::SamplesManager::ImportSamplesIntoBundleFiles(preset, files, settings, "", rules.mStop);
                rules.mRoot = root.string();
                rules.mOwnedFolder = "User";
                rules.mExtensions = {".wav"};
            };
        }
        fs::path twinPath;
        std::promise<void> started;
    } manager;
    manager.root = mManager.root;
    manager.twinPath = twin;
    std::future<void> started = manager.started.get_future();
    PlaylistController::Services services;
    services.mPresetManager = &manager;
    PlaylistController playlists(mFolder.DatabasePath(), Playlists().string(), services);
    auto importer = std::make_unique<PlaylistArchiveImporter>(playlists, mArchive, mKeys);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < bound)
        ASSERT_TRUE(importer->Step(std::chrono::milliseconds(0)));
    ASSERT_EQ(started.wait_for(std::chrono::seconds(0)), std::future_status::ready);

    // The comparison runs on the placer; the importer goes on another thread
    // so that a placer deaf to the cancel fails the test rather than hangs it.
    std::future<void> gone = std::async(std::launch::async, [&importer] { importer.reset(); });
    const bool prompt = gone.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    gone.get();
    EXPECT_TRUE(prompt) << "the importer waited for the whole comparison";
    EXPECT_EQ(fs::file_size(Target()), kHuge) << "the user's file is kept";
    EXPECT_TRUE(Others().empty()) << "nothing of the sample is left";
    EXPECT_FALSE(playlists.IsImportRunning());
}

// Takes samples below root/User by a plan, as the plug-in's manager does.
struct PlanningHere : SamplesHere
{
    SampleImportPlan PlanPresetSampleImport(const PresetData&) override
    {
        return [this](PresetData&, std::vector<FileToImport>&, ImportFileRules& rules) {
            rules.mRoot = root.string();
            rules.mOwnedFolder = "User";
            rules.mExtensions = {".wav"};
        };
    }
};

// Placing by a plan off the stepping thread does not cost each preset a
// step of its own: small presets go many to a step while its time lasts.
TEST_F(PlaylistArchiveImportTest, SmallPresetsPlacedByAPlanGoManyToAStep)
{
    PlanningHere manager;
    manager.root = mFolder.Path() / "Samples";
    PlaylistController::Services services;
    services.mPresetManager = &manager;
    PlaylistController playlists(mFolder.DatabasePath(), Playlists().string(), services);
    constexpr int kPresets = 40;
    std::string concert = R"(<?xml version="1.0" encoding="utf-8"?><rootnode><playlist name="Solo" notes="">)";
    std::map<std::string, std::string> entries;
    for (int i = 0; i < kPresets; ++i)
    {
        const std::string name = "P" + std::to_string(i);
        concert += "<preset name=\"" + name + "\" path=\"a/" + name + "\" samples=\"1\"/>";
        entries["Solo.tqplaylist/Solo/a/" + name] = PresetBytes(name, 6);
        entries["Solo.tqplaylist/Solo/a/" + name + kSampleExportSuffix] =
            WriteFileListToString({{"User/" + name + ".wav", "RIFF" + name}});
    }
    entries["Solo.tqplaylist/plugin.concert.xml"] = concert + "</playlist></rootnode>";
    PlaylistArchiveImporter importer(playlists, WriteArchive("Solo.tqplaylist", entries), mKeys);
    int samplesSteps = 0;
    for (bool more = true; more;)
    {
        const bool placing = importer.GetProgress().find("presets' samples") != std::string::npos;
        more = importer.Step(std::chrono::seconds(30));
        samplesSteps += placing ? 1 : 0;
    }
    EXPECT_TRUE(importer.Succeeded()) << (importer.GetRefusals().empty() ? "" : importer.GetRefusals().front());
    EXPECT_LT(samplesSteps, kPresets / 4);
    EXPECT_EQ(TestSupport::FileBytes(manager.root / "User" / "P39.wav"), "RIFFP39");
    ASSERT_EQ(playlists.GetPlaylists().size(), 1u);
    EXPECT_EQ(playlists.GetPlaylists().front().presets.size(), static_cast<size_t>(kPresets));
}

// The partial copy is held closed to the processes the host starts.
TEST_F(LargeSampleImport, ThePartialCopyIsNotInheritedByAStartedProcess)
{
    PlaylistArchiveImporter importer(*mPlaylists, mArchive, mKeys);
    while (Others().empty() && importer.Step(std::chrono::milliseconds(0)))
    {
    }
    ASSERT_EQ(Others().size(), 1u);
    const fs::path partial = mManager.root / "User" / Others().begin()->first;
    int found = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    {
        std::error_code linkError;
        if (fs::read_symlink(it->path(), linkError) != partial)
            continue;
        ++found;
        const int flags = ::fcntl(std::stoi(it->path().filename().string()), F_GETFD);
        EXPECT_TRUE(flags >= 0 && (flags & FD_CLOEXEC) != 0);
    }
    EXPECT_EQ(found, 1);
}

// A partial copy a killed import left under our own hidden name is removed
// by the next import that copies that sample; a file of that name a copy
// still holds, one touched lately, and any other name are left alone.
struct LeftBeside
{
    const char* label;
    const char* name;
    int minutesOld;
    bool held;
    bool removed;
};

class AFileLeftBesideTheSample : public LargeSampleImport, public ::testing::WithParamInterface<LeftBeside>
{
};

TEST_P(AFileLeftBesideTheSample, GoesOnlyWhenItIsOurStalePartialCopy)
{
    const LeftBeside& c = GetParam();
    const fs::path left = mManager.root / "User" / c.name;
    fs::create_directories(left.parent_path());
    std::ofstream(left, std::ios::binary) << "RIFF half";
    fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::minutes(c.minutesOld));
    const int holder = c.held ? ::open(left.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (c.held)
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    PlaylistArchiveImporter importer(*mPlaylists, mArchive, mKeys);
    while (importer.Step(std::chrono::milliseconds(0)))
    {
    }
    if (holder >= 0)
        ::close(holder);
    EXPECT_TRUE(importer.Succeeded()) << (importer.GetRefusals().empty() ? "" : importer.GetRefusals().front());
    EXPECT_TRUE(TestSupport::FileBytes(Target()) == mSample);
    if (c.removed)
        EXPECT_TRUE(Others().empty());
    else
        EXPECT_EQ(Others(), (std::map<std::string, uintmax_t>{{c.name, 9}}));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, AFileLeftBesideTheSample,
    ::testing::Values(LeftBeside{"OurStalePartialCopy", ".big.wav.importing", 60, false, true},
                      LeftBeside{"OurPartialCopyTouchedLately", ".big.wav.importing", 0, false, false},
                      LeftBeside{"OurPartialCopyStillHeld", ".big.wav.importing", 60, true, false},
                      LeftBeside{"AUsersFileOfALikeName", ".big.wav.importing.keep", 60, false, false},
                      LeftBeside{"AUsersVisibleFile", "big.wav.importing", 60, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

// A file of the user's at the sample's place, there before the import or
// put there while the copy runs, is kept byte for byte: the sample is not
// imported and the import says so. The same bytes there are the sample.
struct FileAtThePlace
{
    const char* label;
    bool before;       // there from the start, else put there mid-copy
    int change;        // 0: the sample's bytes; 1: other bytes of its size; 2: a shorter file
};

class UsersFileAtTheSamplesPlace : public LargeSampleImport, public ::testing::WithParamInterface<FileAtThePlace>
{
};

TEST_P(UsersFileAtTheSamplesPlace, IsKeptAndTheImportSaysSo)
{
    const FileAtThePlace& c = GetParam();
    std::string theirs = mSample;
    if (c.change == 1)
        theirs.back() = static_cast<char>(theirs.back() + 1);
    else if (c.change == 2)
        theirs = "RIFF mine";
    const auto put = [&] {
        fs::create_directories(Target().parent_path());
        std::ofstream(Target(), std::ios::binary) << theirs;
    };
    if (c.before)
        put();
    PlaylistArchiveImporter importer(*mPlaylists, mArchive, mKeys);
    bool putMidway = c.before;
    while (importer.Step(std::chrono::milliseconds(0)))
        if (!putMidway && !Others().empty())
        {
            put();
            putMidway = true;
        }
    ASSERT_TRUE(putMidway);
    EXPECT_EQ(TestSupport::FileBytes(Target()), theirs);
    EXPECT_TRUE(Others().empty());
    ASSERT_EQ(mPlaylists->GetPlaylists().size(), 1u);
    if (c.change == 0)
    {
        EXPECT_TRUE(importer.Succeeded()) << (importer.GetRefusals().empty() ? "" : importer.GetRefusals().front());
        return;
    }
    EXPECT_FALSE(importer.Succeeded());
    EXPECT_EQ(importer.GetRefusals(),
              std::vector<std::string>{"The sample " + Target().string() +
                                       " of preset Warm was not imported: a different file of that name is "
                                       "already there and was kept"});
}

INSTANTIATE_TEST_SUITE_P(Samples, UsersFileAtTheSamplesPlace,
                         ::testing::Values(FileAtThePlace{"SameBytesBefore", true, 0},
                                           FileAtThePlace{"OtherBytesOfItsSizeBefore", true, 1},
                                           FileAtThePlace{"ShorterFileBefore", true, 2},
                                           FileAtThePlace{"SameBytesMidCopy", false, 0},
                                           FileAtThePlace{"OtherBytesMidCopy", false, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

// The playlists made so far reach the concert file as the steps go, so an
// instrument killed mid-import finds them at its next start.
TEST_F(PlaylistArchiveImportTest, ThePlaylistsMadeSoFarReachTheConcertFileAsTheStepsGo)
{
    constexpr int kPlaylists = kStepsBetweenWrites * 3;
    const std::string archive = WriteArchive("Many.tqplaylist", ManySets(kPlaylists));
    PlaylistArchiveImporter importer(*mController, archive, mKeys);
    size_t mostWrittenMidway = 0;
    while (importer.Step(std::chrono::milliseconds(0)))
    {
        const int stored = mController->GetStoredPlaylistCount();
        std::vector<PlaylistEntry> written;
        PlaylistController::ParseFromFile(written, (Playlists() / kConcertFileName).string());
        EXPECT_LE(stored - static_cast<int>(written.size()), kStepsBetweenWrites);
        mostWrittenMidway = std::max(mostWrittenMidway, written.size());
    }
    EXPECT_TRUE(importer.Succeeded());
    EXPECT_GE(mostWrittenMidway, static_cast<size_t>(kStepsBetweenWrites * 2));
    std::vector<PlaylistEntry> written;
    ASSERT_TRUE(PlaylistController::ParseFromFile(written, (Playlists() / kConcertFileName).string()));
    EXPECT_EQ(written.size(), static_cast<size_t>(kPlaylists));
}

// Imports that cannot bring everything in say so, and make no empty playlist.
struct RefusedPart
{
    const char* label;
    int presets;              // "Warm0", "Warm1", ... in playlist Solo
    std::string sampleList;   // the first preset's samples, when not empty
    const char* refusal;
    size_t playlists;         // made by the import
};

class PlaylistArchiveRefusal : public PlaylistArchiveImportTest, public ::testing::WithParamInterface<RefusedPart>
{
};

TEST_P(PlaylistArchiveRefusal, TheImportFailsAndSaysWhy)
{
    const RefusedPart& part = GetParam();
    std::string concert = R"(<?xml version="1.0" encoding="utf-8"?><rootnode><playlist name="Solo" notes="">)";
    std::map<std::string, std::string> entries;
    for (int i = 0; i < part.presets; ++i)
    {
        const std::string name = "Warm" + std::to_string(i);
        concert += "<preset name=\"" + name + "\" path=\"a/" + name + "\"" +
                   (i == 0 && !part.sampleList.empty() ? " samples=\"1\"" : "") + "/>";
        entries["Solo.tqplaylist/Solo/a/" + name] = PresetBytes(name, 6);
    }
    entries["Solo.tqplaylist/plugin.concert.xml"] = concert + "</playlist></rootnode>";
    if (part.sampleList != "missing" && !part.sampleList.empty())
        entries["Solo.tqplaylist/Solo/a/Warm0.SampleExport"] = part.sampleList;
    const std::string archive = WriteArchive("Solo.tqplaylist", entries);

    std::vector<std::string> refusals;
    EXPECT_FALSE(ImportPlaylist(*mController, archive, mKeys, &refusals));
    ASSERT_FALSE(refusals.empty());
    EXPECT_NE(refusals[0].find(part.refusal), std::string::npos) << refusals[0];
    ASSERT_EQ(mController->GetPlaylists().size(), part.playlists);
    if (part.playlists == 1)
        EXPECT_EQ(mController->GetPlaylist(0).presets.size(), static_cast<size_t>(part.presets));
    EXPECT_FALSE(fs::exists(mFolder.Path() / "evil.wav"));
}

INSTANTIATE_TEST_SUITE_P(
    Archives, PlaylistArchiveRefusal,
    ::testing::Values(
        RefusedPart{"MoreThanAPlaylistHolds", 129, {}, "Failed to import playlist Solo: it holds 129 presets, more than the 128", 0},
        RefusedPart{"SampleListLeavesItsFolder", 1, WriteFileListToString({{"../../../evil.wav", "boom"}}),
                    "Skipped additional file outside the samples folder: ../../../evil.wav", 1},
        RefusedPart{"SampleListUnreadable", 1, "22 serialization::archive 10 garbage", "Unreadable samples of ", 1},
        RefusedPart{"SampleListMissing", 1, "missing", "the list is missing, unreadable or too large", 1},
        RefusedPart{"SampleListCutShort", 1,
                    WriteFileListToString({{"User/a.wav", std::string(200000, 'a')}}).substr(0, 100000),
                    "Unreadable samples of ", 1},
        RefusedPart{"SampleListOfTooManyFiles", 1,
                    WriteFileListToString(std::vector<FileToImport>(kMaxFileListEntries + 1, {"User/a.wav", ""})),
                    "the list names more than 4096 files", 1}),
    [](const auto& info) { return std::string(info.param.label); });

// An import that goes while a preset's list is being unpacked (the window
// or the instrument closed) stops within the list, not after all of it.
TEST_F(PlaylistArchiveImportTest, AListBeingUnpackedStopsOnceItsImportGoes)
{
    const fs::path preset = mFolder.Path() / "Warm";
    std::ofstream(preset, std::ios::binary) << PresetBytes("Warm", 6);
    std::vector<FileToImport> files;
    for (int i = 0; i < 8; ++i)
        files.push_back({"User/s" + std::to_string(i) + ".wav", std::string(1000, 'a')});
    std::ofstream(preset.string() + kSampleExportSuffix, std::ios::binary) << WriteFileListToString(files);

    const auto whole = PlaylistController::SpillImportedSamples(preset.string());
    EXPECT_EQ(whole.records.size(), files.size());
    EXPECT_TRUE(whole.problems.empty());
    const std::atomic<bool> cancel{true};
    const auto stopped = PlaylistController::SpillImportedSamples(preset.string(), &cancel);
    EXPECT_TRUE(stopped.records.empty());
    ASSERT_EQ(stopped.problems.size(), 1u);
    EXPECT_EQ(stopped.problems[0], "Unreadable samples of " + preset.string() + ": cancelled");
}

// The description of the playlists is read once, and not at all past its bound.
TEST_F(PlaylistArchiveImportTest, ADescriptionPastItsBoundIsRefusedUnread)
{
    const std::string concert = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><playlist name="Solo" notes=""><preset name="Warm" path="a/Warm"/></playlist></rootnode>)";
    const std::string archive =
        WriteArchive("Solo.tqplaylist", {{"Solo.tqplaylist/plugin.concert.xml",
                                          concert + std::string(kMaxPlaylistDescriptionBytes, ' ')},
                                         {"Solo.tqplaylist/Solo/a/Warm", PresetBytes("Warm", 6)}});
    std::vector<std::string> refusals;
    EXPECT_FALSE(ImportPlaylist(*mController, archive, mKeys, &refusals));
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], "The archive " + archive +
                               " is refused: its description of the playlists (plugin.concert.xml) is larger than "
                               "32 MiB");
    EXPECT_TRUE(mController->GetPlaylists().empty());
}

// A playlist of presets the instrument cannot play gives a reason per
// preset: the reasons shown stop at a screenful and one line counts the rest.
TEST_F(PlaylistArchiveImportTest, ManyRefusalsShowAScreenfulAndSayThereIsMore)
{
    std::string concert = R"(<?xml version="1.0" encoding="utf-8"?><rootnode><playlist name="Solo" notes="">)";
    std::map<std::string, std::string> entries;
    for (int i = 0; i < 40; ++i)
    {
        const std::string name = "Other" + std::to_string(i);
        concert += "<preset name=\"" + name + "\" path=\"a/" + name + "\"/>";
        entries["Solo.tqplaylist/Solo/a/" + name] = PresetBytes(name, 60);
    }
    entries["Solo.tqplaylist/plugin.concert.xml"] = concert + "</playlist></rootnode>";
    std::vector<std::string> refusals;
    EXPECT_FALSE(ImportPlaylist(*mController, WriteArchive("Solo.tqplaylist", entries), mKeys, &refusals));
    ASSERT_EQ(refusals.size(), 21u);
    EXPECT_NE(refusals.front().find("cannot be imported into"), std::string::npos) << refusals.front();
    EXPECT_EQ(refusals.back(), "and more: see the log");
}

// Past the bound, the archive is refused before anything is unpacked, even
// though it describes a readable playlist. The large entry's data is a hole
// in a sparse file, so the test writes almost nothing.
TEST_F(PlaylistArchiveImportTest, AnArchiveHoldingMoreThanTheBoundIsRefusedUnread)
{
    const std::string concert = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><playlist name="Solo" notes=""><preset name="Warm" path="a/Warm"/></playlist></rootnode>)";
    struct Entry
    {
        std::string name;
        std::string data;
        uint64_t hole;
    };
    const std::vector<Entry> entries{{"Solo.tqplaylist/plugin.concert.xml", concert, 0},
                                     {"Solo.tqplaylist/Solo/a/Warm", PresetBytes("Warm", 6), 0},
                                     {"Solo.tqplaylist/Solo/a/Big", "", kMaxPlaylistArchiveBytes}};
    auto put = [](std::string& out, uint64_t v, int bytes) {
        // Runs of zeros may be longer than the value.
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>(i < 8 ? (v >> (8 * i)) & 0xFF : 0);
    };
    const fs::path path = mFolder.Path() / "Solo.tqplaylist";
    std::ofstream out(path, std::ios::binary);
    std::string directory;
    uint64_t offset = 0;
    for (const Entry& e : entries)
    {
        const uint64_t size = e.data.size() + e.hole;
        std::string common;
        put(common, 20, 2);
        put(common, 0, 2 + 2 + 4);
        put(common, ZipFile::Crc32(e.data.data(), e.data.size()), 4);
        put(common, size, 4);
        put(common, size, 4);
        put(common, e.name.size(), 2);
        put(common, 0, 2);
        std::string local;
        put(local, 0x04034b50, 4);
        out << local << common << e.name << e.data;
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);
        directory += common;
        put(directory, 0, 2 + 2 + 2 + 4);
        put(directory, offset, 4);
        directory += e.name;
        offset += 30 + e.name.size() + size;
        out.seekp(static_cast<std::streamoff>(offset));
    }
    std::string end;
    put(end, 0x06054b50, 4);
    put(end, 0, 4);
    put(end, entries.size(), 2);
    put(end, entries.size(), 2);
    put(end, directory.size(), 4);
    put(end, offset, 4);
    put(end, 0, 2);
    out << directory << end;
    out.close();
    ASSERT_GT(fs::file_size(path), kMaxPlaylistArchiveBytes);

    EXPECT_FALSE(ImportPlaylist(*mController, path.string(), mKeys));
    EXPECT_TRUE(mController->GetPlaylists().empty());
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib
