// solvane-console: sends one command line to a running plug-in's console and
// prints the reply.
//   solvane-console [--server name] [--timeout ms] [--complete k] [--no-reply] word...
// Words are quoted for the console as needed, so shell quoting carries over:
//   solvane-console set master_volume -6
//   solvane-console get "Master Limiter"
// Exit status: 0 for a reply, 1 for an "Error: " reply, 2 when the console cannot be reached.

#include "IPCServer.h"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

namespace
{
int Usage()
{
    std::cerr << "usage: solvane-console [--server name] [--timeout ms] [--complete k] [--no-reply] word...\n";
    return 2;
}

// The word as the console's tokenizer reads it back.
std::string Quote(const std::string& word)
{
    if (!word.empty() && word.find_first_of(" \"\\\n") == std::string::npos)
        return word;
    std::string quoted = "\"";
    for (char c : word)
    {
        if (c == '"' || c == '\\')
            quoted += '\\';
        if (c == '\n')
        {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

const char* Describe(int code)
{
    switch (code)
    {
    case Quarvin::IPC::IPCErrorCode::kConnectionError:
        return "no connection (is the standalone host running?)";
    case Quarvin::IPC::IPCErrorCode::kTimeout:
        return "no reply within the time-out";
    case Quarvin::IPC::IPCErrorCode::kMalformedMessage:
        return "malformed reply";
    default:
        return "request failed";
    }
}
} // namespace

int main(int argc, char* argv[])
{
    std::string server = "Solvane X3.control";
    int timeoutMs = 5000;
    bool replyWanted = true;
    std::string complete;
    std::string line;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--server" && i + 1 < argc)
            server = argv[++i];
        else if (arg == "--timeout" && i + 1 < argc)
        {
            const std::string text = argv[++i];
            int value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc() || end != text.data() + text.size() || value < 0)
            {
                std::cerr << "--timeout takes a number of milliseconds, not \"" << text << "\"\n";
                return 2;
            }
            timeoutMs = value;
        }
        else if (arg == "--complete" && i + 1 < argc)
            complete = argv[++i];
        else if (arg == "--no-reply")
            replyWanted = false;
        else
            line += (line.empty() ? "" : " ") + Quote(arg);
    }
    if (timeoutMs <= 0 || (line.empty() && complete.empty()))
        return Usage();
    if (!complete.empty())
        line += (line.empty() ? "" : " ") + std::string("--complete ") + Quote(complete);

    Quarvin::IPC::IPCClient client("solvane-console." + std::to_string(::getpid()), server,
                                   Quarvin::IPC::kTransportSocket, {}, timeoutMs, false, false);
    Quarvin::IPC::IPCErrorCode result = replyWanted ? client.SendRequest(line, true) : client.SendMessage(line, true);
    std::string reply;
    if (!result && replyWanted)
        result = client.WaitForReply(reply);
    if (result)
    {
        std::cerr << "solvane-console: " << server << ": " << Describe(result.code) << "\n";
        return 2;
    }
    if (!reply.empty())
        std::cout << reply << (reply.back() == '\n' ? "" : "\n");
    return reply.rfind("Error: ", 0) == 0 ? 1 : 0;
}
