/*
 * Checks the local messaging layer from the wire bytes up to the client and server facades, with
 * real sockets and threads inside one process. Raw payloads go straight to the decoder first, then
 * a hand-driven peer, a hand-written server and the facades exchange messages over sockets, and
 * the exchange cases run over both transports. Handlers and notifications run on other threads, so
 * results come back through mutex-guarded or atomic state and the test thread polls for them with
 * a deadline. A server is given its handler by RunServer before clients connect, and each server
 * gets a fresh service name so that runs do not meet.
 */
#include "IPCServer.h"
#include "SocketEndpoint.h"
#include "XPCLayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <new>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Quarvin::IPC;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

// The counter is shared by every caller, so two calls with the same word still differ: if the
// first call is for "modes" it yields "svc-modes.0", and a second one yields "svc-modes.1". The
// numbers are unique within one process only.
std::string ServiceName(const char* what)
{
    static std::atomic<int> counter{0};
    return std::string("svc-") + what + "." + std::to_string(counter++);
}

// Polls instead of sleeping for a fixed time, so a passing check costs little more than the event
// itself. The condition runs before the clock is looked at: it is evaluated at least once, and
// once more after the sleep in which the limit runs out. It runs on the calling thread, so it has
// to take whatever lock guards the state it reads.
template <typename F>
bool Eventually(F&& condition, std::chrono::milliseconds limit = 3000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Records what a server handled and answers "echo:" + text.
struct Recorder
{
    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<std::string> senders;
    std::shared_ptr<IMessageServer::Session> last;

    // The returned function captures this instead of copying the recorder, so a server that is run
    // twice with it adds to the same lists, and counts carry over from one run to the next.
    IMessageServer::MessageHandler Handler()
    {
        return [this](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool reply) {
            {
                // Text, sender and session are stored under one lock, so whoever sees the new
                // count also sees the matching sender and session.
                std::lock_guard<std::mutex> lock(mutex);
                texts.push_back(text);
                senders.push_back(session->GetClientName());
                last = session;
            }
            // Replying comes after recording and outside the lock. A client that holds its reply
            // can therefore rely on the message being counted already, and Count() is not held up
            // by the send.
            if (reply)
                session->Reply("echo:" + text);
        };
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.size();
    }
    // Returns a shared pointer by value, so the session object stays alive for the caller even
    // when a later message replaces it here or its peer leaves.
    std::shared_ptr<IMessageServer::Session> Last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return last;
    }
};

// Emits the lowest byte first, whatever the byte order of the machine: Word(5, 4) gives 05 00 00
// 00. Bytes above the requested width are cut off.
std::string Word(uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    return out;
}

// Builds the 13 bytes that open a payload: one for the kind, eight that hold 7 here, and four for
// the entry count. The count is taken as given and not tied to what follows, which lets a case
// claim more entries than it appends.
std::string Header(uint8_t kind, uint32_t entries)
{
    return std::string(1, static_cast<char>(kind)) + Word(7, 8) + Word(entries, 4);
}

// Lays out type byte, key length, key, value length, value. Entry(1, "source", "a") takes 1 + 4 +
// 6 + 4 + 1 = 16 bytes. Type 1 is what the decoder accepts for "source" and type 2 for "message".
std::string Entry(uint8_t type, const std::string& key, const std::string& value)
{
    return std::string(1, static_cast<char>(type)) + Word(key.size(), 4) + key + Word(value.size(), 4) + value;
}

// A peer that speaks the wire form directly, to send what the client never would.
class RawServicePeer
{
public:
    // Dereferences the service path without a check, so the name must be one that XPCServicePath
    // accepts. Connected() only tells that connect() succeeded, which on a listening Unix socket
    // can happen before the server has accepted the peer.
    explicit RawServicePeer(const std::string& serverName)
    {
        mSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        const auto length = MakeSocketAddress(*XPCServicePath(serverName), address);
        mConnected = ::connect(mSocket, reinterpret_cast<sockaddr*>(&address), length) == 0;
    }
    ~RawServicePeer() { ::close(mSocket); }
    bool Connected() const { return mConnected; }
    // An ASSERT inside a helper leaves only the helper, so the calling test goes on after a
    // failure here. MSG_NOSIGNAL turns a send to a closed peer into an error return; without it
    // SIGPIPE would end the whole test process. A short send counts as a failure too.
    void Write(const std::string& bytes)
    {
        ASSERT_EQ(::send(mSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // An empty optional stands for a key that is left out, which differs from a key with an empty
    // value. The kind stays at the default of XPCDictionary.
    void Send(const std::optional<std::string>& source, const std::optional<std::string>& text)
    {
        XPCDictionary message;
        message.source = source;
        message.message = text;
        Write(EncodeDictionary(message));
    }
    // True only for an orderly end of the stream, where recv returns 0. A byte from the server, an
    // error or three seconds of silence all give false, and the time limit keeps a server that
    // never closes from hanging the run.
    bool ClosedByServer()
    {
        timeval limit{3, 0};
        ::setsockopt(mSocket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        char byte;
        return ::recv(mSocket, &byte, 1, 0) == 0;
    }

private:
    int mSocket = -1;
    bool mConnected = false;
};

} // namespace

// ---- Wire form

TEST(XPCDictionary, CarriesTheTwoKeysAndTheReplyMark)
{
    XPCDictionary request;
    request.kind = XPCDictionary::Kind::Request;
    request.serial = 42;
    // The length 9 is spelled out (4 + 1 + 4) because building the string from the bare literal
    // would stop at the NUL and hide what is being checked. The message below gives its length 3
    // for the same reason.
    request.SetSource(std::string("name\0tail", 9));
    request.message = std::string("a\0b", 3);
    const std::string frame = EncodeDictionary(request);
    ASSERT_GE(frame.size(), 4u);
    // An encoded frame starts with a 4-byte length that the decoder does not expect, so it is cut
    // off first. The assertion above keeps substr(4) from throwing on a shorter frame.
    const auto read = DecodeDictionary(std::string_view(frame).substr(4));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, XPCDictionary::Kind::Request);
    EXPECT_EQ(read->source, "name") << "a string ends at its first NUL";
    EXPECT_EQ(read->message, std::string("a\0b", 3)) << "data keeps every byte";

    // The reply is made from the decoded request, not from the original, so the serial 42 has to
    // survive the wire before it can be copied into the reply.
    const auto reply = CreateReply(*read);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, XPCDictionary::Kind::Reply);
    EXPECT_EQ(reply->serial, 42u);
    XPCDictionary oneWay;
    oneWay.message = "";
    EXPECT_FALSE(CreateReply(oneWay)) << "no reply object for a message that asked for none";
    // Empty text and absent text must stay apart: the message was set to "" and has to come back
    // as a present, empty string, not as a missing key.
    const std::string empty = EncodeDictionary(oneWay);
    EXPECT_EQ(DecodeDictionary(std::string_view(empty).substr(4))->message, "");
}

// One payload and what the decoder must make of it. The name becomes part of the test's name, so
// it has to be unique and made of letters, digits or underscores. The two has-flags count only
// when valid is true.
struct WireCase
{
    const char* name;
    std::string payload;
    bool valid;
    bool hasSource;
    bool hasText;
};

// GoogleTest finds this overload through the type and prints the case by name in its reports;
// otherwise it would fall back to dumping the bytes of the struct.
void PrintTo(const WireCase& c, std::ostream* os)
{
    *os << c.name;
}

class XPCWire : public ::testing::TestWithParam<WireCase>
{
};

// A rejected payload yields an empty optional, so the test returns before touching its fields. The
// has_value comparison is an ASSERT so that a payload wrongly taken or refused stops here as well.
TEST_P(XPCWire, ReadsOnlyWellFormedDictionaries)
{
    const WireCase& c = GetParam();
    const auto read = DecodeDictionary(c.payload);
    ASSERT_EQ(read.has_value(), c.valid);
    if (!read)
        return;
    EXPECT_EQ(read->source.has_value(), c.hasSource);
    EXPECT_EQ(read->message.has_value(), c.hasText);
}

// Well-formed does not mean complete: a dictionary without entries, with unknown keys or with a
// known key of the wrong type decodes, and the key simply reads as absent. The rest must be
// refused whole. The length cases claim far more than is there, 0xFFFFFFFF for a key with six
// bytes left, so a bound check that adds position and length in 32 bits would wrap round and let
// it through. A count of 3 with one entry, a repeated key and one leftover byte fail too.
INSTANTIATE_TEST_SUITE_P(
    Cases, XPCWire,
    ::testing::Values(
        WireCase{"Both", Header(0, 2) + Entry(1, "source", "a") + Entry(2, "message", "t"), true, true, true},
        WireCase{"NoEntries", Header(1, 0), true, false, false},
        WireCase{"WrongTypeReadsAbsent", Header(0, 2) + Entry(2, "source", "a") + Entry(1, "message", "t"), true,
                 false, false},
        WireCase{"OtherKeysSkipped", Header(0, 2) + Entry(1, "other", "x") + Entry(2, "message", "t"), true, false,
                 true},
        WireCase{"ShortHeader", std::string("\0\0\0", 3), false, false, false},
        WireCase{"UnknownKind", Header(3, 0), false, false, false},
        WireCase{"CountBeyondBound", Header(0, 1000000), false, false, false},
        WireCase{"CountBeyondEntries", Header(0, 3) + Entry(1, "source", "a"), false, false, false},
        WireCase{"KeyLongerThanPayload", Header(0, 1) + std::string(1, '\1') + Word(0xFFFFFFFFu, 4) + "source",
                 false, false, false},
        WireCase{"ValueLongerThanPayload", Header(0, 1) + std::string(1, '\1') + Word(6, 4) + "source" +
                                               Word(0x7FFFFFFFu, 4) + "a",
                 false, false, false},
        WireCase{"UnknownType", Header(0, 1) + Entry(9, "source", "a"), false, false, false},
        WireCase{"KeyTwice", Header(0, 2) + Entry(1, "source", "a") + Entry(1, "source", "b"), false, false, false},
        WireCase{"TrailingBytes", Header(0, 1) + Entry(1, "source", "a") + "x", false, false, false}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

// ---- Service names

TEST(XPCEndpoint, AServiceIsThePrefixAndTheNameInThePrivateFolder)
{
    const auto folder = PrivateSocketFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(XPCServiceName("Solvane X3.control"), "com.quarvin.Solvane X3.control");
    EXPECT_EQ(XPCServicePath("Solvane X3.control"), *folder + "/com.quarvin.Solvane X3.control");
    // Each name breaks the path in its own way: the first two contain a slash, the third holds a
    // NUL at which a C path would end, and 200 characters do not fit in the 108 bytes Linux gives
    // a Unix socket path.
    for (const std::string& unsafe : {std::string("../escape"), std::string("a/b"), std::string("x\0y", 3),
                                     std::string(200, 'n')})
        EXPECT_FALSE(XPCServicePath(unsafe)) << unsafe;

    const std::string name = ServiceName("modes");
    IPCServer server(name, kTransportXPC);
    EXPECT_TRUE(server.IsListening()) << "the service counts as held even before it runs";
    // A message sent before the run has no peer to go to. It must not stay queued either, or a
    // caller waiting for the queue to drain would wait for good.
    server.SendMessage(std::weak_ptr<IMessageServer::Session>(), "before the run");
    EXPECT_FALSE(server.HasPendingMessages());
    Recorder recorder;
    server.RunServer(recorder.Handler());
    // lstat does not follow links, so a symbolic link in the socket's place would fail the
    // S_ISSOCK check instead of being judged by its target.
    struct stat info{};
    ASSERT_EQ(::lstat(XPCServicePath(name)->c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask 077 picks the group and other permission bits: mode 0600 gives 0 and passes, while
    // 0660 gives 060 and fails.
    EXPECT_EQ(info.st_mode & 077, 0u);
    server.StopServer();
    EXPECT_FALSE(fs::exists(*XPCServicePath(name)));
}

// A name that would leave the folder is never listened on or reached.
TEST(XPCEndpoint, AnUnsafeNameIsNeitherServedNorReached)
{
    const fs::path outside = fs::path(*PrivateSocketFolder()).parent_path() / "escape";
    IPCServer server("../../escape", kTransportXPC);
    Recorder recorder;
    server.RunServer(recorder.Handler());
    EXPECT_FALSE(server.IsRunning()) << "the run ends by itself";
    EXPECT_FALSE(fs::exists(outside));
    IPCClient client("c", "../../escape", kTransportXPC, {}, 2000, false, false);
    // An error code converts to true when it holds an error, so ASSERT_FALSE around a call reads
    // as "no error". Sending to a name that cannot be reached still succeeds here; the failure
    // comes out only in the wait, which also empties the reply text.
    ASSERT_FALSE(client.SendRequest("x", true));
    std::string reply = "untouched";
    EXPECT_EQ(client.WaitForReply(reply).code, IPCErrorCode::kConnectionError);
    EXPECT_EQ(reply, "");
}

// ---- The same exchange over both transports, through the facades

class IPCExchange : public ::testing::TestWithParam<int>
{
protected:
    int Transport() const { return GetParam(); }
    // The first session of a run: the service numbers from 0, the socket from 1.
    int64_t FirstId() const { return Transport() == kTransportXPC ? 0 : 1; }
};

// Walks one client through its whole life on each transport, then stops the server and runs it
// again with the same object and the same recorder.
TEST_P(IPCExchange, RequestsOneWayMessagesNotificationsAndARestart)
{
    const std::string name = ServiceName("exchange");
    IPCServer server(name, Transport());
    Recorder recorder;
    server.RunServer(recorder.Handler());
    ASSERT_TRUE(server.IsRunning());

    // Notifications arrive on another thread while the test thread polls the list, hence the lock.
    // Both are declared outside the block below so that they outlive the client whose handler
    // writes to them.
    std::mutex notesLock;
    std::vector<std::string> notes;
    {
        IPCClient client("tester", name, Transport(),
                         [&](const std::string& text) {
                             std::lock_guard<std::mutex> lock(notesLock);
                             notes.push_back(text);
                         },
                         3000, false, true);
        client.SetName("renamed");
        // The line break inside the text shows that neither transport takes it for the end of a
        // message.
        ASSERT_FALSE(client.SendRequest("hello\nworld", true));
        std::string reply;
        EXPECT_FALSE(client.WaitForReply(reply));
        EXPECT_EQ(reply, "echo:hello\nworld");
        EXPECT_FALSE(client.SendMessage("one-way", true));
        // A one-way message brings nothing back to wait for, so its arrival is seen by polling the
        // recorder. The count of 2 is the request plus this message.
        ASSERT_TRUE(Eventually([&] { return recorder.Count() == 2; }));
        // The lists are read without the recorder's lock: both messages are recorded by now, and
        // the client sends no third one.
        EXPECT_EQ(recorder.texts[1], "one-way");
        EXPECT_EQ(recorder.senders, (std::vector<std::string>{"tester", "tester"}))
            << "the transport keeps the name given at construction";
        auto session = recorder.Last();
        EXPECT_TRUE(session->IsValid());
        EXPECT_EQ(session->GetId(), FirstId());
        EXPECT_EQ(server.GetSessionCount(), 1u);

        server.SendMessage(session, "news");
        ASSERT_TRUE(Eventually([&] {
            std::lock_guard<std::mutex> lock(notesLock);
            return !notes.empty();
        }));
        EXPECT_EQ(notes[0], "news");
        EXPECT_TRUE(Eventually([&] { return !server.HasPendingMessages(); }));
    }
    // The client was destroyed at the end of the block, but the server learns of it on its own
    // thread, so the count falls a little later and has to be polled.
    EXPECT_TRUE(Eventually([&] { return server.GetSessionCount() == 0; })) << "a peer that left is not counted";
    // The recorder still holds the session of the peer that left. A message for it has to be
    // thrown away, not kept waiting for a peer that will not return.
    server.SendMessage(recorder.Last(), "to a peer that left");
    EXPECT_TRUE(Eventually([&] { return !server.HasPendingMessages(); }));

    // A stopped server runs anew: its numbering starts again.
    server.StopServer();
    EXPECT_FALSE(server.IsRunning());
    server.RunServer(recorder.Handler());
    IPCClient again("again", name, Transport(), {}, 3000, false, false);
    ASSERT_FALSE(again.SendRequest("second run", true));
    std::string reply;
    EXPECT_FALSE(again.WaitForReply(reply));
    EXPECT_EQ(reply, "echo:second run");
    EXPECT_EQ(recorder.Last()->GetId(), FirstId());
    EXPECT_EQ(recorder.Last()->GetClientName(), "again");
}

// Three clients send 20 requests each at the same time. Since assertions are awkward on worker
// threads, the handler and the peers only count in atomics, and the totals are checked once the
// threads have been joined.
TEST_P(IPCExchange, HandlerCallsNeverOverlapAndRunOffTheCallersThread)
{
    const std::string name = ServiceName("serial");
    IPCServer server(name, Transport());
    std::atomic<int> inside{0}, overlaps{0}, onCaller{0};
    const auto caller = std::this_thread::get_id();
    server.RunServer([&](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool reply) {
        // A second call entering before the first has left finds the counter above 1. The yield
        // below gives up the processor while the counter is raised, which gives an overlap a
        // better chance to show.
        if (++inside > 1)
            ++overlaps;
        if (std::this_thread::get_id() == caller)
            ++onCaller;
        std::this_thread::yield();
        --inside;
        if (reply)
            session->Reply("re:" + text);
    });
    std::atomic<int> wrong{0};
    std::vector<std::thread> peers;
    for (int p = 0; p < 3; ++p)
        peers.emplace_back([&, p] {
            IPCClient client("peer" + std::to_string(p), name, Transport(), {}, 5000, false, true);
            for (int i = 0; i < 20; ++i)
            {
                // The text names both the peer and the round, so a reply delivered to the wrong
                // client or the wrong round is noticed: "2:7" is answered only by "re:2:7".
                const std::string text = std::to_string(p) + ":" + std::to_string(i);
                std::string reply;
                // The three checks run in order and stop at the first that fails, so one bad round
                // adds exactly one to the count.
                if (client.SendRequest(text, true) || client.WaitForReply(reply) || reply != "re:" + text)
                    ++wrong;
            }
        });
    for (auto& peer : peers)
        peer.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(onCaller.load(), 0);
}

TEST_P(IPCExchange, InjectedMessagesReachTheFirstHandlerOnly)
{
    IPCServer server(ServiceName("inject"), Transport());
    std::atomic<int> calls{0};
    // Injected before any run, so there is no handler to take it. The message must be dropped, not
    // saved up: had it been delivered later, the call count would go past 1.
    server.InjectMessage("early", "dropped");
    std::mutex mutex;
    std::shared_ptr<IMessageServer::Session> injected;
    // Starts as true so that the check for false further down proves that the handler really was
    // told no reply is wanted.
    bool replyWanted = true;
    std::string text;
    server.RunServer([&](std::shared_ptr<IMessageServer::Session> session, const std::string& message, bool reply) {
        std::lock_guard<std::mutex> lock(mutex);
        injected = session;
        text = message;
        replyWanted = reply;
        ++calls;
    });
    // Running a server that already runs must leave the first handler in place. Had this one taken
    // over, the count would jump to 100 and the wait for exactly 1 would run into its limit.
    server.RunServer([&](std::shared_ptr<IMessageServer::Session>, const std::string&, bool) { calls += 100; });
    server.InjectMessage("tester", "ping");
    ASSERT_TRUE(Eventually([&] { return calls.load() == 1; }));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(text, "ping");
    EXPECT_FALSE(replyWanted);
    // An injected message comes with a session that has the given name but no connection behind
    // it: its id is -1, it is not valid and replies to it fail. Messages sent to it must not stay
    // pending.
    EXPECT_EQ(injected->GetClientName(), "tester");
    EXPECT_EQ(injected->GetId(), -1);
    EXPECT_FALSE(injected->IsValid());
    EXPECT_FALSE(injected->Reply("x"));
    server.SendMessage(injected, "to nobody");
    EXPECT_TRUE(Eventually([&] { return !server.HasPendingMessages(); }));
}

// Runs each exchange test once per transport; the returned word ends the test's name, so a failure
// tells which transport it was on.
INSTANTIATE_TEST_SUITE_P(Transports, IPCExchange, ::testing::Values(kTransportXPC, kTransportSocket),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == kTransportXPC ? std::string("Service") : std::string("Socket");
                         });

// ---- The service transport's own rules

TEST(XPCTransport, ARequestIsAnsweredOnceAndOnlyWhileItsHandlerRuns)
{
    const std::string name = ServiceName("reply");
    IPCServer server(name, kTransportXPC);
    std::mutex mutex;
    std::vector<bool> results;
    std::shared_ptr<IMessageServer::Session> kept;
    server.RunServer([&](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool reply) {
        std::lock_guard<std::mutex> lock(mutex);
        // Three results are collected in the order of arrival: false for answering a one-way
        // message, true for the first reply to the request, false for the second.
        if (text == "one-way")
            results.push_back(session->Reply("nobody asked"));
        if (reply)
        {
            results.push_back(session->Reply("first"));
            results.push_back(session->Reply("second"));
        }
        kept = session;
    });
    // With the last argument true this client can send without a call to Connect and with false as
    // the send's second argument. A client built with false there gets a connection error for the
    // same send.
    IPCClient client("c", name, kTransportXPC, {}, 3000, false, true);
    ASSERT_FALSE(client.SendMessage("one-way", false));
    ASSERT_FALSE(client.SendRequest("ask", false));
    std::string reply;
    EXPECT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(reply, "first");
    // The reply can reach the client while the handler is still inside its second Reply. Taking
    // the mutex waits until the handler has let go of it, and by then the last result and the kept
    // session are stored.
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(results, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(kept->Reply("after the handler returned"));
    // Left unanswered, a request stays so: a later reply sends nothing.
    server.ReplyLater(kept, "later");
}

TEST(XPCTransport, AWaitThatTimesOutDropsTheConnectionAndTheNextOpensANewOne)
{
    const std::string name = ServiceName("timeout");
    IPCServer server(name, kTransportXPC);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Only the text "slow" blocks, until the test sets the flag under the mutex. That makes the
    // handler outlast the client's 150 ms limit for as long as needed, without relying on a sleep.
    server.RunServer([&](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool reply) {
        if (text == "slow")
        {
            std::unique_lock<std::mutex> lock(mutex);
            released.wait(lock, [&] { return release; });
        }
        if (reply)
            session->Reply("re:" + text);
    });
    IPCClient client("c", name, kTransportXPC, {}, 150, false, false);
    ASSERT_FALSE(client.SendRequest("slow", true));
    std::string reply = "untouched";
    // A time-out leaves the caller's string as it was, unlike a request to a service that cannot
    // be reached, which comes back with an empty text.
    EXPECT_EQ(client.WaitForReply(reply).code, IPCErrorCode::kConnectionError);
    EXPECT_EQ(reply, "untouched");
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    // Connect returns an error code and whether it had to open a connection. Being told true here
    // shows that the timed-out wait let go of the old one.
    const auto [code, opened] = client.Connect();
    EXPECT_FALSE(code);
    EXPECT_TRUE(opened) << "the cancelled connection is gone";
    ASSERT_FALSE(client.SendRequest("fast", false));
    EXPECT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(reply, "re:fast") << "the late reply of the first request answers nothing";

    // Time-out 0: the wait has no limit.
    IPCClient patient("p", name, kTransportXPC, {}, 0, false, false);
    {
        // The flag is still true from the first part. It is taken back before the second "slow" is
        // sent, because otherwise the handler would not block and the wait would prove nothing.
        std::lock_guard<std::mutex> lock(mutex);
        release = false;
    }
    ASSERT_FALSE(patient.SendRequest("slow", true));
    // The release comes after 300 ms, twice the 150 ms at which the first client gave up, and from
    // another thread because this one is about to block in the wait.
    std::thread releaser([&] {
        std::this_thread::sleep_for(300ms);
        {
            std::lock_guard<std::mutex> lock(mutex);
            release = true;
        }
        released.notify_all();
    });
    EXPECT_FALSE(patient.WaitForReply(reply));
    EXPECT_EQ(reply, "re:slow");
    releaser.join();
}

TEST(XPCTransport, ClientStatesAndAMissingService)
{
    const std::string name = ServiceName("states");
    IPCServer server(name, kTransportXPC);
    Recorder recorder;
    server.RunServer(recorder.Handler());
    IPCClient client("c", name, kTransportXPC, {}, 3000, false, false);
    std::string reply = "untouched";
    // Waiting with nothing sent is an error of its own and does not touch the reply string.
    EXPECT_EQ(client.WaitForReply(reply).code, IPCErrorCode::kNoRequestPending);
    EXPECT_EQ(reply, "untouched");
    // The second argument decides whether a send may open a connection. With false on an
    // unconnected client it fails at once, and the line after shows that the failed send leaves no
    // request outstanding.
    EXPECT_EQ(client.SendRequest("never connected", false).code, IPCErrorCode::kConnectionError);
    EXPECT_EQ(client.WaitForReply(reply).code, IPCErrorCode::kNoRequestPending);
    EXPECT_EQ(recorder.Count(), 0u);

    auto [code, opened] = client.Connect();
    EXPECT_FALSE(code);
    EXPECT_TRUE(opened);
    std::tie(code, opened) = client.Connect();
    EXPECT_FALSE(opened) << "a connected client keeps its connection";
    ASSERT_FALSE(client.SendRequest("a", false));
    // One client has at most one request outstanding. Until its reply is fetched, a further
    // request and a one-way message are both turned away with the same code.
    EXPECT_EQ(client.SendRequest("b", false).code, IPCErrorCode::kRequestPending);
    EXPECT_EQ(client.SendMessage("b", false).code, IPCErrorCode::kRequestPending);
    EXPECT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(reply, "echo:a");
    EXPECT_FALSE(client.Reconnect());
    ASSERT_FALSE(client.SendRequest("after reconnecting", false));
    EXPECT_FALSE(client.WaitForReply(reply));
    // The service numbers its peers upwards from 0, so the first connection was 0 and the one
    // opened by Reconnect is 1.
    EXPECT_EQ(recorder.Last()->GetId(), 1) << "a reconnected client is a new peer";
    // The two are "a" and "after reconnecting": the refused sends and the one made without a
    // connection never reached the handler.
    EXPECT_EQ(recorder.Count(), 2u);

    IPCClient lost("c", ServiceName("nobody"), kTransportXPC, {}, 3000, false, false);
    // A one-way message to a service nobody runs is lost without an error, since no reply will
    // tell of it. Only the request that follows makes the failure visible, and only in its wait.
    EXPECT_FALSE(lost.SendMessage("lost without report", true));
    ASSERT_FALSE(lost.SendRequest("x", true));
    reply = "untouched";
    EXPECT_EQ(lost.WaitForReply(reply).code, IPCErrorCode::kConnectionError);
    EXPECT_EQ(reply, "") << "a failed request has no text";
}

// A reply that carries no text is still a reply.
TEST(XPCTransport, AReplyWithoutTextIsAnEmptyReply)
{
    const std::string name = ServiceName("bare");
    const std::string path = *XPCServicePath(name);
    // A server built by hand stands in for IPCServer, because a reply object without any text has
    // to be put on the wire. The socket is bound and listening before the client exists, so the
    // connection cannot come too early.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    const auto length = MakeSocketAddress(path, address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    std::thread bareServer([&] {
        XPCChannel peer(::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        std::vector<XPCDictionary> arrived;
        // The accepted socket is non-blocking, so an open channel with nothing to read returns at
        // once and the loop sleeps 2 ms between tries. A thousand passes bound the wait to a
        // little over two seconds, and a channel that is no longer open ends it early.
        for (int pass = 0; arrived.empty() && pass < 1000; ++pass)
        {
            if (peer.Read(arrived) != XPCChannel::ReadResult::Open)
                break;
            std::this_thread::sleep_for(2ms);
        }
        if (arrived.empty())
            return;
        // CreateReply gives back a dictionary whose message was not set, and it is sent as it is.
        // The client must treat that as success with an empty text, not as a failed request.
        if (auto reply = CreateReply(arrived[0]))
            peer.Send(*reply);
        char byte;
        ::recv(peer.Socket(), &byte, 1, 0);
    });
    IPCClient client("c", name, kTransportXPC, {}, 3000, false, false);
    ASSERT_FALSE(client.SendRequest("anything", true));
    std::string reply = "untouched";
    EXPECT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(reply, "");
    client.Reconnect();
    bareServer.join();
    ::close(listener);
    ::unlink(path.c_str());
}

// The frames go out in one piece, and delivered is how many of them the handler must have seen,
// counting those before the one that breaks the rules.
struct BadPeerCase
{
    const char* name;
    std::vector<std::string> frames;
    size_t delivered;
};

void PrintTo(const BadPeerCase& c, std::ostream* os)
{
    *os << c.name;
}

// Leaves a key out when its optional is empty and can mark the dictionary as a kind a peer should
// not send, which the client facade gives no way to do.
std::string Frame(const std::optional<std::string>& source, const std::optional<std::string>& text,
                  XPCDictionary::Kind kind = XPCDictionary::Kind::Message)
{
    XPCDictionary message;
    message.kind = kind;
    message.source = source;
    message.message = text;
    return EncodeDictionary(message);
}

class XPCBadPeer : public ::testing::TestWithParam<BadPeerCase>
{
};

// The peer's session closes and what it sent from there on reaches no handler;
// the server goes on serving others.
TEST_P(XPCBadPeer, ClosesOnlyItsSession)
{
    const BadPeerCase& c = GetParam();
    const std::string name = ServiceName("bad");
    IPCServer server(name, kTransportXPC);
    Recorder recorder;
    server.RunServer(recorder.Handler());
    {
        RawServicePeer peer(name);
        ASSERT_TRUE(peer.Connected());
        // All frames are joined into one write, so what follows the bad frame is most likely in
        // the server's hands already when the session closes. That is what makes the delivered
        // count worth checking.
        std::string bytes;
        for (const auto& frame : c.frames)
            bytes += frame;
        peer.Write(bytes);
        EXPECT_TRUE(peer.ClosedByServer());
    }
    // The count of handled messages is compared only once the session has ended, because by then
    // nothing more from this peer may be delivered.
    EXPECT_TRUE(Eventually([&] { return server.GetSessionCount() == 0; }));
    EXPECT_EQ(recorder.Count(), c.delivered);
    IPCClient client("c", name, kTransportXPC, {}, 3000, false, false);
    ASSERT_FALSE(client.SendRequest("still serving", true));
    std::string reply;
    EXPECT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(reply, "echo:still serving");
}

// A peer's first message fixes its name: in AnotherName "first" from p is delivered, "second" from
// q closes the session and "third" is lost although it is from p again, which gives 1. In
// NotADictionary the length 5 matches "junk!", so the frame is whole and only its content is
// wrong. OversizedLength sends the four length bytes and no body, so the server has to refuse on
// the length alone instead of waiting for more.
INSTANTIATE_TEST_SUITE_P(
    Cases, XPCBadPeer,
    ::testing::Values(
        BadPeerCase{"NoText", {Frame("p", std::nullopt), Frame("p", "after")}, 0},
        BadPeerCase{"NoSource", {Frame(std::nullopt, "t")}, 0},
        BadPeerCase{"AnotherName", {Frame("p", "first"), Frame("q", "second"), Frame("p", "third")}, 1},
        BadPeerCase{"AReplyFromAPeer", {Frame("p", "t", XPCDictionary::Kind::Reply)}, 0},
        BadPeerCase{"NotADictionary", {Word(5, 4) + "junk!"}, 0},
        BadPeerCase{"OversizedLength", {Word(kMaxDictionaryBytes + 1, 4)}, 0}),
    [](const ::testing::TestParamInfo<BadPeerCase>& info) { return std::string(info.param.name); });

// Only one server holds a service; a run that could not take it ends by
// itself, and the next run takes it once it is free.
TEST(XPCTransport, OneServerHoldsAServiceAndALaterRunTakesItOver)
{
    const std::string name = ServiceName("held");
    Recorder first, second;
    // Held by pointer so that the service can be given up in the middle of the test by destroying
    // the server.
    auto holder = std::make_unique<IPCServer>(name, kTransportXPC);
    holder->RunServer(first.Handler());
    IPCServer other(name, kTransportXPC);
    other.RunServer(second.Handler());
    EXPECT_FALSE(other.IsRunning());
    EXPECT_TRUE(holder->IsRunning());
    // The run is over by the time RunServer returns, every time.
    for (int i = 0; i < 100; ++i)
    {
        other.RunServer(second.Handler());
        ASSERT_FALSE(other.IsRunning()) << "attempt " << i;
    }
    holder.reset();
    other.RunServer(second.Handler());
    EXPECT_TRUE(other.IsRunning());
    IPCClient client("c", name, kTransportXPC, {}, 3000, false, false);
    ASSERT_FALSE(client.SendRequest("to the second", true));
    std::string reply;
    EXPECT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(second.Count(), 1u);
    // The second server's failed tries used the same handler as its final run, so a count of 1
    // there and 0 on the first recorder shows that only the takeover served the client.
    EXPECT_EQ(first.Count(), 0u);
}

// A lock file is named apart from every service: a server named like another's
// lock file neither takes that lock away nor has its socket removed.
TEST(XPCTransport, ALockFileNeverMeetsAServiceOfAnotherName)
{
    const std::string name = ServiceName("pair");
    // The name under test is the other service's name with ".lock" added, the obvious place for a
    // lock file. Both servers have to run side by side, whichever files they keep.
    const std::string dotted = name + ".lock";
    Recorder plain, locky;
    auto lockServer = std::make_unique<IPCServer>(dotted, kTransportXPC);
    lockServer->RunServer(locky.Handler());
    IPCServer plainServer(name, kTransportXPC);
    plainServer.RunServer(plain.Handler());
    ASSERT_TRUE(lockServer->IsRunning());
    ASSERT_TRUE(plainServer.IsRunning());
    // Taken again and let go while the other runs: the other's lock stays.
    lockServer->StopServer();
    lockServer->RunServer(locky.Handler());
    ASSERT_TRUE(lockServer->IsRunning());
    lockServer.reset();

    // By now the dotted server has been stopped, run again and destroyed. A third server on the
    // plain name must still be kept out, which shows that this cleaning up did not release the
    // plain server's lock.
    IPCServer intruder(name, kTransportXPC);
    intruder.RunServer(plain.Handler());
    EXPECT_FALSE(intruder.IsRunning()) << "the first server still holds its lock";
    IPCClient client("c", name, kTransportXPC, {}, 3000, false, false);
    ASSERT_FALSE(client.SendRequest("still here", true));
    std::string reply;
    EXPECT_FALSE(client.WaitForReply(reply)) << "its socket was left alone";
    EXPECT_EQ(reply, "echo:still here");
    EXPECT_EQ(plain.Count(), 1u);
    EXPECT_EQ(locky.Count(), 0u);
}

// A peer that never reads is dropped once too much waits for it, and is no
// longer counted; the server goes on serving others.
TEST(XPCTransport, APeerThatReadsNothingIsDroppedAndNoLongerCounted)
{
    const std::string name = ServiceName("deaf");
    IPCServer server(name, kTransportXPC);
    Recorder recorder;
    server.RunServer(recorder.Handler());
    RawServicePeer deaf(name);
    ASSERT_TRUE(deaf.Connected());
    // The first message makes the peer known to the recorder, which is the only way the test gets
    // hold of its session. From here on the peer never calls recv.
    deaf.Send("deaf", "hello");
    ASSERT_TRUE(Eventually([&] { return recorder.Count() == 1; }));
    const auto session = recorder.Last();
    ASSERT_EQ(server.GetSessionCount(), 1u);
    // Forty messages of 256 KiB make 10 MiB. The socket's buffers take up a part, and the rest has
    // to wait in the server until it gives up on the peer.
    const std::string big(256 * 1024, 'n');
    for (int i = 0; i < 40; ++i)
        server.SendMessage(session, big);
    EXPECT_TRUE(Eventually([&] { return server.GetSessionCount() == 0; }));
    // Messages queued for the dropped peer must go with it, or the server would report pending
    // work that can no longer be done.
    EXPECT_TRUE(Eventually([&] { return !server.HasPendingMessages(); }));
    EXPECT_FALSE(session->Reply("nothing to answer"));
    IPCClient client("c", name, kTransportXPC, {}, 3000, false, false);
    ASSERT_FALSE(client.SendRequest("others", true));
    std::string reply;
    EXPECT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(reply, "echo:others");
}

// While the handler holds the server up, clients queue to connect; none is
// refused, and each is answered in turn.
TEST(XPCTransport, ABusyServerTakesEveryClientInTurn)
{
    const std::string name = ServiceName("busy");
    IPCServer server(name, kTransportXPC);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Tells the test thread that the handler has been entered. Without waiting for it, clients
    // could be started while the server is still free and would not have to queue.
    std::atomic<bool> holding{false};
    server.RunServer([&](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool reply) {
        if (text == "hold")
        {
            holding.store(true);
            std::unique_lock<std::mutex> lock(mutex);
            released.wait(lock, [&] { return release; });
        }
        if (reply)
            session->Reply("re:" + text);
    });
    IPCClient holder("holder", name, kTransportXPC, {}, 10000, false, false);
    ASSERT_FALSE(holder.SendRequest("hold", true));
    ASSERT_TRUE(Eventually([&] { return holding.load(); }));

    // Each of the 32 clients sends while the handler is blocked, and none is waited for until all
    // have sent. Their 10-second limit leaves room for the ones answered last.
    constexpr int kClients = 32;
    std::vector<std::unique_ptr<IPCClient>> clients;
    for (int i = 0; i < kClients; ++i)
    {
        clients.push_back(std::make_unique<IPCClient>("c" + std::to_string(i), name, kTransportXPC,
                                                      IMessageClient::NotificationHandler{}, 10000, false, false));
        ASSERT_FALSE(clients.back()->SendRequest(std::to_string(i), true));
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    std::string reply;
    EXPECT_FALSE(holder.WaitForReply(reply));
    for (int i = 0; i < kClients; ++i)
    {
        // Cleared before each wait so that the text of the previous client cannot pass for this
        // one's. Client 5, for example, must get "re:5".
        reply.clear();
        EXPECT_FALSE(clients[static_cast<size_t>(i)]->WaitForReply(reply)) << "client " << i;
        EXPECT_EQ(reply, "re:" + std::to_string(i));
    }
}

namespace
{
// A handler whose copy fails once armed: the server copies it for every peer it accepts.
struct CopyFailsHandler
{
    // Shared between the copies, so the test can arm the handlers that the server already holds.
    std::shared_ptr<std::atomic<bool>> armed;

    explicit CopyFailsHandler(std::shared_ptr<std::atomic<bool>> flag) : armed(std::move(flag)) {}
    // Declaring a copy constructor leaves the class without an implicit move, so even handing over
    // a temporary goes through here. That is why the flag has to be off while RunServer takes the
    // handler in.
    CopyFailsHandler(const CopyFailsHandler& other) : armed(other.armed)
    {
        if (armed->load())
            throw std::bad_alloc();
    }
    CopyFailsHandler& operator=(const CopyFailsHandler&) = default;
    void operator()(std::shared_ptr<IMessageServer::Session>, const std::string&, bool) const {}
};
} // namespace

// A failure inside the run ends it as a stop would: it no longer counts as
// running, nothing stays pending and the next run starts anew.
TEST(XPCTransport, AFailureInsideTheRunEndsIt)
{
    const std::string name = ServiceName("fails");
    IPCServer server(name, kTransportXPC);
    auto armed = std::make_shared<std::atomic<bool>>(false);
    server.RunServer(CopyFailsHandler(armed));
    ASSERT_TRUE(server.IsRunning());
    // Armed only after the run has begun, so starting up succeeds and the next copy is the one
    // that fails. The peer below sends nothing: being accepted is enough to cause it.
    armed->store(true);
    {
        RawServicePeer peer(name);
        ASSERT_TRUE(peer.Connected());
        EXPECT_TRUE(peer.ClosedByServer());
    }
    EXPECT_TRUE(Eventually([&] { return !server.IsRunning(); }));
    server.SendMessage(std::weak_ptr<IMessageServer::Session>(), "after the end");
    EXPECT_TRUE(Eventually([&] { return !server.HasPendingMessages(); }));
    // The socket is gone although StopServer was not called, so the name is free again for the
    // next run, which the same server object then makes with another handler.
    EXPECT_FALSE(fs::exists(*XPCServicePath(name)));

    Recorder recorder;
    server.RunServer(recorder.Handler());
    ASSERT_TRUE(server.IsRunning());
    IPCClient client("c", name, kTransportXPC, {}, 3000, false, false);
    ASSERT_FALSE(client.SendRequest("again", true));
    std::string reply;
    EXPECT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(reply, "echo:again");
}

// The notification handler runs on the connection's own thread: it may drop
// that connection for a new one, and a wait for a reply there ends at once.
TEST(XPCTransport, TheNotificationHandlerMayReconnectButNotWaitForAReply)
{
    const std::string name = ServiceName("fromhandler");
    IPCServer server(name, kTransportXPC);
    Recorder recorder;
    server.RunServer(recorder.Handler());

    std::unique_ptr<IPCClient> client;
    // The value -1 marks a step that the handler has not finished yet; the test polls for it to
    // change before reading the code.
    std::atomic<int> reconnectCode{-1}, waitCode{-1}, sendCode{-1};
    // The handler reaches the client through the pointer captured by reference. The pointer is set
    // by the time a notification can arrive, since the server sends the first one only after the
    // exchange below.
    client = std::make_unique<IPCClient>(
        "c", name, kTransportXPC,
        [&](const std::string& text) {
            if (text == "reconnect")
                reconnectCode.store(client->Reconnect().code);
            if (text == "ask")
            {
                // The send result is stored before the wait result, so once the test sees waitCode
                // change, sendCode is final too.
                sendCode.store(client->SendRequest("from the handler", false).code);
                std::string reply = "untouched";
                waitCode.store(client->WaitForReply(reply).code);
            }
        },
        3000, false, false);
    ASSERT_FALSE(client->SendRequest("hello", true));
    std::string reply;
    ASSERT_FALSE(client->WaitForReply(reply));
    const auto first = recorder.Last();

    server.SendMessage(first, "ask");
    ASSERT_TRUE(Eventually([&] { return waitCode.load() != -1; }));
    EXPECT_EQ(sendCode.load(), IPCErrorCode::kNoError);
    EXPECT_EQ(waitCode.load(), IPCErrorCode::kConnectionError);
    EXPECT_TRUE(Eventually([&] { return recorder.Count() == 2; })) << "the request itself was sent";
    // If the request dropped in the handler still counted as outstanding, this send would be
    // refused with kRequestPending. The check of the text below also shows that the reply to the
    // dropped request is not handed out for this one.
    ASSERT_FALSE(client->SendRequest("after the handler", false)) << "the dropped request is not outstanding";
    EXPECT_FALSE(client->WaitForReply(reply));
    EXPECT_EQ(reply, "echo:after the handler");

    // The notification goes to the first session, whose connection the handler then replaces. The
    // server sees the new connection as a second peer, number 1, and for a moment may count both.
    server.SendMessage(first, "reconnect");
    ASSERT_TRUE(Eventually([&] { return reconnectCode.load() != -1; }));
    EXPECT_EQ(reconnectCode.load(), IPCErrorCode::kNoError);
    ASSERT_FALSE(client->SendRequest("on the new connection", false));
    EXPECT_FALSE(client->WaitForReply(reply));
    EXPECT_EQ(reply, "echo:on the new connection");
    EXPECT_EQ(recorder.Last()->GetId(), 1) << "the handler opened a new connection";
    EXPECT_FALSE(client->Connect().second) << "and it counts as connected";
    EXPECT_TRUE(Eventually([&] { return server.GetSessionCount() == 1; })) << "the old one has ended";
    client.reset();
    EXPECT_TRUE(Eventually([&] { return server.GetSessionCount() == 0; }));

    // Not supported, but a client destroyed by its own handler does not take the process down.
    std::atomic<bool> left{false};
    client = std::make_unique<IPCClient>(
        "c", name, kTransportXPC,
        [&](const std::string&) {
            // The handler itself goes with the client: only what is on the stack is used after.
            std::atomic<bool>* flag = &left;
            client.reset();
            flag->store(true);
        },
        3000, false, false);
    ASSERT_FALSE(client->SendRequest("hello", true));
    ASSERT_FALSE(client->WaitForReply(reply));
    server.SendMessage(recorder.Last(), "leave");
    EXPECT_TRUE(Eventually([&] { return left.load(); }));
    EXPECT_TRUE(Eventually([&] { return server.GetSessionCount() == 0; })) << "its connection has ended";
}

// The handler's own wait drops the outstanding request; a caller already
// waiting for it still gets its reply.
TEST(XPCTransport, ARequestDroppedByTheHandlersWaitStillAnswersItsWaitingCaller)
{
    const std::string name = ServiceName("dropped");
    IPCServer server(name, kTransportXPC);
    Recorder recorder;
    server.RunServer(recorder.Handler());

    std::unique_ptr<IPCClient> client;
    std::atomic<bool> requestSent{false};
    std::atomic<int> dropCode{-1};
    client = std::make_unique<IPCClient>(
        "c", name, kTransportXPC,
        [&](const std::string&) {
            // The handler stays on the connection's thread until the request has been sent, so the
            // reply cannot be taken in before the handler's own wait has dropped that request.
            Eventually([&] { return requestSent.load(); });
            // The caller is in its wait by now, in all but the rarest runs (retried below).
            std::this_thread::sleep_for(50ms);
            std::string untouched = "untouched";
            dropCode.store(client->WaitForReply(untouched).code);
        },
        3000, false, false);
    ASSERT_FALSE(client->SendRequest("hello", true));
    std::string reply;
    ASSERT_FALSE(client->WaitForReply(reply));
    const auto first = recorder.Last();

    bool reached = false;
    // Whether the caller is already waiting when the handler drops the request depends on
    // scheduling, so up to five rounds are made until one hits the order that is wanted.
    for (int attempt = 0; attempt < 5 && !reached; ++attempt)
    {
        requestSent.store(false);
        dropCode.store(-1);
        server.SendMessage(first, "drop");
        const std::string text = "late " + std::to_string(attempt);
        ASSERT_FALSE(client->SendRequest(text, false));
        requestSent.store(true);
        reply.clear();
        const IPCErrorCode code = client->WaitForReply(reply);
        // Waits for the handler to finish its part before the result is judged. Otherwise the next
        // round could reset both flags while the old handler call is still using them.
        ASSERT_TRUE(Eventually([&] { return dropCode.load() != -1; }));
        if (code.code == IPCErrorCode::kNoRequestPending)
            continue;  // the handler dropped it before this wait began
        reached = true;
        EXPECT_EQ(code.code, IPCErrorCode::kNoError);
        EXPECT_EQ(reply, "echo:" + text);
        EXPECT_EQ(dropCode.load(), IPCErrorCode::kConnectionError);
    }
    EXPECT_TRUE(reached);
}

// Only a peer of our own user is served. A second user needs root: the peer
// is a child that connects as another user.
TEST(XPCTransport, APeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    const std::string name = ServiceName("otheruser");
    IPCServer server(name, kTransportXPC);
    Recorder recorder;
    server.RunServer(recorder.Handler());
    sockaddr_un address{};
    const auto length = MakeSocketAddress(*XPCServicePath(name), address);
    // Address and frame are made before the fork. The server's threads do not exist in the child,
    // and one of them may have held the heap's lock at that moment, so the child must not allocate
    // memory.
    const std::string frame = Frame("stranger", "let me in");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Another effective user; the file system still sees root, so the private folder is reached.
        if (::syscall(SYS_setresuid, -1, 65534, -1) != 0)
            ::_exit(2);
        ::syscall(SYS_setfsuid, 0);
        // Only the effective user was changed; -1 left the real and saved ones alone. Linux moves
        // the file system user along with the effective one, so it was set back to root
        // separately, or connect() could fail on the private folder instead of reaching the
        // server.
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), length) != 0)
            ::_exit(3);
        ::send(socket, frame.data(), frame.size(), MSG_NOSIGNAL);
        // A server that lets the stranger in and stays silent would leave recv blocked. After five
        // seconds it fails with another error than a reset, and the child exits with 4.
        timeval limit{5, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        char byte;
        // Being refused shows as an end of stream or as a reset, the latter when the server closes
        // with the frame still unread. Both give 0. The child leaves through _exit so that it does
        // not run the exit handlers or flush the buffers it inherited from the test process.
        const ssize_t got = ::recv(socket, &byte, 1, 0);
        ::_exit(got == 0 || (got < 0 && errno == ECONNRESET) ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no second user, 3: not reached, 4: not refused";
    // The child has seen its connection closed by now, so a message that was going to be handled
    // would have had its chance. Neither a message nor a session may be left of it.
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_EQ(server.GetSessionCount(), 0u);
}
