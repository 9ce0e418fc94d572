#pragma once
// A server known by a name: it hands every incoming message to one handler
// with the session of the peer that sent it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Quarvin::IPC
{

class IMessageServer
{
public:
    class Session
    {
    public:
        virtual ~Session() = default;
        // Sends the reply to the request being handled; false when there is nothing to answer.
        virtual bool Reply(const std::string& text) = 0;
        virtual bool IsValid() const = 0;
        virtual std::string GetClientName() const = 0;
        virtual int64_t GetId() const = 0;
    };

    // Stands for the sender of an injected message: nothing can be sent to it.
    class DummySession : public Session
    {
    public:
        explicit DummySession(std::string clientName) : mClientName(std::move(clientName)) {}
        bool Reply(const std::string&) override { return false; }
        bool IsValid() const override { return false; }
        std::string GetClientName() const override { return mClientName; }
        int64_t GetId() const override { return -1; }

    private:
        std::string mClientName;
    };

    using MessageHandler = std::function<void(std::shared_ptr<Session>, const std::string&, bool)>;

    explicit IMessageServer(std::string serverName) : name(std::move(serverName)) {}
    virtual ~IMessageServer() = default;
    IMessageServer(const IMessageServer&) = delete;
    IMessageServer& operator=(const IMessageServer&) = delete;

    virtual void RunServer(const MessageHandler& handler) = 0;
    virtual bool IsRunning() const = 0;
    virtual void StopServer() = 0;
    // Queues a notification to one session; dropped when the session is gone.
    virtual void SendMessage(std::weak_ptr<Session> session, const std::string& message) = 0;
    // Answers, from any thread, the request a handler returned from without
    // replying; dropped when the session is gone or wants no reply.
    virtual void ReplyLater(std::weak_ptr<Session> session, const std::string& reply) = 0;
    virtual bool HasPendingMessages() const = 0;
    virtual bool IsListening() const = 0;
    virtual uint32_t GetSessionCount() const = 0;
    // Hands a message to the handler as if a peer named clientName had sent it.
    virtual void InjectMessage(const std::string& clientName, const std::string& message) = 0;

    const std::string name;
};

} // namespace Quarvin::IPC
