#pragma once

#include "CSingleton.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// The process-wide logger. Silent until a configuration switches the console
// or an output file on; a call for a category whose threshold rejects the
// level only costs an enablement check and formats nothing.
//
// Every operation is static and works on the singleton, so both
// CLog::Log(...) and CLog::GetInstance()->Log(...) are fine.
class CLog : public CSingleton<CLog>
{
public:
    enum Level : int
    {
        kDebug = 0,
        kInfo = 1,
        kNotice = 2,
        kWarning = 3,
        kError = 4,
        kExcept = 5,
        kAssert = 6,
    };

    // Receives every printed line (trailing newline included), on the thread
    // that logged.
    class Output
    {
    public:
        virtual void Print(const std::string& line) = 0;
        virtual ~Output() = default;
    };

    // Optional sink, not owned; the owner resets it to nullptr before dying.
    std::atomic<Output*> mOutput{nullptr};

    CLog();
    ~CLog() override;

    // Reads a configuration file (see log.conf); holds the configuration lock.
    static void LoadConf(const std::string& path, bool verbose, bool warnIfMissing);

    // True when a message of that level in that category would be printed.
    // Adds a category met for the first time (threshold warning) when an
    // output is on. Never blocks and never allocates for a known category.
    static bool IsEnabled(const char* category, std::size_t length, int level)
    {
        return IsEnabled(std::string_view(category, length), level);
    }
    static bool IsEnabled(std::string_view category, int level)
    {
        CLog* log = GetInstance();
        if (!log->mAnyOutput.load(std::memory_order_relaxed))
            return false;
        return log->LookupEnabled(category, level);
    }

    // Streams the parts, in order and without separators, into one message.
    template <typename... Parts>
    static void Log(std::string_view category, int level, const Parts&... parts)
    {
        if (!IsEnabled(category, level))
            return;
        try
        {
            std::ostringstream message;
            (message << ... << parts);
            Write(category, level, message);
        }
        catch (...)
        {
            // Logging never fails towards its caller.
        }
    }

    // "[LOG] <ms> | <thread> | <category> | <level> | <message>\n"
    static std::string FormatLine(std::string_view category, int level, std::string_view message);

    // Formats and prints one line, then feeds the sink.
    static void Write(std::string_view category, int level, const std::ostringstream& message);
    static void Write(std::string_view category, int level, std::string_view message);

    // Throws std::logic_error(message) when the category admits "except";
    // otherwise tells whether it admits "assert".
    static bool CheckExcept(const std::string& category, const std::string& message);

    // "debug", "info", ... "assert"; "" outside 0..6.
    static const char* GetLevelName(int level);

    // Snapshot of the category table (name -> threshold).
    std::map<std::string, int> GetCategories() const;
    std::string GetOutputFileName() const;
    bool IsConsoleOn() const { return mConsole.load(std::memory_order_relaxed); }
    bool IsFileOn() const { return mFile.load(std::memory_order_relaxed); }

    struct CategoryTable;
    struct FileSink;

private:
    bool LookupEnabled(std::string_view category, int level);
    void LoadConfLocked(const std::string& path, bool verbose, bool warnIfMissing);
    void CloseOutputFile();

    std::atomic<const CategoryTable*> mTable{nullptr};
    std::vector<std::unique_ptr<CategoryTable>> mTables;  // current and retired, freed with the logger
    std::mutex mTableMutex;                               // writers of the table only (try-locked)

    std::string mOutputFileName;
    bool mExtendedFileName = true;
    std::atomic<bool> mConsole{false};
    std::atomic<bool> mFile{false};
    std::atomic<bool> mAnyOutput{false};
    std::unique_ptr<FileSink> mFileSink;
    std::atomic<FileSink*> mActiveSink{nullptr};
    std::vector<std::unique_ptr<FileSink>> mClosedSinks;  // kept until the logger goes: a late writer may still hold one
    std::streambuf* mPreviousCoutBuffer = nullptr;
    int64_t mStartMicros = 0;
    mutable std::mutex mConfMutex;
};
