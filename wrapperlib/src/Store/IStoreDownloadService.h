#pragma once
// Downloads store packs into folders of their own. Reports come from the
// service's worker thread; whoever receives them marshals them to the
// message thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class IStoreDownloadService
{
public:
    // fraction runs from 0 to 1; only sent when the size is known.
    using ProgressReport = std::function<void(int32_t productId, float fraction)>;
    // Sent exactly once for every accepted request, cancelled ones included;
    // on success the pack's folder is complete at the destination.
    using FinishedReport = std::function<void(int32_t productId, bool success, const std::string& error)>;

    // The catalogue's text (see StoreCatalogue.h) or the reason it failed.
    using CatalogueReport = std::function<void(bool success, const std::string& text, const std::string& error)>;

    virtual ~IStoreDownloadService() = default;

    // Set before the first request.
    virtual void SetReports(ProgressReport progress, FinishedReport finished) = 0;

    // Fetches the pack's archive and installs it at destination, whose last
    // component is the pack's name. False when refused: a name that is not a
    // single plain component, the same pack queued or running and not yet
    // reported (cancelled or not), or the service shutting down.
    virtual bool RequestDownload(int32_t productId, const std::filesystem::path& destination) = 0;

    // Fetches the list of offered packs; reported once. False when one is
    // already queued or the service is shutting down.
    virtual bool RequestCatalogue() = 0;
    virtual void SetCatalogueReport(CatalogueReport report) = 0;

    virtual void Cancel(int32_t productId) = 0;
    virtual void CancelAll() = 0;
};

} // namespace Quarvin::JuceQuarvinLib
