// An enabled line logged on an audio thread must not allocate. Replaces the
// global allocation functions of this executable only.
#include "CLog.h"
#include "../LogTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Counting is switched on per thread, so allocations made by the main thread or a log writer while
// the audio thread is measured stay out of the total.
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size)
{
    if (tCounting)
        ++gAllocations;
    // A request for zero bytes asks malloc for one, because malloc(0) may return null and that
    // would be taken here for exhausted memory.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow forms repeat the counting instead of calling Allocate, whose bad_alloc would end the
// program inside a noexcept function. They report failure by returning null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (tCounting)
        ++gAllocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (tCounting)
        ++gAllocations;
    return std::malloc(size ? size : 1);
}
// Memory from the replaced operators comes from malloc, so the matching deletes must all end in
// free; the sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace LogTestSupport;

namespace
{

// Picks the lines of one category out of the file. getline strips the newline, so it is put back
// before SplitLogLine; lines that do not parse are skipped.
std::vector<LogLine> LinesOf(const std::string& path, const std::string& category)
{
    std::vector<LogLine> lines;
    std::istringstream text(ReadFile(path));
    std::string l;
    while (std::getline(text, l))
        if (const auto fields = SplitLogLine(l + "\n"); fields && fields->category == category)
            lines.push_back(*fields);
    return lines;
}

TEST(AudioThreadLog, EnabledLinesAllocateNothingAndReachTheFileFromTheWriter)
{
    CoutCapture capture;
    TempFolder folder;
    CLog::DestroyInstance();
    const std::string file = (folder.Path() / "log.txt").string();
    Configure(folder, "OutputFile " + file + "\nExtendedFilename 0\nmidi notice\n");
    Sink sink;
    CLog::GetInstance()->mOutput = &sink;

    const std::string channelName = "lower";
    const std::string longText(CLog::kMaxAudioLine + 50, 'x');
    std::ostringstream audioThreadId;
    // Starts at -1 so that the check for zero cannot pass unless the thread has stored its count.
    long allocations = -1;
    std::thread audio([&] {
        // The stream may allocate, so the thread id is formatted before counting begins.
        audioThreadId << reinterpret_cast<const void*>(pthread_self());
        CLog::ScopedAudioThread audioThread;
        gAllocations = 0;
        tCounting = true;
        for (int key = 60; key < 63; ++key)
        {
            CLog::Log("midi", CLog::kNotice, "note on ", key, " velocity ", 0.5f + key, " channel ", channelName,
                      ' ', 1.25);
            CLog::Log("midi", CLog::kDebug, "filtered ", key);  // below the threshold
            CLog::Log("fresh", CLog::kError, "new category ", key);
        }
        CLog::Log("midi", CLog::kNotice, longText);
        CLog::Write("midi", CLog::kWarning, std::string_view("written directly"));
        tCounting = false;
        allocations = gAllocations.load();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);

    // The lines reach the file through the writer, so they are flushed before the file is read.
    CLog::FlushAudioLines();
    const auto midi = LinesOf(file, "midi");
    // Three notes, the long text and the direct write make five; the debug lines are filtered out.
    // With the three "fresh" lines the sink holds eight.
    ASSERT_EQ(midi.size(), 5u);
    EXPECT_EQ(midi[0].message, "note on 60 velocity 60.5 channel lower 1.25");
    EXPECT_EQ(midi[2].message, "note on 62 velocity 62.5 channel lower 1.25");
    EXPECT_EQ(midi[0].level, "notice");
    EXPECT_EQ(midi[0].thread, audioThreadId.str());  // the audio thread's, not the writer's
    // The text was 50 characters over the limit and is cut to exactly kMaxAudioLine.
    EXPECT_EQ(midi[3].message, std::string(CLog::kMaxAudioLine, 'x'));
    EXPECT_EQ(midi[4].message, "written directly");
    EXPECT_EQ(LinesOf(file, "fresh").size(), 3u);
    EXPECT_EQ(sink.Lines().size(), 8u);
    EXPECT_EQ(CLog::GetDroppedAudioLines(), 0u);
    CLog::GetInstance()->mOutput = nullptr;
    CLog::DestroyInstance();
}

// Even the highest level, assert, is off without a configuration, so a hundred calls must not
// allocate once.
TEST(AudioThreadLog, WithoutConfigurationAudioLinesCostNothing)
{
    CLog::DestroyInstance();
    long allocations = -1;
    std::thread audio([&] {
        CLog::ScopedAudioThread audioThread;
        gAllocations = 0;
        tCounting = true;
        for (int i = 0; i < 100; ++i)
            CLog::Log("midi", CLog::kAssert, "value ", i);
        tCounting = false;
        allocations = gAllocations.load();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    CLog::DestroyInstance();
}

}  // namespace
