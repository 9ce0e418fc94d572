#pragma once
// How a view built from the interface description reaches the preset
// manager and the browser model of its plug-in instance.

#include "DeclarativeXml/SShared.h"

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;
class PlaylistController;
class PresetBrowserModel;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

// The builder's preset manager; null when the interface has none.
IPresetManager* FindPresetManager(SShared& shared);
// The model, made on first use when the plug-in defers it; null until it exists.
PresetBrowserModel* FindBrowserModel(IPresetManager* manager);
// The browser's playlists; throws std::runtime_error without a browser and
// CException (logged) while the playlists are not made yet.
PlaylistController& RequirePlaylistController(IPresetManager* manager);

} // namespace Quarvin::JuceQuarvinLib::Browser
