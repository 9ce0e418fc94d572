// A project exported from one user's data folder and imported by the
// console's access into a clean one carries the same playlists.

#include "PresetDB/BrowserConsoleAccess.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Preset/IPresetManager.h"

#include "ProjectFixture.h"

#include <cstdlib>
#include <optional>

namespace Quarvin::JuceQuarvinLib::ProjectTesting
{
namespace
{

// Points XDG_DATA_HOME at a folder for as long as the object lives. The variable belongs to the
// whole process, so objects whose lifetimes overlap have to end in reverse order.
class ScopedDataHome
{
public:
    explicit ScopedDataHome(const fs::path& folder)
    {
        // Copied into a string at once, since the setenv below may invalidate the pointer getenv
        // returned. The optional keeps a variable that was not set apart from one set to an empty
        // text, and the destructor unsets it in the first case.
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

// One user's browser, playlists and projects.
struct UserSide
{
    UserSide(const fs::path& folder, const std::string& name)
        : home(folder / name), model((folder / (name + ".db3")).string(), nullptr), browser(model),
          access(model, manager)
    {
        browser.SetPresetManager(&manager);
        manager.SetPresetBrowser(&browser);
    }
    // The manager outlives the browser, which is declared after it, so its pointer to the browser
    // is cleared before the members are destroyed.
    ~UserSide() { manager.SetPresetBrowser(nullptr); }

    // Flattens playlists and presets into one list, presets indented by two spaces, so a single
    // comparison covers names, order and which playlist a preset belongs to.
    std::vector<std::string> Playlists()
    {
        std::vector<std::string> out;
        for (const PlaylistEntry& playlist : browser.GetPlaylistController()->GetPlaylists())
        {
            out.push_back(playlist.name);
            for (const PlaylistPresetRow& preset : playlist.presets)
                out.push_back("  " + preset.name);
        }
        return out;
    }

    // Declared first, so the variable is set before the other members are built and restored only
    // after they are gone.
    ScopedDataHome home;
    PresetBrowserModel model;
    IPresetManager manager;
    PresetManagerBrowser browser;
    BrowserConsoleAccess access;
};

TEST(ProjectConsoleImport, ExportedProjectImportsIntoACleanDataFolder)
{
    ScopedFolder folder("console-projects");
    const std::string archive = (folder.Path() / "Gig.tqconcert").string();
    std::vector<std::string> exported;
    {
        // The scope ends the first user before the second begins. Both set the same variable, and
        // the second must find nothing of the first but the archive.
        UserSide first(folder.Path(), "first");
        PlaylistController* playlists = first.browser.GetPlaylistController();
        ASSERT_NE(playlists, nullptr);
        ProjectController* projects = first.browser.GetProjectController();
        ASSERT_NE(projects, nullptr);
        // Shows that the projects folder follows the data home set for this user; otherwise both
        // users could share one store and the import would prove nothing.
        EXPECT_NE(projects->GetProjectsFolder().find("/first/Quarvin/Solvane X3/projects"), std::string::npos);
        ASSERT_TRUE(playlists->CreatePlaylist("Opening", -1, false));
        PresetData preset;
        preset.mId = TestSupport::MakeId("Lead", "Bank", false, "Lead", "", "Ada");
        ASSERT_EQ(playlists->AddPresetsToPlaylist({preset}, 0, -1), 1);
        // A project carries one playlist.
        preset.mId = TestSupport::MakeId("Pad", "Bank", false, "Pad", "", "Ada");
        ASSERT_EQ(playlists->AddPresetsToPlaylist({preset}, 0, -1), 1);
        ASSERT_TRUE(projects->SaveProjectAs("Gig"));
        ASSERT_TRUE(projects->ExportProject("Gig", archive, true));
        // Copied while the first user still exists, to compare after the import.
        exported = first.Playlists();
    }
    UserSide second(folder.Path(), "second");
    // The bare file name is refused, while the full path to the same archive is accepted.
    EXPECT_FALSE(second.access.ImportProject("Gig.tqconcert"));
    ASSERT_TRUE(second.access.ImportProject(archive));
    ProjectController* projects = second.browser.GetProjectController();
    ASSERT_NE(projects, nullptr);
    EXPECT_EQ(projects->GetProjectNames(), (std::vector<std::string>{"Gig"}));
    ASSERT_TRUE(projects->LoadProject("Gig", false, true, false));
    EXPECT_EQ(second.Playlists(), exported);
    // Opening, Lead and Pad. Without this, two empty lists would pass as equal.
    EXPECT_EQ(exported.size(), 3u);
}

// A refused archive tells the console why, and stores nothing.
TEST(ProjectConsoleImport, ARefusedArchiveSaysWhy)
{
    ScopedFolder folder("console-refusals");
    UserSide user(folder.Path(), "user");
    const fs::path archive = folder.Path() / "Gig.tqconcert";
    // The entry holds a single byte but is listed with 3u << 30, which is 3072 MB, so the listed
    // size alone has to bring the refusal.
    WriteText(archive, RawZipBytes({{"Gig.qplst/Playlist/big", "x", 3u << 30}}));
    std::vector<std::string> refusals;
    EXPECT_FALSE(user.access.ImportProject(archive.string(), &refusals));
    // The caller gets exactly one reason.
    EXPECT_EQ(refusals, (std::vector<std::string>{"the archive unpacks to more than 2048 MB"}));
    ProjectController* projects = user.browser.GetProjectController();
    ASSERT_NE(projects, nullptr);
    EXPECT_TRUE(projects->GetProjectNames().empty());
    // No working folder may stay behind after a refusal.
    EXPECT_FALSE(fs::exists(fs::path(projects->GetProjectsFolder()) / "tmp"));
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::ProjectTesting
