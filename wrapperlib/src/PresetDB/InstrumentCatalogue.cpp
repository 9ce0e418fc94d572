#include "PresetDB/InstrumentCatalogue.h"

namespace Quarvin::JuceQuarvinLib
{

InstrumentInfo GetInstrumentInfo(int64_t id)
{
    // Only this plug-in's own instrument is catalogued; the other ids stay
    // nameless until instruments of the same family exist.
    if (id == kOwnInstrumentId)
        return {"Solvane X3", 1, 0};
    return {};
}

const std::map<int32_t, InstrumentVariations>& GetInstrumentVariationTable()
{
    static const std::map<int32_t, InstrumentVariations> table;
    return table;
}

std::vector<int32_t> GetFamilyInstruments()
{
    std::vector<int32_t> result;
    for (int32_t id = 0; id < kInstrumentCount; ++id)
        if (GetInstrumentInfo(id).mCategory == kVariationFamilyCategory)
            result.push_back(id);
    return result;
}

const std::map<int32_t, int32_t>& GetInstrumentReplacements()
{
    static const std::map<int32_t, int32_t> table = {{1, 60}, {7, 58}, {16, 28}, {17, 59}, {18, 38}};
    return table;
}

} // namespace Quarvin::JuceQuarvinLib
