// The project store: which files are projects, their order, names and the
// information file.

#include "ProjectFixture.h"

#include "basictools/tests/KilledSaves.h"

namespace Quarvin::JuceQuarvinLib::ProjectTesting
{
namespace
{

using ProjectStoreTest = ProjectTest;

TEST_F(ProjectStoreTest, ProjectsLiveInTheUserDataFolderByDefault)
{
    ::setenv("XDG_DATA_HOME", (mFolder.Path() / "xdg").c_str(), 1);
    // Made without a folder argument, unlike the fixture's controller, so the path has to come
    // from the variable set just before it.
    ProjectController controller("Playlist");
    EXPECT_EQ(controller.GetProjectsFolder(), (mFolder.Path() / "xdg" / "Quarvin" / "Solvane X3" / "projects").string());
    EXPECT_EQ(controller.GetProjectFilePath("A"), controller.GetProjectsFolder() + "/A.qplst");
}

TEST_F(ProjectStoreTest, OnlyExactExtensionIsAProjectAndTheFileGivesTheOrder)
{
    WriteText(ProjectsFolder() / "A.qplst", "a");
    // A folder with the extension counts as a project too, while Caps.QPLST and the plain folder
    // reserved do not.
    fs::create_directories(ProjectsFolder() / "B.qplst");
    WriteText(ProjectsFolder() / "C.qplst", "c");
    WriteText(ProjectsFolder() / "Caps.QPLST", "x");
    fs::create_directories(ProjectsFolder() / "reserved");
    C().WriteProjectInfo({{"B", "10"}, {"Gone", "11"}, {"A", "12"}});
    // The file says B, Gone, A; Gone has no project on disk and drops out, C is not listed and is
    // added last, giving B, A, C.
    EXPECT_EQ(C().GetProjectNames(), (std::vector<std::string>{"B", "A", "C"}));
    // C is appended with an empty date, which a read drops again.
    EXPECT_NE(FileBytes(InfoFile()).find("<project name=\"C\" date=\"\"/>"), std::string::npos);
    // The three entries are B, Gone and A, so a listing leaves the entry of a vanished project in
    // the file.
    const auto entries = C().ReadProjectEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].name, "A");
}

TEST_F(ProjectStoreTest, AnInformationSaveKilledMidwayLeavesTheOldOrTheNewFile)
{
    C().WriteProjectInfo({{"A", "12"}, {"B", "13"}});
    // Odd rounds ask for true and even ones for false, since a call that repeats the held value
    // would not write the file.
    KilledSaves::ExpectWholeFileAfterKills(InfoFile().string(),
                                                 [this](int round) { C().SetProjectChanged(round % 2 == 1); });
}

TEST_F(ProjectStoreTest, ALinkAsTheInformationFileIsNotWrittenThrough)
{
    C().WriteProjectInfo({{"A", "12"}});
    const std::string held = FileBytes(InfoFile());
    WriteText(mFolder.Path() / "elsewhere.xml", held);
    fs::remove(InfoFile());
    fs::create_symlink(mFolder.Path() / "elsewhere.xml", InfoFile());
    C().SetProjectChanged(true);
    C().WriteProjectInfo({{"B", "13"}});
    EXPECT_EQ(FileBytes(mFolder.Path() / "elsewhere.xml"), held);
    // A save that swaps a new file into place would spare the target but destroy the link, so both
    // are checked.
    EXPECT_TRUE(fs::is_symlink(InfoFile()));
    EXPECT_TRUE(mLog.Logged("Cannot write project_info.xml file: " + InfoFile().string() + " is a symbolic link"))
        << mLog.mText;
}

TEST_F(ProjectStoreTest, NamesAreCheckedAgainstRulesAndStoredNamesIgnoringCase)
{
    WriteText(ProjectsFolder() / "Live Set.qplst", "x");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Other", ""},
        {"live set", "This Playlist already exists."},
        {"LIVE SET", "This Playlist already exists."},
        {"", "This Playlist name cannot be empty."},
        {" Lead", "This Playlist name cannot start or end with a space."},
        {"Lead.", "This Playlist name cannot start or end with a dot."},
        {"con", "This Playlist name cannot be used because it's reserved by the system."},
        {"LPT9", "This Playlist name cannot be used because it's reserved by the system."},
        {"COM1", "This Playlist name cannot be used because it's reserved by the system."},
        {"Set/One", "This Playlist name is not allowed."},
        {"Set\\One", "This Playlist name is not allowed."},
        {"Why?", "This Playlist name is not allowed."},
        {"A:B", "This Playlist name is not allowed."},
        {"\"Quoted\"", "This Playlist name is not allowed."},
        {"Sets, Vol. 2", "This Playlist name is not allowed."},
        {"COM10 (Live) & [B]", ""},
    };
    for (const auto& [name, message] : cases)
    {
        // Filled beforehand so that an accepted name, such as Other, is seen to clear the message
        // and not just leave it alone.
        std::string got = "stale";
        EXPECT_EQ(C().ValidateProjectName(name, "Playlist", got), message.empty()) << name;
        EXPECT_EQ(got, message) << name;
    }
}

TEST_F(ProjectStoreTest, InformationFileGivesCurrentProjectAndFlag)
{
    struct Case
    {
        const char* xml;
        std::string current;
        bool modified;
    };
    // In these cases a current project counts as modified unless the attribute is 0: both a
    // missing attribute and yes give true. Without a current element, or with XML that breaks off,
    // the name is empty and the flag false.
    const std::vector<Case> cases = {
        {"<rootnode><current name=\"A\"/></rootnode>", "A", true},
        {"<rootnode><current name=\"A\" set-as-changed=\"0\"/></rootnode>", "A", false},
        {"<rootnode><current name=\"A\" set-as-changed=\"yes\"/></rootnode>", "A", true},
        {"<rootnode><project name=\"A\" date=\"1\"/></rootnode>", "", false},
        {"<rootnode><current name=\"A\"", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        WriteText(InfoFile(), c.xml);
        FakePanel panel;
        // The fixture's controller ran Init before this file was written, so each case starts its
        // own; the panel is set first so that it can record a name shown by Init.
        ProjectController controller("Playlist", ProjectsFolder().string());
        controller.SetProjectComponent(&panel);
        controller.Init();
        EXPECT_EQ(controller.GetCurrentProjectName(), c.current);
        EXPECT_EQ(controller.IsProjectChanged(), c.modified);
        EXPECT_EQ(panel.mShown.empty(), c.current.empty());
    }
    EXPECT_TRUE(mLog.Logged("Cannot parse project_info.xml file. File is corrupted."));
}

TEST_F(ProjectStoreTest, EntriesWithoutDateAreIgnored)
{
    WriteText(InfoFile(), "<rootnode><project name=\"A\"/><project name=\"B\" date=\"5\"/><project date=\"6\"/></rootnode>");
    const auto entries = C().ReadProjectEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "B");
    EXPECT_EQ(entries[0].date, "5");
}

TEST_F(ProjectStoreTest, ChangedFlagEditsTheFileOnlyOnChange)
{
    WriteText(InfoFile(), "<rootnode><project name=\"A\" date=\"5\"/></rootnode>");
    FakeList list;
    C().SetProjectList(&list);
    C().SetProjectChanged(true);
    const std::string once = FileBytes(InfoFile());
    // No project is current, so the flag is stored on a new current element with an empty name,
    // placed after the existing project entry.
    const auto current = once.find("<current name=\"\" set-as-changed=\"1\"/>");
    ASSERT_NE(current, std::string::npos) << once;
    EXPECT_LT(once.find("<project name=\"A\" date=\"5\"/>"), current);
    // With the file gone, a second write of the same value would recreate it; its absence proves
    // the repeated call returned without saving.
    fs::remove(InfoFile());
    C().SetProjectChanged(true);
    EXPECT_FALSE(fs::exists(InfoFile()));
    WriteText(InfoFile(), once);
    C().SetProjectChanged(false);
    EXPECT_NE(FileBytes(InfoFile()).find("set-as-changed=\"0\""), std::string::npos);
    // The old value must be gone as well, which shows that the attribute was replaced and not
    // written a second time beside the old one.
    EXPECT_EQ(FileBytes(InfoFile()).find("set-as-changed=\"1\""), std::string::npos);
}

// A list set before Init has to wait for it, and one set afterwards is shown and refreshed at
// once, so that views may register at either time.
TEST_F(ProjectStoreTest, ListRegisteredBeforeOrAfterInitIsShownOnce)
{
    FakeList early;
    ProjectController controller("Playlist", ProjectsFolder().string());
    controller.SetProjectList(&early);
    EXPECT_EQ(early.mReady, 0);
    controller.Init();
    EXPECT_EQ(early.mReady, 1);
    FakeList late;
    controller.SetProjectList(&late);
    EXPECT_EQ(late.mReady, 1);
    EXPECT_EQ(late.mRefreshed, 1);
    EXPECT_TRUE(controller.IsReady());
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::ProjectTesting
