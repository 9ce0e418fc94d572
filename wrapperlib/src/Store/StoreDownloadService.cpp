/*
 * Fetches pack archives and the store's catalogue over file, http or https on worker threads
 * started as requests come. A request puts a job in mQueue; Run moves it to mRunning, fetches it
 * through FetchUrl and Pump, takes it out of mRunning and then calls the report on the worker's
 * own thread. One mutex guards the queue, the running list and the reports, and is not held during
 * transfers or reports; methods ending in Locked expect their caller to hold it. A watcher thread
 * enforces deadlines. Cancelling sets a job's shared flag and shuts its socket down, but the
 * worker still ends the job.
 */
#include "Store/StoreDownloadService.h"

#include "CLog.h"
#include "Store/PackArchive.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/URI.h>

#include <algorithm>
#include <fstream>
#include <system_error>
#include <sys/socket.h>
#include <sstream>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

namespace
{

Poco::Timespan ToTimespan(std::chrono::milliseconds ms)
{
    // Timespan counts microseconds: 1500 ms becomes 1500000.
    return Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(ms.count()) * 1000);
}

// Certificates are checked against the system's authorities and the host name.
Poco::Net::Context::Ptr ClientContext()
{
    // Several workers may open their first https connection at once, so call_once lets one of them
    // build the context and the others wait for it. Should the set-up throw, the next call tries
    // again.
    static std::once_flag once;
    static Poco::Net::Context::Ptr context;
    std::call_once(once, [] {
        Poco::Net::initializeSSL();
        context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", "",
                                         Poco::Net::Context::VERIFY_STRICT, 9, true);
    });
    return context;
}

} // namespace

StoreDownloadService::StoreDownloadService(StoreDownloadOptions options)
    : mOptions(std::move(options))
{
}

size_t StoreDownloadService::PackLimit() const
{
    // A setting of 0 or less would leave packs queued for good, so at least one place remains; 100
    // gives 16.
    return static_cast<size_t>(std::clamp(mOptions.maxParallel, 1, 16));
}

size_t StoreDownloadService::RunningPacksLocked() const
{
    // The catalogue is not counted, so a running catalogue takes no pack's place.
    return static_cast<size_t>(std::count_if(mRunning.begin(), mRunning.end(),
                                             [](const Running& running) { return !running.mJob.mCatalogue; }));
}

std::deque<StoreDownloadService::Job>::iterator StoreDownloadService::NextRunnableLocked()
{
    // The catalogue never waits behind packs; packs wait for a free place.
    const bool packAllowed = RunningPacksLocked() < PackLimit();
    // The first runnable job in request order. With a limit of 2, two packs running and the queue
    // holding pack 7 and then the catalogue, this passes over pack 7 and returns the catalogue.
    return std::find_if(mQueue.begin(), mQueue.end(),
                        [packAllowed](const Job& job) { return job.mCatalogue || packAllowed; });
}

bool StoreDownloadService::StartWorkerLocked(bool catalogue)
{
    // Started as requests come: an instance that never downloads runs no
    // thread. One more worker when every one is busy with another job; the
    // catalogue has a place of its own beside the packs'.
    const size_t idle = mWorkers.size() - std::min(mWorkers.size(), mRunning.size());
    // With maxParallel at 2, pack requests start up to 2 threads and a catalogue request may start
    // a third.
    const size_t limit = PackLimit() + (catalogue ? 1 : 0);
    // The new job is not queued yet. With 3 workers, 2 of them running, an empty queue means the
    // idle one will take it; if a job already waits for that one, another worker is needed. At the
    // limit the job simply waits its turn.
    if (mQueue.size() < idle || mWorkers.size() >= limit)
        return !mWorkers.empty();
    try
    {
        // The watcher comes before the first worker: if it cannot start, no worker is added
        // either, and no job runs without its deadline being watched.
        if (!mWatch.joinable())
            mWatch = std::thread([this] { Watch(); });
        mWorkers.emplace_back([this] { Run(); });
    }
    catch (const std::system_error& e)
    {
        CLog::Log("internal", CLog::kError, "[SoundStore] download thread not started: ", e.what());
        // An existing worker can still take the job later, so the request fails only when there is
        // none at all.
        return !mWorkers.empty();
    }
    return true;
}

StoreDownloadService::~StoreDownloadService()
{
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
    }
    // Cuts blocked reads, so that the joins below need not wait for a receive time-out. With
    // mStopping set no request adds a worker, which is why mWorkers can be walked without the
    // lock. A report must not destroy the service, as its worker would then join itself.
    CancelAll();
    mWake.notify_all();
    mWatchWake.notify_all();
    for (std::thread& worker : mWorkers)
        if (worker.joinable())
            worker.join();
    if (mWatch.joinable())
        mWatch.join();
}

void StoreDownloadService::SetReports(ProgressReport progress, FinishedReport finished)
{
    std::lock_guard lock(mMutex);
    mProgress = std::move(progress);
    mFinished = std::move(finished);
}

namespace
{

std::string WithoutTrailingSlash(std::string base)
{
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

} // namespace

std::string StoreDownloadService::ArchiveUrl(int32_t productId) const
{
    // A base ending in "store/" or "store" gives "store/packs/12.zip" for product 12 either way.
    return WithoutTrailingSlash(mOptions.baseUrl) + "/packs/" + std::to_string(productId) + ".zip";
}

std::string StoreDownloadService::CatalogueUrl() const
{
    return WithoutTrailingSlash(mOptions.baseUrl) + "/catalogue.json";
}

bool StoreDownloadService::RequestCatalogue()
{
    std::lock_guard lock(mMutex);
    if (mStopping)
        return false;
    // Unlike a pack, a cancelled catalogue job does not block a new request, even while it is
    // still ending.
    for (const auto& running : mRunning)
        if (running.mJob.mCatalogue && !*running.mJob.mCancelled)
            return false;
    for (const auto& job : mQueue)
        if (job.mCatalogue && !*job.mCancelled)
            return false;
    // Done before queueing, so that a refused request leaves no job behind. A new worker cannot
    // miss the job: it needs the mutex held here before it can look at the queue.
    if (!StartWorkerLocked(true))
        return false;
    mQueue.push_back(Job{0, {}, std::make_shared<std::atomic<bool>>(false), true});
    mWake.notify_all();
    return true;
}

void StoreDownloadService::SetCatalogueReport(CatalogueReport report)
{
    std::lock_guard lock(mMutex);
    mCatalogueReport = std::move(report);
}

void StoreDownloadService::ProcessCatalogue(const Job& job)
{
    std::ostringstream text;
    std::string error;
    bool success = false;
    try
    {
        success = FetchUrl(job, CatalogueUrl(), text, error);
        if (!success && *job.mCancelled)
            error = CancelReason(job);
    }
    catch (const Poco::Exception& e)
    {
        error = e.displayText();
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    // The job leaves mRunning before its report, so the receiver may ask for the catalogue again
    // from inside it. While stopping, nothing is reported.
    if (!EndRunning(job))
        return;
    CatalogueReport report;
    {
        std::lock_guard lock(mMutex);
        // Copied under the lock and called without it: the mutex is not recursive, and a receiver
        // calling back into the service would otherwise deadlock.
        report = mCatalogueReport;
    }
    if (report)
    {
        try
        {
            report(success, success ? text.str() : std::string(), error);
        }
        catch (...)
        {
            // A receiver's fault must not end the worker.
        }
    }
}

bool StoreDownloadService::RequestDownload(int32_t productId, const fs::path& destination)
{
    // The last part of the destination also names the temporary archive, so it has to be a plain
    // folder name.
    if (!IsPlainPackName(destination.filename().string()))
        return false;
    std::lock_guard lock(mMutex);
    // One job per pack until it has reported, cancelled or not, so that a
    // report always belongs to the latest request.
    if (mStopping)
        return false;
    for (const auto& running : mRunning)
        if (!running.mJob.mCatalogue && running.mJob.mProductId == productId)
            return false;
    for (const auto& job : mQueue)
        if (!job.mCatalogue && job.mProductId == productId)
            return false;
    if (!StartWorkerLocked(false))
        return false;
    mQueue.push_back(Job{productId, destination, std::make_shared<std::atomic<bool>>(false)});
    mWake.notify_all();
    return true;
}

void StoreDownloadService::Cancel(int32_t productId)
{
    std::lock_guard lock(mMutex);
    // A queued job is only marked. It stays in the queue until a worker takes it, skips the fetch
    // and reports it as cancelled, so that each accepted request still gets its end.
    for (auto& job : mQueue)
        if (job.mProductId == productId && !job.mCatalogue)
            *job.mCancelled = true;
    for (auto& running : mRunning)
        if (running.mJob.mProductId == productId && !running.mJob.mCatalogue)
        {
            *running.mJob.mCancelled = true;
            InterruptRunning(running);
        }
}

void StoreDownloadService::InterruptRunning(Running& running)
{
    // Only the descriptor is shut down: the worker still owns the session,
    // and a TLS session must not be written from this thread.
    if (running.mSession)
    {
        const auto fd = running.mSession->socket().impl()->sockfd();
        // Wakes a worker blocked in a read, which then sees the connection end. The descriptor is
        // not closed here, so its number cannot be reused while the worker still holds it.
        if (fd != POCO_INVALID_SOCKET)
            ::shutdown(fd, SHUT_RDWR);
    }
}

StoreDownloadService::Running* StoreDownloadService::FindRunningLocked(const Job& job)
{
    // Every job gets its own flag when requested and its copies share it, so the flag's address
    // identifies the job. The product id would not do: it is 0 for a catalogue.
    for (auto& running : mRunning)
        if (running.mJob.mCancelled == job.mCancelled)
            return &running;
    return nullptr;
}

bool StoreDownloadService::EndRunning(const Job& job)
{
    {
        std::lock_guard lock(mMutex);
        mRunning.remove_if([&job](const Running& running) { return running.mJob.mCancelled == job.mCancelled; });
        if (mStopping)
            return false;
    }
    // A pack waiting for a free place may start now.
    mWake.notify_all();
    return true;
}

std::string StoreDownloadService::CancelReason(const Job& job)
{
    return *job.mTimedOut ? "timed out" : "cancelled";
}

void StoreDownloadService::Watch()
{
    std::unique_lock lock(mMutex);
    while (!mStopping)
    {
        const auto now = std::chrono::steady_clock::now();
        auto next = std::chrono::steady_clock::time_point::max();
        for (auto& running : mRunning)
        {
            // A job the user cancelled keeps that reason; without this, passing its deadline while
            // ending would turn it into a time-out.
            if (*running.mJob.mCancelled)
                continue;
            // The time-out mark is set before the cancel flag, so a worker that sees the cancel
            // already finds the right reason. Setting the flag also makes later rounds skip this
            // job.
            if (now >= running.mJob.mDeadline)
            {
                *running.mJob.mTimedOut = true;
                *running.mJob.mCancelled = true;
                InterruptRunning(running);
            }
            else
                next = std::min(next, running.mJob.mDeadline);
        }
        // Each wake-up recomputes everything from mRunning, so a spurious or early one does no
        // harm.
        if (next == std::chrono::steady_clock::time_point::max())
            mWatchWake.wait(lock);
        else
            mWatchWake.wait_until(lock, next);
    }
}

void StoreDownloadService::CancelAll()
{
    std::lock_guard lock(mMutex);
    for (auto& job : mQueue)
        *job.mCancelled = true;
    for (auto& running : mRunning)
    {
        *running.mJob.mCancelled = true;
        InterruptRunning(running);
    }
}

void StoreDownloadService::Run()
{
    for (;;)
    {
        Job job;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [this] { return mStopping || NextRunnableLocked() != mQueue.end(); });
            if (mStopping)
                return;
            const auto next = NextRunnableLocked();
            // The worker's copy shares its flags with the one put in mRunning, which is how Cancel
            // and the watcher reach a running job. Leaving the queue and entering mRunning happen
            // under one lock, so a second request for the same pack cannot slip in between.
            job = *next;
            mQueue.erase(next);
            // Bounded, so that no setting overflows the clock.
            const auto limit = std::chrono::milliseconds(std::chrono::hours(24 * 30));
            const auto allowed = std::clamp(job.mCatalogue ? mOptions.catalogueDeadline : mOptions.packDeadline,
                                            std::chrono::milliseconds(0), limit);
            job.mDeadline = std::chrono::steady_clock::now() + allowed;
            mRunning.push_back(Running{job, nullptr});
        }
        // The watcher may be asleep without a time limit or until a later deadline; it has to take
        // in the new one.
        mWatchWake.notify_all();
        if (job.mCatalogue)
        {
            ProcessCatalogue(job);
            std::lock_guard lock(mMutex);
            if (mStopping)
                return;
            continue;
        }
        std::string error;
        bool success = false;
        // Cancelled while queued: nothing is fetched, but the failure is still reported below.
        if (*job.mCancelled)
            error = CancelReason(job);
        else
            success = Process(job, error);
        // A cut connection reads as an early end; say why it was cut.
        if (!success && *job.mCancelled)
            error = CancelReason(job);
        // Ended before the report, so the receiver may request the same pack again from inside it;
        // RequestDownload refuses a pack still in mRunning.
        if (!EndRunning(job))
            return;
        FinishedReport finished;
        {
            std::lock_guard lock(mMutex);
            finished = mFinished;
        }
        if (finished)
        {
            try
            {
                finished(job.mProductId, success, error);
            }
            catch (...)
            {
                // A receiver's fault must not end the worker.
            }
        }
    }
}

bool StoreDownloadService::Process(const Job& job, std::string& error)
{
    // A destination "tmp/Bass" is fetched into "tmp/.Bass.download", beside the pack's folder and
    // not inside it.
    const fs::path archive =
        job.mDestination.parent_path() / ("." + job.mDestination.filename().string() + ".download");
    std::error_code ignored;
    bool success = false;
    try
    {
        fs::create_directories(job.mDestination.parent_path());
        // Installation starts only after a complete fetch, so a cut or oversized archive never
        // reaches it.
        success = Fetch(job, archive, error) && InstallPackArchive(archive, job.mDestination, error);
    }
    catch (const Poco::Exception& e)
    {
        error = e.displayText();
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    // The archive goes after success and failure alike; a failed removal does not change the
    // result.
    fs::remove(archive, ignored);
    return success;
}

bool StoreDownloadService::Fetch(const Job& job, const fs::path& archive, std::string& error)
{
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    if (!out)
    {
        error = "cannot write " + archive.native();
        return false;
    }
    const bool fetched = FetchUrl(job, ArchiveUrl(job.mProductId), out, error);
    // Pump does not check its writes. A failed one leaves its mark on the stream, and closing
    // flushes what is still buffered, so a full disk may show only here. The test below catches
    // both, but keeps the error of a failed fetch.
    out.close();
    if (fetched && !out)
    {
        error = "cannot write " + archive.native();
        return false;
    }
    return fetched;
}

bool StoreDownloadService::FetchUrl(const Job& job, const std::string& url, std::ostream& out, std::string& error)
{
    // A malformed address throws here; the callers' handlers turn that into the job's error.
    const std::string scheme = Poco::URI(url).getScheme();
    if (scheme == "file")
        return FetchFile(job, url, out, error);
    if (scheme == "http" || scheme == "https")
        return FetchHttp(job, url, out, error);
    error = "unsupported store address: " + mOptions.baseUrl;
    return false;
}

bool StoreDownloadService::FetchFile(const Job& job, const std::string& url, std::ostream& out, std::string& error)
{
    // getPath decodes the address, so a folder with blanks, written as "%20" in the base URL, is
    // found under its real name.
    const fs::path source = Poco::URI(url).getPath();
    std::ifstream in(source, std::ios::binary);
    std::error_code failed;
    const auto size = fs::file_size(source, failed);
    if (!in || failed)
    {
        error = "no archive at " + source.native();
        return false;
    }
    return Pump(job, in, out, static_cast<int64_t>(size), error);
}

bool StoreDownloadService::FetchHttp(const Job& job, const std::string& url, std::ostream& out, std::string& error)
{
    const Poco::URI uri(url);
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    if (uri.getScheme() == "https")
        session = std::make_unique<Poco::Net::HTTPSClientSession>(uri.getHost(), uri.getPort(), ClientContext());
    else
        session = std::make_unique<Poco::Net::HTTPClientSession>(uri.getHost(), uri.getPort());
    session->setTimeout(ToTimespan(mOptions.connectTimeout), ToTimespan(mOptions.receiveTimeout),
                        ToTimespan(mOptions.receiveTimeout));
    // Declared after the session and so destroyed before it: on every way out, exceptions
    // included, mSession is cleared under the lock before the session goes, and no other thread
    // can shut down a socket that no longer exists.
    struct Active
    {
        StoreDownloadService& mService;
        const Job& mJob;
        ~Active()
        {
            std::lock_guard lock(mService.mMutex);
            if (Running* running = mService.FindRunningLocked(mJob))
                running->mSession = nullptr;
        }
    } active{*this, job};
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, uri.getPathEtc(),
                                   Poco::Net::HTTPMessage::HTTP_1_1);
    session->sendRequest(request);
    {
        std::lock_guard lock(mMutex);
        if (Running* running = FindRunningLocked(job))
        {
            running->mSession = session.get();
            // A cancel that came while connecting or sending found no session to interrupt, so it
            // is made up for here, before the wait for the response.
            if (*job.mCancelled)
                InterruptRunning(*running);
        }
    }
    Poco::Net::HTTPResponse response;
    std::istream& in = session->receiveResponse(response);
    // Anything but 200 fails, redirects included: a 302 ends as "HTTP 302".
    if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK)
    {
        error = "HTTP " + std::to_string(static_cast<int>(response.getStatus()));
        return false;
    }
    // -1 stands for an unknown length: Pump then reports no fractions and cannot tell a short
    // transfer from a whole one.
    const int64_t total = response.hasContentLength() ? response.getContentLength64() : -1;
    return Pump(job, in, out, total, error);
}

bool StoreDownloadService::Pump(const Job& job, std::istream& in, std::ostream& out, int64_t total,
                                std::string& error)
{
    const uint64_t cap = job.mCatalogue ? mOptions.maxCatalogueBytes : mOptions.maxBytes;
    const char* const tooLarge = job.mCatalogue ? "catalogue too large" : "archive too large";
    // Refuses an announced size before reading anything. The sign is tested first, as -1 cast to
    // unsigned would exceed any ordinary cap.
    if (total > 0 && static_cast<uint64_t>(total) > cap)
    {
        error = tooLarge;
        return false;
    }
    char buffer[64 * 1024];
    uint64_t received = 0;
    float reported = 0.0f;
    const bool reports = !job.mCatalogue;
    if (reports)
        ReportProgress(job.mProductId, 0.0f);
    for (;;)
    {
        if (*job.mCancelled)
        {
            error = CancelReason(job);
            return false;
        }
        // A file read never blocks: its deadline is kept here.
        if (std::chrono::steady_clock::now() >= job.mDeadline)
        {
            *job.mTimedOut = true;
            error = CancelReason(job);
            return false;
        }
        // A stalled or broken connection sets badbit (the time-out is
        // thrown inside the stream buffer and caught by the stream).
        // peek waits for the next block; readsome then takes only what
        // arrived, so cancellation and progress follow every block.
        const bool ended = in.peek() == std::char_traits<char>::eof();
        const std::streamsize got = ended ? 0 : in.readsome(buffer, sizeof buffer);
        if (got > 0)
        {
            received += static_cast<uint64_t>(got);
            // Counted as well, since the length may be unknown or differ from what arrives; the
            // block that crosses the cap is not written.
            if (received > cap)
            {
                error = tooLarge;
                return false;
            }
            out.write(buffer, got);
            if (total > 0 && reports)
            {
                const float fraction = static_cast<float>(static_cast<double>(received) / static_cast<double>(total));
                // Reports steps of at least one hundredth, not every block: of 200 MB, 1 MB
                // (0.005) is held back and 3 MB (0.015) is reported. The last byte is reported
                // whatever the step, so the bar reaches 1.
                if (fraction - reported >= 0.01f || received == static_cast<uint64_t>(total))
                {
                    reported = fraction;
                    ReportProgress(job.mProductId, std::min(fraction, 1.0f));
                }
            }
        }
        // Tested before the end, because peek returns eof for a broken stream too, and a failure
        // would otherwise pass for a normal end when the length is unknown.
        if (in.bad())
        {
            error = "receive failed or timed out";
            return false;
        }
        if (ended)
            break;
    }
    // Also fails a file that grew or shrank while it was read, since its size was taken
    // beforehand.
    if (total >= 0 && received != static_cast<uint64_t>(total))
    {
        error = "truncated download";
        return false;
    }
    return true;
}

void StoreDownloadService::ReportProgress(int32_t productId, float fraction)
{
    ProgressReport progress;
    {
        // As with the other reports, the receiver is copied under the lock and called outside it,
        // here in the middle of the transfer: a slow receiver holds up its own download, not the
        // lock.
        std::lock_guard lock(mMutex);
        if (mStopping)
            return;
        progress = mProgress;
    }
    if (progress)
    {
        try
        {
            progress(productId, fraction);
        }
        catch (...)
        {
        }
    }
}

} // namespace Quarvin::JuceQuarvinLib
