#include "Params/MidiCCHelperParams.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace Quarvin::WrapperLib
{

SharedMidiCCHelpers::SharedMidiCCHelpers(const InstrumentParamDesc& table) : mFirstId(table.GetFirstMIDICCHelper())
{
    mParams.reserve(kNbMidiCCHelpers);
    for (uint32_t k = 0; k < kNbMidiCCHelpers; ++k)
    {
        const uint32_t id = mFirstId + k;
        const ParamDescriptor& d = table.mVstParamDescriptors[id];
        const float def = d.mDefaultValue.IsFloat() ? d.mDefaultValue.GetFloat() : 0.f;
        mParams.push_back(std::make_unique<VstParam>(id, d.mIsList, d.mDisplayName, d.mUnit,
                                                     static_cast<int32_t>(d.mVstFlags), def, &d.GetItems(),
                                                     d.mVstUnitId, d.mMapping));
    }
}

const SharedMidiCCHelpers* SharedMidiCCHelpers::ForTable(const InstrumentParamDesc& table)
{
    const uint32_t first = table.GetFirstMIDICCHelper();
    if (first == kUnsetIndex || static_cast<uint64_t>(first) + kNbMidiCCHelpers != table.GetNbVstParams())
        return nullptr;
    // Tables live as long as the process: so do their sets. Never destroyed,
    // so an instance closed during unloading finds its set still there.
    static std::mutex* lock = new std::mutex;
    // Keyed by the table's serial: a table read again may take a freed one's address.
    static auto* sets = new std::map<uint64_t, std::unique_ptr<SharedMidiCCHelpers>>;
    std::lock_guard<std::mutex> guard(*lock);
    auto& set = (*sets)[table.GetSerial()];
    if (!set)
        set.reset(new SharedMidiCCHelpers(table));
    return set.get();
}

void MidiCCHelperValues::Attach(const SharedMidiCCHelpers* shared)
{
    mShared = shared;
    if (mShared == nullptr)
        return;
    for (uint32_t k = 0; k < kNbMidiCCHelpers; ++k)
        mValues[k].store(static_cast<float>(mShared->At(mShared->GetFirstId() + k).getNormalized()),
                         std::memory_order_relaxed);
}

void MidiCCHelperValues::Set(uint32_t id, double normalized)
{
    mValues[id - mShared->GetFirstId()].store(static_cast<float>(std::clamp(normalized, 0., 1.)),
                                              std::memory_order_relaxed);
}

} // namespace Quarvin::WrapperLib
