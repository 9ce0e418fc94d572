/*
 * Finds data files by trying folder after folder until one holds the name. Construction only
 * settles the program data path and the product name; the folder list is built on the first
 * search, listing or added path. A lookup runs from FindFile through FindFileFolder to the static
 * FindFileInFolders, which takes no lock itself and works on the list it is handed. Searches share
 * mFoldersMutex and changes take it exclusively, while mBuildMutex lets one thread at a time do
 * the build.
 */
#include "Resources.h"

#include "CLog.h"
#include "PathUtils.h"

#include <sys/stat.h>

#include <algorithm>

namespace Quarvin {

namespace {

constexpr const char* kResourcesCategory = "description";

bool ResourcePathExists(const std::string& path, struct stat* found)
{
    // stat needs somewhere to write, so this local stands in when the caller does not want the
    // details.
    struct stat info;
    return ::stat(path.c_str(), found != nullptr ? found : &info) == 0;
}

} // namespace

Resources::Resources()
{
    if (GetSpecialFolderPath(0u, mProgramDataPath))
        CLog::Log(kResourcesCategory, CLog::kInfo, "[CONF] ProgramData Path : ", mProgramDataPath);
    else
        CLog::Log(kResourcesCategory, CLog::kError, "[CONF] ProgramData not found - Path : ", mProgramDataPath);
    // BuildResourceFolders adds its own "/" after this path, so any at the end is taken off here.
    mProgramDataPath = RemoveTrailingSeparators(mProgramDataPath);

    const std::string binary = GetDyLibFullPath();
    CLog::Log(kResourcesCategory, CLog::kNotice, "[CONF] GetDyLibFullPath filename:", binary);
    if (!binary.empty())
    {
        mProductName = ProductNameFromBinary(binary);
        CLog::Log(kResourcesCategory, CLog::kNotice, "[CONF] productname:", mProductName);
    }
    else
        CLog::Log(kResourcesCategory, CLog::kNotice, "[CONF] DyLibFullPath not found - Path : ", binary);
}

std::string Resources::ProductNameFromBinary(const std::string& binaryPath)
{
    std::string name = RemoveExtension(GetFileName(binaryPath));
    // The previous product shares this one's data folder.
    if (name == "Tonehall 3")
        name = "Tonehall 4";
    return name;
}

std::vector<std::string> Resources::BuildResourceFolders(const std::string& binaryPath,
                                                          const std::string& programData,
                                                          const std::string& productName)
{
    std::string up[7];
    up[0] = binaryPath;
    // up[k] is GetParentFolder applied k times: up[1] is the folder of the binary and up[4] lies
    // three levels above that.
    for (int k = 1; k < 7; ++k)
        up[k] = GetParentFolder(up[k - 1]);

    std::vector<std::string> list;
    // Order matters: the search stops at the first folder that has the file, so moving an entry
    // can change which of two copies is used. Entries end in "/" because the name is appended
    // directly; the one empty entry is the exception.
    list.reserve(11);
    const std::string binaryFolder = up[1] + "/";
    CLog::Log(kResourcesCategory, CLog::kNotice, "[CONF] Get Current Binary Folder absolute path:", binaryFolder);
    list.push_back(binaryFolder);
    list.push_back(binaryFolder + "resources" + "/");

    const std::string bundleFolder = up[4] + "/";
    CLog::Log(kResourcesCategory, CLog::kNotice, "[CONF] Get Current Bundle absolute path:", bundleFolder);
    list.push_back(bundleFolder);
    list.push_back(bundleFolder + "resources" + "/");

    const std::string bundleResources = up[2] + "/" + "Resources" + "/";
    CLog::Log(kResourcesCategory, CLog::kNotice, "[CONF] Get Current Bundle Resources path:", bundleResources);
    list.push_back(bundleResources);
    list.push_back(bundleResources + "resources" + "/");

    const std::string workingCopy = up[6] + "/" + "data" + "/" + "resources" + "/";
    CLog::Log(kResourcesCategory, CLog::kNotice, "[CONF] Get Working copy resources folder:", workingCopy);
    list.push_back(workingCopy);
    list.push_back(std::string()); // the bare name, relative to the current folder

    const std::string workingCopyNear = up[3] + "/" + "data" + "/" + "resources" + "/";
    CLog::Log(kResourcesCategory, CLog::kNotice, "[CONF] Get Working copy resources folder:", workingCopyNear);
    list.push_back(workingCopyNear);

    const std::string productData = programData + "/" + "Quarvin" + "/" + productName + "/";
    CLog::Log(kResourcesCategory, CLog::kNotice, "[CONF] Get Program Data Product Absolute path:", productData);
    list.push_back(productData);
    list.push_back(productData + "resources" + "/");
    return list;
}

void Resources::BuildOnce()
{
    // The quick way out once the list exists. The acquire load pairs with the release store at the
    // end, so a thread that reads true here also sees the filled list.
    if (mBuilt.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(mBuildMutex);
    // A thread that waited for the mutex while another did the build must look again, or it would
    // append the eleven folders a second time. The mutex already orders this read, so relaxed is
    // enough.
    if (mBuilt.load(std::memory_order_relaxed))
        return;
    // Made before mFoldersMutex is taken, so the exclusive lock covers only the insertion.
    std::vector<std::string> list = BuildResourceFolders(GetDyLibFullPath(), mProgramDataPath, mProductName);
    {
        std::unique_lock<std::shared_mutex> write(mFoldersMutex);
        // Folders added before the build stay in front of the built ones.
        mFolders.insert(mFolders.end(), list.begin(), list.end());
    }
    // Set last: raised any earlier, it would let another thread search a list still without these
    // folders.
    mBuilt.store(true, std::memory_order_release);
}

bool Resources::FindFileInFolders(const std::string& name, std::string& folder, bool warn,
                                  const std::string& resourcesFolder, const std::vector<std::string>& list,
                                  struct stat* found)
{
    const int missLevel = warn ? CLog::kWarning : CLog::kInfo;
    // Such a name is tried as it stands and the list is not searched. Clearing folder makes folder
    // + name in FindFile give the name back unchanged.
    if (!name.empty() && (name[0] == '/' || name[0] == '~'))
    {
        folder.clear();
        if (ResourcePathExists(name, found))
            return true;
        CLog::Log(kResourcesCategory, missLevel, "[CONF] File not found: ", name);
        return false;
    }

    // The resources folder goes ahead of the whole list. While it is empty, this candidate is the
    // bare name, looked up relative to the current directory.
    const std::string inResources = resourcesFolder + name;
    if (ResourcePathExists(inResources, found))
    {
        folder = resourcesFolder;
        CLog::Log(kResourcesCategory, CLog::kInfo, "[CONF] File found on ", inResources);
        return true;
    }

    // Gathers the list's candidates one per line, so that a miss is logged as a single message.
    std::string tried;
    for (const std::string& entry : list)
    {
        const std::string candidate = entry + name;
        if (ResourcePathExists(candidate, found))
        {
            folder = entry;
            CLog::Log(kResourcesCategory, CLog::kInfo, "[CONF] File found on ", candidate);
            return true;
        }
        tried += candidate;
        tried += "\n";
    }
    CLog::Log(kResourcesCategory, missLevel, "[CONF] File not found on ", tried);
    return false;
}

bool Resources::FindFileFolder(const std::string& name, std::string& folder, bool warn, struct stat* found)
{
    // Must come before the shared lock: the build takes the same mutex exclusively, and a thread
    // already holding it here would block itself.
    BuildOnce();
    // Held for the whole search, because the folder and the list are passed on by reference.
    std::shared_lock<std::shared_mutex> read(mFoldersMutex);
    return FindFileInFolders(name, folder, warn, mResourcesFolder, mFolders, found);
}

bool Resources::FindFile(const std::string& name, std::string& path, bool warn, struct stat* found)
{
    std::string folder;
    if (!FindFileFolder(name, folder, warn, found))
        return false;
    path = folder + name;
    return true;
}

void Resources::AddNewResourcesPath(const std::string& path)
{
    CLog::Log(kResourcesCategory, CLog::kInfo, "AddNewResourcesPath : ", path);
    // Building first means the duplicate check below also sees the built folders. Otherwise a
    // folder that is among them would end up in the list twice.
    BuildOnce();
    if (path.empty())
        return;
    std::string folder = path;
    if (folder.back() != '/')
        folder += '/';
    std::unique_lock<std::shared_mutex> write(mFoldersMutex);
    // A folder already listed is moved, not repeated: adding C to A, B, C gives C, A, B. The
    // comparison is on exact text, hence the "/" added beforehand.
    const auto it = std::find(mFolders.begin(), mFolders.end(), folder);
    if (it != mFolders.end())
        mFolders.erase(it);
    mFolders.insert(mFolders.begin(), folder);
    mResourcesFolder = folder;
}

void Resources::SetResourcesFolder(const std::string& path)
{
    std::unique_lock<std::shared_mutex> write(mFoldersMutex);
    // Only the folder tried first changes here; the list keeps its content and order, unlike in
    // AddNewResourcesPath. An empty path clears the setting.
    mResourcesFolder = path;
    if (!mResourcesFolder.empty() && mResourcesFolder.back() != '/')
        mResourcesFolder += '/';
}

std::string Resources::GetResourcesFolder() const
{
    std::string folder;
    {
        std::shared_lock<std::shared_mutex> read(mFoldersMutex);
        // Copied under the lock so that the check and the log call can run after it is released.
        folder = mResourcesFolder;
    }
    if (folder.empty())
        CLog::Log(kResourcesCategory, CLog::kError, "Resources Folder not yet defined");
    return folder;
}

std::vector<std::string> Resources::GetFolderList()
{
    BuildOnce();
    std::shared_lock<std::shared_mutex> read(mFoldersMutex);
    return mFolders;
}

bool Resources::IsTestBuildNamed(const std::string& binaryPath, const char* name)
{
    std::string file = GetFileName(binaryPath);
    // Only the last extension goes: "libwrapperlibtests.so" becomes "libwrapperlibtests", which
    // matches "wrapperlibtests" through the "lib" form below.
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos)
        file.erase(dot);
    return file == name || file == std::string("lib") + name;
}

bool Resources::IsJuceLibTestBuild()
{
    return IsTestBuildNamed(GetDyLibFullPath(), "jucequarvinlibtests");
}

bool Resources::IsWrapperLibTestBuild()
{
    return IsTestBuildNamed(GetDyLibFullPath(), "wrapperlibtests");
}

bool Resources::IsUnderDataFolder(const std::string& path, std::string& out)
{
    // Looks at the direct parent only. For "/w/data/kit.xml" the result is true and out names the
    // folder above "data"; for "/w/kit.xml" it is false and out is simply the parent.
    const std::string parent = GetParentFolder(path);
    if (GetFileName(RemoveTrailingSeparators(parent)) == "data")
    {
        out = GetParentFolder(parent);
        return true;
    }
    out = parent;
    return false;
}

} // namespace Quarvin
