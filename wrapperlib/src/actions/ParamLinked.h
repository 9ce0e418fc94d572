#pragma once
// Keeps a group of parameters at one value (or its complement for reversed
// entries); an optional link parameter switches the linking on and off.

#include "actions/IActionHost.h"
#include "actions/IParamAction.h"
#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

class ParamLinked : public IParamAction
{
public:
    struct Entry
    {
        uint32_t mId;
        bool mReversed;
        bool mMaster;
    };

    // Null when the element is disabled ("tonehall" 1).
    static std::unique_ptr<ParamLinked> Create(const xml_tools::Node* element, const std::string& elementName,
                                               const NameToIdFunction& nameToId, IActionHost* host,
                                               const JuceQuarvinLib::SShared& shared);

    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;

private:
    ParamLinked() = default;
    void SetEntry(const Entry& entry, float value, ParamChangeOrigin origin);

    uint32_t mLinkId = kInvalidParamId;
    std::vector<Entry> mEntries;
    IActionHost* mHost = nullptr;
    bool mLinkActive = true;
    uint32_t mBusyId = 0;
};

} // namespace Quarvin::WrapperLib
