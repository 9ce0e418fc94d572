// The concert panel: names, marks and dates, the save-first question,
// naming and renaming, the concert menu and exports.

#include "ProjectViewsFixture.h"

namespace Quarvin::JuceQuarvinLib::ProjectViewTesting
{
namespace
{

TEST_F(ProjectViewsTest, ThePanelShowsTheProjectItsChangesAndItsDate)
{
    EXPECT_EQ(mProjects->GetProjectComponent(), mPanel);
    EXPECT_EQ(Shown(), "New Concert (unsaved)");
    EXPECT_FALSE(mPanel->GetSaveContainer()->isVisible());

    // Saving a project that has no name asks for one, proposing " Copy".
    mPanel->SaveProject();
    ASSERT_TRUE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetNameEditor()->GetText(), " Copy");
    EXPECT_EQ(mPopup->GetTitleButton()->GetText(), "Save As");
    Name("Gig");
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_TRUE(Exists("Gig"));
    EXPECT_EQ(Shown(), "Gig");
    EXPECT_EQ(mPanel->GetDescription()->GetText().rfind("Last updated on ", 0), 0u);

    // An edit of the playlists marks the project; the save container shows.
    ASSERT_TRUE(mPlaylists->CreateUntitledPlaylist());
    EXPECT_EQ(Shown(), "Gig*");
    EXPECT_TRUE(mPanel->GetSaveContainer()->isVisible());
    EXPECT_EQ(mPanel->GetPanelButtons()->getX(), mPanel->GetNameDisplay()->getRight());
    mPanel->SaveProject();
    EXPECT_EQ(Shown(), "Gig");
    EXPECT_FALSE(mPanel->GetSaveContainer()->isVisible());

    // The controller outlives the interface: the views leave it.
    mRoot.reset();
    EXPECT_EQ(mProjects->GetProjectComponent(), nullptr);
    EXPECT_EQ(mProjects->GetProjectList(), nullptr);
    mPlaylists->CreateUntitledPlaylist();
}

// "Yes" to the save-first question: when the save has to ask for a name, the
// action waits for it, and a cancelled naming drops the action.
TEST_F(ProjectViewsTest, SaveFirstWaitsForTheNameItAsksFor)
{
    int ran = 0;
    const auto action = [&ran] {
        ++ran;
        return true;
    };
    mPanel->PromptSaveBeforeAction("Save first?", action);
    EXPECT_EQ(MessageTitle(), "Warning");
    Answer(0);
    ASSERT_TRUE(mPopup->isVisible()) << "the save turned into Save As";
    EXPECT_EQ(ran, 0) << "the action waits for the name";
    Name("First");
    EXPECT_TRUE(Exists("First"));
    EXPECT_EQ(ran, 1);

    mProjects->SetProjectChanged(true);
    std::remove((fs::path(mProjects->GetProjectsFolder()) / "project_info.xml").c_str());
    mPanel->PromptSaveBeforeAction("Save first?", action);
    Answer(0);
    Press(*mPopup->GetCancelButton());
    EXPECT_EQ(ran, 1) << "no name, no action: nothing unsaved is lost";

    // "No" runs the action at once; with a named project "Yes" saves and runs it.
    mPanel->PromptSaveBeforeAction("Save first?", action);
    Answer(1);
    EXPECT_EQ(ran, 2);
}

TEST_F(ProjectViewsTest, NamingNewAndRenamedProjects)
{
    mPanel->NewProject();
    EXPECT_EQ(mPopup->GetTitleButton()->GetText(), "New Playlist");
    EXPECT_EQ(mPopup->GetNameEditor()->GetText(), "");
    Name("Live");
    ASSERT_TRUE(Exists("Live"));
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "Live");
    EXPECT_EQ(mPlaylists->GetPlaylists().size(), 1u) << "a new project starts with one playlist";

    // A refused name shows why and runs nothing.
    mPanel->NewProject();
    Name("live");
    EXPECT_EQ(MessageTitle(), "Action canceled");
    EXPECT_EQ(mProjects->GetProjectNames().size(), 1u);

    // Renaming to the same name does nothing; another case is refused (the
    // old project exists); a new name moves the project.
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuRename);
    EXPECT_EQ(mPopup->GetTitleButton()->GetText(), "Rename Playlist");
    EXPECT_EQ(mPopup->GetNameEditor()->GetText(), "Live");
    mMessageTitle->SetText("");
    Name("Live");
    EXPECT_EQ(MessageTitle(), "");
    EXPECT_TRUE(Exists("Live"));
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuRename);
    Name("LIVE");
    EXPECT_EQ(MessageTitle(), "Action canceled");
    EXPECT_TRUE(Exists("Live"));
    // A save under the new name that fails keeps the old project.
    mProjects->mFail = true;
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuRename);
    Name("Tent");
    EXPECT_TRUE(Exists("Live"));
    EXPECT_FALSE(Exists("Tent"));
    mProjects->mFail = false;
    ASSERT_TRUE(mProjects->LoadProject("Live", true, true, false));
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuRename);
    Name("Stage");
    EXPECT_FALSE(Exists("Live"));
    ASSERT_TRUE(Exists("Stage"));
    EXPECT_EQ(Shown(), "Stage");
    ASSERT_EQ(mList->GetRowCount(), 1);
    EXPECT_EQ(mList->GetRow(0)->GetProjectName(), "Stage");
}

TEST_F(ProjectViewsTest, TheConcertMenuFollowsTheSelectionAndTheToggle)
{
    const auto texts = [this] {
        std::vector<std::string> items;
        const juce::PopupMenu menu = mPanel->BuildConcertMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (!it.getItem().isSeparator)
                items.push_back(std::to_string(it.getItem().itemID) + " " + it.getItem().text.toStdString()
                                + (it.getItem().isTicked ? " [x]" : ""));
        return items;
    };
    const std::vector<std::string> fresh{"1 Save Playlist As", "2 Rename Playlist", "3 Revert changes on Playlist",
                                         "4 Import Preset", "5 Export Playlist", "6 Delete Playlist",
                                         "9 Revert changes when switching Preset [x]", "10 Update Preset"};
    EXPECT_EQ(texts(), fresh);

    // "Save Preset As" only for exactly one selected preset row.
    ASSERT_TRUE(mPlaylists->CreatePlaylist("Set", -1, false));
    ASSERT_EQ(mPlaylists->AddPresetsToPlaylist({Preset("Piano"), Preset("Pad")}, 0, -1), 2);
    mPlaylistView->ClickRow(0, {}, false);
    EXPECT_EQ(texts().size(), fresh.size()) << "a header row";
    mPlaylistView->ClickRow(1, {}, false);
    EXPECT_EQ(texts()[6], "7 Save Preset As");
    // The playlist editor's save as takes it (this row has no preset file
    // behind it, which the editor reports).
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuSavePresetAs);
    Pump();
    EXPECT_EQ(mPlaylistView->GetLastMessage(), "An error occured while reading preset file.");
    mPlaylistView->ClickRow(2, {true, false, false}, false);
    EXPECT_EQ(texts().size(), fresh.size()) << "two rows";

    mPanel->RunConcertMenuItem(ProjectComponent::kMenuRevertToggle);
    EXPECT_EQ(mManager.preferences["BypassPlaylistPresetAutosave"], 0.f);
    EXPECT_EQ(texts().back(), "9 Revert changes when switching Preset") << "no Update Preset while off";
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuRevertToggle);
    EXPECT_EQ(mManager.preferences["BypassPlaylistPresetAutosave"], 1.f);

    // Update Preset without a modified playlist preset changes nothing.
    mProjects->SaveProjectAs("Gig");
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuUpdatePreset);
    EXPECT_FALSE(mProjects->IsProjectChanged());
}

// The menu's Delete names the concert it asks about; an unsaved one has
// nothing to delete and says so instead of asking about an empty name.
TEST_F(ProjectViewsTest, DeleteAsksAboutTheSavedConcertAndRefusesAnUnsavedOne)
{
    ASSERT_EQ(mProjects->GetCurrentProjectName(), "");
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuDelete);
    EXPECT_EQ(MessageTitle(), "Action canceled");
    EXPECT_EQ(MessageText(), "This Playlist has not been saved: there is nothing to delete.");

    ASSERT_TRUE(mProjects->SaveProjectAs("Gig"));
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuDelete);
    EXPECT_EQ(MessageTitle(), "Warning");
    EXPECT_NE(MessageText().find("Playlist \"Gig\" ?"), std::string::npos) << MessageText();
    EXPECT_TRUE(Exists("Gig")) << "nothing goes before the answer";
}

// A preset using more sample files than an archive's list may hold stops
// the project's export: no archive is written, the user is told why, and
// the unpacked copy it worked on goes.
TEST_F(ProjectViewsTest, AnExportThatCannotCarryAPresetsSamplesFailsAndSaysWhy)
{
    ASSERT_TRUE(mProjects->CreateNewProject("Tour", true, false));
    ASSERT_TRUE(mPlaylists->CreatePlaylist("Night", 0, false));
    ASSERT_EQ(mPlaylists->AddPresetsToPlaylist({Preset("Piano")}, 0, -1), 1);
    ASSERT_TRUE(mProjects->SaveProject());
    mManager.sampleFiles = kMaxFileListEntries + 1;
    const fs::path out = mFolder.Path() / "out";
    fs::create_directories(out);
    mList->ExportProjectTo("Tour", (out / "Copy").string());
    EXPECT_FALSE(fs::exists(out / "Copy.tqconcert"));
    EXPECT_TRUE(mMessage->isVisible());
    EXPECT_EQ(MessageTitle(), "Error");
    EXPECT_EQ(MessageText(), "The " + mProjects->GetLabel() +
                                 " Tour could not be exported.\nThe samples of preset Piano cannot be exported: it "
                                 "uses 4097 files, more than the 4096 an archive may hold");
    EXPECT_FALSE(fs::exists(mFolder.Path() / "projects" / "tmp"));
    Answer(1);
    // Within the bound the same export is written.
    mManager.sampleFiles = 0;
    mList->ExportProjectTo("Tour", (out / "Copy").string());
    EXPECT_TRUE(fs::exists(out / "Copy.tqconcert"));
}

// Export from the menus (the file chooser's work), then import into another
// user folder: the same playlists come back.
TEST_F(ProjectViewsTest, ExportedConcertsImportIntoACleanFolder)
{
    ASSERT_TRUE(mProjects->CreateNewProject("Tour", true, false));
    ASSERT_TRUE(mPlaylists->CreatePlaylist("Night", 0, false));
    ASSERT_EQ(mPlaylists->AddPresetsToPlaylist({Preset("Piano"), Preset("Pad")}, 0, -1), 2);
    ASSERT_TRUE(mProjects->SaveProject());
    const fs::path out = mFolder.Path() / "out";
    fs::create_directories(out);
    // A name typed without an extension gets the one the import takes.
    mPanel->ExportTo((out / "Tour").string());
    mList->ExportProjectTo("Tour", (out / "Copy").string());
    ASSERT_TRUE(fs::exists(out / "Tour.qplst"));
    ASSERT_TRUE(fs::exists(out / "Copy.tqconcert"));

    TestSupport::ScopedFolder clean("projectviews-clean");
    {
        Database db(clean.DatabasePath());
        PrepareSchema(db);
    }
    PlaylistController playlists(clean.DatabasePath(), (clean.Path() / "Playlist").string(), {});
    ProjectController projects("Playlist", (clean.Path() / "projects").string());
    projects.AddModule(std::make_unique<PlaylistProjectModule>(&playlists));
    projects.Init();
    ASSERT_TRUE(projects.ImportProject((out / "Copy.tqconcert").string()));
    ASSERT_TRUE(projects.LoadProject("Copy", false, true, false));
    std::vector<std::string> names;
    for (const PlaylistRow& row : playlists.GetRows())
        names.push_back(row.isPlaylist ? "[" + row.playlist.name + "]" : row.preset.name);
    EXPECT_EQ(names, (std::vector<std::string>{"[Night]", "Piano", "Pad"}));
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::ProjectViewTesting
