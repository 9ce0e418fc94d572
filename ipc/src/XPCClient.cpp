#include "XPCClient.h"

#include "CLog.h"

#include <chrono>

namespace Quarvin::IPC
{

XPCClient::XPCClient(const std::string& clientName, const std::string& serverName, NotificationHandler handler,
                     unsigned timeoutMs, bool /*privileged*/, bool connectNow)
    : IMessageClient(clientName, serverName),
      mTimeoutMs(timeoutMs),
      mNotificationHandler(std::move(handler))
{
    if (connectNow)
        Connect();
}

XPCClient::~XPCClient()
{
    std::lock_guard<std::mutex> lock(mLock);
    Disconnect();
}

std::pair<IPCErrorCode, bool> XPCClient::Connect()
{
    std::lock_guard<std::mutex> lock(mLock);
    return ConnectLocked();
}

std::pair<IPCErrorCode, bool> XPCClient::ConnectLocked()
{
    if (mConnected.load())
        return {NoError(), false};
    return {OpenConnection(), true};
}

IPCErrorCode XPCClient::Reconnect()
{
    std::lock_guard<std::mutex> lock(mLock);
    return OpenConnection();
}

IPCErrorCode XPCClient::OpenConnection()
{
    Disconnect();
    mReplySlot.reset();
    mReplyFuture = {};
    mConnected.store(true);
    // Events come on the connection's thread, which Disconnect waits for
    // before the client can go: none reaches a destroyed client.
    mConnection = std::make_unique<XPCConnection>(
        XPCServicePath(serverName), [this](std::optional<XPCConnection::Error> error, const XPCDictionary* event) {
            if (error)
            {
                if (*error == XPCConnection::Error::Invalid)
                    mConnected.store(false);
                return;
            }
            if (!event || !event->message || !mNotificationHandler)
                return;
            try
            {
                mNotificationHandler(*event->message);
            }
            catch (const std::exception& e)
            {
                CLog::Log("ipc", CLog::kError, "Notification handler of ", name, " failed: ", e.what());
            }
            catch (...)
            {
                CLog::Log("ipc", CLog::kError, "Notification handler of ", name, " failed");
            }
        });
    mConnection->Resume();
    // Whether the service exists shows later, when a request is answered.
    return NoError();
}

void XPCClient::Disconnect()
{
    if (!mConnection)
        return;
    mConnection->Cancel();
    // The cancelled connection answers the outstanding request.
    if (mReplyFuture.valid())
        mReplyFuture.get();
    mConnection.reset();
    mConnected.store(false);
}

XPCDictionary XPCClient::MakeMessage(const std::string& text) const
{
    XPCDictionary message;
    message.SetSource(name);
    message.message = text;
    return message;
}

IPCErrorCode XPCClient::SendMessage(const std::string& message, bool connect)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mReplyFuture.valid())
        return IPCErrorCode::kRequestPending;
    if (connect)
        ConnectLocked();
    // Never connected: there is nothing to send it on.
    if (!mConnection)
        return IPCErrorCode::kConnectionError;
    mConnection->Send(MakeMessage(message));
    return NoError();
}

IPCErrorCode XPCClient::SendRequest(const std::string& message, bool connect)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mReplyFuture.valid())
        return IPCErrorCode::kRequestPending;
    if (connect)
        ConnectLocked();
    if (!mConnection)
        return IPCErrorCode::kConnectionError;
    auto slot = std::make_shared<ReplySlot>();
    mReplySlot = slot;
    mReplyFuture = slot->promise.get_future();
    mReplyText.clear();
    mConnection->SendWithReply(MakeMessage(message),
                               [slot](std::optional<XPCConnection::Error> error, const XPCDictionary* reply) {
                                   IPCErrorCode result(IPCErrorCode::kFailure);
                                   if (error)
                                   {
                                       if (*error == XPCConnection::Error::Invalid ||
                                           *error == XPCConnection::Error::Interrupted)
                                           result = IPCErrorCode::kConnectionError;
                                   }
                                   else if (reply)
                                   {
                                       if (reply->message)
                                           slot->text = *reply->message;
                                       result = NoError();
                                   }
                                   slot->promise.set_value(result);
                               });
    return NoError();
}

IPCErrorCode XPCClient::WaitForReply(std::string& reply)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!mReplyFuture.valid())
        return IPCErrorCode::kNoRequestPending;
    if (mTimeoutMs != 0 &&
        mReplyFuture.wait_for(std::chrono::milliseconds(mTimeoutMs)) != std::future_status::ready)
    {
        // A reply that comes later must not answer the next request: the connection goes.
        mConnection->Cancel();
        mReplySlot.reset();
        return mReplyFuture.get();
    }
    IPCErrorCode result = mReplyFuture.get();
    mReplyText = mReplySlot ? mReplySlot->text : std::string();
    mReplySlot.reset();
    reply = mReplyText;
    return result;
}

} // namespace Quarvin::IPC
