/*
 * Serves one named service from a single worker thread. The worker takes a lock file, listens on
 * the service's socket, and turns each admitted peer into a session whose messages it passes to
 * the handler. Other threads queue notifications and injected messages for the worker instead of
 * running them themselves. mMutex guards the session list, mQueueLock the pointer to the queue,
 * and each session has its own lock for its name and pending reply. A run ends by a stop or by
 * itself, and both take the same path through closing, draining the queue and cancelling the
 * sessions.
 */
#include "XPCServer.h"

#include "SocketEndpoint.h"

#include "CLog.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Quarvin::IPC
{

namespace
{
// Used three times: as the longest poll, as the time between purges and as the pause when
// descriptors run out. A stop is therefore seen within about 50 ms even if no wake arrives.
constexpr auto kPurgeInterval = std::chrono::milliseconds(50);

// Keeps an exception of the handler from ending the worker's run. The handler must not be empty;
// callers test that first.
void CallServiceHandler(const IMessageServer::MessageHandler& handler, std::shared_ptr<IMessageServer::Session> session,
                 const std::string& text, bool replyWanted, const std::string& serverName)
{
    try
    {
        handler(std::move(session), text, replyWanted);
    }
    catch (const std::exception& e)
    {
        CLog::Log("ipc", CLog::kError, "Message handler of ", serverName, " failed: ", e.what());
    }
    catch (...)
    {
        CLog::Log("ipc", CLog::kError, "Message handler of ", serverName, " failed");
    }
}

// Beside the socket, under a name no service has: every service name starts
// with the service prefix, never with a dot.
std::string XPCServiceLockPath(const std::string& socketPath)
{
    // "/run/x/com.quarvin.a" gives "/run/x/.com.quarvin.a.lock".
    const size_t slash = socketPath.rfind('/');
    return socketPath.substr(0, slash + 1) + "." + socketPath.substr(slash + 1) + ".lock";
}

// The open file is still the one the path names.
bool IsLockFileAtPath(int descriptor, const std::string& path)
{
    // A server that stops deletes its lock file. Another may have opened that file just before and
    // then get the lock on a file no path leads to, while a third creates and locks a new one.
    // Comparing device and inode makes the second give up.
    struct stat opened{};
    struct stat named{};
    return ::fstat(descriptor, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
} // namespace

// ---- XPCSession

XPCSession::XPCSession(int64_t id, std::string serverName, std::unique_ptr<XPCChannel> connection,
                       IMessageServer::MessageHandler handler)
    : mId(id), mServerName(std::move(serverName)), mHandler(std::move(handler)), mConnection(std::move(connection))
{
}

XPCSession::~XPCSession()
{
    Cancel();
}

// Empty until the first accepted message has named the peer.
std::string XPCSession::GetClientName() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mClientName;
}

// Takes mLock, so it must not be called with the lock held; code that holds it closes the session
// by hand. A second call changes nothing. The session object stays in the server's list until the
// next purge.
void XPCSession::Cancel()
{
    std::lock_guard<std::mutex> lock(mLock);
    mClosed.store(true);
    mPendingReply.reset();
    mConnection->Close();
}

void XPCSession::Flush()
{
    if (!mClosed.load() && !mConnection->Flush())
        Cancel();
}

// Leaves a pending reply alone, so a handler may notify its client and still answer the request.
bool XPCSession::Notify(const std::string& text)
{
    XPCDictionary notification;
    notification.SetSource(mServerName);
    notification.message = text;
    std::lock_guard<std::mutex> lock(mLock);
    return !mClosed.load() && SendLocked(notification);
}

// The caller holds mLock. A failed send need not end the session: a text that is too long is
// refused while the channel stays open, so the channel's state decides.
bool XPCSession::SendLocked(const XPCDictionary& dictionary)
{
    if (mConnection->Send(dictionary))
        return true;
    if (mConnection->IsClosed())
    {
        mClosed.store(true);
        mPendingReply.reset();
    }
    return false;
}

// Runs on the worker without mLock, which HandleMessage takes for itself. A message may close the
// session, by being refused or through the handler; the rest of the batch is then skipped.
void XPCSession::HandleEvents()
{
    if (mClosed.load())
        return;
    std::vector<XPCDictionary> arrived;
    const auto result = mConnection->Read(arrived);
    for (const auto& message : arrived)
    {
        if (mClosed.load())
            break;
        HandleMessage(message);
    }
    if (result == XPCChannel::ReadResult::Malformed)
        CLog::Log("ipc", CLog::kWarning, "Closed a session of ", mServerName, ": not a message dictionary");
    // Comes after the loop, so messages sent just before the peer closed are still handled.
    if (result != XPCChannel::ReadResult::Open)
        Cancel();
}

// The lock is held to check the message and set up the reply, then released for the handler, which
// may call Reply or Notify and would otherwise block on it. A peer that first speaks as "a" and
// then as "b" is cut off, and the handler does not see the second message.
void XPCSession::HandleMessage(const XPCDictionary& message)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        // A peer speaks under the one name it gave first; replies come from the server only.
        const bool accepted = message.source && message.message && message.kind != XPCDictionary::Kind::Reply &&
                              (mClientName.empty() || mClientName == *message.source);
        if (!accepted)
        {
            mClosed.store(true);
            mConnection->Close();
            return;
        }
        mClientName = *message.source;
        // Empty for a plain message, which makes Reply return false during its handler call.
        mPendingReply = CreateReply(message);
    }
    const bool replyWanted = message.kind == XPCDictionary::Kind::Request;
    if (mHandler)
        CallServiceHandler(mHandler, shared_from_this(), *message.message, replyWanted, mServerName);
    // Not answered during the handler call: the request stays unanswered.
    std::lock_guard<std::mutex> lock(mLock);
    mPendingReply.reset();
}

// Works just during the handler call for a request. The pending reply is used up before the send,
// so a second call returns false, also when the first text was too long to go out.
bool XPCSession::Reply(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!mPendingReply || mClosed.load())
        return false;
    XPCDictionary reply = std::move(*mPendingReply);
    mPendingReply.reset();
    reply.SetSource(mServerName);
    reply.message = text;
    return SendLocked(reply);
}

// ---- XPCServer

XPCServer::XPCServer(std::string serverName) : IMessageServer(std::move(serverName)) {}

// Waits for the worker, which uses the members of this object until it ends.
XPCServer::~XPCServer()
{
    StopServer();
}

// Hands out a shared pointer, so the queue stays alive for a caller while StopServer resets the
// member.
std::shared_ptr<XPCSerialQueue> XPCServer::Queue() const
{
    std::lock_guard<std::mutex> lock(mQueueLock);
    return mQueue;
}

// Returns once the worker has started or has failed to, so the caller asks IsRunning which it was.
// While a run is active the call does nothing and the new handler is not taken. The state of the
// last run is reset before the worker starts, as the worker reads it without further waiting.
void XPCServer::RunServer(const MessageHandler& handler)
{
    // A run that ended by itself is waited for before the next.
    if (mStopRequested.load())
        StopServer();
    if (IsRunning())
        return;
    mStarted.store(false);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSessions.clear();
    }
    mStopRequested.store(false);
    mHandler = handler;
    mNextSessionNumber = 0;
    mWorker = std::async(std::launch::async, [this] { Work(); });
    mHasWorker.store(true);
    // The future is watched as well, so a worker that has already finished cannot leave this
    // waiting.
    while (!mStarted.load() && mWorker.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    {
    }
}

bool XPCServer::IsRunning() const
{
    // A run that ended by itself sets the stop flag too, so this turns false although its future
    // has not been collected.
    return mHasWorker.load() && !mStopRequested.load();
}

// Must not be called on the worker, for instance from the message handler: it waits for that very
// thread. The flag is set before the wake, so the loop finds it when poll returns. Calling it with
// no run is harmless, as the future is then not valid.
void XPCServer::StopServer()
{
    mStopRequested.store(true);
    if (auto queue = Queue())
        queue->Wake();
    if (mWorker.valid())
    {
        try
        {
            mWorker.get();
        }
        catch (...)
        {
        }
    }
    // The queue is let go after the worker has ended, so messages sent during the stop are either
    // still run or refused by the closed queue.
    mHasWorker.store(false);
    {
        std::lock_guard<std::mutex> lock(mQueueLock);
        mQueue.reset();
    }
    mStarted.store(false);
}

void XPCServer::SendMessage(std::weak_ptr<Session> session, const std::string& message)
{
    auto queue = Queue();
    if (!queue)
        return;
    // Counted before the block is queued, as the worker could otherwise run it and count down
    // first. A refused block is taken back below.
    ++mPendingNotifications;
    const bool queued = queue->Async([this, session = std::move(session), message] {
        std::lock_guard<std::mutex> lock(mMutex);
        // The session may have gone since the call, and a session of another type, such as the
        // dummy of an injected message, does not pass the cast. In both cases nothing is sent.
        auto target = std::dynamic_pointer_cast<XPCSession>(session.lock());
        if (target && !target->IsClosed())
            target->Notify(message);
        --mPendingNotifications;
    });
    if (!queued)
        --mPendingNotifications;
}

// Does nothing: HandleMessage drops the pending reply when the handler returns, so there is no
// request left to answer later.
void XPCServer::ReplyLater(std::weak_ptr<Session>, const std::string&) {}

uint32_t XPCServer::GetSessionCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    uint32_t count = 0;
    // Closed sessions stay in the list until the next purge and are not counted.
    for (const auto& session : mSessions)
        if (!session->IsClosed())
            ++count;
    return count;
}

// The handler runs on the worker, in turn with real messages, and is told that no reply is wanted.
// Without a run there is no queue and the message is dropped.
void XPCServer::InjectMessage(const std::string& clientName, const std::string& message)
{
    auto queue = Queue();
    if (!queue)
        return;
    queue->Async([this, clientName, message] {
        if (mHandler)
            CallServiceHandler(mHandler, std::make_shared<DummySession>(clientName), message, false, name);
    });
}

// The lock comes before anything is done to the socket file, since only its holder may remove or
// replace that file. On failure nothing stays open.
bool XPCServer::OpenListener()
{
    const auto path = XPCServicePath(name);
    if (!path)
    {
        CLog::Log("ipc", CLog::kError, "No service endpoint for the server ", name);
        return false;
    }
    mPath = *path;
    mLockPath = XPCServiceLockPath(*path);
    mLockFile = ::open(mLockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The attempt does not wait for the lock. Once taken, it lasts until the descriptor is closed.
    if (mLockFile < 0 || ::flock(mLockFile, LOCK_EX | LOCK_NB) != 0 || !IsLockFileAtPath(mLockFile, mLockPath))
    {
        // Another server holds the service: its socket file is left alone.
        if (mLockFile >= 0)
            ::close(mLockFile);
        // With -1 here, the CloseListener call at the end of the run leaves both files to the
        // server that holds them.
        mLockFile = -1;
        CLog::Log("ipc", CLog::kError, "The service ", XPCServiceName(name), " is held by another server");
        return false;
    }
    // A socket file found now is left from an earlier run, as the lock is ours; bind would fail
    // while it exists.
    mListener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::unlink(mPath.c_str());
    sockaddr_un address{};
    const socklen_t length = MakeSocketAddress(mPath, address);
    // The mode is set before listen, so no peer can connect while the file still has its default
    // permissions.
    if (mListener < 0 || ::bind(mListener, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::chmod(mPath.c_str(), 0600) != 0 || ::listen(mListener, SOMAXCONN) != 0)
    {
        // Logged before the cleanup, whose calls could change errno.
        CLog::Log("ipc", CLog::kError, "Cannot listen on ", mPath, ": ", std::strerror(errno));
        CloseListener();
        return false;
    }
    return true;
}

// Files are removed just while the lock is held, so a server that never got it deletes nothing.
// After a failed open this runs twice, and the second time finds both descriptors at -1.
void XPCServer::CloseListener()
{
    if (mListener >= 0)
        ::close(mListener);
    mListener = -1;
    if (mLockFile >= 0)
    {
        ::unlink(mPath.c_str());
        // Removed while still locked: a server that opened it meanwhile sees it gone.
        ::unlink(mLockPath.c_str());
        ::close(mLockFile);
        mLockFile = -1;
    }
}

// Takes one peer per pass; others stay pending and make the next poll return at once.
void XPCServer::AcceptPeer()
{
    const int socket = ::accept4(mListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket < 0)
    {
        const int error = errno;
        // Out of descriptors the peer stays pending: wait a pass rather than spin on it.
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
            std::this_thread::sleep_for(kPurgeInterval);
        return;
    }
    // A peer whose user cannot be found out is refused like one that is not allowed.
    const auto peer = GetPeerUid(socket);
    if (!peer || !IsPeerAllowed(*peer, ::geteuid()))
    {
        CLog::Log("ipc", CLog::kWarning, "Refused a peer of another user on ", XPCServiceName(name));
        ::close(socket);
        return;
    }
    // The list is also read by GetSessionCount on other threads. The new session is first polled
    // in the next pass.
    std::lock_guard<std::mutex> lock(mMutex);
    const int64_t number = mNextSessionNumber++;
    mSessions.push_back(
        std::make_shared<XPCSession>(number, name, std::make_unique<XPCChannel>(socket), mHandler));
}

void XPCServer::Purge()
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::erase_if(mSessions, [](const std::shared_ptr<XPCSession>& session) { return session->IsClosed(); });
}

// The order at the end matters: the stop becomes visible, the service is given up, the queue is
// closed and drained, and the sessions are cancelled last, so that queued notifications still find
// them open.
void XPCServer::Work()
{
    std::shared_ptr<XPCSerialQueue> queue;
    try
    {
        queue = std::make_shared<XPCSerialQueue>("IPCServer_dispatch_queue");
        {
            // Published before the start is reported, so a caller back from RunServer can send at
            // once.
            std::lock_guard<std::mutex> lock(mQueueLock);
            mQueue = queue;
        }
        Serve(*queue);
    }
    catch (const std::exception& e)
    {
        CLog::Log("ipc", CLog::kError, "The service ", XPCServiceName(name), " failed: ", e.what());
    }
    catch (...)
    {
        CLog::Log("ipc", CLog::kError, "The service ", XPCServiceName(name), " failed");
    }
    // However the run ended, it ends for every caller: IsRunning turns false
    // before a RunServer still waiting for the start returns.
    mStopRequested.store(true);
    mStarted.store(true);
    CloseListener();
    // What was queued before the stop still runs, in order: notifications
    // reach their peers and injected messages the handler.
    if (queue)
    {
        queue->Close();
        queue->RunPending();
    }
    // Moved out so that the sessions are cancelled without holding mMutex. Someone who still holds
    // a session finds it closed.
    std::vector<std::shared_ptr<XPCSession>> ending;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ending.swap(mSessions);
    }
    for (const auto& session : ending)
        session->Cancel();
}

// Each pass builds the poll list anew: the wake pipe at 0, the listener at 1, then the sessions,
// so polled[i] belongs to fds[i + 2] and the third session to fds[4].
void XPCServer::Serve(XPCSerialQueue& queue)
{
    if (!OpenListener())
        return;
    mStarted.store(true);
    auto lastPurge = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<XPCSession>> polled;
    std::vector<pollfd> fds;
    while (!mStopRequested.load())
    {
        polled.clear();
        fds.clear();
        fds.push_back({queue.WakeFd(), POLLIN, 0});
        fds.push_back({mListener, POLLIN, 0});
        {
            std::lock_guard<std::mutex> lock(mMutex);
            for (const auto& session : mSessions)
            {
                if (session->IsClosed())
                    continue;
                polled.push_back(session);
                // If another thread closes the session in between, Socket gives -1, which poll
                // ignores.
                fds.push_back({session->Socket(), static_cast<short>(POLLIN | (session->WantsWrite() ? POLLOUT : 0)), 0});
            }
        }
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(kPurgeInterval.count()));
        // Run also when poll timed out, which serves a queue without a wake pipe. A block may
        // close a session polled above; Flush and HandleEvents test for that.
        queue.RunPending();
        if (ready > 0)
        {
            if ((fds[1].revents & POLLIN) != 0)
                AcceptPeer();
            // The listener has failed: the run ends by itself, as when it could not be opened.
            if ((fds[1].revents & (POLLERR | POLLNVAL)) != 0)
            {
                CLog::Log("ipc", CLog::kError, "The service ", XPCServiceName(name), " stopped listening");
                return;
            }
            for (size_t i = 0; i < polled.size(); ++i)
            {
                const short events = fds[i + 2].revents;
                // Hang-up and error go to HandleEvents as well, because reading is what finds the
                // end and cancels the session.
                if ((events & POLLOUT) != 0)
                    polled[i]->Flush();
                if ((events & (POLLIN | POLLHUP | POLLERR)) != 0)
                    polled[i]->HandleEvents();
            }
        }
        // Sessions are dropped here, on the worker, never while their events are handled.
        polled.clear();
        if (std::chrono::steady_clock::now() - lastPurge >= kPurgeInterval)
        {
            Purge();
            lastPurge = std::chrono::steady_clock::now();
        }
    }
}

} // namespace Quarvin::IPC
