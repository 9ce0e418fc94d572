/*
 * Turns a SysEx bank into presets. The converter must open the file first; it then gives the
 * program count and, program by program, the name, numbers and texts that fill one PresetData. A
 * bank that fails to open is logged and gives an empty list.
 */
#include "Preset/PresetSysEx.h"

#include "Preset/PresetTables.h"

#include "CLog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

// Characters that file systems refuse in a file name (NUL included: strchr finds the terminator).
std::string WithoutForbiddenCharacters(std::string name)
{
    constexpr const char* kForbidden = "\\/:*?\"<>|";
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return std::strchr(kForbidden, c) != nullptr; }),
               name.end());
    return name;
}

}  // namespace

std::vector<PresetData> BuildSysExPresets(ISysExConverter& converter, const std::string& file,
                                          const std::string& pack)
{
    std::vector<PresetData> presets;
    if (!converter.Open(file))
    {
        CLog::Log("preset", CLog::kError, "SysEx : could not read the bank ", file);
        return presets;
    }
    const int32_t count = converter.GetProgramCount();
    const std::string fileStem = std::filesystem::path(file).stem().string();
    for (int32_t program = 0; program < count; ++program)
    {
        std::string prefix;
        // Numbers start at 1 and are padded to two digits, so up to 99 programs sort in bank
        // order: program 0 gives "01 ", program 9 gives "10 ". A bank of one program gets no
        // number.
        if (count != 1)
            prefix = (program + 1 < 10 ? "0" : "") + std::to_string(program + 1) + " ";
        std::string name = WithoutForbiddenCharacters(converter.GetProgramName(program));
        if (name.empty())
            name = fileStem;
        PresetData preset;
        preset.mId = PresetDataId(pack + "_Sysex", prefix + name, "Keys", "SysEx", 0);
        preset.mId.mInstrumentId = kOwnInstrumentId;
        preset.mValues = converter.GetFloatValues(program);
        preset.mStringValues = converter.GetTextValues(program);
        presets.push_back(std::move(preset));
    }
    return presets;
}

}  // namespace Quarvin::JuceQuarvinLib
