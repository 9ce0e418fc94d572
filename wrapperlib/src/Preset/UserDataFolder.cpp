/*
 * Resolves the user's folders afresh on each call, answers whether a folder can be written, and
 * copies single files to a new place. The preset and settings folders hang off one base folder, so
 * an empty base makes both empty. Writability is read from the file system unless a replacement
 * check is installed; that replacement is the shared state here, and one mutex guards it.
 */
#include "Preset/UserDataFolder.h"

#include "Preset/PresetInstruments.h"
#include "Preset/PresetTables.h"

#include "CLog.h"
#include "PathUtils.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

namespace
{
std::mutex& CheckMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<bool(const std::string&)>& WritableCheck()
{
    static std::function<bool(const std::string&)> check;
    return check;
}

bool AccessAllowsWriting(const std::string& folder)
{
    std::error_code error;
    fs::path existing = fs::path(folder);
    // Climbs to the nearest existing ancestor: for /a/b/c with only /a present, /a is tested. The
    // root is its own parent, which ends the climb, and a relative path with no existing part runs
    // out empty and counts as not writable.
    while (!existing.empty() && !fs::exists(existing, error))
    {
        const fs::path parent = existing.parent_path();
        if (parent == existing)
            break;
        existing = parent;
    }
    if (existing.empty())
        return false;
    // A file in the folder's place is the write's failure to report.
    if (!fs::is_directory(existing, error))
        return true;
    // EROFS holds for root too, unlike the permission bits.
    return ::access(existing.c_str(), W_OK | X_OK) == 0;
}
} // namespace

std::string GetUserDataFolder()
{
    std::string data;
    GetSpecialFolderPath(0u, data);
    // Without HOME the lookup gives "~/...", which names a folder in the
    // host's working directory: the account's home instead.
    if (data.empty() || data[0] != '/')
    {
        passwd account{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (::getpwuid_r(::geteuid(), &account, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
            found->pw_dir == nullptr || found->pw_dir[0] != '/')
            return {};
        // pw_dir points into buffer, so the text is copied into data before buffer goes out of
        // scope.
        data = std::string(found->pw_dir) + "/.local/share";
    }
    return RemoveTrailingSeparators(data) + "/Quarvin/" + GetInstrumentNameFromId(kOwnInstrumentId);
}

namespace
{
// An empty base stays empty; appending to it would name "/preset" or "/tmp" at the file system
// root.
std::string Below(const std::string& folder, const char* name) { return folder.empty() ? folder : folder + name; }
} // namespace

std::string GetUserPresetsFolder() { return Below(GetUserDataFolder(), "/preset"); }

std::string GetUserSettingsFolder() { return Below(GetUserDataFolder(), "/tmp"); }

bool IsFolderWritable(const std::string& folder)
{
    {
        std::lock_guard lock(CheckMutex());
        // The replacement runs with the mutex held, so it must not call IsFolderWritable or
        // SetFolderWritableCheck itself: the mutex is not recursive.
        if (WritableCheck())
            return WritableCheck()(folder);
    }
    return AccessAllowsWriting(folder);
}

bool SomethingExistsAt(const std::string& path)
{
    std::error_code error;
    // The link itself is looked at, not its target, so a dangling link counts as something being
    // there.
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && fs::exists(status);
}

bool CopyFileIfMissing(const std::string& from, const std::string& to)
{
    std::error_code error;
    if (from.empty() || fs::exists(to, error) || !fs::is_regular_file(from, error))
        return false;
    // The return value is false for a folder that already exists, so only error tells whether this
    // failed.
    fs::create_directories(fs::path(to).parent_path(), error);
    if (!error)
        fs::copy_file(from, to, fs::copy_options::skip_existing, error);
    if (error)
    {
        CLog::Log("init", CLog::kError, "could not copy ", from, " to ", to, ": ", error.message());
        return false;
    }
    CLog::Log("init", CLog::kNotice, "copied ", from, " to ", to);
    return true;
}

namespace Testing
{
void SetFolderWritableCheck(std::function<bool(const std::string&)> check)
{
    std::lock_guard lock(CheckMutex());
    WritableCheck() = std::move(check);
}
} // namespace Testing

} // namespace Quarvin::JuceQuarvinLib
