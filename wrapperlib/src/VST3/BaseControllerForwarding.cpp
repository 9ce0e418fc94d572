// Main-slot parameters that the parts receive as well: "Panic" and the
// parameters standing for host MIDI controllers (pitch bend, sustain, ...),
// each optionally gated by a per-part transfer switch.
#include "VST3/BaseController.h"

#include <array>
#include <string>
#include <tuple>
#include <utility>

namespace Quarvin::WrapperLib
{
namespace
{
constexpr const char* kPanicName = "Panic";
constexpr std::array<const char*, 14> kReservedControllerNames = {
    "VST3_PitchBend",         "VST3_AfterTouch",        "VST3_CtrlSustainOnOff", "VST3_CtrlSustenutoOnOff",
    "VST3_CtrlSoftPedalOnOff", "VST3_CtrlExpression",   "VST3_CtrlModWheel",     "VST3_CtrlBreath",
    "VST3_CtrlAllNotesOff",   "VST3_CtrlAllSoundsOff",  "VST3_CtrlOmniModeOff",  "VST3_CtrlOmniModeOn",
    "VST3_CtrlPolyModeOnOff", "VST3_CtrlPolyModeOn",
};
constexpr int32_t kFirstPart = 1;
constexpr int32_t kLastPart = 2;
} // namespace

void BaseController::UpdatePartForwarding(uint32_t part)
{
    if (part == 0 || part >= kNbProcessorSlots)
        return;
    if (mPartForwarding.empty() && GetSlotDescriptorIndex(0) >= 0)
    {
        auto add = [this](uint32_t sourceId, const char* name, int32_t target, uint32_t switchId, bool hasSwitch) {
            mPartForwarding.emplace(std::piecewise_construct, std::forward_as_tuple(sourceId),
                                    std::forward_as_tuple(name, target, switchId, hasSwitch));
        };
        uint32_t sourceId = 0;
        if (mParamDescProxy.FindParamId(0, kPanicName, sourceId))
            for (int32_t target = kFirstPart; target <= kLastPart; ++target)
                add(sourceId, kPanicName, target, 0, false);
        for (const char* name : kReservedControllerNames)
        {
            for (int32_t target = kFirstPart; target <= kLastPart; ++target)
            {
                const std::string prefix = std::to_string(target) + "_";
                uint32_t switchId = 0;
                const bool hasSwitch = mParamDescProxy.FindParamId(0, "SlotTransfer" + prefix + name, switchId);
                if (mParamDescProxy.FindParamId(0, name, sourceId))
                    add(sourceId, name, target, switchId, hasSwitch);
                if (mParamDescProxy.FindParamId(0, "OnlySlot" + prefix + name, sourceId))
                    add(sourceId, name, target, switchId, hasSwitch);
            }
        }
    }

    // A part without an instrument receives nothing.
    const bool loaded = GetSlotDescriptorIndex(part) >= 0;
    for (auto& [sourceId, forwarding] : mPartForwarding)
    {
        if (forwarding.mTargetPart != static_cast<int32_t>(part))
            continue;
        uint32_t targetId = 0;
        const bool found = loaded && mParamDescProxy.FindParamId(part, forwarding.mName, targetId);
        forwarding.mValid.store(false, std::memory_order_release);
        forwarding.mTargetId.store(found ? static_cast<int32_t>(targetId) : 0, std::memory_order_relaxed);
        forwarding.mValid.store(found, std::memory_order_release);
    }
}

} // namespace Quarvin::WrapperLib
