#pragma once
// Gives a destination parameter the name, value mapping, unit and default
// that the node declares for the current value of a discrete source.

#include "actions/IActionHost.h"
#include "actions/IParamAction.h"
#include "DeclarativeXml/SShared.h"
#include "math/mapping/PotardMapping.h"
#include "xml_tools.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

// What the action changes on its destination.
class IParamInfoTarget
{
public:
    virtual ~IParamInfoTarget() = default;
    // An empty name restores the descriptor's.
    virtual void SetParamName(uint32_t id, const std::string& name) = 0;
    virtual void SetParamMapping(uint32_t id, const MappingTools::PotardMappingVariant& mapping) = 0;
    virtual void SetParamUnit(uint32_t id, const std::string& unit) = 0;
    virtual void SetParamDefaultNormalized(uint32_t id, float value) = 0;
    // The mapping the element's mapping attributes describe, if any.
    virtual std::optional<MappingTools::PotardMappingVariant> ReadMappingAttributes(xml_tools::Node* element,
                                                                                    const std::string& name) = 0;
};

class ParamInfoModifier : public IParamAction
{
public:
    struct Entry
    {
        std::string mName;
        bool mResetOnChange = false;
        float mDefault = 0.f;
        bool mHasDefault = false;
        MappingTools::PotardMappingVariant mMapping;
        bool mHasMapping = false;
        std::string mUnit;
        bool mHasUnit = false;
    };

    // Throws CException for a malformed node; a source without parameter
    // throws std::out_of_range.
    static std::unique_ptr<ParamInfoModifier> Create(xml_tools::Node* element, const NameToIdFunction& nameToId,
                                                     IActionHost* host, IParamInfoTarget* target,
                                                     const JuceQuarvinLib::SShared& shared);
    ~ParamInfoModifier() override;

    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;
    const std::vector<Entry>& GetEntries() const { return mEntries; }

    // The normalized default of a value in the units of a mapping, in [0, 1].
    static float DefaultFromMapped(float value, const MappingTools::PotardMappingVariant& mapping);

private:
    ParamInfoModifier() = default;

    std::vector<Entry> mEntries;
    IActionHost* mHost = nullptr;
    IParamInfoTarget* mTarget = nullptr;
    std::vector<uint32_t> mIds; // source, destination
};

} // namespace Quarvin::WrapperLib
