#pragma once
// Copies of downloaded pack trees into the instrument's folders. Links in
// a downloaded tree are never followed nor copied, and a link standing at
// a target is replaced, never written through.

#include <filesystem>

namespace Quarvin::JuceQuarvinLib
{

// Copies source (file or folder) to destinationFolder / its name; folders
// merge, files replace. False when any entry was not copied.
bool CopyIntoFolder(const std::filesystem::path& source, const std::filesystem::path& destinationFolder);

// Every entry of sourceFolder into destinationFolder; false when source is
// no folder or an entry was not copied.
bool CopyFolderContents(const std::filesystem::path& sourceFolder, const std::filesystem::path& destinationFolder);

// Removes the folder with everything in it; errors are logged.
void RemoveTemporaryFolder(const std::filesystem::path& folder);

} // namespace Quarvin::JuceQuarvinLib
