#pragma once
// The client side of the service-by-name transport. The connection runs its
// events and reply handlers on its own thread; the notification handler is
// called there and may call the client's operations. Operations take turns;
// none holds the others up while it waits for a reply or for a connection to end.
//
// From the notification handler: Reconnect (or a send that connects) drops
// the connection whose handler runs once the handler returns; WaitForReply
// cannot wait there, as only that thread could bring the reply, and returns
// kConnectionError at once, dropping the request. Destroying the client from
// its own notification handler is not supported; it does not crash, but
// nothing of the client may be used after, in that handler or elsewhere.

#include "IMessageClient.h"
#include "XPCLayer.h"

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quarvin::IPC
{

class XPCClient final : public IMessageClient
{
public:
    // timeoutMs bounds WaitForReply (0: no limit). privileged has no
    // meaning here: every service of the user is reached the same way.
    XPCClient(const std::string& clientName, const std::string& serverName, NotificationHandler handler,
              unsigned timeoutMs, bool privileged, bool connectNow);
    ~XPCClient() override;

    IPCErrorCode SendMessage(const std::string& message, bool connect) override;
    IPCErrorCode SendRequest(const std::string& message, bool connect) override;
    IPCErrorCode WaitForReply(std::string& reply) override;
    std::pair<IPCErrorCode, bool> Connect() override;
    IPCErrorCode Reconnect() override;

private:
    struct ReplySlot
    {
        std::promise<IPCErrorCode> promise;
        std::string text;
    };

    std::pair<IPCErrorCode, bool> ConnectLocked(std::unique_lock<std::mutex>& lock);
    IPCErrorCode OpenConnection(std::unique_lock<std::mutex>& lock);
    // Lets the lock go while the connection ends.
    void Disconnect(std::unique_lock<std::mutex>& lock);
    // Destroys the connections dropped from their own handlers, unless the
    // caller runs in one of them; lets the lock go meanwhile.
    void ReapRetired(std::unique_lock<std::mutex>& lock);
    XPCDictionary MakeMessage(const std::string& text) const;

    std::unique_ptr<XPCConnection> mConnection;
    // Dropped from their own handlers: their threads end by themselves.
    std::vector<std::unique_ptr<XPCConnection>> mRetired;
    std::atomic<bool> mConnected{false};
    // Which connection is current: the end of an older one clears nothing.
    std::atomic<uint64_t> mGeneration{0};
    // Valid while a request is outstanding; waiters take copies.
    std::shared_future<IPCErrorCode> mReplyFuture;
    std::shared_ptr<ReplySlot> mReplySlot;
    std::string mReplyText;
    const unsigned mTimeoutMs;
    NotificationHandler mNotificationHandler;
    bool mEnding = false;
    std::mutex mLock;
};

} // namespace Quarvin::IPC
