#include "SoundDesign/PresetGuidelines.h"

#include "CLog.h"
#include "Preset/PresetTables.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

std::string InstrumentBaseName(int64_t instrumentId)
{
    const InstrumentEntry* entry = FindInstrument(instrumentId);
    return entry == nullptr ? std::string() : entry->mName;
}

float ReadGuidelineValue(PresetData& preset, const std::string& name)
{
    return preset.mValues.emplace(name, 0.f).first->second;
}

std::string ReadGuidelineText(const PresetData& preset, const std::string& name)
{
    const auto found = preset.mStringValues.find(name);
    if (found == preset.mStringValues.end())
        return {};
    return found->second.substr(0, found->second.find('\0'));
}

void ReportGuidelineWarning(PresetCheckResultContainer& warnings, const PresetData& preset, const std::string& text,
                            int presetIndex)
{
    const std::string message =
        "[" + InstrumentBaseName(preset.mId.mInstrumentId) + "] " + preset.mId.mName + " - " + text + ".";
    CLog::Log("common", CLog::kWarning, message);
    AddPresetCheckResult(warnings, Guideline, message, preset, presetIndex);
}

void ReportGuidelineFailure(PresetCheckResultContainer& errors, const PresetData& preset, const std::string& text,
                            int presetIndex)
{
    const std::string message =
        "[" + InstrumentBaseName(preset.mId.mInstrumentId) + "] " + preset.mId.mName + " (failed). " + text + ".";
    CLog::Log("common", CLog::kWarning, message);
    AddPresetCheckResult(errors, Guideline, message, preset, presetIndex);
}

void CheckPresetGuidelines(PresetCheckResultContainer& /*errors*/, PresetCheckResultContainer& /*warnings*/,
                           PresetData& /*preset*/, int /*presetIndex*/, bool& /*modified*/)
{
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
