#include "IPCServer.h"

#include "SocketClient.h"
#include "SocketServer.h"

#include <stdexcept>

namespace Quarvin::IPC
{

namespace
{
void RequireSocketTransport(int transport)
{
    if (transport == kTransportXPC)
        throw std::invalid_argument("IPC transport 0 (XPC) is not available on this system; use transport 1");
    if (transport != kTransportSocket)
        throw std::invalid_argument("unknown IPC transport " + std::to_string(transport));
}
} // namespace

IPCServer::IPCServer(const std::string& serverName, int transport) : IMessageServer(serverName)
{
    RequireSocketTransport(transport);
    mTransport = std::make_unique<SocketServer>(serverName);
}

IPCServer::~IPCServer()
{
    mTransport->StopServer();
}

IPCClient::IPCClient(const std::string& clientName, const std::string& serverName, int transport,
                     NotificationHandler handler, int timeoutMs, bool /*privileged*/, bool connectNow)
    : IMessageClient(clientName, serverName)
{
    RequireSocketTransport(transport);
    mTransport = std::make_unique<SocketClient>(clientName, serverName, std::move(handler), timeoutMs, false);
    if (connectNow)
        Connect();
}

IPCClient::~IPCClient() = default;

IPCErrorCode IPCClient::SendMessage(const std::string& message, bool connect)
{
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
