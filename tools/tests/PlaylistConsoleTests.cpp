// A playlist archive imported through the console of the standalone host:
// its playlist and presets land in the data folder's playlists, listed in
// the concert file.

#include "StandaloneRun.h"

#include "ZipFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using namespace SolvaneHostTests;

namespace
{
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "Gig": Quiet and Loud, each in a preset folder of its own, as an export writes it.
void WriteArchive(const fs::path& archive)
{
    Quarvin::ZipFile zip;
    std::string concert = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode><playlist name=\"Gig\" notes=\"\">";
    int folder = 0;
    for (const char* name : {"Quiet", "Loud"})
    {
        const std::string path = "0123456789" + std::to_string(folder++) + "/User/Levels/" + name;
        concert += std::string("<preset name=\"") + name + "\" path=\"" + path + "\"/>";
        std::ifstream preset(fs::path(SOLVANE_TEST_DIR) / "data" / "presets" / name, std::ios::binary);
        ASSERT_TRUE(zip.AddFile("Gig/" + path, preset));
    }
    concert += "</playlist></rootnode>\n";
    std::istringstream concertStream(concert);
    ASSERT_TRUE(zip.AddFile("plugin.concert.xml", concertStream));
    std::ofstream out(archive, std::ios::binary);
    zip.Write(out);
}

// Playlists "Set 0", "Set 1"... of Quiet each.
void WriteManyArchive(const fs::path& archive, int playlists)
{
    Quarvin::ZipFile zip;
    std::string concert = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>";
    const std::string preset = FileText(fs::path(SOLVANE_TEST_DIR) / "data" / "presets" / "Quiet");
    for (int i = 0; i < playlists; ++i)
    {
        const std::string name = "Set " + std::to_string(i);
        concert += "<playlist name=\"" + name + "\" notes=\"\"><preset name=\"Quiet\" path=\"a/Quiet\"/></playlist>";
        std::istringstream in(preset);
        ASSERT_TRUE(zip.AddFile(name + "/a/Quiet", in));
    }
    std::istringstream description(concert + "</rootnode>\n");
    ASSERT_TRUE(zip.AddFile("plugin.concert.xml", description));
    std::ofstream out(archive, std::ios::binary);
    zip.Write(out);
}
} // namespace

TEST(Standalone, APlaylistArchiveImportedThroughTheConsoleJoinsThePlaylists)
{
    const fs::path dir = fs::temp_directory_path() / ("solvane-playlist-console-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    const char* previousData = std::getenv("XDG_DATA_HOME");
    const std::string restore = previousData != nullptr ? previousData : "";
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const fs::path archive = dir / "Gig.tqplaylist";
    WriteArchive(archive);

    const std::string command = Quoted(SOLVANE_DEMO_EXE) + " --standalone " + Quoted((dir / "out.wav").string()) +
                                " --seconds 8 --bundle " + Quoted(SOLVANE_TEST_BUNDLE);
    FILE* host = ::popen(command.c_str(), "r");
    ASSERT_NE(host, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), host), nullptr);
    const auto ready = Clock::now();
    const auto since = [&] { return std::chrono::duration<double>(Clock::now() - ready).count(); };

    std::string output;
    EXPECT_NE(Console("import " + (dir / "missing.tqplaylist").string(), output), 0);
    int status = -1;
    // The playlists open once the preset browser has set its database up;
    // until then an import says why it cannot run yet.
    std::vector<std::string> early;
    while (since() < 6.0 && (status = Console("import " + archive.string(), output)) != 0)
    {
        early.push_back(output);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 0) << output;
    for (const std::string& reply : early)
        if (reply.find("An error occured while importing") != std::string::npos)
            EXPECT_NE(reply.find("The preset browser is still reading the presets"), std::string::npos) << reply;

    while (std::fgets(line, sizeof(line), host) != nullptr)
    {
    }
    ::pclose(host);
    const fs::path playlists = dir / "data" / "Quarvin" / "Solvane X3" / "Playlist";
    const std::string concert = FileText(playlists / "plugin.concert.xml");
    EXPECT_NE(concert.find("name=\"Gig\""), std::string::npos) << concert;
    EXPECT_LT(concert.find("name=\"Quiet\""), concert.find("name=\"Loud\"")) << concert;
    int presetFolders = 0;
    for (const auto& item : fs::directory_iterator(playlists / "Gig"))
        presetFolders += item.is_directory() ? 1 : 0;
    EXPECT_EQ(presetFolders, 2);
    restore.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
    fs::remove_all(dir);
}

// A long import runs in slices on the message thread and answers when its
// last slice ends: another console command is answered in the meantime.
TEST(Standalone, ALongConsoleImportLetsOtherCommandsRunAndAnswersAtItsEnd)
{
    StandaloneRun run("solvane-playlist-console-long");
    constexpr int kPlaylists = 2500;
    const fs::path archive = run.Dir() / "Many.tqplaylist";
    WriteManyArchive(archive, kPlaylists);
    const fs::path small = run.Dir() / "Gig.tqplaylist";
    WriteArchive(small);
    // Long enough for the import on a loaded machine: it rests between its
    // slices, so it takes several seconds even on an idle one.
    ASSERT_FALSE(run.Start(35).empty());

    // Once the browser has settled, a small import goes through.
    std::string output;
    int status = -1;
    while (run.Since() < 10.0 && (status = Console("import " + small.string(), output)) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(status, 0) << output;

    const fs::path playlists = run.UserData() / "Playlist";
    std::atomic<bool> ended{false};
    int importStatus = -1;
    std::string importOutput;
    std::thread import([&] {
        importStatus = Console("--timeout 120000 import " + archive.string(), importOutput);
        ended = true;
    });
    while (!ended && !fs::exists(playlists / "Set 0"))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(Console("get master_volume", output), 0) << output;
    // One import at a time: a second is refused at once, before it unpacks
    // or copies anything.
    std::string refused;
    EXPECT_NE(Console("import " + small.string(), refused), 0) << refused;
    const bool answeredDuringTheImport = !ended && !fs::exists(playlists / ("Set " + std::to_string(kPlaylists - 1)));
    EXPECT_NE(refused.find("another playlist import is running"), std::string::npos) << refused;
    import.join();
    EXPECT_TRUE(answeredDuringTheImport) << "the other command waited for the whole import";
    EXPECT_EQ(importStatus, 0) << importOutput;
    EXPECT_TRUE(fs::exists(playlists / ("Set " + std::to_string(kPlaylists - 1))));
    // Its reply came when the import had ended: a second one is refused
    // only while one runs, so this one goes through at once, and the
    // refused one made nothing.
    EXPECT_FALSE(fs::exists(playlists / "Gig (1)"));
    EXPECT_EQ(Console("import " + small.string(), output), 0) << output;

    EXPECT_TRUE(run.Finish()) << run.Rest();
    const std::string concert = FileText(playlists / "plugin.concert.xml");
    EXPECT_NE(concert.find("name=\"Set " + std::to_string(kPlaylists - 1) + "\""), std::string::npos);
}
