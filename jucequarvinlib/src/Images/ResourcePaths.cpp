#include "Images/ResourcePaths.h"

#include "CLog.h"
#include "Resources.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace Quarvin::JuceQuarvinLib::ResourcePaths
{

namespace fs = std::filesystem;

bool HasParentElement(std::string_view path)
{
    // Asked for every picture an interface names: most hold no "..".
    if (path.find("..") == std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size())
    {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

bool IsAbsolute(std::string_view path)
{
    return !path.empty() && (path[0] == '/' || path[0] == '~');
}

namespace
{
fs::path Normalised(const std::string& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
    if (error)
        absolute = fs::path(path);
    return absolute.lexically_normal();
}

// An absolute path already in normal form: no empty, "." or ".." element
// (a trailing separator stays, as lexically_normal keeps it).
bool IsPlainAbsolute(std::string_view path)
{
    if (path.empty() || path[0] != '/')
        return false;
    for (std::size_t start = 1; start < path.size();)
    {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view element = path.substr(start, end - start);
        if (element.empty() || element == "." || element == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// A root in its normal form without a trailing separator. Every image of an
// interface asks about the same few roots: an absolute one is normalised
// once per thread (a relative one follows the working folder).
std::string NormalisedRoot(const std::string& root)
{
    const auto trimmed = [](std::string folder) {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    };
    if (!IsAbsolute(root) || root[0] == '~')
        return trimmed(Normalised(root).string());
    thread_local std::unordered_map<std::string, std::string> known;
    if (const auto found = known.find(root); found != known.end())
        return found->second;
    if (known.size() >= 64)
        known.clear();
    return known.emplace(root, trimmed(Normalised(root).string())).first->second;
}

// Both in normal form: path is folder or lies under it.
bool IsWithin(const std::string& path, const std::string& folder)
{
    if (path.compare(0, folder.size(), folder) != 0)
        return false;
    if (path.size() == folder.size() || folder == "/")
        return true;
    return path[folder.size()] == '/';
}
}  // namespace

bool IsInsideFolders(const std::string& path, const std::vector<std::string>& roots)
{
    const std::string candidate = IsPlainAbsolute(path) ? path : Normalised(path).string();
    for (const std::string& root : roots)
        if (!root.empty() && IsWithin(candidate, NormalisedRoot(root)))
            return true;
    return false;
}

std::vector<std::string> ResourceRoots()
{
    Resources* resources = Resources::GetInstance();
    std::vector<std::string> roots = resources->GetFolderList();
    roots.push_back(resources->GetResourcesFolder());
    return roots;
}

bool IsAllowedResourceName(const std::string& name, const std::vector<std::string>& extraRoots)
{
    if (HasParentElement(name))
    {
        CLog::Log("gui", CLog::kError, "[ResourcePaths] refused name with a parent folder element: ", name);
        return false;
    }
    if (!IsAbsolute(name))
        return true;
    std::vector<std::string> roots = ResourceRoots();
    roots.insert(roots.end(), extraRoots.begin(), extraRoots.end());
    if (name[0] != '~' && IsInsideFolders(name, roots))
        return true;
    CLog::Log("gui", CLog::kError, "[ResourcePaths] refused path outside the resource folders: ", name);
    return false;
}

}  // namespace Quarvin::JuceQuarvinLib::ResourcePaths
