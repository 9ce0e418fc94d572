#pragma once

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/vsttypes.h>

namespace Quarvin
{
// Every channel x controller assignment of a MIDI bus in one call, for hosts that keep the whole table:
// what does not depend on the channel or controller is worked out once instead of 2,080 times.
class IMidiControllerTable : public Steinberg::FUnknown
{
public:
    // ids[channel * kCountCtrlNumber + controller] for channels [0, channels); unassigned entries get noId.
    virtual Steinberg::tresult PLUGIN_API getMidiControllerTable(Steinberg::int32 busIndex, Steinberg::int32 channels,
                                                                 Steinberg::Vst::ParamID noId,
                                                                 Steinberg::Vst::ParamID* ids) = 0;
};
DECLARE_CLASS_IID(IMidiControllerTable, 0x6C2B9E41, 0xA7D35F08, 0x91E4C62B, 0x3F70D8A5)
} // namespace Quarvin
