/*
 * Checks how failures are reported: the text an exception carries, and what the assert macros
 * write and throw under different log settings. Most tests load a small configuration, trigger a
 * failing check, then compare the captured console or sink with the expected report. The threshold
 * of the "internal" category decides whether a failed check throws std::logic_error or passes
 * quietly. The logger is one shared instance, so the fixture destroys it before and after each of
 * its tests.
 */
#include "CException.h"
#include "LogAssert.h"
#include "LogTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace LogTestSupport;

namespace
{

TEST(CExceptionTest, TextNamesThePlace)
{
    const Quarvin::CException e("abc", "x", 7);
    EXPECT_STREQ(e.what(), "abc(x:7)");
    Quarvin::CException copy = e;
    EXPECT_STREQ(copy.what(), "abc(x:7)");
    try
    {
        throw Quarvin::CException("Attribute empty for node param", "basictools/xml_tools", 78);
    }
    catch (const std::exception& caught)
    {
        EXPECT_STREQ(caught.what(), "Attribute empty for node param(basictools/xml_tools:78)");
    }
}

class AssertTest : public ::testing::Test
{
protected:
    void SetUp() override { CLog::DestroyInstance(); }
    void TearDown() override
    {
        // GetInstance makes a logger when there is none, hence the question first. The sink is
        // detached because it dies with the fixture.
        if (CLog::IsCreated())
            CLog::GetInstance()->mOutput = nullptr;
        CLog::DestroyInstance();
    }

    // What a host entry point does with a caught exception.
    static void HostEntry(bool standardException)
    {
        // The macros run inside the handlers. What they throw there leaves HostEntry, since a
        // sibling catch (...) does not take exceptions from another handler of the same try.
        try
        {
            if (standardException)
                throw std::runtime_error("engine refused");
            throw 42;
        }
        catch (const std::exception& e)
        {
            CHECK_ASSERT_TEXT(e.what());
        }
        catch (...)
        {
            CHECK_ASSERT(false);
        }
    }

    CoutCapture mCout;
    TempFolder mFolder;
    Sink mSink;
};

TEST_F(AssertTest, HostEntryThrowsOnWhenInternalIsNotAssert)
{
    Configure(mFolder, "LogInRelease 1\n");
    mCout.Clear();
    try
    {
        HostEntry(true);
        FAIL() << "no throw";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "engine refused");
    }
    const std::string out = mCout.Text();
    EXPECT_EQ(out.rfind("\x1b[1;31m[LOG] ", 0), 0u) << out;
    EXPECT_NE(out.find("| internal        | error  | assert fail  => engine refused\nat file : test_exception:"),
              std::string::npos)
        << out;

    // The inner handler checks the text, which is the failed condition as written, and rethrows so
    // that EXPECT_THROW still sees the exception.
    EXPECT_THROW(
        {
            try
            {
                HostEntry(false);
            }
            catch (const std::logic_error& e)
            {
                EXPECT_STREQ(e.what(), "false");
                throw;
            }
        },
        std::logic_error);
}

// The report is made at error (4), below the assert threshold (6), so it is neither written nor
// thrown.
TEST_F(AssertTest, InternalAtAssertLevelIsQuiet)
{
    Configure(mFolder, "LogInRelease 1\ninternal assert\n");
    mCout.Clear();
    EXPECT_NO_THROW(HostEntry(true));
    EXPECT_EQ(mCout.Text(), "");
    EXPECT_TRUE(CLog::CheckExcept("internal", "x"));
}

TEST_F(AssertTest, WithoutConfigurationNothingIsWrittenOrThrown)
{
    EXPECT_NO_THROW(HostEntry(true));
    EXPECT_NO_THROW(HostEntry(false));
    EXPECT_FALSE(CLog::CheckExcept("internal", "x"));
    EXPECT_EQ(mCout.Text(), "");
}

// Thresholds of debug, except and the default for an unnamed category throw; only assert makes
// CheckExcept return true.
TEST_F(AssertTest, CheckExceptByThreshold)
{
    Configure(mFolder, "LogInRelease 1\na debug\nb except\nc assert\n");
    EXPECT_THROW(CLog::CheckExcept("a", "m"), std::logic_error);
    EXPECT_THROW(CLog::CheckExcept("b", "m"), std::logic_error);
    EXPECT_THROW(CLog::CheckExcept("unnamed", "m"), std::logic_error);
    EXPECT_TRUE(CLog::CheckExcept("c", "m"));
}

TEST_F(AssertTest, ReportLayouts)
{
    Configure(mFolder, "LogInRelease 1\ninternal error\n");
    CLog::GetInstance()->mOutput = &mSink;
    const int id = 17;
    // Holds the line of the first LOG_ASSERT below. The expected texts use line, line + 2 and line
    // + 3, so these statements must stay on consecutive lines.
    const int line = __LINE__ + 1;
    LOG_ASSERT("internal", id == 3, "", id);
    LOG_ASSERT("internal", id == 17, "never written");
    LOG_ASSERT("internal", id < 0, "two values", id, id * 2);
    EXPECT_THROW(CHECK_ASSERT(id == 3, "with message"), std::logic_error);

    const auto lines = mSink.Lines();
    ASSERT_EQ(lines.size(), 3u);
    // Cuts the line after "| error  | ", which is 11 characters long, leaving only the message.
    const auto message = [](const std::string& l) { return l.substr(l.find("| error  | ") + 11); };
    EXPECT_EQ(message(lines[0]), "assert fail  => id == 3\nat file : test_exception +" + std::to_string(line) +
                                     "\n\n[LOG] ## id = 17\n");
    EXPECT_EQ(message(lines[1]), "assert fail  => id < 0\nat file : test_exception +" + std::to_string(line + 2) +
                                     "\ntwo values\n[LOG] ## id = 17\n[LOG] ## id * 2 = 34\n");
    EXPECT_EQ(message(lines[2]), "assert fail  => id == 3\nat file : test_exception:" + std::to_string(line + 3) +
                                     "\nwith message\n");
}

// Both slash styles separate folders, and a leading dot is not taken for the start of an
// extension.
TEST(SourceBaseNameTest, StripsFoldersAndExtension)
{
    EXPECT_EQ(Quarvin::SourceBaseName("/a/b/xml_tools.cpp"), "xml_tools");
    EXPECT_EQ(Quarvin::SourceBaseName("c:\\x\\y.h"), "y");
    EXPECT_EQ(Quarvin::SourceBaseName("plain"), "plain");
    EXPECT_EQ(Quarvin::SourceBaseName(".hidden"), ".hidden");
}

}  // namespace
