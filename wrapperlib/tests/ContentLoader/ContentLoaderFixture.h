#pragma once

#include "CLog.h"
#include "QuarvinProcessor/ContentLoader.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>

namespace ContentLoaderTests
{
using namespace Quarvin::WrapperLib;
namespace fs = std::filesystem;

inline fs::path DataFolder()
{
    return fs::path(SOLVANE_TEST_DIR) / "data" / "contentloader";
}

inline fs::path ResourcesFolder()
{
    return fs::path(SOLVANE_RESOURCES_DIR);
}

// Fresh process-wide tables for every test, and the error lines of the
// "description" category captured.
class ContentLoaderTest : public ::testing::Test, public CLog::Output
{
protected:
    void SetUp() override
    {
        ResetTables();
        // One folder per process: ctest may run several test processes at once.
        mLogFolder = fs::temp_directory_path() / ("solvane-contentloader-log-" + std::to_string(::getpid()));
        fs::create_directories(mLogFolder);
        const fs::path conf = mLogFolder / "log.conf";
        std::ofstream(conf) << "OutputFile " << (mLogFolder / "log.txt").string() << "\nExtendedFilename 0\n"
                            << "description error\n";
        CLog::LoadConf(conf.string(), false, false);
        CLog::GetInstance()->mOutput = this;
    }

    void TearDown() override
    {
        CLog::GetInstance()->mOutput = nullptr;
        CLog::DestroyInstance();
        ResetTables();
        std::error_code ignored;
        fs::remove_all(mLogFolder, ignored);
    }

    static void ResetTables()
    {
        ProcessorDescriptors::DestroyInstance();
        InstrumentParamDescArray::DestroyInstance();
    }

    void Print(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLog += line;
    }

    int Read(const fs::path& file, uint32_t slot = 0)
    {
        ContentLoader loader(slot, {});
        return loader.ReadFile(file.string());
    }
    int ReadFixture(const std::string& name, uint32_t slot = 0) { return Read(DataFolder() / name, slot); }

    InstrumentParamDesc& Table(uint32_t index = 0) { return (*InstrumentParamDescArray::GetInstance())[index]; }

    const ParamDescriptor& ByName(const std::string& name, uint32_t table = 0)
    {
        auto id = Table(table).GetParamIndex(name);
        EXPECT_TRUE(id.has_value()) << name;
        return Table(table).GetDescriptor(id.value_or(0xFFFFFFF0u));
    }

    bool Logged(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLog.find(text) != std::string::npos;
    }

    std::mutex mMutex;
    std::string mLog;
    fs::path mLogFolder;
};

} // namespace ContentLoaderTests
