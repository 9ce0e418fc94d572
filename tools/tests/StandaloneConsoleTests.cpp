// The headless host as the standalone application, driven by solvane-console.

#include "IPCServer.h"
#include "SocketEndpoint.h"
#include "StandaloneRun.h"
#include "X11Capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace StandaloneConsoleTestsLocal
{

using namespace SolvaneHostTests;

namespace
{
using Clock = std::chrono::steady_clock;

std::string Request(const std::string& line)
{
    Quarvin::IPC::IPCClient client("test", "Solvane X3.control", Quarvin::IPC::kTransportSocket, {}, 5000, false,
                                   false);
    std::string reply = "<no reply>";
    if (client.SendRequest(line, true) || client.WaitForReply(reply))
        return "<transport error>";
    return reply;
}
} // namespace

TEST(Standalone, TheConsolePlaysNotesAndSetsParametersWhileTheHostRuns)
{
    // Long enough that a loaded machine still sets the volume well before the end.
    constexpr int kPlaySeconds = 6;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("solvane-standalone-" + std::to_string(::getpid()));
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    // A runtime folder of its own: the console's name is fixed.
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    const fs::path wav = dir / "standalone.wav";

    const std::string command = Quoted(SOLVANE_DEMO_EXE) + " --standalone " + Quoted(wav.string()) +
                                " --seconds " + std::to_string(kPlaySeconds) + " --bundle " + Quoted(SOLVANE_TEST_BUNDLE);
    FILE* host = ::popen(command.c_str(), "r");
    ASSERT_NE(host, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), host), nullptr);
    const auto ready = Clock::now();
    EXPECT_STREQ(line, "console ready: Solvane X3.control\n");
    auto since = [&] { return std::chrono::duration<double>(Clock::now() - ready).count(); };

    std::string output;
    EXPECT_EQ(Console("note on 0 C3 110", output), 0) << output;
    const double noteAt = since();
    EXPECT_EQ(output, "");

    // Two clients at once are served in turn.
    auto first = std::async(std::launch::async, [] { return Request("get master_volume"); });
    auto second = std::async(std::launch::async, [] { return Request("help cc"); });
    EXPECT_EQ(first.get().rfind("master_volume: 0.000000(", 0), 0u);
    EXPECT_EQ(second.get().rfind("cc channel number value", 0), 0u);

    // A client that dies in the middle of a frame leaves the console serving.
    {
        const int peer = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        const auto length = Quarvin::IPC::MakeSocketAddress(*Quarvin::IPC::SocketPathForName("Solvane X3.control"),
                                                            address);
        ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), length), 0);
        ASSERT_EQ(::send(peer, "\x40\x00", 2, MSG_NOSIGNAL), 2);
        ::close(peer);
    }
    EXPECT_EQ(Console("bogus", output), 1) << output;
    EXPECT_EQ(output, "Error: command 'bogus' not found. Type 'help' for a list of commands.\n");
    EXPECT_EQ(Console("--complete 2 set master_volume", output), 0) << output;
    EXPECT_EQ(output.rfind("Range:-60.000000...12.000000\nCurrent:", 0), 0u) << output;

    std::this_thread::sleep_until(ready + std::chrono::milliseconds(int(std::max(1.6, noteAt + 1.0) * 1000)));
    const double setAt = since();
    EXPECT_EQ(Console("set master_volume 0n", output), 0) << output;
    EXPECT_EQ(output, "\"master_volume\" -> 0.000000n\n");

    while (std::fgets(line, sizeof(line), host) != nullptr)
    {
    }
    const int status = ::pclose(host);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Console("help", output), 2) << "nobody serves once the host has gone";

    const auto audio = ReadWav(wav);
    ASSERT_EQ(audio.getNumChannels(), 2);
    EXPECT_GT(Rms(audio, noteAt + 0.2, setAt - 0.1), 0.01f) << "the console's note plays";
    EXPECT_LT(Rms(audio, 0, noteAt - 0.2), 1e-4f) << "nothing plays before the note";
    EXPECT_LT(Rms(audio, setAt + 0.3, kPlaySeconds), 1e-4f) << "the volume set from the console silences it";
    fs::remove_all(dir);
}

// A copy of the bundle with presets of its own: the running instance indexes
// them in its database, the console finds one there and loads it, and the
// sound follows the preset.
TEST(Standalone, APresetFoundInTheDatabaseIsLoadedAndTheSoundFollowsIt)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("solvane-presets-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    const fs::path bundle = dir / "Solvane X3.vst3";
    fs::create_directories(bundle / "Contents");
    for (const char* part : {"x86_64-linux", "Resources"})
        fs::copy(fs::path(SOLVANE_TEST_BUNDLE) / "Contents" / part, bundle / "Contents" / part,
                 fs::copy_options::recursive);
    // The presets folder sits beside the resources.
    const fs::path bank = bundle / "Contents" / "preset" / "Solvane X3" / "Factory" / "Levels";
    fs::create_directories(bank);
    for (const char* name : {"Quiet", "Loud"})
        fs::copy_file(fs::path(SOLVANE_TEST_DIR) / "data" / "presets" / name, bank / name);
    const fs::path wav = dir / "presets.wav";

    const std::string command = Quoted(SOLVANE_DEMO_EXE) + " --standalone " + Quoted(wav.string()) +
                                " --seconds 6 --bundle " + Quoted(bundle.string());
    FILE* host = ::popen(command.c_str(), "r");
    ASSERT_NE(host, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), host), nullptr);
    const auto ready = Clock::now();
    EXPECT_STREQ(line, "console ready: Solvane X3.control\n");
    auto since = [&] { return std::chrono::duration<double>(Clock::now() - ready).count(); };

    // The database is filled on a worker: the first load may come too early.
    std::string output;
    int status = -1;
    while (since() < 2.0 && (status = Console("load Quiet Levels", output)) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output, "");
    EXPECT_EQ(Console("get master_volume", output), 0);
    EXPECT_EQ(output.rfind("master_volume: -51.0", 0), 0u) << output;
    EXPECT_EQ(Console("note on 0 C3 110", output), 0) << output;
    const double quietAt = since();

    std::this_thread::sleep_until(ready + std::chrono::milliseconds(int((quietAt + 1.2) * 1000)));
    EXPECT_EQ(Console("load Loud", output), 0) << output;
    EXPECT_EQ(Console("note on 0 C3 110", output), 0) << output;
    const double loudAt = since();
    EXPECT_EQ(Console("get master_volume", output), 0);
    EXPECT_EQ(output.rfind("master_volume: 3.0", 0), 0u) << output;

    while (std::fgets(line, sizeof(line), host) != nullptr)
    {
    }
    const int hostStatus = ::pclose(host);
    EXPECT_TRUE(WIFEXITED(hostStatus) && WEXITSTATUS(hostStatus) == 0);

    const auto audio = ReadWav(wav);
    ASSERT_EQ(audio.getNumChannels(), 2);
    const float quiet = Rms(audio, quietAt + 0.2, quietAt + 1.0);
    const float loud = Rms(audio, loudAt + 0.2, loudAt + 1.0);
    EXPECT_GT(loud, 0.01f) << "the loud preset's note plays";
    EXPECT_GT(loud, quiet * 100.f) << "54 dB apart";
    fs::remove_all(dir);
}

// The host hands MIDI-mapped controllers to the plug-in inside its process
// call; learning one must leave that call free to return.
TEST(Standalone, MidiLearnThroughTheHostKeepsTheAudioRunning)
{
    StandaloneRun run("solvane-learn");
    ASSERT_EQ(run.Start(4), "console ready: Solvane X3.control\n");
    std::string output;
    // Parameter 0 is the master volume.
    ASSERT_EQ(Console("set \"MIDI Assign\" 1 CurrentParamIdSelectedForMidiCCAssignment 0n", output), 0) << output;
    ASSERT_EQ(Console("cc 0 74 64", output), 0) << output;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(Console("set \"MIDI Assign\" 0", output), 0) << output;
    ASSERT_EQ(Console("cc 0 74 0", output), 0) << output;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Console("get master_volume", output), 0);
    EXPECT_EQ(output.rfind("master_volume: -60.0", 0), 0u) << "the learned controller moves it: " << output;
    // Completion builds the table of names: the plug-in tells the log, never the host's output.
    EXPECT_EQ(Console("--complete 1 get mas", output), 0) << output;
    EXPECT_TRUE(run.Finish()) << "the host's process calls return and it ends on time";
    EXPECT_EQ(run.Rest(), "") << "the plug-in printed into the host's output";
}

// Another instance holds the console's name: the second says so instead of
// "console ready", and runs under a name of its own when given one.
TEST(Standalone, ASecondInstanceNeedsAConsoleNameOfItsOwn)
{
    StandaloneRun run("solvane-second");
    ASSERT_EQ(run.Start(4), "console ready: Solvane X3.control\n");

    FILE* second = ::popen((run.Command(1) + " 2>&1").c_str(), "r");
    ASSERT_NE(second, nullptr);
    std::string said;
    char line[256];
    while (std::fgets(line, sizeof(line), second) != nullptr)
        said += line;
    const int status = ::pclose(second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
    EXPECT_EQ(said.find("console ready"), std::string::npos) << said;
    EXPECT_NE(said.find("the console could not start"), std::string::npos) << said;

    FILE* third = ::popen(run.Command(2, " --console solvane-third").c_str(), "r");
    ASSERT_NE(third, nullptr);
    ASSERT_NE(std::fgets(line, sizeof(line), third), nullptr);
    EXPECT_STREQ(line, "console ready: solvane-third\n");
    std::string output;
    EXPECT_EQ(Console("--server solvane-third help cc", output), 0) << output;
    EXPECT_EQ(output.rfind("cc channel number value", 0), 0u) << output;
    while (std::fgets(line, sizeof(line), third) != nullptr)
    {
    }
    EXPECT_EQ(::pclose(third), 0);
    EXPECT_TRUE(run.Finish());
}

// The interactive mode: the editor in a window of its own while the
// instrument plays in real time and the console drives it; the window's close
// button ends the run and the file keeps what was played.
TEST(Standalone, TheEditorModePlaysUntilItsWindowIsClosed)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("solvane-editor-mode-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    const fs::path wav = dir / "played.wav";
    Quarvin::Tools::InternX11WindowCloseAtoms();
    // --seconds only bounds a run whose close request went astray.
    const std::string command = Quoted(SOLVANE_DEMO_EXE) + " --standalone " + Quoted(wav.string()) +
                                " --editor --seconds 120 --bundle " + Quoted(SOLVANE_TEST_BUNDLE);
    FILE* host = ::popen(command.c_str(), "r");
    ASSERT_NE(host, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), host), nullptr);
    EXPECT_STREQ(line, "console ready: Solvane X3.control\n");
    ASSERT_NE(std::fgets(line, sizeof(line), host), nullptr);
    const std::string opened(line);
    ASSERT_EQ(opened.rfind("editor window: ", 0), 0u) << opened;
    const unsigned long window = std::stoul(opened.substr(15));

    std::string output;
    EXPECT_EQ(Console("note on 0 C3 110", output), 0) << output;
    const auto noteAt = Clock::now();
    // The editor paints in its window while the instrument plays.
    bool painted = false;
    for (int tries = 0; tries < 200 && !painted; ++tries)
    {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;
        if (Quarvin::Tools::CaptureX11Window(window, 0, 0, width, height, pixels) && width >= 600 && height >= 600)
            painted = std::any_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p != pixels.front(); });
        if (!painted)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(painted) << "the editor's window shows the editor";
    std::this_thread::sleep_until(noteAt + std::chrono::milliseconds(1500));
    EXPECT_EQ(Console("note off 0 C3 0", output), 0) << output;

    ASSERT_TRUE(Quarvin::Tools::RequestX11WindowClose(window));
    std::string rest;
    while (std::fgets(line, sizeof(line), host) != nullptr)
        rest += line;
    const int status = ::pclose(host);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(rest.find("editor closed"), std::string::npos) << rest;

    const auto audio = ReadWav(wav);
    ASSERT_EQ(audio.getNumChannels(), 2);
    const double played = audio.getNumSamples() / 44100.0;
    EXPECT_LT(played, 100.0) << "the close ended the run, not its bound";
    EXPECT_GT(Rms(audio, 0, played), 0.005f) << "the console's note played while the editor was open";
    fs::remove_all(dir);
}

} // namespace StandaloneConsoleTestsLocal
