/*
 * Declares a parameter-change action that keeps two kinds of reset lists for a single source
 * parameter: one per named item and one shared by all changes. Each list pairs parameter ids with
 * either a float or a block of bytes. Instances come from Create, and changes arrive through
 * OnParamChanged together with their origin.
 */
#pragma once
// Resets other parameters whenever a discrete source takes a new item: one
// list of resets per item, and one applied on every change.

#include "actions/IActionHost.h"
#include "actions/IParamAction.h"
#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

class ParamReseter : public IParamAction
{
public:
    struct FloatReset
    {
        uint32_t mId;
        float mValue;
    };
    struct DataReset
    {
        uint32_t mId;
        std::vector<uint8_t> mBytes;
    };
    struct Resets
    {
        std::vector<FloatReset> mFloats;
        std::vector<DataReset> mData;
    };
    struct ItemRecord
    {
        std::string mItemName;
        Resets mResets;
    };

    static std::unique_ptr<ParamReseter> Create(const xml_tools::Node* element, const std::string& elementName,
                                                const NameToIdFunction& nameToId, IActionHost* host,
                                                const JuceQuarvinLib::SShared& shared);
    ~ParamReseter() override;

    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;

private:
    // Private, so outside code cannot default-construct an action that has no source or host.
    ParamReseter() = default;
    void Apply(const Resets& resets, ParamChangeOrigin origin);
    bool IsSuppressed(ParamChangeOrigin origin) const;

    uint32_t mSourceId = kInvalidParamId;
    // Lies below the 0 to 1 range of normalised values, so it equals none of them.
    float mLastValue = -1.f;
    bool mBypassOnUndoRedo = false;
    IActionHost* mHost = nullptr;
    Resets mEveryChange;
    std::vector<ItemRecord> mRecords;
    std::vector<std::string> mSourceItems;
};

} // namespace Quarvin::WrapperLib
