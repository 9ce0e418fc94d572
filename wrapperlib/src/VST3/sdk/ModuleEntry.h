#pragma once
// Module entry and exit of the bundle on Linux. The exported C symbols live
// in the bundle target itself (an archive member nobody references would be
// dropped); they forward here.

namespace Quarvin::WrapperLib::Sdk
{

// Counts nested entries; the first one keeps the loader's handle.
bool ModuleEntry(void* sharedLibraryHandle);
// False when called more often than ModuleEntry.
bool ModuleExit();
// The handle given to the first ModuleEntry, null outside entry/exit.
void* GetModuleHandle();
int GetModuleEntryCount();

} // namespace Quarvin::WrapperLib::Sdk
