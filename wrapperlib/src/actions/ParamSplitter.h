#pragma once
// Treats the item index of a discrete source as a bit field: each case's
// pattern picks out variables that set a target; merge cases rebuild the
// source from their target.

#include "actions/IActionHost.h"
#include "actions/IParamAction.h"
#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{

class ParamSplitter : public IParamAction
{
public:
    struct Case
    {
        uint32_t mTargetId = kInvalidParamId;
        std::string mValue;
        uint32_t mFixedBits = 0;
        uint32_t mMask = 0;
        std::map<char, std::pair<uint32_t, uint32_t>> mVariables;  // [low, high)
        bool mMerge = false;
    };

    static std::unique_ptr<ParamSplitter> Create(const xml_tools::Node* element, const NameToIdFunction& nameToId,
                                                 IActionHost* host, const JuceQuarvinLib::SShared& shared);
    static void ParseBitPattern(const std::string& pattern, Case& result);

    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;

private:
    ParamSplitter() = default;
    void Split(float value, ParamChangeOrigin origin);
    void Merge(uint32_t paramId, float value, ParamChangeOrigin origin);

    uint32_t mSourceId = kInvalidParamId;
    std::vector<Case> mCases;
    IActionHost* mHost = nullptr;
    bool mBusy = false;
};

} // namespace Quarvin::WrapperLib
