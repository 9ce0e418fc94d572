/*
 * Files the findings of the checks in a container, grouped by error type, and builds the titles
 * and paths shown for them. AddPresetCheckResult copies the preset into the result, so later
 * changes to the preset do not reach results already filed. Removal goes by type and preset index,
 * the pair that ties a finding to its preset.
 */
#include "SoundDesign/PresetCheckResults.h"

#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetTables.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

std::string GetErrorTypeMessage(int type)
{
    const auto& table = PresetCheckMessages();
    const auto found = table.find(type);
    if (found != table.end())
        return found->second;
    if (type == UnknownFxSlotValue)
        return "Unknown FX slot value";
    return "Error type " + std::to_string(type);
}

std::size_t PresetCheckResultContainer::Count() const
{
    std::size_t count = 0;
    for (const auto& [type, results] : mResults)
        count += results.size();
    return count;
}

std::string GetPresetRelativePath(const PresetDataId& id)
{
    // Shown, never opened: names that are no safe path still name the preset.
    return std::string(id.mIsFactory ? kFactoryBank : kUserBank) + "/" + id.mPackName + "/" + id.mName;
}

std::string GetPresetDisplayPath(const PresetDataId& id)
{
    return GetInstrumentNameFromId(id.mInstrumentId) + "/" + GetPresetRelativePath(id);
}

void AddPresetCheckResult(PresetCheckResultContainer& container, int type, const std::string& message,
                          const PresetData& preset, int presetIndex)
{
    PresetCheckResult result;
    result.mMessage = message;
    result.mPresetData = preset;
    result.mErrorType = type;
    result.mPresetIndex = presetIndex;
    // The container's root folder has to be set before a result is added, because the path is
    // worked out here.
    const std::string folder = container.mRootFolder + "/" + GetInstrumentNameFromId(preset.mId.mInstrumentId);
    result.mFilePath = GetPresetFilePath(folder, preset.mId);
    // Both paths start out equal; a fix changes mFilePath while this one keeps naming the file on
    // disk until the save.
    result.mOriginalFilePath = result.mFilePath;
    container.mResults[type].push_back(std::move(result));
}

void AddFileCheckResult(PresetCheckResultContainer& container, int type, const std::string& message, int presetIndex)
{
    PresetCheckResult result;
    result.mMessage = message;
    result.mErrorType = type;
    result.mPresetIndex = presetIndex;
    container.mResults[type].push_back(std::move(result));
}

// Erases one result per call. A preset can have several of one type, such as an InvalidStyles for
// each bad value, and then the first goes.
bool RemovePresetCheckResult(PresetCheckResultContainer& container, int type, int presetIndex)
{
    const auto group = container.mResults.find(type);
    if (group == container.mResults.end())
        return false;
    auto& results = group->second;
    const auto found = std::find_if(results.begin(), results.end(),
                                    [presetIndex](const PresetCheckResult& r) { return r.mPresetIndex == presetIndex; });
    if (found == results.end())
        return false;
    results.erase(found);
    // Empty() looks at the keys alone, so a key left with an empty list would make it return false
    // while Count() gives 0.
    if (results.empty())
        container.mResults.erase(group);
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
