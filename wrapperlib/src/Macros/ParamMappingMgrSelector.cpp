// What the parameter selectors and the macro panel ask of the manager: the
// destinations a selector offers, the edited macro's rows, the edited part.
#include "Macros/ParamMappingMgr.h"

#include "Params/ParameterDescriptors.h"
#include "Preset/IPresetManager.h"

#include "CLog.h"
#include "Params/BaseParameter.h"

namespace Quarvin::WrapperLib
{

// Copies the edited group's source ids over the caller's list. On false the list keeps its old
// content, so check the result before reading it.
bool ParamMappingMgr::GetMacroDestinationIds(std::vector<int32_t>& ids)
{
    SMappingGroup group;
    if (!GetEditedMacroGroup(group))
        return false;
    ids = group.mSourceIds;
    return true;
}

// Same contract as GetMacroDestinationIds, but the group comes from the main-slot lookup.
bool ParamMappingMgr::GetMainMacroDestinationIds(std::vector<int32_t>& ids)
{
    SMappingGroup group;
    if (!GetMainSlotEditedMacroGroup(group))
        return false;
    ids = group.mSourceIds;
    return true;
}

void ParamMappingMgr::SetEditedPart(int32_t part)
{
    if (mPresetManager != nullptr)
        mPresetManager->SetEditedPart(part);
}

// With no preset manager there is no state to forbid editing, so the answer is true.
bool ParamMappingMgr::IsMappingEditable() const
{
    return mPresetManager == nullptr || mPresetManager->GetState().mMappingEditable;
}

// Builds a global id from a slot-local index: slot 2, index 5 gives 2 * kParamIdsPerSlot + 5. On
// failure id is left untouched.
bool ParamMappingMgr::FindParamId(uint32_t slot, const std::string& name, uint32_t& id) const
{
    uint32_t index = 0;
    if (mDescProxy == nullptr || slot >= kNbProcessorSlots || !mDescProxy->FindParamIndex(slot, name, index))
        return false;
    id = slot * kParamIdsPerSlot + index;
    return true;
}

// An id without a descriptor counts as one mapping, not zero.
uint64_t ParamMappingMgr::GetMappingCount(int32_t id) const
{
    const ParamDescriptor* d = Descriptor(id);
    return d != nullptr ? static_cast<uint64_t>(d->mNbMapping) : 1;
}

// The selected id travels as the float value of a controller parameter; if that controller is
// absent, the call does nothing.
void ParamMappingMgr::SelectForMidiAssignment(int32_t id)
{
    if (BaseParameter* selected = Controller(kControllerParamIdSelected))
        SetFloat(2, static_cast<int32_t>(selected->GetId()), static_cast<float>(id));
}

// Resolves the family page for the parameter, adds the group's unlisted names, then turns each
// usable name into an item in that order. An empty result covers every failed lookup.
std::vector<SSelectorItem> ParamMappingMgr::GetSelectorItems(uint32_t paramIndex, bool showPrefix)
{
    std::vector<SSelectorItem> items;
    if (mCurrentSlot > 2)
        return items;
    // The mappables are looked up in slot 0 whichever slot is current; the current slot matters
    // only for groups and slot resolution below.
    const auto entryIt = mSlots[0].mMappables.find(paramIndex);
    if (entryIt == mSlots[0].mMappables.end() || entryIt->second.mFamily == nullptr)
        return items;
    const SMappableParam& entry = entryIt->second;
    const SMappingFamily& family = *entry.mFamily;
    const uint32_t page = GetCurrentMappingPage(family.mType);
    if (page >= family.mPages.size())
        return items;
    // Taken by copy, so the names appended below do not end up in the family's shared page.
    std::vector<SDestinationDefinition> destinations = family.mPages[page];
    if (auto group = mSlots[mCurrentSlot].mGroups.find(family.mName); group != mSlots[mCurrentSlot].mGroups.end())
        for (const std::string& name : group->second.mUnlistedDestinationNames)
        {
            SDestinationDefinition extra;
            extra.mName = name;
            destinations.push_back(std::move(extra));
        }

    // A negative entry slot means the current one. With entry slot -1, current slot 1 and a family
    // set to kFamilySlotAny, sourceSlot becomes 1; a fixed family slot overrides both.
    const int32_t familySlot = entry.mSlot < 0 ? static_cast<int32_t>(mCurrentSlot) : entry.mSlot;
    int32_t sourceSlot = family.mSlot;
    if (sourceSlot == kFamilySlotCurrent || sourceSlot == kFamilySlotAny)
        sourceSlot = familySlot;
    // sourceSlot later indexes mSlotPrefixes and forms ids after a cast to unsigned, so a negative
    // value must stop here.
    if (sourceSlot < 0 || sourceSlot > 2)
        return items;
    for (const SDestinationDefinition& destination : destinations)
    {
        if (!destination.mSelectable || destination.mName == "-")
            continue;
        uint32_t index = 0;
        if (!mDescProxy->FindParamIndex(static_cast<uint32_t>(sourceSlot), destination.mName, index))
            continue;
        const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(sourceSlot) * kParamIdsPerSlot + index);
        std::string text = GetMappedParamDisplayName(id, showPrefix);
        if (showPrefix)
            text = family.mSlotPrefixes[static_cast<size_t>(sourceSlot)] + text;
        if (text.empty())
            continue;
        const ParamDescriptor* d = Descriptor(id);
        // Destinations that lack a descriptor or the kMappable flag fall into group 0.
        const int32_t group = d != nullptr && (d->mMappingFlags & kMappable) != 0 ? d->mMappedSlot : 0;
        items.push_back({group, destination.mName, std::move(text)});
    }
    return items;
}

} // namespace Quarvin::WrapperLib
