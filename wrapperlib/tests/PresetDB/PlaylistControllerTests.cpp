// The playlist storage on a real database file and real folders: after every
// change the positions run 0..n-1 and the folders are exactly what the rows
// name.

#include "PresetDB/PlaylistController.h"
#include "PresetDB/PlaylistArchiveImport.h"

#include "PresetDB/PresetSchema.h"
#include "Preset/IFloatPreferences.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetFiles.h"

#include "PresetDbFixture.h"
#include "ZipFile.h"

#include "basictools/tests/KilledSaves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <fstream>
#include <set>
#include <sstream>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

namespace fs = std::filesystem;
using TestSupport::FileBytes;
using TestSupport::MakeId;
using TestSupport::ScopedFolder;

// Samples as a preset manager gives them: one file named by the preset's
// "Sample" text, kept below <samples>/User.
class SampleManager : public IPresetManager
{
public:
    // The folder is copied in, so a test may pass a temporary path. Its "User" subfolder has to be
    // created by the test itself, because nothing in this class makes folders.
    explicit SampleManager(fs::path samples) : mSamples(std::move(samples)) {}
    // A preset without a "Sample" text adds nothing to the list. Otherwise the entry pairs the
    // file on disk with the name it gets in the archive: "kick.wav" gives <samples>/User/kick.wav
    // and "User/kick.wav".
    void ExportPresetSamples(PresetData& preset, std::vector<FileToExport>& files, int32_t) override
    {
        const auto sample = preset.mStringValues.find("Sample");
        if (sample != preset.mStringValues.end())
            files.push_back({(mSamples / "User" / sample->second).string(), "User/" + sample->second, {}});
    }
    // No file is handled here; this just fills in the rules the importer applies to a sample list.
    // With these rules "User/ok.wav" is accepted, while "../escape.wav" is refused because it
    // leaves the root.
    void ImportPresetSamples(PresetData&, std::vector<FileToImport>&, int32_t, ImportFileRules& rules) override
    {
        rules.mRoot = mSamples.string();
        rules.mOwnedFolder = "User";
        rules.mExtensions = {".wav"};
    }
    fs::path mSamples;
};

// Equal arguments give equal ids, so calling this twice with the same name yields the same preset
// twice. Tests rely on that to put duplicates into one playlist.
PresetData MakePreset(const std::string& name, const std::string& pack = "Bank", bool factory = false)
{
    PresetData preset;
    preset.mId = MakeId(name, pack, factory, "Pad", "", "Ada");
    preset.mValues["Volume"] = 0.5f;
    return preset;
}

// Gives each test a fresh folder with a prepared database and a controller on top of it. Tests
// drive the controller through C(), look at its lists with Names() and PresetNames(), and finish
// with ExpectConsistent(), which compares those lists with the database rows and the folders on
// disk. Presets chosen with SelectPreset reach a loader that just notes their paths in mLoaded. A
// test that needs a preset manager, or a controller that remembers nothing, replaces mController
// with the result of MakeController().
class PlaylistControllerTest : public ::testing::Test
{
protected:
    PlaylistControllerTest() : mFolder("playlists")
    {
        {
            // The inner block closes this connection before the controller opens the same file.
            // The tables must exist by then, so the schema comes first.
            Database db(mFolder.DatabasePath());
            PrepareSchema(db);
        }
        mController = MakeController();
    }

    // Assigning the result to mController builds the new controller before the old one is
    // destroyed, so for a moment both exist on the same database and folder. The manager is passed
    // as a plain pointer and stays owned by the test.
    std::unique_ptr<PlaylistController> MakeController(IPresetManager* manager = nullptr)
    {
        PlaylistController::Services services;
        services.mPresetManager = manager;
        // The loader reports success without reading anything, so a selection cannot fail because
        // of the preset's content. The number of paths in mLoaded tells how often a load was asked
        // for.
        services.mLoadPreset = [this](const std::string& path) {
            mLoaded.push_back(path);
            return true;
        };
        return std::make_unique<PlaylistController>(mFolder.DatabasePath(), PlaylistsFolder().string(), services);
    }

    fs::path PlaylistsFolder() const { return mFolder.Path() / "User" / "Playlist"; }
    // Looked up anew on each call, so it follows when a test replaces mController. A reference
    // kept from before the replacement would dangle.
    PlaylistController& C() { return *mController; }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const PlaylistEntry& playlist : C().GetPlaylists())
            names.push_back(playlist.name);
        return names;
    }
    // The argument is a playlist position, not a row. Rows count headers too, so the first preset
    // of playlist 0 is index 0 here and row 1 for SelectPreset.
    std::vector<std::string> PresetNames(int playlist)
    {
        std::vector<std::string> names;
        for (const PlaylistPresetRow& preset : C().GetPlaylist(playlist).presets)
            names.push_back(preset.name);
        return names;
    }
    // The names must be accepted in full, so this does not suit tests of refusals. Position -1
    // appends and 0 inserts in front. A failed ASSERT returns from this helper and not from the
    // calling test, which then goes on with the shorter list.
    void AddNamed(int playlist, const std::vector<std::string>& names, int position = -1)
    {
        std::vector<PresetData> presets;
        for (const std::string& name : names)
            presets.push_back(MakePreset(name));
        ASSERT_EQ(C().AddPresetsToPlaylist(presets, playlist, position), static_cast<int>(names.size()));
    }

    // The database, the controller's lists and the folders agree; folders
    // named in leftOnDisk may lie beside them.
    void ExpectConsistent(const std::set<std::string>& leftOnDisk = {})
    {
        // Failures below carry this label, which separates them from the checks of the calling
        // test.
        SCOPED_TRACE("consistency");
        // A connection of its own reads what is stored in the file, independent of the lists the
        // controller holds in memory.
        Database db(mFolder.DatabasePath());
        std::vector<std::pair<int, std::string>> playlists;
        db.Execute("SELECT idx, name, key_id FROM Playlists WHERE instrument_id = 6 ORDER BY idx", {},
                   [&](const SqlRow& row) { playlists.emplace_back(row.Integer(0), row.String(1)); });
        // Has to be an ASSERT: the loop indexes the controller's list by the number of database
        // rows, and a shorter list would be read past its end.
        ASSERT_EQ(playlists.size(), C().GetPlaylists().size());
        std::set<std::string> expectedFolders;
        size_t rows = 0;
        for (size_t p = 0; p < playlists.size(); ++p)
        {
            // The rows come sorted by idx, so comparing with the loop counter finds gaps as well
            // as duplicates: 0, 2 fails at p = 1, and 0, 0, 1 fails there too.
            EXPECT_EQ(playlists[p].first, static_cast<int>(p));
            const PlaylistEntry& entry = C().GetPlaylists()[p];
            EXPECT_EQ(entry.name, playlists[p].second);
            expectedFolders.insert(entry.name);
            const fs::path folder = PlaylistsFolder() / entry.name;
            std::set<std::string> presetFolders;
            // Preset rows refer to their playlist by key and not by position, so the key is
            // fetched for the position under test.
            const auto key = db.QueryString("SELECT key_id FROM Playlists WHERE idx = ? AND instrument_id = 6",
                                            {static_cast<int>(p)});
            // The key is dereferenced in the next query, which an empty result must not reach.
            ASSERT_TRUE(key);
            std::vector<int> indexes;
            db.Execute("SELECT idx FROM Preset_Playlists WHERE playlist_key = ? ORDER BY idx", {*key},
                       [&](const SqlRow& row) { indexes.push_back(static_cast<int>(row.Integer(0))); });
            // The loop below uses one index for both lists, so their sizes have to match before it
            // starts.
            ASSERT_EQ(indexes.size(), entry.presets.size()) << entry.name;
            for (size_t i = 0; i < indexes.size(); ++i)
            {
                EXPECT_EQ(indexes[i], static_cast<int>(i)) << entry.name;
                const PlaylistPresetRow& preset = entry.presets[i];
                EXPECT_EQ(preset.idx, static_cast<int>(i));
                EXPECT_TRUE(fs::is_regular_file(preset.filePath)) << preset.filePath;
                // A preset lies at <playlist>/<preset folder>/User/<pack>/<preset>. Going up three
                // times from Live/0123456789/User/Bank/Piano passes Bank and User and ends at
                // Live/0123456789, the folder that belongs to this one preset.
                const fs::path presetFolder = fs::path(preset.filePath).parent_path().parent_path().parent_path();
                EXPECT_EQ(presetFolder.parent_path(), folder) << preset.filePath;
                presetFolders.insert(presetFolder.filename().string());
            }
            // The sets are compared for equality, so both directions count: a preset folder that
            // is missing and a leftover that no row names. Plain files lying directly in the
            // playlist folder are collected too and fail the check.
            std::set<std::string> onDisk;
            for (const auto& item : fs::directory_iterator(folder))
                onDisk.insert(item.path().filename().string());
            EXPECT_EQ(onDisk, presetFolders) << entry.name;
            // A playlist takes one row for its header and one for each preset. Playlists with 2, 1
            // and 0 presets therefore make 3 + 2 + 1 = 6 rows.
            rows += 1 + entry.presets.size();
        }
        EXPECT_EQ(rows, C().GetRows().size());
        // Plain files are passed over because the concert file lies in this folder beside the
        // playlists' own folders.
        std::set<std::string> onDisk;
        for (const auto& item : fs::directory_iterator(PlaylistsFolder()))
            if (item.is_directory() && leftOnDisk.count(item.path().filename().string()) == 0)
                onDisk.insert(item.path().filename().string());
        EXPECT_EQ(onDisk, expectedFolders);
    }

    // Declared before the controller on purpose of order: members are destroyed in reverse, so the
    // controller is gone before the folder holding its database.
    ScopedFolder mFolder;
    std::unique_ptr<PlaylistController> mController;
    // Paths handed to the loader, oldest first. Tests clear it when they want to count the loads
    // of one step.
    std::vector<std::string> mLoaded;
};

// With the last argument true a taken name gets the lowest free number, and the letters' case is
// kept. A number already at the end is dropped first: "Live (3)" counts as "Live", finds "Live"
// and "live (1)" taken, and becomes "Live (2)" although "Live (3)" itself was free. "(x)" is no
// number, so "Live (x)" is a base name of its own and its second use becomes "Live (x) (1)".
TEST_F(PlaylistControllerTest, NamesAreUniqueWithoutRegardToCase)
{
    EXPECT_TRUE(C().CreatePlaylist("Live", -1, false));
    // With the flag false a clash is refused instead of numbered, and a difference in case alone
    // is a clash.
    EXPECT_FALSE(C().CreatePlaylist("live", -1, false));
    EXPECT_TRUE(C().CreatePlaylist("live", -1, true));
    EXPECT_TRUE(C().CreatePlaylist("Live (3)", -1, true));
    EXPECT_TRUE(C().CreatePlaylist("Live (x)", -1, true));
    EXPECT_TRUE(C().CreatePlaylist("Live (x)", -1, true));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Live", "live (1)", "Live (2)", "Live (x)", "Live (x) (1)"}));
    ExpectConsistent();
    // Names become folders: nothing that could leave the playlists folder.
    for (const char* bad : {"", " Live", "a/b", "..", "CON"})
        EXPECT_FALSE(C().CreatePlaylist(bad, -1, true)) << bad;
    ExpectConsistent();
}

TEST_F(PlaylistControllerTest, PositionsStayDense)
{
    ASSERT_TRUE(C().CreatePlaylist("A", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("B", -1, false));
    // Position 0 pushes the existing playlists back. The 99 in the next call lies beyond the end
    // and is treated as the last place, so no gap arises.
    ASSERT_TRUE(C().CreatePlaylist("C", 0, false));
    ASSERT_TRUE(C().CreatePlaylist("D", 99, false));
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "A", "B", "D"}));
    ExpectConsistent();
    // The target is the position after the playlist was taken out: C, A, B, D without C is A, B,
    // D, and place 2 in that gives A, B, C, D.
    ASSERT_TRUE(C().MovePlaylist(0, 2));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));
    // Both positions refer to the list as it was before the call, so A and C go. Applied one after
    // the other, the 2 would hit D after A had left, and B, C would remain.
    ASSERT_TRUE(C().DeletePlaylists({0, 2}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "D"}));
    ExpectConsistent();
    EXPECT_TRUE(C().CreateUntitledPlaylist());
    EXPECT_TRUE(C().CreateUntitledPlaylist());
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "D", "Untitled Song", "Untitled Song (1)"}));
    ExpectConsistent();
}

// Adding does not link to the source preset but writes a user copy. The copy keeps the original
// pack's name beside the new one and carries the mark of a playlist preset, so the source stays
// untouched by later edits.
TEST_F(PlaylistControllerTest, AddedPresetsAreUserCopiesInTheirOwnFolders)
{
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    // The same factory preset twice and a pack name differing just in case: neither may make two
    // rows share a file.
    std::vector<PresetData> presets = {MakePreset("Piano", "Factory", true), MakePreset("Organ", "factory"),
                                       MakePreset("Piano", "Factory", true)};
    // No playlist is named here (-1). As there is one playlist, the presets must end up in
    // playlist 0.
    ASSERT_EQ(C().AddPresetsToPlaylist(presets, -1, -1), 3);
    ExpectConsistent();
    // This reference is used up before the next add, since an add may rebuild the lists it points
    // into.
    const auto& rows = C().GetPlaylist(0).presets;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0].filePath, rows[2].filePath);
    PresetData copy;
    ASSERT_TRUE(ReadPresetFile(rows[0].filePath, copy, kReadCheckFileSystem));
    EXPECT_FALSE(copy.mId.mIsFactory);
    EXPECT_EQ(copy.mId.mPackName, "User");
    EXPECT_EQ(copy.mId.mOriginalPackName, "Factory");
    EXPECT_EQ(copy.mId.mPlaylistPreset, 1);
    // The pack's folder keeps the spelling of the preset's own pack, so "factory" is not folded
    // into "Factory".
    EXPECT_NE(rows[1].filePath.find("/User/factory/Organ"), std::string::npos);
    // Inserted in front: each insert makes room first.
    AddNamed(0, {"X", "Y"}, 0);
    EXPECT_EQ(PresetNames(0), (std::vector<std::string>{"X", "Y", "Piano", "Organ", "Piano"}));
    // A position far beyond the end means append, as it does for playlists.
    AddNamed(0, {"Z"}, 500);
    EXPECT_EQ(PresetNames(0).back(), "Z");
    ExpectConsistent();
    // Copies are hidden from the browser.
    Database db(mFolder.DatabasePath());
    // Three presets from the first call, two from the second and one from the third make six
    // hidden rows.
    EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM Preset_Id WHERE hide_in_browser = 1"), 6);
}

// The limit applies to a batch as a whole, and to moves as well as to adds. A call that would pass
// 128 changes nothing, whereas a batch with one unwritable preset still brings in the others.
TEST_F(PlaylistControllerTest, APlaylistHoldsAtMost128Presets)
{
    ASSERT_TRUE(C().CreatePlaylist("Full", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("Other", -1, false));
    std::vector<PresetData> many;
    for (int i = 0; i < 120; ++i)
        many.push_back(MakePreset("P" + std::to_string(i)));
    ASSERT_EQ(C().AddPresetsToPlaylist(many, 0, -1), 120);
    // 120 + 9 = 129 is one too many. The result is 0 and not the 8 that would have fitted, so a
    // caller can't take a partial batch for a complete one.
    many.resize(9);
    EXPECT_EQ(C().AddPresetsToPlaylist(many, 0, -1), 0);
    EXPECT_EQ(C().GetPlaylist(0).presets.size(), 120u);
    // 120 + 8 = 128 is still allowed. These presets carry names already in the playlist, which
    // does not hinder them.
    many.resize(8);
    EXPECT_EQ(C().AddPresetsToPlaylist(many, 0, -1), 8);
    AddNamed(1, {"Extra"});
    // The refusal must come before anything is taken out of the source, otherwise "Extra" would be
    // lost from both playlists.
    EXPECT_FALSE(C().MovePreset(1, 0, 0, -1));
    EXPECT_EQ(C().GetPlaylist(0).presets.size(), 128u);
    EXPECT_EQ(PresetNames(1), std::vector<std::string>{"Extra"});
    ExpectConsistent();
}

// "../Three" is no usable file name, so its copy can't be written. The result counts the four that
// worked, and "Four" moves up to position 2 so that the positions stay without a gap.
TEST_F(PlaylistControllerTest, APresetWhoseFileCannotBeWrittenLeavesNoTrace)
{
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    std::vector<PresetData> presets = {MakePreset("One"), MakePreset("Two"), MakePreset("../Three"),
                                       MakePreset("Four"), MakePreset("Five")};
    EXPECT_EQ(C().AddPresetsToPlaylist(presets, 0, -1), 4);
    EXPECT_EQ(PresetNames(0), (std::vector<std::string>{"One", "Two", "Four", "Five"}));
    ExpectConsistent();
}

// One move within a list of five presets. The target counts positions in the list without the
// moved preset; -1 and values past the end mean the last place.
struct MoveCase
{
    int from;
    int to;
    std::vector<std::string> expected;
    // False when the preset would end up where it already is; the list is unchanged then.
    bool moved;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// MoveCase. Without it a failing case is shown as raw bytes.
void PrintTo(const MoveCase& move, std::ostream* out)
{
    *out << move.from << " -> " << move.to;
}

class PlaylistMoveTest : public PlaylistControllerTest, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(PlaylistMoveTest, WithinOnePlaylist)
{
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    AddNamed(0, {"A", "B", "C", "D", "E"});
    EXPECT_EQ(C().MovePreset(0, GetParam().from, 0, GetParam().to), GetParam().moved);
    EXPECT_EQ(PresetNames(0), GetParam().expected);
    ExpectConsistent();
}

// Traces for the table: 1 -> 3 takes B out, leaving A, C, D, E, and puts it at place 3, giving A,
// C, D, B, E. 3 -> 1 puts D at place 1 of A, B, C, E. 4 -> 99 is limited to place 4, where E
// already stands, so nothing moves and the result is false.
INSTANTIATE_TEST_SUITE_P(Moves, PlaylistMoveTest,
                         ::testing::Values(MoveCase{1, 3, {"A", "C", "D", "B", "E"}, true},
                                           MoveCase{3, 1, {"A", "D", "B", "C", "E"}, true},
                                           MoveCase{2, 2, {"A", "B", "C", "D", "E"}, false},
                                           MoveCase{0, -1, {"B", "C", "D", "E", "A"}, true},
                                           MoveCase{4, 99, {"A", "B", "C", "D", "E"}, false}));

// A preset's folder goes with its row, and a folder of the same name at the destination must
// neither stop the move nor be merged with it.
TEST_F(PlaylistControllerTest, MovingBetweenPlaylistsMovesTheFolder)
{
    ASSERT_TRUE(C().CreatePlaylist("One", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("Two", -1, false));
    AddNamed(0, {"A", "B", "C"});
    AddNamed(1, {"X"});
    // Copied as a string because the move changes the lists, and the old path is needed afterwards
    // to see that nothing stayed behind.
    const std::string before = C().GetPlaylist(0).presets[1].filePath;
    // A folder of the same name already waiting in the destination.
    const fs::path clash =
        PlaylistsFolder() / "Two" / fs::path(before).parent_path().parent_path().parent_path().filename();
    fs::create_directories(clash);
    ASSERT_TRUE(C().MovePreset(0, 1, 1, 0));
    // Does two things. It removes a folder no row names, which the consistency check would report,
    // and it shows that B was not moved into it, since B's file would vanish here as well.
    fs::remove_all(clash);
    EXPECT_EQ(PresetNames(0), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(PresetNames(1), (std::vector<std::string>{"B", "X"}));
    EXPECT_FALSE(fs::exists(before));
    EXPECT_NE(C().GetPlaylist(1).presets[0].filePath.find("/Two/"), std::string::npos);
    ExpectConsistent();
}

// Refusals come first and must leave rows and folders as they were; the successful rename at the
// end has to change the row, the folder and the stored path of each preset together.
TEST_F(PlaylistControllerTest, RenameMovesFolderAndPathsOrRefuses)
{
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("Other", -1, false));
    AddNamed(0, {"A", "B"});
    EXPECT_EQ(C().RenamePlaylist(0, "Live"), PlaylistRenameResult::kSameName);
    // Changing just the case of the playlist's own name is refused as used, unlike the exact same
    // name, which counts as no change.
    EXPECT_EQ(C().RenamePlaylist(0, "live"), PlaylistRenameResult::kNameUsed);
    EXPECT_EQ(C().RenamePlaylist(0, "other"), PlaylistRenameResult::kNameUsed);
    EXPECT_EQ(C().RenamePlaylist(0, "a/b"), PlaylistRenameResult::kInvalidName);
    // There is no playlist 5. The call answers with the result for "nothing to change" and not
    // with an error of its own.
    EXPECT_EQ(C().RenamePlaylist(5, "New"), PlaylistRenameResult::kSameName);
    // A stray folder of the new name is never replaced.
    fs::create_directories(PlaylistsFolder() / "Stray");
    std::ofstream(PlaylistsFolder() / "Stray" / "keep.txt") << "mine";
    EXPECT_EQ(C().RenamePlaylist(0, "Stray"), PlaylistRenameResult::kNameUsed);
    EXPECT_EQ(FileBytes(PlaylistsFolder() / "Stray" / "keep.txt"), "mine");
    // Taken away before the check below, because a folder without a row would fail it.
    fs::remove_all(PlaylistsFolder() / "Stray");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Live", "Other"}));
    ExpectConsistent();

    EXPECT_EQ(C().RenamePlaylist(0, "Stage"), PlaylistRenameResult::kRenamed);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Stage", "Other"}));
    EXPECT_FALSE(fs::exists(PlaylistsFolder() / "Live"));
    for (const PlaylistPresetRow& preset : C().GetPlaylist(0).presets)
        EXPECT_NE(preset.filePath.find("/Stage/"), std::string::npos);
    ExpectConsistent();
}

TEST_F(PlaylistControllerTest, RemovingPresetsClosesTheGapAndKeepsOtherFolders)
{
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    AddNamed(0, {"A", "B", "C"});
    // Row 2 is the second preset: row 0 is the header, row 1 is A, row 2 is B. That is why the
    // loaded path is that of presets[1].
    ASSERT_TRUE(C().SelectPreset(2, false, false));
    EXPECT_EQ(mLoaded.back(), C().GetPlaylist(0).presets[1].filePath);
    // Copies of the paths, since the removal rebuilds the list they come from.
    const std::string b = C().GetPlaylist(0).presets[1].filePath;
    const std::string c = C().GetPlaylist(0).presets[2].filePath;
    C().RemovePresetsFromPlaylists({b});
    EXPECT_EQ(PresetNames(0), (std::vector<std::string>{"A", "C"}));
    // The current preset itself was removed, so no row is current. Keeping the number 2 would
    // silently make C the current one.
    EXPECT_EQ(C().GetCurrentRow(), -1);
    ExpectConsistent();

    // A row whose path was tampered with to point elsewhere: the rows go,
    // the folder it names stays.
    const fs::path outside = mFolder.Path() / "outside" / "x" / "y";
    // The depth matters: the file lies three levels below "outside", just as a real preset lies
    // three levels below its own folder. Going up from the path alone would therefore choose
    // "outside" for deletion.
    fs::create_directories(outside);
    std::ofstream(outside / "file") << "keep";
    const std::string fake = (outside / "file").string();
    {
        Database db(mFolder.DatabasePath());
        ASSERT_EQ(db.Execute("UPDATE Preset_Id SET file_path = ? WHERE file_path = ?", {fake, c}), kSqlOk);
    }
    C().RemovePresetsFromPlaylists({fake});
    EXPECT_TRUE(fs::exists(outside / "file"));
    EXPECT_EQ(PresetNames(0), std::vector<std::string>{"A"});
}

// A path that cannot be resolved is skipped and the presets after it still
// go; deleting the playlist of the current preset leaves no other preset
// marked current.
TEST_F(PlaylistControllerTest, RemovalsLeaveTheListsTrue)
{
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("Spare", -1, false));
    AddNamed(0, {"A", "B", "D"});
    AddNamed(1, {"C"});
    const std::string a = C().GetPlaylist(0).presets[0].filePath;
    const std::string d = C().GetPlaylist(0).presets[2].filePath;
    // The path in the middle belongs to no preset. It stands between two real ones to show that
    // the loop goes on after it.
    C().RemovePresetsFromPlaylists({a, (mFolder.Path() / "nowhere").string(), d});
    EXPECT_EQ(PresetNames(0), std::vector<std::string>{"B"});
    ExpectConsistent();

    // A and D are gone, so B is now row 1, directly after the header.
    ASSERT_TRUE(C().SelectPreset(1, false, false));
    ASSERT_EQ(C().GetCurrentPreset().name, "B");
    ASSERT_TRUE(C().DeletePlaylists({0}));
    // After the deletion row 0 is the header of Spare and row 1 is C. A current row left at 1
    // would point to C, a preset nobody chose.
    EXPECT_EQ(C().GetCurrentRow(), -1);
    EXPECT_EQ(C().GetCurrentPreset().name, "");
    ExpectConsistent();
}

// Presets inserted in front of the current one, or in an earlier playlist
// than a current header, leave the same entry current.
TEST_F(PlaylistControllerTest, InsertingSeveralPresetsKeepsTheCurrentEntry)
{
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("Spare", -1, false));
    AddNamed(0, {"A", "B", "C"});
    AddNamed(1, {"S"});
    // Row 3 is C. The two inserts below move it to row 5 and then to row 8, so the current row has
    // to grow by the number of presets inserted and not by one per call.
    ASSERT_TRUE(C().SelectPreset(3, true, true));
    ASSERT_EQ(C().GetCurrentPreset().name, "C");
    AddNamed(0, {"X", "Y"}, 0);
    EXPECT_EQ(C().GetCurrentPreset().name, "C");
    // Place 4 is exactly where C stands in X, Y, A, B, C. Inserting at the current preset's own
    // place counts as in front of it.
    AddNamed(0, {"P", "Q", "R"}, 4);
    EXPECT_EQ(C().GetCurrentPreset().name, "C");
    EXPECT_EQ(PresetNames(0), (std::vector<std::string>{"X", "Y", "A", "B", "P", "Q", "R", "C"}));

    // The second playlist's header as the current row.
    const int header = C().GetHeaderRowOfPlaylist(1);
    ASSERT_TRUE(C().MarkCurrentRow(header));
    AddNamed(0, {"U", "V"}, 1);
    EXPECT_EQ(C().GetCurrentRow(), C().GetHeaderRowOfPlaylist(1));
    EXPECT_EQ(C().GetCurrentRow(), header + 2);
    ExpectConsistent();
}

TEST_F(PlaylistControllerTest, AConcertSaveKilledMidwayLeavesTheOldOrTheNewFile)
{
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    AddNamed(0, {"A", "B", "C"});
    KilledSaves::ExpectWholeFileAfterKills(C().GetConcertFilePath(), [this](int round) {
        // Changing the notes saves the concert file. Odd and even rounds write different texts, so
        // a save has new content to put in place of the old.
        C().SetPlaylistNotes(0, round % 2 == 1 ? "odd" : "even");
    });
}

// The save must refuse a link at the concert file's path. Both sides are checked: the target keeps
// its bytes, and the link is not replaced by a regular file either.
TEST_F(PlaylistControllerTest, ALinkAsTheConcertFileIsNotWrittenThrough)
{
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    const std::string concert = C().GetConcertFilePath();
    const fs::path elsewhere = mFolder.Path() / "elsewhere.xml";
    std::ofstream(elsewhere) << "keep";
    // Creating the playlist has already written a regular file here, and create_symlink fails when
    // the path exists.
    fs::remove(concert);
    fs::create_symlink(elsewhere, concert);
    C().SetPlaylistNotes(0, "changed");
    EXPECT_FALSE(C().SaveToFile());
    EXPECT_EQ(FileBytes(elsewhere), "keep");
    EXPECT_TRUE(fs::is_symlink(concert));
}

// Writes playlists out, parses the file on its own, then empties the tables and rebuilds them from
// file and folders. The names and notes contain &, quotes and angle brackets, so they survive only
// if the writer escapes them for XML.
TEST_F(PlaylistControllerTest, ConcertFileRoundTrip)
{
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("Quiet & \"soft\"", -1, false));
    AddNamed(0, {"A", "B"});
    AddNamed(1, {"C"});
    C().SetPlaylistNotes(1, "bring <the> capo");
    std::vector<PlaylistEntry> records;
    ASSERT_TRUE(PlaylistController::ParseFromFile(records, C().GetConcertFilePath())) << FileBytes(C().GetConcertFilePath());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].name, "Quiet & \"soft\"");
    EXPECT_EQ(records[1].notes, "bring <the> capo");
    ASSERT_EQ(records[0].presets.size(), 2u);
    EXPECT_EQ(fs::path(records[0].presets[1].filePath).filename(), "B");
    // Paths are stored relative to the playlist's folder: <preset folder>/User/Bank/B has four
    // parts, so going up four times leaves an empty path. An absolute path, or one starting with
    // the playlist's name, would leave something over.
    EXPECT_EQ(fs::path(records[0].presets[1].filePath).parent_path().parent_path().parent_path().parent_path(),
              fs::path());

    // The database forgets everything; the concert file brings it back.
    {
        Database db(mFolder.DatabasePath());
        ASSERT_EQ(db.Execute("DELETE FROM Preset_Playlists"), kSqlOk);
        ASSERT_EQ(db.Execute("DELETE FROM Playlists"), kSqlOk);
        ASSERT_EQ(db.Execute("DELETE FROM Preset_Id"), kSqlOk);
    }
    // A new controller has none of the old one's lists in memory, so what it shows afterwards
    // comes from the concert file.
    mController = MakeController();
    C().InitFromFile();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Live", "Quiet & \"soft\""}));
    EXPECT_EQ(PresetNames(0), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(C().GetPlaylist(1).notes, "bring <the> capo");
    ExpectConsistent();
}

// One concert file and what parsing must make of it. A failed parse and a backup are separate
// results, because a file can be refused without being backed up.
struct ConcertCase
{
    // Also becomes part of the test's name, so it must be unique in the table and consist of
    // letters and digits.
    const char* label;
    const char* xml;
    bool parsed;
    bool backedUp;
    std::vector<std::string> presetNames;
};

void PrintTo(const ConcertCase& concert, std::ostream* out)
{
    *out << concert.label;
}

class ConcertParseTest : public ::testing::TestWithParam<ConcertCase>
{
};

TEST_P(ConcertParseTest, ReadsOrBacksUp)
{
    ScopedFolder folder("concert");
    const fs::path file = folder.Path() / kConcertFileName;
    std::ofstream(file) << GetParam().xml;
    std::vector<PlaylistEntry> records;
    EXPECT_EQ(PlaylistController::ParseFromFile(records, file.string()), GetParam().parsed);
    size_t backups = 0;
    // The comparison adds 1 for a backup and 0 for another file, the concert file itself included.
    for (const auto& item : fs::directory_iterator(folder.Path()))
        backups += item.path().filename().string().find(".bck_") != std::string::npos;
    EXPECT_EQ(backups, GetParam().backedUp ? 1u : 0u);
    std::vector<std::string> names;
    for (const PlaylistEntry& record : records)
        for (const PlaylistPresetRow& preset : record.presets)
            names.push_back(preset.name);
    // After a failed parse the content of the records is left open and not compared.
    if (GetParam().parsed)
    {
        EXPECT_EQ(names, GetParam().presetNames);
    }
}

// In DefaultNames a preset without a name takes the last part of its path, so
// "abc/User/Bank/Piano" becomes "Piano", while a given name wins over the path: "Own", not "y". A
// missing name or path makes the whole file fail and be backed up. WrongRoot is well-formed XML
// but no concert, and it fails without a backup.
INSTANTIATE_TEST_SUITE_P(
    Files, ConcertParseTest,
    ::testing::Values(
        ConcertCase{"Empty", "<?xml version=\"1.0\"?><rootnode/>", true, false, {}},
        ConcertCase{"DefaultNames",
                    "<rootnode><playlist name=\"L\"><preset path=\"abc/User/Bank/Piano\"/><preset path=\"Organ\"/>"
                    "<preset name=\"Own\" path=\"x/y\"/></playlist></rootnode>",
                    true,
                    false,
                    {"Piano", "Organ", "Own"}},
        ConcertCase{"MissingName", "<rootnode><playlist notes=\"n\"/></rootnode>", false, true, {}},
        ConcertCase{"MissingPath", "<rootnode><playlist name=\"L\"><preset name=\"p\"/></playlist></rootnode>",
                    false, true, {}},
        ConcertCase{"WrongRoot", "<concert><playlist name=\"L\"/></concert>", false, false, {}},
        ConcertCase{"Malformed", "<rootnode><playlist name=\"L\">", false, true, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PlaylistFilesTest, BackupsOfOneSecondAreAllKept)
{
    ScopedFolder folder("backup");
    const fs::path file = folder.Path() / kConcertFileName;
    for (const char* content : {"one", "two", "three"})
    {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the backup is made.
        std::ofstream(file) << content;
        BackupFile(file.string());
    }
    // Compares contents and not names, since the names depend on the clock. If one backup replaced
    // another, a text would be missing from the set.
    std::set<std::string> contents;
    for (const auto& item : fs::directory_iterator(folder.Path()))
        if (item.path() != file)
            contents.insert(FileBytes(item.path()));
    // Three different seconds or one: every backup is kept either way.
    EXPECT_EQ(contents, (std::set<std::string>{"one", "two", "three"}));
}

// The "%" is replaced by one hexadecimal digit and the other letters stay. With 16 equally likely
// digits, the chance that 400 draws miss one of them is about 1 in 10 billion, so expecting all 16
// does not make the test flaky.
TEST(PlaylistFilesTest, RandomNamesKeepTheirLetters)
{
    std::set<std::string> seen;
    for (int i = 0; i < 400; ++i)
    {
        const std::string name = RandomizeNameTemplate("a%b");
        ASSERT_EQ(name.size(), 3u);
        EXPECT_EQ(name.front(), 'a');
        EXPECT_EQ(name.back(), 'b');
        EXPECT_NE(std::string("0123456789abcdef").find(name[1]), std::string::npos);
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 16u);
}

TEST_F(PlaylistControllerTest, ConcertPathsLeavingTheirPlaylistAreSkipped)
{
    // From User/Playlist/Live the three ".." lead through Playlist and User to the test's folder,
    // where "elsewhere" lies. The path thus leads to a preset that really exists, and its place is
    // the reason for skipping it.
    fs::create_directories(PlaylistsFolder() / "Live");
    const std::string outside = TestSupport::WritePreset(mFolder.Path() / "elsewhere", MakeId("Out", "B", false, "", "", ""));
    std::ofstream(C().GetConcertFilePath())
        << "<rootnode><playlist name=\"Live\"><preset path=\"../../../elsewhere/Solvane X3/User/B/Out.preset\"/>"
           "</playlist></rootnode>";
    C().InitFromFile();
    EXPECT_EQ(Names(), std::vector<std::string>{"Live"});
    // The bad preset is dropped on its own: its playlist still comes in, just empty.
    EXPECT_TRUE(C().GetPlaylist(0).presets.empty());
    EXPECT_TRUE(fs::exists(outside));
    ExpectConsistent();
}

// Follows one playlist through export, deletion and import with a manager that knows samples. One
// preset uses a sample and one doesn't, so both paths are taken, and the repeated import shows
// that names stay unique and that the claim on the playlists is given back.
TEST_F(PlaylistControllerTest, ExportDeleteImportBringsPlaylistsBackWithSamples)
{
    const fs::path samples = mFolder.Path() / "Samples";
    fs::create_directories(samples / "User");
    // The length is given because the text contains a zero byte. Without it the string would end
    // after "RIFF", and a sample cut at a zero would go unnoticed.
    std::ofstream(samples / "User" / "kick.wav", std::ios::binary) << std::string("RIFF\0kick", 9);
    SampleManager manager(samples);
    mController = MakeController(&manager);
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    PresetData withSample = MakePreset("Drums");
    withSample.mStringValues["Sample"] = "kick.wav";
    ASSERT_EQ(C().AddPresetsToPlaylist({MakePreset("Piano"), withSample}, 0, -1), 2);
    const fs::path archive = mFolder.Path() / ("Live" + std::string(kPlaylistArchiveExtension));
    ASSERT_TRUE(C().ExportPlaylists({0}, archive.string()));
    // The playlist's own folder is left as it was.
    for (const auto& item : fs::recursive_directory_iterator(PlaylistsFolder()))
        EXPECT_EQ(item.path().string().find(kSampleExportSuffix), std::string::npos);

    ASSERT_TRUE(C().DeletePlaylists({0}));
    EXPECT_TRUE(C().GetPlaylists().empty());
    // Removed so that finding it again below shows that it came out of the archive.
    fs::remove(samples / "User" / "kick.wav");
    ExpectConsistent();

    // The same number that ExpectConsistent() uses as instrument_id when it looks for the rows.
    const std::vector<std::string> keys{"6"};
    ASSERT_TRUE(ImportPlaylist(C(), archive.string(), keys));
    EXPECT_EQ(Names(), std::vector<std::string>{"Live"});
    EXPECT_EQ(PresetNames(0), (std::vector<std::string>{"Piano", "Drums"}));
    EXPECT_EQ(FileBytes(samples / "User" / "kick.wav"), std::string("RIFF\0kick", 9));
    ExpectConsistent();
    // Not while another import holds the playlists.
    ASSERT_TRUE(C().ClaimImport());
    EXPECT_FALSE(ImportPlaylist(C(), archive.string(), keys));
    C().ReleaseImport();
    // A second import sits beside the first under a unique name.
    ASSERT_TRUE(ImportPlaylist(C(), archive.string(), keys));
    // A finished import gives up its own claim, so the following one can start.
    EXPECT_FALSE(C().IsImportRunning());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Live", "Live (1)"}));
    ExpectConsistent();
}

// A preset using more sample files than an archive's list may hold stops
// the export with that reason: no archive its own import refuses is written.
TEST_F(PlaylistControllerTest, AnExportOfAPresetWithTooManySamplesIsRefusedWithItsReason)
{
    // Lists one file more than allowed: i runs from 0 to kMaxFileListEntries inclusive, which
    // gives 4097 entries for a limit of 4096. They share one real file on disk under different
    // archive names, so the number is what stops the export and not a missing file.
    struct ManySamples : SampleManager
    {
        using SampleManager::SampleManager;
        void ExportPresetSamples(PresetData&, std::vector<FileToExport>& files, int32_t) override
        {
            for (uint64_t i = 0; i <= kMaxFileListEntries; ++i)
                files.push_back({(mSamples / "User" / "kick.wav").string(), "User/k" + std::to_string(i) + ".wav", {}});
        }
    };
    const fs::path samples = mFolder.Path() / "Samples";
    fs::create_directories(samples / "User");
    std::ofstream(samples / "User" / "kick.wav", std::ios::binary) << "RIFF";
    ManySamples manager(samples);
    mController = MakeController(&manager);
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    ASSERT_EQ(C().AddPresetsToPlaylist({MakePreset("Drums")}, 0, -1), 1);
    const fs::path archive = mFolder.Path() / ("Live" + std::string(kPlaylistArchiveExtension));
    std::string reason;
    EXPECT_FALSE(C().ExportPlaylists({0}, archive.string(), &reason));
    // The text names the preset and both numbers, so it changes along with kMaxFileListEntries.
    EXPECT_EQ(reason, "The samples of preset Drums cannot be exported: it uses 4097 files, more than the 4096 an "
                      "archive may hold");
    EXPECT_FALSE(fs::exists(archive));
}

// Builds an archive by hand, since the exporter would not write such entries. It mixes valid
// content with paths that point outside, and the valid part still has to arrive.
TEST_F(PlaylistControllerTest, ArchiveEntriesAndSamplesStayInsideTheirFolders)
{
    const fs::path samples = mFolder.Path() / "Samples";
    fs::create_directories(samples / "User");
    SampleManager manager(samples);
    mController = MakeController(&manager);

    // A preset file, a sample list that points out of the samples folder,
    // and an entry that points out of the archive's folder.
    PresetData preset = MakePreset("Piano");
    // In the archive the entry starts with the playlist's name, while the concert file gives the
    // same path without it, relative to the playlist.
    const std::string presetEntry = "Live/0123456789/User/Bank/Piano";
    const std::string concert = "<rootnode><playlist name=\"Live\"><preset name=\"Piano\" path=\"0123456789/User/"
                                "Bank/Piano\" samples=\"1\"/></playlist></rootnode>";
    // The second path begins inside "User" but leaves it again: from Samples/User the two ".."
    // lead to the test's folder. A check of the first part alone would let it through.
    const std::string list = WriteFileListToString({{"../escape.wav", "x"}, {"User/../../escape2.wav", "y"},
                                                     {"User/ok.wav", "z"}});
    Quarvin::ZipFile zip;
    const auto add = [&zip](const std::string& name, const std::string& bytes) {
        std::istringstream in(bytes);
        ASSERT_TRUE(zip.AddFile(name, in));
    };
    add(kConcertFileName, concert);
    add(presetEntry, WritePresetDataToString(preset));
    // The sample list is stored beside its preset, under the same name with the suffix added. That
    // is how the importer finds the list for a preset.
    add(presetEntry + kSampleExportSuffix, list);
    add("../../evil.txt", "evil");
    const fs::path archive = mFolder.Path() / "bad.tqplaylist";
    {
        // The block closes the stream, so the archive is complete on disk before the import opens
        // it.
        std::ofstream out(archive, std::ios::binary);
        zip.Write(out);
    }
    // The preset comes in; what would leave its folder does not, and the
    // import says so.
    std::vector<std::string> refusals;
    // False here does not mean that nothing was imported. The playlist, its preset and the valid
    // sample are in place; the result and the refusals tell that something was left out.
    EXPECT_FALSE(ImportPlaylist(C(), archive.string(), {"6"}, &refusals));
    EXPECT_EQ(refusals, (std::vector<std::string>{
                            "Skipped additional file outside the samples folder: ../escape.wav",
                            "Skipped additional file outside the samples folder: User/../../escape2.wav"}));
    EXPECT_EQ(PresetNames(0), std::vector<std::string>{"Piano"});
    EXPECT_EQ(FileBytes(samples / "User" / "ok.wav"), "z");
    EXPECT_FALSE(fs::exists(samples / "escape.wav"));
    EXPECT_FALSE(fs::exists(mFolder.Path() / "escape2.wav"));
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "evil.txt"));
    ExpectConsistent();
}

// Preferences kept in memory, as the legacy import reads and writes them;
// read as floats where the reader can, as the plug-in's manager stores them.
class PreferenceManager : public IPresetManager, public IFloatPreferences
{
public:
    // When the name is absent, value is left as it was and the result is false, so a caller can
    // tell "absent" from a stored 0.
    bool GetPreferenceFloat(const std::string& name, float& value) override
    {
        const auto found = mValues.find(name);
        if (found == mValues.end())
            return false;
        value = found->second;
        return true;
    }
    // Cuts off the fraction: a stored 1.5 reads as 1. Code that has to tell 1.5 from 1 must use
    // the float reader.
    bool GetPreferenceInt(const std::string& name, int32_t& value) override
    {
        const auto found = mValues.find(name);
        if (found == mValues.end())
            return false;
        value = static_cast<int32_t>(found->second);
        return true;
    }
    void SetPreferenceValue(const std::string& name, bool, float value) override { mValues[name] = value; }
    std::map<std::string, float> mValues;
};

// The import replaces the lists, so "Before" is no longer shown though its folder stays. The item
// leading out of the presets folder is dropped and B moves up from idx 2 to position 1. Afterwards
// the file is deleted and a preference is set.
TEST_F(PlaylistControllerTest, TheOldestPlaylistFileIsImportedOnce)
{
    PreferenceManager manager;
    mController = MakeController(&manager);
    ASSERT_TRUE(C().CreatePlaylist("Before", -1, false));
    const fs::path presets = mFolder.Path() / "presets";
    TestSupport::WritePreset(presets, MakeId("A", "Bank", false, "Pad", "", ""), 0.5f, "A");
    TestSupport::WritePreset(presets, MakeId("B", "Bank", false, "Pad", "", ""), 0.5f, "B");
    const fs::path user = mFolder.Path() / "user";
    fs::create_directories(user / "User");
    const fs::path file = user / "User" / kLegacyPlaylistFileName;
    std::ofstream(file) << "<rootnode><playlist idx=\"0\" name=\"Old\">"
                           "<item idx=\"0\" path=\"/Solvane X3/User/Bank/A\"/>"
                           "<item idx=\"1\" path=\"/../../user/User/plugin.playlist.xml\"/>"
                           "<item idx=\"2\" path=\"/Solvane X3/User/Bank/B\"/></playlist>"
                           "<playlist idx=\"1\" name=\"Empty\"/></rootnode>";
    C().ImportPlaylistLegacy(user.string(), presets.string());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Old", "Empty"}));
    EXPECT_EQ(PresetNames(0), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(manager.mValues.count(kLegacyPlaylistPreference), 1u);
    // Clearing before the import touches no file.
    EXPECT_TRUE(fs::is_directory(PlaylistsFolder() / "Before"));
    ExpectConsistent({"Before"});
    // Once only: a file that comes back is left alone.
    std::ofstream(file) << "<rootnode><playlist idx=\"0\" name=\"Again\"/></rootnode>";
    // The preference written by the first run is what stops this one. The file's absence can't be
    // the sign, as it has just been put back.
    C().ImportPlaylistLegacy(user.string(), presets.string());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Old", "Empty"}));
    EXPECT_TRUE(fs::exists(file));
}

// An idx past the int range is read whole (no wrap to a small place): the
// playlist goes last.
TEST_F(PlaylistControllerTest, AnOldPlaylistIndexBeyondTheIntRangeGoesLast)
{
    // Here the old file lies directly in the user folder, while the test above puts it in "User"
    // below. The import looks in both places.
    PreferenceManager manager;
    mController = MakeController(&manager);
    const fs::path user = mFolder.Path() / "user";
    fs::create_directories(user);
    // 4294967296 is 2 to the power of 32. Cut down to 32 bits it becomes 0 and would compete with
    // A for the first place.
    std::ofstream(user / kLegacyPlaylistFileName) << "<rootnode><playlist idx=\"0\" name=\"A\"/>"
                                                     "<playlist idx=\"1\" name=\"B\"/>"
                                                     "<playlist idx=\"4294967296\" name=\"Late\"/></rootnode>";
    C().ImportPlaylistLegacy(user.string(), (mFolder.Path() / "presets").string());
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "Late"}));
}

// In single-playlist mode a concert of several playlists reads back as one:
// the presets of the others follow the first playlist's in order, with their
// folders, and the emptied playlists go. A full first playlist stops the
// folding instead of trying the same move for ever; one that fills up on
// the way leaves the rest where it was, numbered from 0.
struct FoldCase
{
    const char* label;
    int firstCount;                       // presets in the first playlist
    std::vector<std::string> expectNames; // playlists left
    // Together with the names this tells the three outcomes apart: folded completely, not begun,
    // or stopped on the way.
    size_t expectFirst;                   // presets then in the first
};

class PlaylistFoldTest : public PlaylistControllerTest, public ::testing::WithParamInterface<FoldCase>
{
};

TEST_P(PlaylistFoldTest, ReadingTheConcertBackKeepsOnePlaylist)
{
    const FoldCase& c = GetParam();
    ASSERT_TRUE(C().CreatePlaylist("First", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("Second", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("Empty", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("Third", -1, false));
    std::vector<PresetData> first;
    for (int i = 0; i < c.firstCount; ++i)
        first.push_back(MakePreset("F" + std::to_string(i)));
    ASSERT_EQ(C().AddPresetsToPlaylist(first, 0, -1), c.firstCount);
    AddNamed(1, {"S0", "S1"});
    AddNamed(3, {"T0"});

    // The mode is still off, so reading the file back must keep the four playlists. The folding
    // below is thus due to the mode and not to reading as such.
    C().InitFromFile();
    EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Second", "Empty", "Third"})) << "not folded by default";

    C().SetSinglePlaylistMode(true);
    C().InitFromFile();
    EXPECT_EQ(Names(), c.expectNames);
    ASSERT_EQ(C().GetPlaylist(0).presets.size(), c.expectFirst);
    // Once folded, the presets of the later playlists stand at the end in playlist order. The
    // first playlist then has at least these three, so stepping back three from the end is valid.
    if (c.expectNames.size() == 1)
    {
        const std::vector<std::string> names = PresetNames(0);
        EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
                  (std::vector<std::string>{"S0", "S1", "T0"}));
    }
    ExpectConsistent();
    // The concert file now says the same.
    std::vector<PlaylistEntry> records;
    // Folding changes the lists, so the file has to be written again. Otherwise the next start
    // would read the old playlists, whose presets have moved.
    ASSERT_TRUE(PlaylistController::ParseFromFile(records, C().GetConcertFilePath()));
    EXPECT_EQ(records.size(), c.expectNames.size());
}

// Folds: 1 + 2 + 1 = 4 presets in one playlist. FullFirst: at 128 nothing can move. FillsUpFirst:
// S0 makes 127 into 128, then S1 finds no room and stays in Second at position 0. The folding
// stops there, so "Empty" remains as well.
INSTANTIATE_TEST_SUITE_P(Concerts, PlaylistFoldTest,
                         ::testing::Values(FoldCase{"Folds", 1, {"First"}, 4},
                                           FoldCase{"FullFirst", 128, {"First", "Second", "Empty", "Third"}, 128},
                                           FoldCase{"FillsUpFirst", 127, {"First", "Second", "Empty", "Third"}, 128}),
                         [](const ::testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.label); });

// Reading a concert file back (a project load, the start-up) rebuilds the
// rows only: folders and presets the file leaves out stay on disk.
struct ClearCase
{
    const char* label;
    bool keepSetAndA; // the concert names "Set" with its first preset, or nothing
};

class PlaylistClearTest : public PlaylistControllerTest, public ::testing::WithParamInterface<ClearCase>
{
protected:
    // Full paths of the files below the playlists folder. The concert file is left out because the
    // test overwrites it between the two snapshots.
    std::set<std::string> Files()
    {
        std::set<std::string> files;
        for (const auto& item : fs::recursive_directory_iterator(PlaylistsFolder()))
            if (item.is_regular_file() && item.path().filename() != kConcertFileName)
                files.insert(item.path().string());
        return files;
    }
};

TEST_P(PlaylistClearTest, ReadingAConcertBackRemovesNoFile)
{
    ASSERT_TRUE(C().CreatePlaylist("Set", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("Spare", -1, false));
    AddNamed(0, {"A", "B"});
    AddNamed(1, {"C"});
    const std::string a = C().GetPlaylist(0).presets[0].filePath;
    const std::set<std::string> before = Files();
    // One file for each of the three presets. This guards the comparison below, which would also
    // hold for two empty sets.
    ASSERT_EQ(before.size(), 3u);

    // The concert file stores paths relative to the playlist's folder, so the hand-written one has
    // to do the same.
    const std::string relative = fs::path(a).lexically_relative(PlaylistsFolder() / "Set").string();
    // Written past the controller, whose lists still hold both playlists. InitFromFile must drop
    // what the file does not name.
    std::ofstream(C().GetConcertFilePath())
        << (GetParam().keepSetAndA ? R"(<rootnode><playlist name="Set"><preset path=")" + relative +
                                         R"("/></playlist></rootnode>)"
                                   : std::string("<rootnode/>"));
    C().InitFromFile();

    EXPECT_EQ(Files(), before);
    if (GetParam().keepSetAndA)
    {
        EXPECT_EQ(Names(), std::vector<std::string>{"Set"});
        EXPECT_EQ(PresetNames(0), std::vector<std::string>{"A"});
        EXPECT_EQ(C().GetPlaylist(0).presets[0].filePath, a);
    }
    else
    {
        EXPECT_TRUE(Names().empty());
    }
    Database db(mFolder.DatabasePath());
    EXPECT_EQ(db.QueryString("SELECT COUNT(*) FROM Playlists"), std::string(GetParam().keepSetAndA ? "1" : "0"));
    // The rows of the presets left out are gone as well, though their files stay: one row remains
    // of three, or none.
    EXPECT_EQ(db.QueryString("SELECT COUNT(*) FROM Preset_Id"), std::string(GetParam().keepSetAndA ? "1" : "0"));
}

INSTANTIATE_TEST_SUITE_P(Concerts, PlaylistClearTest,
                         ::testing::Values(ClearCase{"OnePlaylistOfTwo", true}, ClearCase{"Empty", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Notes each call as text in the order it arrives, so a test can check the order and the number of
// calls in one comparison.
class PlaylistControllerRecordingView : public PlaylistController::IView
{
public:
    void OnPlaylistsChanged() override { mEvents.push_back("changed"); }
    void OnCurrentPresetChanged(int row) override { mEvents.push_back("current " + std::to_string(row)); }
    void AutoScrollToIndex(int row) override { mEvents.push_back("scroll " + std::to_string(row)); }
    void HighlightRow(int row) override { mEvents.push_back("highlight " + std::to_string(row)); }
    std::vector<std::string> mEvents;
};

TEST_F(PlaylistControllerTest, ViewsFollowTheCurrentPresetThroughReloads)
{
    PlaylistControllerRecordingView view;
    C().AddView(&view);
    // Added a second time on purpose. The events below appear once each, so a view is registered
    // once however often it is added.
    C().AddView(&view);
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    AddNamed(0, {"A", "B"});
    view.mEvents.clear();
    ASSERT_TRUE(C().SelectPreset(2, false, false));
    EXPECT_EQ(view.mEvents, (std::vector<std::string>{"scroll 2", "current 2"}));
    // Row 0 is the header and row 3 lies past the last preset. Neither can be selected.
    EXPECT_FALSE(C().SelectPreset(0, false, false));
    EXPECT_FALSE(C().SelectPreset(3, false, false));
    // A preset inserted above moves the current row with its preset.
    AddNamed(0, {"Z"}, 0);
    EXPECT_EQ(C().GetCurrentRow(), 3);
    EXPECT_EQ(C().GetCurrentPreset().name, "B");
    // Still the one load from SelectPreset: moving the current row along with its preset does not
    // load it again.
    EXPECT_EQ(mLoaded.size(), 1u);
    // One removal undoes both AddView calls. It must happen before the test ends, since the view
    // is a local object and is destroyed before the controller.
    C().RemoveView(&view);
    view.mEvents.clear();
    C().LoadPlaylists();
    EXPECT_TRUE(view.mEvents.empty());
}

TEST_F(PlaylistControllerTest, RenamedPresetLeavesOneFile)
{
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    AddNamed(0, {"A", "B"});
    const std::string old = C().GetPlaylist(0).presets[0].filePath;
    EXPECT_FALSE(C().RenamePreset(0, 0, "B/../x"));
    EXPECT_FALSE(C().RenamePreset(0, 2, "x"));
    ASSERT_TRUE(C().RenamePreset(0, 0, "Alpha"));
    // Renaming finishes in a task of its own, so the old file may still exist when RenamePreset
    // returns. Files are checked after this wait.
    C().WaitForRenameTask();
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(PresetNames(0), (std::vector<std::string>{"Alpha", "B"}));
    ExpectConsistent();

    // Only the stored name differs from the file's: the file is the new one
    // and must survive the clean-up of the old name.
    const std::string b = C().GetPlaylist(0).presets[1].filePath;
    {
        Database db(mFolder.DatabasePath());
        // Changes the stored name and leaves the file as "B". Renaming to "B" then leads to the
        // path the preset already has, and deleting the old file afterwards would delete the new
        // one.
        ASSERT_EQ(db.Execute("UPDATE Preset_Id SET name = 'Old' WHERE file_path = ?", {b}), kSqlOk);
    }
    // Makes the controller read the changed name. With "B" still in its list the rename would have
    // nothing to change.
    C().LoadPlaylists();
    ASSERT_TRUE(C().RenamePreset(0, 1, "B"));
    C().WaitForRenameTask();
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(PresetNames(0), (std::vector<std::string>{"Alpha", "B"}));
    ExpectConsistent();
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib
{
namespace
{

// Program changes count entries from the current playlist on, stepping over
// the headers of the following playlists.
struct EntryCase
{
    // A row and not an entry number. The counting starts at the playlist this row belongs to, or
    // at the first playlist when there is none.
    int mCurrentRow; // before the change; -1 none
    int mEntry;
    bool mSelected;
    int mRow; // current row after
};

class PlaylistEntryTest : public PlaylistControllerTest, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(PlaylistEntryTest, SelectEntryInPlaylist)
{
    // Rows: 0 Intro, 1 A, 2 B, 3 Verse, 4 C, 5 Empty
    ASSERT_TRUE(C().CreatePlaylist("Intro", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("Verse", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("Empty", -1, false));
    AddNamed(0, {"A", "B"});
    AddNamed(1, {"C"});
    if (GetParam().mCurrentRow >= 0)
        ASSERT_TRUE(C().MarkCurrentRow(GetParam().mCurrentRow));
    // Drops what the preparation may have loaded, so the count below belongs to the selection
    // alone.
    mLoaded.clear();
    EXPECT_EQ(C().SelectEntryInPlaylist(GetParam().mEntry), GetParam().mSelected);
    EXPECT_EQ(C().GetCurrentRow(), GetParam().mRow);
    // The entry already playing is not read again: its unsaved edits stay.
    const bool load = GetParam().mSelected && GetParam().mRow != GetParam().mCurrentRow;
    EXPECT_EQ(mLoaded.size(), load ? 1u : 0u) << "a chosen entry is loaded unless it already plays";
}

// From no current row the entries 0, 1, 2 are rows 1, 2, 4, because row 3 is the header of Verse;
// entry 3 does not exist. From row 4 the counting starts in Verse: entry 0 is row 4 itself, and
// entry 1 fails because Empty has no presets. From row 2 the counting still starts at Intro, so
// entry 2 is row 4.
INSTANTIATE_TEST_SUITE_P(Entries, PlaylistEntryTest,
                         ::testing::Values(EntryCase{-1, 0, true, 1}, EntryCase{-1, 1, true, 2},
                                           EntryCase{-1, 2, true, 4}, EntryCase{-1, 3, false, -1},
                                           EntryCase{-1, -1, false, -1}, EntryCase{4, 0, true, 4},
                                           EntryCase{4, 1, false, 4}, EntryCase{2, 2, true, 4}));

TEST_F(PlaylistControllerTest, NextAndPreviousEntriesStepOverHeadersAndTellTheViews)
{
    ASSERT_TRUE(C().CreatePlaylist("Intro", -1, false));
    ASSERT_TRUE(C().CreatePlaylist("Verse", -1, false));
    AddNamed(0, {"A"});
    AddNamed(1, {"B"});
    PlaylistControllerRecordingView view;
    C().AddView(&view);
    // With nothing current the first step goes to the first preset. The rows are 0 Intro, 1 A, 2
    // Verse, 3 B.
    ASSERT_TRUE(C().SelectNextEntry());
    EXPECT_EQ(C().GetCurrentRow(), 1);
    ASSERT_TRUE(C().SelectNextEntry());
    EXPECT_EQ(C().GetCurrentRow(), 3) << "over the header of Verse";
    EXPECT_FALSE(C().SelectNextEntry()) << "the last entry stays";
    ASSERT_TRUE(C().SelectPreviousEntry());
    EXPECT_EQ(C().GetCurrentRow(), 1);
    EXPECT_FALSE(C().SelectPreviousEntry());
    // Three successful steps give three pairs of events, and the two refused ones give none.
    // Stepping reports the current row before it scrolls, the reverse of SelectPreset.
    EXPECT_EQ(view.mEvents, (std::vector<std::string>{"current 1", "scroll 1", "current 3", "scroll 3", "current 1",
                                                      "scroll 1"}));
    EXPECT_TRUE(mLoaded.empty()) << "stepping shows the entry; loading is the caller's";
    C().RemoveView(&view);
}

// An empty list at the start may mean that the file was not read yet, and writing it would wipe
// the user's concert. After a read or a write an empty list is a real state and has to be saved.
TEST_F(PlaylistControllerTest, AnEmptyListIsWrittenOnlyOnceTheConcertFileWasReadOrWritten)
{
    const std::string path = C().GetConcertFilePath();
    std::error_code ignored;
    // The form with an error code does not throw, whether or not the file is there.
    fs::remove(path, ignored);
    EXPECT_FALSE(C().SaveToFile()) << "nothing read or written yet, nothing to write";
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
    ASSERT_TRUE(fs::exists(path));
    ASSERT_TRUE(C().DeleteAllPlaylists());
    EXPECT_TRUE(C().SaveToFile());
    // Starts with one entry, so the empty result shows that parsing cleared the list and not
    // merely that it added nothing.
    std::vector<PlaylistEntry> records{PlaylistEntry{}};
    ASSERT_TRUE(PlaylistController::ParseFromFile(records, path)) << FileBytes(path);
    EXPECT_TRUE(records.empty()) << "the emptied list replaced the file";
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib
{
namespace
{

// Selecting another playlist preset first saves the current one when it was
// changed, unless the preference (absent, or 1) or the caller says not to.
struct AutosaveCase
{
    const char* mName;
    // Values below zero tell the test not to store the preference at all, so -1 itself is not
    // tried as a value.
    float mPreference; // -1: absent
    bool mModified;
    int mPlaylistPreset;
    // Passed as the second argument of SelectPreset, where true leaves out the save.
    bool mSkip;
    bool mSaved;
};

class PlaylistAutosaveTest : public PlaylistControllerTest, public ::testing::WithParamInterface<AutosaveCase>
{
protected:
    // Leaves A current with no save noted: the first selection is made with the save skipped.
    // Preferences and the modified state live in mManager, so they can be set before or after this
    // call.
    void UseSavingController()
    {
        PlaylistController::Services services;
        services.mPresetManager = &mManager;
        services.mLoadPreset = [](const std::string&) { return true; };
        services.mSaveCurrentPreset = [this] {
            // Notes the name that is current while the save runs. "A" thus shows that the save
            // came before the step to the next preset; after it, the name would be "B".
            mSaved.push_back(C().GetCurrentPreset().name);
            return true;
        };
        mController = std::make_unique<PlaylistController>(mFolder.DatabasePath(), PlaylistsFolder().string(),
                                                           services);
        ASSERT_TRUE(C().CreatePlaylist("Live", -1, false));
        AddNamed(0, {"A", "B"});
        ASSERT_TRUE(C().SelectPreset(1, true, false));
    }
    // Sets the two conditions the controller looks at: whether there are changes, and whether the
    // loaded preset is a playlist copy. A change to another kind of preset must not be saved by
    // the playlist.
    void Modify(bool modified, int playlistPreset)
    {
        mManager.GetState().mModified = modified;
        mManager.GetState().mPresetData.mId.mPlaylistPreset = playlistPreset;
    }
    PreferenceManager mManager;
    std::vector<std::string> mSaved;
};

TEST_P(PlaylistAutosaveTest, AChangedPresetIsSavedBeforeTheNextOneLoads)
{
    const AutosaveCase& c = GetParam();
    // Written as a negation for the not-a-number case: comparing it with 0 is false, so it is
    // stored. With ">= 0" it would be left out and the case would test an absent preference.
    if (!(c.mPreference < 0))
        mManager.mValues[PlaylistController::kBypassAutosavePreference] = c.mPreference;
    UseSavingController();
    Modify(c.mModified, c.mPlaylistPreset);
    ASSERT_TRUE(C().SelectPreset(2, c.mSkip, false));
    EXPECT_EQ(mSaved, c.mSaved ? std::vector<std::string>{"A"} : std::vector<std::string>{});
    EXPECT_EQ(C().GetCurrentRow(), 2);
}

// 1.5 has to save, so the preference must be read as a float; read as an integer it would become 1
// and bypass the save. A value that is not a number acts like an absent one, and nothing is saved.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistAutosaveTest,
    ::testing::Values(AutosaveCase{"Saved", 0, true, 1, false, true},
                      AutosaveCase{"PreferenceAbsent", -1, true, 1, false, false},
                      AutosaveCase{"Bypassed", 1, true, 1, false, false},
                      // Stored as floats: neither is the bypassing 1.
                      AutosaveCase{"OneAndAHalf", 1.5f, true, 1, false, true},
                      AutosaveCase{"NotANumber", std::nanf(""), true, 1, false, false},
                      AutosaveCase{"Unchanged", 0, false, 1, false, false},
                      AutosaveCase{"NotAPlaylistPreset", 0, true, 0, false, false},
                      AutosaveCase{"CallerSkips", 0, true, 1, true, false}),
    [](const ::testing::TestParamInfo<AutosaveCase>& info) { return std::string(info.param.mName); });

// Renaming works on the file, so unsaved changes of the current preset are saved first. The
// preference is absent here, which stops the save on selection but not the one on renaming. The
// name noted is "A", so the save ran before the new name was in place.
TEST_F(PlaylistAutosaveTest, RenamingTheChangedCurrentPresetSavesItFirst)
{
    UseSavingController();
    Modify(true, 1);
    // Another row: nothing to save.
    ASSERT_TRUE(C().RenamePreset(0, 1, "Beta"));
    C().WaitForRenameTask();
    EXPECT_TRUE(mSaved.empty());
    ASSERT_TRUE(C().RenamePreset(0, 0, "Alpha"));
    C().WaitForRenameTask();
    EXPECT_EQ(mSaved, std::vector<std::string>{"A"});
    EXPECT_EQ(PresetNames(0), (std::vector<std::string>{"Alpha", "Beta"}));
    ExpectConsistent();
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib
