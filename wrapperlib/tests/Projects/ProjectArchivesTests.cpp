// Export and import of project archives between user folders.

#include "ProjectFixture.h"

namespace Quarvin::JuceQuarvinLib::ProjectTesting
{
namespace
{

using ProjectArchivesTest = ProjectTest;

TEST_F(ProjectArchivesTest, ExportedProjectImportsIntoACleanUserFolder)
{
    SaveProjectWith("Gig", "v1");
    const fs::path archive = mFolder.Path() / "out" / "Gig.tqconcert";
    fs::create_directories(archive.parent_path());
    ASSERT_TRUE(C().ExportProject("Gig", archive.string(), true));
    ASSERT_EQ(M().mExported.size(), 1u);
    EXPECT_EQ(fs::path(M().mExported[0]).filename(), "Gig.qplst");
    // The export's working folder has to be removed again, on success as well.
    EXPECT_FALSE(fs::exists(ProjectsFolder() / "tmp"));

    // Making a second controller also makes M() answer for that controller's module, so the first
    // module is kept here to compare the data folders later.
    FakeModule* first = mModule;
    auto clean = MakeController(mFolder.Path() / "clean" / "projects", "clean-live");
    FakeList list;
    clean->SetProjectList(&list);
    ASSERT_TRUE(clean->ImportProject(archive.string()));
    EXPECT_EQ(M().mImported.size(), 1u);
    EXPECT_EQ(list.mSelected, "Gig");
    // Importing stores and selects the project in the list but does not load it; the current
    // project changes only with LoadProject.
    EXPECT_EQ(clean->GetCurrentProjectName(), "");
    ASSERT_TRUE(clean->LoadProject("Gig", false, true, false));
    EXPECT_EQ(Tree(M().mData), Tree(first->mData));

    // Twice, and past names taken in another letter case.
    ASSERT_TRUE(clean->ImportProject(archive.string()));
    EXPECT_EQ(list.mSelected, "Gig (1)");
    // Gig and both numbered names are now taken, two of them only when letter case is ignored. The
    // next free name is therefore Gig (3), even on a file system that would tell the names apart.
    fs::rename(clean->GetProjectFilePath("Gig (1)"), clean->GetProjectFilePath("GIG (1)"));
    // The content is no archive; the file only has to occupy the name.
    WriteText(clean->GetProjectFilePath("gig (2)"), "x");
    ASSERT_TRUE(clean->ImportProject(archive.string()));
    EXPECT_EQ(list.mSelected, "Gig (3)");
    const auto entries = clean->ReadProjectEntries();
    ASSERT_FALSE(entries.empty());
    // The newest import is expected at the end of the list.
    EXPECT_EQ(entries.back().name, "Gig (3)");
}

// One archive that must be refused, with a part of the log text that tells the reason. The entries
// are written as a ZIP, unless rawBytes is given; with neither, the file holds plain text.
struct RefusedImport
{
    const char* label;
    const char* fileName;
    std::vector<std::pair<std::string, std::string>> entries;
    const char* logged;
    std::string rawBytes = {};  // written instead of entries when not empty
};

// A ZIP64 end record claiming about 9 PB of extensible data, with its
// locator, between a sound directory and its end record.
std::string Zip64Record()
{
    // The record has 4 + 8 + 44 = 56 bytes, the fixed part of a ZIP64 end record, so only its size
    // field is false. The locator after it is 20 bytes long.
    const std::string record = LittleEndian(0x06064b50, 4) + LittleEndian(uint64_t(1) << 53, 8) +
                               std::string(44, '\0');
    return record + LittleEndian(0x07064b50, 4) + LittleEndian(0, 4) + LittleEndian(0, 8) + LittleEndian(1, 4);
}

// One MiB of zeros deflates to very little, so the archives built from it stay small while their
// entries unpack to far more than the 100 bytes one of them lists.
const std::string kZeros(1 << 20, '\0');

class ProjectImportRefusal : public ProjectTest, public ::testing::WithParamInterface<RefusedImport>
{
};

TEST_P(ProjectImportRefusal, ReturnsFalseAndLeavesTheStoreAlone)
{
    SaveProjectWith("Gig", "v1");
    // The project list's file is compared byte for byte, so even a rewrite with the same project
    // names would fail the test.
    const std::string info = FileBytes(InfoFile());
    const fs::path archive = mFolder.Path() / GetParam().fileName;
    // The order matters: rows with rawBytes have no entries either, and would be written as plain
    // text if that were tested first.
    if (!GetParam().rawBytes.empty())
        WriteText(archive, GetParam().rawBytes);
    else if (GetParam().entries.empty())
        WriteText(archive, "not a zip at all");
    else
        WriteRawZip(archive, GetParam().entries);
    EXPECT_FALSE(C().ImportProject(archive.string()));
    EXPECT_EQ(C().GetProjectNames(), (std::vector<std::string>{"Gig"}));
    EXPECT_EQ(FileBytes(InfoFile()), info);
    // Where the entry with the parent path would land if its ../ parts were followed.
    EXPECT_FALSE(fs::exists(mFolder.Path() / "escaped.txt"));
    EXPECT_TRUE(mLog.Logged(GetParam().logged)) << mLog.mText;
    EXPECT_FALSE(fs::exists(ProjectsFolder() / "tmp"));
}

// The size limits are tried through false listings: 3u << 30 is 3072 MB against a limit of 2048,
// and 30000 entries are claimed for an archive holding one. Rows listing 100 bytes hold more, once
// deflated and once stored (200), because both ways of reading must stop at the listed size. The
// stub needs its length of 8, as it contains NUL bytes.
INSTANTIATE_TEST_SUITE_P(
    Archives, ProjectImportRefusal,
    ::testing::Values(
        RefusedImport{"OtherExtension", "Set.zip", {{"Set.qplst/Playlist/a.xml", "a"}}, ""},
        RefusedImport{"FilesOnly", "Set.tqconcert", {{"a.xml", "a"}}, "Path doesn't exsists or is not a directory"},
        RefusedImport{"ParentEntry", "Set.tqconcert", {{"Set.qplst/a.xml", "a"}, {"../../escaped.txt", "x"}},
                      "Cannot prepare and import project "},
        RefusedImport{"NotAZip", "Set.qplst", {}, "Cannot prepare and import project "},
        RefusedImport{"NameBreaksRules", " Set.tqconcert", {{"Set.qplst/a.xml", "a"}}, "cannot start or end with a space"},
        RefusedImport{"TwoProjectFolders", "Set.tqconcert", {{"Set.qplst/Playlist/a.xml", "a"}, {"Other.qplst/Playlist/b.xml", "b"}},
                      "the archive holds more than one project folder"},
        RefusedImport{"PlaylistIsAFile", "Set.tqconcert", {{"Set.qplst/Playlist", "a file"}},
                      "the project holds no folder Playlist"},
        RefusedImport{"Zip64EndStub", "Set.tqconcert", {}, "not a ZIP archive", std::string("PK\x06\x06\0\0\0\0", 8)},
        RefusedImport{"Zip64RecordClaimsPetabytes", "Set.tqconcert", {}, "ZIP64 archives are not supported",
                      RawZipBytes({{"Set.qplst/Playlist/a.xml", "a", 1}}, Zip64Record())},
        RefusedImport{"ListsThreeGigabytes", "Set.tqconcert", {}, "the archive unpacks to more than 2048 MB",
                      RawZipBytes({{"Set.qplst/Playlist/a.xml", "a", 1}, {"Set.qplst/Playlist/big", kZeros, 3u << 30}})},
        RefusedImport{"InflatesPastItsListedSize", "Set.tqconcert", {}, "entry Set.qplst/big is longer than listed",
                      RawZipBytes({{"Set.qplst/big", kZeros, 100}})},
        RefusedImport{"StoredPastItsListedSize", "Set.tqconcert", {}, "entry Set.qplst/big is longer than listed",
                      RawZipBytes({{"Set.qplst/big", std::string(200, 'x'), 100, true}})},
        RefusedImport{"TooManyEntries", "Set.tqconcert", {}, "the archive holds more than 20000 entries",
                      RawZipBytes({{"Set.qplst/a.xml", "a", 1}}, {}, 30000)},
        RefusedImport{"DirectoryListsMoreThanItHolds", "Set.tqconcert", {}, "damaged ZIP directory",
                      RawZipBytes({{"Set.qplst/a.xml", "a", 1}}, {}, 2)}),
    [](const auto& info) { return std::string(info.param.label); });

// Other is saved last and so is the current project. A question needs three things together: the
// current project, the changed mark, and false as the last argument. The first two exports each
// lack one of them.
TEST_F(ProjectArchivesTest, ExportAsksToSaveOnlyForTheModifiedCurrentProject)
{
    FakePanel panel;
    C().SetProjectComponent(&panel);
    SaveProjectWith("Gig", "v1");
    SaveProjectWith("Other", "v2");
    C().SetProjectChanged(true);
    const std::string out = (mFolder.Path() / "Other.tqconcert").string();
    EXPECT_TRUE(C().ExportProject("Gig", (mFolder.Path() / "Gig.tqconcert").string(), false));
    EXPECT_TRUE(C().ExportProject("Other", out, true));
    EXPECT_TRUE(panel.mQuestions.empty());
    // The call returns true although the question is still open; the panel keeps the continuation,
    // which the test then runs in place of the user's answer.
    EXPECT_TRUE(C().ExportProject("Other", out, false));
    ASSERT_EQ(panel.mQuestions.size(), 1u);
    EXPECT_EQ(panel.mQuestions[0], "Do you want to save the current Playlist before exporting ?");
    EXPECT_TRUE(panel.mContinuation());

    EXPECT_FALSE(C().ExportProject("Missing", out, true));
    // The target's folder does not exist, and the export must fail rather than create it.
    EXPECT_FALSE(C().ExportProject("Gig", (mFolder.Path() / "no" / "Gig.tqconcert").string(), true));
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::ProjectTesting
