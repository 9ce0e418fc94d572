#include "Preset/UserDataFolder.h"
#include "basictools/tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;

namespace
{
struct DataFolderCase
{
    const char* mLabel;
    const char* mDataHome; // nullptr: unset
    const char* mFolder;
};

class UserDataFolderTests : public ::testing::TestWithParam<DataFolderCase>
{
};
} // namespace

TEST_P(UserDataFolderTests, FollowsTheDataHomeOfTheEnvironment)
{
    ScopedEnv home("HOME", "/home/u");
    ScopedEnv data("XDG_DATA_HOME", GetParam().mDataHome);
    EXPECT_EQ(GetUserDataFolder(), GetParam().mFolder);
    EXPECT_EQ(GetUserPresetsFolder(), std::string(GetParam().mFolder) + "/preset");
    EXPECT_EQ(GetUserSettingsFolder(), std::string(GetParam().mFolder) + "/tmp");
}

INSTANTIATE_TEST_SUITE_P(
    Environments, UserDataFolderTests,
    ::testing::Values(DataFolderCase{"DataHome", "/xdg/data", "/xdg/data/Quarvin/Solvane X3"},
                      DataFolderCase{"DataHomeWithSlash", "/xdg/data/", "/xdg/data/Quarvin/Solvane X3"},
                      DataFolderCase{"Unset", nullptr, "/home/u/.local/share/Quarvin/Solvane X3"},
                      // The XDG base directory rules ignore a relative data home.
                      DataFolderCase{"Relative", "xdg/data", "/home/u/.local/share/Quarvin/Solvane X3"}),
    [](const auto& info) { return std::string(info.param.mLabel); });

namespace
{
bool WriteProcFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY);
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        ::close(fd);
    return written;
}

constexpr int kNoNamespaces = 77;

// In a child with user and mount namespaces of its own: mounts the folder
// read-only over itself and exits with 0 when the check says so for the
// folder and for a folder yet to be made below it.
[[noreturn]] void CheckUnderReadOnlyMount(const std::string& folder)
{
    const std::string uid = std::to_string(::getuid());
    const std::string gid = std::to_string(::getgid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", "0 " + uid + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + gid + " 1") ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        ::_exit(kNoNamespaces);
    const bool writable = IsFolderWritable(folder) || IsFolderWritable(folder + "/not/made/yet");
    ::_exit(writable ? 1 : 0);
}
} // namespace

// Root ignores permission bits but not a read-only mount: the check answers
// from what a write would meet.
TEST(UserDataFolderWritable, AReadOnlyMountIsNotWritableEvenForRoot)
{
    const fs::path folder = fs::temp_directory_path() / ("solvane-ro-mount-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        CheckUnderReadOnlyMount(folder.string());
    int status = 0;
    ::waitpid(child, &status, 0);
    const bool exited = WIFEXITED(status);
    EXPECT_TRUE(IsFolderWritable(folder.string())) << "outside the namespace the folder is writable";
    fs::remove_all(folder);
    if (exited && WEXITSTATUS(status) == kNoNamespaces)
        GTEST_SKIP() << "no user and mount namespaces here";
    EXPECT_TRUE(exited && WEXITSTATUS(status) == 0) << "status " << status;
}

// Without HOME the account's home is used: never a folder named "~" in the
// host's working directory.
TEST(UserDataFolderWithoutHome, IsTheAccountsHomeNeverARelativeFolder)
{
    ScopedEnv home("HOME", nullptr);
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(GetUserDataFolder(), std::string(account->pw_dir) + "/.local/share/Quarvin/Solvane X3");
}
