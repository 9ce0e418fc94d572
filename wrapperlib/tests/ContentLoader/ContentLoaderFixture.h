/*
 * Gives the contents reader's tests a base that empties the process-wide description tables before
 * and after each test and captures the error lines logged in between. A read goes through a loader
 * that lives only for that call, so what a test then checks is what the read left in the tables,
 * found by table index and parameter name. Capture starts after the first reset and ends before
 * the last one.
 */
#pragma once

#include "../Support/ErrorLogCapture.h"
#include "QuarvinProcessor/ContentLoader.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"
#include "../Support/DescriptionTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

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
class ContentLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetTables();
        mLogCapture.emplace(std::initializer_list<const char*>{"description"});
    }

    void TearDown() override
    {
        mLogCapture.reset();
        ResetTables();
    }

    static void ResetTables() { Quarvin::WrapperLib::Testing::ResetDescriptionTables(); }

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
        // A missing name fails the test without ending it: the fallback 0xFFFFFFF0 keeps an empty
        // optional from throwing here.
        return Table(table).GetDescriptor(id.value_or(0xFFFFFFF0u));
    }

    bool Logged(const std::string& text) { return mLogCapture->Logged(text); }
    std::string Log() { return mLogCapture->Text(); }

    std::optional<Quarvin::WrapperLib::Testing::ErrorLogCapture> mLogCapture;
};

} // namespace ContentLoaderTests
