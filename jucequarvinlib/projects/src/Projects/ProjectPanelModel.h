#pragma once
// What the concert panel and the project list show, worked out apart from
// the components: the shown name, the date line, the autosave toggle, the
// project a save added and the deletion question.

#include <optional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::ProjectPanelModel
{

inline constexpr const char* kUnsavedName = "New Concert (unsaved)";
inline constexpr const char* kBypassAutosavePreference = "BypassPlaylistPresetAutosave";
inline constexpr const char* kNoBrowser = "The preset Browser Controller hasn't been created yet";
// Characters a typed project name may hold, and how many.
inline constexpr const char* kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
inline constexpr int kTypedNameLength = 40;

// The name as the panel shows it: from 23 bytes on, its first 19 and "...";
// "*" after it while there are unsaved changes.
std::string DisplayName(const std::string& name, bool modified);

// "Last updated on dd/mm/yyyy" in local time for a date in seconds since the
// epoch; empty when the text is no such number.
std::string LastUpdatedText(const std::string& secondsSinceEpoch);

// The "revert changes when switching preset" toggle: on when the preference
// is missing or equals 1.
bool IsRevertToggleOn(std::optional<float> preference);
// The value a click on the toggle stores.
float NextRevertToggleValue(std::optional<float> preference);

// The name a save added to the list (walked from the start while both agree);
// empty unless exactly one name was added.
std::string AddedName(const std::vector<std::string>& before, const std::vector<std::string>& after);

std::string DeleteQuestion(const std::string& label, const std::string& name);

} // namespace Quarvin::JuceQuarvinLib::ProjectPanelModel
