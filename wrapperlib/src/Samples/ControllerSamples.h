#pragma once
// The samples manager of a slot's actions, built on the plug-in controller.

#include "VST3/ActionsNodeBuilder.h"

#include <cstdint>

namespace Quarvin::WrapperLib
{

class BaseController;
class SamplesManager;

// The action creators with a "samplesmanager" entry that makes the slot's
// samples manager on this controller, the user samples folder registered.
ParamActionCreators WithSamplesManager(BaseController& controller);
// The slot's samples manager, null when its actions declare none.
SamplesManager* FindSlotSamplesManager(BaseController& controller, uint32_t slot);

} // namespace Quarvin::WrapperLib
