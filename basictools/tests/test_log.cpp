/*
 * Exercises the logger from configuration text to printed line: thresholds by category, console
 * colours, line layout, the grammar of the configuration and the choice of output file. A test
 * writes a configuration through Configure, logs or queries, then inspects the captured standard
 * output, a sink or the file on disk. The logger is a single shared instance, so it is destroyed
 * around each test, and also before a file is read back where its content or presence must be
 * final. Output is off until a configuration turns on the console or opens a file.
 */
#include "CLog.h"
#include "LogTestSupport.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

using namespace LogTestSupport;

namespace
{

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override { CLog::DestroyInstance(); }
    void TearDown() override
    {
        // Asking for the instance would create one, so IsCreated comes first. The sink is detached
        // because it is destroyed with the fixture, after TearDown.
        if (CLog::IsCreated())
            CLog::GetInstance()->mOutput = nullptr;
        CLog::DestroyInstance();
    }

    CoutCapture mCout;  // outlives the logger of each test
    TempFolder mFolder;
    Sink mSink;
};

// All seven levels, debug (0) to assert (6), are refused. A refused query must also leave the
// table empty, so that merely asking does not register "gui".
TEST_F(LogTest, WithoutConfigurationNothingPrintsAndNoCategoryIsAdded)
{
    CLog::GetInstance()->mOutput = &mSink;
    for (int level = 0; level <= 6; ++level)
    {
        EXPECT_FALSE(CLog::IsEnabled("gui", level));
        CLog::Log("gui", level, "message ", level);
    }
    EXPECT_TRUE(CLog::GetInstance()->GetCategories().empty());
    EXPECT_TRUE(mSink.Lines().empty());
    EXPECT_EQ(mCout.Text(), "");
    EXPECT_FALSE(CLog::CheckExcept("internal", "x"));
}

// Inside a host, standard output is the host's: without the console the
// reader's remarks, even on a faulty file, stay off it.
TEST_F(LogTest, WithoutTheConsoleTheReaderPrintsNothing)
{
    const auto saved = std::cout.flags();
    // Sets a flag that the reader would disturb if it formatted its remarks through std::cout; the
    // flags are global, so the saved ones are put back at the end.
    std::cout << std::right;
    // Four sources of remarks in one go: an unknown level (names are case-sensitive), a line with
    // one token, a file in a folder that does not exist and, in the next call, an empty path.
    Configure(mFolder, "gui Debug\nlonely\nOutputFile " + (mFolder.Path() / "no" / "dir.txt").string() +
                           "\nExtendedFilename 0\n");
    CLog::LoadConf("", false, true);
    EXPECT_EQ(mCout.Text(), "");
    EXPECT_TRUE((std::cout.flags() & std::ios::right) != 0) << "the host's stream flags are its own";
    std::cout.flags(saved);
}

// A category the configuration does not name gets the threshold warning (3), so levels 3 to 6
// print. Warning is yellow and error is red, while except and assert have no colour prefix.
TEST_F(LogTest, ConsoleColoursByLevelForANewCategory)
{
    Configure(mFolder, "LogInRelease 1\n");
    CLog::GetInstance()->mOutput = &mSink;
    struct Case
    {
        int level;
        bool printed;
        std::string prefix;
    };
    const Case cases[] = {
        {0, false, ""}, {1, false, ""}, {2, false, ""}, {3, true, "\x1b[1;33m"},
        {4, true, "\x1b[1;31m"}, {5, true, ""}, {6, true, ""},
    };
    for (const auto& c : cases)
    {
        mCout.Clear();
        CLog::Log("fresh", c.level, "text");
        const std::string out = mCout.Text();
        SCOPED_TRACE(c.level);
        if (!c.printed)
        {
            EXPECT_EQ(out, "");
            continue;
        }
        // rfind with position 0 is a starts-with test. The ending compared below is five
        // characters, a newline and the four of the colour reset, which is why the size is
        // asserted before substr.
        ASSERT_EQ(out.rfind(c.prefix + "[LOG] ", 0), 0u) << out;
        ASSERT_GE(out.size(), 5u);
        // The reset is sent for uncoloured levels as well, after the newline.
        EXPECT_EQ(out.substr(out.size() - 5), "\n\x1b[0m");
        EXPECT_NE(out.find(" | text\n\x1b[0m"), std::string::npos) << out;
    }
    EXPECT_EQ(mSink.Lines().size(), 4u);  // the sink gets the uncoloured line
    for (const auto& line : mSink.Lines())
        EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_EQ(CLog::GetInstance()->GetCategories(), (std::map<std::string, int>{{"fresh", 3}}));
}

TEST_F(LogTest, ManyCategoriesKeepTheirThresholds)
{
    // Enough names to grow the table several times, short and long ones.
    std::string conf = "LogInRelease 1\n";
    // Multiples of 3 get the long name and the others the short one, so 12 gives
    // "a_much_longer_category_12" and 13 gives "c13".
    auto name = [](int i) { return (i % 3 ? "c" : "a_much_longer_category_") + std::to_string(i); };
    for (int i = 0; i < 300; ++i)
        conf += name(i) + " " + CLog::GetLevelName(i % 7) + "\n";
    Configure(mFolder, conf);
    for (int i = 0; i < 300; ++i)
    {
        // A category prints at its own threshold and not one level below. For i % 7 == 0 the
        // second query asks for level -1, which is refused too.
        EXPECT_TRUE(CLog::IsEnabled(name(i), i % 7)) << name(i);
        EXPECT_EQ(CLog::IsEnabled(name(i), i % 7 - 1), false) << name(i);
    }
    // A category is recorded when met at a level that some category prints
    // (from warning up here); below every threshold the quick no skips it.
    for (int i = 0; i < 300; ++i)
        CLog::IsEnabled("new" + std::to_string(i), CLog::kWarning);
    const auto table = CLog::GetInstance()->GetCategories();
    // 300 configured names plus 300 met at warning. "c13" has 13 % 7 = 6, and the new names hold
    // the default threshold 3.
    EXPECT_EQ(table.size(), 600u);
    EXPECT_EQ(table.at("new299"), 3);
    EXPECT_EQ(table.at(name(13)), 6);
}

// The category is padded to 15 characters and the level to 6, so "gui" is followed by 12 blanks
// and the separator. Longer fields such as "warning" push the line wider instead of being cut.
TEST_F(LogTest, LineFormat)
{
    const std::string line = CLog::FormatLine("gui", 4, "hello world");
    const auto fields = SplitLogLine(line);
    ASSERT_TRUE(fields) << line;
    EXPECT_EQ(fields->category, "gui");
    EXPECT_EQ(fields->level, "error");
    EXPECT_EQ(fields->message, "hello world");
    EXPECT_NE(line.find(" | gui             | error  | "), std::string::npos) << line;
    EXPECT_EQ(line.find("\x1b"), std::string::npos);

    // Long fields are printed whole; every level has its name.
    const std::string longCategory = CLog::FormatLine("Local Preset Manager", 0, "");
    EXPECT_NE(longCategory.find("| Local Preset Manager | debug  | \n"), std::string::npos) << longCategory;
    const char* names[] = {"debug ", "info  ", "notice", "warning", "error ", "except", "assert"};
    for (int level = 0; level <= 6; ++level)
        EXPECT_NE(CLog::FormatLine("c", level, "m").find(std::string("| ") + names[level] + " | m"),
                  std::string::npos);
}

// One configuration and its outcome. The category table must match exactly, whereas messages only
// have to occur somewhere in the output; an empty list leaves the output unchecked.
struct GrammarCase
{
    const char* name;
    const char* conf;
    std::map<std::string, int> categories;
    std::vector<std::string> messages;  // expected substrings of standard output
};

// Deriving from LogTest brings its SetUp and TearDown, so no case sees the table of the one
// before.
class LogGrammarTest : public LogTest, public ::testing::WithParamInterface<GrammarCase>
{
};

TEST_P(LogGrammarTest, CategoryTableAndMessages)
{
    const auto& c = GetParam();
    Configure(mFolder, c.conf);
    EXPECT_EQ(CLog::GetInstance()->GetCategories(), c.categories);
    for (const auto& message : c.messages)
        EXPECT_NE(mCout.Text().find(message), std::string::npos) << "missing: " << message << "\n" << mCout.Text();
}

// The first line for a category wins. DebugAllFlag lowers only the categories that follow it: midi
// stays at 4 and lfo becomes 0; a value that is no number or out of range leaves it off. Slashes
// start a comment only at the beginning of a line, so the indented ones name a category "//". An
// unknown level falls back to error (4), while lines with one or four tokens add nothing. PERF_
// lines are passed over silently, and carriage returns are dropped.
INSTANTIATE_TEST_SUITE_P(
    Grammar, LogGrammarTest,
    ::testing::Values(
        GrammarCase{"FirstLineWins", "LogInRelease 1\ngui debug\ngui error\n", {{"gui", 0}}, {"## LogInRelease : 1\n"}},
        GrammarCase{"DebugAllAfter", "LogInRelease 1\nmidi error\nDebugAllFlag 1\nlfo info\n", {{"midi", 4}, {"lfo", 0}},
                    {"## DebugAllFlag : 1\n"}},
        GrammarCase{"DebugAllBefore", "DebugAllFlag 1\nmidi error\nmidi bogus\n", {{"midi", 0}}, {}},
        GrammarCase{"DebugAllNotANumber", "DebugAllFlag abc\nmidi error\n", {{"midi", 4}}, {}},
        GrammarCase{"DebugAllOutOfRange", "DebugAllFlag 99999999999999999999\nmidi info\n", {{"midi", 1}}, {}},
        GrammarCase{"IndentedSlashesAreACategory", "LogInRelease 1\n  // note\n", {{"//", 4}}, {"Log level note not existing.\n"}},
        GrammarCase{"FourTokens", "LogInRelease 1\ngui debug // note\n", {},
                    {"## WARNING : this line is ignored as not well-formed gui debug // note\n"}},
        GrammarCase{"CommentsBlanksAndPerf",
                    "# comment\n// comment\n\n \t \nPERF_LOGGER 1\nPERF_HISTO a b c\npreset \tinfo\n",
                    {{"preset", 1}}, {}},
        GrammarCase{"CarriageReturns", "gui warning\r\nmidi assert\r\n", {{"gui", 3}, {"midi", 6}}, {}},
        GrammarCase{"UnknownLevel", "LogInRelease 1\ngui Debug\n", {{"gui", 4}}, {"Log level Debug not existing.\n"}},
        GrammarCase{"OneToken", "LogInRelease 1\nlonely\n", {}, {"## WARNING : this line is ignored as not well-formed lonely\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogTest, VerboseOutputAndMissingOrEmptyPaths)
{
    Configure(mFolder, "LogInRelease 1\ngui debug\n", true);
    const std::string out = mCout.Text();
    EXPECT_NE(out.find("## Config File : "), std::string::npos);
    EXPECT_NE(out.find("## Log Conf parsing ## \n"), std::string::npos);
    EXPECT_NE(out.find("## Category : gui          level : debug\n"), std::string::npos) << out;
    EXPECT_NE(out.find("#### Output file not open ()\n"), std::string::npos);

    // A missing or empty path keeps the settings.
    mCout.Clear();
    // The third argument decides whether a problem is reported. Three calls therefore leave two
    // messages: the absent file is named once, and the silent call adds nothing.
    CLog::LoadConf((mFolder.Path() / "absent.conf").string(), false, true);
    CLog::LoadConf((mFolder.Path() / "absent.conf").string(), false, false);
    CLog::LoadConf("", false, true);
    EXPECT_EQ(mCout.Text(), "Conf file " + (mFolder.Path() / "absent.conf").string() +
                                " not found.\n#### Log conf file empty.\n");
    EXPECT_TRUE(CLog::IsEnabled("gui", 0));

    // A reload replaces the table wholesale.
    Configure(mFolder, "LogInRelease 1\nmidi info\n");
    // "gui" is gone, not merged with the new table.
    EXPECT_EQ(CLog::GetInstance()->GetCategories(), (std::map<std::string, int>{{"midi", 1}}));
}

// Inside a host standard output is the host's: the file takes the log only.
TEST_F(LogTest, OutputFileTakesTheLogAndLeavesStandardOutputAlone)
{
    // The buffer is compared before and after, which shows that std::cout was never redirected to
    // the file.
    std::streambuf* before = std::cout.rdbuf();
    const std::string path = (mFolder.Path() / "out.txt").string();
    Configure(mFolder, "OutputFile " + path + "\nExtendedFilename 0\nLogInRelease 1\ngui debug\n");
    EXPECT_EQ(std::cout.rdbuf(), before);
    CLog::Log("gui", 4, "into the file");
    std::cout << "plain stdout\n";
    // The console is switched on by LogInRelease, yet with a file open the line goes to the file
    // alone.
    EXPECT_EQ(mCout.Text().find("into the file"), std::string::npos);  // not on the console
    EXPECT_NE(mCout.Text().find("plain stdout\n"), std::string::npos);

    // Reconfiguring to another file closes the first one.
    const std::string second = (mFolder.Path() / "second.txt").string();
    // The new configuration names no category, so "gui" falls from debug to the default warning;
    // an error (4) still passes.
    Configure(mFolder, "OutputFile " + second + "\nExtendedFilename 0\n");
    CLog::Log("gui", 4, "second file");  // "gui" back to the default threshold
    CLog::DestroyInstance();
    EXPECT_EQ(std::cout.rdbuf(), before);

    const std::string first = ReadFile(path);
    EXPECT_NE(first.find("## OutputFile : " + path + "\n"), std::string::npos) << first;
    EXPECT_NE(first.find("#### Log written to file " + path + "\n"), std::string::npos) << first;
    std::istringstream lines(first);
    std::string logged;
    // Skips the reader's remarks at the top of the file. The body is empty on purpose: the loop
    // ends with the first real log line held in logged.
    while (std::getline(lines, logged) && (logged.rfind("## ", 0) == 0 || logged.rfind("#### ", 0) == 0))
    {
    }
    const auto fields = SplitLogLine(logged + "\n");
    ASSERT_TRUE(fields) << first;
    EXPECT_EQ(fields->category + "/" + fields->level + "/" + fields->message, "gui/error/into the file");
    EXPECT_EQ(first.find("plain stdout"), std::string::npos);
    EXPECT_EQ(first.find('\x1b'), std::string::npos);
    EXPECT_EQ(first.find("second file"), std::string::npos);
    EXPECT_NE(ReadFile(second).find("second file"), std::string::npos);
}

// A desktop that the session names otherwise (user-dirs.dirs) takes the file.
TEST_F(LogTest, FileNameGoesOnTheDesktopTheSessionNames)
{
    ScopedEnv home("HOME", mFolder.Path().c_str());
    // Without XDG_CONFIG_HOME the folder .config under the temporary HOME is consulted, whatever
    // the session of the person running the tests has set.
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    std::filesystem::create_directories(mFolder.Path() / ".config");
    std::filesystem::create_directories(mFolder.Path() / "Bureau");
    std::ofstream(mFolder.Path() / ".config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n";

    Configure(mFolder, "OutputFile session.txt\nExtendedFilename 0\n");
    EXPECT_TRUE(CLog::GetInstance()->IsFileOn());
    CLog::DestroyInstance();
    EXPECT_TRUE(std::filesystem::exists(mFolder.Path() / "Bureau" / "session.txt"));
    EXPECT_FALSE(std::filesystem::exists(mFolder.Path() / "Desktop" / "session.txt"));
}

TEST_F(LogTest, FileNamesOnTheDesktopAndWithTimeStamp)
{
    const char* oldHome = std::getenv("HOME");
    // Copied into a string because a later setenv may invalidate the pointer that getenv returned.
    const std::string savedHome = oldHome ? oldHome : "";
    std::filesystem::create_directories(mFolder.Path() / "Desktop");
    setenv("HOME", mFolder.Path().c_str(), 1);

    Configure(mFolder, "OutputFile plain.txt\nExtendedFilename 0\n");
    EXPECT_TRUE(CLog::GetInstance()->IsFileOn());
    EXPECT_TRUE(std::filesystem::exists(mFolder.Path() / "Desktop" / "plain.txt"));
    CLog::DestroyInstance();

    // No ExtendedFilename line here, so the default applies and a time stamp is appended to the
    // name.
    Configure(mFolder, "OutputFile stamped.txt\n");
    CLog::DestroyInstance();
    // HOME is put back before the assertions below, which may leave the test early. A variable
    // that was not set is removed again rather than left empty.
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path() / "Desktop"))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 2u);
    // stamped.txt_2021_Mar_25_14-03-07 (a one-digit day keeps two underscores)
    const std::string stamped = names[0] == "plain.txt" ? names[1] : names[0];
    const std::string prefix = "stamped.txt_";
    ASSERT_EQ(stamped.rfind(prefix, 0), 0u) << stamped;
    const std::string stamp = stamped.substr(prefix.size());
    // Four digits of year, three letters of month, two of day and eight of time, with three
    // separators, make 20.
    ASSERT_EQ(stamp.size(), 20u) << stamp;
    EXPECT_TRUE(AllOf(stamp.substr(0, 4), "0123456789")) << stamp;
    // Checks only that the letters occur in English month abbreviations, not that they spell one.
    EXPECT_TRUE(AllOf(stamp.substr(5, 3), "ADFJMNOSabceghilnoprtuvy")) << stamp;
    EXPECT_TRUE(AllOf(stamp.substr(9, 2), "_0123456789")) << stamp;
    EXPECT_EQ(stamp[4], '_');
    EXPECT_EQ(stamp[8], '_');
    EXPECT_EQ(stamp.substr(11, 1) + stamp.substr(14, 1) + stamp.substr(17, 1), "_--") << stamp;
}

TEST_F(LogTest, UnopenableFileLeavesStandardOutputAlone)
{
    std::streambuf* before = std::cout.rdbuf();
    Configure(mFolder, "OutputFile " + (mFolder.Path() / "no" / "such" / "dir.txt").string() +
                           "\nExtendedFilename 0\n");
    EXPECT_FALSE(CLog::GetInstance()->IsFileOn());
    EXPECT_EQ(std::cout.rdbuf(), before);
    // With neither console nor an open file there is nowhere to write, so even assert is disabled.
    EXPECT_FALSE(CLog::IsEnabled("gui", 6));
}

}  // namespace
