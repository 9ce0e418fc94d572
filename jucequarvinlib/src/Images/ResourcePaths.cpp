#include "Images/ResourcePaths.h"

#include "CLog.h"
#include "Resources.h"

#include <filesystem>
#include <system_error>

namespace Quarvin::JuceQuarvinLib::ResourcePaths
{

namespace fs = std::filesystem;

bool HasParentElement(std::string_view path)
{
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
}  // namespace

bool IsInsideFolders(const std::string& path, const std::vector<std::string>& roots)
{
    const fs::path candidate = Normalised(path);
    for (const std::string& root : roots)
    {
        if (root.empty())
            continue;
        const fs::path folder = Normalised(root);
        const fs::path relative = candidate.lexically_relative(folder);
        if (!relative.empty() && *relative.begin() != ".." && !relative.is_absolute())
            return true;
    }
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
