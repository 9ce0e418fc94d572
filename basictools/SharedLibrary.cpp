/*
 * Wraps one dlopen handle: loading replaces the library held before, lookups need a live handle,
 * and destruction closes it. Failed dl calls leave their text in mLastError.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>

namespace Quarvin {

SharedLibrary::~SharedLibrary()
{
    UnloadSharedLibrary();
}

bool SharedLibrary::LoadLib(const char* path, bool bundle)
{
    UnloadSharedLibrary();
    mBundle = bundle;
    if (path == nullptr)
        return false;
    mPath = path;
    mHandle = dlopen(path, RTLD_LAZY);
    if (mHandle == nullptr)
    {
        const char* error = dlerror();
        mLastError = error ? error : "dlopen failed";
    }
    return mHandle != nullptr;
}

void* SharedLibrary::GetSharedLibraryFunction(const char* name, bool /*callEntry*/)
{
    // A null handle would make dlsym search the whole process.
    if (mHandle == nullptr || name == nullptr)
        return nullptr;
    // Drops any older error, so that the text read after a failed lookup belongs to this dlsym.
    dlerror();
    void* function = dlsym(mHandle, name);
    if (function == nullptr)
    {
        const char* error = dlerror();
        mLastError = error ? error : std::string("symbol not found: ") + name;
    }
    return function;
}

bool SharedLibrary::KeepLoadedForGood()
{
    if (mHandle == nullptr)
        return false;
    // Another reference, marked never to unload, that is never closed.
    void* pinned = dlopen(mPath.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    // RTLD_NOLOAD succeeds only for a library already loaded, so this never brings in a new one.
    // After success, UnloadSharedLibrary still clears mHandle, but the code stays mapped.
    if (pinned == nullptr)
    {
        const char* error = dlerror();
        mLastError = error ? error : "dlopen failed";
    }
    return pinned != nullptr;
}

void SharedLibrary::UnloadSharedLibrary()
{
    if (mHandle != nullptr)
        dlclose(mHandle);
    // Makes a repeated unload, such as the destructor after an explicit call, do nothing.
    mHandle = nullptr;
}

} // namespace Quarvin
