/*
 * Serves local-socket clients from one listener thread, which opens the endpoint, accepts peers,
 * reads frames, runs the message handler and sends what is queued. RunServer starts that thread,
 * ListenerPass repeats on it, and StopServer waits for its end. SendMessage, ReplyLater and
 * InjectMessage only fill queues under their own locks; a later pass takes the entries up. A
 * session moves from Idle through ReadingLength and ReadingBody back to Idle, with Writing while a
 * frame goes out. A Closed session keeps its slot in mSessions until a new peer takes it over.
 */
#include "SocketServer.h"

#include "IPCConstants.h"
#include "SocketEndpoint.h"
#include "SocketFrame.h"

#include "CLog.h"

#include <cerrno>
#include <cstring>
#include <chrono>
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
constexpr int kPassMilliseconds = 50;
// A peer that never reads must not hold a stopping server for ever.
constexpr auto kBlockingSendLimit = std::chrono::seconds(1);


// The open file is still the one a path names.
bool IsFileAtPath(int descriptor, const std::string& path)
{
    // Device and inode number together identify a file, so a lock file removed and created anew
    // under the same name does not match the one still open.
    struct stat opened{};
    struct stat named{};
    return ::fstat(descriptor, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

// ---- SocketSession

SocketSession::SocketSession(int64_t id, std::string serverName, IMessageServer::MessageHandler handler,
                             int listeningSocket)
    : mId(id), mServerName(std::move(serverName)), mHandler(std::move(handler))
{
    // On Linux an accepted socket does not inherit the listening socket's flags, so both are asked
    // for again. Without SOCK_NONBLOCK a silent peer would stall the only listener thread in read.
    mSocket = ::accept4(listeningSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (mSocket < 0)
    {
        mAcceptError = errno;
        return;
    }
    const auto peer = GetPeerUid(mSocket);
    if (!peer || !IsPeerAllowed(*peer, ::geteuid()))
    {
        CLog::Log("ipc", CLog::kWarning, "Refused a peer of another user on ", mServerName);
        ::close(mSocket);
        mSocket = -1;
        return;
    }
    // Until here the state is Closed, which is how AcceptPeer sees that there is no peer to keep.
    mState = State::Idle;
}

SocketSession::~SocketSession()
{
    Close();
}

void SocketSession::Close()
{
    // Close may run more than once, for example after a failed read and again in the destructor.
    // Setting the socket to -1 keeps the second run from closing a descriptor number that has been
    // reused.
    if (mSocket >= 0)
        ::close(mSocket);
    mSocket = -1;
    mState = State::Closed;
    ReleaseBuffers();
}

void SocketSession::ReleaseBuffers()
{
    // clear() keeps the capacity: a closed or idle session would hold up to a whole frame.
    std::string().swap(mReceiveBuffer);
    std::string().swap(mOutgoingFrame);
}

bool SocketSession::HasTimedOut(Clock::time_point now, const SocketServerLimits& limits) const
{
    if (mState == State::Closed)
        return false;
    // mLastActivity is set when a frame starts or ends, not for each piece of it, so a peer that
    // trickles bytes cannot stretch the limit: with 5 seconds allowed, a frame begun at 0 s is
    // late after 5 s, however recent its last byte.
    const auto quiet = now - mLastActivity;
    // A request whose handler answers later (a long import) keeps its
    // session open while that takes: its peer is waiting, not quiet.
    if (mState == State::Idle && mReplyWanted)
        return quiet > limits.mReplyTimeout;
    return mState == State::Idle ? quiet > limits.mIdleTimeout : quiet > limits.mFrameTimeout;
}

bool SocketSession::Reply(const std::string& text)
{
    if (!mReplyWanted || mState == State::Closed)
        return false;
    // Cleared before sending, so a request gets one reply at most and a second call returns false.
    // True means that sending was started, not that the peer has the text.
    mReplyWanted = false;
    SendFrame(kTextKey, text, false);
    return true;
}

void SocketSession::SendFrame(const char* key, const std::string& text, bool blocking)
{
    mOutgoingFrame = BuildFrame(mServerName, 0, key, text);
    // While writing, mByteCounter holds the bytes still to send; in ReadStep it holds those still
    // to read.
    mByteCounter = static_cast<uint32_t>(mOutgoingFrame.size());
    mState = State::Writing;
    mLastActivity = Clock::now();
    ContinueSend(blocking);
}

void SocketSession::ContinueSend(bool blocking)
{
    const auto start = std::chrono::steady_clock::now();
    while (mByteCounter > 0 && mSocket >= 0)
    {
        // With 40 bytes of a 100-byte frame left, sending goes on at offset 60.
        const size_t offset = mOutgoingFrame.size() - mByteCounter;
        const ssize_t sent =
            ::send(mSocket, mOutgoingFrame.data() + offset, mByteCounter, MSG_DONTWAIT | NoSignalFlag());
        if (sent > 0)
        {
            mByteCounter -= static_cast<uint32_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && WouldBlock(errno))
        {
            // The state stays Writing, so ListenerPass polls for POLLOUT and calls again when
            // there is room.
            if (!blocking)
                return;
            if (std::chrono::steady_clock::now() - start > kBlockingSendLimit)
            {
                Close();
                return;
            }
            SleepMs(5);
            continue;
        }
        Close();
        return;
    }
    if (mSocket < 0)
        return;
    std::string().swap(mOutgoingFrame);
    mState = State::Idle;
    mLastActivity = Clock::now();
}

// Goes as far as the bytes at hand allow and keeps its place in mState, mByteCounter and the two
// receive buffers, so a frame may arrive in pieces over several passes.
void SocketSession::ReadStep()
{
    for (;;)
    {
        if (mState == State::Idle)
        {
            mState = State::ReadingLength;
            mByteCounter = 4;
            mReceiveBuffer.clear();
        }
        if (mState == State::ReadingLength)
        {
            while (mByteCounter > 0)
            {
                // After one byte of the word mByteCounter is 3, and the next read continues at
                // mLengthWord + 1.
                const ssize_t got = ::read(mSocket, mLengthWord + (4 - mByteCounter), mByteCounter);
                if (got > 0)
                {
                    // The frame's time starts with its first byte.
                    if (mByteCounter == 4)
                        mLastActivity = Clock::now();
                    mByteCounter -= static_cast<uint32_t>(got);
                    continue;
                }
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0 && WouldBlock(errno))
                {
                    // No byte of a new frame has come: the session is merely quiet, and the idle
                    // or reply limit applies instead of the short frame limit.
                    if (mByteCounter == 4)
                        mState = State::Idle;
                    return;
                }
                Close();
                return;
            }
            // From here the counter is the body length, checked before any of the body is stored.
            // Exactly 1048576 still passes; 0 skips the read loop, and HandlePayload closes the
            // session over the empty payload.
            mByteCounter = ReadLengthWord(mLengthWord);
            if (mByteCounter > kMaxPayloadBytes)
            {
                CLog::Log("ipc", CLog::kWarning, "Closed a session of ", mServerName, ": frame of ", mByteCounter,
                          " bytes");
                Close();
                return;
            }
            mState = State::ReadingBody;
        }
        if (mState != State::ReadingBody)
            return;
        char chunk[1024];
        while (mByteCounter > 0)
        {
            // Never asks for more than the rest of this frame, so the next length word stays in
            // the socket. The buffer grows with what arrives, not with the length the peer
            // announced.
            const ssize_t got = ::read(mSocket, chunk, std::min<size_t>(sizeof(chunk), mByteCounter));
            if (got > 0)
            {
                mReceiveBuffer.append(chunk, static_cast<size_t>(got));
                mByteCounter -= static_cast<uint32_t>(got);
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && WouldBlock(errno))
                return;
            Close();
            return;
        }
        HandlePayload();
        std::string().swap(mReceiveBuffer);
        mLastActivity = Clock::now();
        // The handler has replied or the session was closed. Further frames wait in the socket for
        // the next poll.
        if (mState != State::ReadingBody)
            return;
        // Frames already buffered are handled in the same pass.
        mState = State::Idle;
    }
}

void SocketSession::HandlePayload()
{
    const auto frame = ParseFrame(mReceiveBuffer);
    if (!frame)
    {
        Close();
        return;
    }
    mClientName = frame->mSender;
    mReplyWanted = frame->mReplyWanted;
    if (mHandler)
    {
        // A copy of its own: a reply that fails to send closes the session and frees
        // mReceiveBuffer while the handler still uses the text.
        const std::string text = ReadMessageText(mReceiveBuffer, frame->mTextPos);
        try
        {
            // Runs on the listener thread with mSessionsLock held by ListenerPass, so other peers
            // wait until it returns. For a slow answer the handler can keep the session and use
            // ReplyLater.
            mHandler(shared_from_this(), text, frame->mReplyWanted);
        }
        catch (const std::exception& e)
        {
            CLog::Log("ipc", CLog::kError, "Message handler of ", mServerName, " failed: ", e.what());
        }
        catch (...)
        {
            CLog::Log("ipc", CLog::kError, "Message handler of ", mServerName, " failed");
        }
    }
}

// ---- SocketServer

SocketServer::SocketServer(std::string serverName) : IMessageServer(std::move(serverName))
{
    mSessions.reserve(5);
}

SocketServer::~SocketServer()
{
    StopServer();
}

void SocketServer::RunServer(const MessageHandler& handler)
{
    if (IsRunning())
        return;
    mStarted.store(false);
    {
        std::lock_guard<std::mutex> lock(mSessionsLock);
        mSessions.clear();
    }
    mSessionCounter = 0;
    mStop.store(false);
    mHandler = handler;
    mListener = std::async(std::launch::async, [this] { Listen(); });
    // Waits until the first attempt to open the endpoint is over, whether or not it worked;
    // IsListening tells which. The second condition ends the wait if the thread has already
    // finished.
    while (!mStarted.load() && mListener.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    {
    }
}

bool SocketServer::IsRunning() const
{
    // The future is invalid before the first start and again once StopServer has collected it.
    return mListener.valid() && !mStop.load();
}

void SocketServer::StopServer()
{
    mStop.store(true);
    if (mListener.valid())
    {
        try
        {
            // Waits for the thread and rethrows what ended it, which must not leave the
            // destructor. It also empties the future, so a second stop has nothing to wait for and
            // RunServer can start again.
            mListener.get();
        }
        catch (...)
        {
        }
    }
    mStarted.store(false);
}

void SocketServer::SendMessage(std::weak_ptr<Session> session, const std::string& message)
{
    if (!IsRunning() || session.expired())
        return;
    std::lock_guard<std::mutex> lock(mOutgoingLock);
    mOutgoing.push_back({std::move(session), message});
}

void SocketServer::ReplyLater(std::weak_ptr<Session> session, const std::string& reply)
{
    if (!IsRunning() || session.expired())
        return;
    std::lock_guard<std::mutex> lock(mOutgoingLock);
    // The mark sends the text through Reply, which drops it when the session no longer wants a
    // reply.
    mOutgoing.push_back({std::move(session), reply, true});
}

bool SocketServer::HasPendingMessages() const
{
    std::lock_guard<std::mutex> lock(mOutgoingLock);
    // An entry leaves the queue when its frame is started, so an empty queue does not mean that
    // every byte is out.
    return !mOutgoing.empty();
}

uint32_t SocketServer::GetSessionCount() const
{
    std::lock_guard<std::mutex> lock(mSessionsLock);
    uint32_t count = 0;
    for (const auto& session : mSessions)
        if (session && session->GetState() != SocketSession::State::Closed)
            ++count;
    return count;
}

void SocketServer::InjectMessage(const std::string& clientName, const std::string& message)
{
    if (!IsRunning())
        return;
    std::lock_guard<std::mutex> lock(mInjectedLock);
    mInjected.emplace_back(clientName, message);
}

bool SocketServer::OpenEndpoint()
{
    const auto path = SocketPathForName(name);
    if (!path)
    {
        // ListenerPass tries again on each pass; the flag limits the log to one line until an open
        // succeeds.
        if (!mOpenFailureLogged)
            CLog::Log("ipc", CLog::kError, "No private socket folder for the server ", name);
        mOpenFailureLogged = true;
        return false;
    }
    mSocketPath = *path;
    mListeningSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (mListeningSocket < 0)
        return false;
    const std::string lockPath = mSocketPath + ".lock";
    mLockFile = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The last check covers a handover: if server A removes its lock file after B opened it, B can
    // lock a file that no longer has a name while C creates and locks a new one. B gives up here
    // and a later pass tries again.
    if (mLockFile < 0 || ::flock(mLockFile, LOCK_EX | LOCK_NB) != 0 || !IsFileAtPath(mLockFile, lockPath))
    {
        // Another server holds the name (or has just removed the lock file we opened): leave its socket
        // file alone.
        if (mLockFile >= 0)
            ::close(mLockFile);
        // Must come before CloseEndpoint, which removes the socket and lock files whenever
        // mLockFile is set.
        mLockFile = -1;
        CloseEndpoint();
        return false;
    }
    ::unlink(mSocketPath.c_str());
    // bind fails on an existing path, so a socket file left by a killed server has to be gone by
    // now. It is removed only under the lock, which a running server would still hold.
    sockaddr_un address{};
    const socklen_t length = MakeSocketAddress(mSocketPath, address);
    // The mode is set before listen, so no peer can connect while the file still has its default
    // permissions.
    if (::bind(mListeningSocket, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::chmod(mSocketPath.c_str(), 0600) != 0 || ::listen(mListeningSocket, 3) != 0)
    {
        if (!mOpenFailureLogged)
            CLog::Log("ipc", CLog::kError, "Cannot listen on ", mSocketPath, ": ", std::strerror(errno));
        mOpenFailureLogged = true;
        CloseEndpoint();
        return false;
    }
    mOpenFailureLogged = false;
    mListening.store(true);
    return true;
}

void SocketServer::CloseEndpoint()
{
    if (mListeningSocket >= 0)
        ::close(mListeningSocket);
    mListeningSocket = -1;
    mListening.store(false);
    if (mLockFile >= 0)
    {
        ::unlink(mSocketPath.c_str());
        // Removed while still locked: a server that opened it meanwhile sees it gone and opens it anew.
        ::unlink((mSocketPath + ".lock").c_str());
        ::close(mLockFile);
        mLockFile = -1;
    }
}

void SocketServer::Listen()
{
    // A destructor does the cleanup so that it also runs when an exception ends the loop.
    struct Ending
    {
        SocketServer& server;
        ~Ending()
        {
            // Comes first because ProcessOutgoing sends only to sessions still in mSessions. The
            // endpoint goes last, so the name stays taken until the sessions are dropped.
            server.ProcessOutgoing(true);
            {
                std::lock_guard<std::mutex> lock(server.mSessionsLock);
                server.mSessions.clear();
            }
            server.CloseEndpoint();
        }
    } ending{*this};
    OpenEndpoint();
    mStarted.store(true);
    while (!mStop.load())
        ListenerPass();
}

void SocketServer::ListenerPass()
{
    if (mListeningSocket < 0 && !OpenEndpoint())
        SleepMs(kPassMilliseconds);
    // Both queues are served even without an endpoint, so injected messages reach the handler
    // while another server holds the name.
    ProcessOutgoing(false);
    ProcessInjected();
    if (mListeningSocket < 0)
    {
        SleepMs(kPassMilliseconds);
        return;
    }

    // poll, not select: a host may hold descriptors above FD_SETSIZE.
    CloseTimedOutSessions();
    std::vector<pollfd> fds;
    // Runs parallel to fds, with index 0 for the listening socket. The plain pointers last for the
    // pass: AcceptPeer replaces only Closed sessions, and those are left out here.
    std::vector<SocketSession*> owners;
    {
        std::lock_guard<std::mutex> lock(mSessionsLock);
        // Out of descriptors, the pending peer stays readable: polling it would spin.
        const bool accepting = SocketSession::Clock::now() >= mAcceptPausedUntil;
        fds.push_back({mListeningSocket, static_cast<short>(accepting ? POLLIN : 0), 0});
        owners.push_back(nullptr);
        for (const auto& session : mSessions)
        {
            if (!session || session->GetState() == SocketSession::State::Closed)
                continue;
            // A session that is writing is not polled for input, so its next request is read only
            // after the current frame is out.
            const short events = session->GetState() == SocketSession::State::Writing ? POLLOUT : POLLIN;
            fds.push_back({session->GetSocket(), events, 0});
            owners.push_back(session.get());
        }
    }
    // Nothing wakes the poll when a message is queued or a stop is asked for; the 50 ms timeout
    // bounds how long either goes unnoticed.
    const int ready = ::poll(fds.data(), fds.size(), kPassMilliseconds);
    if (ready <= 0)
        return;
    // One peer per pass is enough: poll reports the socket again while others are pending.
    if ((fds[0].revents & POLLIN) != 0)
        AcceptPeer();

    std::lock_guard<std::mutex> lock(mSessionsLock);
    for (size_t i = 1; i < fds.size(); ++i)
    {
        SocketSession* session = owners[i];
        if (session->GetState() == SocketSession::State::Closed || fds[i].revents == 0)
            continue;
        // A hangup also leads to ReadStep, which takes what the peer sent before leaving and
        // closes at the end of the stream. For a writing session the failing send closes it
        // instead.
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
            session->GetState() != SocketSession::State::Writing)
            session->ReadStep();
        else if ((fds[i].revents & (POLLOUT | POLLHUP | POLLERR)) != 0)
            session->ContinueSend(false);
    }
}

// Runs before the descriptors are collected, so a session closed here is not polled in the same
// pass.
void SocketServer::CloseTimedOutSessions()
{
    const auto now = SocketSession::Clock::now();
    std::lock_guard<std::mutex> lock(mSessionsLock);
    for (const auto& session : mSessions)
    {
        if (session && session->HasTimedOut(now, mLimits))
        {
            CLog::Log("ipc", CLog::kNotice, "Closed a quiet or unfinished session of ", name);
            session->Close();
        }
    }
}

void SocketServer::AcceptPeer()
{
    std::lock_guard<std::mutex> lock(mSessionsLock);
    auto session = std::make_shared<SocketSession>(++mSessionCounter, name, mHandler, mListeningSocket);
    if (session->GetState() == SocketSession::State::Closed)
    {
        // Stays 0 for a peer refused because of its user. Only a shortage of descriptors or memory
        // pauses accepting; after other errors the next poll simply tries again.
        const int error = session->AcceptError();
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
        {
            // Logs only the first of a run of failures. With a 200 ms backoff, a failure at 0 ms
            // pauses until 200; one at 210 is below 200 + 200 and stays silent, and moves the
            // pause to 410.
            if (SocketSession::Clock::now() >= mAcceptPausedUntil + mLimits.mAcceptBackoff)
                CLog::Log("ipc", CLog::kWarning, "Cannot accept on ", name, ": ", std::strerror(error));
            mAcceptPausedUntil = SocketSession::Clock::now() + mLimits.mAcceptBackoff;
        }
        return;
    }
    uint32_t open = 0;
    for (const auto& other : mSessions)
        if (other && other->GetState() != SocketSession::State::Closed)
            ++open;
    // The new session is not counted yet: with a limit of 16 the 17th peer is refused. It has been
    // accepted first, since a peer left pending would keep the listening socket readable.
    if (open >= mLimits.mMaxSessions)
    {
        if (!mSaturationLogged)
            CLog::Log("ipc", CLog::kWarning, "Refused a peer of ", name, ": ", open, " sessions are open");
        mSaturationLogged = true;
        session->Close();
        return;
    }
    mSaturationLogged = false;
    // A slot is added only when all present ones are open, so mSessions never outgrows
    // mMaxSessions.
    for (auto& slot : mSessions)
    {
        if (!slot || slot->GetState() == SocketSession::State::Closed)
        {
            slot = std::move(session);
            return;
        }
    }
    mSessions.push_back(std::move(session));
}

void SocketServer::ProcessInjected()
{
    std::deque<std::pair<std::string, std::string>> injected;
    {
        std::lock_guard<std::mutex> lock(mInjectedLock);
        // Taking the whole queue frees the lock before the handlers run, so a handler may call
        // InjectMessage itself; its message waits for the next pass.
        injected.swap(mInjected);
    }
    for (auto& [clientName, text] : injected)
    {
        if (!mHandler)
            continue;
        try
        {
            mHandler(std::make_shared<DummySession>(clientName), text, false);
        }
        catch (const std::exception& e)
        {
            CLog::Log("ipc", CLog::kError, "Message handler of ", name, " failed: ", e.what());
        }
        catch (...)
        {
            CLog::Log("ipc", CLog::kError, "Message handler of ", name, " failed");
        }
    }
}

void SocketServer::ProcessOutgoing(bool blocking)
{
    std::lock_guard<std::mutex> lock(mOutgoingLock);
    for (auto it = mOutgoing.begin(); it != mOutgoing.end();)
    {
        // The queue holds weak pointers and does not keep a session alive. The cast gives null for
        // a gone session and for one of another kind, such as that of an injected message; both
        // entries are dropped.
        auto session = std::dynamic_pointer_cast<SocketSession>(it->mSession.lock());
        if (!session || !session->IsValid())
        {
            it = mOutgoing.erase(it);
            continue;
        }
        // Guards against a session that belongs to another server or has lost its slot to a new
        // peer.
        bool found = false;
        {
            std::lock_guard<std::mutex> sessionsLock(mSessionsLock);
            for (const auto& candidate : mSessions)
                found = found || candidate == session;
        }
        if (!found || session->GetState() == SocketSession::State::Closed)
        {
            it = mOutgoing.erase(it);
            continue;
        }
        // A busy session's entry stays where it is while entries for others go on. Later entries
        // for the same session find it busy too, so its messages keep their order.
        if (session->GetState() != SocketSession::State::Idle)
        {
            ++it;
            continue;
        }
        if (it->mReply)
            session->Reply(it->mText);
        else
            session->SendFrame(kNotificationKey, it->mText, blocking);
        it = mOutgoing.erase(it);
    }
}

} // namespace Quarvin::IPC
