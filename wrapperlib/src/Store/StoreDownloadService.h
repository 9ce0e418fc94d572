#pragma once
// The store's download service: one worker thread, started by the first
// request, fetches pack archives
// over HTTP or HTTPS (POCO Net), or from a catalogue folder for a file://
// base URL, and installs them through the staged pack installation. An
// archive is "<base>/packs/<product id>.zip", the catalogue
// "<base>/catalogue.json".

#include "Store/IStoreDownloadService.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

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
    };

    void Run();
    // Caller holds mMutex; false when no thread could be started.
    bool StartWorkerLocked();
    bool Process(const Job& job, std::string& error);
    void ProcessCatalogue(const Job& job);
    bool Fetch(const Job& job, const std::filesystem::path& archive, std::string& error);
    bool FetchUrl(const Job& job, const std::string& url, std::ostream& out, std::string& error);
    bool FetchHttp(const Job& job, const std::string& url, std::ostream& out, std::string& error);
    bool FetchFile(const Job& job, const std::string& url, std::ostream& out, std::string& error);
    // Copies in with the size cap, cancellation and progress reports.
    bool Pump(const Job& job, std::istream& in, std::ostream& out, int64_t total, std::string& error);
    void ReportProgress(int32_t productId, float fraction);
    // Wakes a receive that waits on the running job's connection.
    void InterruptRunning();

    const StoreDownloadOptions mOptions;
    ProgressReport mProgress;
    FinishedReport mFinished;
    CatalogueReport mCatalogueReport;

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<Job> mQueue;
    std::unique_ptr<Job> mRunning;
    Poco::Net::HTTPClientSession* mActiveSession = nullptr; // of the running job
    bool mStopping = false;
    std::thread mWorker;
};

} // namespace Quarvin::JuceQuarvinLib
