/*
 * Chooses the concrete transport behind each facade, which owns it from then on. The server facade
 * stops its transport when destroyed. The client facade does any connecting itself before it
 * sends, so the transport is then asked to send without connecting.
 */
#include "IPCServer.h"

#include "SocketClient.h"
#include "SocketServer.h"
#include "XPCClient.h"
#include "XPCServer.h"

#include <algorithm>
#include <stdexcept>

namespace Quarvin::IPC
{

namespace
{
void RequireKnownTransport(int transport)
{
    if (transport != kTransportXPC && transport != kTransportSocket)
        throw std::invalid_argument("unknown IPC transport " + std::to_string(transport));
}
} // namespace

IPCServer::IPCServer(const std::string& serverName, int transport) : IMessageServer(serverName)
{
    // Has to come first: the else branch below would take any other number, such as 2, for the
    // socket transport.
    RequireKnownTransport(transport);
    if (transport == kTransportXPC)
        mTransport = std::make_unique<XPCServer>(serverName);
    else
        mTransport = std::make_unique<SocketServer>(serverName);
}

IPCServer::~IPCServer()
{
    mTransport->StopServer();
}

IPCClient::IPCClient(const std::string& clientName, const std::string& serverName, int transport,
                     NotificationHandler handler, int timeoutMs, bool privileged, bool connectNow)
    : IMessageClient(clientName, serverName)
{
    RequireKnownTransport(transport);
    // A negative time-out means none, as 0 does.
    if (transport == kTransportXPC)
        mTransport = std::make_unique<XPCClient>(clientName, serverName, std::move(handler),
                                                 static_cast<unsigned>(std::max(timeoutMs, 0)), privileged, false);
    else
        mTransport = std::make_unique<SocketClient>(clientName, serverName, std::move(handler), timeoutMs, false);
    // The socket transport was made with connecting switched off. The result of this attempt is
    // dropped, so a failed connection does not fail construction and a later call can try again.
    if (connectNow)
        Connect();
}

IPCClient::~IPCClient() = default;

IPCErrorCode IPCClient::SendMessage(const std::string& message, bool connect)
{
    // A failed connection returns here, before anything is sent.
    if (connect)
        if (auto [code, opened] = Connect(); code)
            return code;
    return mTransport->SendMessage(message, false);
}

IPCErrorCode IPCClient::SendRequest(const std::string& message, bool connect)
{
    if (connect)
        if (auto [code, opened] = Connect(); code)
            return code;
    return mTransport->SendRequest(message, false);
}

} // namespace Quarvin::IPC
