#pragma once
// The server side of the local-socket transport: one listener thread serves
// every peer through non-blocking sockets; an advisory lock on a companion
// lock file lets one server at a time hold a name.

#include "IMessageServer.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quarvin::IPC
{

// What one server holds for its peers: a peer past a limit is dropped so
// that a misbehaving client cannot starve the listener or the process.
struct SocketServerLimits
{
    uint32_t mMaxSessions = 16;
    // A connected peer that sends nothing.
    std::chrono::milliseconds mIdleTimeout{std::chrono::minutes(5)};
    // A frame begun and not finished, or a reply the peer does not read.
    std::chrono::milliseconds mFrameTimeout{std::chrono::seconds(5)};
    // A request whose reply comes later (a long import): its session stays
    // this long at most, so one never answered does not hold a place.
    std::chrono::milliseconds mReplyTimeout{std::chrono::hours(1)};
    // Accepting stops for this long when the process runs out of descriptors.
    std::chrono::milliseconds mAcceptBackoff{200};
};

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

    using Clock = std::chrono::steady_clock;

    // Accepts one pending connection; a failed accept (its errno in AcceptError) or a peer of another user
    // leaves it Closed.
    SocketSession(int64_t id, std::string serverName, IMessageServer::MessageHandler handler, int listeningSocket);
    ~SocketSession() override;

    bool Reply(const std::string& text) override;
    bool IsValid() const override { return true; }
    std::string GetClientName() const override { return mClientName; }
    int64_t GetId() const override { return mId; }

    // Listener thread only.
    int GetSocket() const { return mSocket; }
    State GetState() const { return mState; }
    int AcceptError() const { return mAcceptError; }
    // True when the peer has been quiet, or stuck in the middle of a frame, for longer than allowed.
    bool HasTimedOut(Clock::time_point now, const SocketServerLimits& limits) const;
    void ReadStep();
    void SendFrame(const char* key, const std::string& text, bool blocking);
    void ContinueSend(bool blocking);
    void Close();

private:
    void HandlePayload();
    void ReleaseBuffers();

    const int64_t mId;
    int mSocket = -1;
    int mAcceptError = 0;
    Clock::time_point mLastActivity = Clock::now();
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
    void ReplyLater(std::weak_ptr<Session> session, const std::string& reply) override;
    bool HasPendingMessages() const override;
    bool IsListening() const override { return mListening.load(); }
    uint32_t GetSessionCount() const override;
    // Call before RunServer.
    void SetLimits(const SocketServerLimits& limits) { mLimits = limits; }
    void InjectMessage(const std::string& clientName, const std::string& message) override;

private:
    void Listen();
    void ListenerPass();
    bool OpenEndpoint();
    void CloseEndpoint();
    void ProcessOutgoing(bool blocking);
    void ProcessInjected();
    void AcceptPeer();
    void CloseTimedOutSessions();

    struct Outgoing
    {
        std::weak_ptr<Session> mSession;
        std::string mText;
        bool mReply = false;
    };

    int mListeningSocket = -1;
    int mLockFile = -1;
    std::string mSocketPath;
    bool mOpenFailureLogged = false;
    SocketServerLimits mLimits;
    SocketSession::Clock::time_point mAcceptPausedUntil{};
    bool mSaturationLogged = false;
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
