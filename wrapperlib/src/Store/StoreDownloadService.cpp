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
    return Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(ms.count()) * 1000);
}

// Certificates are checked against the system's authorities and the host name.
Poco::Net::Context::Ptr ClientContext()
{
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

bool StoreDownloadService::StartWorkerLocked()
{
    // Started by the first request: an instance that never downloads runs no thread.
    if (mWorker.joinable())
        return true;
    try
    {
        mWorker = std::thread([this] { Run(); });
    }
    catch (const std::system_error& e)
    {
        CLog::Log("internal", CLog::kError, "[SoundStore] download thread not started: ", e.what());
        return false;
    }
    return true;
}

StoreDownloadService::~StoreDownloadService()
{
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
    }
    CancelAll();
    mWake.notify_all();
    if (mWorker.joinable())
        mWorker.join();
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
    return WithoutTrailingSlash(mOptions.baseUrl) + "/packs/" + std::to_string(productId) + ".zip";
}

std::string StoreDownloadService::CatalogueUrl() const
{
    return WithoutTrailingSlash(mOptions.baseUrl) + "/catalogue.json";
}

bool StoreDownloadService::RequestCatalogue()
{
    std::lock_guard lock(mMutex);
    if (mStopping || (mRunning && mRunning->mCatalogue && !*mRunning->mCancelled))
        return false;
    for (const auto& job : mQueue)
        if (job.mCatalogue && !*job.mCancelled)
            return false;
    if (!StartWorkerLocked())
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
            error = "cancelled";
    }
    catch (const Poco::Exception& e)
    {
        error = e.displayText();
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    CatalogueReport report;
    {
        std::lock_guard lock(mMutex);
        mRunning.reset();
        if (mStopping)
            return;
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
    if (!IsPlainPackName(destination.filename().string()))
        return false;
    std::lock_guard lock(mMutex);
    // One job per pack until it has reported, cancelled or not, so that a
    // report always belongs to the latest request.
    if (mStopping || (mRunning && !mRunning->mCatalogue && mRunning->mProductId == productId))
        return false;
    for (const auto& job : mQueue)
        if (!job.mCatalogue && job.mProductId == productId)
            return false;
    if (!StartWorkerLocked())
        return false;
    mQueue.push_back(Job{productId, destination, std::make_shared<std::atomic<bool>>(false)});
    mWake.notify_all();
    return true;
}

void StoreDownloadService::Cancel(int32_t productId)
{
    std::lock_guard lock(mMutex);
    for (auto& job : mQueue)
        if (job.mProductId == productId && !job.mCatalogue)
            *job.mCancelled = true;
    if (mRunning && mRunning->mProductId == productId && !mRunning->mCatalogue)
    {
        *mRunning->mCancelled = true;
        InterruptRunning();
    }
}

void StoreDownloadService::InterruptRunning()
{
    // Only the descriptor is shut down: the worker still owns the session,
    // and a TLS session must not be written from this thread.
    if (mActiveSession)
    {
        const auto fd = mActiveSession->socket().impl()->sockfd();
        if (fd != POCO_INVALID_SOCKET)
            ::shutdown(fd, SHUT_RDWR);
    }
}

void StoreDownloadService::CancelAll()
{
    std::lock_guard lock(mMutex);
    for (auto& job : mQueue)
        *job.mCancelled = true;
    if (mRunning)
    {
        *mRunning->mCancelled = true;
        InterruptRunning();
    }
}

void StoreDownloadService::Run()
{
    for (;;)
    {
        Job job;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [this] { return mStopping || !mQueue.empty(); });
            if (mStopping)
                return;
            job = mQueue.front();
            mQueue.pop_front();
            mRunning = std::make_unique<Job>(job);
        }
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
        if (*job.mCancelled)
            error = "cancelled";
        else
            success = Process(job, error);
        // A cut connection reads as an early end; say why it was cut.
        if (!success && *job.mCancelled)
            error = "cancelled";
        FinishedReport finished;
        {
            std::lock_guard lock(mMutex);
            mRunning.reset();
            if (mStopping)
                return;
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
    const fs::path archive =
        job.mDestination.parent_path() / ("." + job.mDestination.filename().string() + ".download");
    std::error_code ignored;
    bool success = false;
    try
    {
        fs::create_directories(job.mDestination.parent_path());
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
    struct Active
    {
        StoreDownloadService& mService;
        ~Active()
        {
            std::lock_guard lock(mService.mMutex);
            mService.mActiveSession = nullptr;
        }
    } active{*this};
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, uri.getPathEtc(),
                                   Poco::Net::HTTPMessage::HTTP_1_1);
    session->sendRequest(request);
    {
        std::lock_guard lock(mMutex);
        mActiveSession = session.get();
        if (*job.mCancelled)
            InterruptRunning();
    }
    Poco::Net::HTTPResponse response;
    std::istream& in = session->receiveResponse(response);
    if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK)
    {
        error = "HTTP " + std::to_string(static_cast<int>(response.getStatus()));
        return false;
    }
    const int64_t total = response.hasContentLength() ? response.getContentLength64() : -1;
    return Pump(job, in, out, total, error);
}

bool StoreDownloadService::Pump(const Job& job, std::istream& in, std::ostream& out, int64_t total,
                                std::string& error)
{
    const uint64_t cap = job.mCatalogue ? mOptions.maxCatalogueBytes : mOptions.maxBytes;
    const char* const tooLarge = job.mCatalogue ? "catalogue too large" : "archive too large";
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
            error = "cancelled";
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
            if (received > cap)
            {
                error = tooLarge;
                return false;
            }
            out.write(buffer, got);
            if (total > 0 && reports)
            {
                const float fraction = static_cast<float>(static_cast<double>(received) / static_cast<double>(total));
                if (fraction - reported >= 0.01f || received == static_cast<uint64_t>(total))
                {
                    reported = fraction;
                    ReportProgress(job.mProductId, std::min(fraction, 1.0f));
                }
            }
        }
        if (in.bad())
        {
            error = "receive failed or timed out";
            return false;
        }
        if (ended)
            break;
    }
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
