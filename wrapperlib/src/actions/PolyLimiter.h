#pragma once
// Caps the voices of the instrument in a slot: the polyphony value the
// engine receives is lowered to the instrument's budget (unison counted),
// or the slot's "PolyLimiter" parameter carries the limit. The user's own
// polyphony setting is left as it is.

#include "actions/IActionHost.h"
#include "actions/IParamAction.h"
#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

class PolyLimiter : public IParamAction
{
public:
    struct Limits
    {
        int32_t mMaxVoices = 0;
        int32_t mBudget = 0;
        std::string mPolyParam;
        std::string mUnisonParam;
        std::string mUnisonOnParam;
    };

    static std::unique_ptr<PolyLimiter> Create(const xml_tools::Node* element, uint32_t slot, IActionHost* host,
                                               const JuceQuarvinLib::SShared& shared);

    // Applies an instrument's limits; 0 deselects.
    void SelectInstrument(uint32_t instrumentIndex);
    void UpdateLimitedValue();
    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;

    uint32_t GetSlotId() const { return mSlot; }
    bool IsPolyParam(uint32_t id) const { return mPoly.mValid && mPoly.mId == id; }
    float GetLimitedValue() const { return mLimitedValue; }
    uint32_t GetSelectedInstrument() const { return mSelected; }

private:
    struct CountParam
    {
        uint32_t mId = kInvalidParamId;
        bool mValid = false;
        std::vector<int32_t> mCounts;
    };

    PolyLimiter() = default;
    void BindCountParam(CountParam& param, const std::string& name, bool isPoly);
    void WriteReserved(const char* name, float value);

    uint32_t mSlot = 0;
    std::map<uint32_t, Limits> mLimits;
    IActionHost* mHost = nullptr;
    uint32_t mSelected = 0;
    CountParam mPoly;
    CountParam mUnison;
    uint32_t mUnisonOnId = kInvalidParamId;
    bool mUnisonOnValid = false;
    int32_t mMaxVoices = 0;
    float mLimitedValue = 0.f;
    int32_t mOrigin = 0;
};

} // namespace Quarvin::WrapperLib
