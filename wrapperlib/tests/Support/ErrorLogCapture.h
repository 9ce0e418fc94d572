#pragma once
// The error lines of some log categories, kept in memory while it lives.

#include "CLog.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <string>
#include <system_error>
#include <unistd.h>

namespace Quarvin::WrapperLib::Testing
{

class ErrorLogCapture : public CLog::Output
{
public:
    // level: the lowest level kept ("warning" keeps warnings and errors).
    explicit ErrorLogCapture(std::initializer_list<const char*> categories, const char* level = "error")
    {
        // One folder per process: ctest may run several test processes at once.
        mFolder = std::filesystem::temp_directory_path() / ("solvane-log-capture-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
        const auto conf = mFolder / "log.conf";
        {
            std::ofstream out(conf);
            out << "OutputFile " << (mFolder / "log.txt").string() << "\nExtendedFilename 0\n";
            for (const char* category : categories)
                out << category << " " << level << "\n";
        }
        CLog::LoadConf(conf.string(), false, false);
        CLog::GetInstance()->mOutput = this;
    }
    ~ErrorLogCapture() override
    {
        CLog::GetInstance()->mOutput = nullptr;
        CLog::DestroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    ErrorLogCapture(const ErrorLogCapture&) = delete;
    ErrorLogCapture& operator=(const ErrorLogCapture&) = delete;

    void Print(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mText += line;
    }
    std::string Text()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mText;
    }
    bool Logged(const std::string& part) { return Text().find(part) != std::string::npos; }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mText.clear();
    }

private:
    std::mutex mMutex;
    std::string mText;
    std::filesystem::path mFolder;
};

} // namespace Quarvin::WrapperLib::Testing
