#pragma once

#include <string>

namespace Quarvin {

// Base of readers whose file is read once per process, whichever plug-in
// instance asks first; later callers get the stored outcome.
class MultiThreadLoader
{
public:
    enum Status : int
    {
        kNotLoaded = 0,
        kLoaded = 1,
        kFailed = 2
    };

    virtual ~MultiThreadLoader() = default;

    // Runs Load at most once per file name for the whole process; concurrent
    // callers for the same name wait for the first. Returns 1 or 2.
    int LoadOnce(const std::string& fileName, void* context);
    // Every file is read again at its next LoadOnce: for readers whose
    // tables were thrown away. No load may be running.
    static void ForgetOutcomes();

protected:
    // Reads mFileName; returns 1 on success and 2 on failure (never 0).
    virtual int Load(void* context) = 0;

    std::string mFileName;
};

// Counts plug-in instances: the first reads "log.conf", the last tears the logger down.
void AcquireLogConfiguration();
bool ReleaseLogConfiguration();
int GetLogConfigurationUsers();

} // namespace Quarvin
