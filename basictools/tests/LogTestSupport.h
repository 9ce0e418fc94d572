/*
 * Gives logger tests a place to send output and a way to take it apart again. Text can be caught
 * from std::cout, from an output object that stores lines, or from a file in a temporary folder; a
 * caught line can then be split into fields while its layout is checked. Configuration goes the
 * other way: the text is written to a file in such a folder and the logger loads that file.
 */
#pragma once

#include "CLog.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace LogTestSupport
{

// Sends std::cout into a string for the lifetime of the object.
class CoutCapture
{
public:
    // Swapping the buffer needs mText to exist already, so mText must stay declared before
    // mPrevious. The destructor puts the old buffer back before mText goes away; otherwise
    // std::cout would write into a dead stream.
    CoutCapture() : mPrevious(std::cout.rdbuf(mText.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(mPrevious); }
    std::string Text() const { return mText.str(); }
    void Clear() { mText.str({}); }
    std::streambuf* Buffer() { return mText.rdbuf(); }

private:
    std::ostringstream mText;
    std::streambuf* mPrevious;
};

class Sink : public CLog::Output
{
public:
    Sink() = default;
    // The mutex cannot be copied, so each Sink has its own and only the lines are taken over.
    // Lines() locks the source, which is why the const has to be cast away.
    Sink(const Sink& other) : CLog::Output(), mLines(const_cast<Sink&>(other).Lines()) {}
    Sink& operator=(const Sink& other)
    {
        if (this != &other)
        {
            // The source is copied under its own lock before this lock is taken. The two locks are
            // never held together, so a = b and b = a on two threads cannot deadlock.
            auto lines = const_cast<Sink&>(other).Lines();
            std::lock_guard<std::mutex> lock(mMutex);
            mLines = std::move(lines);
        }
        return *this;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.clear();
    }
    void Print(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(line);
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

// A fresh folder per test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        // The process id separates test programs running at the same time, the counter separates
        // folders within one program.
        mPath = std::filesystem::temp_directory_path() /
                ("solvane-basictools-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(mPath);
    }
    ~TempFolder()
    {
        // With an error code a failed removal is ignored instead of thrown out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    const std::filesystem::path& Path() const { return mPath; }

    std::string Write(const std::string& name, const std::string& text) const
    {
        const auto file = mPath / name;
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before its path is returned.
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

private:
    std::filesystem::path mPath;
};

// The fields of one formatted log line, after checking its layout: the
// elapsed time, thread, category and level in fields of at least 6, 5, 15
// and 6 characters, padded on the right, separated by " | ".
struct LogLine
{
    std::string elapsed, thread, category, level, message;
};

inline bool AllOf(const std::string& text, const char* allowed)
{
    return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

inline std::optional<LogLine> SplitLogLine(std::string line)
{
    // The prefix test comes first and fails for an empty line, so back() has a character to read.
    if (line.rfind("[LOG] ", 0) != 0 || line.back() != '\n')
        return std::nullopt;
    line.pop_back();
    std::string rest = line.substr(6);
    const std::size_t widths[] = {6, 5, 15, 6};
    std::string fields[4];
    for (int i = 0; i < 4; ++i)
    {
        const auto separator = rest.find(" | ");
        if (separator == std::string::npos)
            return std::nullopt;
        const std::string field = rest.substr(0, separator);
        rest = rest.substr(separator + 3);
        const auto end = field.find_last_not_of(' ');
        const std::string trimmed = end == std::string::npos ? "" : field.substr(0, end + 1);
        // A field may outgrow its width only without padding: for width 6, "1234567" passes and
        // "1234567 " is refused.
        if (field.size() < widths[i] || (field.size() > widths[i] && trimmed.size() != field.size()))
            return std::nullopt;
        fields[i] = trimmed;
    }
    if (!AllOf(fields[0], "-0123456789") || fields[1].rfind("0x", 0) != 0 ||
        !AllOf(fields[1].substr(2), "0123456789abcdef"))
        return std::nullopt;
    // Only four separators are consumed, so a message that contains " | " itself stays whole.
    return LogLine{fields[0], fields[1], fields[2], fields[3], rest};
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Configures the (fresh) logger from a configuration text.
inline void Configure(const TempFolder& folder, const std::string& conf, bool verbose = false)
{
    CLog::LoadConf(folder.Write("log.conf", conf), verbose, true);
}

}  // namespace LogTestSupport
