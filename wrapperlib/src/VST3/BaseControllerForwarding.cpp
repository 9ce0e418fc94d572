// Main-slot parameters that the parts receive as well: "Panic", the
// parameters standing for host MIDI controllers (pitch bend, sustain, ...),
// each optionally gated by a per-part transfer switch, and the performance
// settings both parts share and the per-channel expression (the host maps
// MPE controllers to the main slot's), to a part parameter of the same name.
#include "VST3/BaseController.h"
#include "VST3/ControllerTables.h"

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{
namespace
{
constexpr const char* kPanicName = "Panic";
constexpr int32_t kFirstPart = 1;
constexpr int32_t kLastPart = 2;
// A forwarding to the part's parameter of the source's own name.
constexpr int32_t kSameName = -2;
// The part plays them; the main slot keeps (and saves) them.
constexpr std::array<const char*, 10> kSharedSettingNames = {
    "Transpose", "Velocity Curve Type", "Arp Mode", "Arp Rate", "Arp Octaves", "Arp Gate", "Arp Swing", "Arp Pattern",
    "Reference Pitch", "Arp Seed"};
} // namespace

void BaseController::UpdatePartForwarding(uint32_t part)
{
    if (part == 0 || part >= kNbProcessorSlots)
        return;
    if (mPartForwarding.empty() && GetSlotDescriptorIndex(0) >= 0)
    {
        uint32_t sourceSlots = 0;
        auto add = [this, &sourceSlots](uint32_t sourceId, int32_t reserved, int32_t target, uint32_t switchId,
                                        bool hasSwitch) {
            mPartForwarding.emplace(std::piecewise_construct, std::forward_as_tuple(sourceId),
                                    std::forward_as_tuple(reserved, target, switchId, hasSwitch));
            sourceSlots |= ForwardingSlotBit(sourceId);
        };
        uint32_t sourceId = 0;
        if (mParamDescProxy.FindParamId(0, kPanicName, sourceId))
            for (int32_t target = kFirstPart; target <= kLastPart; ++target)
                add(sourceId, PartForwarding::kPanic, target, 0, false);
        for (size_t reserved = 0; reserved < kReservedControllerNames.size(); ++reserved)
        {
            const std::string name = kReservedControllerNames[reserved];
            for (int32_t target = kFirstPart; target <= kLastPart; ++target)
            {
                const std::string prefix = std::to_string(target) + "_";
                uint32_t switchId = 0;
                const bool hasSwitch = mParamDescProxy.FindParamId(0, "SlotTransfer" + prefix + name, switchId);
                if (mParamDescProxy.FindParamId(0, name, sourceId))
                    add(sourceId, static_cast<int32_t>(reserved), target, switchId, hasSwitch);
                if (mParamDescProxy.FindParamId(0, "OnlySlot" + prefix + name, sourceId))
                    add(sourceId, static_cast<int32_t>(reserved), target, switchId, hasSwitch);
            }
        }
        std::vector<std::string> sameNames(kSharedSettingNames.begin(), kSharedSettingNames.end());
        for (const char* prefix : {"MPE_PitchBend_", "MPE_Aftertouch_", "MPE_Brightness_"})
            for (int channel = 0; channel < 16; ++channel)
                sameNames.push_back(prefix + std::to_string(channel));
        sameNames.emplace_back("MPE_GlobalBrightness");
        for (const std::string& name : sameNames)
            if (mParamDescProxy.FindParamId(0, name, sourceId))
                for (int32_t target = kFirstPart; target <= kLastPart; ++target)
                    add(sourceId, kSameName, target, 0, false);
        // Published once the table is whole: a reader that sees a bit sees its entries.
        mForwardingSourceSlots.store(sourceSlots, std::memory_order_release);
    }

    // A part without an instrument receives nothing.
    const bool loaded = GetSlotDescriptorIndex(part) >= 0;
    for (auto& [sourceId, forwarding] : mPartForwarding)
    {
        if (forwarding.mTargetPart != static_cast<int32_t>(part))
            continue;
        uint32_t targetId = 0;
        bool found = false;
        if (!loaded)
            found = false;
        else if (forwarding.mReservedIndex == PartForwarding::kPanic)
            found = mParamDescProxy.FindParamId(part, kPanicName, targetId);
        else if (forwarding.mReservedIndex == kSameName)
        {
            // The part's copy starts from the main one's value; the engine
            // gets it with the part's other values.
            const ParamDescriptor& source = GetParamDescriptor(sourceId);
            found = !source.mName.empty() && mParamDescProxy.FindParamId(part, source.mName, targetId);
            BaseParameter* from = found ? FindParameterQuiet(sourceId) : nullptr;
            BaseParameter* to = found ? FindParameterQuiet(targetId) : nullptr;
            found = from != nullptr && to != nullptr && from->GetValue().IsFloat() == to->GetValue().IsFloat();
            if (found)
                to->SetValue(from->GetValue(), kOriginInternal, kNotifyNever);
        }
        else if (const auto target =
                     GetReservedControllerTarget(part, static_cast<uint32_t>(forwarding.mReservedIndex)))
        {
            targetId = *target;
            found = true;
        }
        forwarding.mValid.store(false, std::memory_order_release);
        forwarding.mTargetId.store(found ? static_cast<int32_t>(targetId) : 0, std::memory_order_relaxed);
        forwarding.mValid.store(found, std::memory_order_release);
    }
}

} // namespace Quarvin::WrapperLib
