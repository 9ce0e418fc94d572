#pragma once
// Builds a slot's actions node for the plug-in controller: the actions whose
// classes exist are created, a "samplesmanager" node gets the slot's samples
// manager with the user samples folder registered.

#include "xml_tools.h"

#include <cstdint>

namespace Quarvin::WrapperLib
{

class BaseController;
class SamplesManager;

void BuildControllerActions(BaseController& controller, uint32_t slot, xml_tools::Node* node);
// The slot's samples manager, null when its actions declare none.
SamplesManager* FindSlotSamplesManager(BaseController& controller, uint32_t slot);

} // namespace Quarvin::WrapperLib
