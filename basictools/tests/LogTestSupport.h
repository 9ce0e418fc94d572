#pragma once

#include "CLog.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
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
    Sink(const Sink& other) : CLog::Output(), mLines(const_cast<Sink&>(other).Lines()) {}
    Sink& operator=(const Sink& other)
    {
        if (this != &other)
        {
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
        mPath = std::filesystem::temp_directory_path() /
                ("solvane-basictools-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(mPath);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    const std::filesystem::path& Path() const { return mPath; }

    std::string Write(const std::string& name, const std::string& text) const
    {
        const auto file = mPath / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

private:
    std::filesystem::path mPath;
};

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
