#pragma once

#include "CSingleton.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

struct stat;

namespace Quarvin {

// Turns a data file name into a full path by searching the current resources
// folder, then an ordered list of folders around the plug-in's binary, the
// developer's working copy and the maker's data folder.
class Resources : public CSingleton<Resources>
{
    friend class CSingleton<Resources>;

public:
    ~Resources() override = default;

    static Resources* GetInstance() { return CSingleton<Resources>::GetInstance(); }

    // On success path is the folder where the file lies followed by the name
    // (an absolute name comes back unchanged). The warn flag only raises the
    // level of the "not found" line.
    // found, when given, receives the stat of the file found, so a caller
    // that goes on to read it need not stat it again.
    bool FindFile(const std::string& name, std::string& path, bool warn, struct stat* found = nullptr);
    bool FindFileFolder(const std::string& name, std::string& folder, bool warn, struct stat* found = nullptr);
    static bool FindFileInFolders(const std::string& name, std::string& folder, bool warn,
                                  const std::string& resourcesFolder, const std::vector<std::string>& list,
                                  struct stat* found = nullptr);

    // Puts the folder first in the list and makes it the resources folder.
    void AddNewResourcesPath(const std::string& path);
    void SetResourcesFolder(const std::string& path);
    std::string GetResourcesFolder() const;
    std::string GetProgramDataPath() const { return mProgramDataPath; }
    const std::string& GetProductName() const { return mProductName; }
    // Copy of the folder list (built on first need).
    std::vector<std::string> GetFolderList();

    static bool IsJuceLibTestBuild();
    static bool IsWrapperLibTestBuild();
    static bool IsTestBuildNamed(const std::string& binaryPath, const char* name);
    static bool IsUnderDataFolder(const std::string& path, std::string& out);

    // The eleven folders searched after the resources folder, for a binary at binaryPath.
    static std::vector<std::string> BuildResourceFolders(const std::string& binaryPath, const std::string& programData,
                                                         const std::string& productName);
    static std::string ProductNameFromBinary(const std::string& binaryPath);

private:
    Resources();
    void BuildOnce();

    std::string mProgramDataPath;
    std::string mProductName;
    std::vector<std::string> mFolders;
    std::string mResourcesFolder;
    std::mutex mBuildMutex;
    std::atomic<bool> mBuilt{false};
    // Searches read the list and the folder while set-up may change them.
    mutable std::shared_mutex mFoldersMutex;
};

// Puts the current first resources folder back at the front of the list when
// it goes, whatever way the scope is left.
class ScopedResourcesFront
{
public:
    ScopedResourcesFront() : mFirst(Resources::GetInstance()->GetResourcesFolder()) {}
    ~ScopedResourcesFront()
    {
        if (!mFirst.empty())
            Resources::GetInstance()->AddNewResourcesPath(mFirst);
    }
    ScopedResourcesFront(const ScopedResourcesFront&) = delete;
    ScopedResourcesFront& operator=(const ScopedResourcesFront&) = delete;

private:
    std::string mFirst;
};

} // namespace Quarvin
