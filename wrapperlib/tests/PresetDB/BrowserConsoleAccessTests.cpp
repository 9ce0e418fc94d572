// The console's import of a playlist archive: through the preset manager's
// browser to the playlists kept in the data folder.

#include "PresetDB/BrowserConsoleAccess.h"

#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Preset/IPresetManager.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

namespace fs = std::filesystem;

// XDG_DATA_HOME pointed at a folder for the scope.
class ScopedDataHome
{
public:
    explicit ScopedDataHome(const fs::path& folder)
    {
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            mPrevious = previous;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~ScopedDataHome()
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
    ScopedDataHome home(folder.Path() / "data");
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
    ASSERT_EQ(playlists->AddPresetsToPlaylist({preset, preset}, 0, -1), 2);
    const std::string archive = (folder.Path() / "gig.tqplaylist").string();
    ASSERT_TRUE(playlists->ExportPlaylists({}, archive));
    ASSERT_TRUE(playlists->DeleteAllPlaylists());
    ASSERT_TRUE(playlists->GetPlaylists().empty());

    EXPECT_FALSE(access.ImportPlaylist("gig.tqplaylist"));
    EXPECT_FALSE(access.ImportPlaylist((folder.Path() / "missing.tqplaylist").string()));
    ASSERT_TRUE(access.ImportPlaylist(archive));
    ASSERT_EQ(playlists->GetPlaylists().size(), 1u);
    EXPECT_EQ(playlists->GetPlaylist(0).name, "Gig");
    EXPECT_EQ(playlists->GetPlaylist(0).presets.size(), 2u);
    // The playing playlist row is what the preset manager sees.
    ASSERT_TRUE(playlists->SelectPreset(1, true, true));
    EXPECT_EQ(browser.GetCurrentPlaylistPresetPath(), playlists->GetPlaylist(0).presets[0].filePath);
    EXPECT_EQ(browser.GetCurrentPresetName(), "Lead");
    manager.SetPresetBrowser(nullptr);
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib
