#pragma once

// A virtual X server of the caller's own, on the first free display: tests
// that move the pointer and read the screen run side by side this way, each
// on a screen nobody else draws on.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Quarvin::Tools
{

class PrivateXServer
{
public:
    // The child calls only what is safe after a fork in a process with
    // threads, and it dies with the caller should the caller crash. The
    // screen is Xvfb's "WxHxD".
    explicit PrivateXServer(const std::string& screen = "1280x800x24")
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return;
        const std::string fd = std::to_string(pipeEnds[1]);
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
            ::close(pipeEnds[0]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        if (pid < 0)
        {
            ::close(pipeEnds[0]);
            return;
        }
        mPid = pid;
        // The server writes its display number once it accepts clients.
        std::string number;
        pollfd wait{pipeEnds[0], POLLIN, 0};
        while (number.size() < 8 && ::poll(&wait, 1, 20000) == 1)
        {
            char c = 0;
            if (::read(pipeEnds[0], &c, 1) != 1 || c == '\n')
                break;
            if (c < '0' || c > '9')
            {
                number.clear();
                break;
            }
            number += c;
        }
        ::close(pipeEnds[0]);
        if (!number.empty())
            mDisplay = ":" + number;
    }
    // Terminated rather than killed, so the server removes its lock and socket.
    ~PrivateXServer()
    {
        if (mPid <= 0)
            return;
        ::kill(mPid, SIGTERM);
        int status = 0;
        while (::waitpid(mPid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& Display() const { return mDisplay; } // empty when it did not start

private:
    pid_t mPid = 0;
    std::string mDisplay;
};

} // namespace Quarvin::Tools
