#include "TestHost.h"

#include "IPCServer.h"
#include "StandaloneHostLink.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

void RoundTrip(benchmark::State& state, const std::string& server, const std::string& line)
{
    Quarvin::IPC::IPCClient client("bench", server, Quarvin::IPC::kTransportSocket, {}, 5000, false, false);
    std::string reply;
    for (auto _ : state)
    {
        if (client.SendRequest(line, true) || client.WaitForReply(reply))
        {
            state.SkipWithError("no reply");
            return;
        }
        benchmark::DoNotOptimize(reply);
    }
}

// A server that answers at once, on its own listener thread.
void TransportRoundTrip(benchmark::State& state)
{
    Quarvin::IPC::IPCServer server("bench.echo", Quarvin::IPC::kTransportSocket);
    server.RunServer([](std::shared_ptr<Quarvin::IPC::IMessageServer::Session> session, const std::string& text,
                        bool reply) {
        if (reply)
            session->Reply(text);
    });
    RoundTrip(state, "bench.echo", "get master_volume");
}

// The plug-in's console: the listener hands the command to the message thread and waits for it.
void ConsoleGetRoundTrip(benchmark::State& state)
{
    TestHost::Instance instance;
    Quarvin::IStandaloneHostListener* listener = nullptr;
    if (!instance.Ok() ||
        instance.Component()->queryInterface(Quarvin::IStandaloneHostListener_iid,
                                             reinterpret_cast<void**>(&listener)) != Steinberg::kResultOk)
    {
        state.SkipWithError("no standalone link");
        return;
    }
    // A name of its own: another running instance may serve the default one.
    const std::string name = "bench.console." + std::to_string(::getpid());
    listener->onStandaloneHostEvent(Quarvin::kStandaloneEventStartConsole, name.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RoundTrip(state, name, "get master_volume");
    listener->release();
}

} // namespace

BENCHMARK(TransportRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(ConsoleGetRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
