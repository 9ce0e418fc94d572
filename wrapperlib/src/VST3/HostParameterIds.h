#pragma once
// The ids of the host-visible parameters in their host order, without a full
// parameter info for each: a VST 2.4 instance only needs the ids to index its
// parameters, and copying thousands of infos to read one field of each is a
// noticeable share of its start.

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
