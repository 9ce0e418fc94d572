/*
 * Carries the download service's reports over to the JUCE message thread. Attach puts the
 * receiver's callbacks in one shared block and gives the service lambdas that merely post a
 * message. The posted call looks the block up again when it runs, so a report that arrives after
 * the relay has gone is dropped.
 */
#include "Store/StoreReportRelay.h"

#include "CLog.h"

#include <juce_events/juce_events.h>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

// Posted calls run from the message loop, so an exception from a callback is logged here instead
// of escaping into it.
template <typename Call>
void RunGuarded(const char* what, Call&& call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        CLog::Log("internal", CLog::kError, "[SoundStore] ", what, " report failed: ", e.what());
    }
    catch (...)
    {
        CLog::Log("internal", CLog::kError, "[SoundStore] ", what, " report failed");
    }
}

} // namespace

StoreReportRelay::~StoreReportRelay() = default;

void StoreReportRelay::Attach(IStoreDownloadService& service, IStoreDownloadService::ProgressReport progress,
                              IStoreDownloadService::FinishedReport finished,
                              IStoreDownloadService::CatalogueReport catalogue)
{
    mTargets = std::make_shared<Targets>(Targets{std::move(progress), std::move(finished), std::move(catalogue)});
    // The queued calls hold the targets weakly: the relay's end is their end.
    const std::weak_ptr<Targets> alive = mTargets;
    service.SetReports(
        [alive](int32_t id, float fraction) {
            juce::MessageManager::callAsync([alive, id, fraction] {
                // The locked pointer keeps the callbacks alive until the call returns, even if the
                // callback itself destroys the relay.
                if (const auto targets = alive.lock(); targets && targets->mProgress)
                    RunGuarded("progress", [&] { targets->mProgress(id, fraction); });
            });
        },
        [alive](int32_t id, bool success, const std::string& error) {
            // error is captured by value, because the service's string may be gone when the
            // message runs.
            juce::MessageManager::callAsync([alive, id, success, error] {
                if (const auto targets = alive.lock(); targets && targets->mFinished)
                    RunGuarded("download", [&] { targets->mFinished(id, success, error); });
            });
        });
    service.SetCatalogueReport([alive](bool success, const std::string& text, const std::string& error) {
        juce::MessageManager::callAsync([alive, success, text, error] {
            if (const auto targets = alive.lock(); targets && targets->mCatalogue)
                RunGuarded("catalogue", [&] { targets->mCatalogue(success, text, error); });
        });
    });
}

} // namespace Quarvin::JuceQuarvinLib
