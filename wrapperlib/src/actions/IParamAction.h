#pragma once
// A behaviour that an instrument's actions file attaches to its parameters:
// a parameter listener owned by the controller's slot.

#include "Params/BaseParameter.h"

namespace Quarvin::WrapperLib
{

class IParamAction : public IParamListener
{
public:
    ~IParamAction() override = default;
};

} // namespace Quarvin::WrapperLib
