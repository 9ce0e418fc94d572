#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quarvin::JuceQuarvinLib::ResourcePaths
{

// True when one element of the path is "..".
bool HasParentElement(std::string_view path);
bool IsAbsolute(std::string_view path);
// True when path lies inside one of the roots (both compared lexically
// normalised and absolute).
bool IsInsideFolders(const std::string& path, const std::vector<std::string>& roots);
// The resources folder and every folder of the resource lookup.
std::vector<std::string> ResourceRoots();
// What files named by an instrument's XML may be: relative without "..", or
// absolute inside the resource folders (or one of the extra roots). Logs the
// refusal in "gui" at error level.
bool IsAllowedResourceName(const std::string& name, const std::vector<std::string>& extraRoots = {});

}  // namespace Quarvin::JuceQuarvinLib::ResourcePaths
