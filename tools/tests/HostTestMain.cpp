// The host tests' main: JUCE's GUI set up once, X errors of a virtual
// display logged instead of ending the process.
#include "EditorFixture.h"
#include "HeadlessHost.h"
#include "basictools/tests/PrivateXServer.h"
#include "X11Capture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <execinfo.h>
#include <unistd.h>
#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace
{

// Each test keeps its preferences, presets and databases in a data folder of
// its own, as a fresh machine would: nothing is left from another test, though
// ctest runs a group of them in one process.
class FreshDataFolder : public testing::EmptyTestEventListener
{
public:
    // Outside a test (a suite's set-up), the process's own folder.
    explicit FreshDataFolder(juce::File process) : mProcess(std::move(process)) {}

    // The standalone host's console socket lives in the runtime folder: a
    // private one per process keeps groups that ctest runs side by side from
    // meeting on one name. A test that sets its own gets this one back.
    static void UsePrivateRuntimeFolder(const juce::File& process)
    {
        const juce::File run = process.getChildFile("run");
        run.createDirectory();
        ::chmod(run.getFullPathName().toRawUTF8(), 0700);
        ::setenv("XDG_RUNTIME_DIR", run.getFullPathName().toRawUTF8(), 1);
    }

    void OnTestStart(const testing::TestInfo&) override
    {
        mFolder = juce::File::createTempFile("solvane-host-tests");
        mFolder.createDirectory();
        ::setenv("XDG_DATA_HOME", mFolder.getFullPathName().toRawUTF8(), 1);
        UsePrivateRuntimeFolder(mProcess);
        Quarvin::Tools::StoreTourAlreadyOffered();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        ::setenv("XDG_DATA_HOME", mProcess.getFullPathName().toRawUTF8(), 1);
        mFolder.deleteRecursively();
    }

private:
    juce::File mProcess;
    juce::File mFolder;
};

// A crash on a loaded machine is seldom seen again by hand: its stack goes
// to the test's output before the process dies as it would have.
void PrintStackAndDie(int)
{
    constexpr char kHeader[] = "\n*** The test process crashed; its stack:\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kHeader, sizeof kHeader - 1);
    void* frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), STDERR_FILENO);
}

void PrintStackOnCrash()
{
    void* warmUp[1];
    ::backtrace(warmUp, 1); // loads the unwinder now, not inside the handler
    struct sigaction action{};
    action.sa_handler = PrintStackAndDie;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    PrintStackOnCrash();
    // Tests that move the pointer and read the screen get a display of their
    // own when asked, so ctest can run their groups side by side.
    std::unique_ptr<Quarvin::Tools::PrivateXServer> screen;
    if (const char* own = std::getenv("SOLVANE_TEST_OWN_DISPLAY"); own != nullptr && std::string(own) == "1")
    {
        // A test of the editor at 200 % asks for a screen it fits on.
        const char* size = std::getenv("SOLVANE_TEST_SCREEN");
        screen = size != nullptr && *size != '\0' ? std::make_unique<Quarvin::Tools::PrivateXServer>(size)
                                                   : std::make_unique<Quarvin::Tools::PrivateXServer>();
        if (screen->Display().empty())
        {
            std::cerr << "No X server of this process's own could start (Xvfb)\n";
            return 1;
        }
        ::setenv("DISPLAY", screen->Display().c_str(), 1);
    }
    // The editor tests read back what OpenGL draws, on a software rasterizer too.
    ::setenv("SOLVANE_FORCE_OPENGL", "1", 0);
    const juce::File data = juce::File::createTempFile("solvane-host-tests");
    data.createDirectory();
    ::setenv("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    FreshDataFolder::UsePrivateRuntimeFolder(data);
    Quarvin::Tools::StoreTourAlreadyOffered();
    testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolder(data));
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        Quarvin::Tools::InstallLenientX11ErrorHandler();
        result = RUN_ALL_TESTS();
    }
    data.deleteRecursively();
    return result;
}
