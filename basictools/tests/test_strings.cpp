/*
 * Checks joining, splitting and centring of strings, MIDI names and value conversion, and the log
 * lines written by timers and fixed-message helpers. The string and MIDI tests compare return
 * values, largely from tables of cases. The log tests share a fixture that rebuilds the CLog
 * singleton with its own settings and points its output at a sink, from which lines are read back
 * and cut down to their message text.
 */
#include "CTiming.h"
#include "LogLines.h"
#include "LogTestSupport.h"
#include "StringUtils.h"

#include <gtest/gtest.h>

#include <list>
#include <thread>

using namespace LogTestSupport;

namespace
{

TEST(JoinTest, Forms)
{
    const std::vector<std::string> abc{"a", "b", "c"};
    EXPECT_EQ(stlutils::join(", ", abc.begin(), abc.end()), "a, b, c");
    EXPECT_EQ(stlutils::join(std::string(), abc.begin(), abc.end()), "abc");
    EXPECT_EQ(stlutils::join(", ", abc.begin(), abc.begin() + 1), "a");
    EXPECT_EQ(stlutils::join(", ", abc.begin(), abc.begin()), "");
    // List iterators cannot be subtracted or compared with <, so join has to work by stepping
    // forward alone.
    const std::list<std::string> listed{"x", "y"};
    EXPECT_EQ(stlutils::join("-", listed.begin(), listed.end()), "x-y");
    try
    {
        stlutils::join(",", abc.end(), abc.begin());
        // Reached when join returns normally; without it a missing throw would let the test pass.
        FAIL() << "no throw";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "stlutils::join : end must be reachable from begin");
    }
}

TEST(MidiTest, NoteNamesAndConversions)
{
    // Twelve notes make an octave, counted from C-2: 60 / 12 = 5 and 5 - 2 = 3, so 60 is C3; 127 =
    // 10 * 12 + 7 is G8. Numbers above 127 have no name, and -1 wraps to the largest unsigned
    // value, so it falls there too.
    const std::pair<unsigned, const char*> names[] = {{0, "C-2"},  {1, "C#-2"}, {24, "C0"}, {59, "B2"},
                                                      {60, "C3"},  {127, "G8"}, {128, ""},  {unsigned(-1), ""}};
    for (const auto& [note, name] : names)
        EXPECT_EQ(Quarvin::GetMidiNoteName(note), name) << note;
    EXPECT_EQ(Quarvin::kMidiNoteNames.size(), 128u);
    // A lower-case b would mark a flat; black keys are spelt with a sharp throughout the table.
    for (const auto& name : Quarvin::kMidiNoteNames)
        EXPECT_EQ(name.find('b'), std::string::npos);

    EXPECT_FLOAT_EQ(Quarvin::MidiToNormalized(127), 1.0f);
    EXPECT_FLOAT_EQ(Quarvin::MidiToNormalized(0), 0.0f);
    struct Case
    {
        float x;
        unsigned midi7, midi14;
    };
    // Values are scaled by 127 or 16383 and rounded, not clamped: 0.5 * 127 = 63.5 becomes 64, and
    // 2.0 becomes 254. Negative results wrap to the width of the result: -63.5 rounds to -64,
    // which is 256 - 64 = 192 in 8 bits, and -8192 is 65536 - 8192 = 57344 in 16 bits.
    const Case cases[] = {{1.0f, 127, 16383}, {0.5f, 64, 8192}, {0.0f, 0, 0}, {-0.5f, 192, 57344}, {2.0f, 254, 32766}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Quarvin::NormalizedToMidi7(c.x), c.midi7) << c.x;
        EXPECT_EQ(Quarvin::NormalizedToMidi14(c.x), c.midi14) << c.x;
    }
    EXPECT_EQ(Quarvin::NormalizedToMidi7(std::numeric_limits<float>::infinity()), 0);  // garbage in, no UB

    EXPECT_EQ(Quarvin::ToHexString(255), "FF");
    EXPECT_EQ(Quarvin::ToHexString(0), "0");
    // A negative number is shown as its 32-bit two's complement pattern, without a minus sign.
    EXPECT_EQ(Quarvin::ToHexString(-1), "FFFFFFFF");
}

TEST(NameCharactersTest, Sets)
{
    EXPECT_EQ(std::string(Quarvin::kNameCharacters).size(), 74u);
    EXPECT_NE(std::string(Quarvin::kNameCharacters).find(' '), std::string::npos);
    EXPECT_EQ(std::string(Quarvin::kExtraNameCharacters), ",;:!?=<>#/\\\"");
}

TEST(SplitStringTest, Modes)
{
    struct Case
    {
        std::string text, separators;
        // When set, separators is matched as one string and empty pieces are kept, except the one
        // before a leading separator: ",a,,b," gives a, empty, b, empty. Otherwise its characters
        // are separate separators and empty pieces are dropped.
        bool whole;
        // Limit on the number of pieces. Text beyond it is dropped, not joined to the last piece:
        // "a b c" with 2 gives a and b.
        std::size_t max;
        std::vector<std::string> parts;
    };
    // The largest size_t, which works as no limit.
    const std::size_t all = std::size_t(-1);
    const Case cases[] = {
        {",a,,b,", ",", false, all, {"a", "b"}},
        {",a,,b,", ",", true, all, {"a", "", "b", ""}},
        {"", ",", true, all, {""}},
        {"", ",", false, all, {}},
        {",,,", ",", false, all, {}},
        {"abc", "", false, all, {"abc"}},
        {"a b c", " ", false, 2, {"a", "b"}},
        {"a,b,c", ",", true, 2, {"a", "b"}},
        {"a b", " ", false, 0, {}},
        {"x\t y  z", "\t ", false, all, {"x", "y", "z"}},
        {"abc", ",", true, all, {"abc"}},
        {"a::b::", "::", true, all, {"a", "b", ""}},
    };
    for (const auto& c : cases)
    {
        // The output starts with an element of its own to show that SplitString appends and does
        // not clear the vector.
        std::vector<std::string> parts{"kept"};
        Quarvin::SplitString(c.text, parts, c.separators, c.whole, c.max);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(parts, expected) << "'" << c.text << "' by '" << c.separators << "' whole=" << c.whole;
    }
}

TEST(CenterTextTest, Widths)
{
    // Of the 14 - 5 = 9 spare columns, 4 go before the text and 5 after it, so an odd space lands
    // on the right.
    EXPECT_EQ(Quarvin::CenterText("abcde", 14), "    abcde     ");
    // Text wider than the field is cut: the first 16 of 20 letters remain.
    EXPECT_EQ(Quarvin::CenterText("abcdefghijklmnopqrst", 16), "abcdefghijklmnop");
    EXPECT_EQ(Quarvin::CenterText("ab", 4), " ab ");
    EXPECT_EQ(Quarvin::CenterText("", 0), "");
}

// Gives its tests a new CLog configured from a temporary folder, with mSink taking the lines. The
// channels used below are set to debug so that their lower-level lines come through.
class TimingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A logger left by an earlier test has to go before Configure, so that GetInstance builds
        // a new one under these settings.
        CLog::DestroyInstance();
        Configure(mFolder, "LogInRelease 1\ntiming debug\ninit debug\nstate debug\ninternal debug\n");
        CLog::GetInstance()->mOutput = &mSink;
    }
    void TearDown() override
    {
        // The sink belongs to the fixture, so the logger lets go of it first. Destroying the
        // logger then keeps these settings out of later tests.
        CLog::GetInstance()->mOutput = nullptr;
        CLog::DestroyInstance();
    }
    // Returns the logged lines without their four leading columns.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> result;
        for (const auto& line : mSink.Lines())
        {
            // The finds run from the inside out, each starting 3 characters (the length of the
            // separator) after the previous hit, so pos is the fourth separator. Later separators
            // stay in the message. A line must hold at least four of them.
            const auto pos = line.find(" | ", line.find(" | ", line.find(" | ", line.find(" | ") + 3) + 3) + 3);
            result.push_back(line.substr(pos + 3));
        }
        return result;
    }

    CoutCapture mCout;
    TempFolder mFolder;
    Sink mSink;
};

TEST_F(TimingTest, WritesElapsedInItsUnitAtLevelsOneToThree)
{
    {
        // The timers write as they are destroyed, and locals die in reverse order, so micros
        // reports before ms. Levels 0 and 4 lie outside 1 to 3 and write nothing.
        Quarvin::CTiming ms("Create View", 2, true);
        Quarvin::CTiming micros("Add vst params", 1, false);
        Quarvin::CTiming silent("never", 0, true);
        Quarvin::CTiming alsoSilent("never", 4, true);
        EXPECT_STREQ(ms.GetUnitText(), "ms");
        EXPECT_STREQ(micros.GetUnitText(), "micros");
        // Long enough for the millisecond timer to show at least 1 after truncation.
        std::this_thread::sleep_for(std::chrono::microseconds(1500));
    }
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    // Gives the number between prefix and suffix, or -1 when the message has another shape, which
    // fails the comparisons below. The length test comes before compare so that the subtraction of
    // sizes cannot wrap.
    auto value = [](const std::string& message, const std::string& prefix, const std::string& suffix) -> long {
        if (message.rfind(prefix, 0) != 0 || message.size() < prefix.size() + suffix.size() ||
            message.compare(message.size() - suffix.size(), suffix.size(), suffix) != 0)
            return -1;
        const std::string digits = message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
        return AllOf(digits, "0123456789") ? std::stol(digits) : -1;
    };
    EXPECT_GE(value(messages[0], "Add vst params : ", " micros\n"), 1500) << messages[0];
    EXPECT_GE(value(messages[1], "Create View : ", " ms\n"), 1) << messages[1];
    EXPECT_NE(mSink.Lines()[0].find("| timing          | info   |"), std::string::npos);

    // Under a millisecond truncates to 0.
    mSink.Clear();
    {
        Quarvin::CTiming quick("quick", 3, true);
    }
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "quick : 0 ms\n");
}

TEST_F(TimingTest, FixedControllerLines)
{
    // This must stay directly above the three macro calls, with no line added among them: the
    // expected texts hold their source lines as line, line + 1 and line + 2.
    const int line = __LINE__ + 1;
    LOG_HOST_CALLBACK_IN("initialize");
    LOG_HOST_CALLBACK_OUT("initialize");
    LOG_STATE_CALLBACK("setState");
    const std::runtime_error failure("boom");
    Quarvin::LogTerminateFailure(&failure);
    Quarvin::LogTerminateFailure(nullptr);
    // The id prints as unsigned, 2147483648 + 5 = 2147483653, while the index in the next line of
    // the message is 5, the id without its top bit.
    Quarvin::LogParamNotFound(0x80000005u, 12, 300);

    const auto l = std::to_string(line);
    const std::vector<std::string> expected{
        "In : test_strings:" + l + " [ initialize ] \n",
        "Out : test_strings:" + std::to_string(line + 1) + " [ initialize ] \n",
        "test_strings:" + std::to_string(line + 2) + " [ setState ] \n",
        "could not terminate with exception : boom\n",
        "could not terminate\n",
        "Param not found (wrong id) \n[LOG] ## inParamId = 2147483653\n"
        "[LOG] ## InternalParamIds::GetParamIndex(inParamId) = 5\n"
        "[LOG] ## mSlots[0].mInternalParameters.size() = 12\n"
        "[LOG] ## parameters.getParameterCount() = 300\n",
    };
    EXPECT_EQ(Messages(), expected);
    // Messages() has cut off the channel and level columns, so these are checked on the raw lines.
    const auto lines = mSink.Lines();
    EXPECT_NE(lines[0].find("| init            | debug  |"), std::string::npos);
    EXPECT_NE(lines[2].find("| state           | info   |"), std::string::npos);
    EXPECT_NE(lines[5].find("| internal        | error  |"), std::string::npos);
}

TEST_F(TimingTest, ShortcutsUseTheirLevels)
{
    Quarvin::LogInfo("timing", "i");
    Quarvin::LogNotice("timing", "n");
    Quarvin::LogWarning("timing", "w");
    Quarvin::LogError("timing", "e");
    const auto lines = mSink.Lines();
    ASSERT_EQ(lines.size(), 4u);
    // The level column is padded to six characters; "warning" has seven and pushes the next
    // separator one column right.
    EXPECT_NE(lines[0].find("| info   | i\n"), std::string::npos);
    EXPECT_NE(lines[1].find("| notice | n\n"), std::string::npos);
    EXPECT_NE(lines[2].find("| warning | w\n"), std::string::npos);
    EXPECT_NE(lines[3].find("| error  | e\n"), std::string::npos);
}

}  // namespace
