#include "Samples/SamplesFolders.h"

#include "Interfaces/ISamplesManager.h"
#include "VST3/ControllerTables.h"

#include "CLog.h"
#include "PathUtils.h"
#include "Resources.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Quarvin::WrapperLib
{
namespace
{
// The maker's instruments that play samples, and our own.
constexpr std::array<int32_t, 12> kUsesSamples = {0, 6, 15, 22, 26, 35, 52, 53, 60, 67, 69, 71};

// A folder that exists, is readable by someone and holds something.
bool IsUsableSamplesFolder(const std::string& folder)
{
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (error || !fs::exists(status))
        return false;
    if (status.permissions() == fs::perms::none)
        return false;
    // The status says it is a folder: look inside without a second stat.
    if (fs::is_directory(status) && fs::directory_iterator(folder, error) == fs::directory_iterator() && !error)
        return false;
    return !error;
}

bool SamplesFolderExists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}
} // namespace

std::string GetSamplesInstrumentName(int32_t instrumentId)
{
    return instrumentId == kOwnInstrumentId ? std::string(kOwnInstrumentName) : std::string();
}

bool UsesSamples(int32_t instrumentId)
{
    return std::find(kUsesSamples.begin(), kUsesSamples.end(), instrumentId) != kUsesSamples.end();
}

std::string GetUserContentFolder()
{
    const std::string data = Resources::GetInstance()->GetProgramDataPath();
    return data.empty() ? std::string() : data + "/Quarvin";
}

} // namespace Quarvin::WrapperLib

namespace Quarvin::JuceQuarvinLib
{

std::string ISamplesManager::GetSamplesFolder(const std::string& instrumentName)
{
    const std::string name = instrumentName.empty() ? std::string() : "/" + instrumentName;
    // The factory samples ship inside the bundle's resources; an installation
    // may also put them beside the plug-in.
    const std::string resources = RemoveTrailingSeparators(Resources::GetInstance()->GetResourcesFolder());
    std::string folder = (resources.empty() ? std::string() : resources) + "/Samples" + name;
    // Set when this call has just seen the chosen folder exist.
    bool exists = !resources.empty() && WrapperLib::IsUsableSamplesFolder(folder);
    if (!exists)
    {
        const std::string beside = GetPluginFolder() + "/data/sample" + name;
        if (WrapperLib::SamplesFolderExists(beside))
        {
            folder = beside;
            exists = true;
        }
    }
    if (resources.empty() && folder.rfind("/Samples", 0) == 0)
        folder.clear();
    if (folder.empty() || (!exists && !WrapperLib::SamplesFolderExists(folder)))
    {
        CLog::Log("description", CLog::kInfo, "[CONF] No samples folder defined.");
        return {};
    }
    CLog::Log("description", CLog::kInfo, "[CONF] Samples located on ", folder);
    return folder;
}

} // namespace Quarvin::JuceQuarvinLib
