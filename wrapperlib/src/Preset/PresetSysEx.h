#pragma once
// Presets from a bank of SysEx programs, read by a converter for the bank's format.

#include "Preset/PresetData.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class ISysExConverter
{
public:
    virtual ~ISysExConverter() = default;
    // False when the file is not a bank this converter reads.
    virtual bool Open(const std::string& file) = 0;
    virtual int32_t GetProgramCount() = 0;
    virtual std::string GetProgramName(int32_t program) = 0;
    virtual std::map<std::string, float> GetFloatValues(int32_t program) = 0;
    virtual std::map<std::string, std::string> GetTextValues(int32_t program) = 0;
};

// One preset per program of the opened bank, in pack + "_Sysex"; nothing
// when the converter cannot open the file.
std::vector<PresetData> BuildSysExPresets(ISysExConverter& converter, const std::string& file,
                                          const std::string& pack);

}  // namespace Quarvin::JuceQuarvinLib
