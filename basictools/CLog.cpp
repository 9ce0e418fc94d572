/*
 * Turns log calls into lines and delivers them to a file, or else the console, and to an optional
 * extra sink. An ordinary thread formats and writes its own line; an audio thread copies its text
 * into a bounded queue, which the writer thread drains and prints through the same Emit. A
 * category's threshold is looked up in a hash table that is read without a lock. LoadConf builds a
 * fresh table and file, publishes them through atomics, and keeps the retired ones allocated
 * because other threads may still be using them.
 */
#include "CLog.h"

#include "PathUtils.h"
#include "StringUtils.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

namespace CLogDetail
{

// Indexed by Level, and used both to print a level and to parse one from the configuration, so the
// order must follow the enum.
constexpr const char* kLevelNames[] = {"debug", "info", "notice", "warning", "error", "except", "assert"};

// Wall-clock time, because TimeStamp turns the same value into a date. Elapsed times in the log
// therefore shift if the system clock is set.
int64_t NowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// atoi-like: leading number or 0.
long long IntegerPrefix(const std::string& s)
{
    return std::strtoll(s.c_str(), nullptr, 10);
}

// The user's desktop as the session names it (XDG_DESKTOP_DIR).
std::string DesktopFolder()
{
    const char* home = std::getenv("HOME");
    std::string folder;
    // Without a usable HOME, or when the lookup fails, the password database supplies the home
    // directory instead.
    if (home && *home && Quarvin::GetSpecialFolderPath(3, folder))
        return folder;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        folder = pw->pw_dir;
    return folder + "/Desktop/";
}

// ctime "Thu Mar 25 14:03:07 2021\n" -> "2021_Mar_25_14-03-07".
std::string TimeStamp(int64_t micros)
{
    const std::time_t seconds = std::time_t(micros / 1000000);
    char buffer[64] = {};
    if (!ctime_r(&seconds, buffer))
        return {};
    std::string text(buffer);
    for (char& c : text)
    {
        // Spaces and colons are replaced because the result becomes part of a file name.
        if (c == ' ')
            c = '_';
        else if (c == ':')
            c = '-';
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const auto lastUnderscore = text.rfind('_');
    if (lastUnderscore == std::string::npos || text.size() < 5)
        return text;
    const std::string year = text.substr(lastUnderscore + 1);
    // Drops the year with its underscore, five characters: "Thu_Mar_25_14-03-07_2021" becomes
    // "Thu_Mar_25_14-03-07". The part from the first underscore on, "_Mar_25_14-03-07", then
    // follows the year, which loses the weekday.
    text.resize(text.size() - 5);
    const auto firstUnderscore = text.find('_');
    return year + (firstUnderscore == std::string::npos ? std::string() : text.substr(firstUnderscore));
}

// While set, the configuration reader's messages wait here: inside a host
// they go to the log's own outputs, standard output only when the
// configuration asks for the console.
thread_local std::string* tHeldSay = nullptr;

// One message of the configuration reader: a single write, so that lines of
// other threads cannot split it once standard output goes into the log file.
class Say
{
public:
    // Left alignment makes the setw(12) of the category messages pad behind the name.
    Say() { mText << std::left; }
    template <typename T>
    Say& operator<<(const T& part)
    {
        mText << part;
        return *this;
    }
    // The message goes out here, when the temporary Say dies at the end of its statement. Nothing
    // may escape, since an exception leaving a destructor ends the process.
    ~Say()
    {
        try
        {
            mText << '\n';
            const std::string text = mText.str();
            if (tHeldSay != nullptr)
            {
                *tHeldSay += text;
                return;
            }
            std::cout.write(text.data(), std::streamsize(text.size()));
            std::cout.flush();
        }
        catch (...)
        {
        }
    }

private:
    std::ostringstream mText;
};

// Holds the messages of a scope until Take hands them over.
class HeldSay
{
public:
    HeldSay() { tHeldSay = &mText; }
    // Also covers a scope left by an exception: the thread's pointer must not outlive the string
    // it points to.
    ~HeldSay() { tHeldSay = nullptr; }
    HeldSay(const HeldSay&) = delete;
    HeldSay& operator=(const HeldSay&) = delete;
    std::string Take()
    {
        // Unhooks the string before it is moved away. A Say made later on this thread goes
        // straight to standard output and is not held.
        tHeldSay = nullptr;
        return std::move(mText);
    }

private:
    std::string mText;
};

}  // namespace CLogDetail

// Open-addressing table, grown by copy. Readers only load slot pointers;
// entries never change once published, so lookups need no lock.
struct CLog::CategoryTable
{
    // One category. The threshold is the lowest level that prints, so 3 lets warning and
    // everything above it through.
    struct Entry
    {
        uint64_t hash;
        std::string name;
        int threshold;
    };

    // The capacity must be a power of two, because the mask replaces a modulo: 64 slots give mask
    // 63. Relaxed stores are enough here, since no other thread can see the table yet.
    explicit CategoryTable(std::size_t capacity)
        : slots(new std::atomic<const Entry*>[capacity]), mask(capacity - 1)
    {
        for (std::size_t i = 0; i < capacity; ++i)
            slots[i].store(nullptr, std::memory_order_relaxed);
    }

    // Probes linearly from the hash's home slot. An empty slot proves the name absent, as entries
    // are never removed, and the free slots that HasRoomForOneMore preserves make the loop end.
    const Entry* Find(std::string_view name, uint64_t hash) const
    {
        for (std::size_t i = hash & mask;; i = (i + 1) & mask)
        {
            // Pairs with the release store in Insert, so a reader that sees the pointer also sees
            // the finished entry.
            const Entry* e = slots[i].load(std::memory_order_acquire);
            if (!e)
                return nullptr;
            // Under eight bytes the hash covers every byte bijectively:
            // equal hashes and lengths mean equal names.
            if (e->hash == hash && e->name.size() == name.size() &&
                (name.size() < 8 || std::memcmp(e->name.data(), name.data(), name.size()) == 0))
                return e;
        }
    }

    // Keeps the table at most half full. With 64 slots the 32nd entry still fits (32 * 2 <= 64),
    // while the 33rd makes the caller build a table of 128.
    bool HasRoomForOneMore() const { return (entries.size() + 1) * 2 <= mask + 1; }

    // Writers only (under the table mutex); the table keeps one free slot at least.
    const Entry* Insert(std::string_view name, uint64_t hash, int threshold)
    {
        // The caller has checked that the name is absent and that there is room. Ownership is
        // settled first, so a failed allocation leaves the slots untouched.
        entries.push_back(std::make_unique<Entry>(Entry{hash, std::string(name), threshold}));
        const Entry* e = entries.back().get();
        std::size_t i = hash & mask;
        while (slots[i].load(std::memory_order_relaxed))
            i = (i + 1) & mask;
        // Publishes the entry to readers that may be probing this very table at the moment.
        slots[i].store(e, std::memory_order_release);
        return e;
    }

    std::unique_ptr<std::atomic<const Entry*>[]> slots;
    std::size_t mask;
    std::vector<std::unique_ptr<Entry>> entries;  // insertion order
};

// The output file. Unbuffered: every line is one write() on a file opened
// with O_APPEND, so lines of several threads never interleave and no lock is
// taken. Also serves as standard output's buffer while the file is open.
struct CLog::FileSink : std::streambuf
{
    ~FileSink() override { Close(); }

    bool Open(const std::string& name)
    {
        if (name.empty())
            return false;
        // O_TRUNC starts the file empty on each open, so a reload that names the same file begins
        // it anew. O_CLOEXEC keeps the descriptor out of programs the process executes.
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        return fd >= 0;
    }

    void WriteAll(const char* data, std::size_t size)
    {
        // The count goes up before the flag is read, while Close sets the flag before it reads the
        // count. With sequentially consistent atomics at least one side sees the other, so the
        // descriptor is not closed under a running write.
        inFlight.fetch_add(1);
        if (!closed.load())
        {
            while (size > 0)
            {
                const ssize_t n = ::write(fd, data, size);
                if (n < 0)
                {
                    // A signal that interrupted the call before anything was written just means
                    // trying again; on another error the rest of the data is given up.
                    if (errno == EINTR)
                        continue;
                    break;
                }
                // write() may take only part of the data, so the loop goes on with what is left.
                data += n;
                size -= std::size_t(n);
            }
        }
        inFlight.fetch_sub(1);
    }

    // Waits for writers already inside WriteAll; later ones see the flag.
    void Close()
    {
        // The flag is never cleared, so a closed sink cannot be used again. A second Close, as
        // from the destructor after CloseOutputFile, finds fd at -1 and does nothing.
        closed.store(true);
        while (inFlight.load() != 0)
            std::this_thread::yield();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

protected:
    // No put area is ever set, so each single character a stream puts lands here and becomes a
    // write of its own.
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
        {
            const char ch = traits_type::to_char_type(c);
            WriteAll(&ch, 1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (n > 0)
            WriteAll(s, std::size_t(n));
        // Reports the full length even if the write failed, which keeps a stream using this buffer
        // from going into its error state.
        return n;
    }

    int sync() override { return 0; }

private:
    int fd = -1;
    std::atomic<int> inFlight{0};
    std::atomic<bool> closed{false};
};

// Bounded multi-producer queue of fixed cells (one sequence number per
// cell), drained by the writer thread alone. Producers never wait: a full
// queue refuses the line.
struct CLog::AudioQueue
{
    // Positions grow without being reduced, and the mask picks the cell: positions 0 and 256 both
    // use cell 0.
    static constexpr std::size_t kMask = kAudioQueueLength - 1;
    static_assert((kAudioQueueLength & kMask) == 0, "a power of two");

    // The sequence number tells whose turn a cell is. For position p it is p when free, p + 1 once
    // filled, and p + 256 after consumption, which is "free" for the next lap.
    struct Cell
    {
        std::atomic<std::size_t> sequence{0};
        int64_t micros = 0;
        const void* thread = nullptr;
        int level = 0;
        uint16_t categoryLength = 0;
        uint16_t messageLength = 0;
        char category[48] = {};
        char message[kMaxAudioLine] = {};
    };

    AudioQueue()
    {
        for (std::size_t i = 0; i < kAudioQueueLength; ++i)
            cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    // Claims a position by advancing enqueuePos, fills the cell, then publishes it through its
    // sequence number. Nothing is allocated, and a full queue returns false at once.
    bool TryPush(int64_t micros, const void* thread, int level, std::string_view category,
                 std::string_view message) noexcept
    {
        std::size_t pos = enqueuePos.load(std::memory_order_relaxed);
        Cell* cell = nullptr;
        for (;;)
        {
            cell = &cells[pos & kMask];
            const std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
            // Zero means the cell is free for this position. Negative means it still holds the
            // line of the previous lap: at position 256 with cell 0 unread, 1 - 256 = -255, so the
            // queue is full. Positive means another producer has already taken the position.
            const auto difference = static_cast<std::ptrdiff_t>(sequence - pos);
            if (difference == 0)
            {
                // On failure the exchange reloads pos with the current value, so the loop simply
                // looks at the cell again.
                if (enqueuePos.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                    break;
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                pos = enqueuePos.load(std::memory_order_relaxed);
            }
        }
        cell->micros = micros;
        cell->thread = thread;
        cell->level = level;
        // Longer names and messages are cut to the array sizes, 48 and 400 bytes, and carry no
        // terminator; the stored lengths are what count.
        cell->categoryLength = static_cast<uint16_t>(std::min(category.size(), sizeof cell->category));
        std::memcpy(cell->category, category.data(), cell->categoryLength);
        cell->messageLength = static_cast<uint16_t>(std::min(message.size(), sizeof cell->message));
        std::memcpy(cell->message, message.data(), cell->messageLength);
        // The release store makes the contents above visible to the writer thread. Until then
        // TryPop treats the claimed cell as not ready.
        cell->sequence.store(pos + 1, std::memory_order_release);
        return true;
    }

    // Writer thread only.
    template <typename Consume>
    bool TryPop(Consume consume)
    {
        const std::size_t pos = dequeuePos.load(std::memory_order_relaxed);
        Cell& cell = cells[pos & kMask];
        // A cell claimed but not yet filled also stops the writer here, even if later cells are
        // ready, so lines come out in the order of their positions.
        if (cell.sequence.load(std::memory_order_acquire) != pos + 1)
            return false;
        // The cell is consumed in place and released only afterwards; released earlier, a producer
        // could overwrite it while it is being read. The consumer must not throw, or the cell
        // would never be released.
        consume(cell);
        cell.sequence.store(pos + kAudioQueueLength, std::memory_order_release);
        // Advanced after the consumer has returned, so a position counted by Consumed has been
        // fully handled. FlushAudioLines depends on this.
        dequeuePos.store(pos + 1, std::memory_order_release);
        return true;
    }

    // Positions claimed by producers so far / consumed so far.
    std::size_t Claimed() const { return enqueuePos.load(std::memory_order_acquire); }
    std::size_t Consumed() const { return dequeuePos.load(std::memory_order_acquire); }

    Cell cells[kAudioQueueLength];
    // Each counter starts on its own 64-byte boundary, so producers and the writer do not contend
    // for one cache line.
    alignas(64) std::atomic<std::size_t> enqueuePos{0};
    alignas(64) std::atomic<std::size_t> dequeuePos{0};
};

CLog::CLog()
    : mStartMicros(CLogDetail::NowMicros())
{
    // There is a table from the start, so mTables.back() is valid everywhere and the first lookups
    // need no special case.
    mTables.push_back(std::make_unique<CategoryTable>(64));
    mTable.store(mTables.back().get(), std::memory_order_release);
}

CLog::~CLog()
{
    // Lines queued so far still print; later ones find nothing enabled.
    StopAudioWriter();
    // The buckets are static and outlast the object. Once cleared, IsEnabled answers no before it
    // reaches the singleton.
    for (auto& buckets : sLevelBuckets)
        buckets.store(0, std::memory_order_relaxed);
    mAnyOutput.store(false);
    // Must come before CloseOutputFile, which derives mAnyOutput from the console flag and
    // publishes the buckets again.
    mConsole.store(false);
    std::lock_guard<std::mutex> lock(mConfMutex);
    CloseOutputFile();
}

// A bit is only a hint that LookupEnabled confirms, since several categories can share a bucket.
// The table mutex is taken here, so callers must not hold it.
void CLog::PublishLevelBuckets()
{
    uint64_t buckets[kAssert + 1] = {};
    if (mAnyOutput.load())
    {
        std::lock_guard<std::mutex> lock(mTableMutex);
        for (const auto& e : mTables.back()->entries)
            for (int level = std::max(e->threshold, 0); level < kWarning; ++level)
                buckets[level] |= BucketBit(e->hash);
        for (int level = kWarning; level <= kAssert; ++level)
            buckets[level] = ~uint64_t(0);
    }
    for (int level = 0; level <= kAssert; ++level)
        sLevelBuckets[level].store(buckets[level], std::memory_order_relaxed);
}

uint64_t CLog::GetDroppedAudioLines()
{
    return GetInstance()->mDroppedAudioLines.load(std::memory_order_relaxed);
}

void CLog::PushAudioLine(std::string_view category, int level, std::string_view message) noexcept
{
    CLog* log = GetInstance();
    AudioQueue* queue = log->mAudioQueue.load(std::memory_order_acquire);
    const void* thread = reinterpret_cast<const void*>(pthread_self());
    // The time is taken now, on the logging thread, so the printed line shows when it was logged
    // and not when it was drained. Without a queue the line counts as dropped.
    if (queue == nullptr || !queue->TryPush(CLogDetail::NowMicros(), thread, level, category, message))
        log->mDroppedAudioLines.fetch_add(1, std::memory_order_relaxed);
}

void CLog::StartAudioWriter()
{
    // A running writer is kept, so every configuration load may call this.
    if (mWriter.joinable())
        return;
    mAudioQueueOwner = std::make_unique<AudioQueue>();
    // The queue is published before the thread starts, so the writer finds it on its first drain.
    // Its owner keeps it until the logger is destroyed, as audio threads may hold the pointer.
    mAudioQueue.store(mAudioQueueOwner.get(), std::memory_order_release);
    mWriter = std::thread([this] { WriterMain(); });
}

void CLog::StopAudioWriter()
{
    if (!mWriter.joinable())
        return;
    {
        // Set under the mutex, so the flag cannot change between the writer's check and its wait,
        // where the notification would be lost.
        std::lock_guard<std::mutex> lock(mWriterMutex);
        mWriterStop = true;
    }
    mWriterWake.notify_one();
    mWriter.join();
}

void CLog::DrainAudioQueue()
{
    AudioQueue* queue = mAudioQueue.load(std::memory_order_acquire);
    if (queue == nullptr)
        return;
    while (queue->TryPop([this](const AudioQueue::Cell& cell) {
        // Caught inside the callback so that TryPop still releases the cell and moves on when
        // formatting fails.
        try
        {
            const std::string_view category(cell.category, cell.categoryLength);
            const std::string_view message(cell.message, cell.messageLength);
            Emit(cell.level, FormatLineAt((cell.micros - mStartMicros) / 1000, cell.thread, category, cell.level,
                                          message));
        }
        catch (...)
        {
        }
    }))
    {
    }
    const uint64_t dropped = mDroppedAudioLines.load(std::memory_order_relaxed);
    // Not through GetInstance: the writer also runs inside the destructor.
    if (dropped != mReportedDroppedLines && LookupEnabled("internal", HashCategory("internal"), kWarning))
    {
        try
        {
            // Only the increase is reported: with 12 dropped in total and 5 already reported, the
            // line says 7.
            std::ostringstream text;
            text << dropped - mReportedDroppedLines << " lines of audio threads dropped (queue full)";
            Emit(kWarning, FormatLineAt((CLogDetail::NowMicros() - mStartMicros) / 1000,
                                        reinterpret_cast<const void*>(pthread_self()), "internal", kWarning,
                                        text.str()));
        }
        catch (...)
        {
        }
    }
    mReportedDroppedLines = dropped;
}

// The audio threads cannot wake anyone without a system call: the writer
// looks every few milliseconds, and only exists once an output was configured.
void CLog::WriterMain()
{
    std::unique_lock<std::mutex> lock(mWriterMutex);
    while (!mWriterStop)
    {
        // The drain runs without the mutex, so StopAudioWriter can set the flag while lines are
        // being printed.
        lock.unlock();
        DrainAudioQueue();
        lock.lock();
        mWriterWake.wait_for(lock, std::chrono::milliseconds(10), [this] { return mWriterStop; });
    }
    lock.unlock();
    // One more pass prints the lines queued between the last drain and the stop request.
    DrainAudioQueue();
}

void CLog::FlushAudioLines()
{
    CLog* log = GetInstance();
    AudioQueue* queue = log->mAudioQueue.load(std::memory_order_acquire);
    if (queue == nullptr || !log->mWriter.joinable())
        return;
    // Lines queued after this point are not waited for, so steady logging on audio threads cannot
    // hold the caller here endlessly.
    const std::size_t target = queue->Claimed();
    while (queue->Consumed() < target)
    {
        log->mWriterWake.notify_one();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

const char* CLog::GetLevelName(int level)
{
    return level >= 0 && level <= 6 ? CLogDetail::kLevelNames[level] : "";
}

// The exact answer behind the level buckets. A known category costs a table probe without a lock;
// an unknown one is added with threshold warning, and the answer follows that same default.
bool CLog::LookupEnabled(std::string_view category, uint64_t hash, int level)
{
    if (!mAnyOutput.load(std::memory_order_relaxed))
        return false;
    if (const CategoryTable* table = mTable.load(std::memory_order_acquire))
    {
        if (const auto* e = table->Find(category, hash))
            return e->threshold <= level;
    }

    // First meeting of this category. An audio thread does not add it (that
    // allocates), nor does whoever loses the try-lock: both just apply the
    // default threshold this time.
    if (tAudioThread)
        return level >= kWarning;
    std::unique_lock<std::mutex> lock(mTableMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return level >= kWarning;
    try
    {
        // Under the lock the newest table is searched again, because another thread may have added
        // the category since the first probe.
        CategoryTable* table = mTables.back().get();
        if (const auto* e = table->Find(category, hash))
            return e->threshold <= level;
        if (!table->HasRoomForOneMore())
        {
            auto bigger = std::make_unique<CategoryTable>((table->mask + 1) * 2);
            for (const auto& e : table->entries)
                bigger->Insert(e->name, e->hash, e->threshold);
            // The old table stays in mTables, since readers may still be probing it. Entries are
            // copied in insertion order with their thresholds.
            mTables.push_back(std::move(bigger));
            table = mTables.back().get();
        }
        table->Insert(category, hash, kWarning);
        // After growth this switches readers to the new table; otherwise it stores the same
        // pointer again.
        mTable.store(table, std::memory_order_release);
    }
    catch (...)
    {
    }
    return level >= kWarning;
}

std::map<std::string, int> CLog::GetCategories() const
{
    std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(mTableMutex));
    std::map<std::string, int> result;
    for (const auto& e : mTables.back()->entries)
        result.emplace(e->name, e->threshold);
    return result;
}

std::string CLog::GetOutputFileName() const
{
    std::lock_guard<std::mutex> lock(mConfMutex);
    return mOutputFileName;
}

std::string CLog::FormatLine(std::string_view category, int level, std::string_view message)
{
    const int64_t elapsedMs = (CLogDetail::NowMicros() - GetInstance()->mStartMicros) / 1000;
    return FormatLineAt(elapsedMs, reinterpret_cast<const void*>(pthread_self()), category, level, message);
}

std::string CLog::FormatLineAt(int64_t elapsedMs, const void* thread, std::string_view category, int level,
                               std::string_view message)
{
    std::ostringstream line;
    line << std::left << std::setfill(' ');
    // Widths only pad and never cut: 42 ms prints as "42" and four spaces, while a longer category
    // name shifts the columns after it.
    line << "[LOG] " << std::setw(6) << elapsedMs;
    line << " | " << std::setw(5) << thread;
    line << " | " << std::setw(15) << category;
    line << " | " << std::setw(6) << GetLevelName(level);
    line << " | " << message << '\n';
    return line.str();
}

void CLog::Write(std::string_view category, int level, const std::ostringstream& message)
{
    if (tAudioThread)
    {
        // view() reads the text in place; str() would copy it.
        PushAudioLine(category, level, message.view());
        return;
    }
    try
    {
        Write(category, level, std::string_view(message.str()));
    }
    catch (...)
    {
    }
}

void CLog::Write(std::string_view category, int level, std::string_view message)
{
    if (tAudioThread)
    {
        PushAudioLine(category, level, message);
        return;
    }
    // Formatting may allocate and an extra sink may throw; neither may reach the code that logs.
    try
    {
        GetInstance()->Emit(level, FormatLine(category, level, message));
    }
    catch (...)
    {
    }
}

// Prints to the file if one is open, otherwise to the console if that is on, never to both. The
// extra sink gets the line in either case, without colours.
void CLog::Emit(int level, const std::string& line)
{
    try
    {
        FileSink* sink = mFile.load() ? mActiveSink.load(std::memory_order_acquire) : nullptr;
        if (sink)
        {
            sink->WriteAll(line.data(), line.size());
        }
        else if (mConsole.load())
        {
            // One write per line, colours included, so threads stay apart.
            std::string text;
            // The longest colour prefix is 7 bytes and the reset 4, so 16 spare bytes avoid a
            // second allocation.
            text.reserve(line.size() + 16);
            if (level == kWarning)
                text += "\x1b[1;33m";
            else if (level == kError)
                text += "\x1b[1;31m";
            text += line;
            text += "\x1b[0m";
            if (std::streambuf* out = std::cout.rdbuf())
            {
                out->sputn(text.data(), std::streamsize(text.size()));
                out->pubsync();
            }
        }
        if (Output* output = mOutput.load(std::memory_order_acquire))
            output->Print(line);
    }
    catch (...)
    {
    }
}

bool CLog::CheckExcept(const std::string& category, const std::string& message)
{
    // With an output on, a threshold up to 5 throws here, so a true result is left for categories
    // set to "assert", threshold 6. With no output both checks fail and the result is false.
    if (IsEnabled(category, kExcept))
        throw std::logic_error(message);
    return IsEnabled(category, kAssert);
}

void CLog::LoadConf(const std::string& path, bool verbose, bool warnIfMissing)
{
    CLog* log = GetInstance();
    std::lock_guard<std::mutex> lock(log->mConfMutex);
    log->LoadConfLocked(path, verbose, warnIfMissing);
}

// Needs the configuration lock. The flags, buckets and pointer are withdrawn first, so that new
// lines stop choosing the file; Close then waits for writes already under way.
void CLog::CloseOutputFile()
{
    mFile.store(false);
    mAnyOutput.store(mConsole.load());
    PublishLevelBuckets();
    mActiveSink.store(nullptr, std::memory_order_release);
    if (!mFileSink)
        return;
    mFileSink->Close();
    // A thread may have loaded the sink pointer just before it was cleared. Keeping the object
    // lets its late WriteAll see the closed flag instead of freed memory.
    mClosedSinks.push_back(std::move(mFileSink));
}

// Runs under the configuration lock. The file is parsed into local variables and the settings are
// replaced only at the end; with an empty path or an unreadable file the current settings stay in
// force.
void CLog::LoadConfLocked(const std::string& path, bool verbose, bool warnIfMissing)
{
    bool readFile = true;
    CLogDetail::HeldSay held;

    if (path.empty())
    {
        CLogDetail::Say() << "#### Log conf file empty.";
        readFile = false;
    }
    else if (verbose)
    {
        CLogDetail::Say() << "## Config File : " << path;
    }

    std::ifstream file;
    if (readFile)
    {
        file.open(path);
        if (!file.is_open())
        {
            if (warnIfMissing)
                CLogDetail::Say() << "Conf file " << path << " not found.";
            readFile = false;
        }
    }

    if (readFile)
    {
        if (verbose)
        {
            CLogDetail::Say() << "###################### ";
            CLogDetail::Say() << "## Log Conf parsing ## ";
            CLogDetail::Say() << "###################### ";
        }

        // Local to this thread until it is published below, so filling it takes no lock.
        auto table = std::make_unique<CategoryTable>(64);
        std::string outputFileName;
        bool extendedFileName = true;
        bool console = false;
        long debugAllFlag = 0;

        std::string line;
        while (std::getline(file, line))
        {
            // getline leaves the carriage return of files with Windows line ends, and "debug\r"
            // would match no level name.
            std::erase_if(line, [](char c) { return c == '\n' || c == '\r'; });
            if (line.find_first_not_of(" \t") == std::string::npos)
                continue;
            if (line.starts_with("//") || line.starts_with("#"))
                continue;
            std::vector<std::string> tokens;
            Quarvin::SplitString(line, tokens, " \t");
            if (tokens.size() != 2)
            {
                if (!tokens.front().starts_with("PERF_"))
                    CLogDetail::Say() << "## WARNING : this line is ignored as not well-formed " << line;
                continue;
            }
            const std::string& key = tokens[0];
            const std::string& value = tokens[1];
            if (key.starts_with("PERF_"))
                continue;
            if (key == "OutputFile")
            {
                CLogDetail::Say() << "## OutputFile : " << value;
                outputFileName = value;
            }
            else if (key == "ExtendedFilename")
            {
                CLogDetail::Say() << "## ExtendedFilename : " << value;
                // Text without a leading number counts as 0, so "yes" switches the option off,
                // just like "0".
                extendedFileName = CLogDetail::IntegerPrefix(value) > 0;
            }
            else if (key == "LogInRelease")
            {
                CLogDetail::Say() << "## LogInRelease : " << value;
                console = CLogDetail::IntegerPrefix(value) > 0;
            }
            else if (key == "DebugAllFlag")
            {
                CLogDetail::Say() << "## DebugAllFlag : " << value;
                errno = 0;
                char* end = nullptr;
                const long v = std::strtol(value.c_str(), &end, 10);
                // Text that is no number, or a value outside the range of int, counts as 0 and
                // leaves the flag off.
                debugAllFlag = (end == value.c_str() || errno == ERANGE || v > INT_MAX || v < INT_MIN) ? 0 : v;
            }
            else
            {
                if (verbose)
                    CLogDetail::Say() << "## Category : " << std::setw(12) << key << " level : " << value;
                int threshold = kError;
                // The flag affects only the categories listed after it, because each threshold is
                // fixed as its line is read. While it is on, the level written in the line is not
                // checked.
                if (debugAllFlag > 0)
                {
                    threshold = kDebug;
                }
                else
                {
                    bool known = false;
                    for (int level = 0; level <= kAssert; ++level)
                    {
                        if (value == CLogDetail::kLevelNames[level])
                        {
                            threshold = level;
                            known = true;
                            break;
                        }
                    }
                    // An unknown level name leaves the threshold at error, set above.
                    if (!known)
                        CLogDetail::Say() << "Log level " << value << " not existing.";
                }
                const uint64_t hash = HashCategory(key);
                // The first line for a category wins; a repeated one is reported in verbose mode
                // but changes nothing.
                if (!table->Find(key, hash))
                {
                    if (!table->HasRoomForOneMore())
                    {
                        auto bigger = std::make_unique<CategoryTable>((table->mask + 1) * 2);
                        for (const auto& e : table->entries)
                            bigger->Insert(e->name, e->hash, e->threshold);
                        table = std::move(bigger);
                    }
                    table->Insert(key, hash, threshold);
                }
            }
        }

        // Replace the settings wholesale; the previous file goes.
        CloseOutputFile();
        {
            // Kept to a small scope because PublishLevelBuckets takes the same mutex. The previous
            // table stays in mTables for readers still using it.
            std::lock_guard<std::mutex> tableLock(mTableMutex);
            mTables.push_back(std::move(table));
            mTable.store(mTables.back().get(), std::memory_order_release);
        }
        mOutputFileName = outputFileName;
        mExtendedFileName = extendedFileName;
        mConsole.store(console);
        // The old file is closed and the new one not yet open, so for now the console alone
        // decides whether anything prints.
        mAnyOutput.store(console);
        if (verbose)
            CLogDetail::Say() << "###################### ";
    }

    // The stored name stays as configured, so a later reload does not stamp
    // it twice.
    std::string fileName = mOutputFileName;
    if (!fileName.empty())
    {
        // A bare name goes to the desktop folder, while one containing a slash or backslash is
        // used as it is. The stamp comes after the extension: "run.log" becomes
        // "run.log_2021_Mar_25_14-03-07".
        if (fileName.find_first_of("/\\") == std::string::npos)
            fileName = CLogDetail::DesktopFolder() + fileName;
        if (mExtendedFileName)
            fileName += "_" + CLogDetail::TimeStamp(mStartMicros);
    }
    if (verbose)
        CLogDetail::Say() << "## Final Output File : " << fileName;

    // Still true when no configuration was read and a file is already open; that file then
    // continues. An empty name makes Open fail, which leaves the file output off.
    if (!mFile.load())
    {
        auto sink = std::make_unique<FileSink>();
        if (sink->Open(fileName))
        {
            // Standard output stays the host's: only the log goes to the file.
            mFileSink = std::move(sink);
            // The pointer is set before the flag because Emit tests the flag first and then loads
            // the pointer.
            mActiveSink.store(mFileSink.get(), std::memory_order_release);
            mFile.store(true);
            mAnyOutput.store(true);
            CLogDetail::Say() << "#### Log written to file " << fileName;
        }
        else if (verbose)
        {
            CLogDetail::Say() << "#### Output file not open (" << fileName << ")";
        }
    }
    // Ends the holding, as the destination of the messages is known only now. They go to the file
    // and, if it is on, to the console too.
    const std::string remarks = held.Take();
    if (!remarks.empty())
    {
        if (mFileSink)
            mFileSink->WriteAll(remarks.data(), remarks.size());
        if (mConsole.load())
        {
            std::cout.write(remarks.data(), std::streamsize(remarks.size()));
            std::cout.flush();
        }
    }
    // Needed after the outputs have changed: until the buckets are published again, IsEnabled
    // keeps answering from the old state.
    PublishLevelBuckets();
    if (mAnyOutput.load())
        StartAudioWriter();
}
