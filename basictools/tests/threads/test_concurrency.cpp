/*
 * Runs the singleton base and the logger from many threads at once and checks what comes out after
 * the threads have joined. The logging tests share the one CLog instance of the process, so each
 * destroys it before configuring its own temporary folder and again before reading the files back.
 * The worker threads make no gtest checks: they only log or store results, and the main thread
 * judges them later.
 */
#include "CLog.h"
#include "CSingleton.h"
#include "../LogTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

using namespace LogTestSupport;

namespace
{

struct Slow : CSingleton<Slow>
{
    Slow()
    {
        ++constructed;
        // The pause keeps the first construction open long enough for the other threads to ask for
        // the instance meanwhile. Counting comes before it, so a second constructor running in
        // parallel would show up.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    static inline std::atomic<int> constructed{0};
};

TEST(ConcurrencyTest, FirstUseFromManyThreadsCreatesOnce)
{
    constexpr int kThreads = 8;
    // Holds the threads back until all of them exist, so that their first calls fall close
    // together.
    std::atomic<bool> go{false};
    std::vector<Slow*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            // Each thread writes its own element, so no lock is needed; the joins below make the
            // writes visible to the main thread.
            seen[std::size_t(i)] = Slow::GetInstance();
        });
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Slow::constructed.load(), 1);
    for (Slow* s : seen)
        EXPECT_EQ(s, seen[0]);
    Slow::DestroyInstance();
}

// Many threads meet new and known categories while the configuration is
// replaced: every line lands whole in one of the two files.
TEST(ConcurrencyTest, LoggingWhileCategoriesGrowAndFilesChange)
{
    CoutCapture capture;
    TempFolder folder;
    CLog::DestroyInstance();
    const std::string first = (folder.Path() / "first.txt").string();
    const std::string second = (folder.Path() / "second.txt").string();
    Configure(folder, "OutputFile " + first + "\nExtendedFilename 0\nknown debug\n");

    constexpr int kThreads = 6;
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; !stop.load(); ++i)
            {
                // Spreads the starting points: 7919 % 97 is 62, so thread 0 starts at cat0, thread
                // 1 at cat62 and thread 2 at cat27. Each then walks through all 97 names, which
                // are new at first and known later.
                const std::string category = "cat" + std::to_string((t * 7919 + i) % 97);
                CLog::Log(category, 4, "thread ", t, " line ", i);
                CLog::Log("known", 0, "known ", t, " ", i);
                // Counted after both lines, so a counted round has finished its two Log calls.
                ++written;
            }
        });
    while (written.load() < 2000)
        std::this_thread::yield();
    CLog::LoadConf(folder.Write("second.conf", "OutputFile " + second + "\nExtendedFilename 0\nknown debug\n"),
                   false, true);
    // Read after LoadConf has returned, so the next 2000 rounds end under the new configuration;
    // at most one round per thread can have begun before it.
    const int switched = written.load();
    while (written.load() < switched + 2000)
        std::this_thread::yield();
    stop = true;
    for (auto& t : threads)
        t.join();
    const auto categories = CLog::GetInstance()->GetCategories();
    CLog::DestroyInstance();

    for (const auto& path : {first, second})
    {
        std::istringstream text(ReadFile(path));
        std::string l;
        std::size_t logLines = 0;
        while (std::getline(text, l))
        {
            if (l.rfind("#### ", 0) == 0 || l.rfind("## ", 0) == 0)
                continue;
            const auto fields = SplitLogLine(l + "\n");
            // Must stop the test, not just record a failure, because fields is dereferenced next.
            ASSERT_TRUE(fields) << l;
            const bool catLine = fields->category.rfind("cat", 0) == 0 && fields->level == "error" &&
                                 fields->message.rfind("thread ", 0) == 0;
            const bool knownLine = fields->category == "known" && fields->level == "debug" &&
                                   fields->message.rfind("known ", 0) == 0;
            EXPECT_TRUE(catLine || knownLine) << l;
            ++logLines;
        }
        EXPECT_GE(logLines, 2000u) << path;
    }
    EXPECT_EQ(categories.at("known"), 0);
}

// Several audio threads flood the queue faster than the writer drains it:
// every line is either printed whole or counted as dropped, and the writer
// reports the drops.
TEST(ConcurrencyTest, AudioThreadsPrintOrCountEveryLine)
{
    CoutCapture capture;
    TempFolder folder;
    CLog::DestroyInstance();
    const std::string path = (folder.Path() / "audio.txt").string();
    Configure(folder, "OutputFile " + path + "\nExtendedFilename 0\nmidi debug\n");
    constexpr int kThreads = 4;
    constexpr int kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Lives as long as the loop, so all of this thread's lines are logged under it.
            CLog::ScopedAudioThread audio;
            for (int i = 0; i < kLines; ++i)
                CLog::Log("midi", CLog::kDebug, "thread ", t, " line ", i);
        });
    for (auto& t : threads)
        t.join();
    // The order matters: with the writers joined no new lines come in, the flush comes before the
    // count is read, and the count is taken while the instance still exists.
    CLog::FlushAudioLines();
    const uint64_t dropped = CLog::GetDroppedAudioLines();
    CLog::DestroyInstance();

    std::istringstream text(ReadFile(path));
    std::string l;
    uint64_t printed = 0;
    // With no drops there is nothing to report, so the check at the end passes without a message.
    bool reported = dropped == 0;
    std::vector<int> lastLine(kThreads, -1);
    while (std::getline(text, l))
    {
        const auto fields = SplitLogLine(l + "\n");
        if (!fields)
            continue;
        if (fields->category == "internal")
        {
            reported = reported || fields->message.find("lines of audio threads dropped") != std::string::npos;
            continue;
        }
        int thread = -1;
        int line = -1;
        ASSERT_EQ(std::sscanf(fields->message.c_str(), "thread %d line %d", &thread, &line), 2) << l;
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << l;
        EXPECT_GT(line, lastLine[std::size_t(thread)]) << l;  // each thread's lines in order
        lastLine[std::size_t(thread)] = line;
        ++printed;
    }
    // The sum must be 4 * 2000 = 8000: with 5000 lines printed, 3000 must have been counted as
    // dropped. A line skipped above as unreadable would make it fall short.
    EXPECT_EQ(printed + dropped, uint64_t(kThreads * kLines));
    EXPECT_GT(dropped, 0u);  // 8000 lines in a burst do not fit the queue
    EXPECT_TRUE(reported);
}

}  // namespace
