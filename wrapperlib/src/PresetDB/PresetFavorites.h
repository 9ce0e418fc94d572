#pragma once
// Liking a preset from the browser: the database row and, for a user
// preset, its file, so that the mark survives a rebuilt database.

namespace Quarvin::JuceQuarvinLib
{

class IPresetManager;
class PresetBrowserModel;

// Row index of the result list; false for an index outside it. A factory
// preset keeps its mark in its ".info" side file, any other in its own file;
// a file that cannot be read or written keeps the mark in the database only.
// The manager, when given, hears "Liked" or "Unliked". A list of liked
// presets, or one that shows them first, is run again.
bool SetPresetFavorite(PresetBrowserModel& model, int index, bool favorite, IPresetManager* manager = nullptr);

} // namespace Quarvin::JuceQuarvinLib
