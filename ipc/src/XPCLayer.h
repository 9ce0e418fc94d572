#pragma once
// The pieces of a service-by-name transport, built over a Unix-domain stream
// socket: the dictionary a message travels as and its wire form, a peer
// channel that frames dictionaries, a serial queue whose blocks run one after
// another on the thread that drains it, and a client connection that runs
// its events and reply handlers on a thread of its own.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Quarvin::IPC
{

// A message dictionary with the sender's name ("source", a string) and the
// text ("message", data). A request asks for a reply; a reply answers the
// request with the same serial.
struct XPCDictionary
{
    enum class Kind : uint8_t
    {
        Message = 0,
        Request = 1,
        Reply = 2,
    };

    Kind kind = Kind::Message;
    uint64_t serial = 0;
    std::optional<std::string> source;
    std::optional<std::string> message;

    // A string value ends at its first NUL, as the sender's name does on the wire.
    void SetSource(std::string_view name);
};

// The reply object of a request; nothing for a message whose sender waits for none.
std::optional<XPCDictionary> CreateReply(const XPCDictionary& request);

// A dictionary whose payload is longer is refused and its channel closed.
constexpr uint32_t kMaxDictionaryBytes = 1u << 20;

// The whole frame: a 4-byte little-endian payload length, then the kind, the
// serial (8 bytes), the entry count (4 bytes) and per entry its type (1
// string, 2 data), key length, key, value length and value (lengths 4 bytes).
std::string EncodeDictionary(const XPCDictionary& dictionary);

// Nothing for a payload that is not a dictionary. A known key of the wrong
// type reads as absent; other keys are skipped.
std::optional<XPCDictionary> DecodeDictionary(std::string_view payload);

// "com.quarvin." followed by the server name.
std::string XPCServiceName(const std::string& serverName);

// Where the service of that name listens, in the private socket folder;
// nothing for a name that could leave the folder or does not fit a socket address.
std::optional<std::string> XPCServicePath(const std::string& serverName);

// One end of a connection: frames dictionaries over a non-blocking socket.
class XPCChannel
{
public:
    enum class ReadResult
    {
        Open,
        Ended,
        Malformed,
    };

    explicit XPCChannel(int socket);
    ~XPCChannel();
    XPCChannel(const XPCChannel&) = delete;
    XPCChannel& operator=(const XPCChannel&) = delete;

    int Socket() const;
    // Reads what has arrived; the complete dictionaries go to out.
    ReadResult Read(std::vector<XPCDictionary>& out);
    // Queues the dictionary and sends what the socket takes; false once closed.
    // A peer that has gone or reads nothing closes the channel; a dictionary
    // too long to send is refused and the channel stays open.
    bool Send(const XPCDictionary& dictionary);
    // Sends more of what is queued; false when the peer has gone.
    bool Flush();
    bool WantsWrite() const;
    void Close();
    bool IsClosed() const;

private:
    bool FlushLocked();
    void CloseLocked();

    mutable std::mutex mLock;
    int mSocket = -1;
    std::string mIncoming;
    std::string mOutgoing;
    size_t mOutgoingSent = 0;
};

// Blocks run in order on the thread that calls RunPending; WakeFd becomes
// readable when a block is queued, so that thread can wait in poll.
class XPCSerialQueue
{
public:
    explicit XPCSerialQueue(std::string label);
    ~XPCSerialQueue();
    XPCSerialQueue(const XPCSerialQueue&) = delete;
    XPCSerialQueue& operator=(const XPCSerialQueue&) = delete;

    // False once the queue is closed: the block is not run.
    bool Async(std::function<void()> block);
    // Runs the blocks queued so far; the owning thread only.
    void RunPending();
    // Refuses further blocks; those already queued still run.
    void Close();
    void Wake();
    int WakeFd() const { return mWake[0]; }

    const std::string label;

private:
    std::mutex mLock;
    std::deque<std::function<void()>> mBlocks;
    bool mClosed = false;
    int mWake[2] = {-1, -1};
};

// A client's connection to a service. Events (notifications, the end of the
// connection) and reply handlers run on the connection's own thread; a reply
// handler is called exactly once, with nothing or with the reply.
class XPCConnection
{
public:
    enum class Error
    {
        Invalid,
        Interrupted,
    };
    using EventHandler = std::function<void(std::optional<Error>, const XPCDictionary*)>;
    using ReplyHandler = std::function<void(std::optional<Error>, const XPCDictionary*)>;

    // servicePath nothing: the connection is invalid from the start.
    XPCConnection(std::optional<std::string> servicePath, EventHandler handler);
    // Cancels and waits for the connection's thread: no event comes after.
    // Never from one of its own handlers (see IsOwnThread).
    ~XPCConnection();
    XPCConnection(const XPCConnection&) = delete;
    XPCConnection& operator=(const XPCConnection&) = delete;

    void Resume();
    void Send(XPCDictionary message);
    void SendWithReply(XPCDictionary message, ReplyHandler onReply);
    // The thread ends the connection: every reply handler still waiting gets
    // Invalid, then the event handler does.
    void Cancel();
    // The caller runs on the connection's thread, inside one of its handlers.
    bool IsOwnThread() const { return mThreadId.load() == std::this_thread::get_id(); }
    // From one of its own handlers, when its owner goes: the connection ends
    // once that handler returns and destroys itself; its event handler is not called again.
    static void Abandon(std::unique_ptr<XPCConnection> connection);

private:
    void Run();
    void Invalidate();

    const std::optional<std::string> mPath;
    EventHandler mHandler;
    XPCSerialQueue mQueue;
    std::unique_ptr<XPCChannel> mChannel;
    std::map<uint64_t, ReplyHandler> mWaiting;
    uint64_t mNextSerial = 1;
    std::atomic<bool> mCancelled{false};
    // Its own thread only.
    bool mAbandoned = false;
    std::atomic<std::thread::id> mThreadId{};
    std::thread mThread;
};

} // namespace Quarvin::IPC
