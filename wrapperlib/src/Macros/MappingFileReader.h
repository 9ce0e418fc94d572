#pragma once
// Readers of the mapping files "mapping.pref.xml": families with their
// destination pages, default macros, and the per-instrument links, display
// names and bipolar lists. Range and envelope numbers stay texts here; the
// manager evaluates them when a slot loads.

#include "Macros/MappingTypes.h"
#include "xml_tools.h"

#include <functional>
#include <string>
#include <vector>

namespace Quarvin
{
class ReadBudget;
}

namespace Quarvin::WrapperLib
{

// The instrument table as the readers see it.
struct InstrumentNames
{
    // Index (0..76) by name, then by display name; 0 when unknown.
    std::function<int32_t(const std::string&)> mIndexFromName;
    std::function<int32_t(const std::string&)> mIndexFromDisplayName;
    // Name of an index; empty above 76.
    std::function<std::string(int32_t)> mNameFromIndex;
};

// The instrument catalogue's names.
InstrumentNames CatalogueInstrumentNames();

// Sets the range texts that the element carries and appends its "env_step1",
// "env_step2", ... Returns the number of steps; throws at 32 or more.
int32_t ReadDestinationRange(const xml_tools::Node* element, SDestinationRange& range);

// One conditional destination; idx and idx2 (-1 for none) replace "IDX" and
// "IDX2" in the parameter names. False when the element is no condition.
bool ReadDestinationCondition(const xml_tools::Node* element, SDestinationCondition& condition, int32_t idx,
                              int32_t idx2);

// Reads the "dest" children of an instrument-level element into page and
// rebuilds the four lists of data. True when at least one "dest" was read.
// Loop passes come out of budget (a budget of its own when null).
bool LoadDefaultParams(const xml_tools::Node* element, std::vector<SDestinationDefinition>& page,
                       SInstrumentMappingData& data, ReadBudget* budget = nullptr);

// Replaces the default macros of instrument (a null element leaves none);
// throws std::out_of_range above 76.
void ReadDefaultMacros(const xml_tools::Node* element, MappingConfig& config, int32_t instrument,
                       const InstrumentNames& names, ReadBudget* budget = nullptr);

// Reads the children of node (the "rootnode" or a "block") into config.
// False at the first child that fails; missing attributes, bad numbers and
// indexes, and work beyond the budget throw CException. Blocks and loops of
// the whole file share budget (a budget of its own when null).
bool LoadMappedParams(const xml_tools::Node* node, const std::string& prefix, int32_t blockIndex,
                      MappingConfig& config, int32_t mainInstrument, const InstrumentNames& names,
                      ReadBudget* budget = nullptr);

} // namespace Quarvin::WrapperLib
