#pragma once
// ZIP reading and writing of project files and archives (deflate at the
// maximum level). Failures are returned as text, never thrown.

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

// Extracts every entry of the archive into target (which must exist). Any
// entry that cannot be extracted, or whose path would leave target, fails
// the whole extraction with a reason.
bool ExtractZip(const std::filesystem::path& archive, const std::filesystem::path& target, std::string& error);

} // namespace Quarvin::JuceQuarvinLib
