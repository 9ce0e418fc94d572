#include "SafePath.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace Quarvin {

bool IsSafePathComponent(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool IsLexicallyInside(const std::filesystem::path& root, const std::filesystem::path& path)
{
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(root);
    if (relative.empty() || relative.is_absolute())
        return false;
    const auto first = *relative.begin();
    return first != ".." && first != ".";
}

namespace {

bool HasNul(const std::filesystem::path& path)
{
    return path.native().find('\0') != std::string::npos;
}

// True when every component of prefix starts path (trailing empty components ignored).
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& prefix)
{
    auto pathIt = path.begin();
    for (auto prefixIt = prefix.begin(); prefixIt != prefix.end(); ++prefixIt)
    {
        if (prefixIt->empty())
            continue; // "/a/b/" ends with an empty component
        if (pathIt == path.end() || *pathIt != *prefixIt)
            return false;
        ++pathIt;
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> ResolveUnder(const std::filesystem::path& root,
                                                  const std::filesystem::path& relative)
{
    if (root.empty() || relative.has_root_path() || relative.is_absolute() || HasNul(root) || HasNul(relative))
        return std::nullopt;

    std::error_code ec;
    const std::filesystem::path base = std::filesystem::weakly_canonical(std::filesystem::absolute(root, ec), ec);
    if (ec)
        return std::nullopt;
    if (relative.empty())
        return base;

    // weakly_canonical follows the symlinks of the part that exists and folds ".." lexically in the rest,
    // so a link pointing out of root and a "../" both show up as a result outside base.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(base / relative, ec);
    if (ec || !IsWithin(resolved, base))
        return std::nullopt;
    // Links that resolve were followed above; one left on the way is dangling and could
    // still send a later write outside root.
    for (std::filesystem::path step = resolved; step != base && step.has_relative_path(); step = step.parent_path())
    {
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(step, ec)))
            return std::nullopt;
    }
    return resolved;
}

} // namespace Quarvin
