/*
 * Keeps two process-wide records, each behind its own mutex: the outcome of each file load, by
 * name, and the number of users of the log configuration. LoadOnce finds or makes the entry for a
 * name, then runs Load under that entry's lock, so the derived reader does the parsing and this
 * code the bookkeeping. ForgetOutcomes resets the outcomes but keeps the entries.
 * AcquireLogConfiguration and ReleaseLogConfiguration must be called in pairs.
 */
#include "MultiThreadLoader.h"

#include "CLog.h"
#include "Resources.h"

#include <exception>
#include <map>
#include <memory>
#include <mutex>

namespace Quarvin {

namespace {

struct LoadEntry
{
    std::mutex mutex;
    int status = MultiThreadLoader::kNotLoaded;
};

struct LoadTable
{
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<LoadEntry>> entries;
};

LoadTable& GetLoadTable()
{
    static LoadTable table;
    return table;
}

struct LogConfigurationCount
{
    std::mutex mutex;
    int users = 0;
};

LogConfigurationCount& GetLogConfigurationCount()
{
    static LogConfigurationCount count;
    return count;
}

} // namespace

void MultiThreadLoader::ForgetOutcomes()
{
    LoadTable& table = GetLoadTable();
    std::lock_guard<std::mutex> tableLock(table.mutex);
    for (auto& [name, entry] : table.entries)
    {
        std::lock_guard<std::mutex> entryLock(entry->mutex);
        entry->status = kNotLoaded;
    }
}

int MultiThreadLoader::LoadOnce(const std::string& fileName, void* context)
{
    LoadTable& table = GetLoadTable();
    std::unique_lock<std::mutex> tableLock(table.mutex);
    std::unique_ptr<LoadEntry>& slot = table.entries[fileName];
    if (!slot)
        slot = std::make_unique<LoadEntry>();
    // Entries are never erased, so the reference stays valid after the table is unlocked. The
    // order, table lock before entry lock, is the same as in ForgetOutcomes.
    LoadEntry& entry = *slot;
    std::lock_guard<std::mutex> entryLock(entry.mutex);
    tableLock.unlock();

    if (entry.status != kNotLoaded)
        return entry.status;

    mFileName = fileName;
    try
    {
        entry.status = Load(context);
    }
    catch (const std::exception& e)
    {
        CLog::Log("description", CLog::kError, "[XML] Error on parse file ", fileName, " : ", e.what());
        // A failure is stored like a success, so the file is not tried again until ForgetOutcomes.
        entry.status = kFailed;
    }
    catch (...)
    {
        CLog::Log("description", CLog::kError, "[XML] Error on parse file ", fileName);
        entry.status = kFailed;
    }
    return entry.status;
}

void AcquireLogConfiguration()
{
    LogConfigurationCount& count = GetLogConfigurationCount();
    std::lock_guard<std::mutex> lock(count.mutex);
    if (count.users == 0)
    {
        std::string path;
        if (Resources::GetInstance()->FindFile("log.conf", path, true))
            CLog::LoadConf(path, false, true);
    }
    // Counted only after the load, so an exception from it leaves the count at zero and the next
    // caller tries again.
    ++count.users;
}

bool ReleaseLogConfiguration()
{
    LogConfigurationCount& count = GetLogConfigurationCount();
    std::lock_guard<std::mutex> lock(count.mutex);
    const int before = count.users;
    // An unbalanced release must not push the count below zero, or the next
    // first instance would never read the configuration.
    if (count.users > 0)
        --count.users;
    if (before <= 1)
    {
        if (CLog::IsCreated())
            CLog::DestroyInstance();
    }
    // A count of 2 gives false; 1 and 0 both give true.
    return before < 2;
}

int GetLogConfigurationUsers()
{
    LogConfigurationCount& count = GetLogConfigurationCount();
    std::lock_guard<std::mutex> lock(count.mutex);
    return count.users;
}

} // namespace Quarvin
