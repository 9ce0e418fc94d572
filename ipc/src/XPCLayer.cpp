/*
 * Turns dictionaries into length-prefixed frames and back, and moves them over a Unix-domain
 * stream socket. Encoding and decoding are plain functions; a channel adds the buffers for frames
 * that arrive or leave in pieces, under one lock. A client connection owns a thread that connects,
 * polls the socket and the wake pipe of its queue, and calls the handlers. Other threads reach the
 * channel by queueing blocks, so the table of waiting requests needs no lock. Whichever way the
 * thread's loop ends, it closes the channel, reports the end and answers what still waits.
 */
#include "XPCLayer.h"

#include "IPCConstants.h"
#include "SocketEndpoint.h"

#include "CLog.h"
#include "SafePath.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Quarvin::IPC
{

namespace
{
constexpr uint8_t kStringType = 1;
constexpr uint8_t kDataType = 2;
// Kind, serial and entry count. A dictionary without entries has a payload of these 13 bytes and a
// frame of 17, as the length prefix does not count itself.
constexpr size_t kHeaderBytes = 1 + 8 + 4;
// A dictionary has two keys; a peer announcing more than this sends no dictionary of ours.
constexpr uint32_t kMaxEntries = 16;
// Bytes read from one peer per pass, so one busy peer cannot hold the others up.
constexpr size_t kReadPerPass = 64 * 1024;
// A peer that stops reading is dropped rather than buffered for without end.
constexpr size_t kMaxOutgoingBytes = 4u << 20;
// Longest path a socket address holds here (MakeSocketAddress cuts beyond it).
constexpr size_t kMaxSocketPathBytes = 102;
// Upper bound on one poll, so a cancel is noticed within about this time even when there is no
// wake pipe.
constexpr int kConnectionPassMs = 50;
constexpr int kConnectRetryMs = 5;

// Lowest byte first: 258 in four bytes goes out as 2, 1, 0, 0. Bits above the given number of
// bytes are dropped.
void PutWord(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// The caller makes sure that pos + bytes lies within the input; nothing is checked here. The step
// through unsigned char keeps a byte such as 0xFF from being sign-extended over the higher bits.
uint64_t GetWord(std::string_view in, size_t pos, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(static_cast<unsigned char>(in[pos + static_cast<size_t>(i)])) << (8 * i);
    return value;
}

void PutEntry(std::string& out, uint8_t type, std::string_view key, std::string_view value)
{
    out.push_back(static_cast<char>(type));
    PutWord(out, key.size(), 4);
    out.append(key);
    PutWord(out, value.size(), 4);
    out.append(value);
}

// The next length-prefixed field; nothing when the payload ends first.
std::optional<std::string_view> TakeField(std::string_view payload, size_t& pos)
{
    // pos must not be beyond the end, or this unsigned subtraction would wrap. Both checks compare
    // against what is left instead of adding to pos, so no announced length can overflow the sum.
    if (payload.size() - pos < 4)
        return std::nullopt;
    const uint64_t length = GetWord(payload, pos, 4);
    pos += 4;
    if (length > payload.size() - pos)
        return std::nullopt;
    // The field is a view into the payload: it must be copied before the payload's buffer changes.
    const std::string_view field = payload.substr(pos, static_cast<size_t>(length));
    pos += static_cast<size_t>(length);
    return field;
}
} // namespace

void XPCDictionary::SetSource(std::string_view name)
{
    // "ab", NUL, "cd" becomes "ab". Without a NUL, find gives npos and the whole name is kept.
    source = std::string(name.substr(0, name.find('\0')));
}

// The reply carries over just the serial, by which the client finds the waiting handler; source
// and message stay absent until the sender of the reply fills them in.
std::optional<XPCDictionary> CreateReply(const XPCDictionary& request)
{
    if (request.kind != XPCDictionary::Kind::Request)
        return std::nullopt;
    XPCDictionary reply;
    reply.kind = XPCDictionary::Kind::Reply;
    reply.serial = request.serial;
    return reply;
}

std::string EncodeDictionary(const XPCDictionary& dictionary)
{
    // Four bytes are held free for the length, which is known once the entries are written and is
    // filled in at the end.
    std::string frame(4, '\0');
    frame.push_back(static_cast<char>(dictionary.kind));
    PutWord(frame, dictionary.serial, 8);
    PutWord(frame, (dictionary.source ? 1u : 0u) + (dictionary.message ? 1u : 0u), 4);
    if (dictionary.source)
        PutEntry(frame, kStringType, kSourceKey, *dictionary.source);
    if (dictionary.message)
        PutEntry(frame, kDataType, kTextKey, *dictionary.message);
    const uint64_t length = frame.size() - 4;
    for (int i = 0; i < 4; ++i)
        frame[static_cast<size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xFFu);
    return frame;
}

// Refuses the payload as a whole on the first thing that does not fit; the caller gets no partly
// filled dictionary.
std::optional<XPCDictionary> DecodeDictionary(std::string_view payload)
{
    if (payload.size() < kHeaderBytes || payload.size() > kMaxDictionaryBytes)
        return std::nullopt;
    XPCDictionary dictionary;
    const auto kind = static_cast<uint8_t>(payload[0]);
    if (kind > static_cast<uint8_t>(XPCDictionary::Kind::Reply))
        return std::nullopt;
    dictionary.kind = static_cast<XPCDictionary::Kind>(kind);
    dictionary.serial = GetWord(payload, 1, 8);
    const uint64_t entries = GetWord(payload, 9, 4);
    if (entries > kMaxEntries)
        return std::nullopt;
    size_t pos = kHeaderBytes;
    bool sawSource = false, sawText = false;
    for (uint64_t i = 0; i < entries; ++i)
    {
        if (pos >= payload.size())
            return std::nullopt;
        const auto type = static_cast<uint8_t>(payload[pos++]);
        const auto key = TakeField(payload, pos);
        if (!key)
            return std::nullopt;
        const auto value = TakeField(payload, pos);
        if (!value || (type != kStringType && type != kDataType))
            return std::nullopt;
        // A dictionary holds a key once.
        bool& seen = *key == kSourceKey ? sawSource : sawText;
        // For an unknown key the reference above points at sawText, so this must come before seen
        // is read or set. Unknown keys may therefore repeat.
        if (*key != kSourceKey && *key != kTextKey)
            continue;
        if (seen)
            return std::nullopt;
        // Marked before the type is looked at: a source sent as data and then again as a string
        // counts as a duplicate and is refused.
        seen = true;
        if (*key == kSourceKey && type == kStringType)
            dictionary.SetSource(*value);
        else if (*key == kTextKey && type == kDataType)
            dictionary.message = std::string(*value);
    }
    // The entries must use up the payload exactly; bytes left over mean that count and content
    // disagree.
    if (pos != payload.size())
        return std::nullopt;
    return dictionary;
}

std::string XPCServiceName(const std::string& serverName)
{
    return kServicePrefix + serverName;
}

std::optional<std::string> XPCServicePath(const std::string& serverName)
{
    const std::string service = XPCServiceName(serverName);
    // Checked before the name is joined to the folder, so that the result stays inside it.
    if (!IsSafePathComponent(service))
        return std::nullopt;
    const auto folder = PrivateSocketFolder();
    if (!folder)
        return std::nullopt;
    std::string path = *folder + "/" + service;
    // A name cut to fit the address would reach another service.
    if (path.size() > kMaxSocketPathBytes)
        return std::nullopt;
    return path;
}

// ---- XPCChannel

XPCChannel::XPCChannel(int socket) : mSocket(socket) {}

XPCChannel::~XPCChannel()
{
    Close();
}

int XPCChannel::Socket() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mSocket;
}

// A closed channel is one whose descriptor is -1; there is no separate flag.
bool XPCChannel::IsClosed() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mSocket < 0;
}

void XPCChannel::Close()
{
    std::lock_guard<std::mutex> lock(mLock);
    CloseLocked();
}

// The caller holds mLock. Setting the descriptor to -1 makes a second call harmless and keeps a
// reused descriptor number from being closed. Swapping with empty strings gives the buffers'
// memory back, which clear would not have to do.
void XPCChannel::CloseLocked()
{
    if (mSocket >= 0)
        ::close(mSocket);
    mSocket = -1;
    std::string().swap(mIncoming);
    std::string().swap(mOutgoing);
    mOutgoingSent = 0;
}

// First takes bytes from the socket, then cuts complete frames from the buffer. On Malformed,
// dictionaries decoded before the bad frame may already be in out, and the callers deliver them
// before they act on the result.
XPCChannel::ReadResult XPCChannel::Read(std::vector<XPCDictionary>& out)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mSocket < 0)
        return ReadResult::Ended;
    bool ended = false;
    size_t taken = 0;
    char chunk[4096];
    // The limit is tested before each chunk, so a pass may exceed it by up to 4095 bytes. What
    // stays in the socket makes the next poll return at once.
    while (taken < kReadPerPass)
    {
        const ssize_t got = ::recv(mSocket, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (got > 0)
        {
            mIncoming.append(chunk, static_cast<size_t>(got));
            taken += static_cast<size_t>(got);
            // The length is checked before the body is waited for.
            if (mIncoming.size() >= 4 && GetWord(mIncoming, 0, 4) > kMaxDictionaryBytes)
                return ReadResult::Malformed;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && WouldBlock(errno))
            break;
        // The peer closed its end or the socket failed. The frames already received are still
        // decoded below before the end is reported.
        ended = true;
        break;
    }
    size_t pos = 0;
    while (mIncoming.size() - pos >= 4)
    {
        const uint64_t length = GetWord(mIncoming, pos, 4);
        if (length > kMaxDictionaryBytes)
            return ReadResult::Malformed;
        // The body is not complete: with a payload of 13 bytes and 10 bytes buffered, 6 are there
        // after the prefix, so the frame waits for a later pass.
        if (mIncoming.size() - pos - 4 < length)
            break;
        auto dictionary = DecodeDictionary(std::string_view(mIncoming).substr(pos + 4, static_cast<size_t>(length)));
        if (!dictionary)
            return ReadResult::Malformed;
        out.push_back(std::move(*dictionary));
        pos += 4 + static_cast<size_t>(length);
    }
    // Just the decoded frames go; the start of an incomplete one moves to the front, where the
    // next call expects a length.
    mIncoming.erase(0, pos);
    return ended ? ReadResult::Ended : ReadResult::Open;
}

// True means accepted, not delivered: the socket may have taken none of it yet.
bool XPCChannel::Send(const XPCDictionary& dictionary)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mSocket < 0)
        return false;
    // Tested before the new frame is added, so the backlog can pass the limit by one frame and the
    // next call then drops the peer.
    if (mOutgoing.size() - mOutgoingSent > kMaxOutgoingBytes)
    {
        CLog::Log("ipc", CLog::kWarning, "Dropped a service peer that reads nothing");
        CloseLocked();
        return false;
    }
    std::string frame = EncodeDictionary(dictionary);
    // The peer would refuse it and end the connection: it is not sent.
    if (frame.size() - 4 > kMaxDictionaryBytes)
    {
        CLog::Log("ipc", CLog::kWarning, "Did not send a message of ", frame.size() - 4, " bytes");
        return false;
    }
    mOutgoing.append(frame);
    if (FlushLocked())
        return true;
    // The peer has gone: nothing more can reach it.
    CloseLocked();
    return false;
}

// Unlike Send, this leaves a failed channel open; closing it is up to the caller.
bool XPCChannel::Flush()
{
    std::lock_guard<std::mutex> lock(mLock);
    return FlushLocked();
}

bool XPCChannel::FlushLocked()
{
    if (mSocket < 0)
        return false;
    while (mOutgoingSent < mOutgoing.size())
    {
        const ssize_t sent = ::send(mSocket, mOutgoing.data() + mOutgoingSent, mOutgoing.size() - mOutgoingSent,
                                    MSG_DONTWAIT | NoSignalFlag());
        if (sent > 0)
        {
            mOutgoingSent += static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        // The socket is full, which is no failure: the rest stays queued from mOutgoingSent on,
        // and WantsWrite makes the owner poll for room.
        if (sent < 0 && WouldBlock(errno))
            return true;
        return false;
    }
    mOutgoing.clear();
    mOutgoingSent = 0;
    return true;
}

bool XPCChannel::WantsWrite() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mSocket >= 0 && mOutgoingSent < mOutgoing.size();
}

// ---- XPCSerialQueue

XPCSerialQueue::XPCSerialQueue(std::string queueLabel) : label(std::move(queueLabel))
{
    // Without a pipe the queue still works: WakeFd gives -1 and Wake does nothing, so blocks wait
    // until the owner's poll times out.
    if (::pipe2(mWake, O_NONBLOCK | O_CLOEXEC) != 0)
        mWake[0] = mWake[1] = -1;
}

XPCSerialQueue::~XPCSerialQueue()
{
    for (int& end : mWake)
        if (end >= 0)
            ::close(end);
}

bool XPCSerialQueue::Async(std::function<void()> block)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mClosed)
            return false;
        mBlocks.push_back(std::move(block));
    }
    // Woken after the block is in the queue; the other way round, the owner could wake, find
    // nothing and go back to waiting.
    Wake();
    return true;
}

void XPCSerialQueue::Wake()
{
    if (mWake[1] >= 0)
    {
        const char byte = 1;
        // The result can be ignored: when the pipe is full, the bytes in it already wake the
        // reader.
        [[maybe_unused]] const ssize_t written = ::write(mWake[1], &byte, 1);
    }
}

// The pipe is drained before the blocks are taken. A block queued after the swap writes its byte
// after the drain, so the next poll returns at once; draining last could swallow that byte.
void XPCSerialQueue::RunPending()
{
    if (mWake[0] >= 0)
    {
        char drain[64];
        while (::read(mWake[0], drain, sizeof(drain)) > 0)
        {
        }
    }
    std::deque<std::function<void()>> blocks;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Taken out in one go, so blocks run without the lock and may queue others, which wait for
        // the next call.
        blocks.swap(mBlocks);
    }
    for (auto& block : blocks)
    {
        // A block that throws is logged and the ones after it still run.
        try
        {
            block();
        }
        catch (const std::exception& e)
        {
            CLog::Log("ipc", CLog::kError, "A block on ", label, " failed: ", e.what());
        }
        catch (...)
        {
            CLog::Log("ipc", CLog::kError, "A block on ", label, " failed");
        }
    }
}

// Shares the lock with Async, so a block is either refused or already queued when this returns.
// One RunPending afterwards thus leaves nothing behind.
void XPCSerialQueue::Close()
{
    std::lock_guard<std::mutex> lock(mLock);
    mClosed = true;
}

// ---- XPCConnection

XPCConnection::XPCConnection(std::optional<std::string> servicePath, EventHandler handler)
    : mPath(std::move(servicePath)), mHandler(std::move(handler)), mQueue("IPCClient_connection_queue")
{
}

// A connection that was never resumed has no thread to run its blocks, so they run here and, with
// no channel, requests are answered with Invalid. An abandoned one also takes this branch, as its
// thread is detached.
XPCConnection::~XPCConnection()
{
    Cancel();
    if (mThread.joinable())
        mThread.join();
    else
        mQueue.RunPending();
}

void XPCConnection::Resume()
{
    if (!mThread.joinable())
        mThread = std::thread([this] { Run(); });
}

void XPCConnection::Send(XPCDictionary message)
{
    // Queued even before the socket is connected; the blocks wait until the thread polls. If the
    // connection fails, the message is dropped without a report.
    mQueue.Async([this, message = std::move(message)] {
        if (mChannel)
            mChannel->Send(message);
    });
}

void XPCConnection::SendWithReply(XPCDictionary message, ReplyHandler onReply)
{
    // Shared because std::function needs a copyable block, and because the handler must still be
    // at hand here when the queue refuses the block.
    auto shared = std::make_shared<ReplyHandler>(std::move(onReply));
    const bool queued = mQueue.Async([this, message = std::move(message), shared]() mutable {
        message.kind = XPCDictionary::Kind::Request;
        // Numbered on the connection's thread, which alone uses mNextSerial and mWaiting. That
        // thread also reads the replies, so none can be handled before the entry below exists.
        message.serial = mNextSerial++;
        if (!mChannel || !mChannel->Send(message))
        {
            (*shared)(Error::Invalid, nullptr);
            return;
        }
        mWaiting.emplace(message.serial, std::move(*shared));
    });
    // The connection has ended: the request is answered at once.
    if (!queued)
        (*shared)(Error::Invalid, nullptr);
}

// Must run on the connection's own thread. Ownership passes from the pointer to Run, which deletes
// the object at its end; the thread is detached first because it could not join itself.
void XPCConnection::Abandon(std::unique_ptr<XPCConnection> connection)
{
    XPCConnection* self = connection.release();
    self->mAbandoned = true;
    self->Cancel();
    self->mThread.detach();
}

void XPCConnection::Cancel()
{
    mCancelled.store(true);
    mQueue.Wake();
}

void XPCConnection::Run()
{
    // Stored before any handler can run, as IsOwnThread compares against it.
    mThreadId.store(std::this_thread::get_id());
    if (mPath)
    {
        // Non-blocking, so a cancel is never held up: a server whose backlog
        // is full (it is busy in a handler) is asked again until it takes us.
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        const socklen_t length = MakeSocketAddress(*mPath, address);
        bool connected = false;
        while (socket >= 0 && !mCancelled.load())
        {
            if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), length) == 0)
            {
                connected = true;
                break;
            }
            if (errno != EAGAIN && errno != EINTR)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(kConnectRetryMs));
        }
        if (connected)
            mChannel = std::make_unique<XPCChannel>(socket);
        else if (socket >= 0)
            ::close(socket);
    }
    while (mChannel && !mCancelled.load())
    {
        const int socket = mChannel->Socket();
        // Room to write is asked for just while something is queued; otherwise a writable socket
        // would end each poll at once.
        pollfd fds[2] = {{socket, static_cast<short>(POLLIN | (mChannel->WantsWrite() ? POLLOUT : 0)), 0},
                         {mQueue.WakeFd(), POLLIN, 0}};
        ::poll(fds, mQueue.WakeFd() >= 0 ? 2 : 1, kConnectionPassMs);
        // These blocks may send and so close the channel. Flush then returns false and the loop
        // ends before the old poll result is used.
        mQueue.RunPending();
        if (mCancelled.load() || !mChannel->Flush())
            break;
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        std::vector<XPCDictionary> arrived;
        const auto result = mChannel->Read(arrived);
        for (const auto& dictionary : arrived)
        {
            // A handler may have ended the connection: what is left is not delivered.
            if (mCancelled.load())
                break;
            if (dictionary.kind != XPCDictionary::Kind::Reply)
            {
                if (mHandler)
                    mHandler(std::nullopt, &dictionary);
                continue;
            }
            const auto waiting = mWaiting.find(dictionary.serial);
            if (waiting == mWaiting.end())
                continue;
            // Taken out of the map before the call, so a second reply with the same serial finds
            // nothing and is skipped.
            auto onReply = std::move(waiting->second);
            mWaiting.erase(waiting);
            onReply(std::nullopt, &dictionary);
        }
        // Looked at after delivery, so replies that arrived together with the peer's end still
        // reach their handlers.
        if (result != XPCChannel::ReadResult::Open)
            break;
    }
    // Reached also without a path, after a failed connect and after a cancel. The event handler
    // called in it may still abandon the connection, so mAbandoned is read afterwards.
    Invalidate();
    if (mAbandoned)
        delete this;
}

void XPCConnection::Invalidate()
{
    if (mChannel)
        mChannel->Close();
    // The end is told first, so a caller woken by its failed request finds the connection gone.
    if (mHandler && !mAbandoned)
        mHandler(Error::Invalid, nullptr);
    // Blocks queued before the end still run: their sends fail and their requests are answered.
    mQueue.Close();
    // The channel is closed but kept, so requests in these blocks fail at once and add nothing to
    // mWaiting.
    mQueue.RunPending();
    auto waiting = std::move(mWaiting);
    mWaiting.clear();
    for (auto& [serial, onReply] : waiting)
        onReply(Error::Invalid, nullptr);
}

} // namespace Quarvin::IPC
