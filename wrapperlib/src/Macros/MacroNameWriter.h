#pragma once
// Writes a macro's name into its data parameter: padded with zeros to the
// parameter's size, cut on a UTF-8 boundary when longer.

#include <cstdint>
#include <string>

namespace Quarvin::WrapperLib
{

class IParamManager;
class InstrumentParamDescProxy;

void WriteMacroName(IParamManager& params, const InstrumentParamDescProxy& descriptors, uint32_t id,
                    const std::string& name);

} // namespace Quarvin::WrapperLib
