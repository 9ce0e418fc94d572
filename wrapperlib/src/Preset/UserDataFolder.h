#pragma once
// Where the plug-in writes: the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share, then "Quarvin/Solvane X3"). The bundle may be installed
// read-only: it ships the factory presets, samples and resources and is
// never written.

#include <functional>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

// Read from the environment at each call; never ends with "/". Empty when
// no absolute folder can be found (no data home, no home); so are the
// folders below it.
std::string GetUserDataFolder();
// The preset database and the user's presets (<instrument>/User/<bank>).
std::string GetUserPresetsFolder();
// Preferences and saved MIDI configurations.
std::string GetUserSettingsFolder();

// False when nothing can be created or changed in the folder (a read-only
// mount, missing permission); a missing folder answers for its nearest
// existing ancestor.
bool IsFolderWritable(const std::string& folder);

// Whether anything (a file, a folder, a link) is at the path; false when its
// status cannot be read.
bool SomethingExistsAt(const std::string& path);

// Copies a file of an older installation to its new place when the new
// place has none; false when nothing was copied.
bool CopyFileIfMissing(const std::string& from, const std::string& to);

namespace Testing
{
// Replaces the writable check (root ignores permission bits); empty restores it.
void SetFolderWritableCheck(std::function<bool(const std::string& folder)> check);
} // namespace Testing

} // namespace Quarvin::JuceQuarvinLib
