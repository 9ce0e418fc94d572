#pragma once

#include <string>

namespace Quarvin {

// Absolute path of the binary that holds this code (the .so inside the bundle).
std::string GetDyLibFullPath();
// Path of the host's executable.
std::string GetHostFullPath();
// Name of the host application (its executable's file name).
std::string GetMainBundleName();

// "/a/b/c/" -> "/a/b"; "/a" and bare names -> "".
std::string GetParentFolder(const std::string& path);
std::string RemoveTrailingSeparators(const std::string& path);
std::string GetFileName(const std::string& path);
std::string RemoveExtension(const std::string& path);
// ".svg" for "/x/y.svg"; the whole input when the name has no extension.
std::string GetFileExtension(const std::string& path);
std::string StripLibPrefix(const std::string& name);
// "lib" + name + ".so"
std::string MakeDylibName(const std::string& name);
std::string GetPathSeparator();

// Special folders, by index:
// 0 program data (the user's XDG data home), 1 and 2 none, 3 desktop,
// 4 downloads, 5 home, 6 root, 7 documents. Returns false for an index above 7.
bool GetSpecialFolderPath(unsigned index, std::string& out);
inline bool GetSpecialFolderPath(int index, std::string& out)
{
    return GetSpecialFolderPath(static_cast<unsigned>(index), out);
}

// The working folder derived from the binary's location (never ends with "/").
std::string GetPluginFolder();
// The same computation for a given binary path.
std::string GetPluginFolderFor(const std::string& binaryPath);
std::string GetPluginParentFolder();

// Replaces every occurrence of search (never empty) and resumes behind each
// inserted replacement; replaced tells whether any was found.
std::string ReplaceAllCopy(const std::string& text, const std::string& search, const std::string& replacement,
                           bool& replaced);

} // namespace Quarvin
