#include "Store/StoreFiles.h"

#include "Store/StoreTables.h"

#include <vector>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

bool CopyIntoFolder(const fs::path& source, const fs::path& destinationFolder)
{
    try
    {
        const fs::path target = destinationFolder / source.filename();
        const fs::file_status sourceStatus = fs::symlink_status(source);
        if (fs::is_symlink(sourceStatus))
        {
            LogCopyError("link not copied: " + source.string());
            return false;
        }
        const bool sourceIsFolder = fs::is_directory(sourceStatus);
        const fs::file_status targetStatus = fs::symlink_status(target);
        if (fs::exists(targetStatus) && !(sourceIsFolder && fs::is_directory(targetStatus)))
            fs::remove_all(target);
        if (!sourceIsFolder)
        {
            fs::copy_file(source, target, fs::copy_options::overwrite_existing);
            return true;
        }
        if (!fs::exists(fs::symlink_status(target)))
            fs::create_directories(target);
        bool copied = true;
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(source))
            entries.push_back(entry.path());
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
        if (!fs::is_directory(fs::symlink_status(sourceFolder)))
            return false;
        bool copied = true;
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(sourceFolder))
            entries.push_back(entry.path());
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

void RemoveTemporaryFolder(const fs::path& folder)
{
    if (folder.empty())
        return;
    std::error_code error;
    // A folder already gone is no failure.
    const fs::file_status status = fs::symlink_status(folder, error);
    if (status.type() == fs::file_type::not_found)
        return;
    if (!error)
        fs::remove_all(folder, error);
    if (error)
        LogFolderError("exit", "SoundStoreController: failed to delete temporary directory: ", error.message());
}

} // namespace Quarvin::JuceQuarvinLib
