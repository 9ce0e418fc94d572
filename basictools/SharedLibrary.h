#pragma once

#include <string>

namespace Quarvin {

// Owns one library opened at run time (dlopen) and looks up its exports.
class SharedLibrary
{
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // A library already held is released first. The bundle flag is kept for
    // callers' sake; on this platform every library is opened with dlopen.
    bool LoadLib(const char* path, bool bundle);
    // Null when nothing is loaded or the library lacks the name.
    void* GetSharedLibraryFunction(const char* name, bool callEntry);
    void UnloadSharedLibrary();
    // Keeps the loaded library in the process for good: a later unload only
    // drops this handle. For libraries whose state outlives their handles.
    bool KeepLoadedForGood();
    const std::string& GetLastError() const { return mLastError; }
    bool IsLoaded() const { return mHandle != nullptr; }

private:
    void* mHandle = nullptr;
    bool mBundle = false;
    std::string mPath;
    std::string mLastError;
};

} // namespace Quarvin
