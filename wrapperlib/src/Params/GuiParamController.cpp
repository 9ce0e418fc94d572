/*
 * Ties a widget to one parameter through the manager. Registration yields a source number, which
 * goes out with every edit and comes back as the origin of the change, so the widget can drop its
 * own echo. Without a manager, edits do nothing.
 */
#include "Params/GuiParamController.h"

#include "CLog.h"

#include <exception>

namespace Quarvin::WrapperLib
{

GuiParamController::GuiParamController(IParamManager* manager, uint32_t paramId, void* context)
    : mManager(manager), mParamId(paramId), mContext(context)
{
    // A binding that controls nothing holds the invalid id: there is no
    // parameter to listen to, and none to leave when it goes.
    if (mManager && mParamId != kInvalidParamId)
        mSourceNumber = mManager->RegisterParamListener(mParamId, this);
}

GuiParamController::~GuiParamController()
{
    // Destructors run while widgets are torn down: nothing may escape.
    try
    {
        if (mManager && mParamId != kInvalidParamId)
            mManager->UnregisterParamListener(mParamId, this);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "GuiParamController: unregistering failed: ", e.what());
    }
    catch (...)
    {
        CLog::Log("gui", CLog::kError, "GuiParamController: unregistering failed");
    }
}

void GuiParamController::OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin)
{
    // The id test also drops a change for a parameter this binding does not currently hold.
    if (origin == mSourceNumber || paramId != mParamId)
        return;
    if (origin == kOriginGhost)
        SetGhostValue(value);
    else
        UpdateViewFromModel(value);
}

void GuiParamController::BeginEdit()
{
    if (mManager)
        mManager->BeginEdit(mSourceNumber, mParamId);
}

void GuiParamController::EndEdit()
{
    if (mManager)
        mManager->EndEdit(mSourceNumber, mParamId);
}

void GuiParamController::PerformEdit(const ParamValue& value)
{
    if (mManager)
        mManager->performEdit(mSourceNumber, mParamId, value);
}

// Moves the binding to another parameter, where either id may be the invalid one. It does not
// refresh the widget itself.
void GuiParamController::ChangeParamId(uint32_t newParamId)
{
    if (newParamId == mParamId)
        return;
    if (mManager)
    {
        // Nothing was registered before, so this is a first registration and brings a new source
        // number. The other two branches keep the old number.
        if (mParamId == kInvalidParamId)
            mSourceNumber = mManager->RegisterParamListener(newParamId, this);
        else if (newParamId == kInvalidParamId)
            mManager->UnregisterParamListener(mParamId, this);
        else
            mManager->ChangeRegisteredController(this, mParamId, newParamId);
    }
    // Written last, because the calls above need the old id to find the existing registration.
    mParamId = newParamId;
}

} // namespace Quarvin::WrapperLib
