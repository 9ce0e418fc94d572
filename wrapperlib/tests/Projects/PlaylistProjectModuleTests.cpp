// The playlists carried by a project, on a real playlist database and folder.

#include "Projects/PlaylistProjectModule.h"

#include "Preset/IPresetManager.h"
#include "Preset/PresetArchive.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetSchema.h"

#include "ProjectFixture.h"

#include <algorithm>
#include <map>

namespace Quarvin::JuceQuarvinLib::ProjectTesting
{
namespace
{

// Preferences kept in memory, as the preferences file would.
class PreferenceStore : public IPresetManager
{
public:
    // A name that was not stored returns false and leaves value untouched, so the caller's default
    // survives.
    bool GetPreferenceInt(const std::string& name, int32_t& value) override
    {
        const auto found = mValues.find(name);
        if (found == mValues.end())
            return false;
        value = static_cast<int32_t>(found->second);
        return true;
    }
    void SetPreferenceValue(const std::string& name, bool, float value) override { mValues[name] = value; }
    // Values are kept as float, as the setter receives them, and reading one as an integer cuts
    // off the fraction: 2.7 would come back as 2.
    std::map<std::string, float> mValues;
};

// Wires a real playlist controller and a real project controller together through the module under
// test. The playlists live in a database and a folder below mFolder, the projects in a folder
// beside them, and the module's callbacks report back to the fixture.
class PlaylistProjectModuleTest : public ::testing::Test
{
protected:
    PlaylistProjectModuleTest() : mFolder("playlist-module"), mLog(mFolder.Path())
    {
        {
            // The inner scope closes this connection once the schema is in place, before the
            // playlist controller is given the same database path.
            Database db(mFolder.DatabasePath());
            PrepareSchema(db);
        }
        PlaylistController::Services services;
        services.mLoadPreset = [](const std::string&) { return true; };
        services.mPresetManager = &mManager;
        mPlaylists = std::make_unique<PlaylistController>(mFolder.DatabasePath(),
                                                          (mFolder.Path() / "User" / "Playlist").string(), services);
        mProjects = std::make_unique<ProjectController>("Playlist", (mFolder.Path() / "projects").string());
        // The first callback only counts, so a test can tell how often it ran. The second marks
        // the project changed; it reads mProjects when called, not when created, so it follows
        // whatever controller the fixture holds then.
        auto module = std::make_unique<PlaylistProjectModule>(mPlaylists.get(), [this] { ++mAutosaved; },
                                                              [this] { mProjects->SetProjectChanged(true); });
        // The plain pointer is taken before the move, since the unique_ptr is empty afterwards and
        // the project controller owns the module.
        mModule = module.get();
        mProjects->AddModule(std::move(module));
        mProjects->Init();
    }
    ~PlaylistProjectModuleTest() override
    {
        // The project controller goes first because the module it owns holds a plain pointer to
        // the playlist controller. mModule dangles from here on.
        mProjects.reset();
        mPlaylists.reset();
    }

    // Gives each preset the same bank, type and one value, so only the name tells them apart. No
    // playlist is named (-1); the tests call this while a single playlist exists, and the presets
    // land there.
    void AddPresets(const std::vector<std::string>& names)
    {
        std::vector<PresetData> presets;
        for (const std::string& name : names)
        {
            PresetData preset;
            preset.mId = TestSupport::MakeId(name, "Bank", false, "Pad", "", "Ada");
            preset.mValues["Volume"] = 0.5f;
            presets.push_back(preset);
        }
        ASSERT_EQ(mPlaylists->AddPresetsToPlaylist(presets, -1, -1), static_cast<int>(names.size()));
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const PlaylistEntry& playlist : mPlaylists->GetPlaylists())
            names.push_back(playlist.name);
        return names;
    }
    std::vector<std::string> PresetNames(int playlist) const
    {
        std::vector<std::string> names;
        for (const PlaylistPresetRow& preset : mPlaylists->GetPlaylist(playlist).presets)
            names.push_back(preset.name);
        return names;
    }
    // Finds a preset's index in the flat list, where playlist rows count too: with one playlist
    // holding Piano and Pad, Pad is row 2. Returns -1 when no preset row has the name.
    int RowOf(const std::string& name)
    {
        const auto& rows = mPlaylists->GetRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].isPlaylist && rows[i].preset.name == name)
                return static_cast<int>(i);
        return -1;
    }

    ScopedFolder mFolder;
    LogCapture mLog;
    PreferenceStore mManager;
    std::unique_ptr<PlaylistController> mPlaylists;
    std::unique_ptr<ProjectController> mProjects;
    // Not owned; valid as long as mProjects lives.
    PlaylistProjectModule* mModule = nullptr;
    int mAutosaved = 0;
};

TEST_F(PlaylistProjectModuleTest, NewProjectStartsEmptyOrWithOneUntitledPlaylist)
{
    // Each round first adds a playlist, so an empty result has to come from the reset. The third
    // round also has to clear the untitled playlist left by the second.
    for (const bool leaveEmpty : {true, false, true})
    {
        ASSERT_TRUE(mPlaylists->CreatePlaylist("Old", 0, true));
        EXPECT_TRUE(mModule->ResetForNewProject(leaveEmpty));
        ASSERT_EQ(mPlaylists->GetPlaylists().size(), leaveEmpty ? 0u : 1u);
        if (!leaveEmpty)
        {
            EXPECT_EQ(mPlaylists->GetPlaylists()[0].name, "Untitled Song");
        }
    }
    EXPECT_EQ(mModule->GetDataPath(), (mFolder.Path() / "User" / "Playlist").string());
}

TEST_F(PlaylistProjectModuleTest, RevertBringsThePlaylistsBackAndReselectsThePreset)
{
    ASSERT_TRUE(mPlaylists->CreatePlaylist("Set", 0, true));
    AddPresets({"Alpha", "Beta"});
    // Beta is the second preset, so a revert that merely fell back to the first one would be
    // noticed below.
    ASSERT_TRUE(mPlaylists->SelectPreset(RowOf("Beta"), false, false));
    ASSERT_TRUE(mProjects->SaveProjectAs("Gig"));
    // One save, one run of the first callback.
    EXPECT_EQ(mAutosaved, 1);

    EXPECT_FALSE(mProjects->IsProjectChanged());
    // No test code sets the mark here: the edit itself has to report through the module's second
    // callback. The revert must then drop this playlist and clear the mark again.
    ASSERT_TRUE(mPlaylists->CreatePlaylist("Extra", 1, true));
    EXPECT_TRUE(mProjects->IsProjectChanged());
    ASSERT_TRUE(mProjects->RevertProject());
    ASSERT_EQ(mPlaylists->GetPlaylists().size(), 1u);
    EXPECT_EQ(mPlaylists->GetPlaylists()[0].name, "Set");
    EXPECT_EQ(mPlaylists->GetCurrentPreset().name, "Beta");
    EXPECT_FALSE(mProjects->IsProjectChanged());
}

TEST_F(PlaylistProjectModuleTest, FolderWithoutPlaylistsIsLeftAsItWas)
{
    const fs::path folder = mFolder.Path() / "extracted";
    WriteText(folder / "other.txt", "x");
    std::vector<std::string> problems;
    // Both calls get a folder without a Playlist directory. They must log that and return without
    // creating one, which is why other.txt stays the only entry in the tree.
    mModule->PrepareForExport(folder.string(), problems);
    mModule->PrepareForImport(folder.string());
    EXPECT_EQ(Tree(folder).size(), 1u);
    EXPECT_TRUE(mLog.Logged("PlaylistProjectModule::PrepareForExport : 'Playlist' directory not found in " + folder.string()));
    EXPECT_TRUE(mLog.Logged("PlaylistProjectModule::PrepareForImport : 'Playlist' directory not found in " + folder.string()));
}

// At start-up the playlists come from the concert file; without it, from the
// current project. Reading them back is no change of the project.
TEST_F(PlaylistProjectModuleTest, StartUpReadsTheConcertFileOrTheCurrentProject)
{
    // This link lets the playlist controller reach the current project when its own files are
    // gone. The fixture's constructor does not set it, so the tests that need it do so themselves.
    mPlaylists->SetProjectController(mProjects.get());
    ASSERT_TRUE(mProjects->CreateNewProject("Gig", true, false));
    ASSERT_TRUE(mPlaylists->CreatePlaylist("Set", 0, false));
    AddPresets({"Piano", "Pad"});
    ASSERT_TRUE(mProjects->SaveProject());
    ASSERT_FALSE(mProjects->IsProjectChanged());

    mPlaylists->InitFromFile();
    // One playlist row plus two preset rows.
    EXPECT_EQ(mPlaylists->GetRows().size(), 3u);
    EXPECT_FALSE(mProjects->IsProjectChanged()) << "a reload is no edit";

    // The playlists folder lost: the current project brings it back.
    fs::remove_all(mPlaylists->GetPlaylistsFolder());
    // The folder and its concert file are gone, so these rows can only come back by way of the
    // project saved above. The concert file must exist again afterwards.
    mPlaylists->InitFromFile();
    ASSERT_EQ(mPlaylists->GetRows().size(), 3u);
    EXPECT_EQ(mPlaylists->GetRows()[2].preset.name, "Pad");
    EXPECT_TRUE(fs::exists(mPlaylists->GetConcertFilePath()));
    EXPECT_FALSE(mProjects->IsProjectChanged());

    // A project marked changed stays marked.
    mProjects->SetProjectChanged(true);
    // The counterpart of the checks above: a reload must not set the mark, but it must not clear
    // one that was already there either.
    mPlaylists->InitFromFile();
    EXPECT_TRUE(mProjects->IsProjectChanged());

    // No current project: the database's playlists stay as they are, and
    // reading them is no change either.
    ASSERT_TRUE(mProjects->DeleteProject("Gig"));
    // The mark still stands from the step before, so it is cleared by hand; otherwise the check
    // after the reload could not tell who set it.
    mProjects->SetProjectChanged(false);
    fs::remove_all(mPlaylists->GetPlaylistsFolder());
    mPlaylists->InitFromFile();
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "");
    EXPECT_FALSE(mProjects->IsProjectChanged());
    // The fixture destroys the project controller before the playlist controller, so the link is
    // cut while both are alive.
    mPlaylists->SetProjectController(nullptr);
}

// The oldest playlist file becomes a project of its own, saved with it. The
// user presets it names are read, never rewritten: the playlist's copy
// takes the names on disk.
TEST_F(PlaylistProjectModuleTest, TheOldestPlaylistFileIsImportedIntoAProject)
{
    mPlaylists->SetProjectController(mProjects.get());
    PresetData stale;
    // The names inside the preset differ from its place on disk: it says Stale in Old Bank, but
    // the file is Warm in Bank. The playlist's copy must read Warm while the file keeps its bytes.
    stale.mId = TestSupport::MakeId("Stale", "Old Bank", false, "Pad", "", "Ada");
    const fs::path user = mFolder.Path() / "User" / "Bank" / "Warm";
    WriteText(user, WritePresetDataToString(stale));
    // Taken before the import, to compare the file byte for byte afterwards.
    const std::string bytes = FileBytes(user);
    WriteText(mFolder.Path() / "plugin.playlist.xml",
              "<rootnode><playlist idx=\"0\" name=\"Old Set\"><item idx=\"0\" path=\"/User/Bank/Warm\"/>"
              "</playlist></rootnode>");
    mPlaylists->ImportPlaylistLegacy(mFolder.Path().string(), mFolder.Path().string());
    EXPECT_EQ(FileBytes(user), bytes);
    ASSERT_EQ(mPlaylists->GetPlaylists().size(), 1u);
    ASSERT_EQ(mPlaylists->GetPlaylist(0).presets.size(), 1u);
    EXPECT_EQ(mPlaylists->GetPlaylist(0).presets[0].name, "Warm");
    EXPECT_EQ(mProjects->GetCurrentProjectName(), kLegacyPlaylistProject);
    EXPECT_TRUE(fs::exists(mProjects->GetProjectFilePath(kLegacyPlaylistProject)));
    // The old file is gone after the import, so a later start does not find it again.
    EXPECT_FALSE(fs::exists(mFolder.Path() / "plugin.playlist.xml"));
    bool found = false;
    for (const PlaylistEntry& playlist : mPlaylists->GetPlaylists())
        found = found || playlist.name == "Old Set";
    EXPECT_TRUE(found);
    mPlaylists->SetProjectController(nullptr);
}

// The previous generation's concert of several playlists, with no project
// yet, becomes one project per playlist holding just that playlist; from
// then on every reading keeps a single playlist. Once only.
TEST_F(PlaylistProjectModuleTest, AConcertOfSeveralPlaylistsBecomesAProjectPerPlaylist)
{
    mPlaylists->SetProjectController(mProjects.get());
    ASSERT_TRUE(mPlaylists->CreatePlaylist("Warm Up", -1, false));
    AddPresets({"Keys", "Pad"});
    ASSERT_TRUE(mPlaylists->CreatePlaylist("Main Set", -1, false));
    {
        PresetData lead;
        lead.mId = TestSupport::MakeId("Lead", "Bank", false, "Pad", "", "Ada");
        // Index 1 is Main Set, created second. Putting Lead there explicitly gives the two
        // playlists different contents, so a mix-up between the projects would show.
        ASSERT_EQ(mPlaylists->AddPresetsToPlaylist({lead}, 1, -1), 1);
    }
    ASSERT_TRUE(mProjects->GetProjectNames().empty());
    // This folder is never created, so no old playlist file turns up and the concert alone decides
    // what happens.
    const std::string none = (mFolder.Path() / "none").string();

    mPlaylists->ImportPlaylistLegacy(none, none);
    // The stored preference is what remembers the conversion. Its value does not matter here, only
    // that the key is present.
    EXPECT_EQ(mManager.mValues.count(kLegacyConcertPreference), 1u);
    EXPECT_TRUE(mPlaylists->IsSinglePlaylistMode());
    std::vector<std::string> projects = mProjects->GetProjectNames();
    // Sorted first, so the check does not depend on the order in which the projects are listed.
    std::sort(projects.begin(), projects.end());
    EXPECT_EQ(projects, (std::vector<std::string>{"Main Set", "Warm Up"}));
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {{"Warm Up", {"Keys", "Pad"}},
                                                                                    {"Main Set", {"Lead"}}};
    // Loading each project must replace the playlists with its own single one and leave the
    // project unmarked. Main Set is loaded last and so stays the current project for the steps
    // below.
    for (const auto& [project, presets] : expected)
    {
        SCOPED_TRACE(project);
        ASSERT_TRUE(mProjects->LoadProject(project, true, true, false));
        EXPECT_EQ(Names(), std::vector<std::string>{project});
        EXPECT_EQ(PresetNames(0), presets);
        EXPECT_FALSE(mProjects->IsProjectChanged());
    }

    // Once: a later start with a concert of two playlists converts nothing,
    // and the reading folds them into the current project's one.
    ASSERT_TRUE(mPlaylists->CreatePlaylist("Encore", -1, false));
    // Switched off by hand, so finding it on again after the import shows that the import turned
    // it on.
    mPlaylists->SetSinglePlaylistMode(false);
    mPlaylists->ImportPlaylistLegacy(none, none);
    EXPECT_EQ(mProjects->GetProjectNames().size(), 2u);
    EXPECT_TRUE(mPlaylists->IsSinglePlaylistMode());
    // Encore is gone: of the two playlists, only the one belonging to the current project is left.
    EXPECT_EQ(Names(), std::vector<std::string>{"Main Set"});
    mPlaylists->SetProjectController(nullptr);
}

// With a project already there, nothing is converted: the concert is read in
// single-playlist mode.
TEST_F(PlaylistProjectModuleTest, WithAProjectAlreadyThereTheConcertIsOnlyFolded)
{
    mPlaylists->SetProjectController(mProjects.get());
    ASSERT_TRUE(mProjects->CreateNewProject("Gig", true, false));
    ASSERT_TRUE(mPlaylists->CreatePlaylist("A", -1, false));
    AddPresets({"One"});
    ASSERT_TRUE(mPlaylists->CreatePlaylist("B", -1, false));
    // The project is saved with both playlists in it, so the folding below cannot be explained by
    // a project that held only one.
    ASSERT_TRUE(mProjects->SaveProject());
    const std::string none = (mFolder.Path() / "none").string();
    mPlaylists->ImportPlaylistLegacy(none, none);
    EXPECT_EQ(mProjects->GetProjectNames(), std::vector<std::string>{"Gig"});
    // The preference is stored even though nothing was converted, so this start counts as the one
    // chance for a conversion.
    EXPECT_EQ(mManager.mValues.count(kLegacyConcertPreference), 1u);
    // The first playlist survives with its preset, and B is dropped.
    EXPECT_EQ(Names(), std::vector<std::string>{"A"});
    EXPECT_EQ(PresetNames(0), std::vector<std::string>{"One"});
    mPlaylists->SetProjectController(nullptr);
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::ProjectTesting
