/*
 * Finds where this library and its host lie on disk and derives the plug-in's folders from there,
 * next to small helpers that cut paths as plain text. GetPluginFolder takes the library path from
 * GetDyLibFullPath and hands it to GetPluginFolderFor, which climbs with GetParentFolder. An empty
 * string stands for failure and passes through each of these steps, so a failed lookup ends as an
 * empty folder. Non-empty folders from GetSpecialFolderPath end in a slash.
 */
#include "PathUtils.h"

#include "CLog.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace Quarvin {

namespace {

constexpr const char* kBinaryFolderInBundle = "Contents/x86_64-linux";

std::string HomeOrTilde()
{
    const char* home = std::getenv("HOME");
    return home ? std::string(home) : std::string("~");
}

// Looks name up in the user-dirs.dirs file (XDG_DESKTOP_DIR and friends).
// Values are "$HOME/..." or absolute; anything else is ignored.
bool ReadXdgUserDir(const char* key, std::string& out)
{
    const char* home = std::getenv("HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string file;
    if (configHome && configHome[0] == '/')
        file = std::string(configHome) + "/user-dirs.dirs";
    else if (home)
        file = std::string(home) + "/.config/user-dirs.dirs";
    else
        return false;

    std::ifstream in(file);
    if (!in)
        return false;
    // The first line with the key decides. With HOME set to /home/u, the quoted value
    // "$HOME/Desktop" becomes /home/u/Desktop/. Where the result is false, out is untouched and
    // the caller's default applies.
    const std::string prefix = std::string(key) + "=";
    std::string line;
    while (std::getline(in, line))
    {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string value = line.substr(prefix.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0)
        {
            if (!home)
                return false;
            value = std::string(home) + value.substr(5);
        }
        if (value.empty() || value[0] != '/')
            return false;
        if (value.back() != '/')
            value += '/';
        out = value;
        return true;
    }
    return false;
}

std::string ProgramDataFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored. The test of the first character also rules out an empty string,
    // so back() below is valid.
    if (dataHome && dataHome[0] == '/')
    {
        std::string folder(dataHome);
        if (folder.back() != '/')
            folder += '/';
        return folder;
    }
    return HomeOrTilde() + "/.local/share/";
}

bool PathEndsWith(const std::string& text, const std::string& suffix)
{
    // The size test comes first, as the unsigned subtraction would wrap for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::string GetDyLibFullPath()
{
    Dl_info info{};
    // The address of this very function makes dladdr name the module that holds this code, which
    // in a shared library is the library and not the host.
    if (dladdr(reinterpret_cast<void*>(&GetDyLibFullPath), &info) == 0)
    {
        CLog::Log("resources", CLog::kError, "dladdr failed");
        return {};
    }
    std::string path = info.dli_fname ? info.dli_fname : "";
    // Code linked into the executable itself may report no file name.
    if (path.empty())
        path = GetHostFullPath();
    if (!path.empty() && path[0] != '/')
    {
        // realpath allocates its result with malloc, hence the free; when it fails, the relative
        // path is kept.
        if (char* resolved = realpath(path.c_str(), nullptr))
        {
            path = resolved;
            std::free(resolved);
        }
    }
    bool replaced = false;
    return ReplaceAllCopy(path, "/./", "/", replaced);
}

std::string GetHostFullPath()
{
    char buffer[8192];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    // readlink adds no terminating zero and cuts silently, so a full buffer may hold a shortened
    // path and counts as failure.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer))
    {
        CLog::Log("resources", CLog::kError, "GetHostFullPath failed");
        return {};
    }
    return std::string(buffer, static_cast<size_t>(length));
}

std::string GetMainBundleName()
{
    return GetFileName(GetHostFullPath());
}

std::string RemoveTrailingSeparators(const std::string& path)
{
    const size_t last = path.find_last_not_of("/\\");
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string GetParentFolder(const std::string& path)
{
    const std::string trimmed = RemoveTrailingSeparators(path);
    const size_t slash = trimmed.rfind('/');
    // A parent that would be the root gives an empty string: "/a/b/" gives "/a", but "/a" gives
    // nothing.
    if (slash == std::string::npos || slash == 0)
        return {};
    return trimmed.substr(0, slash);
}

std::string GetFileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RemoveExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder name, so "/a.d/file" comes back unchanged.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string GetFileExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(dot);
}

std::string StripLibPrefix(const std::string& name)
{
    return name.compare(0, 3, "lib") == 0 ? name.substr(3) : name;
}

std::string MakeDylibName(const std::string& name)
{
    return "lib" + name + ".so";
}

std::string GetPathSeparator()
{
    return "/";
}

bool GetSpecialFolderPath(unsigned index, std::string& out)
{
    // Above 7, out stays as it was. Indexes 1 and 2 return true with an empty path, so true alone
    // does not mean that there is a folder.
    if (index > 7)
        return false;
    switch (index)
    {
        case 0: out = ProgramDataFolder(); break;
        case 3:
            if (!ReadXdgUserDir("XDG_DESKTOP_DIR", out))
                out = HomeOrTilde() + "/Desktop/";
            break;
        case 4:
            if (!ReadXdgUserDir("XDG_DOWNLOAD_DIR", out))
                out = HomeOrTilde() + "/Downloads/";
            break;
        case 5: out = HomeOrTilde() + "/"; break;
        case 6: out = "/"; break;
        case 7:
            if (!ReadXdgUserDir("XDG_DOCUMENTS_DIR", out))
                out = HomeOrTilde() + "/Documents/";
            break;
        default: out.clear(); break;
    }
    return true;
}

std::string GetPluginFolderFor(const std::string& binaryPath)
{
    std::string p = GetParentFolder(binaryPath);
    const std::string inBundle(kBinaryFolderInBundle);
    // In a bundle, three steps up lead to the folder that holds it:
    // /v/data/B/Contents/x86_64-linux/B.so gives /v/data here and /v as the result.
    if (p.size() > inBundle.size() && PathEndsWith(p, inBundle))
        p = GetParentFolder(GetParentFolder(GetParentFolder(p)));
    if (GetFileName(RemoveTrailingSeparators(p)) == "data")
        return GetParentFolder(p);
    // Without a data folder the result lies two levels further up: a binary in /a/b/c gives /a.
    return GetParentFolder(GetParentFolder(p));
}

std::string GetPluginFolder()
{
    return GetPluginFolderFor(GetDyLibFullPath());
}

std::string GetPluginParentFolder()
{
    return GetParentFolder(GetPluginFolder());
}

std::string ReplaceAllCopy(const std::string& text, const std::string& search, const std::string& replacement,
                           bool& replaced)
{
    replaced = false;
    std::string result = text;
    if (search.empty())
        return result;
    size_t pos = 0;
    while ((pos = result.find(search, pos)) != std::string::npos)
    {
        result.replace(pos, search.size(), replacement);
        // Going on after the inserted text lets the loop end even where the replacement contains
        // the search text, as in "a" to "aa".
        pos += replacement.size();
        replaced = true;
    }
    return result;
}

} // namespace Quarvin
