/*
 * Copies folder trees in two ways: one replaces what stands at a target, the other only adds what
 * is missing. CopyFolderContents hands each entry to CopyIntoFolder, which recurses through
 * subfolders. CheckNewFilesOnly and CopyNewFiles belong together: the check writes nothing and
 * answers with a reason, then the copy tests each entry again, because the disk can change between
 * the two calls. Filesystem exceptions are logged here and become false or a reason, and one
 * failed entry does not stop its siblings from being copied.
 */
#include "Store/StoreFiles.h"

#include "Store/StoreTables.h"

#include "SafePath.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

bool CopyIntoFolder(const fs::path& source, const fs::path& destinationFolder)
{
    try
    {
        // The source keeps its last name: "/tmp/x/Kits" into "/data" gives "/data/Kits".
        const fs::path target = destinationFolder / source.filename();
        // symlink_status describes the link itself; plain status would follow it and report the
        // type of what it points to.
        const fs::file_status sourceStatus = fs::symlink_status(source);
        if (fs::is_symlink(sourceStatus))
        {
            LogCopyError("link not copied: " + source.string());
            return false;
        }
        const bool sourceIsFolder = fs::is_directory(sourceStatus);
        const fs::file_status targetStatus = fs::symlink_status(target);
        // Only a folder meeting a folder keeps its target. In every other pairing the old target
        // goes first: remove_all takes away a link without touching what it points to, whereas
        // copy_file would write through it. If the copy then fails, the old entry is already gone.
        if (fs::exists(targetStatus) && !(sourceIsFolder && fs::is_directory(targetStatus)))
            fs::remove_all(target);
        if (!sourceIsFolder)
        {
            // Needs destinationFolder to exist, as only the folder branch below creates missing
            // parents.
            fs::copy_file(source, target, fs::copy_options::overwrite_existing);
            return true;
        }
        if (!fs::exists(fs::symlink_status(target)))
            fs::create_directories(target);
        bool copied = true;
        std::vector<fs::path> entries;
        // The listing is completed before anything is copied, since an iterator may or may not
        // show entries that appear while it runs.
        for (const auto& entry : fs::directory_iterator(source))
            entries.push_back(entry.path());
        // The call stands left of && so that it runs even after a failure; the other way round,
        // the first false would skip all remaining entries.
        for (const fs::path& entry : entries)
            copied = CopyIntoFolder(entry, target) && copied;
        return copied;
    }
    catch (const fs::filesystem_error& e)
    {
        LogCopyError(e.what());
        return false;
    }
}

bool CopyFolderContents(const fs::path& sourceFolder, const fs::path& destinationFolder)
{
    try
    {
        // A link to a folder counts as no folder here.
        if (!fs::is_directory(fs::symlink_status(sourceFolder)))
            return false;
        bool copied = true;
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(sourceFolder))
            entries.push_back(entry.path());
        // The name of sourceFolder itself is dropped: "pack/Kits" lands in "destination/Kits". An
        // empty source folder gives true.
        for (const fs::path& entry : entries)
            copied = CopyIntoFolder(entry, destinationFolder) && copied;
        return copied;
    }
    catch (const fs::filesystem_error& e)
    {
        LogCopyError(e.what());
        return false;
    }
}

namespace
{


// Walks depth first and returns the first reason found, or an empty string when the subtree
// passes. relative grows with each level, so the rule sees "Kits/a.wav" and not just "a.wav".
// Filesystem errors pass up to CheckNewFilesOnly.
std::string CheckEntries(const fs::path& source, const fs::path& destination, const fs::path& relative,
                         const std::function<std::string(const fs::path&)>& rule, const std::string& replaceReason,
                         const std::string& linkReason)
{
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(source))
        entries.push_back(entry.path());
    for (const fs::path& entry : entries)
    {
        const fs::path name = entry.filename();
        if (std::string reason = rule ? rule(relative / name) : std::string(); !reason.empty())
            return reason;
        const fs::file_status status = fs::symlink_status(entry);
        if (fs::is_symlink(status))
            return linkReason;
        const bool folder = fs::is_directory(status);
        const fs::file_status target = fs::symlink_status(destination / name);
        if (fs::exists(target))
        {
            // Two folders pass, as they merge. Bytes are compared last, once both sides are known
            // to be no folders and the target is a regular file.
            if (fs::is_symlink(target) || folder != fs::is_directory(target) ||
                (!folder && !(fs::is_regular_file(target) && SameFileBytes(entry, destination / name))))
                return replaceReason;
        }
        if (folder)
        {
            // If the target folder is missing, lookups below it simply find nothing, and only the
            // rule and the link test can still refuse.
            if (std::string reason = CheckEntries(entry, destination / name, relative / name, rule, replaceReason,
                                                  linkReason);
                !reason.empty())
                return reason;
        }
    }
    return {};
}

// The try sits inside the loop, so an error costs one entry. A listing that fails throws to the
// caller: the loop one level up, or CopyNewFiles at the top.
bool CopyNewEntries(const fs::path& source, const fs::path& destination)
{
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(source))
        entries.push_back(entry.path());
    bool copied = true;
    for (const fs::path& entry : entries)
    {
        try
        {
            const fs::path target = destination / entry.filename();
            const fs::file_status status = fs::symlink_status(entry);
            const fs::file_status targetStatus = fs::symlink_status(target);
            if (fs::is_symlink(status) || fs::is_symlink(targetStatus))
            {
                LogCopyError("link not copied: " + entry.string());
                copied = false;
            }
            else if (fs::is_directory(status))
            {
                if (!fs::exists(targetStatus))
                    fs::create_directory(target);
                // The type is read again because targetStatus dates from before create_directory.
                // A file standing there gives false without descending.
                copied = fs::is_directory(fs::symlink_status(target)) && CopyNewEntries(entry, target) && copied;
            }
            else if (!fs::exists(targetStatus))
                // No overwrite: a file that appeared since the check stays.
                fs::copy_file(entry, target, fs::copy_options::none);
            else if (!fs::is_regular_file(targetStatus) || !SameFileBytes(entry, target))
            {
                // A file with the same bytes matches none of the branches and counts as copied, so
                // repeating a finished copy still succeeds.
                LogCopyError("not replaced: " + target.string());
                copied = false;
            }
        }
        catch (const fs::filesystem_error& e)
        {
            LogCopyError(e.what());
            copied = false;
        }
    }
    return copied;
}

} // namespace

std::string CheckNewFilesOnly(const fs::path& sourceFolder, const fs::path& destinationFolder,
                              const std::function<std::string(const fs::path&)>& rule,
                              const std::string& replaceReason, const std::string& linkReason)
{
    try
    {
        if (!fs::is_directory(fs::symlink_status(sourceFolder)))
            return linkReason;
        // The destination itself is the product's own folder: a link there is the user's choice.
        const fs::file_status target = fs::status(destinationFolder);
        if (!fs::exists(target))
            return {};
        if (!fs::is_directory(target))
            return replaceReason;
        return CheckEntries(sourceFolder, destinationFolder, {}, rule, replaceReason, linkReason);
    }
    catch (const fs::filesystem_error& e)
    {
        // What could not be read cannot be ruled out as a conflict, so an error refuses the copy.
        LogCopyError(e.what());
        return replaceReason;
    }
}

bool CopyNewFiles(const fs::path& sourceFolder, const fs::path& destinationFolder)
{
    try
    {
        if (!fs::is_directory(fs::symlink_status(sourceFolder)))
            return false;
        if (!fs::exists(fs::status(destinationFolder)))
            fs::create_directories(destinationFolder);
        // Read afresh after the creation above; this turns away a file standing in the folder's
        // place.
        if (!fs::is_directory(fs::status(destinationFolder)))
            return false;
        return CopyNewEntries(sourceFolder, destinationFolder);
    }
    catch (const fs::filesystem_error& e)
    {
        LogCopyError(e.what());
        return false;
    }
}

void RemoveTemporaryFolder(const fs::path& folder)
{
    if (folder.empty())
        return;
    std::error_code error;
    // A folder already gone is no failure.
    const fs::file_status status = fs::symlink_status(folder, error);
    // Tested before the error code, which some standard libraries also set for a missing path.
    if (status.type() == fs::file_type::not_found)
        return;
    // Skipped after a failed status, as remove_all would overwrite the error that is to be logged.
    if (!error)
        fs::remove_all(folder, error);
    if (error)
        LogFolderError("exit", "SoundStoreController: failed to delete temporary directory: ", error.message());
}

} // namespace Quarvin::JuceQuarvinLib
