#pragma once
// Deleting one preset of the browser: its rows and its file, or, for a preset
// that a playlist holds, its playlist entry with its folder (through the
// playlists, on their own connection). The browser's delete command, the
// deletion of packs and the sound-design tool use them.

#include <string>

namespace Quarvin::JuceQuarvinLib
{
class PlaylistController;
class PresetBrowserModel;

// Looks the key up by the file path, then as below.
void RemovePresetFromDatabase(PresetBrowserModel& model, PlaylistController* playlists, const std::string& path);
// key: the preset's key as decimal text (empty when no row holds the path).
// When the file cannot be deleted the rows stay (logged).
void RemovePresetFromDatabaseByKey(PresetBrowserModel& model, PlaylistController* playlists, const std::string& key,
                                   const std::string& path);

} // namespace Quarvin::JuceQuarvinLib
