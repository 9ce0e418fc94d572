#pragma once

#include "Params/ParamValue.h"
#include "Params/ParameterDescriptors.h"

#include <cstdint>

namespace Quarvin::WrapperLib
{

// Bridge between preset data and the live parameters; the preset manager
// picks an apply mode before it moves values either way.
class IPresetParamWrapper
{
public:
    virtual ~IPresetParamWrapper() = default;
    virtual ParamChangeOrigin GetApplyOrigin() const = 0;
    virtual void SetModeState() = 0;
    virtual void SetModePresetLoad() = 0;
    virtual void SetModePresetSave() = 0;
    virtual void SetModeConversion() = 0;
    virtual void SetModeMidiAssignable() = 0;
};

class PresetParamWrapper : public IPresetParamWrapper
{
public:
    ~PresetParamWrapper() override {}

    ParamChangeOrigin GetApplyOrigin() const override { return mApplyOrigin; }
    void SetModeState() override { SetMode(kOriginState, kSavedInState); }
    void SetModePresetLoad() override { SetMode(kOriginPreset, kSavedInPreset); }
    void SetModePresetSave() override { SetMode(kOriginPreset, kSavedInPreset); }
    void SetModeConversion() override { SetMode(kOriginInternal, kSavedInPreset); }
    void SetModeMidiAssignable() override { SetMode(kOriginInternal, kMidiAssignable); }

    uint64_t GetFlagMask() const { return mFlags & kDescriptorFlagMask; }
    uint64_t GetFlags() const { return mFlags; }
    // A parameter takes part when its descriptor flags hold the mask; with
    // no mode set nothing is filtered.
    bool IsSelected(uint64_t descriptorFlags) const
    {
        const uint64_t mask = GetFlagMask();
        return mask == 0 || (descriptorFlags & mask) == mask;
    }

protected:
    void SetMode(ParamChangeOrigin origin, uint64_t mask)
    {
        mApplyOrigin = origin;
        mFlags = (mFlags & ~kDescriptorFlagMask) | (mask & kDescriptorFlagMask);
    }

    ParamChangeOrigin mApplyOrigin = kOriginInternal;
    uint64_t mFlags = 0; // low 18 bits: the descriptor flag mask
};

} // namespace Quarvin::WrapperLib
