#pragma once

#include <filesystem>
#include <optional>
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

} // namespace Quarvin
