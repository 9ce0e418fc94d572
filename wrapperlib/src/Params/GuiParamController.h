/*
 * Declares the base for widget bindings: a subclass shows values in UpdateViewFromModel and sends
 * the user's edits through BeginEdit, PerformEdit and EndEdit.
 */
#pragma once

#include "Interfaces/IParamManager.h"
#include "Params/BaseParameter.h"

namespace Quarvin::WrapperLib
{

// Binds one widget to one parameter through the controller. It never hears
// the echo of its own edits.
class GuiParamController : public IParamListener
{
public:
    GuiParamController(IParamManager* manager, uint32_t paramId, void* context = nullptr);
    ~GuiParamController() override;

    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;
    bool ShowsValueOnly() const override { return true; }
    virtual void UpdateViewFromModel(const ParamValue& value) = 0;
    // Does nothing by default, so a widget without a ghost display ignores such values.
    virtual void SetGhostValue(const ParamValue&) {}

    void BeginEdit();
    void EndEdit();
    void PerformEdit(const ParamValue& value);
    void ChangeParamId(uint32_t newParamId);

    uint32_t GetParamId() const { return mParamId; }
    int32_t GetSourceNumber() const { return mSourceNumber; }
    IParamManager* GetParamManager() const { return mManager; }
    void* GetContext() const { return mContext; }

protected:
    // Not owned; it must outlive the binding, whose destructor still calls it to unregister.
    IParamManager* mManager;
    uint32_t mParamId;
    // Stays 0 until the first registration, and is kept when the binding is later released.
    int32_t mSourceNumber = 0;
    void* mContext;
};

} // namespace Quarvin::WrapperLib
