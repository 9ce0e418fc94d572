#pragma once
// Recursive copy of a folder tree into a new folder.

#include <filesystem>

namespace Quarvin::JuceQuarvinLib
{

// Copies the whole tree of source into destination, which must not exist
// (or, with allowEmptyDestination, be an empty folder). Throws
// std::runtime_error when the source is not a folder or the destination is
// refused; file system errors (a file already at its target) go through as
// std::filesystem::filesystem_error. Nothing is rolled back.
void CopyDirectory(const std::filesystem::path& source, const std::filesystem::path& destination,
                   bool allowEmptyDestination);

} // namespace Quarvin::JuceQuarvinLib
