#pragma once
// The client side of the local-socket transport. One reader thread does all
// socket work: it sends what callers hand over, waits for a request's reply
// within the time-out and passes the server's notifications on.

#include "IMessageClient.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Quarvin::IPC
{

class SocketClient final : public IMessageClient
{
public:
    SocketClient(const std::string& clientName, const std::string& serverName, NotificationHandler handler,
                 int timeoutMs, bool connectNow);
    ~SocketClient() override;

    IPCErrorCode SendMessage(const std::string& message, bool connect) override;
    IPCErrorCode SendRequest(const std::string& message, bool connect) override;
    IPCErrorCode WaitForReply(std::string& reply) override;
    std::pair<IPCErrorCode, bool> Connect() override;
    IPCErrorCode Reconnect() override;

private:
    IPCErrorCode HandOver(const std::string& message, bool replyWanted, bool connect);
    IPCErrorCode CollectOutcome();
    void SetOutcome(const IPCErrorCode& outcome);

    // Reader thread.
    void ReadLoop();
    IPCErrorCode ServeRequest();
    void DrainIncoming();
    void IdleWait();
    // kNoError with hasFrame false: nothing to read.
    IPCErrorCode ReadFrame(bool& hasFrame, bool& isNotification, std::string& text);
    IPCErrorCode WriteFrame(const std::string& source, const std::string& message, char replyDigit);
    IPCErrorCode ReceiveExactly(char* out, size_t count, std::chrono::steady_clock::time_point deadline,
                                bool mayBeEmpty, bool& gotNothing);
    bool WaitReady(bool forWriting, bool withWakePipe);

    IPCErrorCode OpenConnection();
    void CloseSocket();
    void Wake();

    std::atomic<int> mSocket{-1};
    int mWakePipe[2] = {-1, -1};
    const std::chrono::milliseconds mTimeout;
    NotificationHandler mNotificationHandler;
    std::string mPendingSource;
    std::string mPendingMessage;
    bool mPendingReplyWanted = false;
    std::atomic<bool> mRequestPending{false};
    std::string mReplyText;
    std::atomic<bool> mStop{false};

    // The outcome of the request in progress; held from the hand-over until collected.
    std::mutex mOutcomeLock;
    std::condition_variable mOutcomeReady;
    std::optional<IPCErrorCode> mOutcome;
    std::atomic<bool> mOutcomeHeld{false};

    std::mutex mRequestLock;
    std::mutex mSocketLock;
    std::atomic<bool> mClosing{false};
    std::thread mReader;
};

} // namespace Quarvin::IPC
