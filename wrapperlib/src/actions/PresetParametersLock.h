#pragma once
// Keeps chosen parameters out of preset loads while a lock switch is on:
// remembers their values and writes them back once the preset is in.

#include "actions/IActionHost.h"
#include "actions/IParamAction.h"
#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Quarvin::WrapperLib
{

class PresetParametersLock : public IParamAction
{
public:
    static std::unique_ptr<PresetParametersLock> Create(const xml_tools::Node& element, const std::string& elementName,
                                                        const NameToIdFunction& nameToId, IActionHost* host,
                                                        const JuceQuarvinLib::SShared& shared);

    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;
    // Writes the remembered values back (origin 4) when the lock is on.
    void ApplyLockedValues();
    bool IsLocked();
    // Takes the parameters' current values as the ones to keep: for loads
    // whose values reach the parameters without telling their listeners.
    void RememberCurrentValues();
    const std::unordered_map<uint32_t, float>& GetRemembered() const { return mRemembered; }

private:
    PresetParametersLock() = default;

    uint32_t mLockId = kInvalidParamId;
    std::unordered_map<uint32_t, float> mRemembered;
    IActionHost* mHost = nullptr;
};

} // namespace Quarvin::WrapperLib
