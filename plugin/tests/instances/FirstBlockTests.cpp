// What an instance leaves for after its first block, seen from the host's
// side: a host loading a project makes many in a row, and each waits for
// the one before.
#include "InstanceDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

using namespace InstanceDriver;

namespace
{

// Files of the preset database this process holds open.
int OpenPresetDatabases()
{
    int open = 0;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error))
    {
        std::error_code linkError;
        const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), linkError);
        if (!linkError && target.filename() == "db.db3")
            ++open;
    }
    return open;
}

class FirstBlockOfAnInstance : public ::testing::TestWithParam<Entry>
{
};

// The demo starts on its default preset: loading it takes no undo step, so
// the preset browser (and its database) still waits for the first block.
TEST_P(FirstBlockOfAnInstance, ComesBeforeThePresetDatabaseOpens)
{
    const int before = OpenPresetDatabases();
    std::unique_ptr<Running> first = Start(GetParam());
    ASSERT_TRUE(first->Ok());
    std::unique_ptr<Running> second = Start(GetParam());
    ASSERT_TRUE(second->Ok());
    EXPECT_EQ(OpenPresetDatabases(), before);
}

INSTANTIATE_TEST_SUITE_P(Entries, FirstBlockOfAnInstance, ::testing::Values(Entry::Vst3, Entry::Vst2),
                         [](const ::testing::TestParamInfo<Entry>& info) { return EntryName(info.param); });

} // namespace
