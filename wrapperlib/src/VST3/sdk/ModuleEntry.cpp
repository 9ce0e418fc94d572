/*
 * Counts module entries and exits under one mutex and holds the loader's handle while the count is
 * above 0.
 */
#include "VST3/sdk/ModuleEntry.h"

#include <mutex>

namespace Quarvin::WrapperLib::Sdk
{
namespace
{
std::mutex sModuleMutex;
int sModuleCounter = 0;
void* sModuleHandle = nullptr;
} // namespace

bool ModuleEntry(void* sharedLibraryHandle)
{
    std::lock_guard lock(sModuleMutex);
    // Handles from nested entries are ignored: after two entries, the handle is cleared by the
    // second exit.
    if (sModuleCounter++ == 0)
        sModuleHandle = sharedLibraryHandle;
    return true;
}

bool ModuleExit()
{
    std::lock_guard lock(sModuleMutex);
    if (sModuleCounter == 0)
        return false;
    if (--sModuleCounter == 0)
        sModuleHandle = nullptr;
    return true;
}

void* GetModuleHandle()
{
    std::lock_guard lock(sModuleMutex);
    return sModuleHandle;
}

int GetModuleEntryCount()
{
    std::lock_guard lock(sModuleMutex);
    return sModuleCounter;
}

} // namespace Quarvin::WrapperLib::Sdk
