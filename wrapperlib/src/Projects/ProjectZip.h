#pragma once
// ZIP reading and writing of project files and archives (deflate at the
// maximum level). Failures are returned as text, never thrown.

#include <cstdint>
#include <filesystem>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

// Writes the content of folder into a ZIP file at destination. With a root
// name, everything goes below a folder of that name; without one, the
// folder's children are the archive's root. False with a reason on failure;
// destination is then not created.
bool WriteFolderToZip(const std::filesystem::path& folder, const std::string& rootName,
                      const std::filesystem::path& destination, std::string& error);

// What a project archive may unpack to, all entries together, and how many
// entries it may hold: a small archive that claims or inflates to more is
// refused before anything is written.
inline constexpr uint64_t kMaxUnpackedProjectBytes = uint64_t(2) << 30;
inline constexpr uint32_t kMaxProjectEntries = 20000;

// Extracts every entry of the archive into target (which must exist). The
// archive's directory is checked against the file first (no ZIP64, no entry
// outside the file, the listed sizes within maxUnpackedBytes), and no entry
// is inflated past its listed size. Any entry that cannot be extracted, or
// whose path would leave target, fails the whole extraction with a reason;
// what was written into target then stays for the caller to remove.
bool ExtractZip(const std::filesystem::path& archive, const std::filesystem::path& target, std::string& error,
                uint64_t maxUnpackedBytes = kMaxUnpackedProjectBytes);

} // namespace Quarvin::JuceQuarvinLib
