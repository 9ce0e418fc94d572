// Test main of the interface library: JUCE's GUI layer for the whole run, and
// X error handlers: a harmless error is ignored, a lost display ends the run
// at once instead of hanging in exit().
#include "basictools/tests/PrivateXServer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <execinfo.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

// Sanitizers report fatal signals themselves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SOLVANE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SOLVANE_TEST_SANITIZED 1
#endif
#endif

namespace
{
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A run that ends abruptly (an exception leaving a thread, a fatal signal)
// says in which test and where, since the runner shows only the exit.
void ReportWhere(const char* what)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "\n*** %s in %s.%s\n", what, test != nullptr ? test->test_suite_name() : "(no test)",
                 test != nullptr ? test->name() : "");
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::fflush(stderr);
}

[[noreturn]] void OnTerminate()
{
    std::string what = "terminate";
    if (const std::exception_ptr error = std::current_exception())
    {
        try
        {
            std::rethrow_exception(error);
        }
        catch (const std::exception& e)
        {
            what += std::string(" after an exception: ") + e.what();
        }
        catch (...)
        {
            what += " after an unknown exception";
        }
    }
    ReportWhere(what.c_str());
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

// A lost display ends the run at once: Xlib would call exit(), whose static
// destructors wait for threads that wait for the display.
int OnXIOError(Display*)
{
    ReportWhere("X connection lost");
    std::_Exit(1);
}

#ifndef SOLVANE_TEST_SANITIZED
void OnFatalSignal(int signal)
{
    ReportWhere(signal == SIGABRT ? "SIGABRT" : signal == SIGSEGV ? "SIGSEGV" : "fatal signal");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif
}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::set_terminate(OnTerminate);
#ifndef SOLVANE_TEST_SANITIZED
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE})
        std::signal(signal, OnFatalSignal);
#endif
    // A test that moves the keys or the pointer between windows gets a
    // display of its own when asked: on the display ctest's other groups
    // share, their windows take the focus at any moment.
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
    // The tests read back what OpenGL draws, on a software rasterizer too.
    ::setenv("SOLVANE_FORCE_OPENGL", "1", 0);
    juce::ScopedJuceInitialiser_GUI juce;
    // JUCE sets its handlers when it first reaches the display: ours go after.
    juce::Desktop::getInstance().getDisplays();
    XSetErrorHandler(IgnoreXError);
    XSetIOErrorHandler(OnXIOError);
    return RUN_ALL_TESTS();
}
