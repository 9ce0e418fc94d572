#pragma once
// Carries a download service's reports, made on its worker thread, to the
// message thread. Reports still queued when the relay goes are dropped.

#include "Store/IStoreDownloadService.h"

#include <memory>

namespace Quarvin::JuceQuarvinLib
{

class StoreReportRelay
{
public:
    StoreReportRelay() = default;
    // Detach the service (or destroy it) first, so that nothing reports into
    // a relay being destroyed.
    ~StoreReportRelay();
    StoreReportRelay(const StoreReportRelay&) = delete;
    StoreReportRelay& operator=(const StoreReportRelay&) = delete;

    // The given functions run on the message thread, in report order.
    void Attach(IStoreDownloadService& service, IStoreDownloadService::ProgressReport progress,
                IStoreDownloadService::FinishedReport finished,
                IStoreDownloadService::CatalogueReport catalogue = {});

private:
    struct Targets
    {
        IStoreDownloadService::ProgressReport mProgress;
        IStoreDownloadService::FinishedReport mFinished;
        IStoreDownloadService::CatalogueReport mCatalogue;
    };
    std::shared_ptr<Targets> mTargets;
};

} // namespace Quarvin::JuceQuarvinLib
