/*
 * Reaches the preset manager, the browser model and the playlists by going from the builder to its
 * manager and on to the manager's browser. The two Find functions answer null when a link is
 * missing, while RequirePlaylistController throws, which lets it return a reference.
 */
#include "Browser/BrowserModelAccess.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/UIBuilder.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"
#include "PresetDB/PlaylistController.h"

#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Browser
{

IPresetManager* FindPresetManager(SShared& shared)
{
    // The cast gives null both for a null generator and for one of another kind, so either case
    // ends as "no manager".
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.generator);
    return builder != nullptr ? builder->GetPresetManager() : nullptr;
}

PresetBrowserModel* FindBrowserModel(IPresetManager* manager)
{
    if (manager == nullptr)
        return nullptr;
    IPresetBrowser* browser = manager->GetPresetBrowser();
    return browser != nullptr ? browser->GetBrowserModel() : nullptr;
}

PlaylistController& RequirePlaylistController(IPresetManager* manager)
{
    IPresetBrowser* browser = manager != nullptr ? manager->GetPresetBrowser() : nullptr;
    // The model is checked before the playlists, so without a model this error comes even if a
    // playlist controller exists.
    if (browser == nullptr || browser->GetBrowserModel() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    if (PlaylistController* playlists = browser->GetPlaylistController())
        return *playlists;
    CLog::Log("init", CLog::kError, "PresetBrowserController : PlaylistController not initialized yet !");
    throw CException("The playlist controller is notinitialized yet.", "GetPlaylistController", 4899);
}

} // namespace Quarvin::JuceQuarvinLib::Browser
