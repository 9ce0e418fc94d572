// The console's import of a playlist archive: through the preset manager's
// browser to the playlists kept in the data folder.

#include "PresetDB/BrowserConsoleAccess.h"

#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetArchive.h"
#include "VST3/MessageThread.h"

#include "PresetDbFixture.h"
#include "ZipFile.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

namespace fs = std::filesystem;

// XDG_DATA_HOME pointed at a folder for the scope.
class BrowserConsoleAccessScopedDataHome
{
public:
    // The old value is copied into a std::string before setenv runs, because the pointer getenv
    // returns may not outlive a change to the variable. With no old value the optional stays
    // empty.
    explicit BrowserConsoleAccessScopedDataHome(const fs::path& folder)
    {
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            mPrevious = previous;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    // An earlier value is written back, even an empty one, while a variable that did not exist is
    // removed: empty and absent are different states for later tests in this process.
    ~BrowserConsoleAccessScopedDataHome()
    {
        if (mPrevious)
            ::setenv("XDG_DATA_HOME", mPrevious->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

private:
    std::optional<std::string> mPrevious;
};

TEST(BrowserConsoleAccessTest, ImportsPlaylistArchivesIntoTheDataFolder)
{
    TestSupport::ScopedFolder folder("console");
    // Stands before the model and the browser so that the playlists folder resolves under this
    // temporary folder and not in the user's own data. Being destroyed after them, it also
    // outlasts their use of that path.
    BrowserConsoleAccessScopedDataHome home(folder.Path() / "data");
    PresetBrowserModel model(folder.DatabasePath(), nullptr);
    IPresetManager manager;
    PresetManagerBrowser browser(model);
    browser.SetPresetManager(&manager);
    manager.SetPresetBrowser(&browser);
    BrowserConsoleAccess access(model, manager);

    PlaylistController* playlists = browser.GetPlaylistController();
    ASSERT_NE(playlists, nullptr);
    EXPECT_NE(playlists->GetPlaylistsFolder().find("/data/Quarvin/Solvane X3/Playlist"), std::string::npos);
    ASSERT_TRUE(playlists->CreatePlaylist("Gig", -1, false));
    PresetData preset;
    preset.mId = TestSupport::MakeId("Lead", "Bank", false, "Lead", "", "Ada");
    // The same preset goes in twice and both count: a playlist keeps duplicates, and the import
    // must bring back two entries, not one.
    ASSERT_EQ(playlists->AddPresetsToPlaylist({preset, preset}, 0, -1), 2);
    const std::string archive = (folder.Path() / "gig.tqplaylist").string();
    ASSERT_TRUE(playlists->ExportPlaylists({}, archive));
    ASSERT_TRUE(playlists->DeleteAllPlaylists());
    ASSERT_TRUE(playlists->GetPlaylists().empty());

    // A bare name without its folder and a full path to a file that does not exist are both
    // refused. Neither may leave a playlist behind, or the count of 1 after the real import would
    // not hold.
    EXPECT_FALSE(access.ImportPlaylist("gig.tqplaylist"));
    EXPECT_FALSE(access.ImportPlaylist((folder.Path() / "missing.tqplaylist").string()));
    ASSERT_TRUE(access.ImportPlaylist(archive));
    ASSERT_EQ(playlists->GetPlaylists().size(), 1u);
    EXPECT_EQ(playlists->GetPlaylist(0).name, "Gig");
    EXPECT_EQ(playlists->GetPlaylist(0).presets.size(), 2u);
    // The playing playlist row is what the preset manager sees.
    ASSERT_TRUE(playlists->SelectPreset(1, true, true));
    // Row 1 was selected and the first preset, index 0, is expected: the rows run one ahead of the
    // presets.
    EXPECT_EQ(browser.GetCurrentPlaylistPresetPath(), playlists->GetPlaylist(0).presets[0].filePath);
    EXPECT_EQ(browser.GetCurrentPresetName(), "Lead");
    // The browser is declared after the manager and so destroyed first; without this call the
    // manager would be left holding a pointer to a dead browser.
    manager.SetPresetBrowser(nullptr);
}

// Right after start the browser's set-up is not taken in yet: an import says
// so, and goes through once it is.
TEST(BrowserConsoleAccessTest, AnImportBeforeTheBrowserSettlesSaysSo)
{
    TestSupport::ScopedFolder folder("console-settling");
    BrowserConsoleAccessScopedDataHome home(folder.Path() / "data");
    std::string archive;
    {
        PresetBrowserModel model(folder.DatabasePath(), nullptr);
        IPresetManager manager;
        PresetManagerBrowser browser(model);
        browser.SetPresetManager(&manager);
        PlaylistController* playlists = browser.GetPlaylistController();
        ASSERT_NE(playlists, nullptr);
        ASSERT_TRUE(playlists->CreatePlaylist("Gig", -1, false));
        archive = (folder.Path() / "gig.tqplaylist").string();
        ASSERT_TRUE(playlists->ExportPlaylists({}, archive));
        ASSERT_TRUE(playlists->DeleteAllPlaylists());
    }
    PresetBrowserModel model(folder.DatabasePath(), nullptr);
    IPresetManager manager;
    PresetManagerBrowser browser(model);
    browser.SetPresetManager(&manager);
    manager.SetPresetBrowser(&browser);
    BrowserConsoleAccess access(model, manager);
    model.Initialize(true);
    // Waiting ends the set-up's work but does not take in its result, which is left to
    // ProcessDatabaseChanges. The model is therefore finished yet unsettled here, a state the test
    // can hold without racing a thread.
    model.WaitForSetup();
    ASSERT_FALSE(model.IsSetupSettled());

    const std::vector<std::string> settling{"The preset browser is still reading the presets: import again in a moment."};
    for (const std::string& file : {archive, (folder.Path() / "gig.tqconcert").string()})
    {
        // Append mode creates the empty .tqconcert file but leaves the archive's bytes alone, so
        // both files exist and the refusal cannot come from a missing one.
        std::ofstream(file, std::ios::app).flush();
        std::vector<std::string> refusals;
        EXPECT_FALSE(file == archive ? access.ImportPlaylist(file, &refusals) : access.ImportProject(file, &refusals));
        EXPECT_EQ(refusals, settling) << file;
    }

    model.ProcessDatabaseChanges();
    ASSERT_TRUE(model.IsSetupSettled());
    std::vector<std::string> refusals;
    EXPECT_TRUE(access.ImportPlaylist(archive, &refusals));
    EXPECT_TRUE(refusals.empty());
    manager.SetPresetBrowser(nullptr);
}

// A long import from the console's thread lets go of the message thread
// between its slices: what the message thread runs meanwhile finds the
// import part done, and the console still gets the import's answer.
TEST(BrowserConsoleAccessTest, ALongImportLetsTheMessageThreadRunBetweenItsSlices)
{
    // Asked before getInstance, which creates a manager when there is none; afterwards the answer
    // would always be false.
    const bool ownManager = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    {
        TestSupport::ScopedFolder folder("console-long");
        BrowserConsoleAccessScopedDataHome home(folder.Path() / "data");
        PresetBrowserModel model(folder.DatabasePath(), nullptr);
        IPresetManager manager;
        PresetManagerBrowser browser(model);
        browser.SetPresetManager(&manager);
        manager.SetPresetBrowser(&browser);
        BrowserConsoleAccess access(model, manager);
        PlaylistController* playlists = browser.GetPlaylistController();
        ASSERT_NE(playlists, nullptr);

        constexpr int kPlaylists = 500;
        PresetData preset;
        preset.mId = TestSupport::MakeId("Lead", "Bank", false, "Lead", "", "Ada");
        const std::string bytes = WritePresetDataToString(preset);
        std::string concert = R"(<?xml version="1.0" encoding="utf-8"?><rootnode>)";
        ZipFile zip;
        for (int i = 0; i < kPlaylists; ++i)
        {
            const std::string name = "Set " + std::to_string(i);
            // The path in the description is relative to the playlist's own folder in the archive:
            // for i = 0, a/Lead stands for the entry Many.tqplaylist/Set 0/a/Lead.
            concert += "<playlist name=\"" + name + "\" notes=\"\"><preset name=\"Lead\" path=\"a/Lead\"/></playlist>";
            std::istringstream in(bytes);
            ASSERT_TRUE(zip.AddFile("Many.tqplaylist/" + name + "/a/Lead", in));
        }
        std::istringstream description(concert + "</rootnode>");
        ASSERT_TRUE(zip.AddFile("Many.tqplaylist/plugin.concert.xml", description));
        const fs::path archive = folder.Path() / "Many.tqplaylist";
        {
            std::ofstream out(archive, std::ios::binary);
            zip.Write(out);
        }

        const fs::path made = fs::path(playlists->GetPlaylistsFolder());
        std::atomic<bool> finished{false};
        bool imported = false;
        std::vector<std::string> refusals;
        // Only finished is atomic, and it is set last: imported and refusals are plain variables
        // written by this thread, so the test reads them after join.
        std::thread console([&] {
            imported = access.ImportPlaylist(archive.string(), &refusals);
            finished = true;
        });
        bool sawPartDone = false;
        while (!finished)
        {
            {
                // Taken anew each round and released at the inner brace, before the yield, so that
                // the import can have its next slice. Part done means Set 0 exists while Set 499
                // does not; once seen it stays true, although later rounds find both.
                Quarvin::WrapperLib::ScopedMessageThreadAccess turn;
                sawPartDone = sawPartDone || (fs::exists(made / "Set 0") &&
                                              !fs::exists(made / ("Set " + std::to_string(kPlaylists - 1))));
            }
            std::this_thread::yield();
        }
        console.join();
        EXPECT_TRUE(imported);
        EXPECT_TRUE(refusals.empty());
        EXPECT_TRUE(sawPartDone) << "the import held the message thread from start to end";
        EXPECT_EQ(playlists->GetPlaylists().size(), static_cast<size_t>(kPlaylists));
        manager.SetPresetBrowser(nullptr);
    }
    // Only a manager this test created is deleted, and only after the block above has destroyed
    // the model and browser objects.
    if (ownManager)
        juce::MessageManager::deleteInstance();
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib
