// Program changes reach the playlists on the message thread: from the host's
// thread they are posted, on the message thread they run at once.

#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Preset/IPresetManager.h"
#include "Preset/UserDataFolder.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <optional>
#include <thread>

namespace juce
{
// Declared by hand so the first test can pump the message queue itself. Called with true it does
// not block: it returns false once no message is pending, which ends the drain loop below.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Quarvin::JuceQuarvinLib
{
namespace
{

// Points XDG_DATA_HOME into a test's own folder for the length of a scope, so that the user data
// folder the tests write to is not the real one. The environment belongs to the whole process, so
// an object of this type has to be made before the code that looks the folder up, and before a
// test starts threads of its own.
class ScopedDataFolder
{
public:
    explicit ScopedDataFolder(const std::filesystem::path& folder)
    {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may point to storage that setenv changes or frees.
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            mPrevious = previous;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    // Puts back what the constructor found. A variable that did not exist is removed again, since
    // leaving it set would send later tests in the same process to a folder that is already gone.
    ~ScopedDataFolder()
    {
        if (mPrevious)
            ::setenv("XDG_DATA_HOME", mPrevious->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

private:
    // Holds no value when the variable was not set at all, which the destructor tells apart from a
    // variable that had some text.
    std::optional<std::string> mPrevious;
};

// Runs the same call, SelectProgram, from two threads and reads the current playlist row after
// each. Row numbers count the playlist's own row too: Gig is row 0 and its two entries are rows 1
// and 2, so program 1 is expected at row 2 and program 0 at row 1.
TEST(PresetManagerBrowserTest, AProgramChangeFromTheHostsThreadSelectsThePlaylistEntryOnTheMessageThread)
{
    // Asked before getInstance, which would create the manager. The answer decides at the end
    // whether this test may delete it or whether it belongs to someone else in the process.
    const bool ownManager = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    // Makes the test's thread the message thread, so the later direct call counts as coming from
    // it and the std::thread below counts as a foreign one.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    {
        // The inner block destroys the locals while the message manager still exists. They go in
        // reverse order: the browser before the manager and the model, and the folder with the
        // database last.
        TestSupport::ScopedFolder folder("program-change");
        ScopedDataFolder home(folder.Path() / "data");
        PresetBrowserModel model(folder.DatabasePath(), nullptr);
        IPresetManager manager;
        PresetManagerBrowser browser(model);
        browser.SetPresetManager(&manager);
        manager.SetPresetBrowser(&browser);
        PlaylistController* playlists = browser.GetPlaylistController();
        ASSERT_NE(playlists, nullptr);
        ASSERT_TRUE(playlists->CreatePlaylist("Gig", -1, false));
        PresetData preset;
        preset.mId = TestSupport::MakeId("Lead", "Bank", false, "Lead", "", "Ada");
        // The same preset is added twice on purpose: duplicates are kept, so the call reports 2
        // and the playlist has two entries to choose between.
        ASSERT_EQ(playlists->AddPresetsToPlaylist({preset, preset}, 0, -1), 2);

        // Joining at once proves that the call has returned, while the queue has not been pumped
        // yet. A posted selection therefore cannot have run, and the row must still be -1.
        std::thread host([&] { browser.SelectProgram(1); });
        host.join();
        EXPECT_EQ(playlists->GetCurrentRow(), -1) << "nothing runs on the host's thread";
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        EXPECT_EQ(playlists->GetCurrentRow(), 2) << "entry 1 of Gig, on the message thread";

        // No message is dispatched between this call and the check, so the row can change from 2
        // to 1 only if the selection runs inside the call.
        browser.SelectProgram(0);
        EXPECT_EQ(playlists->GetCurrentRow(), 1) << "on the message thread at once";
        // The browser is declared after the manager and so is destroyed first. Clearing the
        // pointer here keeps the manager from holding a dead browser.
        manager.SetPresetBrowser(nullptr);
    }
    if (ownManager)
        juce::MessageManager::deleteInstance();
}


// The playlists are made with the browser but read into the database only
// once its set-up has settled: the oldest playlist file is still there after
// the creation and imported on the settle step, once.
TEST(PresetManagerBrowserTest, CreatingThePlaylistsReadsNothingUntilTheImportStep)
{
    TestSupport::ScopedFolder folder("create-playlists");
    ScopedDataFolder home(folder.Path() / "data");
    PresetBrowserModel model(folder.DatabasePath(), nullptr);
    IPresetManager manager;
    PresetManagerBrowser browser(model);
    browser.SetPresetManager(&manager);
    // Looked up after ScopedDataFolder has changed the environment, so the path belongs to this
    // test.
    const std::string dataFolder = GetUserDataFolder();
    ASSERT_FALSE(dataFolder.empty());
    std::filesystem::create_directories(dataFolder);
    const std::filesystem::path legacy = std::filesystem::path(dataFolder) / kLegacyPlaylistFileName;
    {
        // The block closes the stream, so the text is on disk before the import could read it.
        std::ofstream out(legacy);
        out << "<rootnode><playlist idx=\"0\" name=\"Old\"/></rootnode>";
    }
    browser.CreatePlaylistController();
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(dataFolder) / "Playlist"));
    EXPECT_TRUE(std::filesystem::exists(legacy)) << "nothing read at creation";
    EXPECT_EQ(model.GetDatabase().QueryString("SELECT COUNT(*) FROM Playlists"), std::optional<std::string>("0"));

    // The model was never initialized here, so there is no set-up to wait for and the import runs
    // on the first call. The old file disappearing is the sign that it was taken over.
    browser.ImportPlaylistLegacy();
    EXPECT_FALSE(std::filesystem::exists(legacy));
    PlaylistController* playlists = browser.GetPlaylistController();
    ASSERT_NE(playlists, nullptr);
    const auto& read = playlists->GetPlaylists();
    EXPECT_TRUE(std::any_of(read.begin(), read.end(), [](const PlaylistEntry& p) { return p.name == "Old"; }));
    EXPECT_NE(browser.GetProjectController(), nullptr);
}

// While the set-up still writes the database the import waits: the oldest
// playlist file is read once the set-up has been taken in.
TEST(PresetManagerBrowserTest, TheImportWaitsUntilTheSetUpIsTakenIn)
{
    TestSupport::ScopedFolder folder("import-waits");
    ScopedDataFolder home(folder.Path() / "data");
    PresetBrowserModel model(folder.DatabasePath(), nullptr);
    IPresetManager manager;
    PresetManagerBrowser browser(model);
    browser.SetPresetManager(&manager);
    const std::string dataFolder = GetUserDataFolder();
    ASSERT_FALSE(dataFolder.empty());
    std::filesystem::create_directories(dataFolder);
    const std::filesystem::path legacy = std::filesystem::path(dataFolder) / kLegacyPlaylistFileName;
    // The stream is a temporary: it is flushed and closed at the end of this statement.
    std::ofstream(legacy) << "<rootnode><playlist idx=\"0\" name=\"Old\"/></rootnode>";
    // Three steps reach the state between "done" and "taken in": Initialize starts the set-up,
    // WaitForSetup waits for its work to end, and the model still reports it as unsettled until
    // ProcessDatabaseChanges runs.
    model.Initialize(true);
    model.WaitForSetup();
    ASSERT_FALSE(model.IsSetupSettled()) << "the end of the set-up is not taken in yet";
    browser.CreatePlaylistController();
    browser.ImportPlaylistLegacy();
    EXPECT_TRUE(std::filesystem::exists(legacy)) << "nothing read while the set-up is pending";

    model.ProcessDatabaseChanges();
    ASSERT_TRUE(model.IsSetupSettled());
    // The refused call left the file alone, so the import is simply asked for again; this time it
    // reads the file and removes it.
    browser.ImportPlaylistLegacy();
    EXPECT_FALSE(std::filesystem::exists(legacy));
    PlaylistController* playlists = browser.GetPlaylistController();
    ASSERT_NE(playlists, nullptr);
    ASSERT_EQ(playlists->GetPlaylists().size(), 1u);
    EXPECT_EQ(playlists->GetPlaylists()[0].name, "Old");
}

// With no file to read (no concert file, no oldest playlist file, no current
// project) the import step writes nothing: a fresh start leaves no empty
// concert file behind; the first playlist made writes it.
TEST(PresetManagerBrowserTest, AnImportWithNothingToReadWritesNoConcertFile)
{
    TestSupport::ScopedFolder folder("import-nothing");
    ScopedDataFolder home(folder.Path() / "data");
    PresetBrowserModel model(folder.DatabasePath(), nullptr);
    PresetManagerBrowser browser(model);
    browser.CreatePlaylistController();
    browser.ImportPlaylistLegacy();
    PlaylistController* playlists = browser.GetPlaylistController();
    ASSERT_NE(playlists, nullptr);
    EXPECT_TRUE(playlists->GetPlaylists().empty());
    EXPECT_FALSE(std::filesystem::exists(playlists->GetConcertFilePath()));
    ASSERT_TRUE(playlists->CreatePlaylist("Gig", -1, false));
    EXPECT_TRUE(std::filesystem::exists(playlists->GetConcertFilePath()));
}

// Covers the two ways of making the playlists fail: no browser to attach them to, and a data
// folder that cannot hold the Playlist folder.
TEST(PresetManagerBrowserTest, PlaylistsNeedABrowserAndAFolderTheyCanMake)
{
    TestSupport::ScopedFolder folder("create-playlists-errors");
    // Caught by hand rather than with EXPECT_THROW because the exact text is checked as well. The
    // folder check after it shows that the refusal comes before anything is made on disk.
    try
    {
        PresetManagerBrowser::MakePlaylistController(nullptr, nullptr, folder.Path().string());
        ADD_FAILURE() << "made without a browser";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Creating a PlaylistController without a PresetBrowserController is not allowed !");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Playlist"));

    // A data folder that is a file: the error reaches the caller and the
    // playlists made before stay.
    ScopedDataFolder home(folder.Path() / "data");
    PresetBrowserModel model(folder.DatabasePath(), nullptr);
    PresetManagerBrowser browser(model);
    browser.CreatePlaylistController();
    PlaylistController* before = browser.GetPlaylistController();
    ASSERT_NE(before, nullptr);
    // Replaces the data folder with a plain file of the same name, so making a folder below that
    // path has to fail.
    std::filesystem::remove_all(GetUserDataFolder());
    {
        std::ofstream blocker(GetUserDataFolder());
        blocker << "x";
    }
    EXPECT_THROW(browser.CreatePlaylistController(), std::filesystem::filesystem_error);
    // The same pointer must still be there: a failed second creation may not release the
    // controller made by the first.
    EXPECT_EQ(browser.GetPlaylistController(), before);
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib
