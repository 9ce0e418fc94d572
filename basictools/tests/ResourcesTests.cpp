/*
 * Tests how resource files are looked up across an ordered folder list, how loaders working on the
 * same file name share a single load, and how the log lives until its last user releases it. Much
 * of this state belongs to the whole process: the log instance, the Resources instance, the
 * current folder and the recorded load results. Tests that inspect log lines therefore destroy the
 * log before and after, and point its output at a local sink in between. That sink has to be
 * detached before it goes out of scope.
 */
#include "CLog.h"
#include "LogTestSupport.h"
#include "MultiThreadLoader.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace Quarvin;
using LogTestSupport::TempFolder;

TEST(Resources, FolderListOrderForABundle)
{
    // Entries run from the binary's own folder outwards and end with a slash, except the empty
    // one, which stands for the current folder. The first match wins, so the order is part of what
    // is checked.
    const auto list = Resources::BuildResourceFolders("/p/q/r/data/X.vst3/Contents/x86_64-linux/X.so", "/pd", "X");
    const std::vector<std::string> expected = {
        "/p/q/r/data/X.vst3/Contents/x86_64-linux/",
        "/p/q/r/data/X.vst3/Contents/x86_64-linux/resources/",
        "/p/q/r/data/",
        "/p/q/r/data/resources/",
        "/p/q/r/data/X.vst3/Contents/Resources/",
        "/p/q/r/data/X.vst3/Contents/Resources/resources/",
        "/p/q/data/resources/",
        "",
        "/p/q/r/data/X.vst3/data/resources/",
        "/pd/Quarvin/X/",
        "/pd/Quarvin/X/resources/",
    };
    EXPECT_EQ(list, expected);
    EXPECT_EQ(Resources::ProductNameFromBinary("/a/Tonehall 3"), "Tonehall 4");
    // The extension goes, while a digit within the name stays.
    EXPECT_EQ(Resources::ProductNameFromBinary("/a/Solvane X3.so"), "Solvane X3");
}

TEST(Resources, SearchOrderAndNotFoundReport)
{
    // An instance left by an earlier test would keep its own settings and output, so the log
    // starts afresh here.
    CLog::DestroyInstance();
    TempFolder tmp;
    LogTestSupport::Sink sink;
    {
        LogTestSupport::CoutCapture cout;
        LogTestSupport::Configure(tmp, "LogInRelease 1\ndescription info\n");
        CLog::GetInstance()->mOutput = &sink;

        const std::string res = (tmp.Path() / "res").string() + "/";
        const std::string first = (tmp.Path() / "first").string() + "/";
        const std::string second = (tmp.Path() / "second").string() + "/";
        for (const auto& dir : {res, first, second})
            std::filesystem::create_directories(dir);
        // The same name exists in three folders, so the folder returned reveals which one was
        // tried first.
        tmp.Write("res/both.xml", "r");
        tmp.Write("first/both.xml", "1");
        tmp.Write("second/both.xml", "2");
        tmp.Write("second/late.xml", "2");
        const std::vector<std::string> list = {first, "", second};

        std::string folder;
        // The resources folder is tried ahead of the list; with it empty, the next lookup starts
        // at the list's first entry.
        ASSERT_TRUE(Resources::FindFileInFolders("both.xml", folder, true, res, list));
        EXPECT_EQ(folder, res);
        ASSERT_TRUE(Resources::FindFileInFolders("both.xml", folder, true, "", list));
        EXPECT_EQ(folder, first);
        // Only the last folder has this file, so the search must continue past misses in res,
        // first and the empty entry.
        ASSERT_TRUE(Resources::FindFileInFolders("late.xml", folder, true, res, list));
        EXPECT_EQ(folder, second);

        const std::string absolute = tmp.Write("abs.txt", "a");
        // An absolute path is used as it is, and the folder comes back empty, so folder + name
        // still gives the right path.
        ASSERT_TRUE(Resources::FindFileInFolders(absolute, folder, false, res, list));
        EXPECT_EQ(folder, "");

        // Through the empty entry the bare name is tried in the current folder.
        const auto previous = std::filesystem::current_path();
        // The current folder is shared by the whole process. The lookup below uses EXPECT rather
        // than ASSERT, so a failure still reaches the line that restores it.
        std::filesystem::current_path(tmp.Path());
        EXPECT_TRUE(Resources::FindFileInFolders("abs.txt", folder, true, res, list));
        std::filesystem::current_path(previous);
        EXPECT_EQ(folder, "");

        // A separate sink keeps lines from the earlier lookups out of the count of two.
        LogTestSupport::Sink misses;
        CLog::GetInstance()->mOutput = &misses;
        EXPECT_FALSE(Resources::FindFileInFolders("missing.xml", folder, true, res, list));
        EXPECT_FALSE(Resources::FindFileInFolders("/no/such/file", folder, false, res, list));
        const auto lines = misses.Lines();
        // Detached before the ASSERT, which returns from the test on failure and would leave the
        // log pointing at a destroyed sink.
        CLog::GetInstance()->mOutput = nullptr;
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find("warning"), std::string::npos);
        // The report lists one attempt per line in search order; the bare name in the middle comes
        // from the empty entry.
        EXPECT_NE(lines[0].find("[CONF] File not found on " + first + "missing.xml\nmissing.xml\n" + second +
                                "missing.xml\n"),
                  std::string::npos)
            << lines[0];
        EXPECT_EQ(lines[0].find(res + "missing.xml"), std::string::npos); // resources folder not listed
        EXPECT_NE(lines[1].find("info"), std::string::npos);
        EXPECT_NE(lines[1].find("[CONF] File not found: /no/such/file"), std::string::npos);
    }
    CLog::DestroyInstance();
}

// The instance is shared, so the folder added here stays in its list for later tests in the same
// process.
TEST(Resources, AddedPathsGoFirstOnce)
{
    Resources* resources = Resources::GetInstance();
    TempFolder tmp;
    tmp.Write("only-here.xml", "x");
    const std::string added = tmp.Path().string();

    const auto before = resources->GetFolderList();
    // Eleven is the length of the bundle list checked above; paths added earlier can only make it
    // longer.
    EXPECT_GE(before.size(), 11u);
    EXPECT_EQ(before, resources->GetFolderList()); // built once

    resources->AddNewResourcesPath(added);
    // The same folder with and without a trailing slash counts once, and an empty path is ignored.
    resources->AddNewResourcesPath(added + "/");
    resources->AddNewResourcesPath("");
    const auto after = resources->GetFolderList();
    // The list grows by one, or by none if the folder was already in it, in which case it only has
    // to be at the front.
    ASSERT_EQ(after.size(), before.size() + (std::count(before.begin(), before.end(), added + "/") ? 0 : 1));
    EXPECT_EQ(after.front(), added + "/");
    EXPECT_EQ(std::count(after.begin(), after.end(), added + "/"), 1);
    // Adding a path also makes it the current resources folder.
    EXPECT_EQ(resources->GetResourcesFolder(), added + "/");

    std::string path;
    ASSERT_TRUE(resources->FindFile("only-here.xml", path, false));
    EXPECT_EQ(path, added + "/only-here.xml");
    ASSERT_TRUE(resources->FindFileFolder("only-here.xml", path, false));
    EXPECT_EQ(path, added + "/");

    // A missing slash is appended, but an empty folder stays empty: turning it into "/" would
    // search the file system's root.
    resources->SetResourcesFolder("/somewhere");
    EXPECT_EQ(resources->GetResourcesFolder(), "/somewhere/");
    resources->SetResourcesFolder("");
    EXPECT_EQ(resources->GetResourcesFolder(), "");
}

TEST(Resources, TestBuildNamesAndDataSkipping)
{
    // The "lib" prefix and the extension are ignored, then the rest must match in full, so a
    // trailing "2" is refused.
    EXPECT_TRUE(Resources::IsTestBuildNamed("/x/libwrapperlibtests.so", "wrapperlibtests"));
    EXPECT_TRUE(Resources::IsTestBuildNamed("/x/wrapperlibtests", "wrapperlibtests"));
    EXPECT_FALSE(Resources::IsTestBuildNamed("/x/wrapperlibtests2", "wrapperlibtests"));
    EXPECT_FALSE(Resources::IsWrapperLibTestBuild());
    EXPECT_FALSE(Resources::IsJuceLibTestBuild());

    std::string out;
    // On a match the output is the part above "data"; otherwise it is the folder holding the file.
    EXPECT_TRUE(Resources::IsUnderDataFolder("/w/data/file", out));
    EXPECT_EQ(out, "/w");
    EXPECT_FALSE(Resources::IsUnderDataFolder("/w/bin/file", out));
    EXPECT_EQ(out, "/w/bin");
}

namespace {

// Counts how often its Load runs. A negative result makes Load throw instead of returning, which
// stands for a file that cannot be parsed.
class CountingLoader : public MultiThreadLoader
{
public:
    explicit CountingLoader(int result) : mResult(result) {}
    std::atomic<int> mCalls{0};
    std::string mSeenName;

protected:
    int Load(void* context) override
    {
        ++mCalls;
        mSeenName = mFileName;
        // The context serves only as a flag here: any non-null pointer makes the load slow, and
        // its value is not read.
        if (context)
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // widen the race window
        if (mResult < 0)
            throw std::runtime_error("bad xml");
        return mResult;
    }

private:
    int mResult;
};

// Gives the same name for the same base throughout a process, so a test can call it again to
// compare.
std::string UniqueName(const char* base)
{
    return std::string(base) + "-" + std::to_string(::getpid());
}

} // namespace

TEST(MultiThreadLoader, ConcurrentCallersShareOneLoad)
{
    const std::string name = UniqueName("shared.xml");
    std::vector<std::unique_ptr<CountingLoader>> loaders;
    for (int i = 0; i < 8; ++i)
        loaders.push_back(std::make_unique<CountingLoader>(1));
    // Sized before the threads start, so each one writes its own element and nothing is
    // reallocated meanwhile.
    std::vector<int> results(loaders.size(), 0);
    std::vector<std::thread> threads;
    int slow = 1;
    // The index is captured by copy because the loop changes it while threads run; the rest is
    // captured by reference and outlives them thanks to the joins below.
    for (size_t i = 0; i < loaders.size(); ++i)
        threads.emplace_back([&, i] { results[i] = loaders[i]->LoadOnce(name, &slow); });
    for (auto& t : threads)
        t.join();

    int calls = 0;
    for (const auto& l : loaders)
        calls += l->mCalls;
    // Which loader wins is left open, so only the sum is fixed. The seven that did not load must
    // still receive the winner's result.
    EXPECT_EQ(calls, 1);
    for (int r : results)
        EXPECT_EQ(r, 1);

    CountingLoader other(1);
    EXPECT_EQ(other.LoadOnce(UniqueName("other.xml"), nullptr), 1); // independent entry
    EXPECT_EQ(other.mCalls, 1);
    EXPECT_EQ(other.mSeenName, UniqueName("other.xml"));
}

TEST(MultiThreadLoader, FailureIsRecordedAndLogged)
{
    CLog::DestroyInstance();
    TempFolder tmp;
    LogTestSupport::Sink sink;
    {
        LogTestSupport::CoutCapture cout;
        LogTestSupport::Configure(tmp, "LogInRelease 1\n");
        CLog::GetInstance()->mOutput = &sink;

        const std::string name = UniqueName("broken.xml");
        CountingLoader throwing(-1);
        // The exception does not reach the caller: LoadOnce turns it into the result 2, and the -1
        // is just the trigger for throwing.
        EXPECT_EQ(throwing.LoadOnce(name, nullptr), 2);
        CountingLoader second(1);
        // The failure is remembered under the name, so a loader that would succeed gets 2 as well,
        // without its Load running.
        EXPECT_EQ(second.LoadOnce(name, nullptr), 2);
        EXPECT_EQ(second.mCalls, 0);

        const auto lines = sink.Lines();
        CLog::GetInstance()->mOutput = nullptr;
        // One line for two failed calls: the second only reads the recorded result and logs
        // nothing.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("[XML] Error on parse file " + name + " : bad xml"), std::string::npos) << lines[0];
    }
    CLog::DestroyInstance();
}

TEST(MultiThreadLoader, LogConfigurationCountsInstances)
{
    // The counts below are absolute, so the test stops here if another user is still registered.
    ASSERT_EQ(GetLogConfigurationUsers(), 0);
    AcquireLogConfiguration();
    AcquireLogConfiguration();
    EXPECT_EQ(GetLogConfigurationUsers(), 2);
    // Creates the log, so that the releases have something to keep or destroy: the first of two
    // leaves it alive, the last destroys it.
    CLog::GetInstance();
    EXPECT_FALSE(ReleaseLogConfiguration());
    EXPECT_TRUE(CLog::IsCreated());
    EXPECT_TRUE(ReleaseLogConfiguration());
    EXPECT_FALSE(CLog::IsCreated());
    EXPECT_EQ(GetLogConfigurationUsers(), 0);
    EXPECT_TRUE(ReleaseLogConfiguration()); // unbalanced release stays at zero
    EXPECT_EQ(GetLogConfigurationUsers(), 0);
}
