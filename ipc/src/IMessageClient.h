#pragma once
// A client of a named server: one-way messages, or one request at a time
// whose reply is collected with WaitForReply.

#include "IPCErrorCode.h"

#include <functional>
#include <string>
#include <utility>

namespace Quarvin::IPC
{

class IMessageClient
{
public:
    using NotificationHandler = std::function<void(const std::string&)>;

    IMessageClient(std::string clientName, std::string server)
        : name(std::move(clientName)), serverName(std::move(server))
    {
    }
    virtual ~IMessageClient() = default;
    IMessageClient(const IMessageClient&) = delete;
    IMessageClient& operator=(const IMessageClient&) = delete;

    virtual void SetName(const std::string& newName) { name = newName; }
    virtual IPCErrorCode SendMessage(const std::string& message, bool connect) = 0;
    virtual IPCErrorCode SendRequest(const std::string& message, bool connect) = 0;
    virtual IPCErrorCode WaitForReply(std::string& reply) = 0;
    // The flag is true when this call opened a new connection.
    virtual std::pair<IPCErrorCode, bool> Connect() = 0;
    virtual IPCErrorCode Reconnect() = 0;

    std::string name;
    std::string serverName;
};

} // namespace Quarvin::IPC
