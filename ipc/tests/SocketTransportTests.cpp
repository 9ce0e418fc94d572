/*
 * Tests the socket transport from the outside, from single frames and the checks on peers and
 * folders up to whole servers driven by real clients and raw sockets within one process. A global
 * environment points XDG_RUNTIME_DIR at a folder of this process before the tests run, and
 * generated server names keep one test's socket apart from another's. The server helpers run a
 * handler that echoes what arrives, while the raw peer sends bytes a well-behaved client would
 * not. Handlers run apart from the test body, so outcomes are polled with a deadline or read from
 * a socket with a receive timeout.
 */
#include "IPCServer.h"
#include "SocketEndpoint.h"
#include "SocketFrame.h"
#include "SocketServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <ctime>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Quarvin::IPC;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

// Every test process gets its own runtime folder, so names never meet another run's.
class RuntimeFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mFolder = fs::temp_directory_path() / ("solvane-ipc-" + std::to_string(::getpid()));
        fs::create_directories(mFolder);
        // The mode from create_directories depends on the umask and may let others in; this
        // replaces it with exactly 0700.
        fs::permissions(mFolder, fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", mFolder.c_str(), 1);
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }

private:
    fs::path mFolder;
};
// The initializer runs before main, so the environment is registered by the time the tests start.
// Googletest takes ownership of the pointer, so nothing here deletes it.
const auto* const kRuntime = ::testing::AddGlobalTestEnvironment(new RuntimeFolder);

std::string UniqueName(const char* what)
{
    // One counter serves all prefixes: if the first call asks for "echo" and the next for "slow",
    // they get "echo.0" and "slow.1".
    static std::atomic<int> counter{0};
    return std::string(what) + "." + std::to_string(counter++);
}

// The condition is tested before the clock, so one that already holds returns at once without
// sleeping. It runs on the calling thread and may take locks of its own; the deadline is looked at
// only between calls, so a condition that blocks is not interrupted.
template <typename F>
bool WaitFor(F&& condition, std::chrono::milliseconds limit = 3000ms)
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

// A peer that writes raw bytes, to send frames the client would never send.
class RawPeer
{
public:
    explicit RawPeer(const std::string& serverName)
    {
        mSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        // The name must be one that has a socket path, because the optional is dereferenced
        // directly.
        const auto length = MakeSocketAddress(*SocketPathForName(serverName), address);
        // The fatal ASSERT macros cannot be used in a constructor, so the result is kept for the
        // test to check through Connected.
        mConnected = ::connect(mSocket, reinterpret_cast<sockaddr*>(&address), length) == 0;
    }
    ~RawPeer() { ::close(mSocket); }
    bool Connected() const { return mConnected; }
    void Write(std::string_view bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into a failed assertion instead of a
        // SIGPIPE that would end the whole test process. A failure here returns from Write only;
        // the calling test goes on.
        ASSERT_EQ(::send(mSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // True when the server closed the connection within the limit.
    bool ClosedByServer()
    {
        timeval limit{2, 0};
        ::setsockopt(mSocket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        char byte;
        // Only an orderly end of stream gives 0. A timeout or an error gives -1, and a byte sent
        // by the server gives 1, so all of these count as not closed.
        return ::recv(mSocket, &byte, 1, 0) == 0;
    }
    // Reads the 4-byte length word, then exactly that many payload bytes; MSG_WAITALL joins
    // partial arrivals. Each failure has its own marker text, so a failed comparison in a test
    // shows which step went wrong.
    std::string ReadFrameText()
    {
        timeval limit{2, 0};
        ::setsockopt(mSocket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        unsigned char length[4];
        if (::recv(mSocket, length, 4, MSG_WAITALL) != 4)
            return "<none>";
        std::string payload(ReadLengthWord(length), '\0');
        if (::recv(mSocket, payload.data(), payload.size(), MSG_WAITALL) != static_cast<ssize_t>(payload.size()))
            return "<short>";
        const auto frame = ParseFrame(payload);
        return frame ? ReadMessageText(payload, frame->mTextPos) : "<invalid>";
    }

private:
    int mSocket = -1;
    bool mConnected = false;
};

// A server that answers "echo:" + text and counts what it handled.
struct EchoServer
{
    // RunServer is called in the body, when the members declared after the server are already
    // built, so even the first handler call can use them.
    explicit EchoServer(std::string name = UniqueName("echo")) : server(name, kTransportSocket)
    {
        // The "throw" text leaves before anything is recorded, so Count does not include it. The
        // inner block releases the mutex before Reply, so the server never sends while the test's
        // lock is held.
        server.RunServer([this](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool reply) {
            if (text == "throw")
                throw std::runtime_error("handler failure");
            {
                std::lock_guard<std::mutex> lock(mutex);
                received.push_back(text);
                lastSession = session;
            }
            if (reply)
                session->Reply("echo:" + text);
        });
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received.size();
    }
    IPCServer server;
    std::mutex mutex;
    std::vector<std::string> received;
    // Weak, so that the test does not keep a session alive that the server has dropped; lock it
    // before use.
    std::weak_ptr<IMessageServer::Session> lastSession;
};

// Drops the 4-byte length word. The frame must hold at least those 4 bytes, or substr throws.
std::string Payload(std::string_view frame)
{
    return std::string(frame.substr(4));
}

} // namespace

// ---- Frames

TEST(SocketFrame, BuildsTheDocumentedBytes)
{
    const std::string frame = BuildFrame("ab", '1', "message", "help");
    // The payload has 10 bytes for the source line, 8 for the reply line and 12 for the message,
    // 30 in all; with the length word that makes 34. The 30 appears below as 0x1E, lowest byte
    // first.
    ASSERT_EQ(frame.size(), 34u);
    EXPECT_EQ(frame.substr(0, 4), std::string("\x1E\0\0\0", 4));
    EXPECT_EQ(Payload(frame), "source:ab\nreply:1\nmessage:help");
    // A reply flag of 0, unlike the character '0', leaves the reply line out altogether.
    EXPECT_EQ(Payload(BuildFrame("srv", 0, "message", "OK")), "source:srv\nmessage:OK");
}

// One row of the parsing table. The fields after valid are compared only when the payload is
// expected to parse.
struct FrameCase
{
    const char* name;
    const char* payload;
    bool valid;
    const char* sender;
    bool replyWanted;
    bool notification;
    const char* text;
};

// Googletest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameParsing : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(FrameParsing, ReadsSenderFlagsAndText)
{
    const FrameCase& c = GetParam();
    // The payload is passed without its length word. Parsing only locates the text;
    // ReadMessageText extracts it afterwards from the same payload, starting at mTextPos.
    const auto frame = ParseFrame(c.payload);
    ASSERT_EQ(frame.has_value(), c.valid);
    if (!frame)
        return;
    EXPECT_EQ(frame->mSender, c.sender);
    EXPECT_EQ(frame->mReplyWanted, c.replyWanted);
    EXPECT_EQ(frame->mIsNotification, c.notification);
    EXPECT_EQ(ReadMessageText(c.payload, frame->mTextPos), c.text);
}

// The rows fix the edges of the format. Any single character may follow "source", as in
// "source=name". The reply value must be one exact character, so "2", "10", " 1" and an empty
// value are all refused. Line feeds before the text are all dropped but only one after it:
// "\n\na\n\nb\n" becomes "a\n\nb", and "a\n\n" becomes "a\n". The names end up in the test names,
// so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameParsing,
    ::testing::Values(FrameCase{"Plain", "source:x\nmessage:y", true, "x", false, false, "y"},
                      FrameCase{"ReplyEmptyText", "source:x\nreply:1\nmessage:", true, "x", true, false, ""},
                      FrameCase{"AnySeparatorAfterSource", "source=name\nmessage:t", true, "name", false, false, "t"},
                      FrameCase{"Notification", "source:s\nnotif:n", true, "s", false, true, "n"},
                      FrameCase{"LineFeedsTrimmed", "source:x\nmessage:\n\na\n\nb\n", true, "x", false, false,
                                "a\n\nb"},
                      FrameCase{"OneFinalLineFeedDropped", "source:x\nmessage:a\n\n", true, "x", false, false, "a\n"},
                      FrameCase{"Empty", "", false, "", false, false, ""},
                      FrameCase{"ShortFirstLine", "source\nmessage:y", false, "", false, false, ""},
                      FrameCase{"NotSource", "sender:x\nmessage:y", false, "", false, false, ""},
                      FrameCase{"ReplyTwo", "source:x\nreply:2\nmessage:y", false, "", false, false, ""},
                      FrameCase{"ReplyTen", "source:x\nreply:10\nmessage:y", false, "", false, false, ""},
                      FrameCase{"ReplyBlank", "source:x\nreply: 1\nmessage:y", false, "", false, false, ""},
                      FrameCase{"ReplyEmpty", "source:x\nreply:\nmessage:y", false, "", false, false, ""},
                      FrameCase{"OtherKey", "source:x\nreply:0\ntext:y", false, "", false, false, ""},
                      FrameCase{"NoKey", "source:x\n", false, "", false, false, ""}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// ---- Endpoint

TEST(SocketEndpoint, OnlyOurOwnUserMayTalkToUs)
{
    // The rule is plain equality of the two user ids: 0, the superuser, gets no exception on
    // either side.
    EXPECT_TRUE(IsPeerAllowed(1000, 1000));
    EXPECT_FALSE(IsPeerAllowed(1001, 1000));
    EXPECT_FALSE(IsPeerAllowed(0, 1000));
    EXPECT_FALSE(IsPeerAllowed(1000, 0));
}

TEST(SocketEndpoint, SocketsLiveInAPrivateFolderWithPrivateModes)
{
    EchoServer echo;
    const auto path = SocketPathForName(echo.server.name);
    ASSERT_TRUE(path);
    struct stat info{};
    // lstat does not follow links, so a symbolic link in place of the folder or the socket would
    // not pass as the real thing.
    ASSERT_EQ(::lstat(fs::path(*path).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(path->c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // Only the group and other bits must be clear; the owner's bits are left open, unlike the
    // exact 0700 asked of the folder.
    EXPECT_EQ(info.st_mode & 077, 0u);
    EXPECT_FALSE(SocketPathForName("a/b"));
}

TEST(SocketEndpoint, RefusesAFolderThatIsALinkOrOpenToOthers)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied before the variable is changed, since setenv may invalidate the pointer that getenv
    // returned.
    const std::string restore = saved ? saved : "";
    const fs::path root = fs::temp_directory_path() / ("solvane-ipc-bad-" + std::to_string(::getpid()));
    fs::create_directories(root / "target");
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);

    fs::create_directory_symlink(root / "target", root / "quarvin");
    auto viaLink = PrivateSocketFolder();
    // Both no folder at all and a fallback somewhere else are accepted; only the use of the linked
    // folder itself fails.
    EXPECT_TRUE(!viaLink || *viaLink != (root / "quarvin").string()) << "a linked folder was used";
    // Removes the link and not its target, which frees the name for the real folder of the second
    // half.
    fs::remove(root / "quarvin");

    fs::create_directory(root / "quarvin");
    fs::permissions(root / "quarvin", fs::perms::owner_all | fs::perms::group_all);
    auto open = PrivateSocketFolder();
    EXPECT_TRUE(!open || *open != (root / "quarvin").string()) << "a group-writable folder was used";

    ::setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
    fs::remove_all(root);
}

// ---- Server and client

TEST(SocketTransport, RequestGetsItsReplyAndOneWayMessagesGetNone)
{
    EchoServer echo;
    ASSERT_TRUE(echo.server.IsListening());
    IPCClient client("tester", echo.server.name, kTransportSocket, {}, 2000, false, false);
    // An IPCErrorCode converts to true when it holds an error, so ASSERT_FALSE here means that the
    // call succeeded.
    ASSERT_FALSE(client.SendRequest("hello\nworld", true));
    std::string reply;
    EXPECT_EQ(client.WaitForReply(reply).code, IPCErrorCode::kNoError);
    EXPECT_EQ(reply, "echo:hello\nworld");

    EXPECT_FALSE(client.SendMessage("one-way", false));
    // A one-way message has no reply to wait for, so the handler's count is polled: one for the
    // request and one for this message.
    ASSERT_TRUE(WaitFor([&] { return echo.Count() == 2; }));
    EXPECT_EQ(echo.received[1], "one-way");
    ASSERT_TRUE(WaitFor([&] { return echo.server.GetSessionCount() == 1; }));
    auto session = echo.lastSession.lock();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->GetClientName(), "tester");
    // Session numbers start at 1, and both messages travelled over the same connection.
    EXPECT_EQ(session->GetId(), 1);
}

TEST(SocketTransport, ClientStateErrors)
{
    EchoServer echo;
    IPCClient client("c", echo.server.name, kTransportSocket, {}, 2000, false, false);
    std::string reply = "untouched";
    EXPECT_EQ(client.WaitForReply(reply).code, IPCErrorCode::kNoRequestPending);
    EXPECT_EQ(reply, "untouched");
    ASSERT_FALSE(client.SendRequest("a", true));
    // One request may be outstanding at a time. Until WaitForReply has collected its answer, both
    // a second request and a plain message are refused.
    EXPECT_EQ(client.SendRequest("b", true).code, IPCErrorCode::kRequestPending);
    EXPECT_EQ(client.SendMessage("b", true).code, IPCErrorCode::kRequestPending);
    EXPECT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(reply, "echo:a");
    const auto [code, opened] = client.Connect();
    EXPECT_FALSE(code);
    // The second value tells whether a connection attempt was made; a client that is already
    // connected makes none and reports no error.
    EXPECT_FALSE(opened);

    IPCClient nobody("c", UniqueName("nobody"), kTransportSocket, {}, 500, false, false);
    const auto [failure, attempted] = nobody.Connect();
    EXPECT_EQ(failure.code, IPCErrorCode::kConnectionError);
    EXPECT_TRUE(attempted);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(nobody.SendRequest("x", false).code, IPCErrorCode::kConnectionError);
    // The bound lies below the client's 500 ms limit, so a call that waited the limit out would be
    // caught.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 400ms) << "a request without connection must fail at once";
    EXPECT_EQ(nobody.SendMessage("x", true).code, IPCErrorCode::kConnectionError) << "the failed connect's code";
    EXPECT_EQ(nobody.WaitForReply(reply).code, IPCErrorCode::kNoRequestPending) << "nothing was sent";
}

TEST(SocketTransport, SplitAndJoinedFramesAreReassembled)
{
    EchoServer echo;
    RawPeer peer(echo.server.name);
    ASSERT_TRUE(peer.Connected());
    const std::string one = BuildFrame("raw", '0', "message", "first");
    // Single bytes with pauses make the server meet a partial length word as well as a partial
    // payload.
    for (char byte : one)
    {
        peer.Write(std::string_view(&byte, 1));
        std::this_thread::sleep_for(1ms);
    }
    // Two frames in one write: the server must go on to the second without waiting for more input.
    // Only the third message asks for a reply, so its echo is the first frame this peer receives.
    peer.Write(BuildFrame("raw", '0', "message", "second") + BuildFrame("raw", '1', "message", "third"));
    EXPECT_EQ(peer.ReadFrameText(), "echo:third");
    ASSERT_TRUE(WaitFor([&] { return echo.Count() == 3; }));
    EXPECT_EQ(echo.received, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(SocketTransport, BadFramesCloseOnlyTheirSession)
{
    EchoServer echo;
    // Lowest byte first this is 0x00200001, or 2097153, one more than 2 MiB. The explicit size is
    // needed because a plain literal would end at the first zero byte.
    const std::string oversized("\x01\x00\x20\x00", 4); // 2 MiB announced
    const std::string zero("\x00\x00\x00\x00", 4);
    // The first two fail on the length word alone; the third has a correct length but a reply
    // value that parsing refuses. Each uses a new peer, as the server closes the one before.
    for (const std::string& bad : {oversized, zero, BuildFrame("raw", '7', "message", "x")})
    {
        RawPeer peer(echo.server.name);
        ASSERT_TRUE(peer.Connected());
        peer.Write(bad);
        EXPECT_TRUE(peer.ClosedByServer());
    }
    IPCClient client("c", echo.server.name, kTransportSocket, {}, 2000, false, false);
    ASSERT_FALSE(client.SendRequest("still serving", true));
    std::string reply;
    EXPECT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(reply, "echo:still serving");
}

TEST(SocketTransport, AThrowingHandlerLeavesTheServerServing)
{
    EchoServer echo;
    IPCClient client("c", echo.server.name, kTransportSocket, {}, 300, false, false);
    ASSERT_FALSE(client.SendRequest("throw", true));
    std::string reply;
    // The handler threw before it could reply, so nothing is sent and the client waits out its 300
    // ms. The timeout also ends the pending state, which lets the next request go out.
    EXPECT_EQ(client.WaitForReply(reply).code, IPCErrorCode::kTimeout);
    EXPECT_TRUE(echo.server.IsRunning());
    ASSERT_FALSE(client.SendRequest("next", true));
    EXPECT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(reply, "echo:next");
}

TEST(SocketTransport, ALateReplyNeverAnswersTheNextRequest)
{
    const std::string name = UniqueName("slow");
    IPCServer server(name, kTransportSocket);
    server.RunServer([](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool reply) {
        if (text == "slow")
            std::this_thread::sleep_for(400ms);
        if (reply)
            session->Reply("re:" + text);
    });
    IPCClient client("c", name, kTransportSocket, {}, 150, false, false);
    ASSERT_FALSE(client.SendRequest("slow", true));
    std::string reply;
    EXPECT_EQ(client.WaitForReply(reply).code, IPCErrorCode::kTimeout);
    EXPECT_EQ(reply, "");
    // The client gave up at about 150 ms and the handler replies at about 400 ms. Waiting until
    // about 550 ms puts the stale "re:slow" ahead of the next request, where it could be mistaken
    // for the answer to "fast".
    std::this_thread::sleep_for(400ms);
    ASSERT_FALSE(client.SendRequest("fast", true));
    EXPECT_FALSE(client.WaitForReply(reply));
    EXPECT_EQ(reply, "re:fast");
}

// A handler may leave a request unanswered and reply later from another
// thread; the server serves other sessions meanwhile.
TEST(SocketTransport, ARequestAnsweredLaterLeavesTheServerServing)
{
    const std::string name = UniqueName("later");
    IPCServer server(name, kTransportSocket);
    std::mutex mutex;
    std::weak_ptr<IMessageServer::Session> waiting;
    server.RunServer([&](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool reply) {
        if (text == "later")
        {
            std::lock_guard<std::mutex> lock(mutex);
            waiting = session;
            // Returning without Reply leaves the request open; the weak pointer is all that is
            // needed to answer it later.
            return;
        }
        if (reply)
            session->Reply("re:" + text);
    });
    IPCClient first("a", name, kTransportSocket, {}, 5000, false, false);
    ASSERT_FALSE(first.SendRequest("later", true));
    const auto received = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        // A weak pointer that was never assigned counts as expired, so this also tells whether the
        // handler has run.
        return !waiting.expired();
    };
    while (!received())
        std::this_thread::sleep_for(1ms);

    IPCClient second("b", name, kTransportSocket, {}, 5000, false, false);
    ASSERT_FALSE(second.SendRequest("now", true));
    std::string reply;
    // The first request is still unanswered here, so this reply shows that an open request does
    // not block the worker.
    EXPECT_FALSE(second.WaitForReply(reply));
    EXPECT_EQ(reply, "re:now");

    std::thread([&] {
        // The handler takes this lock under the server's: reply outside it.
        std::weak_ptr<IMessageServer::Session> session;
        {
            std::lock_guard<std::mutex> lock(mutex);
            session = waiting;
        }
        server.ReplyLater(session, "done");
    }).join();
    EXPECT_FALSE(first.WaitForReply(reply));
    EXPECT_EQ(reply, "done");
}

TEST(SocketTransport, NotificationsAndInjectedMessages)
{
    EchoServer echo;
    std::mutex mutex;
    std::vector<std::string> notes;
    IPCClient client("c", echo.server.name, kTransportSocket,
                     [&](const std::string& text) {
                         std::lock_guard<std::mutex> lock(mutex);
                         notes.push_back(text);
                     },
                     2000, false, true);
    ASSERT_FALSE(client.SendMessage("hi", true));
    // The session is recorded only when the handler runs. Without this wait, lastSession could
    // still be empty and the notification would have no target.
    ASSERT_TRUE(WaitFor([&] { return echo.Count() == 1; }));
    echo.server.SendMessage(echo.lastSession, "news");
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !notes.empty();
    }));
    EXPECT_EQ(notes[0], "news");
    EXPECT_TRUE(WaitFor([&] { return !echo.server.HasPendingMessages(); }));

    // A strong pointer, so that the injected session can still be examined after the handler has
    // returned.
    std::shared_ptr<IMessageServer::Session> injectedSession;
    IPCServer server(UniqueName("inject"), kTransportSocket);
    // If this were kept and delivered after the start, the handler's check for "ping" would fail.
    server.InjectMessage("early", "dropped"); // not running yet
    std::atomic<int> calls{0};
    server.RunServer([&](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool reply) {
        EXPECT_EQ(text, "ping");
        EXPECT_FALSE(reply);
        injectedSession = session;
        // Raised after the session is stored: once the test sees the atomic count at 1, it can
        // read injectedSession without a lock.
        ++calls;
    });
    // A second RunServer on a running server must change nothing. If its handler took over, the
    // count would become 100 and the wait for 1 would fail.
    server.RunServer([&](std::shared_ptr<IMessageServer::Session>, const std::string&, bool) { calls += 100; });
    server.InjectMessage("tester", "ping");
    ASSERT_TRUE(WaitFor([&] { return calls.load() == 1; }));
    EXPECT_EQ(injectedSession->GetClientName(), "tester");
    // An injected message has no peer behind it: its session has the id -1, is not valid and
    // refuses replies.
    EXPECT_EQ(injectedSession->GetId(), -1);
    EXPECT_FALSE(injectedSession->IsValid());
    EXPECT_FALSE(injectedSession->Reply("x"));
    server.SendMessage(injectedSession, "to nobody");
    // A notification that cannot be delivered must still leave the pending count, or this would
    // stay true for good.
    EXPECT_TRUE(WaitFor([&] { return !server.HasPendingMessages(); }));
}

TEST(SocketTransport, OneServerHoldsANameAndTheNextTakesItOver)
{
    const std::string name = UniqueName("shared");
    auto first = std::make_unique<EchoServer>(name);
    ASSERT_TRUE(first->server.IsListening());
    EchoServer second(name);
    // That something does not happen cannot be polled for, so the second server gets a fixed time
    // in which it might wrongly take the name.
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(second.server.IsListening());
    {
        IPCClient client("c", name, kTransportSocket, {}, 2000, false, false);
        ASSERT_FALSE(client.SendMessage("to first", true));
        ASSERT_TRUE(WaitFor([&] { return first->Count() == 1; }));
    }
    first.reset();
    // Nobody calls the second server again: it has to notice by itself, within a second, that the
    // name is free.
    EXPECT_TRUE(WaitFor([&] { return second.server.IsListening(); }, 1000ms));
}

TEST(SocketTransport, AStaleSocketFileIsReplaced)
{
    const std::string name = UniqueName("stale");
    const std::string path = *SocketPathForName(name);
    {
        // bind creates the socket file and close does not remove it, which leaves what a crashed
        // server would: a path on which nobody listens.
        const int leftover = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        const auto length = MakeSocketAddress(path, address);
        ASSERT_EQ(::bind(leftover, reinterpret_cast<sockaddr*>(&address), length), 0);
        ::close(leftover);
    }
    EchoServer echo(name);
    EXPECT_TRUE(echo.server.IsListening());
    echo.server.StopServer();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + ".lock"));
}

// A socket server answering "echo:" + text, with limits of its own.
struct LimitedServer
{
    // Uses SocketServer directly to reach SetLimits, and sets the limits before the server starts
    // to run.
    explicit LimitedServer(const SocketServerLimits& limits) : server(UniqueName("limited"))
    {
        server.SetLimits(limits);
        server.RunServer([](std::shared_ptr<IMessageServer::Session> session, const std::string& text, bool reply) {
            if (reply)
                session->Reply("echo:" + text);
        });
    }
    SocketServer server;
};

TEST(SocketTransport, SessionsAreCappedAndQuietOrUnfinishedOnesClosed)
{
    SocketServerLimits capped;
    capped.mMaxSessions = 2;
    LimitedServer few(capped);
    // The peers connect one after another, so the third is the one beyond the cap of 2.
    RawPeer first(few.server.name), second(few.server.name), third(few.server.name);
    ASSERT_TRUE(WaitFor([&] { return few.server.GetSessionCount() == 2; }));
    EXPECT_TRUE(third.ClosedByServer()) << "a peer beyond the cap is refused";
    first.Write(BuildFrame("raw", '1', "message", "kept"));
    EXPECT_EQ(first.ReadFrameText(), "echo:kept");

    SocketServerLimits quick;
    quick.mIdleTimeout = 300ms;
    quick.mFrameTimeout = 300ms;
    LimitedServer strict(quick);
    // One limit for each peer: the first sends nothing and meets the idle limit, the second stops
    // in the middle of a frame and meets the frame limit. ClosedByServer waits up to 2 s, well
    // past both.
    RawPeer quiet(strict.server.name), unfinished(strict.server.name);
    unfinished.Write(std::string("\x40\x00\x00\x00", 4) + "source:x"); // 64 bytes announced, 8 sent
    EXPECT_TRUE(quiet.ClosedByServer());
    EXPECT_TRUE(unfinished.ClosedByServer());
    EXPECT_TRUE(WaitFor([&] { return strict.server.GetSessionCount() == 0; }));
}

// A session whose request awaits its late reply is not quiet: the idle
// limit closes a quiet peer beside it, and the late reply still arrives.
TEST(SocketTransport, ASessionAwaitingALateReplyOutlivesTheIdleLimit)
{
    SocketServerLimits quick;
    quick.mIdleTimeout = 300ms;
    SocketServer server(UniqueName("pending"));
    server.SetLimits(quick);
    std::mutex mutex;
    std::weak_ptr<IMessageServer::Session> waiting;
    server.RunServer([&](std::shared_ptr<IMessageServer::Session> session, const std::string&, bool) {
        std::lock_guard<std::mutex> lock(mutex);
        waiting = session;
    });
    RawPeer asking(server.name);
    asking.Write(BuildFrame("raw", '1', "message", "import"));
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !waiting.expired();
    }));
    // Connected after the request was read: once it is closed, the asking
    // session has been quiet for longer than the limit too.
    RawPeer quiet(server.name);
    EXPECT_TRUE(quiet.ClosedByServer());
    std::weak_ptr<IMessageServer::Session> session;
    {
        // The handler takes this lock under the server's: reply outside it.
        std::lock_guard<std::mutex> lock(mutex);
        session = waiting;
    }
    server.ReplyLater(session, "imported");
    EXPECT_EQ(asking.ReadFrameText(), "imported");
}

// A reply that never comes does not hold its session for ever: past its
// bound the session closes and no longer counts against the cap.
TEST(SocketTransport, ASessionWhoseReplyNeverComesClosesAtItsBound)
{
    SocketServerLimits quick;
    // The idle limit is the shorter one, but a session that awaits its reply is exempt from it, so
    // the 300 ms reply bound is what has to end this session.
    quick.mIdleTimeout = 100ms;
    quick.mReplyTimeout = 300ms;
    SocketServer server(UniqueName("unanswered"));
    server.SetLimits(quick);
    std::atomic<bool> asked{false};
    server.RunServer([&](std::shared_ptr<IMessageServer::Session>, const std::string&, bool) { asked = true; });
    RawPeer asking(server.name);
    asking.Write(BuildFrame("raw", '1', "message", "import"));
    ASSERT_TRUE(WaitFor([&] { return asked.load(); }));
    EXPECT_TRUE(asking.ClosedByServer());
    EXPECT_TRUE(WaitFor([&] { return server.GetSessionCount() == 0; }));
}

TEST(SocketTransport, OutOfDescriptorsTheListenerWaitsInsteadOfSpinning)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtimes need descriptors of their own";
#endif
    EchoServer echo;
    const std::string path = *SocketPathForName(echo.server.name);
    std::vector<int> peers;
    // Created before the limit is lowered, because connecting an existing socket needs no new
    // descriptor in this process.
    for (int i = 0; i < 2; ++i)
        peers.push_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Every descriptor number taken, then the peers knock: accept fails with EMFILE.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    int highest = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::stoi(entry.path().filename().string()));
    rlimit low = saved;
    // The limit is one above the highest allowed number: with 12 as the highest open descriptor it
    // becomes 13, and 0 to 12 stay usable.
    low.rlim_cur = static_cast<rlim_t>(highest + 1);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    // dup takes the lowest free number, so the loop fills every gap below the limit and ends when
    // dup fails.
    for (int fd; (fd = ::dup(peers[0])) >= 0;)
        fillers.push_back(fd);
    sockaddr_un address{};
    const auto length = MakeSocketAddress(path, address);
    // connect succeeds as soon as the peer is in the listener's backlog, even though the server
    // cannot accept it yet.
    for (int peer : peers)
        EXPECT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), length), 0);

    // The clock counts processor time of all threads in the process. Sleeping threads add almost
    // nothing, while a listener retrying in a tight loop would use close to the full 0.4 s.
    timespec before{}, after{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    std::this_thread::sleep_for(400ms);
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    for (int fd : fillers)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    // The nanosecond part may be negative and still sums correctly: from 1.9 s to 2.1 s gives 1 -
    // 0.8 = 0.2.
    const double cpu = double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) * 1e-9;
    EXPECT_LT(cpu, 0.15) << "seconds of processor time in 0.4 s of waiting";

    // With descriptors back, the waiting peers are served.
    const std::string frame = BuildFrame("raw", '0', "message", "late");
    for (int peer : peers)
        ASSERT_EQ(::send(peer, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    EXPECT_TRUE(WaitFor([&] { return echo.Count() == 2; }));
    for (int peer : peers)
        ::close(peer);
}

TEST(IPCFacades, RefuseTransportsThatDoNotExist)
{
    EXPECT_THROW(IPCServer("x", 7), std::invalid_argument);
    EXPECT_THROW(IPCServer("x", -1), std::invalid_argument);
    EXPECT_THROW(IPCClient("c", "x", 2, {}, 100, false, false), std::invalid_argument);
    // Construction does not connect, so a name that nobody serves is no error yet.
    EXPECT_NO_THROW(IPCClient("c", UniqueName("none"), kTransportXPC, {}, 100, false, false));
    const auto start = std::chrono::steady_clock::now();
    {
        // The block ends the server's life inside the measured time: destroying one that never ran
        // must not wait for a worker.
        IPCServer neverRun(UniqueName("idle"), kTransportSocket);
        EXPECT_FALSE(neverRun.IsRunning());
        EXPECT_FALSE(neverRun.IsListening());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
}

TEST(IPCErrorCodes, CompareByCodeOnly)
{
    IPCErrorCode a(IPCErrorCode::kConnectionError), b(IPCErrorCode::kConnectionError);
    a.message = "one";
    b.message = "two";
    EXPECT_EQ(a, b);
    // Code 0 means no error and converts to false, which is what the EXPECT_FALSE checks on calls
    // above rely on.
    EXPECT_FALSE(static_cast<bool>(IPCErrorCode(0)));
    EXPECT_TRUE(static_cast<bool>(a));
}
