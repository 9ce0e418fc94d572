#pragma once
// The server side of the service-by-name transport: one serial queue, run by
// the worker thread that RunServer starts, takes every event of the listener
// and of the sessions, the handler calls, notifications and injected messages
// in turn, so handler calls never overlap.

#include "IMessageServer.h"
#include "XPCLayer.h"

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quarvin::IPC
{

class XPCSession final : public IMessageServer::Session, public std::enable_shared_from_this<XPCSession>
{
public:
    XPCSession(int64_t id, std::string serverName, std::unique_ptr<XPCChannel> connection,
               IMessageServer::MessageHandler handler);
    ~XPCSession() override;

    // Only while the handler call of a request runs, once.
    bool Reply(const std::string& text) override;
    bool IsValid() const override { return true; }
    std::string GetClientName() const override;
    int64_t GetId() const override { return mId; }

    // The server's queue only.
    void HandleEvents();
    bool Notify(const std::string& text);
    void Cancel();
    // A channel that closed itself (its peer gone or reading nothing) ends the session too.
    bool IsClosed() const { return mClosed.load() || mConnection->IsClosed(); }
    int Socket() const { return mConnection->Socket(); }
    bool WantsWrite() const { return mConnection->WantsWrite(); }
    void Flush();

private:
    void HandleMessage(const XPCDictionary& message);
    // With mLock held.
    bool SendLocked(const XPCDictionary& dictionary);

    const int64_t mId;
    const std::string mServerName;
    std::string mClientName;
    IMessageServer::MessageHandler mHandler;
    std::unique_ptr<XPCChannel> mConnection;
    std::optional<XPCDictionary> mPendingReply;
    std::atomic<bool> mClosed{false};
    // The client name and the pending reply, read from other threads.
    mutable std::mutex mLock;
};

class XPCServer final : public IMessageServer
{
public:
    explicit XPCServer(std::string serverName);
    ~XPCServer() override;

    void RunServer(const MessageHandler& handler) override;
    bool IsRunning() const override;
    void StopServer() override;
    void SendMessage(std::weak_ptr<Session> session, const std::string& message) override;
    // A request is answered only inside its handler call on this transport:
    // one left unanswered stays so, and this sends nothing.
    void ReplyLater(std::weak_ptr<Session> session, const std::string& reply) override;
    bool HasPendingMessages() const override { return mPendingNotifications.load() != 0; }
    bool IsListening() const override { return true; }
    uint32_t GetSessionCount() const override;
    void InjectMessage(const std::string& clientName, const std::string& message) override;

private:
    void Work();
    // The run itself; returns or throws when it ends.
    void Serve(XPCSerialQueue& queue);
    bool OpenListener();
    void CloseListener();
    void AcceptPeer();
    void Purge();
    std::shared_ptr<XPCSerialQueue> Queue() const;

    MessageHandler mHandler;
    std::vector<std::shared_ptr<XPCSession>> mSessions;
    mutable std::mutex mMutex;
    std::shared_ptr<XPCSerialQueue> mQueue;
    mutable std::mutex mQueueLock;
    std::atomic<bool> mStopRequested{false};
    std::future<void> mWorker;
    // mWorker is valid: what IsRunning reads from other threads.
    std::atomic<bool> mHasWorker{false};
    std::atomic<uint32_t> mPendingNotifications{0};
    std::atomic<bool> mStarted{false};
    int64_t mNextSessionNumber = 0;

    // The worker only.
    int mListener = -1;
    int mLockFile = -1;
    std::string mPath;
    std::string mLockPath;
};

} // namespace Quarvin::IPC
