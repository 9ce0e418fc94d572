/*
 * Exchanges length-prefixed frames with a server over a Unix-domain socket. A caller fills the
 * pending fields and wakes the reader thread, which writes the frame, reads the reply if one is
 * wanted and sets an outcome that must be collected before the next hand-over. mRequestLock keeps
 * the socket from being replaced while a request is served, mSocketLock keeps it open during an
 * idle poll, and mOutcomeLock guards the pending fields, the reply and the outcome.
 */
#include "SocketClient.h"

#include "IPCConstants.h"
#include "SocketEndpoint.h"
#include "SocketFrame.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Quarvin::IPC
{

namespace
{
// Longest single poll, so a waiting loop gets back to its deadline about every 50 ms.
constexpr int kWaitMilliseconds = 50;

} // namespace

SocketClient::SocketClient(const std::string& clientName, const std::string& serverName, NotificationHandler handler,
                           int timeoutMs, bool connectNow)
    : IMessageClient(clientName, serverName),
      mTimeout(static_cast<uint32_t>(timeoutMs)),
      mNotificationHandler(std::move(handler))
{
    // If no pipe can be made, Wake does nothing and the reader notices new work when its 50 ms
    // poll runs out.
    if (::pipe2(mWakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        mWakePipe[0] = mWakePipe[1] = -1;
    mReader = std::thread([this] { ReadLoop(); });
    if (connectNow)
        Connect();
}

SocketClient::~SocketClient()
{
    mStop.store(true);
    Wake();
    // The reader sets an outcome even for a request it had not picked up, so this wait ends. It
    // can last as long as the request being served, because ServeRequest does not look at mStop.
    if (mOutcomeHeld.load())
        CollectOutcome();
    if (mReader.joinable())
        mReader.join();
    CloseSocket();
    for (int& end : mWakePipe)
        if (end >= 0)
            ::close(end);
}

void SocketClient::Wake()
{
    if (mWakePipe[1] >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(mWakePipe[1], &byte, 1);
    }
}

IPCErrorCode SocketClient::HandOver(const std::string& message, bool replyWanted, bool connect)
{
    // Stays set until the outcome is collected, so a second send before WaitForReply is refused
    // even if the reply has already arrived.
    if (mOutcomeHeld.load())
        return IPCErrorCode::kRequestPending;
    if (connect)
    {
        const auto [code, opened] = Connect();
        if (code)
            return code;
    }
    // Without a connection nothing would ever serve the request.
    if (mSocket.load() < 0)
        return IPCErrorCode::kConnectionError;
    {
        std::lock_guard<std::mutex> lock(mOutcomeLock);
        mOutcome.reset();
        mPendingSource = name;
        mPendingMessage = message;
        mPendingReplyWanted = replyWanted;
    }
    mOutcomeHeld.store(true);
    // Raised after the pending fields are filled, because the reader takes them as soon as it sees
    // this flag.
    mRequestPending.store(true);
    Wake();
    return NoError();
}

IPCErrorCode SocketClient::CollectOutcome()
{
    std::unique_lock<std::mutex> lock(mOutcomeLock);
    mOutcomeReady.wait(lock, [this] { return mOutcome.has_value(); });
    IPCErrorCode outcome = *mOutcome;
    mOutcome.reset();
    mOutcomeHeld.store(false);
    return outcome;
}

void SocketClient::SetOutcome(const IPCErrorCode& outcome)
{
    {
        std::lock_guard<std::mutex> lock(mOutcomeLock);
        mOutcome = outcome;
    }
    mOutcomeReady.notify_all();
}

IPCErrorCode SocketClient::SendMessage(const std::string& message, bool connect)
{
    if (auto code = HandOver(message, false, connect))
        return code;
    return CollectOutcome();
}

IPCErrorCode SocketClient::SendRequest(const std::string& message, bool connect)
{
    return HandOver(message, true, connect);
}

IPCErrorCode SocketClient::WaitForReply(std::string& reply)
{
    if (!mOutcomeHeld.load())
        return IPCErrorCode::kNoRequestPending;
    IPCErrorCode outcome = CollectOutcome();
    std::lock_guard<std::mutex> lock(mOutcomeLock);
    reply = mReplyText;
    return outcome;
}

std::pair<IPCErrorCode, bool> SocketClient::Connect()
{
    // Waits while the reader serves a request, so the connection is not swapped before its reply.
    // The notification handler runs on the reader thread with this lock held and must not call
    // Connect or Reconnect.
    std::lock_guard<std::mutex> lock(mRequestLock);
    const int socket = mSocket.load();
    if (socket >= 0)
    {
        char byte;
        // Peeking leaves the byte for the reader. Data or a would-block error means the connection
        // stands; 0 means the peer closed it, and a new one is opened.
        const ssize_t got = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (got > 0 || (got < 0 && WouldBlock(errno)))
            return {NoError(), false};
    }
    return {OpenConnection(), true};
}

IPCErrorCode SocketClient::Reconnect()
{
    std::lock_guard<std::mutex> lock(mRequestLock);
    return OpenConnection();
}

IPCErrorCode SocketClient::OpenConnection()
{
    if (mSocket.load() >= 0)
        CloseSocket();
    const auto path = SocketPathForName(serverName);
    if (!path)
        return IPCErrorCode::kConnectionError;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return IPCErrorCode::kConnectionError;
    sockaddr_un address{};
    const socklen_t length = MakeSocketAddress(*path, address);
    // A Unix-domain connect succeeds or fails at once even on a non-blocking socket, so there is
    // no wait for completion.
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), length) != 0)
    {
        ::close(socket);
        return IPCErrorCode::kConnectionError;
    }
    mSocket.store(socket);
    Wake();
    return NoError();
}

void SocketClient::CloseSocket()
{
    // Runs with mRequestLock held, or after the reader has ended. The flag and the wake byte get
    // the reader out of IdleWait, which holds mSocketLock while polling, so the descriptor is not
    // closed and its number reused under a running poll.
    mClosing.store(true);
    Wake();
    std::lock_guard<std::mutex> lock(mSocketLock);
    const int socket = mSocket.exchange(-1);
    if (socket >= 0)
        ::close(socket);
    mClosing.store(false);
}

void SocketClient::ReadLoop()
{
    while (!mStop.load())
    {
        if (mClosing.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        std::unique_lock<std::mutex> requestLock(mRequestLock);
        if (mSocket.load() < 0)
        {
            // A request handed over just before the connection went away.
            if (mRequestPending.exchange(false))
                SetOutcome(IPCErrorCode::kConnectionError);
            requestLock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (mRequestPending.exchange(false))
            SetOutcome(ServeRequest());
        DrainIncoming();
        requestLock.unlock();
        // mRequestLock is free while idle, so Connect can check the connection during the poll. A
        // request raised after this check still ends the poll through the wake byte.
        if (!mRequestPending.load())
            IdleWait();
    }
    // A request raised after the last pass still needs an outcome, or the destructor would wait
    // for ever in CollectOutcome.
    if (mRequestPending.exchange(false))
        SetOutcome(IPCErrorCode::kRequestPending);
}

void SocketClient::IdleWait()
{
    std::lock_guard<std::mutex> lock(mSocketLock);
    WaitReady(false, true);
    if (mWakePipe[0] >= 0)
    {
        char drain[8];
        // Empties the pipe until a short read or an error: 10 bytes give 8 and 2, exactly 8 give 8
        // and then -1. The pipe must be non-blocking for this.
        while (::read(mWakePipe[0], drain, sizeof(drain)) == static_cast<ssize_t>(sizeof(drain)))
        {
        }
    }
}

IPCErrorCode SocketClient::ServeRequest()
{
    std::string source, message;
    bool replyWanted;
    {
        std::lock_guard<std::mutex> lock(mOutcomeLock);
        source = mPendingSource;
        message = mPendingMessage;
        replyWanted = mPendingReplyWanted;
        if (replyWanted)
            mReplyText.clear();
    }
    if (auto code = WriteFrame(source, message, replyWanted ? '1' : '0'); code || !replyWanted)
        return code;

    const auto deadline = std::chrono::steady_clock::now() + mTimeout;
    for (;;)
    {
        bool hasFrame = false, isNotification = false;
        std::string text;
        if (auto code = ReadFrame(hasFrame, isNotification, text))
            return code;
        if (hasFrame && isNotification)
        {
            if (mNotificationHandler)
                mNotificationHandler(text);
            continue;
        }
        if (hasFrame)
        {
            std::lock_guard<std::mutex> lock(mOutcomeLock);
            mReplyText = std::move(text);
            return NoError();
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            // A reply that comes later must never answer the next request.
            CloseSocket();
            return IPCErrorCode::kTimeout;
        }
        WaitReady(false, false);
    }
}

void SocketClient::DrainIncoming()
{
    for (;;)
    {
        bool hasFrame = false, isNotification = false;
        std::string text;
        // Errors are dropped because no caller is waiting for them; if the socket was closed, the
        // next pass finds it gone.
        if (ReadFrame(hasFrame, isNotification, text) || !hasFrame)
            return;
        // A reply outside a request answers nothing.
        if (isNotification && mNotificationHandler)
            mNotificationHandler(text);
    }
}

bool SocketClient::WaitReady(bool forWriting, bool withWakePipe)
{
    // poll skips a negative descriptor, so if the socket was closed just before an idle wait, the
    // pipe or the time limit ends it.
    pollfd fds[2] = {{mSocket.load(), static_cast<short>(forWriting ? POLLOUT : POLLIN), 0},
                     {mWakePipe[0], POLLIN, 0}};
    const nfds_t count = withWakePipe && mWakePipe[0] >= 0 ? 2 : 1;
    return ::poll(fds, count, kWaitMilliseconds) > 0;
}

IPCErrorCode SocketClient::ReceiveExactly(char* out, size_t count, std::chrono::steady_clock::time_point deadline,
                                          bool mayBeEmpty, bool& gotNothing)
{
    size_t received = 0;
    gotNothing = false;
    while (received < count)
    {
        const ssize_t got = ::recv(mSocket.load(), out + received, count - received, MSG_DONTWAIT);
        if (got > 0)
        {
            received += static_cast<size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && WouldBlock(errno))
        {
            // Finding nothing at the start of a frame is normal and returns at once. After the
            // first byte the rest must follow: with 2 of 4 length bytes read, the loop waits until
            // the deadline and then closes the socket, as the frame boundary is lost.
            if (mayBeEmpty && received == 0)
            {
                gotNothing = true;
                return NoError();
            }
            if (std::chrono::steady_clock::now() >= deadline)
            {
                CloseSocket();
                return IPCErrorCode::kTimeout;
            }
            WaitReady(false, false);
            continue;
        }
        CloseSocket();
        return IPCErrorCode::kConnectionError;
    }
    return NoError();
}

IPCErrorCode SocketClient::ReadFrame(bool& hasFrame, bool& isNotification, std::string& text)
{
    hasFrame = false;
    if (mSocket.load() < 0)
        return IPCErrorCode::kConnectionError;
    // One deadline covers the length word and the whole payload, however many pieces they come in.
    const auto deadline = std::chrono::steady_clock::now() + mTimeout;
    unsigned char lengthWord[4];
    bool gotNothing = false;
    if (auto code = ReceiveExactly(reinterpret_cast<char*>(lengthWord), 4, deadline, true, gotNothing))
        return code;
    if (gotNothing)
        return NoError();
    const uint32_t length = ReadLengthWord(lengthWord);
    if (length == 0)
        return NoError();
    // Checked before allocating. The refused payload is still unread in the stream, so the
    // connection cannot be used further.
    if (length > kMaxPayloadBytes)
    {
        CloseSocket();
        return IPCErrorCode::kMalformedMessage;
    }
    std::string payload(length, '\0');
    for (size_t offset = 0; offset < length; offset += 1024)
    {
        const size_t chunk = std::min<size_t>(1024, length - offset);
        if (auto code = ReceiveExactly(payload.data() + offset, chunk, deadline, false, gotNothing))
            return code;
    }
    const auto frame = ParseFrame(payload);
    // The payload has been read in full, so the next read starts at a new frame and the socket can
    // stay open.
    if (!frame)
        return IPCErrorCode::kMalformedMessage;
    hasFrame = true;
    isNotification = frame->mIsNotification;
    text = ReadMessageText(payload, frame->mTextPos);
    return NoError();
}

IPCErrorCode SocketClient::WriteFrame(const std::string& source, const std::string& message, char replyDigit)
{
    const std::string frame = BuildFrame(source, replyDigit, kTextKey, message);
    const auto deadline = std::chrono::steady_clock::now() + mTimeout;
    size_t sent = 0;
    while (sent < frame.size())
    {
        const ssize_t done = ::send(mSocket.load(), frame.data() + sent, frame.size() - sent,
                                    MSG_DONTWAIT | NoSignalFlag());
        if (done > 0)
        {
            sent += static_cast<size_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR)
            continue;
        // The send buffer is full. On time-out the frame may be partly sent, and the next one
        // would be read as its remainder, so the socket is closed.
        if (done < 0 && WouldBlock(errno))
        {
            if (std::chrono::steady_clock::now() >= deadline)
            {
                CloseSocket();
                return IPCErrorCode::kTimeout;
            }
            WaitReady(true, false);
            continue;
        }
        CloseSocket();
        return IPCErrorCode::kConnectionError;
    }
    return NoError();
}

} // namespace Quarvin::IPC
