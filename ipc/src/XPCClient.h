#pragma once
// The client side of the service-by-name transport. The connection runs its
// events and reply handlers on its own thread; the notification handler is
// called there. Operations take turns: one caller at a time.

#include "IMessageClient.h"
#include "XPCLayer.h"

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>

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

    std::pair<IPCErrorCode, bool> ConnectLocked();
    IPCErrorCode OpenConnection();
    void Disconnect();
    XPCDictionary MakeMessage(const std::string& text) const;

    std::unique_ptr<XPCConnection> mConnection;
    std::atomic<bool> mConnected{false};
    std::future<IPCErrorCode> mReplyFuture;
    std::shared_ptr<ReplySlot> mReplySlot;
    std::string mReplyText;
    const unsigned mTimeoutMs;
    NotificationHandler mNotificationHandler;
    std::mutex mLock;
};

} // namespace Quarvin::IPC
