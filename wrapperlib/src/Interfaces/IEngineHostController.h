#pragma once
// What the engine host (process data, slot mixer, engine manager) needs of
// the plug-in controller, of its macro mapping and of its MIDI managers.
// Every operation has a neutral default so that a partial controller (or a
// test double) only overrides what it has. Operations marked "audio" are
// called on the audio thread and must neither lock nor allocate.

#include "Params/ParamValue.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{

class InstrumentParamDescProxy;

// Roles of the special internal parameters of slot 0 that the engine host reads.
enum EngineSpecialRole : uint32_t
{
    kRoleKeyboardNote1 = 0,
    kRoleSlot1LowNote = 29,
    kRoleSlot1HighNote = 30,
    kRoleSlot1MidiChannel = 31,
    kRoleSlot1Transpose = 32,
    kRoleSlot1TransposeOctave = 33,
    kRoleSlot2LowNote = 34,
    kRoleSlot2HighNote = 35,
    kRoleSlot2MidiChannel = 36,
    kRoleSlot2Transpose = 37,
    kRoleSlot2TransposeOctave = 38,
    kNbSpecialRoles = 47,
};

// Reserved parameters that the engine host looks up by meaning.
enum class EngineReservedParam : uint32_t
{
    kMidiChannel,   // internal, slot 0: "MIDI Channel"
    kPresetLoading, // "PresetLoading" of a slot
};

class IEngineHostController
{
public:
    virtual ~IEngineHostController() = default;

    // The controller's descriptor view (audio).
    virtual const InstrumentParamDescProxy* GetDescriptorProxy() const { return nullptr; }
    // Descriptor table index of a slot, negative when the slot holds none (audio).
    virtual int32_t GetSlotDescriptorIndex(uint32_t /*slot*/) const { return -1; }
    // Special internal parameter id of a slot for a role, -1 when none (audio).
    virtual int32_t GetSpecialParamId(uint32_t /*slot*/, uint32_t /*role*/) const { return -1; }
    virtual int32_t GetReservedParamId(uint32_t /*slot*/, EngineReservedParam /*which*/) const { return -1; }

    // Current values (audio for the float and item-count forms).
    virtual bool GetParamFloat(uint32_t /*id*/, float& /*value*/) const { return false; }
    // GetParamFloat of a slot's first count internal or host parameters,
    // each stored in values[index] where there is one (message thread).
    virtual void StoreParamFloats(uint32_t slot, bool internal, std::atomic<float>* values, uint32_t count) const
    {
        float value = 0.f;
        for (uint32_t i = 0; i < count; ++i)
            if (GetParamFloat(MakeParamId(slot, i, internal), value))
                values[i].store(value, std::memory_order_relaxed);
    }
    virtual uint32_t GetParamItemCount(uint32_t /*id*/) const { return 0; }
    virtual bool GetParamValue(uint32_t /*id*/, ParamValue& /*value*/, bool& /*changed*/) const { return false; }

    // Message thread: an edit of origin 3 (the engine).
    virtual void PerformEngineEdit(uint32_t /*id*/, const ParamValue& /*value*/) {}
    virtual void ApplyEngineReportedValues() {}
    // Message thread, after each drain: work that host calls on other threads
    // left for it, and work that waits for the first processed block.
    virtual void RunDeferredWork() {}

    virtual bool IsProcessing() const { return false; }
    virtual bool IsSlotGuiVisible(uint32_t /*slot*/) const { return false; }

    // Audio: parameters that follow a host change of id (appended to targets).
    virtual void GetForwardTargets(uint32_t /*id*/, std::vector<int32_t>& /*targets*/) const {}

    // MIDI assignments (audio).
    virtual bool GetAssignedParam(int32_t /*controller*/, int32_t /*channel*/, int32_t& /*param*/,
                                  float& /*low*/, float& /*high*/, bool& /*relative*/, int32_t& /*takeover*/) const
    {
        return false;
    }
    virtual bool ApplyTakeover(int32_t /*table*/, int32_t /*controller*/, int32_t /*channel*/, int32_t /*mode*/,
                               float& /*value*/, float /*incoming*/)
    {
        return true;
    }
    virtual bool& TakeoverResetFlag() { return mTakeoverReset; }
    virtual void ResetTakeoverState() {}

    // Macro mapping (audio).
    virtual bool IsHardwareSlotSelected() const { return false; }
    virtual bool IsSlot0SelectedFromHardware() const { return false; }
    virtual bool GetMappedDestination(uint32_t /*source*/, int32_t& /*destination*/, int32_t /*n*/) const
    {
        return false;
    }
    // Appends the (destination, value) pairs that a source value drives.
    virtual void ComputeMappedValues(uint32_t /*source*/, float /*value*/,
                                     std::vector<std::pair<int32_t, float>>& /*out*/)
    {
    }

    // Hardware controller output (audio).
    virtual void SendToMidiOutput(uint32_t /*id*/, int32_t /*offset*/, float /*value*/) {}
    virtual bool ForwardKeyStatesToMidiOutput() const { return false; }
    virtual void WakeMidiOutput() {}

private:
    bool mTakeoverReset = false;
};

} // namespace Quarvin::WrapperLib
