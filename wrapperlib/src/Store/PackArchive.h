#pragma once
// Store pack archives: a scan that refuses the whole pack on any unsafe
// entry, extraction into a staging folder, and the move into place once
// the pack's descriptor ("Presets/<name>.json") is known to be there.

#include <cstdint>
#include <filesystem>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

// A pack name that may become one path component: not empty, not "." or
// "..", no separator, no NUL.
bool IsPlainPackName(const std::string& name);

// An entry name that stays below the folder it is extracted to: relative,
// no ".." component, no NUL.
bool IsSafeEntryName(const std::string& name);

// True when every entry of the archive is a plain file or folder with a
// safe name (no absolute path, "..", symlink, device, or encrypted entry).
bool ScanPackArchive(const std::filesystem::path& archive, std::string& error);

// What a pack may unpack to at most, all entries together: a small
// archive that inflates past it (a ZIP bomb) is refused.
inline constexpr uint64_t kMaxUnpackedPackBytes = uint64_t(4) << 30;

// Scans, extracts into a staging folder beside destination, checks the
// descriptor and only then replaces destination with the staged folder.
// Nothing is written outside the staging folder before that move; on
// failure the staging folder is removed and destination is left as it was.
// The entries' listed sizes must stay within maxUnpackedBytes, and no entry
// is inflated past its listed size, whatever its data holds.
bool InstallPackArchive(const std::filesystem::path& archive, const std::filesystem::path& destination,
                        std::string& error, uint64_t maxUnpackedBytes = kMaxUnpackedPackBytes);

} // namespace Quarvin::JuceQuarvinLib
