#pragma once
// The ids of the host-visible parameters in their host order, without a full
// parameter info for each: a VST 2.4 instance only needs the ids to index
// its parameters, and thousands of infos cost more than the instance's own
// parameter set-up.

#include <pluginterfaces/vst/vsttypes.h>

#include <vector>

namespace Quarvin::WrapperLib
{

class IHostParameterIds
{
public:
    // Replaces ids with one id for each index below getParameterCount().
    virtual void GetHostParameterIds(std::vector<Steinberg::Vst::ParamID>& ids) = 0;

protected:
    ~IHostParameterIds() = default;
};

} // namespace Quarvin::WrapperLib
