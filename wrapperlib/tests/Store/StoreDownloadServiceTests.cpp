/*
 * Runs the download service against a real HTTP server in the same process, which can answer well,
 * badly, slowly or without end. A test adds a route for a pack id or a path, starts a service on
 * the server's address and waits for its reports, which arrive on another thread and are gathered
 * under a mutex. It then checks the result, the error text, the time taken and what is left in a
 * temporary folder. Routes are added before the request that needs them, and reports are attached
 * before the first request. One last test does without the server and reads from a folder.
 */
#include "Store/StoreDownloadService.h"

#include "TestZip.h"

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <future>
#include <optional>
#include <thread>
#include <tuple>

// The file's own names: its unity batch holds other test files.
namespace StoreDownloadServiceTestsLocal
{

namespace fs = std::filesystem;
using namespace Quarvin::JuceQuarvinLib;
using namespace StoreTest;
using namespace std::chrono_literals;

namespace
{

// How the server answers a request. The faulty kinds differ in which limit of the client they run
// into: the receive time-out, the size cap or the overall deadline.
enum class Serve
{
    Whole,
    Chunked,   // no length given
    Truncated, // the length promises twice what is sent
    Stalled,   // half is sent, then nothing until the test ends
    Slow,      // 1 KiB every 10 ms
    Endless,   // no length, 64 KiB blocks until the client goes
    Trickle,   // one byte every 50 ms: never silent long enough to time out
    NotFound
};

struct Route
{
    Serve mServe = Serve::Whole;
    std::string mBody;
};

// An HTTP server on 127.0.0.1 with a port of the system's choice.
class LoopbackServer
{
public:
    // Port 0 lets the system pick a free port, which BaseUrl reads back from the socket. The
    // server takes over the factory and the parameters allocated here.
    LoopbackServer()
        : mSocket(Poco::Net::SocketAddress("127.0.0.1", 0))
        , mServer(new Factory(*this), mSocket, new Poco::Net::HTTPServerParams)
    {
        mServer.start();
    }

    ~LoopbackServer()
    {
        // The release comes first: the loops in the handler test this flag, so they leave at their
        // next step even if their client is still connected.
        mRelease = true;
        mServer.stopAll(true);
        // Handlers still running read this object: they end soon once released.
        while (mActive.load() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(mSocket.address().port()) + "/store"; }

    // Id 42 becomes the route "/store/packs/42.zip", which matches what a client asks for when its
    // base address is BaseUrl().
    void Add(int32_t id, Route route) { AddPath("packs/" + std::to_string(id) + ".zip", std::move(route)); }
    void AddPath(const std::string& path, Route route)
    {
        std::lock_guard lock(mMutex);
        // Assignment replaces an existing route, so a test can change the answer for the same path
        // between two requests.
        mRoutes["/store/" + path] = std::move(route);
    }
    // Bytes the handlers have written, all requests together.
    uint64_t Sent() const { return mSent; }

private:
    class Handler : public Poco::Net::HTTPRequestHandler
    {
    public:
        explicit Handler(LoopbackServer& server)
            : mServer(server)
        {
        }

        void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override
        {
            ++mServer.mActive;
            // Counts the handler out on every way of leaving, the early return for a missing route
            // and an exception from a broken connection included. The server's destructor waits
            // for this count to reach 0.
            struct Done
            {
                std::atomic<int>& mActive;
                ~Done() { --mActive; }
            } done{mServer.mActive};
            // The route is copied under the lock and served without it. A long answer therefore
            // neither blocks other requests nor changes when a test replaces the route.
            std::optional<Route> route;
            {
                std::lock_guard lock(mServer.mMutex);
                if (auto it = mServer.mRoutes.find(request.getURI()); it != mServer.mRoutes.end())
                    route = it->second;
            }
            // One request per connection: the end of the handler ends the connection, which is how
            // a client notices that a truncated body is over.
            response.setKeepAlive(false);
            if (!route || route->mServe == Serve::NotFound)
            {
                response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
                response.send() << "not here";
                return;
            }
            const std::string& body = route->mBody;
            const size_t half = body.size() / 2;
            switch (route->mServe)
            {
            case Serve::Whole:
                response.setContentLength64(static_cast<Poco::Int64>(body.size()));
                response.send() << body;
                break;
            case Serve::Chunked:
                response.setChunkedTransferEncoding(true);
                response.send() << body;
                break;
            case Serve::Truncated:
                // A body of 1000 bytes is announced as 2000, so the connection ends with half of
                // the promise missing.
                response.setContentLength64(static_cast<Poco::Int64>(body.size() * 2));
                response.send() << body;
                break;
            case Serve::Stalled:
            {
                response.setContentLength64(static_cast<Poco::Int64>(body.size()));
                auto& out = response.send();
                out.write(body.data(), static_cast<std::streamsize>(half)).flush();
                // Holds the connection for 1000 waits of 5 ms, at least 5 seconds in all, unless
                // released. Tests that expect a quicker end must therefore get it from the client
                // and not from the server closing.
                for (int i = 0; i < 1000 && !mServer.mRelease; ++i)
                    std::this_thread::sleep_for(5ms);
                break;
            }
            case Serve::Slow:
            {
                response.setContentLength64(static_cast<Poco::Int64>(body.size()));
                auto& out = response.send();
                // The stream turns bad once the client has gone, which ends the loop. The last
                // block is shorter when the size is no multiple of 1024: 2500 bytes go out as
                // 1024, 1024 and 452.
                for (size_t at = 0; at < body.size() && out && !mServer.mRelease; at += 1024)
                {
                    out.write(body.data() + at, static_cast<std::streamsize>(std::min<size_t>(1024, body.size() - at)))
                        .flush();
                    std::this_thread::sleep_for(10ms);
                }
                break;
            }
            case Serve::Endless:
            {
                response.setChunkedTransferEncoding(true);
                auto& out = response.send();
                const std::string block(64 * 1024, ' ');
                while (out && !mServer.mRelease)
                {
                    out.write(block.data(), static_cast<std::streamsize>(block.size())).flush();
                    // The only place that adds to the counter, so Sent() stays 0 for the other
                    // kinds of answer.
                    mServer.mSent += block.size();
                }
                break;
            }
            case Serve::Trickle:
            {
                response.setContentLength64(static_cast<Poco::Int64>(body.size()));
                auto& out = response.send();
                // At 50 ms a byte, a body of 200000 bytes would take some 10000 seconds. In the
                // tests it is always the client that ends this.
                for (size_t at = 0; at < body.size() && out && !mServer.mRelease; ++at)
                {
                    out.write(body.data() + at, 1).flush();
                    std::this_thread::sleep_for(50ms);
                }
                break;
            }
            // Answered before the switch; it stands here so that the switch names every kind.
            case Serve::NotFound:
                break;
            }
        }

    private:
        LoopbackServer& mServer;
    };

    class Factory : public Poco::Net::HTTPRequestHandlerFactory
    {
    public:
        explicit Factory(LoopbackServer& server)
            : mServer(server)
        {
        }
        Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
        {
            return new Handler(mServer);
        }

    private:
        LoopbackServer& mServer;
    };

    // Guards mRoutes, which tests write while handler threads read. The flag and the counters are
    // atomic and need no lock.
    std::mutex mMutex;
    std::map<std::string, Route> mRoutes;
    std::atomic<bool> mRelease{false};
    std::atomic<uint64_t> mSent{0};
    std::atomic<int> mActive{0};
    // Declared before mServer because the constructor hands it to the server, and members are
    // built in the order of declaration.
    Poco::Net::ServerSocket mSocket;
    Poco::Net::HTTPServer mServer;
};

// Collects the service's reports from its worker thread.
struct Reports
{
    // Guards both maps. A test that reads them directly must hold it, and must let go before
    // calling one of the wait methods, which lock it themselves.
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::map<int32_t, std::vector<float>> mProgress;
    std::map<int32_t, std::pair<bool, std::string>> mFinished;

    // The callbacks keep a plain pointer to this object, so it has to exist for as long as the
    // service may still report.
    void Attach(IStoreDownloadService& service)
    {
        service.SetReports(
            [this](int32_t id, float fraction) {
                std::lock_guard lock(mMutex);
                mProgress[id].push_back(fraction);
                mChanged.notify_all();
            },
            [this](int32_t id, bool success, const std::string& error) {
                std::lock_guard lock(mMutex);
                // An id may finish once per Reports object. A second report for it fails the test
                // even if the outcome is the same.
                EXPECT_EQ(mFinished.count(id), 0u) << "finished twice";
                mFinished[id] = {success, error};
                mChanged.notify_all();
            });
    }

    // Waits up to 10 seconds. Without a report the test is marked as failed and a made-up failure
    // comes back, so that the caller goes on instead of hanging.
    std::pair<bool, std::string> WaitFinished(int32_t id)
    {
        std::unique_lock lock(mMutex);
        const bool done = mChanged.wait_for(lock, 10s, [&] { return mFinished.count(id) > 0; });
        EXPECT_TRUE(done) << "no report for " << id;
        return done ? mFinished[id] : std::make_pair(false, std::string("no report"));
    }

    // Returns once some of the body has arrived, which shows that the download is running and not
    // just queued. A report of 0 is not enough. After 10 seconds it returns without failing the
    // test.
    void WaitProgress(int32_t id)
    {
        std::unique_lock lock(mMutex);
        mChanged.wait_for(lock, 10s, [&] {
            const auto& p = mProgress[id];
            return !p.empty() && p.back() > 0.0f;
        });
    }
};

constexpr int32_t kId = 42;
// The space and the apostrophe are deliberate test input: the name is used as a folder and as a
// file name inside the archive.
const std::string kPack = "Pads O'Brien";

struct DownloadCase
{
    const char* mLabel;
    Serve mServe;
    std::vector<ZipEntry> mArchive;
    bool mSucceeds;
};

class StoreDownloadTests : public ::testing::TestWithParam<DownloadCase>
{
protected:
    TempFolder mRoot{"download"};
    // Reads mRoot, so it must stay declared after it.
    fs::path mDestination = mRoot.mPath / "packs" / kPack;
    LoopbackServer mServer;
    Reports mReports;

    // The cap is 1 MiB unless a test gives its own. The receive time-out of 300 ms is short so
    // that a stalled server is given up well within the 5 seconds that the parameterised test
    // allows.
    StoreDownloadOptions Options(uint64_t maxBytes = 1 << 20) const
    {
        StoreDownloadOptions options;
        options.baseUrl = mServer.BaseUrl();
        options.connectTimeout = 2000ms;
        options.receiveTimeout = 300ms;
        options.maxBytes = maxBytes;
        return options;
    }
};

// A good pack with one entry added at the end: whatever makes the archive fail or grow comes from
// that entry alone.
std::vector<ZipEntry> WithExtra(ZipEntry extra)
{
    auto entries = GoodPack(kPack);
    entries.push_back(std::move(extra));
    return entries;
}

} // namespace

TEST_P(StoreDownloadTests, DownloadsAndInstallsOnlyWhatIsWholeAndSafe)
{
    const auto& c = GetParam();
    mServer.Add(kId, {c.mServe, MakeZip(c.mArchive)});
    StoreDownloadService service(Options());
    mReports.Attach(service);
    ASSERT_TRUE(service.RequestDownload(kId, mDestination));

    const auto started = std::chrono::steady_clock::now();
    const auto [success, error] = mReports.WaitFinished(kId);
    // The stalled server holds its connection for at least this long, so that case can only pass
    // through the client's own time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(success, c.mSucceeds) << error;
    // The error text is empty on success and filled on failure, never the other way round.
    EXPECT_EQ(error.empty(), c.mSucceeds) << error;

    // Neither the archive nor a staging folder outlives the request.
    if (c.mSucceeds)
    {
        EXPECT_TRUE(fs::is_regular_file(mDestination / "Presets" / (kPack + ".json")));
        EXPECT_EQ(ReadFile(mDestination / "Presets" / "Keys" / "Soft.preset"), "soft");
        for (const auto& entry : ListTree(mRoot.mPath))
            EXPECT_TRUE(entry == "packs" || entry.rfind("packs/" + kPack, 0) == 0) << entry;
    }
    else
    {
        // The parent folder stays after a failure, and nothing else does. An entry that had
        // climbed out of the destination into the root would show up here too.
        EXPECT_EQ(ListTree(mRoot.mPath), std::vector<std::string>{"packs"});
    }

    std::lock_guard lock(mReports.mMutex);
    const auto& progress = mReports.mProgress[kId];
    // The fractions may repeat but never fall. Only an answer with a known length is held to end
    // at exactly 1.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    if (c.mSucceeds && c.mServe == Serve::Whole)
        EXPECT_FLOAT_EQ(progress.back(), 1.0f);
}

// The first two cases differ only in whether a length is announced. From ZipSlip on, the transfer
// itself is whole and the archive is at fault: "../../escaped.txt" would land in the test's root
// when resolved against the destination, the link entry carries the mode of a symbolic link with
// /etc as its content, and the last archive lacks the JSON file named after the pack.
INSTANTIATE_TEST_SUITE_P(
    Loopback, StoreDownloadTests,
    ::testing::Values(DownloadCase{"Whole", Serve::Whole, GoodPack(kPack), true},
                      DownloadCase{"Chunked", Serve::Chunked, GoodPack(kPack), true},
                      DownloadCase{"NotFound", Serve::NotFound, GoodPack(kPack), false},
                      DownloadCase{"Truncated", Serve::Truncated, GoodPack(kPack), false},
                      DownloadCase{"Stalled", Serve::Stalled, GoodPack(kPack), false},
                      DownloadCase{"ZipSlip", Serve::Whole, WithExtra({"../../escaped.txt", "x"}), false},
                      DownloadCase{"Symlink", Serve::Whole, WithExtra({"Samples/link", "/etc", 0120777}), false},
                      DownloadCase{"NoDescriptor", Serve::Whole,
                                   {{"Presets/Keys/Soft.preset", "soft"}}, false}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// An entry of 5000 bytes is set against a cap of 2000. With a length the excess can be known from
// the header; with chunks it only shows as the bytes arrive. Both must end with the same error and
// leave no partial file.
TEST_F(StoreDownloadTests, RefusesArchivesAboveTheCapWithOrWithoutALength)
{
    StoreDownloadService service(Options(2000));
    mReports.Attach(service);
    const std::string big = MakeZip(WithExtra({"Samples/big.wav", std::string(5000, 'b')}));
    mServer.Add(1, {Serve::Whole, big});
    mServer.Add(2, {Serve::Chunked, big});
    ASSERT_TRUE(service.RequestDownload(1, mRoot.mPath / "packs" / "One"));
    ASSERT_TRUE(service.RequestDownload(2, mRoot.mPath / "packs" / "Two"));
    for (int32_t id : {1, 2})
    {
        const auto [success, error] = mReports.WaitFinished(id);
        EXPECT_FALSE(success);
        EXPECT_EQ(error, "archive too large");
    }
    EXPECT_EQ(ListTree(mRoot.mPath), std::vector<std::string>{"packs"});
}

// The catalogue is read into memory: an endless one stops at its own cap,
// far below a pack's, with a clear error; one within it arrives whole.
TEST_F(StoreDownloadTests, AnEndlessCatalogueStopsAtItsOwnCap)
{
    auto options = Options(StoreDownloadOptions{}.maxBytes);
    // Keeps the test meaningful: with a pack cap at least 64 times larger, stopping early can only
    // be due to the catalogue's own cap.
    ASSERT_LE(options.maxCatalogueBytes * 64, options.maxBytes);
    StoreDownloadService service(options);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::tuple<bool, size_t, std::string>> reports;
    // Only the size of the text is kept, which is enough to tell an empty report from a whole one.
    service.SetCatalogueReport([&](bool success, const std::string& text, const std::string& error) {
        std::lock_guard lock(mutex);
        reports.emplace_back(success, text.size(), error);
        changed.notify_all();
    });
    const auto waitReports = [&](size_t count) {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, 20s, [&] { return reports.size() >= count; }));
    };

    mServer.AddPath("catalogue.json", {Serve::Endless, {}});
    ASSERT_TRUE(service.RequestCatalogue());
    waitReports(1);
    // Replaces the endless route, so the same service must recover after a refused catalogue and
    // deliver the next one.
    mServer.AddPath("catalogue.json", {Serve::Chunked, std::string(1000, ' ')});
    ASSERT_TRUE(service.RequestCatalogue());
    waitReports(2);
    std::lock_guard lock(mutex);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], std::make_tuple(false, size_t(0), std::string("catalogue too large")));
    // What the sockets held on their way is all that was read past the cap.
    EXPECT_LT(mServer.Sent(), options.maxCatalogueBytes + (uint64_t(32) << 20));
    EXPECT_EQ(reports[1], std::make_tuple(true, size_t(1000), std::string()));
}

TEST_F(StoreDownloadTests, CancelsARunningAndAQueuedDownload)
{
    mServer.Add(1, {Serve::Slow, MakeZip(WithExtra({"Samples/big.wav", std::string(200000, 'b')}))});
    mServer.Add(2, {Serve::Whole, MakeZip(GoodPack("Two"))});
    auto options = Options();
    // With a single place, pack 2 has to queue for as long as pack 1 runs.
    options.maxParallel = 1;
    StoreDownloadService service(options);
    mReports.Attach(service);
    ASSERT_TRUE(service.RequestDownload(1, mRoot.mPath / "packs" / "One"));
    ASSERT_TRUE(service.RequestDownload(2, mRoot.mPath / "packs" / "Two"));
    // Without this wait, pack 1 might be cancelled before it had started, and the running case
    // would go untested.
    mReports.WaitProgress(1);
    const auto cancelled = std::chrono::steady_clock::now();
    // The queued pack is cancelled first. The other way round, the place freed by pack 1 could let
    // pack 2 start.
    service.Cancel(2);
    // Still queued behind the slow one: a report of 2 is yet to come.
    EXPECT_FALSE(service.RequestDownload(2, mRoot.mPath / "packs" / "Two")) << "not before its report";
    service.Cancel(1);
    for (int32_t id : {1, 2})
        EXPECT_EQ(mReports.WaitFinished(id), std::make_pair(false, std::string("cancelled")));
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 1s);
    EXPECT_EQ(ListTree(mRoot.mPath), std::vector<std::string>{"packs"});
    // A cancelled pack may be asked for again.
    mServer.Add(1, {Serve::Whole, MakeZip(GoodPack("One"))});
    ASSERT_TRUE(service.RequestDownload(1, mRoot.mPath / "packs" / "One"));
}

// A server that never falls silent for the receive time-out still meets the
// download's deadline; the others do not wait behind it.
TEST_F(StoreDownloadTests, ATricklingDownloadEndsAtItsDeadlineWithoutHoldingTheOthers)
{
    mServer.Add(1, {Serve::Trickle, MakeZip(WithExtra({"Samples/big.wav", std::string(200000, 'b')}))});
    mServer.Add(2, {Serve::Whole, MakeZip(GoodPack("Two"))});
    mServer.AddPath("catalogue.json", {Serve::Trickle, std::string(200000, ' ')});
    auto options = Options();
    // At a byte every 50 ms the 300 ms receive time-out is never reached, while only about 60
    // bytes arrive in 3 seconds. The deadline is what ends both trickling transfers.
    options.packDeadline = 3000ms;
    options.catalogueDeadline = 3000ms;
    StoreDownloadService service(options);
    mReports.Attach(service);
    std::promise<std::string> catalogue;
    service.SetCatalogueReport(
        [&catalogue](bool, const std::string&, const std::string& error) { catalogue.set_value(error); });
    ASSERT_TRUE(service.RequestDownload(1, mRoot.mPath / "packs" / "One"));
    ASSERT_TRUE(service.RequestCatalogue());
    ASSERT_TRUE(service.RequestDownload(2, mRoot.mPath / "packs" / "Two"));
    EXPECT_EQ(mReports.WaitFinished(2), std::make_pair(true, std::string()));
    {
        std::lock_guard lock(mReports.mMutex);
        EXPECT_EQ(mReports.mFinished.count(1), 0u) << "the trickling one still runs";
    }
    EXPECT_EQ(mReports.WaitFinished(1), std::make_pair(false, std::string("timed out")));
    // The future may be taken after the value was set: the promise keeps it. A promise accepts one
    // value only, so this relies on a single catalogue report.
    auto error = catalogue.get_future();
    ASSERT_EQ(error.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(error.get(), "timed out");
    EXPECT_FALSE(fs::exists(mRoot.mPath / "packs" / "One"));
}

// Packs that fill every place leave the catalogue its own.
TEST_F(StoreDownloadTests, TheCatalogueDoesNotWaitBehindPacks)
{
    mServer.Add(1, {Serve::Trickle, MakeZip(WithExtra({"Samples/big.wav", std::string(200000, 'b')}))});
    mServer.Add(2, {Serve::Whole, MakeZip(GoodPack("Two"))});
    mServer.AddPath("catalogue.json", {Serve::Whole, R"({"packs": []})"});
    auto options = Options();
    options.maxParallel = 1;
    StoreDownloadService service(options);
    mReports.Attach(service);
    std::promise<bool> catalogue;
    service.SetCatalogueReport([&catalogue](bool success, const std::string&, const std::string&) {
        catalogue.set_value(success);
    });
    ASSERT_TRUE(service.RequestDownload(1, mRoot.mPath / "packs" / "One"));
    // Makes sure that pack 1 holds the only place before pack 2 and the catalogue are asked for.
    mReports.WaitProgress(1);
    ASSERT_TRUE(service.RequestDownload(2, mRoot.mPath / "packs" / "Two"));
    ASSERT_TRUE(service.RequestCatalogue());
    auto read = catalogue.get_future();
    ASSERT_EQ(read.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(read.get());
    {
        std::lock_guard lock(mReports.mMutex);
        EXPECT_EQ(mReports.mFinished.count(1), 0u) << "the trickling pack still runs";
        EXPECT_EQ(mReports.mFinished.count(2), 0u) << "and the other pack waits for its place";
    }
    // Frees the place, and pack 2 must then start by itself and succeed.
    service.Cancel(1);
    EXPECT_EQ(mReports.WaitFinished(1), std::make_pair(false, std::string("cancelled")));
    EXPECT_EQ(mReports.WaitFinished(2), std::make_pair(true, std::string()));
}

TEST_F(StoreDownloadTests, RefusesUnsafeNamesAndRepeatedRequests)
{
    // A stalled answer keeps the first request unfinished, so the repeated one below meets an id
    // that is still in use.
    mServer.Add(kId, {Serve::Stalled, MakeZip(GoodPack(kPack))});
    StoreDownloadService service(Options());
    mReports.Attach(service);
    EXPECT_FALSE(service.RequestDownload(kId, mRoot.mPath / "packs" / ".."));
    // Appending an empty name leaves a path whose last part is empty, so there is no folder name
    // to install under.
    EXPECT_FALSE(service.RequestDownload(kId, mRoot.mPath / "packs" / ""));
    ASSERT_TRUE(service.RequestDownload(kId, mDestination));
    EXPECT_FALSE(service.RequestDownload(kId, mDestination));
}

// A receive that waits on a silent server ends at once on cancellation or
// destruction, long before its time-out.
TEST_F(StoreDownloadTests, CancellationDoesNotWaitForTheTimeOut)
{
    mServer.Add(1, {Serve::Stalled, MakeZip(WithExtra({"Samples/big.wav", std::string(200000, 'b')}))});
    mServer.Add(2, {Serve::Stalled, MakeZip(WithExtra({"Samples/big.wav", std::string(200000, 'b')}))});
    auto options = Options();
    // Neither this time-out of 20 seconds nor the server, which holds on for at least 5, can
    // explain an end within 2 seconds. Only a receive that is interrupted can.
    options.receiveTimeout = 20000ms;
    // Held by pointer so that the test can destroy the service in the middle of a transfer and
    // time it.
    auto service = std::make_unique<StoreDownloadService>(options);
    mReports.Attach(*service);
    ASSERT_TRUE(service->RequestDownload(1, mRoot.mPath / "packs" / "One"));
    mReports.WaitProgress(1);
    auto started = std::chrono::steady_clock::now();
    service->Cancel(1);
    EXPECT_FALSE(mReports.WaitFinished(1).first);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);

    ASSERT_TRUE(service->RequestDownload(2, mRoot.mPath / "packs" / "Two"));
    mReports.WaitProgress(2);
    started = std::chrono::steady_clock::now();
    service.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    std::lock_guard lock(mReports.mMutex);
    EXPECT_EQ(mReports.mFinished.count(2), 0u) << "no report after destruction";
}

TEST(StoreDownloadFileTests, ServesACatalogueFolder)
{
    TempFolder root("catalogue");
    WriteFile(root.mPath / "catalogue" / "packs" / "7.zip", MakeZip(GoodPack("Seven")));
    StoreDownloadOptions options;
    // The trailing slash is there on purpose: ArchiveUrl must not double it when it adds
    // "packs/7.zip".
    options.baseUrl = "file://" + (root.mPath / "catalogue").generic_string() + "/";
    StoreDownloadService service(options);
    Reports reports;
    reports.Attach(service);
    EXPECT_EQ(service.ArchiveUrl(7), "file://" + (root.mPath / "catalogue" / "packs" / "7.zip").generic_string());
    ASSERT_TRUE(service.RequestDownload(7, root.mPath / "tmp" / "Seven"));
    // There is no 8.zip in the folder, so this request is accepted and fails later through its
    // report.
    ASSERT_TRUE(service.RequestDownload(8, root.mPath / "tmp" / "Eight"));
    EXPECT_TRUE(reports.WaitFinished(7).first);
    EXPECT_TRUE(fs::is_regular_file(root.mPath / "tmp" / "Seven" / "Presets" / "Seven.json"));
    EXPECT_FALSE(reports.WaitFinished(8).first);
    EXPECT_FALSE(fs::exists(root.mPath / "tmp" / "Eight"));
}

} // namespace StoreDownloadServiceTestsLocal
