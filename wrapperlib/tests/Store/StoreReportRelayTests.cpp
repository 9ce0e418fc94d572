/*
 * Checks that the relay moves a download service's reports from a worker thread to JUCE's message
 * thread. A fake service stores the callbacks that the relay attaches, a thread calls them, and
 * the test then pumps the message queue by hand and compares what arrived. Nothing may run before
 * the pump, and nothing after the relay is destroyed.
 */
#include "Store/StoreReportRelay.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <thread>
#include <vector>

namespace juce
{
// Defined inside JUCE and declared here by hand, so the signature must match JUCE's own. With true
// it returns false when no message waits, instead of blocking.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

using namespace Quarvin::JuceQuarvinLib;

namespace
{

// Keeps the reports it is given, so that a test can make them from any thread.
struct FakeService : IStoreDownloadService
{
    ProgressReport mProgress;
    FinishedReport mFinished;
    CatalogueReport mCatalogue;
    void SetReports(ProgressReport p, FinishedReport f) override
    {
        mProgress = std::move(p);
        mFinished = std::move(f);
    }
    void SetCatalogueReport(CatalogueReport c) override { mCatalogue = std::move(c); }
    bool RequestDownload(int32_t, const std::filesystem::path&) override { return true; }
    bool RequestCatalogue() override { return true; }
    void Cancel(int32_t) override {}
    void CancelAll() override {}
};

struct RelayMessageThread
{
    // Initialised before the constructor's body creates the manager, so it is true only when none
    // existed. An instance made by somebody else is then left alone.
    const bool mOwn = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    RelayMessageThread() { juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(); }
    ~RelayMessageThread()
    {
        // Messages still queued run while the manager exists, not after it is deleted.
        Drain();
        if (mOwn)
            juce::MessageManager::deleteInstance();
    }
    static void Drain()
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
    }
};

} // namespace

TEST(StoreReportRelayTests, ReportsArriveOnTheMessageThreadInOrderAndNotAfterTheRelayGoes)
{
    RelayMessageThread messages;
    FakeService service;
    std::vector<std::string> seen;
    auto relay = std::make_unique<StoreReportRelay>();
    relay->Attach(
        service,
        [&](int32_t id, float f) {
            EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
            seen.push_back("progress " + std::to_string(id) + " " + std::to_string(int(f * 100)));
        },
        [&](int32_t id, bool ok, const std::string& error) {
            seen.push_back("finished " + std::to_string(id) + (ok ? " ok" : " " + error));
            // The catalogue report is posted after this one, so its arrival shows that the
            // exception does not stop later reports.
            throw std::runtime_error("a receiver's fault stays in the relay");
        },
        [&](bool ok, const std::string& text, const std::string&) { seen.push_back("catalogue " + text + (ok ? " ok" : "")); });

    std::thread worker([&] {
        service.mProgress(7, 0.5f);
        service.mFinished(7, false, "HTTP 404");
        service.mCatalogue(true, "{}", "");
    });
    worker.join();
    EXPECT_TRUE(seen.empty()) << "nothing runs on the worker";
    RelayMessageThread::Drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"progress 7 50", "finished 7 HTTP 404", "catalogue {} ok"}));

    std::thread late([&] { service.mFinished(8, true, ""); });
    late.join();
    // The report for 8 is already on its way when the relay goes. Pumping the queue afterwards
    // must not reach the receiver, so seen stays at 3 entries.
    relay.reset();
    RelayMessageThread::Drain();
    EXPECT_EQ(seen.size(), 3u);
}
