#include "Preset/PresetParamWrapper.h"

#include "CLog.h"
#include "Interfaces/IParamManager.h"
#include "Params/BaseParameter.h"
#include "Params/ParameterDescriptors.h"

#include <cstring>

namespace Quarvin::WrapperLib
{

using JuceQuarvinLib::PresetData;

PresetParamWrapper::PresetParamWrapper(IParamManager& controller, const InstrumentParamDescProxy& descriptors)
    : mController(controller), mDescriptors(descriptors)
{
}

std::string PresetParamWrapper::PresetKey(uint32_t slot, const std::string& name)
{
    return slot == 0 ? name : "_Slot" + std::to_string(slot) + "_" + name;
}

bool PresetParamWrapper::Passes(const ParamDescriptor& descriptor) const
{
    return mMask != 0 && (descriptor.mFlags & mMask) == mMask;
}

std::vector<uint32_t> PresetParamWrapper::SlotList(uint32_t slot) const
{
    std::vector<uint32_t> slots;
    if (slot != 0)
    {
        slots.push_back(slot);
        return slots;
    }
    for (uint32_t s = 0; s < kNbProcessorSlots; ++s)
        if (mDescriptors.GetSlotDescriptorsIndex(s) >= 0)
            slots.push_back(s);
    return slots;
}

template <typename Visit>
void PresetParamWrapper::ForEachFilteredParameter(uint32_t slot, Visit visit)
{
    if (mMask == 0)
        return;
    for (const uint32_t s : SlotList(slot))
    {
        if (mDescriptors.GetSlotDescriptorsIndex(s) < 0)
            continue;
        for (const ParamDescRange& range : {mDescriptors.GetInternalParamRange(s), mDescriptors.GetVstParamRange(s)})
        {
            uint32_t id = range.mFirstId;
            for (const ParamDescriptor& descriptor : range)
            {
                // Stream parameters hold addresses of this process: never stored nor restored.
                if (Passes(descriptor) && !descriptor.mIsStream)
                    visit(s, id, descriptor);
                ++id;
            }
        }
    }
}

std::vector<uint32_t> PresetParamWrapper::GetParameterIds(uint32_t slot)
{
    std::vector<uint32_t> ids;
    ForEachFilteredParameter(slot, [&ids](uint32_t, uint32_t id, const ParamDescriptor&) { ids.push_back(id); });
    return ids;
}

bool PresetParamWrapper::ApplyPresetData(PresetData& preset, uint32_t slot)
{
    const int32_t instrument = preset.mId.mInstrumentId;
    if ((instrument == 1 || instrument == 50 || instrument == 60) && preset.mId.mMode == 0)
        slot = 0;
    ForEachFilteredParameter(slot, [&](uint32_t s, uint32_t id, const ParamDescriptor& descriptor) {
        ApplyParameter(preset, id, descriptor, PresetKey(s, descriptor.mName));
    });
    return true;
}

void PresetParamWrapper::ApplyParameter(const PresetData& preset, uint32_t id, const ParamDescriptor& descriptor,
                                        const std::string& key)
{
    const auto currentFloat = [this, id]() {
        BaseParameter* parameter = mController.GetParamInterface(id);
        return parameter != nullptr ? parameter->GetValue().GetFloat() : -1.f;
    };
    const bool skipUnchanged = descriptor.HasFlag(kOptimizeLoad);
    const ParamValue& defaultValue = descriptor.mDefaultValue;

    if (defaultValue.IsFloat())
    {
        const auto found = preset.mValues.find(key);
        if (found != preset.mValues.end())
        {
            float value = found->second;
            if (descriptor.HasFlag(kResetOnLoad))
                value = descriptor.mResetValueNorm;
            if (skipUnchanged && currentFloat() == value)
                return;
            mController.performEdit(mOrigin, id, ParamValue(value));
            return;
        }
        if (skipUnchanged && currentFloat() == defaultValue.GetFloat())
            return;
        mController.performEdit(mOrigin, id, defaultValue);
        return;
    }

    const uint64_t expected = defaultValue.GetSize();
    const auto found = preset.mStringValues.find(key);
    if (found == preset.mStringValues.end())
    {
        mController.performEdit(mOrigin, id, defaultValue);
        return;
    }
    const std::string& bytes = found->second;
    if (bytes.empty())
    {
        mController.performEdit(mOrigin, id, ParamValue(nullptr, expected));
        return;
    }
    if (bytes.size() == expected || descriptor.HasFlag(kVariableSize))
    {
        mController.performEdit(mOrigin, id, ParamValue(bytes.data(), bytes.size()));
        return;
    }
    if (bytes.size() > expected)
        CLog::Log("preset", CLog::kError, "Data size too big for parameter ", key, " in preset: ", preset.mId.mName,
                  ", in bank: ", preset.mId.mPackName, ", expected:", expected, ", received: ", bytes.size());
    else
        CLog::Log("preset", CLog::kWarning, "Unexpected data size for parameter ", key,
                  " in preset: ", preset.mId.mName, ", in bank: ", preset.mId.mPackName, ", expected:", expected,
                  ", received: ", bytes.size());
    std::string fitted = bytes;
    fitted.resize(static_cast<std::size_t>(expected), '\0');
    mController.performEdit(mOrigin, id, ParamValue(fitted.data(), expected));
}

PresetData PresetParamWrapper::GetPresetData(uint32_t slot)
{
    PresetData preset;
    ForEachFilteredParameter(slot, [&](uint32_t s, uint32_t id, const ParamDescriptor& descriptor) {
        StoreParameter(preset, id, descriptor, PresetKey(s, descriptor.mName));
    });
    return preset;
}

void PresetParamWrapper::StoreParameter(PresetData& preset, uint32_t id, const ParamDescriptor& descriptor,
                                        const std::string& key)
{
    BaseParameter* parameter = mController.GetParamInterface(id);
    if (parameter == nullptr)
        return;
    const ParamValue& value = parameter->GetValue();
    const ParamValue& defaultValue = descriptor.mDefaultValue;
    // Without a macro editor nothing marks mappings as edited yet.
    const bool mappingEdited = false;

    if (defaultValue.IsFloat())
    {
        const float number = value.GetFloat();
        if ((descriptor.HasFlag(kOptimizeSave) && number == defaultValue.GetFloat()) ||
            descriptor.HasFlag(kResetOnLoad) ||
            (descriptor.HasFlag(kSavedInPresetIfUserChangeMacro) && !mappingEdited))
            preset.mValues.erase(key);
        else
            preset.mValues[key] = number;
        return;
    }
    const uint8_t* data = value.IsData() ? value.GetData() : nullptr;
    const std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), value.GetSize()) : std::string();
    const bool isDefault = defaultValue.GetSize() == bytes.size() &&
                           std::memcmp(defaultValue.GetData(), bytes.data(), bytes.size()) == 0;
    if ((descriptor.HasFlag(kOptimizeSave) && isDefault) ||
        (descriptor.HasFlag(kSavedInPresetIfUserChangeMacro) && !mappingEdited))
        preset.mStringValues.erase(key);
    else
        preset.mStringValues[key] = bytes;
}

const ParamDescriptor* PresetParamWrapper::FindDescriptor(uint32_t id) const
{
    const uint32_t slot = GetSlotFromParamId(id);
    if (slot >= kNbProcessorSlots || mDescriptors.GetSlotDescriptorsIndex(slot) < 0)
        return nullptr;
    const ParamDescRange range =
        IsInternalParamId(id) ? mDescriptors.GetInternalParamRange(slot) : mDescriptors.GetVstParamRange(slot);
    if (id < range.mFirstId || id >= range.mFirstId + range.size())
        return nullptr;
    return range.begin() + (id - range.mFirstId);
}

std::string PresetParamWrapper::GetInstrumentVersion(int32_t instrumentId)
{
    const auto found = mVersions.find(instrumentId);
    return found != mVersions.end() ? found->second : std::string();
}

std::string PresetParamWrapper::GetParameterName(uint32_t id)
{
    const ParamDescriptor* descriptor = FindDescriptor(id);
    return descriptor ? descriptor->mName : std::string();
}

void PresetParamWrapper::StoreParameterInPreset(PresetData& preset, uint32_t id)
{
    const ParamDescriptor* descriptor = FindDescriptor(id);
    if (descriptor == nullptr || descriptor->mIsStream)
        return;
    StoreParameter(preset, id, *descriptor, PresetKey(GetSlotFromParamId(id), descriptor->mName));
}

void PresetParamWrapper::ApplyParameterFromPreset(const PresetData& preset, uint32_t id)
{
    const ParamDescriptor* descriptor = FindDescriptor(id);
    if (descriptor == nullptr || descriptor->mIsStream)
        return;
    ApplyParameter(preset, id, *descriptor, PresetKey(GetSlotFromParamId(id), descriptor->mName));
}

}  // namespace Quarvin::WrapperLib
