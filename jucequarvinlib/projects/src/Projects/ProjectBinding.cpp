/*
 * Reaches the project and playlist controllers through the preset manager's browser, and polls for
 * them while they are missing. The lookups answer null for any absent step, while RequireBrowser
 * throws, so a caller picks between waiting and failing.
 */
#include "Projects/ProjectBinding.h"

#include "Projects/ProjectPanelModel.h"

#include "CLog.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"

#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{

ProjectController* FindProjects(IPresetManager* manager)
{
    IPresetBrowser* browser = manager != nullptr ? manager->GetPresetBrowser() : nullptr;
    return browser != nullptr ? browser->GetProjectController() : nullptr;
}

PlaylistController* FindProjectPlaylists(IPresetManager* manager)
{
    IPresetBrowser* browser = manager != nullptr ? manager->GetPresetBrowser() : nullptr;
    return browser != nullptr ? browser->GetPlaylistController() : nullptr;
}

void RequireBrowser(IPresetManager* manager)
{
    if (manager == nullptr || manager->GetPresetBrowser() == nullptr)
        throw std::runtime_error(ProjectPanelModel::kNoBrowser);
}

void GuardProjectEvent(const char* what, const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, what, ": ", e.what());
    }
}

void ProjectBindRetry::Start()
{
    timerCallback();
}

void ProjectBindRetry::timerCallback()
{
    // Starts out true so that an attempt that throws counts as finished: its error is logged once
    // instead of on each tick.
    bool done = true;
    try
    {
        done = mAttempt();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "Projects not bound: ", e.what());
    }
    // Start calls in with no timer running, so a first false starts it; later ticks find it
    // running.
    if (done)
        stopTimer();
    else if (!isTimerRunning())
        startTimer(kIntervalMs);
}

} // namespace Quarvin::JuceQuarvinLib
