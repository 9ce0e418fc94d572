/*
 * Answers questions about instruments from the shared preset tables, reshaped into this module's
 * own types. The two maps are built on first use and kept for the life of the program, so callers
 * may hold the references; the other results are fresh copies.
 */
#include "PresetDB/InstrumentCatalogue.h"

#include "Preset/PresetInstruments.h"

namespace Quarvin::JuceQuarvinLib
{

InstrumentInfo GetInstrumentInfo(int64_t id)
{
    const InstrumentEntry* entry = FindInstrument(id);
    if (entry == nullptr)
        return {};
    return {GetInstrumentNameFromId(id), static_cast<uint32_t>(entry->mVersion), entry->mKind};
}

const std::map<int32_t, InstrumentVariations>& GetInstrumentVariationTable()
{
    static const std::map<int32_t, InstrumentVariations> table = [] {
        std::map<int32_t, InstrumentVariations> rows;
        // Instruments whose entry names no selecting parameter are left out, so a missing id means
        // no usable variations.
        for (const auto& [id, variation] : InstrumentVariationTable())
            if (!variation.mParameterName.empty())
                rows.emplace(id, InstrumentVariations{variation.mParameterName, variation.mNames});
        return rows;
    }();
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
    static const std::map<int32_t, int32_t> table = [] {
        std::map<int32_t, int32_t> rows;
        // One step per row: if the replacement is itself superseded, the caller must look it up
        // again.
        for (const auto& [from, to] : SupersededInstrumentMap())
            rows.emplace(static_cast<int32_t>(from), static_cast<int32_t>(to));
        return rows;
    }();
    return table;
}

} // namespace Quarvin::JuceQuarvinLib
