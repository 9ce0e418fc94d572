#pragma once

#include "Params/ParameterDescriptors.h"
#include "Params/VstParam.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quarvin::WrapperLib
{

// The host objects of a table's MIDI CC helpers (16 channels x 130
// controllers, the tail of the main slot's host list). They are the same in
// every instance, so one read-only set per process and table serves all;
// only const members of the objects are ever called.
class SharedMidiCCHelpers
{
public:
    // The set of that table, made on first use; null when its helpers are
    // not the tail of its host list (they then stay ordinary parameters).
    static const SharedMidiCCHelpers* ForTable(const InstrumentParamDesc& table);

    uint32_t GetFirstId() const { return mFirstId; }
    bool Contains(uint32_t id) const { return id >= mFirstId && id - mFirstId < kNbMidiCCHelpers; }
    const VstParam& At(uint32_t id) const { return *mParams[id - mFirstId]; }

private:
    explicit SharedMidiCCHelpers(const InstrumentParamDesc& table);

    uint32_t mFirstId = 0;
    std::vector<std::unique_ptr<VstParam>> mParams;
};

// One instance's helpers: the shared objects and the instance's own values.
class MidiCCHelperValues
{
public:
    void Attach(const SharedMidiCCHelpers* shared);
    const SharedMidiCCHelpers* GetShared() const { return mShared; }
    bool Contains(uint32_t id) const { return mShared != nullptr && mShared->Contains(id); }

    float Get(uint32_t id) const { return mValues[id - mShared->GetFirstId()].load(std::memory_order_relaxed); }
    // Kept within [0, 1] as a host parameter keeps its value; hosts may set
    // it from the audio thread.
    void Set(uint32_t id, double normalized);

private:
    const SharedMidiCCHelpers* mShared = nullptr;
    std::array<std::atomic<float>, kNbMidiCCHelpers> mValues{};
};

} // namespace Quarvin::WrapperLib
