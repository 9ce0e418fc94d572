// A concert archive, as an export from another user folder writes it,
// imported through the console of the standalone host into a clean user
// folder: it is stored under its file's name with its playlist and presets,
// and listed in the projects' information file.

#include "StandaloneRun.h"

#include "ZipFile.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

// The file's own names: its unity batch holds other test files.
namespace ProjectConsoleTestsLocal
{

using namespace SolvaneHostTests;

namespace
{
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::string Text(std::istream& in)
{
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "Tour": one playlist, Loud then Quiet, under the folder an export names
// after the project.
void WriteConcertArchive(const fs::path& archive)
{
    Quarvin::ZipFile zip;
    std::string concert = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode><playlist name=\"Tour\" notes=\"\">";
    int folder = 0;
    for (const char* name : {"Loud", "Quiet"})
    {
        const std::string path = "012345678" + std::to_string(folder++) + "/User/Levels/" + name;
        concert += std::string("<preset name=\"") + name + "\" path=\"" + path + "\"/>";
        std::ifstream preset(fs::path(SOLVANE_TEST_DIR) / "data" / "presets" / name, std::ios::binary);
        ASSERT_TRUE(zip.AddFile("Tour.qplst/Playlist/Tour/" + path, preset));
    }
    concert += "</playlist></rootnode>\n";
    std::istringstream concertStream(concert);
    ASSERT_TRUE(zip.AddFile("Tour.qplst/Playlist/plugin.concert.xml", concertStream));
    std::ofstream out(archive, std::ios::binary);
    zip.Write(out);
}
} // namespace

TEST(Standalone, AConcertArchiveImportedThroughTheConsoleIsStoredAndListed)
{
    const fs::path dir = fs::temp_directory_path() / ("solvane-concert-console-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    const char* previousData = std::getenv("XDG_DATA_HOME");
    const std::string restore = previousData != nullptr ? previousData : "";
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const fs::path archive = dir / "Tour.tqconcert";
    WriteConcertArchive(archive);

    const std::string command = Quoted(SOLVANE_DEMO_EXE) + " --standalone " + Quoted((dir / "out.wav").string()) +
                                " --seconds 8 --bundle " + Quoted(SOLVANE_TEST_BUNDLE);
    FILE* host = ::popen(command.c_str(), "r");
    ASSERT_NE(host, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), host), nullptr);
    const auto ready = Clock::now();
    const auto since = [&] { return std::chrono::duration<double>(Clock::now() - ready).count(); };

    std::string output;
    int status = -1;
    // The projects open once the preset browser has set its database up.
    while (since() < 6.0 && (status = Console("import " + archive.string(), output)) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(status, 0) << output;
    // A second import of the same archive takes the next free name.
    EXPECT_EQ(Console("import " + archive.string(), output), 0) << output;
    // Archives that could never load are refused with the reason: a ZIP64
    // end record with nothing after it, two project folders.
    const fs::path stub = dir / "Stub.tqconcert";
    std::ofstream(stub, std::ios::binary).write("PK\x06\x06\0\0\0\0", 8);
    const fs::path twoRoots = dir / "Two.tqconcert";
    {
        Quarvin::ZipFile zip;
        std::istringstream first("a"), second("b");
        ASSERT_TRUE(zip.AddFile("One.qplst/Playlist/a.xml", first));
        ASSERT_TRUE(zip.AddFile("Two.qplst/Playlist/b.xml", second));
        std::ofstream out(twoRoots, std::ios::binary);
        zip.Write(out);
    }
    for (const auto& [file, reason] : {std::pair{stub, "not a ZIP archive"},
                                       std::pair{twoRoots, "the archive holds more than one project folder"}})
    {
        EXPECT_NE(Console("import " + file.string(), output), 0) << output;
        EXPECT_NE(output.find(reason), std::string::npos) << output;
    }

    while (std::fgets(line, sizeof(line), host) != nullptr)
    {
    }
    ::pclose(host);
    const fs::path projects = dir / "data" / "Quarvin" / "Solvane X3" / "projects";
    ASSERT_TRUE(fs::exists(projects / "Tour.qplst"));
    EXPECT_TRUE(fs::exists(projects / "Tour (1).qplst"));
    EXPECT_FALSE(fs::exists(projects / "Stub.qplst"));
    EXPECT_FALSE(fs::exists(projects / "Two.qplst"));
    EXPECT_FALSE(fs::exists(projects / "tmp"));
    std::ifstream infoFile(projects / "project_info.xml");
    const std::string info = Text(infoFile);
    EXPECT_NE(info.find("name=\"Tour\""), std::string::npos) << info;
    EXPECT_NE(info.find("name=\"Tour (1)\""), std::string::npos) << info;

    // The stored project holds the playlist and both presets, byte for byte.
    juce::ZipFile zip(juce::File(juce::String((projects / "Tour.qplst").string())));
    std::map<std::string, std::string> entries;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (const juce::ZipFile::ZipEntry* entry = zip.getEntry(i); !entry->filename.endsWith("/"))
        {
            std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
            entries[entry->filename.toStdString()] = in != nullptr ? in->readEntireStreamAsString().toStdString() : "";
        }
    EXPECT_EQ(entries.count("Tour.qplst/Playlist/plugin.concert.xml"), 1u);
    std::ifstream loud(fs::path(SOLVANE_TEST_DIR) / "data" / "presets" / "Loud", std::ios::binary);
    EXPECT_EQ(entries["Tour.qplst/Playlist/Tour/0123456780/User/Levels/Loud"], Text(loud));
    EXPECT_EQ(entries.count("Tour.qplst/Playlist/Tour/0123456781/User/Levels/Quiet"), 1u);
    restore.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
    fs::remove_all(dir);
}

} // namespace ProjectConsoleTestsLocal
