#pragma once
// Liking a preset from the browser: the database row and, for a user
// preset, its file, so that the mark survives a rebuilt database.

namespace Quarvin::JuceQuarvinLib
{

class PresetBrowserModel;

// Row index of the result list; false for an index outside it. A file
// that cannot be rewritten keeps the mark in the database only.
bool SetPresetFavorite(PresetBrowserModel& model, int index, bool favorite);

} // namespace Quarvin::JuceQuarvinLib
