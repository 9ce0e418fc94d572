/*
 * Guards a set of float parameters with a map of the values to keep. OnParamChanged records
 * ordinary changes in that map but refuses differing values from a preset load while the lock is
 * on. ApplyLockedValues must run after the load, since it overwrites what the preset brought with
 * the map's contents. RememberCurrentValues refreshes the map directly from the host.
 */
#include "actions/PresetParametersLock.h"

#include "actions/ActionXml.h"
#include "CException.h"
#include "Params/ParameterDescriptors.h"

#include <cmath>

namespace Quarvin::WrapperLib
{
namespace
{
constexpr const char* kPresetParametersLockLocation = "wrapperlib/src/actions/PresetParametersLock";
}

std::unique_ptr<PresetParametersLock> PresetParametersLock::Create(const xml_tools::Node& element,
                                                                   const std::string& /*elementName*/,
                                                                   const NameToIdFunction& nameToId,
                                                                   IActionHost* host,
                                                                   const JuceQuarvinLib::SShared& shared)
{
    std::unique_ptr<PresetParametersLock> lock(new PresetParametersLock());
    lock->mHost = host;
    lock->mLockId = nameToId(ActionXml::RequiredText(&element, "lock", shared, "preset_parameters_lock"));
    if (lock->mLockId == kInvalidParamId)
        throw CException("[PresetParametersLock] Lock parameter not found", kPresetParametersLockLocation, __LINE__);
    ActionXml::ForEachChild(&element, shared, [&](xml_tools::Node* param) {
        if (ActionXml::NodeName(param) != "param")
            return;
        const std::string name = ActionXml::RequiredText(param, "name", shared, "preset_parameters_lock");
        const uint32_t id = nameToId(name);
        if (id == kInvalidParamId)
            throw CException("[PresetParametersLock] Lockable parameter not found: " + name, kPresetParametersLockLocation, __LINE__);
        if (!IsFloatDescriptor(host->GetDescriptor(id)))
            throw CException("[PresetParametersLock] Lockable parameters must be floats: " + name, kPresetParametersLockLocation,
                             __LINE__);
        // A parameter listed twice keeps its first entry, so the loop below registers one listener
        // per id.
        lock->mRemembered.emplace(id, host->GetFloatOr(id, -1.f));
    });
    for (const auto& [id, value] : lock->mRemembered)
        host->GetParamOrThrow(id).AddListener(lock.get());
    return lock;
}

// A missing host, a missing lock parameter or a value that is not a float counts as unlocked, and
// so does exactly 0.5.
bool PresetParametersLock::IsLocked()
{
    BaseParameter* lock = mHost ? mHost->GetParam(mLockId) : nullptr;
    return lock && lock->GetValue().IsFloat() && lock->GetValue().GetFloat() > 0.5f;
}

void PresetParametersLock::OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin /*origin*/)
{
    if (!mHost)
        return;
    const float x = value.GetFloat();
    const auto it = mRemembered.find(paramId);
    // A host restoring its state gets every value back as saved: the lock
    // only holds against the plug-in's own preset loads.
    const bool presetLoad = mHost->IsPresetLoading() && !mHost->IsApplyingState();
    // NaN differs from every number, so without these checks it would pass as a changed value.
    // With 0.3 remembered and 0.8 arriving from a preset, the map keeps 0.3 and the parameter is
    // reported as modified.
    if (IsLocked() && presetLoad && it != mRemembered.end() && !std::isnan(x) &&
        !std::isnan(it->second) && x != it->second)
    {
        // Ids that belong to no slot are reported under slot 0.
        const uint32_t slot = IsValidSlotParamId(paramId) ? GetSlotFromParamId(paramId) : 0;
        mHost->SetPresetModified(paramId, slot, -1);
        return;
    }
    mRemembered[paramId] = x;
}

void PresetParametersLock::RememberCurrentValues()
{
    if (!mHost)
        return;
    // The old value serves as the fallback, so an entry survives when the host has no float for
    // it.
    for (auto& [id, value] : mRemembered)
        value = mHost->GetFloatOr(id, value);
}

void PresetParametersLock::ApplyLockedValues()
{
    BaseParameter* lock = mHost ? mHost->GetParam(mLockId) : nullptr;
    if (!lock)
        return;
    if (!(lock->GetValue().GetFloat() > 0.5f))
        return;
    // These edits may call OnParamChanged, which assigns to ids already in the map. That adds no
    // element, so the iteration stays valid.
    for (const auto& [id, value] : mRemembered)
        mHost->PerformEdit(kOriginPreset, id, ParamValue(value));
}

} // namespace Quarvin::WrapperLib
