/*
 * Cuts a macro name to the space its data parameter offers and sends it as one internal edit.
 */
#include "Macros/MacroNameWriter.h"

#include "Interfaces/IParamManager.h"
#include "Params/ParameterDescriptors.h"

#include <algorithm>
#include <vector>

namespace Quarvin::WrapperLib
{

void WriteMacroName(IParamManager& params, const InstrumentParamDescProxy& descriptors, uint32_t id,
                    const std::string& name)
{
    const ParamDescriptor& d = descriptors.GetDescriptor(id);
    const size_t size = d.mDefaultValue.IsData() ? static_cast<size_t>(d.mDefaultValue.GetSize()) : name.size() + 1;
    if (size == 0)
        return;
    // Room for the terminating zero; never half a character.
    size_t length = std::min(name.size(), size - 1);
    // Backs up while the first dropped byte is a UTF-8 continuation byte: "abcé" is 5 bytes, so
    // with size 5 the length goes from 4 to 3 and "abc" is stored.
    while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    std::vector<uint8_t> bytes(size, 0);
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length), bytes.begin());
    params.performEdit(kOriginInternal, id, ParamValue(bytes.data(), bytes.size()));
}

} // namespace Quarvin::WrapperLib
