#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Quarvin {

// A single path component: non-empty, not "." or "..", no '/' and no NUL.
bool IsSafePathComponent(std::string_view name);

// `relative` resolved under `root` (symlinks of the existing part included); nullopt when it is absolute or leaves root.
// An empty `relative` resolves to root itself. Paths holding a NUL are refused.
std::optional<std::filesystem::path> ResolveUnder(const std::filesystem::path& root,
                                                  const std::filesystem::path& relative);

// `path` lexically below `root` (both absolute and normal), root itself excluded; no file is looked at.
bool IsLexicallyInside(const std::filesystem::path& root, const std::filesystem::path& path);

// Writes text as the whole file at path: it goes beside it ("<path>.tmp") and is renamed over it, so a write
// cut off at any point (a killed process, a full disk) leaves the previous file whole. A symbolic link at path
// is refused and its target left alone; one at the temporary name is removed, not followed. Writers of one
// path take turns, in any process. False with the reason in error.
bool WriteFileReplacing(const std::string& path, std::string_view text, std::string& error);

// Both regular files readable and byte for byte the same. Once stop is set
// the reading ends, answering false.
bool SameFileBytes(const std::filesystem::path& a, const std::filesystem::path& b,
                   const std::atomic<bool>* stop = nullptr);

} // namespace Quarvin
