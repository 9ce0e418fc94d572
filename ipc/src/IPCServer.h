#pragma once
// The facades that users of the message library create: they pick a
// transport by number and pass every operation on. Transport 0 is the
// service by name, transport 1 the Unix-domain socket; other numbers are
// refused at construction.

#include "IMessageClient.h"
#include "IMessageServer.h"

#include <memory>

namespace Quarvin::IPC
{

enum : int
{
    kTransportXPC = 0,
    kTransportSocket = 1,
};

class IPCServer final : public IMessageServer
{
public:
    // Throws std::invalid_argument for a transport other than 0 and 1.
    IPCServer(const std::string& serverName, int transport);
    ~IPCServer() override;

    void RunServer(const MessageHandler& handler) override { mTransport->RunServer(handler); }
    bool IsRunning() const override { return mTransport->IsRunning(); }
    void StopServer() override { mTransport->StopServer(); }
    void SendMessage(std::weak_ptr<Session> session, const std::string& message) override
    {
        mTransport->SendMessage(std::move(session), message);
    }
    void ReplyLater(std::weak_ptr<Session> session, const std::string& reply) override
    {
        mTransport->ReplyLater(std::move(session), reply);
    }
    bool HasPendingMessages() const override { return mTransport->HasPendingMessages(); }
    bool IsListening() const override { return mTransport->IsListening(); }
    uint32_t GetSessionCount() const override { return mTransport->GetSessionCount(); }
    void InjectMessage(const std::string& clientName, const std::string& message) override
    {
        mTransport->InjectMessage(clientName, message);
    }

private:
    std::unique_ptr<IMessageServer> mTransport;
};

class IPCClient final : public IMessageClient
{
public:
    // Throws std::invalid_argument for a transport other than 0 and 1.
    IPCClient(const std::string& clientName, const std::string& serverName, int transport,
              NotificationHandler handler, int timeoutMs, bool privileged, bool connectNow);
    ~IPCClient() override;

    // Changes the facade's name only: the transport keeps the name it was made with.
    void SetName(const std::string& newName) override { name = newName; }
    IPCErrorCode SendMessage(const std::string& message, bool connect) override;
    IPCErrorCode SendRequest(const std::string& message, bool connect) override;
    IPCErrorCode WaitForReply(std::string& reply) override { return mTransport->WaitForReply(reply); }
    std::pair<IPCErrorCode, bool> Connect() override { return mTransport->Connect(); }
    IPCErrorCode Reconnect() override { return mTransport->Reconnect(); }

private:
    std::unique_ptr<IMessageClient> mTransport;
};

} // namespace Quarvin::IPC
