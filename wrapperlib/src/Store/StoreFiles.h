#pragma once
// Copies of downloaded pack trees into the instrument's folders. Links in
// a downloaded tree are never followed nor copied, and a link standing at
// a target is replaced, never written through.

#include <filesystem>
#include <functional>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

// Copies source (file or folder) to destinationFolder / its name; folders
// merge, files replace. False when any entry was not copied.
bool CopyIntoFolder(const std::filesystem::path& source, const std::filesystem::path& destinationFolder);

// Every entry of sourceFolder into destinationFolder; false when source is
// no folder or an entry was not copied.
bool CopyFolderContents(const std::filesystem::path& sourceFolder, const std::filesystem::path& destinationFolder);

// Why sourceFolder's tree may not be copied into destinationFolder as new
// files only; empty when it may. Each entry (its path below sourceFolder)
// first meets the caller's rule, whose non-empty answer is the reason;
// then a link in the source gives linkReason, and an entry whose target
// exists as something else, is a link, or is a file of other bytes gives
// replaceReason. A file already there byte for byte is no replacement.
std::string CheckNewFilesOnly(const std::filesystem::path& sourceFolder,
                              const std::filesystem::path& destinationFolder,
                              const std::function<std::string(const std::filesystem::path&)>& rule,
                              const std::string& replaceReason, const std::string& linkReason);

// Copies the entries of sourceFolder's tree missing in destinationFolder,
// merging folders; never replaces, removes or writes through anything there.
// False when an entry was not copied.
bool CopyNewFiles(const std::filesystem::path& sourceFolder, const std::filesystem::path& destinationFolder);

// Removes the folder with everything in it; errors are logged.
void RemoveTemporaryFolder(const std::filesystem::path& folder);

} // namespace Quarvin::JuceQuarvinLib
