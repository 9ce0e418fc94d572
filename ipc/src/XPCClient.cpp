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
    std::unique_lock<std::mutex> lock(mLock);
    // A notification handler running meanwhile cannot open a new connection.
    mEnding = true;
    while (mConnection)
        Disconnect(lock);
    auto retired = std::move(mRetired);
    mRetired.clear();
    lock.unlock();
    // Destroyed from a notification handler: that connection cannot wait for itself.
    for (auto& connection : retired)
        if (connection->IsOwnThread())
            XPCConnection::Abandon(std::move(connection));
    retired.clear();
}

std::pair<IPCErrorCode, bool> XPCClient::Connect()
{
    std::unique_lock<std::mutex> lock(mLock);
    ReapRetired(lock);
    return ConnectLocked(lock);
}

std::pair<IPCErrorCode, bool> XPCClient::ConnectLocked(std::unique_lock<std::mutex>& lock)
{
    if (mConnected.load())
        return {NoError(), false};
    return {OpenConnection(lock), true};
}

IPCErrorCode XPCClient::Reconnect()
{
    std::unique_lock<std::mutex> lock(mLock);
    ReapRetired(lock);
    return OpenConnection(lock);
}

IPCErrorCode XPCClient::OpenConnection(std::unique_lock<std::mutex>& lock)
{
    // Another caller may have connected while the old connection ended.
    while (mConnection)
        Disconnect(lock);
    if (mEnding)
        return IPCErrorCode::kConnectionError;
    mReplySlot.reset();
    mReplyFuture = {};
    const uint64_t generation = ++mGeneration;
    mConnected.store(true);
    // Events come on the connection's thread, which Disconnect or the
    // destructor waits for before the client can go: none reaches a destroyed client.
    mConnection = std::make_unique<XPCConnection>(
        XPCServicePath(serverName),
        [this, generation, server = serverName](std::optional<XPCConnection::Error> error,
                                               const XPCDictionary* event) {
            if (error)
            {
                if (*error == XPCConnection::Error::Invalid && generation == mGeneration.load())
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
                CLog::Log("ipc", CLog::kError, "Notification handler of a client of ", server, " failed: ", e.what());
            }
            catch (...)
            {
                CLog::Log("ipc", CLog::kError, "Notification handler of a client of ", server, " failed");
            }
        });
    mConnection->Resume();
    // Whether the service exists shows later, when a request is answered.
    return NoError();
}

void XPCClient::Disconnect(std::unique_lock<std::mutex>& lock)
{
    if (!mConnection)
        return;
    std::unique_ptr<XPCConnection> ending = std::move(mConnection);
    std::shared_future<IPCErrorCode> outstanding = mReplyFuture;
    ending->Cancel();
    if (ending->IsOwnThread())
    {
        // From the connection's own handler: its thread cannot wait for
        // itself. It ends once the handler returns and answers what is outstanding.
        mRetired.push_back(std::move(ending));
        mConnected.store(false);
        return;
    }
    lock.unlock();
    // The cancelled connection answers the outstanding request; its thread
    // may be in the notification handler, which may call us.
    if (outstanding.valid())
        outstanding.wait();
    ending.reset();
    lock.lock();
    mConnected.store(mConnection != nullptr && mConnected.load());
}

void XPCClient::ReapRetired(std::unique_lock<std::mutex>& lock)
{
    if (mRetired.empty() || (mConnection && mConnection->IsOwnThread()))
        return;
    for (const auto& retired : mRetired)
        if (retired->IsOwnThread())
            return;
    auto ending = std::move(mRetired);
    mRetired.clear();
    // Their handlers may be calling us.
    lock.unlock();
    ending.clear();
    lock.lock();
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
    std::unique_lock<std::mutex> lock(mLock);
    ReapRetired(lock);
    if (mReplyFuture.valid())
        return IPCErrorCode::kRequestPending;
    if (connect)
        ConnectLocked(lock);
    // Never connected: there is nothing to send it on.
    if (!mConnection)
        return IPCErrorCode::kConnectionError;
    mConnection->Send(MakeMessage(message));
    return NoError();
}

IPCErrorCode XPCClient::SendRequest(const std::string& message, bool connect)
{
    std::unique_lock<std::mutex> lock(mLock);
    ReapRetired(lock);
    if (mReplyFuture.valid())
        return IPCErrorCode::kRequestPending;
    if (connect)
        ConnectLocked(lock);
    // Connecting let the lock go for a moment: another caller's request may be out now.
    if (mReplyFuture.valid())
        return IPCErrorCode::kRequestPending;
    if (!mConnection)
        return IPCErrorCode::kConnectionError;
    auto slot = std::make_shared<ReplySlot>();
    mReplySlot = slot;
    mReplyFuture = slot->promise.get_future().share();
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
    std::unique_lock<std::mutex> lock(mLock);
    if (!mReplyFuture.valid())
        return IPCErrorCode::kNoRequestPending;
    std::shared_future<IPCErrorCode> outstanding = mReplyFuture;
    std::shared_ptr<ReplySlot> slot = mReplySlot;
    // Only this thread could bring the reply: waiting here would never end.
    // A reply that comes later answers the dropped request only.
    if (mConnection && mConnection->IsOwnThread() &&
        outstanding.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    {
        mReplyFuture = {};
        mReplySlot.reset();
        return IPCErrorCode::kConnectionError;
    }
    lock.unlock();
    bool timedOut = false;
    if (mTimeoutMs != 0 && outstanding.wait_for(std::chrono::milliseconds(mTimeoutMs)) != std::future_status::ready)
    {
        timedOut = true;
        // A reply that comes later must not answer the next request: the connection goes.
        lock.lock();
        if (mConnection && mReplySlot == slot)
            mConnection->Cancel();
        lock.unlock();
    }
    IPCErrorCode result = outstanding.get();
    lock.lock();
    // Already collected by another waiter, or dropped by a new connection or
    // by the handler's own wait: this waiter still takes the reply it was given.
    if (mReplySlot != slot)
    {
        if (!timedOut && result.code == IPCErrorCode::kNoError)
            reply = slot->text;
        return result;
    }
    mReplyFuture = {};
    mReplySlot.reset();
    if (timedOut)
        return result;
    mReplyText = slot->text;
    reply = mReplyText;
    return result;
}

} // namespace Quarvin::IPC
