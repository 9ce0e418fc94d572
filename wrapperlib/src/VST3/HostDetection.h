#pragma once

#include <string>
#include <string_view>

namespace Quarvin::WrapperLib
{
// Host application numbers, 0..47; kHostTypeNames gives the display names.
constexpr int kHostTypeCount = 48;

// Display names in number order (also the items of "PluginHostType").
extern const char* const kHostTypeNames[kHostTypeCount];

// Identifies the host from the running executable's path. Never fails:
// anything unrecognised is 0 ("Unknown Host"). Not cached; any thread.
int GetHostApplicationType();

// Tests only: the path the detection reads instead of the running
// executable's (nullptr reads it again). The text must outlive its use.
void SetHostExecutablePathForTests(const char* path);

// The detection rules applied to a given executable path and main bundle
// name (the latter only matters inside the audio-unit hosting service).
int GetHostApplicationTypeFromPath(const std::string& fullPath, const std::string& mainBundleName);

// Display name of a host number; "Unknown Host" outside 0..47.
const char* GetHostTypeName(int hostType);

// Host group stored by the plug-in object at initialisation.
int GetHostGroup(int hostType);

// Case-insensitive containment, ASCII only: the same whatever the locale.
bool ContainsNoCase(std::string_view text, std::string_view searched);
} // namespace Quarvin::WrapperLib
