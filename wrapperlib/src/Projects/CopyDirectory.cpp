/*
 * Checks both folders first, then walks the source tree and rebuilds each entry's path below the
 * destination; a failure midway leaves the part already copied.
 */
#include "Projects/CopyDirectory.h"

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

void CopyDirectory(const fs::path& source, const fs::path& destination, bool allowEmptyDestination)
{
    if (!fs::is_directory(fs::status(source)))
        throw std::runtime_error("Source directory " + source.native() + " does not exist or is not a directory");
    // The link itself is looked at, so a dangling link counts as existing and is refused below.
    if (!fs::exists(fs::symlink_status(destination)))
    {
        if (!fs::create_directory(destination))
            throw std::runtime_error("Cannot create destination directory " + destination.native());
    }
    else if (!allowEmptyDestination || !fs::is_directory(destination) || !fs::is_empty(destination))
    {
        throw std::runtime_error("Destination directory " + destination.native() + " already exists or is not empty");
    }

    const std::string sourceText = source.native();
    for (fs::recursive_directory_iterator it(source), end; it != end; ++it)
    {
        // With source /a/b, the entry /a/b/c/d loses the prefix to give /c/d and then the slash to
        // give c/d.
        std::string relative = it->path().native();
        if (const auto at = relative.find(sourceText); at != std::string::npos)
            relative.erase(at, sourceText.size());
        // Joining "/x" would jump to the root: the part is always relative.
        const auto first = relative.find_first_not_of('/');
        relative = first == std::string::npos ? std::string() : relative.substr(first);
        const fs::path target = destination / relative;

        fs::file_status status = it->status();
        if (!fs::status_known(status))
            status = fs::status(it->path());
        // The iterator gives a folder before its contents, so a parent exists by the time its
        // files are copied.
        if (fs::is_directory(status))
        {
            if (!fs::exists(fs::symlink_status(target)))
                fs::create_directory(target);
        }
        else
        {
            // Without options, an existing target raises an error rather than being overwritten.
            fs::copy_file(it->path(), target, fs::copy_options::none);
        }
    }
}

} // namespace Quarvin::JuceQuarvinLib
