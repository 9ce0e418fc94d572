/*
 * Connects the playlist controller to projects: the project calls are passed on to it, and its
 * change notices come back through a Watcher as the edited callback. Saving runs the autosave
 * first, then writes the playlists; after a load the playlists are read again and the preset that
 * was current is looked up by name. The playlist controller is held by plain pointer and must
 * outlive this module, whose destructor may still use it.
 */
#include "Projects/PlaylistProjectModule.h"

#include "CLog.h"
#include "PresetDB/PlaylistController.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

class PlaylistProjectModule::Watcher : public PlaylistController::IView
{
public:
    explicit Watcher(std::function<void()> edited) : mEdited(std::move(edited)) {}
    void OnPlaylistsChanged() override
    {
        // A standard exception is logged and stops here, so that it does not unwind through the
        // playlist controller's notification.
        try
        {
            mEdited();
        }
        catch (const std::exception& e)
        {
            CLog::Log("internal", CLog::kError, "Project not marked as changed: ", e.what());
        }
    }
    void OnCurrentPresetChanged(int) override {}
    void AutoScrollToIndex(int) override {}
    void HighlightRow(int) override {}

private:
    std::function<void()> mEdited;
};

PlaylistProjectModule::PlaylistProjectModule(PlaylistController* playlists, std::function<void()> autosave,
                                             std::function<void()> edited)
    : mPlaylists(playlists)
    , mAutosave(std::move(autosave))
{
    if (edited)
    {
        mWatcher = std::make_unique<Watcher>(std::move(edited));
        // Registered by raw pointer, so the destructor takes the view out before mWatcher is
        // destroyed.
        mPlaylists->AddView(mWatcher.get());
    }
}

PlaylistProjectModule::~PlaylistProjectModule()
{
    if (mWatcher)
        mPlaylists->RemoveView(mWatcher.get());
}

void PlaylistProjectModule::OnProjectLoaded()
{
    // Copied as text before InitFromFile, since the rows may differ afterwards. The first preset
    // row of that name is selected; without a match nothing is selected here.
    const std::string current = mPlaylists->GetCurrentPreset().name;
    mPlaylists->InitFromFile();
    if (current.empty())
        return;
    const auto& rows = mPlaylists->GetRows();
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (!rows[row].isPlaylist && rows[row].preset.name == current)
        {
            // The project brought its own copy of the file: read even at the same path.
            mPlaylists->SelectPreset(-1, true, true);
            mPlaylists->SelectPreset(static_cast<int>(row), false, false);
            return;
        }
}

bool PlaylistProjectModule::ResetForNewProject(bool leaveEmpty)
{
    const bool removed = mPlaylists->DeleteAllPlaylists();
    if (leaveEmpty)
        return removed;
    // The result of the deletion counts only when no untitled playlist is to follow.
    return mPlaylists->CreateUntitledPlaylist();
}

bool PlaylistProjectModule::SaveData()
{
    if (mAutosave)
        mAutosave();
    return mPlaylists->SaveToFile();
}

std::string PlaylistProjectModule::GetDataPath()
{
    return mPlaylists->GetPlaylistsFolder();
}

void PlaylistProjectModule::PrepareForImport(const std::string& projectFolder)
{
    const fs::path folder = fs::path(projectFolder) / "Playlist";
    std::error_code ec;
    // A folder that is missing or cannot be queried is only logged, so the import goes on without
    // it.
    if (fs::is_directory(folder, ec))
        mPlaylists->PrepareForImport(folder.string());
    else
        CLog::Log("internal", CLog::kWarning,
                  "PlaylistProjectModule::PrepareForImport : 'Playlist' directory not found in ", projectFolder);
}

void PlaylistProjectModule::PrepareForExport(const std::string& projectFolder, std::vector<std::string>& problems)
{
    const fs::path folder = fs::path(projectFolder) / "Playlist";
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        mPlaylists->PrepareForExport(folder.string(), &problems);
    else
        CLog::Log("internal", CLog::kWarning,
                  "PlaylistProjectModule::PrepareForExport : 'Playlist' directory not found in ", projectFolder);
}

} // namespace Quarvin::JuceQuarvinLib
