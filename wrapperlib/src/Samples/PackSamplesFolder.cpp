/*
 * Keeps one source function for all callers and asks it for a browser's pack folder. What the
 * source throws is logged and becomes an empty folder, so a sample lookup goes on. No lock guards
 * it: set it while nobody is asking.
 */
#include "Samples/PackSamplesFolder.h"

#include "CLog.h"

#include <exception>
#include <utility>

namespace Quarvin::WrapperLib
{
namespace
{
PackDownloadFolderSource& Source()
{
    // Built at first use, so setting it does not depend on static initialisation order.
    static PackDownloadFolderSource source;
    return source;
}
} // namespace

void SetPackDownloadFolderSource(PackDownloadFolderSource source)
{
    Source() = std::move(source);
}

std::string GetPackDownloadFolder(JuceQuarvinLib::PresetBrowserModel* browser)
{
    const PackDownloadFolderSource& source = Source();
    if (!source || browser == nullptr)
        return {};
    try
    {
        return source(browser);
    }
    catch (const std::exception& e)
    {
        CLog::Log("internal", CLog::kError, "[SAMPLES MANAGER] pack download folder not read: ", e.what());
    }
    catch (...)
    {
        CLog::Log("internal", CLog::kError, "[SAMPLES MANAGER] pack download folder not read");
    }
    return {};
}

} // namespace Quarvin::WrapperLib
