#pragma once

#include "CSingleton.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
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
    // that logged; lines of audio threads arrive on the writer thread.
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
    // output is on and some category prints at that level, except on an
    // audio thread. Never blocks and never allocates for a known category.
    static bool IsEnabled(const char* category, std::size_t length, int level)
    {
        return IsEnabled(std::string_view(category, length), level);
    }
    [[gnu::always_inline]] static bool IsEnabled(std::string_view category, int level)
    {
        if (static_cast<unsigned>(level) > kAssert)
            return false;
        const uint64_t hash = HashCategory(category);
        // The usual answer, no: one relaxed load and a compare (inlined at
        // the call site, where the hash of a literal category is folded).
        if ((sLevelBuckets[level].load(std::memory_order_relaxed) & BucketBit(hash)) == 0)
            return false;
        return GetInstance()->LookupEnabled(category, hash, level);
    }

    // Streams the parts, in order and without separators, into one message.
    // On an audio thread the message is formatted into a fixed buffer and
    // queued for the writer thread (see ScopedAudioThread).
    template <typename... Parts>
    [[gnu::always_inline]] static void Log(std::string_view category, int level, const Parts&... parts)
    {
        if (IsEnabled(category, level))
            LogEnabled(category, level, parts...);
    }

    // Marks the calling thread as an audio thread for its lifetime (the
    // process calls and the mixer worker hold one). Lines logged there are
    // formatted into a fixed buffer, truncated to kMaxAudioLine bytes, and go
    // through a preallocated lock-free queue to the logger's writer thread;
    // when the queue is full or no output was ever configured they are
    // dropped and counted. Nothing is allocated, locked or written there.
    class ScopedAudioThread
    {
    public:
        ScopedAudioThread() noexcept : mPrevious(tAudioThread) { tAudioThread = true; }
        ~ScopedAudioThread() { tAudioThread = mPrevious; }
        ScopedAudioThread(const ScopedAudioThread&) = delete;
        ScopedAudioThread& operator=(const ScopedAudioThread&) = delete;

    private:
        bool mPrevious;
    };
    static bool IsAudioThread() noexcept { return tAudioThread; }
    static constexpr std::size_t kMaxAudioLine = 400;
    static constexpr std::size_t kAudioQueueLength = 256;
    // Lines of audio threads lost to a full queue since the logger was made.
    static uint64_t GetDroppedAudioLines();
    // Returns once the writer has printed every line queued before the call.
    static void FlushAudioLines();

    // "[LOG] <ms> | <thread> | <category> | <level> | <message>\n"
    static std::string FormatLine(std::string_view category, int level, std::string_view message);

    // Formats and prints one line, then feeds the sink; on an audio thread,
    // queues it for the writer thread.
    static void Write(std::string_view category, int level, const std::ostringstream& message);
    static void Write(std::string_view category, int level, std::string_view message);

    // Category names are short: a few loads and multiplies, no loop for
    // names under eight bytes, no allocation.
    static uint64_t HashCategory(std::string_view s) noexcept
    {
        const char* p = s.data();
        const std::size_t n = s.size();
        uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
        if (n >= 8)
        {
            std::size_t i = 0;
            for (; i + 8 <= n; i += 8)
                h = MixHash(h, Load64(p + i));
            if (i < n)
                h = MixHash(h, Load64(p + n - 8));
        }
        else if (n >= 4)
        {
            h = MixHash(h, Load32(p) | (Load32(p + n - 4) << 32));
        }
        else if (n > 0)
        {
            h = MixHash(h, uint64_t(uint8_t(p[0])) | uint64_t(uint8_t(p[n / 2])) << 8 |
                               uint64_t(uint8_t(p[n - 1])) << 16);
        }
        return h ^ (h >> 29);
    }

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
    struct AudioQueue;

private:
    static uint64_t Load64(const char* p) noexcept
    {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    static uint64_t Load32(const char* p) noexcept
    {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    }
    static uint64_t MixHash(uint64_t h, uint64_t w) noexcept
    {
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        return h ^ (h >> 32);
    }
    static uint64_t BucketBit(uint64_t hash) noexcept { return uint64_t(1) << (hash >> 58); }

    // Writes into a caller's array; what does not fit is cut off.
    class FixedTextBuffer : public std::streambuf
    {
    public:
        FixedTextBuffer(char* begin, std::size_t size) { setp(begin, begin + size); }
        std::string_view Text() const { return {pbase(), std::size_t(pptr() - pbase())}; }

    protected:
        int_type overflow(int_type) override { return traits_type::eof(); }
    };

    template <typename... Parts>
    [[gnu::noinline]] static void LogEnabled(std::string_view category, int level, const Parts&... parts)
    {
        if (tAudioThread)
        {
            LogFromAudioThread(category, level, parts...);
            return;
        }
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

    template <typename... Parts>
    static void LogFromAudioThread(std::string_view category, int level, const Parts&... parts) noexcept
    {
        try
        {
            char text[kMaxAudioLine];
            FixedTextBuffer buffer(text, sizeof text);
            std::ostream message(&buffer);
            (message << ... << parts);
            PushAudioLine(category, level, buffer.Text());
        }
        catch (...)
        {
        }
    }
    static void PushAudioLine(std::string_view category, int level, std::string_view message) noexcept;
    static std::string FormatLineAt(int64_t elapsedMs, const void* thread, std::string_view category, int level,
                                    std::string_view message);
    // Prints a formatted line to the file or console and feeds the sink.
    void Emit(int level, const std::string& line);
    void WriterMain();
    void StartAudioWriter();
    void StopAudioWriter();
    void DrainAudioQueue();
    // Recomputes sLevelBuckets from the table and the outputs.
    void PublishLevelBuckets();

    bool LookupEnabled(std::string_view category, uint64_t hash, int level);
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
    int64_t mStartMicros = 0;
    mutable std::mutex mConfMutex;

    std::unique_ptr<AudioQueue> mAudioQueueOwner;
    std::atomic<AudioQueue*> mAudioQueue{nullptr};
    std::atomic<uint64_t> mDroppedAudioLines{0};
    uint64_t mReportedDroppedLines = 0;  // writer thread only
    std::thread mWriter;
    std::mutex mWriterMutex;
    std::condition_variable mWriterWake;
    bool mWriterStop = false;

    // Per level, one bit per bucket of the category hash: set when some
    // category of that bucket may print at that level. From warning up every
    // bit is set while an output is on (a new category prints warnings); all
    // are clear while nothing prints.
    static inline std::atomic<uint64_t> sLevelBuckets[kAssert + 1] = {};
    static inline thread_local bool tAudioThread = false;
};
