// Create, save, load, revert, delete and the demonstration project, on real
// folders and project files.

#include "ProjectFixture.h"

#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::ProjectTesting
{
namespace
{

using ProjectOperationsTest = ProjectTest;

TEST_F(ProjectOperationsTest, SaveRevertAndLoadSequence)
{
    FakeList list;
    C().SetProjectList(&list);
    SaveProjectWith("Gig", "v1");
    EXPECT_TRUE(fs::is_regular_file(ProjectsFolder() / "Gig.qplst"));
    EXPECT_FALSE(fs::exists(ProjectsFolder() / "tmp"));
    EXPECT_TRUE(mLog.Logged("Project Gig successfully saved"));
    EXPECT_EQ(C().GetCurrentProjectDate().empty(), false);

    // Unsaved edits: a plain load of the current project is refused, a revert
    // brings the file back.
    WriteText(M().mData / "Set" / "list.xml", "edited");
    WriteText(M().mData / "Extra" / "x.xml", "x");
    C().SetProjectChanged(true);
    EXPECT_FALSE(C().LoadProject("Gig", false, true, false));
    EXPECT_TRUE(C().RevertProject());
    EXPECT_EQ(LiveText(), "v1");
    // A revert replaces the module's folder as a whole; merging the stored files in would restore
    // list.xml but leave Extra behind.
    EXPECT_FALSE(fs::exists(M().mData / "Extra"));
    EXPECT_FALSE(C().IsProjectChanged());
    // One load so far, the revert: neither the save nor the refused load may tell the module that
    // a project was loaded.
    EXPECT_EQ(M().mLoaded, 1);
    EXPECT_FALSE(fs::exists(ProjectsFolder() / "tmp_loadproject"));

    // Saving under a new name makes Rehearsal current, so the load of Gig below is a real switch
    // and is not refused.
    SaveProjectWith("Rehearsal", "v2");
    ASSERT_TRUE(C().LoadProject("Gig", false, true, true));
    EXPECT_EQ(LiveText(), "v1");
    EXPECT_EQ(C().GetCurrentProjectName(), "Gig");
    EXPECT_EQ(list.mCurrent, "Gig");
    EXPECT_EQ(list.mFlushed.back(), true);
    EXPECT_EQ(C().GetProjectNames(), (std::vector<std::string>{"Gig", "Rehearsal"}));

    EXPECT_FALSE(C().LoadProject("Missing", false, true, false));
    EXPECT_TRUE(mLog.Logged("Impossible to load project Missing. File not found: "));
    // A failed load still reports to the list, with false, and leaves the former project current.
    EXPECT_EQ(list.mFlushed.back(), false);
    EXPECT_EQ(C().GetCurrentProjectName(), "Gig");
}

// Stops a save at its last moment: the hook runs when the part file exists but has not yet
// replaced the stored project, and the exception stands in for a full disk. Its text is what the
// log line of the failed save ends with.
class FailingCommitController : public ProjectController
{
public:
    using ProjectController::ProjectController;

protected:
    void BeforeArchiveCommit(const std::string& part) override
    {
        EXPECT_TRUE(fs::exists(part));
        throw std::runtime_error("disk full");
    }
};

TEST_F(ProjectOperationsTest, FailedSaveLeavesTheStoredProjectByteForByte)
{
    SaveProjectWith("Gig", "v1");
    const std::string before = FileBytes(ProjectsFolder() / "Gig.qplst");
    FailingCommitController failing("Playlist", ProjectsFolder().string());
    // A second module on the same data folder. Init then takes Gig as current from the information
    // file, which gives SaveProject its target.
    failing.AddModule(std::make_unique<FakeModule>(M().mData));
    failing.Init();
    WriteText(M().mData / "Set" / "list.xml", "v2 that is lost");
    EXPECT_FALSE(failing.SaveProject());
    EXPECT_EQ(FileBytes(ProjectsFolder() / "Gig.qplst"), before);
    // The exception must not skip the cleanup: neither the part file nor the working folder may
    // remain.
    EXPECT_FALSE(fs::exists(ProjectsFolder() / "Gig.qplst.part"));
    EXPECT_FALSE(fs::exists(ProjectsFolder() / "tmp"));
    EXPECT_TRUE(mLog.Logged("Cannot save project Gig: disk full"));
}

TEST_F(ProjectOperationsTest, SaveAsRefusesNamesAndKeepsTheFormerFile)
{
    SaveProjectWith("Gig", "v1");
    EXPECT_FALSE(C().SaveProjectAs("GIG"));
    EXPECT_FALSE(C().SaveProjectAs(" Gig"));
    // The refused names left Gig current, so a plain save still has a target.
    EXPECT_TRUE(C().SaveProject());
    EXPECT_TRUE(C().SaveProjectAs("Tour"));
    EXPECT_EQ(C().GetProjectNames(), (std::vector<std::string>{"Gig", "Tour"}));
    ProjectController none("Playlist", (mFolder.Path() / "other").string());
    EXPECT_FALSE(none.SaveProject());
}

// The save question: only with a panel, at least two stored projects, a
// modified current project that is stored, and no force.
TEST_F(ProjectOperationsTest, CreateAsksToSaveFirstOnlyWhenChangesWouldBeLost)
{
    FakePanel panel;
    C().SetProjectComponent(&panel);
    SaveProjectWith("Gig", "v1");
    C().SetProjectChanged(true);
    ASSERT_TRUE(C().CreateNewProject("Second", false, true));  // one stored project: no question
    EXPECT_TRUE(panel.mQuestions.empty());
    EXPECT_EQ(C().GetCurrentProjectName(), "Second");
    EXPECT_TRUE(fs::exists(M().mData / "Untitled" / "list.xml"));
    EXPECT_FALSE(C().IsProjectChanged());

    C().SetProjectChanged(true);
    ASSERT_TRUE(C().CreateNewProject("Third", true, false));  // forced
    EXPECT_TRUE(panel.mQuestions.empty());
    EXPECT_TRUE(Tree(M().mData).empty());

    C().SetProjectChanged(true);
    // The name is checked before the question: third clashes with Third, the call fails, and the
    // single question counted below belongs to Fourth.
    EXPECT_FALSE(C().CreateNewProject("third", false, true));
    // True means the request was taken, not that the project exists: Third stays current until the
    // panel runs the continuation.
    ASSERT_TRUE(C().CreateNewProject("Fourth", false, true));
    ASSERT_EQ(panel.mQuestions.size(), 1u);
    EXPECT_EQ(panel.mQuestions[0], "Do you want to save changes on Playlist Third before creating a new one ?");
    EXPECT_EQ(C().GetCurrentProjectName(), "Third");
    EXPECT_TRUE(panel.mContinuation());
    EXPECT_EQ(C().GetCurrentProjectName(), "Fourth");

    C().SetProjectChanged(true);
    // A load puts its question to the same panel in its own words; running the continuation must
    // end with Gig's data in place.
    EXPECT_TRUE(C().LoadProject("Gig", false, false, false));
    ASSERT_EQ(panel.mQuestions.size(), 2u);
    EXPECT_EQ(panel.mQuestions[1], "Do you want to save changes on Playlist Fourth before closing it ?");
    EXPECT_TRUE(panel.mContinuation());
    EXPECT_EQ(LiveText(), "v1");
}

TEST_F(ProjectOperationsTest, FileWithAnotherRootFolderLoadsUnderItsOwnName)
{
    for (const std::string root : {"Other.qplst", "Other.tqconcert"})
    {
        SCOPED_TRACE(root);
        WriteRawZip(ProjectsFolder() / "Renamed.qplst", {{root + "/Playlist/Set/list.xml", "from " + root}});
        // In the second round Renamed is already current, so the second argument has to be true
        // for the same name to load again.
        ASSERT_TRUE(C().LoadProject("Renamed", true, true, false));
        EXPECT_EQ(LiveText(), "from " + root);
    }
}

TEST_F(ProjectOperationsTest, DamagedOrEscapingFilesLoadNothing)
{
    SaveProjectWith("Gig", "v1");
    struct BadFile
    {
        std::vector<std::pair<std::string, std::string>> entries;
        std::string logged;
        // When not empty, written as the file's bytes in place of the entries.
        std::string rawBytes = {};
    };
    // The first file holds a good entry before the one that leaves the folder, so nothing may be
    // taken over until the whole archive has passed. The fourth has Playlist as a file where a
    // folder is needed. The fifth spells out its length of 8 because a zero byte would otherwise
    // end the text. The last lists 3u << 30 bytes, 3221225472, for an entry of one byte, so it is
    // refused for the size it claims.
    const std::vector<BadFile> files = {
        {{{"Bad.qplst/Playlist/Set/list.xml", "bad"}, {"../escaped.txt", "x"}}, "leaves the target folder"},
        {{{"loose.txt", "no project folder"}}, "no project folder in"},
        {{{"Bad.qplst/Other/list.xml", "x"}}, "Impossible to load project Bad: the project holds no folder Playlist"},
        {{{"Bad.qplst/Playlist", "a file"}}, "Impossible to load project Bad: the project holds no folder Playlist"},
        {{}, "not a ZIP archive", std::string("PK\x06\x06\0\0\0\0", 8)},
        {{}, "the archive unpacks to more than", RawZipBytes({{"Bad.qplst/Playlist/big", "x", 3u << 30}})},
    };
    for (const BadFile& file : files)
    {
        SCOPED_TRACE(file.logged);
        if (file.rawBytes.empty())
            WriteRawZip(ProjectsFolder() / "Bad.qplst", file.entries);
        else
            WriteText(ProjectsFolder() / "Bad.qplst", file.rawBytes);
        EXPECT_FALSE(C().LoadProject("Bad", true, true, false));
        EXPECT_EQ(LiveText(), "v1");
        EXPECT_EQ(C().GetCurrentProjectName(), "Gig");
        EXPECT_TRUE(mLog.Logged(file.logged));
        EXPECT_FALSE(fs::exists(ProjectsFolder() / "tmp_loadproject"));
    }
    WriteText(ProjectsFolder() / "Bad.qplst", "not a zip");
    EXPECT_FALSE(C().LoadProject("Bad", true, true, false));
    // Where ../escaped.txt of the first file would land when unpacked from tmp_loadproject.
    EXPECT_FALSE(fs::exists(ProjectsFolder() / "escaped.txt"));
    EXPECT_FALSE(C().LoadProject("../user/projects/Gig", true, true, false));
    // After all the refusals the good project still loads, even though it is the current one,
    // because the second argument is true.
    EXPECT_TRUE(C().LoadProject("Gig", true, true, false));
}

TEST_F(ProjectOperationsTest, DeleteForgetsTheCurrentProjectAndTheFirstEntryOnly)
{
    FakeList list;
    C().SetProjectList(&list);
    SaveProjectWith("Gig", "v1");
    // Two entries of one name, told apart by date, show which one the deletion takes: 1 goes and 2
    // stays.
    C().WriteProjectInfo({{"Gig", "1"}, {"Gig", "2"}});
    EXPECT_FALSE(C().DeleteProject("Missing"));
    EXPECT_FALSE(C().DeleteProject(".."));
    const int refreshed = list.mRefreshed;
    EXPECT_TRUE(C().DeleteProject("Gig"));
    EXPECT_EQ(C().GetCurrentProjectName(), "");
    // Deleting removes the stored project but leaves the module's live data as it was.
    EXPECT_EQ(LiveText(), "v1");
    EXPECT_GT(list.mRefreshed, refreshed);
    const auto entries = C().ReadProjectEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].date, "2");
}

TEST_F(ProjectOperationsTest, RestoreWithoutTheProjectCopyKeepsTheLiveData)
{
    WriteText(M().mData / "Set" / "list.xml", "live");
    ProjectController::RestoreModuleData(M(), (mFolder.Path() / "nowhere" / "Playlist").string());
    // A restore that cleared the live folder before looking for the copy would lose the data here.
    EXPECT_EQ(LiveText(), "live");
    // Logged compares literally, so the spelling has to match the message as it is logged.
    EXPECT_TRUE(mLog.Logged("Error while restoring project file. The project is corupted."));

    // A missing live folder is recreated from the copy.
    const fs::path copy = mFolder.Path() / "copy" / "Playlist";
    WriteText(copy / "Set" / "list.xml", "copy");
    fs::remove_all(M().mData);
    ProjectController::RestoreModuleData(M(), copy.string());
    EXPECT_EQ(LiveText(), "copy");
    EXPECT_EQ(Tree(M().mData.parent_path()).count("Playlist.restoring"), 0u);
}

TEST_F(ProjectOperationsTest, SavingAMissingModuleFolderCopiesNothing)
{
    fs::remove_all(M().mData);
    const fs::path folder = mFolder.Path() / "save";
    fs::create_directories(folder);
    ProjectController::SaveModuleData(M(), folder.string());
    // The module is still asked to write out its data, although there is no folder to copy.
    EXPECT_EQ(M().mSaved, 1);
    EXPECT_TRUE(Tree(folder).empty());
    EXPECT_TRUE(mLog.Logged("Cannot save project: Cannot copy " + M().mData.string()));
}

// Two demonstration loads in a row must not lose the user's own project of
// the same name.
TEST_F(ProjectOperationsTest, DemoProjectKeepsTheUsersCopyAcrossRepeatedLoads)
{
    const fs::path factory = mFolder.Path() / "factory.qplst";
    WriteRawZip(factory, {{"Demo Playlist.qplst/Playlist/Set/list.xml", "demo"}});
    C().SetFactoryDemoFile((mFolder.Path() / "absent.qplst").string());
    EXPECT_FALSE(C().LoadDemoProject());
    C().SetFactoryDemoFile(factory.string());

    SaveProjectWith("Demo Playlist", "mine");
    // Makes Gig current, so the restore at the end has a project other than the demonstration to
    // go back to.
    SaveProjectWith("Gig", "gig");
    const std::string mine = FileBytes(ProjectsFolder() / "Demo Playlist.qplst");
    ASSERT_TRUE(C().LoadDemoProject());
    EXPECT_EQ(LiveText(), "demo");
    // By now the stored file is the demonstration copy; setting it aside like a user's project
    // would overwrite the backup made by the first load.
    ASSERT_TRUE(C().LoadDemoProject());
    EXPECT_EQ(LiveText(), "demo");

    FakeList list;
    C().SetProjectList(&list);
    C().RestoreUserDemoProject();
    EXPECT_EQ(list.mClosed, 1);
    EXPECT_EQ(FileBytes(ProjectsFolder() / "Demo Playlist.qplst"), mine);
    EXPECT_EQ(C().GetCurrentProjectName(), "Gig");
    EXPECT_EQ(LiveText(), "gig");
}

// BACK takes back only the demonstration copy it installed: pressed again, or
// without DEMO, it leaves the user's project of that name alone.
TEST_F(ProjectOperationsTest, BackRemovesOnlyTheDemonstrationCopy)
{
    const fs::path factory = mFolder.Path() / "factory.qplst";
    WriteRawZip(factory, {{"Demo Playlist.qplst/Playlist/Set/list.xml", "demo"}});
    C().SetFactoryDemoFile(factory.string());
    SaveProjectWith("Demo Playlist", "mine");
    SaveProjectWith("Gig", "gig");
    const fs::path file = ProjectsFolder() / "Demo Playlist.qplst";
    const std::string mine = FileBytes(file);

    C().RestoreUserDemoProject();
    EXPECT_EQ(FileBytes(file), mine) << "BACK without DEMO";
    ASSERT_TRUE(C().LoadDemoProject());
    C().RestoreUserDemoProject();
    C().RestoreUserDemoProject();
    EXPECT_EQ(FileBytes(file), mine) << "a second BACK";

    // Without a project of that name, two DEMOs and a BACK leave none.
    C().DeleteProject("Demo Playlist");
    ASSERT_FALSE(fs::exists(file));
    ASSERT_TRUE(C().LoadDemoProject());
    // The second load finds the copy of the first under the name and must not set it aside as the
    // user's, or BACK would bring it back.
    ASSERT_TRUE(C().LoadDemoProject());
    C().RestoreUserDemoProject();
    EXPECT_FALSE(fs::exists(file)) << "the demonstration copy was taken for the user's";
}

// A project saved under the demonstration's name after its copy was deleted
// is the user's: neither DEMO nor BACK deletes it.
TEST_F(ProjectOperationsTest, DemoAndBackNeverDeleteAProjectSavedAfterTheCopyWasDeleted)
{
    const fs::path factory = mFolder.Path() / "factory.qplst";
    WriteRawZip(factory, {{"Demo Playlist.qplst/Playlist/Set/list.xml", "demo"}});
    C().SetFactoryDemoFile(factory.string());
    const fs::path file = ProjectsFolder() / "Demo Playlist.qplst";
    SaveProjectWith("Gig", "gig");

    // No earlier project of that name: the new one is set aside and comes back.
    ASSERT_TRUE(C().LoadDemoProject());
    ASSERT_TRUE(C().DeleteProject("Demo Playlist"));
    // The deletion freed the name, so this stores a new file through SaveProjectAs, and that file
    // is no longer the demonstration.
    SaveProjectWith("Demo Playlist", "saved after");
    const std::string after = FileBytes(file);
    ASSERT_TRUE(C().LoadDemoProject());
    EXPECT_EQ(LiveText(), "demo");
    C().RestoreUserDemoProject();
    EXPECT_EQ(FileBytes(file), after) << "DEMO then BACK";

    // With the user's earlier project set aside, both survive.
    const std::string mine = after;
    ASSERT_TRUE(C().LoadDemoProject());
    ASSERT_TRUE(C().DeleteProject("Demo Playlist"));
    SaveProjectWith("Demo Playlist", "second");
    const std::string second = FileBytes(file);
    // The backup place is taken by mine and the name by second, so installing the demonstration
    // would cost one of them; the load is refused instead.
    EXPECT_FALSE(C().LoadDemoProject());
    EXPECT_EQ(FileBytes(file), second) << "DEMO";
    // BACK meets the same clash and leaves both files where they are: second under the name, mine
    // in the reserved folder.
    C().RestoreUserDemoProject();
    EXPECT_EQ(FileBytes(file), second) << "BACK";
    EXPECT_TRUE(mLog.Logged("Cannot restore the user's Demo Playlist project: a project of that name exists"));
    const fs::path backup = ProjectsFolder() / "reserved" / "Demo Playlist_tmp.qplst";
    EXPECT_EQ(FileBytes(backup), mine);

    // Once the user's project of that name is gone, BACK brings the set-aside one back.
    ASSERT_TRUE(C().DeleteProject("Demo Playlist"));
    C().RestoreUserDemoProject();
    EXPECT_EQ(FileBytes(file), mine);
    EXPECT_FALSE(fs::exists(backup));
}

// The demonstration saved over with the user's changes is the user's
// project: BACK keeps it, and the next DEMO sets it aside for the BACK after it.
TEST_F(ProjectOperationsTest, ADemonstrationSavedOverIsKeptByBackAndSetAsideByDemo)
{
    const fs::path factory = mFolder.Path() / "factory.qplst";
    WriteRawZip(factory, {{"Demo Playlist.qplst/Playlist/Set/list.xml", "demo"}});
    C().SetFactoryDemoFile(factory.string());
    const fs::path file = ProjectsFolder() / "Demo Playlist.qplst";
    SaveProjectWith("Gig", "gig");
    ASSERT_TRUE(C().LoadDemoProject());
    // The demonstration is current and its name is taken, so the helper saves through SaveProject,
    // over the installed copy.
    SaveProjectWith("Demo Playlist", "edited");
    const std::string edited = FileBytes(file);

    C().RestoreUserDemoProject();
    EXPECT_EQ(FileBytes(file), edited) << "BACK";
    ASSERT_TRUE(C().LoadDemoProject());
    EXPECT_EQ(LiveText(), "demo");
    C().RestoreUserDemoProject();
    EXPECT_EQ(FileBytes(file), edited) << "DEMO then BACK";
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::ProjectTesting
