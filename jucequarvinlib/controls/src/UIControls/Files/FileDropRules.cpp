/*
 * Decides whether dragged paths may be dropped, from their kind, their number and an optional name
 * pattern. A wildcard is first translated to a regular expression, SetPattern compiles it, and
 * AcceptsPaths applies it to each regular file.
 */
#include "UIControls/Files/FileDropRules.h"

#include "CException.h"

#include <filesystem>
#include <system_error>

namespace Quarvin::JuceQuarvinLib
{

void FileDropTargetAttributes::SetPattern(const std::string& expression)
{
    try
    {
        pattern = std::regex(expression, std::regex::ECMAScript | std::regex::icase);
    }
    catch (const std::regex_error& error)
    {
        // The host must never see a standard exception from the builder.
        throw CException(error.what(), "FileDropTarget", __LINE__);
    }
    // Reached only after a successful compile, so a failed call leaves the previous pattern and
    // flag as they were.
    hasPattern = true;
}

// For example "*.wav;*.aif" becomes ".*\.wav|.*\.aif". No character grows to more than two, hence
// the reserved size.
std::string FileDropRules::WildcardToRegex(const std::string& wildcard)
{
    std::string out;
    out.reserve(wildcard.size() * 2);
    for (const char c : wildcard)
    {
        switch (c)
        {
            case '*': out += ".*"; break;
            case '?': out += '.'; break;
            case ';': out += '|'; break;
            case '$': case '(': case ')': case '+': case '.': case '/':
            case '[': case ']': case '\\': case '^':
                out += '\\';
                out += c;
                break;
            default: out += c; break;
        }
    }
    return out;
}

// One refused path refuses the whole drag. An empty list passes if either kind is allowed.
bool FileDropRules::AcceptsPaths(const FileDropTargetAttributes& rules, const std::vector<std::string>& paths)
{
    if (!rules.acceptFiles && !rules.acceptFolders)
        return false;
    if (paths.size() >= 2 && !rules.acceptMultiple)
        return false;
    namespace fs = std::filesystem;
    for (const std::string& path : paths)
    {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        const fs::file_type type = status.type();
        // Tested before the error code, which may also be set for a missing path. Such a path
        // passes only if both kinds are allowed, and skips the pattern.
        if (type == fs::file_type::not_found)
        {
            // A missing path says nothing about its kind.
            if (!(rules.acceptFiles && rules.acceptFolders))
                return false;
            continue;
        }
        if (error || type == fs::file_type::unknown || type == fs::file_type::none)
            return false;
        if (type == fs::file_type::directory)
        {
            if (!rules.acceptFolders)
                return false;
            continue;
        }
        if (type != fs::file_type::regular || !rules.acceptFiles)
            return false;
        // The expression must match the full path, not just a part: "kick\.wav" refuses
        // "/samples/kick.wav", while ".*\.wav" accepts it. Folders never get this far.
        if (rules.hasPattern && !std::regex_match(path, rules.pattern))
            return false;
    }
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib
