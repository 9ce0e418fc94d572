/*
 * Spreads a change of one parameter in a group to the others, as the same value or as its
 * complement. Create reads and checks the group, then registers the object with the optional link
 * parameter and with each entry, so both kinds of change arrive in OnParamChanged. That method
 * filters out changes caused by its own edits, handles the link switch, and otherwise writes the
 * other entries through SetEntry. mLinkActive decides whether entry changes spread, and mBusyId
 * marks a spread in progress.
 */
#include "actions/ParamLinked.h"

#include "actions/ActionXml.h"
#include "CException.h"
#include "Params/ParameterDescriptors.h"

#include <algorithm>

namespace Quarvin::WrapperLib
{
namespace
{
constexpr const char* kParamLinkedLocation = "wrapperlib/src/actions/ParamLinked";
}

std::unique_ptr<ParamLinked> ParamLinked::Create(const xml_tools::Node* element, const std::string& /*elementName*/,
                                                 const NameToIdFunction& nameToId, IActionHost* host,
                                                 const JuceQuarvinLib::SShared& shared)
{
    // A disabled element returns before its other attributes and children are looked at, so errors
    // in them go unreported and callers must accept null.
    if (const auto tonehall = ActionXml::RawText(element, "tonehall");
        tonehall && xml_tools::ParseBool(*tonehall, ActionXml::NodeName(element), "tonehall"))
        return nullptr;

    // The constructor is private, so std::make_unique can't be used here.
    std::unique_ptr<ParamLinked> linked(new ParamLinked());
    linked->mHost = host;
    if (const auto link = ActionXml::Text(element, "link", shared))
    {
        linked->mLinkId = nameToId(*link);
        if (!IsFloatDescriptor(host->GetDescriptor(linked->mLinkId)))
            throw CException("[ParamLinked] Link param must be a float param", kParamLinkedLocation, __LINE__);
    }
    for (const xml_tools::Node* child = element->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string childName = ActionXml::NodeName(child);
        if (childName != "param")
            throw CException("[ParamLinked] Unknown node " + childName, kParamLinkedLocation, __LINE__);
        Entry entry{nameToId(ActionXml::RequiredText(child, "name", shared, "param_linked")), false, false};
        if (const auto reverse = ActionXml::RawText(child, "reverse"))
            entry.mReversed = xml_tools::ParseBool(*reverse, childName, "reverse");
        if (const auto master = ActionXml::RawText(child, "master"))
            entry.mMaster = xml_tools::ParseBool(*master, childName, "master");

        // Slot 0 is accepted for internal ids only; the stricter conditions below concern reversed
        // entries in slots 1 and 2.
        const uint32_t slot = GetSlotFromParamId(entry.mId);
        if (slot == 0 && !IsInternalParamId(entry.mId))
            throw CException("ParamLinked must be used with internal parameters only", kParamLinkedLocation, __LINE__);
        if ((slot == 1 || slot == 2) && entry.mReversed)
        {
            const ParamDescriptor& descriptor = host->GetDescriptor(entry.mId);
            if (descriptor.mTransmittedToProcessor)
                throw CException("Reversed ParamLinked must be used with vst non transmitted to processor only",
                                 kParamLinkedLocation, __LINE__);
            if ((descriptor.mVstFlags & kVstCanAutomate) != 0)
                throw CException("Reversed ParamLinked must be used with vst non automatable only", kParamLinkedLocation,
                                 __LINE__);
            // The search sees only the entries already stored, so the master has to be declared
            // before the reversed entry, and an entry can't serve as its own master.
            const auto master = std::find_if(linked->mEntries.begin(), linked->mEntries.end(),
                                             [](const Entry& e) { return e.mMaster; });
            if (master == linked->mEntries.end())
                throw CException("Reversed ParamLinked must be associated with a master parameter", kParamLinkedLocation,
                                 __LINE__);
            // The descriptor table is the controller's: the link is noted there.
            const_cast<ParamDescriptor&>(descriptor).mLinkedParamId = static_cast<int32_t>(master->mId);
        }
        // Switching the link on copies one value to the whole group without a complement, which
        // would be wrong for a reversed entry.
        if (entry.mReversed && linked->mLinkId != kInvalidParamId)
            throw CException("[ParamLinked] reverse and link_param does not work well together", kParamLinkedLocation,
                             __LINE__);
        linked->mEntries.push_back(entry);
    }
    if (linked->mEntries.empty())
        throw CException("[ParamLinked] Found no parameters to link ", kParamLinkedLocation, __LINE__);

    // Without a link parameter the group is linked for good. With one it starts unlinked, until a
    // change of that parameter to a value above 0 switches it on.
    linked->mLinkActive = linked->mLinkId == kInvalidParamId;
    if (linked->mLinkId != kInvalidParamId)
        host->GetParamOrThrow(linked->mLinkId).AddListener(linked.get());
    for (const Entry& entry : linked->mEntries)
        host->GetParamOrThrow(entry.mId).AddListener(linked.get());
    return linked;
}

void ParamLinked::OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin)
{
    // The edits made below can notify this object again, now with another entry's id. Dropping
    // those calls keeps one move from bouncing around the group; 0 means that nothing is in
    // progress.
    if (mBusyId != 0 && mBusyId != paramId)
        return;
    mBusyId = paramId;
    // The destructor clears the mark on each return path and also when an edit throws; a mark left
    // behind would block the other parameters.
    struct Release
    {
        uint32_t& id;
        ~Release() { id = 0; }
    } release{mBusyId};

    const bool isLink = mLinkId != kInvalidParamId && paramId == mLinkId;
    // While a preset loads, the link state is taken over without copying any value, and only a
    // master's change goes on to the spreading below.
    if (mHost->IsPresetLoading())
    {
        if (isLink)
            mLinkActive = value.GetFloat() > 0.f;
        const bool master = std::any_of(mEntries.begin(), mEntries.end(),
                                        [&](const Entry& e) { return e.mId == paramId && e.mMaster; });
        if (!master)
            return;
    }
    if (isLink)
    {
        if (!value.IsFloat())
        {
            value.GetFloat();
            mLinkActive = false;
            return;
        }
        const bool active = value.GetFloat() > 0.f;
        // Moves that stay on the same side of 0, such as 0.4 to 0.9, don't copy the values again.
        if (active == mLinkActive)
            return;
        mLinkActive = active;
        if (active)
        {
            // The first declared entry leads: its current value goes to the whole group, itself
            // included.
            const float leader = mHost->GetFloatOr(mEntries.front().mId, -1.f);
            for (const Entry& entry : mEntries)
                SetEntry(entry, leader, origin);
        }
        return;
    }
    if (!mLinkActive)
        return;
    bool reversed = false;
    for (const Entry& entry : mEntries)
        if (entry.mId == paramId)
            reversed = entry.mReversed;
    // Only a difference in direction matters. If a plain entry moves to 0.3, plain ones get 0.3
    // and reversed ones 0.7; if a reversed entry moves to 0.7, reversed ones get 0.7 and plain
    // ones 0.3.
    const float x = value.GetFloat();
    for (const Entry& entry : mEntries)
        if (entry.mId != paramId)
            SetEntry(entry, entry.mReversed == reversed ? x : 1.f - x, origin);
}

// Each write is a complete gesture of its own. The value carries the origin of the change that
// caused it, while the begin and end are marked internal.
void ParamLinked::SetEntry(const Entry& entry, float value, ParamChangeOrigin origin)
{
    mHost->BeginEdit(kOriginInternal, entry.mId);
    mHost->PerformEdit(origin, entry.mId, ParamValue(value));
    mHost->EndEdit(kOriginInternal, entry.mId);
}

} // namespace Quarvin::WrapperLib
