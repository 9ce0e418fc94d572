#include "PresetDB/BrowserStatusWatcher.h"

#include "CLog.h"
#include "Preset/PresetInstruments.h"
#include "PresetDB/Database.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetIndexer.h"

#include <charconv>
#include <mutex>
#include <optional>
#include <set>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

// Databases whose set-up this process runs now: its own instances join it
// instead of waiting for their own process.
std::mutex& RunningMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::multiset<std::string>& Running()
{
    static std::multiset<std::string> running;
    return running;
}

void MarkRunning(const std::string& path, bool running)
{
    std::lock_guard lock(RunningMutex());
    if (running)
        Running().insert(path);
    else if (const auto it = Running().find(path); it != Running().end())
        Running().erase(it);
}

bool IsRunningHere(const std::string& path)
{
    std::lock_guard lock(RunningMutex());
    return Running().count(path) != 0;
}

uint64_t ParseSeconds(const std::string& text)
{
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

} // namespace

BrowserStatusWatcher::BrowserStatusWatcher(PresetBrowserModel& model, Clock clock)
    : mModel(model), mClock(clock ? std::move(clock) : Clock([] { return GetCurrentTimeInSeconds(); }))
{
}

BrowserStatusWatcher::~BrowserStatusWatcher()
{
    if (mStarted && !mSettled)
        MarkRunning(mModel.GetDatabasePath(), false);
}

bool BrowserStatusWatcher::MaySynchronise()
{
    if (IsRunningHere(mModel.GetDatabasePath()))
        return true;
    Database& db = mModel.GetDatabase();
    const std::string value = db.QueryString("SELECT value FROM Status WHERE name = 'DBUpdate'").value_or("0");
    const uint64_t stamp =
        ParseSeconds(db.QueryString("SELECT timestamp FROM Status WHERE name = 'DBUpdate'").value_or("0"));
    if (value != "1")
        return true;
    const uint64_t now = mClock();
    // A mark from the future or older than the limit belongs to an instance that is gone.
    return stamp > now || now - stamp > kStaleUpdateSeconds;
}

bool BrowserStatusWatcher::Start(bool useWorker)
{
    mUseWorker = useWorker;
    if (!mModel.IsDatabaseLoaded())
        return false;
    if (!MaySynchronise())
    {
        mWaiting = true;
        CLog::Log("database", CLog::kNotice, "another instance updates the preset database: waiting");
        return false;
    }
    mWaiting = false;
    mStarted = true;
    MarkRunning(mModel.GetDatabasePath(), true);
    mModel.Initialize(useWorker);
    return true;
}

std::string BrowserStatusWatcher::ReadCounter()
{
    // With the time it was written: every set-up ends by writing 0, so a
    // whole update of another instance between two ticks would leave the
    // value as this one saw it last.
    return mModel.GetDatabase()
        .QueryString("SELECT value || '@' || timestamp FROM Status WHERE name = 'UpdateCounter'")
        .value_or("");
}

int BrowserStatusWatcher::TimerCallback(int timerId)
{
    if (timerId != kSetupTimer)
        return 0;
    if (mWaiting)
    {
        if (!Start(mUseWorker))
            return kStatusPollMs;
        return kSetupPollMs;
    }
    if (!mSettled)
    {
        mModel.ProcessDatabaseChanges();
        if (!mModel.IsSetupSettled())
            return kSetupPollMs;
        mSettled = true;
        if (mStarted)
            MarkRunning(mModel.GetDatabasePath(), false);
        mSeenCounter = ReadCounter();
        try
        {
            // This instance's update is finished: the views show its end state.
            if (mStarted && mModel.GetDatabase().QueryString("SELECT value FROM Status WHERE name = 'DBUpdate'") ==
                                std::optional<std::string>("0"))
                mModel.RefreshView(true, true);
            if (mOnSettled)
                mOnSettled();
        }
        catch (const std::exception& e)
        {
            CLog::Log("database", CLog::kError, "Exception catched in PresetBrowserController::timerCallback: ",
                      e.what());
        }
        catch (...)
        {
            CLog::Log("database", CLog::kError, "Unknown Exception catched in PresetBrowserController::timerCallback");
        }
        return kStatusPollMs;
    }
    try
    {
        WatchAndRepair();
    }
    catch (const std::exception& e)
    {
        CLog::Log("database", CLog::kError, "Exception catched in PresetBrowserController::timerCallback: ", e.what());
    }
    catch (...)
    {
        CLog::Log("database", CLog::kError, "Unknown Exception catched in PresetBrowserController::timerCallback");
    }
    return kStatusPollMs;
}

void BrowserStatusWatcher::WatchAndRepair()
{
    Database& db = mModel.GetDatabase();
    // Another instance changed the database: the lists are read again.
    const std::string counter = ReadCounter();
    bool changed = counter != mSeenCounter;
    const std::vector<std::string> uncategorised =
        db.QueryStringList("SELECT DISTINCT name FROM Instruments WHERE category_id IS NULL");
    if (!uncategorised.empty())
    {
        CLog::Log("database", CLog::kWarning, "Categories invalid, refresh instrument id on database.");
        mModel.AddInstruments(uncategorised, false);
        changed = true;
    }
    const std::vector<std::string> placeholders = db.QueryStringList(
        "SELECT DISTINCT pi.file_path FROM Preset_Id pi INNER JOIN Instruments i ON i.key_id = pi.instrument_key "
        "INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id WHERE i.name != '' AND v.name IN "
        "('Undefined', 'Dual', 'Split', 'Multi')");
    PresetIndexer indexer(db);
    for (const std::string& path : placeholders)
    {
        CLog::Log("database", CLog::kWarning, path, " with variations invalid : update on database.");
        indexer.UpdatePresetVariation(path);
    }
    if (placeholders.empty() && !changed)
        return;
    mSeenCounter = counter;
    indexer.CheckVariationsOnDB();
    mModel.ReloadAfterDatabaseEdit();
}

} // namespace Quarvin::JuceQuarvinLib
