#pragma once
// The sound store inside the plug-in: every instance's preset browser is a
// store controller fed by a download service whose base URL is the
// preference below (the demo catalogue folder in the resources when unset).

#include <string>

namespace Quarvin::JuceQuarvinLib
{

class IPresetManager;
class SoundStoreController;

inline constexpr const char* kStoreBaseUrlPreference = "Pref_SoundStore_BaseUrl";

// Registers the store's browser factory; called once when the bundle loads.
// A base URL given here is used instead of GetStoreBaseUrl's.
void InstallSoundStore(const std::string& baseUrl = {});

// The base URL an instance uses: the preference, else "file://" and the
// resources folder's "store" folder.
std::string GetStoreBaseUrl(IPresetManager* manager);

} // namespace Quarvin::JuceQuarvinLib
