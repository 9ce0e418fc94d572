/*
 * Keeps a set of parameters tied together. A change arrives in UpdateViewFromModel and goes to
 * Propagate, which writes the other linked parameters according to the mode. SetLinkActive
 * switches the tie and runs the resets and alignments that go with the switch; it is reached from
 * a slot, from the XML attributes or, in the controlled form, from a control parameter. mUpdating
 * is shared by these paths and stops the link's own writes from starting another round. Binding
 * indices and mLinkedParamIds indices must agree, because Propagate uses one to look into the
 * other.
 */
#include "UIActions/ViewLinked.h"

#include "UIActions/ActionSupport.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/UIBuilder.h"
#include "Interfaces/IUndoSystem.h"
#include "Preset/IPresetManager.h"
#include "actions/ActionXml.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Xml = WrapperLib::ActionXml;

namespace
{

// A missing "mode" means notified; any other unknown text throws, so a misspelt mode stops the
// build.
ViewLinked::Mode ReadMode(xml_tools::Node* node, const SShared& shared)
{
    const auto text = Xml::Text(node, "mode", shared);
    if (!text || *text == "notified")
        return ViewLinked::Mode::Notified;
    if (*text == "increasing")
        return ViewLinked::Mode::Increasing;
    if (*text == "discrete-increasing")
        return ViewLinked::Mode::DiscreteIncreasing;
    throw CException("Unknown mode " + *text + " for ViewLinked", __FILE__, __LINE__);
}

}  // namespace

float ViewLinked::ItemValue(int32_t item, int32_t items)
{
    // item / items lands inside the item's own band of the other parameter,
    // whatever its item count.
    if (items < 1)
        return 0.0f;
    // Item 2 of 4 gives 0.5 and item 2 of 8 gives 0.25. An item past the end, such as 5 of 4,
    // would give 1.25 and is held at 1.
    const float value = static_cast<float>(item) / static_cast<float>(items);
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

ViewLinked::ViewLinked(const std::string& name, IPresetManager* presets, IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& paramIds, Mode mode)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mLinkedParamIds(paramIds),
      mPresetManager(presets), mMode(mode)
{
    RegisterSignal("IsLinkedAlready", e_void_int, &mIsLinkedAlready);
    const std::string where = "ViewLinked " + name;
    // Tells the link whether its condition holds. Only a message for the index read from "idx"
    // counts, and only with the condition switched on; while mConditionMet is true, Propagate does
    // nothing.
    RegisterSlot<void(int, int)>("CheckLink", e_void_int_int,
                                 Actions::Guarded<void(int, int)>(where, [this](int index, int state) {
                                     if (mIgnoreUpdatesCondition && index == mConditionIdx)
                                         mConditionMet = state != 0;
                                 }));
    RegisterSlot<void(int, int)>("Parameter_NotifyIdx", e_void_int_int,
                                 Actions::Guarded<void(int, int)>(where, [this](int index, int state) {
                                     NotifyParamIdx(index, state);
                                 }));
    RegisterSlot<void(int)>("ToggleLinkedViewActive", e_void_int,
                            Actions::Guarded<void(int)>(where, [this](int state) { SetLinkActive(state); }));
    // Every binding starts with state 1, through the same call the "Parameter_NotifyIdx" slot
    // makes later. This covers the control of a controlled link too, as it is among the bindings.
    for (std::size_t i = 0; i < GetBindingCount(); ++i)
        NotifyParamIdx(static_cast<int32_t>(i), 1);
}

// The slots capture this, so incoming connections are cut before the members they use are
// destroyed.
ViewLinked::~ViewLinked()
{
    DisconnectAllIncoming();
}

// Reads the ids differently for the two forms. The plain link takes the id list, or a single id as
// a list of one. The controlled link takes the list as the linked parameters and the single id as
// its control. The caller owns the returned object.
ISmartComponentListener* ViewLinked::CreateVL(xml_tools::Node* node, const std::string& name, SShared& shared,
                                              bool controlled)
{
    const auto record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && !controlled && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    const Mode mode = ReadMode(node, shared);
    auto* builder = dynamic_cast<UIBuilder*>(shared.generator);
    // Without a UIBuilder behind the generator there is no preset manager, and Propagate then
    // skips its check for a loading preset.
    IPresetManager* presets = builder ? builder->GetPresetManager() : nullptr;
    std::unique_ptr<ViewLinked> link;
    if (controlled)
    {
        const uint32_t control = record.paramId;
        if (control == kNoParam || (!ids.empty() && ids.front() == control))
            throw CException("ViewLinkedControlled requires a paramId", __FILE__, __LINE__);
        // Appended last so that the linked parameters keep their indices once the constructor
        // drops the control from the linked list: ids 5 and 7 with control 9 bind as 5, 7, 9 and
        // link as 5, 7.
        ids.push_back(control);
        link = std::make_unique<ViewLinkedControlled>(name, presets, shared.generator, ids, mode, control);
    }
    else
        link = std::make_unique<ViewLinked>(name, presets, shared.generator, ids, mode);
    link->ReadAttributes(node, shared);
    return link.release();
}

void ViewLinked::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    const bool startUnlinked = Xml::Bool(node, "start-as-unlinked", shared, false);
    // Runs before the affinity and the reset list are read, so setting the initial state moves no
    // parameter: starting linked changes nothing, and starting unlinked finds no resets and an
    // inactive link.
    SetLinkActive(startUnlinked ? 0 : 1);
    if (const auto affinity = Xml::Text(node, "link-affinity", shared))
    {
        if (*affinity == "min")
            mAffinity = Affinity::Min;
        else if (*affinity == "max")
            mAffinity = Affinity::Max;
        else if (*affinity == "reset")
            mAffinity = Affinity::Reset;
        else
            throw CException("Unknown affinity " + *affinity + " for ViewLinked", __FILE__, __LINE__);
    }
    // Goes through the bindings, not the linked list, so the control of a controlled link must be
    // discrete as well.
    if (mMode == Mode::DiscreteIncreasing)
        for (std::size_t i = 0; i < GetBindingCount(); ++i)
            if (GetParamNbDiscreteValues(GetParamIdFromIdx(static_cast<int32_t>(i))) < 1)
                throw CException("Trying to use the discrete inscreasing mode with non discrete parameters", __FILE__,
                                 __LINE__);
    if (const auto text = Xml::Text(node, "rst-on-unlink", shared))
    {
        // Indices name linked parameters only: the control of a controlled
        // link is refused, as is anything past the list.
        mResetOnUnlink.assign(mLinkedParamIds.size(), false);
        // Splits at ';'. For "0;2" the first piece ends at 1 and gives index 0, the second ends at
        // the text's size and gives 2, and start becomes 4, past the size of 3, which ends the
        // loop. A trailing ';' leaves one more, empty piece to parse.
        std::size_t start = 0;
        while (start <= text->size())
        {
            const std::size_t end = std::min(text->find(';', start), text->size());
            const long long index = Xml::LeadingInteger(std::string_view(*text).substr(start, end - start));
            if (index < 0 || index >= static_cast<long long>(mLinkedParamIds.size()))
                throw CException("[ViewLinked] Resettable idx bigger than param list size.", __FILE__, __LINE__);
            mResetOnUnlink[static_cast<std::size_t>(index)] = true;
            start = end + 1;
        }
    }
    if (node->first_attribute("ignore-updates-condition"))
    {
        if (!node->first_attribute("idx"))
            throw CException("[ViewLinked] " + GetListenerName() +
                                 " have ignore-updates-condition attribute set to 1 but no idx is set. ",
                             __FILE__, __LINE__);
        // A value other than 1 leaves the condition off, yet "idx" is required as soon as the
        // attribute is present.
        mIgnoreUpdatesCondition = Xml::LeadingInteger(Xml::Text(node, "ignore-updates-condition", shared).value()) == 1;
        mConditionIdx = static_cast<int32_t>(
            std::clamp<long long>(Xml::LeadingInteger(Xml::Text(node, "idx", shared).value()), INT32_MIN, INT32_MAX));
    }
}

// Exceptions from the propagation are logged here and do not reach whoever reported the change.
// Parameters written before the throw keep their new values.
void ViewLinked::UpdateViewFromModel(uint32_t paramId)
{
    try
    {
        Propagate(paramId);
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[ViewLinked ", GetListenerName(), "] ", error.what());
    }
}

void ViewLinked::Propagate(uint32_t paramId)
{
    if (!mActive || (mIgnoreUpdatesCondition && mConditionMet) || mUpdating ||
        (mPresetManager && mPresetManager->IsPresetLoading()))
        return;
    // Held until the function returns. A write below can come back as an update of the parameter
    // written; the mUpdating check above then drops it, so two parameters cannot push each other
    // in turn.
    Actions::UpdatingScope scope(mUpdating);
    const int32_t changed = GetParamIdxFromId(paramId);
    CLog::Log("gui", CLog::kInfo, "Update view for param ", paramId, ", (idx:", changed, ") on component ",
              GetListenerName());
    // An unknown id, a binding outside the linked list and a disabled parameter carry nothing to
    // the others.
    if (changed < 0 || static_cast<std::size_t>(changed) >= mLinkedParamIds.size() || !IsParamEnabled(changed))
        return;
    // Value and item are read once, before any write, so all the others are compared with the same
    // source.
    const float value = GetParamValue(paramId);
    const int32_t item = GetParameterController(paramId)->GetDiscreteIndex();
    for (std::size_t j = 0; j < mLinkedParamIds.size(); ++j)
    {
        const auto index = static_cast<int32_t>(j);
        const uint32_t other = mLinkedParamIds[j];
        if (index == changed)
            continue;
        auto* controller = GetParameterController(other);
        switch (mMode)
        {
            case Mode::Notified:
                // Parameters already at the value are not written again. This is the one mode that
                // also asks whether the target is enabled.
                if (IsParamEnabled(index) && controller->GetValue() != value)
                    SetValue(other, true, value);
                break;
            case Mode::Increasing:
                // Later parameters are pulled up and earlier ones pulled down, just far enough to
                // keep the order. With 0.2, 0.5, 0.8, moving the first to 0.6 raises the second to
                // 0.6 and leaves the third at 0.8.
                if ((index > changed && controller->GetValue() < value) ||
                    (index < changed && controller->GetValue() > value))
                    SetValue(other, true, value);
                break;
            case Mode::DiscreteIncreasing:
            {
                // Items are compared, not values, since the same item has different values when
                // the counts differ. ItemValue turns the source's item into a value for the
                // target's own count.
                const int32_t otherItem = controller->GetDiscreteIndex();
                if ((index > changed && otherItem < item) || (index < changed && otherItem > item))
                    SetValue(other, true, ItemValue(item, controller->GetNbDiscreteValues()));
                break;
            }
        }
    }
}

void ViewLinked::SetLinkActive(int32_t state)
{
    const bool wasActive = mActive;
    mActive = state > 0;
    // Repeating the current state stops here, so resets and alignment run on a change of state and
    // not on each message.
    if (wasActive == (state != 0))
        return;
    // mActive is already false at this point, so a reset parameter does not carry the others with
    // it.
    if (state == 0 && wasActive)
        for (std::size_t i = 0; i < mResetOnUnlink.size() && i < mLinkedParamIds.size(); ++i)
            if (mResetOnUnlink[i])
                SetValue(mLinkedParamIds[i], false, GetParamDefaultValue(mLinkedParamIds[i]));
    switch (mAffinity)
    {
        case Affinity::Min:
        case Affinity::Max:
        {
            // Values are collected before the first write, because each propagation changes them.
            // The smallest (Min) or largest (Max) then goes first: in notified mode with all
            // enabled, 0.7, 0.2, 0.5 under Min become 0.2 throughout, and the later calls find
            // nothing left to change.
            std::vector<std::pair<uint32_t, float>> values;
            for (uint32_t id : mLinkedParamIds)
                values.emplace_back(id, GetParamValue(id));
            std::stable_sort(values.begin(), values.end(), [this](const auto& a, const auto& b) {
                return mAffinity == Affinity::Min ? a.second < b.second : a.second > b.second;
            });
            for (const auto& entry : values)
                UpdateViewFromModel(entry.first);
            break;
        }
        case Affinity::Reset:
        {
            // Each parameter goes to its own default, not carried by the others'.
            Actions::UpdatingScope scope(mUpdating);
            for (uint32_t id : mLinkedParamIds)
                SetValue(id, true, GetParamDefaultValue(id));
            break;
        }
        // Without an affinity the list order decides: in notified mode with all enabled, 0.7, 0.2,
        // 0.5 all end at 0.7, the value of the first. When the link has just been switched off,
        // these calls return at once in Propagate.
        case Affinity::None:
            for (uint32_t id : mLinkedParamIds)
                UpdateViewFromModel(id);
            break;
    }
    // Sent last, after the parameters have been written, and only for a link that has a condition.
    if (mIgnoreUpdatesCondition)
        mIsLinkedAlready(mConditionIdx);
}

ViewLinkedControlled::ViewLinkedControlled(const std::string& name, IPresetManager* presets,
                                           IParameterControllerGenerator* generator,
                                           const std::vector<uint32_t>& paramIds, Mode mode, uint32_t controlParamId)
    : ViewLinked(name, presets, generator, paramIds, mode), mControlParamId(controlParamId)
{
    // The control is bound so that its changes arrive, but it is not linked.
    mLinkedParamIds.erase(std::remove(mLinkedParamIds.begin(), mLinkedParamIds.end(), controlParamId),
                          mLinkedParamIds.end());
}

void ViewLinkedControlled::UpdateViewFromModel(uint32_t paramId)
{
    // Also drops a change of the control that arrives while the link is writing its parameters;
    // otherwise the link could switch in the middle of a propagation.
    if (mUpdating)
        return;
    if (paramId != mControlParamId)
    {
        ViewLinked::UpdateViewFromModel(paramId);
        return;
    }
    try
    {
        // The switch and the alignment it brings are undone in the order they were made.
        if (mPresetManager)
            if (auto* undo = mPresetManager->GetUndoSystem())
                undo->SetReverseUndo(false);
        // Any value above 0 means on. The switch follows the control even while a preset loads, as
        // the check for loading sits in Propagate.
        SetLinkActive(GetParamValue(mControlParamId) > 0.0f ? 1 : 0);
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[ViewLinkedControlled ", GetListenerName(), "] ", error.what());
    }
}

}  // namespace Quarvin::JuceQuarvinLib
