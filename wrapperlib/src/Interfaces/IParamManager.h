#pragma once

#include "Params/ParamValue.h"

#include <cstdint>

namespace Quarvin::WrapperLib
{

class BaseParameter;
class IParamListener;
struct ParamDescriptor;

// The controller's parameter edit interface, as widgets, actions, macros and
// MIDI see it.
class IParamManager
{
public:
    virtual ~IParamManager() = default;

    // Origin 6 only tells the listeners, 1 and 4 store silently, any other
    // origin stores and notifies. An unknown id changes nothing.
    virtual void performEdit(ParamChangeOrigin origin, uint32_t paramId, const ParamValue& value) = 0;
    // A loaded value (origin 1 or 4) stored when storing it is all that
    // performEdit would do; false when the caller must go through performEdit.
    virtual bool StoreLoadedValue(ParamChangeOrigin /*origin*/, uint32_t /*paramId*/,
                                  const ParamDescriptor& /*descriptor*/, const ParamValue& /*value*/)
    {
        return false;
    }
    virtual void BeginEdit(int32_t sourceNumber, uint32_t paramId) = 0;
    virtual void EndEdit(int32_t sourceNumber, uint32_t paramId) = 0;
    // Returns the listener's source number (never one of the fixed origins).
    virtual int32_t RegisterParamListener(uint32_t paramId, IParamListener* listener) = 0;
    virtual void UnregisterParamListener(uint32_t paramId, IParamListener* listener) = 0;
    virtual void ChangeRegisteredController(IParamListener* listener, uint32_t oldParamId, uint32_t newParamId) = 0;
    virtual BaseParameter* GetParamInterface(uint32_t paramId) = 0;
    // A widget's gesture began or ended, or it set a value itself; the
    // component is the widget's own (opaque here).
    virtual void NotifyEditBegun(uint32_t /*paramId*/, void* /*component*/) {}
    virtual void NotifyEditEnded(uint32_t /*paramId*/, void* /*component*/) {}
    virtual void NotifyValueSetFromGui(uint32_t /*paramId*/, void* /*component*/) {}
};

// Hands out listener source numbers: 10, 12, 14, ...; a value that wraps
// below 11 is raised by 11 so that it never equals a fixed origin.
class SourceNumberCounter
{
public:
    int32_t Next()
    {
        const uint32_t current = mNext;
        mNext += 2u;
        if (mNext < 11u)
            mNext += 11u;
        return static_cast<int32_t>(current);
    }

private:
    uint32_t mNext = kFirstSourceId;
};

} // namespace Quarvin::WrapperLib
