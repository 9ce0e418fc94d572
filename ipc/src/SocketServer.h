#pragma once
// The server side of the local-socket transport: one listener thread serves
// every peer through non-blocking sockets; an advisory lock on a companion
// lock file lets one server at a time hold a name.

#include "IMessageServer.h"

#include <atomic>
#include <deque>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quarvin::IPC
{

class SocketSession final : public IMessageServer::Session, public std::enable_shared_from_this<SocketSession>
{
public:
    enum class State : int
    {
        Idle = 0,
        ReadingBody = 1,
        ReadingLength = 2,
        Writing = 3,
        Closed = 4,
    };

    // Accepts one pending connection; a failed accept or a peer of another user leaves it Closed.
    SocketSession(int64_t id, std::string serverName, IMessageServer::MessageHandler handler, int listeningSocket);
    ~SocketSession() override;

    bool Reply(const std::string& text) override;
    bool IsValid() const override { return true; }
    std::string GetClientName() const override { return mClientName; }
    int64_t GetId() const override { return mId; }

    // Listener thread only.
    int GetSocket() const { return mSocket; }
    State GetState() const { return mState; }
    void ReadStep();
    void SendFrame(const char* key, const std::string& text, bool blocking);
    void ContinueSend(bool blocking);
    void Close();

private:
    void HandlePayload();

    const int64_t mId;
    int mSocket = -1;
    State mState = State::Closed;
    const std::string mServerName;
    std::string mClientName;
    IMessageServer::MessageHandler mHandler;
    bool mReplyWanted = false;
    uint32_t mByteCounter = 0;
    std::string mReceiveBuffer;
    std::string mOutgoingFrame;
    unsigned char mLengthWord[4] = {};
};

class SocketServer final : public IMessageServer
{
public:
    explicit SocketServer(std::string serverName);
    ~SocketServer() override;

    void RunServer(const MessageHandler& handler) override;
    bool IsRunning() const override;
    void StopServer() override;
    void SendMessage(std::weak_ptr<Session> session, const std::string& message) override;
    bool HasPendingMessages() const override;
    bool IsListening() const override { return mListening.load(); }
    uint32_t GetSessionCount() const override;
    void InjectMessage(const std::string& clientName, const std::string& message) override;

private:
    void Listen();
    void ListenerPass();
    bool OpenEndpoint();
    void CloseEndpoint();
    void ProcessOutgoing(bool blocking);
    void ProcessInjected();
    void AcceptPeer();

    struct Outgoing
    {
        std::weak_ptr<Session> mSession;
        std::string mText;
    };

    int mListeningSocket = -1;
    int mLockFile = -1;
    std::string mSocketPath;
    bool mOpenFailureLogged = false;
    std::atomic<bool> mListening{false};
    MessageHandler mHandler;
    std::vector<std::shared_ptr<SocketSession>> mSessions;
    mutable std::mutex mSessionsLock;
    std::list<Outgoing> mOutgoing;
    mutable std::mutex mOutgoingLock;
    std::deque<std::pair<std::string, std::string>> mInjected;
    std::mutex mInjectedLock;
    int64_t mSessionCounter = 0;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mStarted{false};
    std::future<void> mListener;
};

} // namespace Quarvin::IPC
