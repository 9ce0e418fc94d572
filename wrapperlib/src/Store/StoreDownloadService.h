#pragma once
// The store's download service: a few worker threads, started as requests
// come, fetch pack archives over HTTP or HTTPS (POCO Net), or from a
// catalogue folder for a file:// base URL, and install them through the
// staged pack installation. An archive is "<base>/packs/<product id>.zip",
// the catalogue "<base>/catalogue.json". Every download has a deadline,
// kept by a watch thread that cuts the connection of one that overruns.

#include "Store/IStoreDownloadService.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Poco::Net
{
class HTTPClientSession;
}

namespace Quarvin::JuceQuarvinLib
{

struct StoreDownloadOptions
{
    std::string baseUrl;
    std::chrono::milliseconds connectTimeout{10000};
    // Longest silence while receiving before the download fails.
    std::chrono::milliseconds receiveTimeout{15000};
    uint64_t maxBytes = uint64_t(2) << 30;
    // The catalogue is held in memory whole: its own, small cap.
    uint64_t maxCatalogueBytes = uint64_t(16) << 20;
    // Longest a whole download may take, however steadily it trickles in.
    std::chrono::milliseconds packDeadline{std::chrono::hours(1)};
    std::chrono::milliseconds catalogueDeadline{std::chrono::minutes(2)};
    // Downloads that run at once, so that a slow one does not hold the others.
    int maxParallel = 3;
};

class StoreDownloadService : public IStoreDownloadService
{
public:
    explicit StoreDownloadService(StoreDownloadOptions options);
    // Cancels everything and joins the worker; no report follows.
    ~StoreDownloadService() override;

    void SetReports(ProgressReport progress, FinishedReport finished) override;
    bool RequestDownload(int32_t productId, const std::filesystem::path& destination) override;
    bool RequestCatalogue() override;
    void SetCatalogueReport(CatalogueReport report) override;
    void Cancel(int32_t productId) override;
    void CancelAll() override;

    // The archive's address for a product id.
    std::string ArchiveUrl(int32_t productId) const;
    std::string CatalogueUrl() const;

private:
    struct Job
    {
        int32_t mProductId = 0;
        std::filesystem::path mDestination;
        std::shared_ptr<std::atomic<bool>> mCancelled;
        bool mCatalogue = false;
        // Set when the deadline, not a request, cancelled the job.
        std::shared_ptr<std::atomic<bool>> mTimedOut = std::make_shared<std::atomic<bool>>(false);
        std::chrono::steady_clock::time_point mDeadline{};
    };
    struct Running
    {
        Job mJob;
        Poco::Net::HTTPClientSession* mSession = nullptr; // while it receives
    };

    void Run();
    void Watch();
    // Caller holds mMutex; false when no thread could be started and none runs.
    bool StartWorkerLocked(bool catalogue);
    size_t PackLimit() const;
    // Caller holds mMutex.
    size_t RunningPacksLocked() const;
    std::deque<Job>::iterator NextRunnableLocked();
    // Caller holds mMutex.
    Running* FindRunningLocked(const Job& job);
    // Removes the job from the running ones; false when the service stops.
    bool EndRunning(const Job& job);
    static std::string CancelReason(const Job& job);
    bool Process(const Job& job, std::string& error);
    void ProcessCatalogue(const Job& job);
    bool Fetch(const Job& job, const std::filesystem::path& archive, std::string& error);
    bool FetchUrl(const Job& job, const std::string& url, std::ostream& out, std::string& error);
    bool FetchHttp(const Job& job, const std::string& url, std::ostream& out, std::string& error);
    bool FetchFile(const Job& job, const std::string& url, std::ostream& out, std::string& error);
    // Copies in with the size cap, cancellation and progress reports.
    bool Pump(const Job& job, std::istream& in, std::ostream& out, int64_t total, std::string& error);
    void ReportProgress(int32_t productId, float fraction);
    // Wakes a receive that waits on a running job's connection; caller holds mMutex.
    static void InterruptRunning(Running& running);

    const StoreDownloadOptions mOptions;
    ProgressReport mProgress;
    FinishedReport mFinished;
    CatalogueReport mCatalogueReport;

    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mWatchWake;
    std::deque<Job> mQueue;
    std::list<Running> mRunning;
    bool mStopping = false;
    std::vector<std::thread> mWorkers;
    std::thread mWatch;
};

} // namespace Quarvin::JuceQuarvinLib
