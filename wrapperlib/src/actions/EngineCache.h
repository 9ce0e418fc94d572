#pragma once
// The engine cache settings of an instrument: how many engines of each
// processor to prepare and keep, the total allowed, and smooth switching.
// Watches no parameter.

#include "actions/IActionHost.h"
#include "actions/IParamAction.h"
#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <memory>
#include <unordered_map>
#include <utility>

namespace Quarvin::WrapperLib
{

class EngineCache : public IParamAction
{
public:
    using Limits = std::unordered_map<int32_t, std::pair<uint32_t, uint32_t>>;  // processor -> (lower, upper)

    static std::unique_ptr<EngineCache> Create(const xml_tools::Node* element, IActionHost* host,
                                               const JuceQuarvinLib::SShared& shared);

    void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin) override {}

    const Limits& GetLimits() const { return mLimits; }
    int32_t GetMaxCount() const { return mMaxCount; }
    bool IsSmoothTransition() const { return mSmoothTransition; }

private:
    EngineCache() = default;

    Limits mLimits;
    int32_t mMaxCount = 0;
    bool mSmoothTransition = false;
};

} // namespace Quarvin::WrapperLib
