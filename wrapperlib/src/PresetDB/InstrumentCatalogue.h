#pragma once
// The database's view of the instrument catalogue of the preset tables:
// names as preset folders and files carry them, versions, kinds and variations.

#include "Preset/PresetTables.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// Instruments of this kind share one browser and use variations.
inline constexpr int32_t kVariationFamilyCategory = kEffectKind;

struct InstrumentInfo
{
    std::string mName;
    uint32_t mVersion = 0;
    int32_t mCategory = 0;
};

// An id outside the catalogue gives an empty name, version 0 and category 0.
InstrumentInfo GetInstrumentInfo(int64_t id);

// Instruments with variations: the name of the parameter that selects the
// variation and the variation names in order.
struct InstrumentVariations
{
    std::string mParameterName;
    std::vector<std::string> mNames;
};
const std::map<int32_t, InstrumentVariations>& GetInstrumentVariationTable();

// Instruments of the variation family, in ascending order.
std::vector<int32_t> GetFamilyInstruments();

// Superseded instrument id -> the id that replaces it.
const std::map<int32_t, int32_t>& GetInstrumentReplacements();

} // namespace Quarvin::JuceQuarvinLib
