/*
 * Gives the preset manager its view of the browser model and owns the playlists and the projects
 * built over them. Lookups and registrations take message thread access and pass straight to the
 * model. Playlists come in two stages: the controller and its projects are made first, and their
 * content is read once the set-up has settled, after which the model is told of them. Asking for
 * the playlists runs whichever stage is still due. Program changes go to the playlists or the
 * model, on the message thread.
 */
#include "PresetDB/PresetManagerBrowser.h"

#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "Preset/UserDataFolder.h"
#include "Projects/PlaylistProjectModule.h"
#include "Projects/ProjectController.h"
#include "CLog.h"
#include "VST3/MessageThread.h"

#include <juce_events/juce_events.h>

#include <filesystem>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{

// The model belongs to the message thread, whose timer takes in the set-up's
// changes; the preset manager may call from another thread (a load, an import).
using Quarvin::WrapperLib::ScopedMessageThreadAccess;

std::string PresetManagerBrowser::GetDatabaseFolder()
{
    return std::filesystem::path(mModel.GetDatabasePath()).parent_path().string();
}

std::string PresetManagerBrowser::FindPresetFile(const PresetDataId& id, bool sameFactory)
{
    ScopedMessageThreadAccess access;
    return mModel.FindPresetFilePath(id, sameFactory);
}

bool PresetManagerBrowser::PackExists(const std::string& pack)
{
    ScopedMessageThreadAccess access;
    return mModel.PackExists(pack);
}

bool PresetManagerBrowser::PresetNameExists(const std::string& name)
{
    ScopedMessageThreadAccess access;
    return mModel.PresetNameExists(name);
}

void PresetManagerBrowser::RegisterPreset(const PresetDataId& id, const std::string& path)
{
    ScopedMessageThreadAccess access;
    mModel.AddOrUpdatePreset(id, path);
}

void PresetManagerBrowser::UpdateSmartFilledControllers(bool all)
{
    ScopedMessageThreadAccess access;
    mModel.UpdateSmartFilledControllers(all);
}

void PresetManagerBrowser::RefreshView(int32_t /*viewOption*/)
{
    ScopedMessageThreadAccess access;
    mModel.RefreshResults();
}

PresetManagerBrowser::PresetManagerBrowser(PresetBrowserModel& model) : mModel(model) {}

PresetManagerBrowser::~PresetManagerBrowser()
{
    // The model was given a plain pointer to the playlists. The destructor body runs before the
    // members are destroyed, so the pointer is cleared while the controller still exists.
    mModel.SetPlaylistController(nullptr);
}

std::unique_ptr<PlaylistController> PresetManagerBrowser::MakePlaylistController(PresetBrowserModel* browser,
                                                                                 IPresetManager* manager,
                                                                                 const std::string& dataFolder)
{
    // Checked before any folder is made, so a call without a browser leaves the disk as it was.
    if (browser == nullptr)
        throw std::runtime_error("Creating a PlaylistController without a PresetBrowserController is not allowed !");
    // The folders first: the controller would otherwise make them quietly.
    const std::filesystem::path data(dataFolder);
    if (!std::filesystem::is_directory(data))
        std::filesystem::create_directories(data);
    const std::filesystem::path folder = data / "Playlist";
    if (!std::filesystem::is_directory(folder))
        std::filesystem::create_directories(folder);
    PlaylistController::Services services;
    services.mPresetManager = manager;
    // The callback keeps the plain browser pointer, so the browser must outlive the controller
    // made here. Only kLoaded counts as success; other results come back as false.
    services.mLoadPreset = [browser](const std::string& path) {
        return browser->LoadPresetFromPath(path, 0) == PresetLoadResult::kLoaded;
    };
    return std::make_unique<PlaylistController>(browser->GetDatabasePath(), folder.string(), std::move(services));
}

void PresetManagerBrowser::CreatePlaylistController()
{
    // Set before anything can fail, so GetPlaylistController makes the playlists on its own at
    // most once. After a failure a new attempt needs a direct call of this method.
    mPlaylistsTried = true;
    const std::string data = GetUserDataFolder();
    if (data.empty() || !mModel.IsDatabaseLoaded())
    {
        CLog::Log("database", CLog::kNotice, "no playlists: ", data.empty() ? "no data folder" : "no database");
        return;
    }
    // The new controller is complete before the old one is let go. If making it throws, the
    // members and the model's pointer stay as they were.
    std::unique_ptr<PlaylistController> playlists = MakePlaylistController(&mModel, mManager, data);
    // The old controller and its projects go together; the model never
    // keeps a controller that is gone.
    mModel.SetPlaylistController(nullptr);
    if (mPlaylists)
        mPlaylists->SetProjectController(nullptr);
    // The projects hold a module that refers to the old playlists, so they are destroyed before
    // mPlaylists is replaced.
    mProjects.reset();
    mPlaylists = std::move(playlists);
    // The new controller has read nothing yet, so the import has to run again for it.
    mPlaylistsImported = false;
    // Before the concert file is read: its playlists may have to come from
    // the current project.
    MakeProjects();
}

void PresetManagerBrowser::ImportPlaylistLegacy()
{
    // While the set-up still writes the database the import waits for the
    // next time it settles.
    if (!mPlaylists || mPlaylistsImported || !mModel.IsSetupSettled())
        return;
    // Set before the work starts, so a failed import is not repeated on each later request.
    // CreatePlaylistController clears it for a new controller.
    mPlaylistsImported = true;
    try
    {
        const std::string data = GetUserDataFolder();
        // Passing an error code keeps the checks from throwing: a path that can't be examined
        // simply counts as absent.
        std::error_code error;
        const auto exists = [&error](const std::filesystem::path& path) { return std::filesystem::exists(path, error); };
        // Any one source is enough: the concert file, the older playlist file in the data folder
        // or in its "User" folder, or a current project name.
        const bool anythingToRead =
            exists(mPlaylists->GetConcertFilePath()) || exists(std::filesystem::path(data) / kLegacyPlaylistFileName) ||
            exists(std::filesystem::path(data) / "User" / kLegacyPlaylistFileName) ||
            (mProjects && !mProjects->ReadCurrentProjectName().empty());
        // Without a file to read the playlists are those of the database; an
        // empty concert file is written only once there is something in it.
        if (anythingToRead)
            mPlaylists->ImportPlaylistLegacy(data, GetDatabaseFolder());
        else
        {
            // Nothing to import or convert, now or later: a project carries
            // one playlist from here on.
            if (mManager != nullptr)
                for (const char* key : {kLegacyPlaylistPreference, kLegacyConcertPreference})
                    if (int32_t done = 0; !mManager->GetPreferenceInt(key, done))
                        mManager->SetPreferenceValue(key, false, 1.f);
            // Single playlist mode depends on there being projects. MakeProjects may have failed
            // and left mProjects null, and then the mode is off.
            mPlaylists->SetSinglePlaylistMode(mProjects != nullptr);
            mPlaylists->LoadPlaylists();
        }
        // The last step of both branches, so the model gets the controller only after the
        // playlists have been read. If an earlier step throws, the model keeps the null pointer
        // set in CreatePlaylistController.
        mModel.SetPlaylistController(mPlaylists.get());
    }
    catch (const std::exception& e)
    {
        CLog::Log("database", CLog::kError, "Playlists not opened: ", e.what());
        // The pointer between the two is cut first, then the projects go, then the playlists they
        // refer to. With mPlaylists null, later requests get null and the import returns at once.
        mPlaylists->SetProjectController(nullptr);
        mProjects.reset();
        mPlaylists.reset();
    }
}

PlaylistController* PresetManagerBrowser::GetPlaylistController()
{
    // Not while the set-up writes the database: the playlists' own writes
    // would meet a busy file. The views and the console ask again.
    if (!mModel.IsSetupSettled())
        return nullptr;
    // Made on the first request if nobody has made them before. An exception is logged here, and
    // the caller then gets null.
    if (!mPlaylists && !mPlaylistsTried)
    {
        try
        {
            CreatePlaylistController();
        }
        catch (const std::exception& e)
        {
            CLog::Log("database", CLog::kError, "Playlists not opened: ", e.what());
        }
    }
    // Called on each request; its own checks make it return at once when the playlists are missing
    // or already read.
    ImportPlaylistLegacy();
    return mPlaylists.get();
}

ProjectController* PresetManagerBrowser::GetProjectController()
{
    // Called for its effect: making the playlists also makes the projects. The result is still
    // null if the projects could not be opened.
    GetPlaylistController();
    return mProjects.get();
}

void PresetManagerBrowser::MakeProjects()
{
    PlaylistController* playlists = mPlaylists.get();
    try
    {
        auto projects = std::make_unique<ProjectController>("Playlist");
        // The module's callback needs the controller's address before it moves into mProjects.
        // Moving a unique_ptr leaves the object where it is, so the plain pointer stays good.
        ProjectController* target = projects.get();
        projects->AddModule(std::make_unique<PlaylistProjectModule>(playlists, std::function<void()>(),
                                                                    [target] { target->SetProjectChanged(true); }));
        projects->SetPlaylistController(playlists);
        projects->Init();
        // Stored and told to the playlists only after Init has succeeded. On an exception
        // mProjects stays null and the playlists go on without projects.
        mProjects = std::move(projects);
        playlists->SetProjectController(mProjects.get());
    }
    catch (const std::exception& e)
    {
        CLog::Log("database", CLog::kError, "Projects not opened: ", e.what());
    }
}

void PresetManagerBrowser::SelectProgram(int program)
{
    const auto run = [this, program] {
        // Asking for the playlists may make and import them first. If they are null or empty the
        // program picks a row of the model, and with no rows either, nothing happens.
        PlaylistController* playlists = GetPlaylistController();
        if (playlists != nullptr && !playlists->GetPlaylists().empty())
            playlists->SelectEntryInPlaylist(program);
        else if (!mModel.GetRows().empty())
            mModel.SelectProgram(program);
    };
    // The exception is caught inside the callable because, in the posted case, the original caller
    // is no longer there to handle it.
    auto guarded = [run] {
        try
        {
            run();
        }
        catch (const std::exception& e)
        {
            CLog::Log("database", CLog::kError, "Program change not applied: ", e.what());
        }
    };
    // Run at once where the message thread's state may be used (a test holding it, the UI thread).
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        guarded();
        return;
    }
    // The posted call may run after this object is gone. The weak pointer to mAlive has then
    // expired, and the captured "this" is not used.
    juce::MessageManager::callAsync([alive = std::weak_ptr<bool>(mAlive), guarded] {
        if (alive.lock())
            guarded();
    });
}

std::string PresetManagerBrowser::GetCurrentPlaylistPresetPath()
{
    // Reads the playlists as they stand without making them; an empty text means there are none
    // yet.
    return mPlaylists ? mPlaylists->GetCurrentPreset().filePath : std::string();
}

std::string PresetManagerBrowser::GetCurrentPresetName()
{
    return mPlaylists ? mPlaylists->GetCurrentPreset().name : std::string();
}

void PresetManagerBrowser::SelectPresetByName(const std::string& name)
{
    if (!mPlaylists)
        return;
    const auto& rows = mPlaylists->GetRows();
    // The first preset row with the name wins. Playlist rows are skipped but still counted: with
    // rows playlist, A, B the name B selects row 2.
    for (size_t r = 0; r < rows.size(); ++r)
        if (!rows[r].isPlaylist && rows[r].preset.name == name)
        {
            mPlaylists->SelectPreset(static_cast<int>(r), true, true);
            return;
        }
    // No row has the name, so -1, which is no row index, is passed with the same flags.
    mPlaylists->SelectPreset(-1, true, true);
}

void PresetManagerBrowser::OnPresetLoaded(const PresetData& preset)
{
    // The display texts are built from these copies, so they need no access to the model or its
    // thread.
    mLoadedName = preset.mId.mName;
    mLoadedPack = preset.mId.mPackName;
}

void PresetManagerBrowser::OnCurrentPresetChanged()
{
    // Both handlers only log, so trouble in the browser does not reach the code that has just
    // loaded a preset. The second takes exceptions that don't derive from std::exception.
    try
    {
        mModel.FollowLoadedPreset();
    }
    catch (const std::exception& error)
    {
        CLog::Log("preset", CLog::kError, "The browser could not follow the loaded preset: ", error.what());
    }
    catch (...)
    {
        CLog::Log("preset", CLog::kError, "The browser could not follow the loaded preset");
    }
}

std::string PresetManagerBrowser::GetNotice()
{
    ScopedMessageThreadAccess access;
    return mModel.GetNotice();
}

std::string PresetManagerBrowser::GetDisplayText()
{
    return LoadedDisplayText(mLoadedName);
}

std::string PresetManagerBrowser::LoadedDisplayText(const std::string& name)
{
    return "Preset:\n" + name;
}

TwoLineDisplay PresetManagerBrowser::GetDisplayLines()
{
    TwoLineDisplay lines;
    lines.mLower = mLoadedName;
    lines.mUpper = mLoadedPack;
    return lines;
}

PresetBrowseMarks PresetManagerBrowser::GetBrowseMarks()
{
    return mModel.GetBrowseMarks();
}

} // namespace Quarvin::JuceQuarvinLib
