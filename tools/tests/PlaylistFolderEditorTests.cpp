// Where the playlist editor's file windows open, through the bundle: EXPORT...
// and IMPORT... start in the user's documents (a bare name typed is saved
// there), then in the folder the last of them chose; never in the folder
// the host happened to start in.

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

using namespace Quarvin::Tools;
namespace fs = std::filesystem;

// Editor coordinates: PLAYLISTS, the editor's NEW and its EXPORT... (the
// window's origin at 12, 62).
const juce::Point<int> kPlaylistFolderOpener{344, 77};
const juce::Point<int> kPlaylistFolderNew{59, 132};
const juce::Point<int> kPlaylistFolderExport{192, 704};

// A home folder of the test's own, with its Documents.
class PlaylistFolder : public DataHomeEditorTest
{
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("HOME");
        mPreviousHome = previous ? previous : "";
        mHome = juce::File::createTempFile("solvane-e2e-home");
        mHome.getChildFile("Documents").createDirectory();
        ::setenv("HOME", mHome.getFullPathName().toRawUTF8(), 1);
        DataHomeEditorTest::SetUp();
    }
    void TearDown() override
    {
        DataHomeEditorTest::TearDown();
        mHome.deleteRecursively();
        mPreviousHome.empty() ? ::unsetenv("HOME") : ::setenv("HOME", mPreviousHome.c_str(), 1);
    }
    fs::path HomePath() const { return mHome.getFullPathName().toStdString(); }

    juce::File mHome;
    std::string mPreviousHome;
};

} // namespace

TEST_F(PlaylistFolder, ExportStartsInTheDocumentsThenWhereTheLastExportWent)
{
    OpenFocused();
    ClickAt(kPlaylistFolderOpener, 100, 800);
    // A new playlist, its name kept as offered.
    ClickAt(kPlaylistFolderNew, 100, 500);
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    PumpMessages(400);

    ClickAt(kPlaylistFolderExport, 100, 800);
    ChooseFile("Export the playlists", "Gig");
    EXPECT_TRUE(fs::is_regular_file(HomePath() / "Documents" / "Gig.tqplaylist"))
        << "a bare name is saved in the documents";

    const fs::path elsewhere = HomePath() / "Sets";
    fs::create_directories(elsewhere);
    ClickAt(kPlaylistFolderExport, 100, 800);
    ChooseFile("Export the playlists", elsewhere / "First");
    ASSERT_TRUE(fs::is_regular_file(elsewhere / "First.tqplaylist"));
    ClickAt(kPlaylistFolderExport, 100, 800);
    ChooseFile("Export the playlists", "Second");
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "Second.tqplaylist")) << "the next one starts where the last went";
    EXPECT_FALSE(fs::exists(fs::current_path() / "Second.tqplaylist"));
}
