/*
 * Spreads a change of one parameter to the others with the same link group. UpdateViewFromModel
 * receives the change, works out a value or a shift and writes it to the peers, with mBusy
 * blocking re-entry. mLinks and mReferences share one order, that of the ids given to the
 * constructor. Slots fill in the group numbers and suspend the links.
 */
#include "UIActions/Groups/ViewLinkedGroup.h"

#include "UIActions/ActionSupport.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "actions/ActionXml.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace ActionXml = WrapperLib::ActionXml;

ViewLinkedGroup::ViewLinkedGroup(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& ids)
    : ISmartComponentListener(name), IViewControlled(generator, ids, nullptr)
{
    // Links start in group 0, so nothing moves until ChangeGroupValue assigns a group.
    for (const uint32_t id : ids)
        mLinks.push_back({id, 0});
    const std::string where = "ViewLinkedGroup " + name;
    RegisterSlot<void(int, int)>("ChangeGroupValue", e_void_int_int,
                                 Actions::Guarded<void(int, int)>(where, [this](int i, int g) { ChangeGroupValue(i, g); }));
    RegisterSlot<void(int)>("SuspendLinks", e_void_int, Actions::Guarded<void(int)>(where, [this](int v) { SuspendLinks(v); }));
}

ViewLinkedGroup::~ViewLinkedGroup()
{
    DisconnectAllIncoming();
}

ISmartComponentListener* ViewLinkedGroup::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    auto* group = new ViewLinkedGroup(name, shared.generator, ids);
    if (ActionXml::RawText(node, "mode").value_or("") == "offset")
        group->SetMode(Mode::offset);
    const auto key = ActionXml::RawText(node, "suspend-link").value_or("");
    group->SetSuspendKey(key == "alt"       ? SuspendKey::alt
                         : key == "ctrlcmd" ? SuspendKey::command
                         : key == "shift"   ? SuspendKey::shift
                                            : SuspendKey::none);
    return group;
}

float ViewLinkedGroup::ValueOf(uint32_t id)
{
    return GetParameterController(id)->GetValue();
}

void ViewLinkedGroup::SetMode(Mode mode)
{
    mMode = mode;
    // Offset mode takes the present values as its starting points; copy mode needs none.
    mReferences.clear();
    if (mode == Mode::offset)
        for (const auto& link : mLinks)
            mReferences.push_back(ValueOf(link.id));
}

void ViewLinkedGroup::ChangeGroupValue(int32_t position, int32_t group)
{
    if (position >= 0 && static_cast<std::size_t>(position) < mLinks.size())
        mLinks[static_cast<std::size_t>(position)].group = group;
}

bool ViewLinkedGroup::KeySuspends() const
{
    const auto mods = mModifiers ? mModifiers() : juce::ModifierKeys::getCurrentModifiersRealtime();
    switch (mSuspendKey)
    {
    case SuspendKey::alt:
        return mods.isAltDown();
    case SuspendKey::command:
        return mods.isCommandDown();
    case SuspendKey::shift:
        return mods.isShiftDown();
    case SuspendKey::none:
        break;
    }
    return false;
}

void ViewLinkedGroup::UpdateViewFromModel(uint32_t paramId)
{
    // Writing a peer can call this method again; without the flag the change would spread from
    // there too.
    if (mBusy)
        return;
    Actions::UpdatingScope busy(mBusy);
    const auto link = std::find_if(mLinks.begin(), mLinks.end(), [&](const Link& l) { return l.id == paramId; });
    if (link == mLinks.end())
        return;
    const auto position = static_cast<std::size_t>(link - mLinks.begin());
    const int32_t group = link->group;
    const float value = ValueOf(paramId);
    float delta = 0.0f;
    if (mMode == Mode::copy)
        delta = value;
    else if (position < mReferences.size() && mReferences[position] != value)
    {
        // The stored reference moves even while the links are suspended, because that test comes
        // later; otherwise the next change would include the suspended movement.
        delta = mReferences[position] - value;
        mReferences[position] = value;
    }
    if (mSuspended || group == 0 || KeySuspends())
        return;
    for (std::size_t i = 0; i < mLinks.size(); ++i)
    {
        if (mLinks[i].group != group)
            continue;
        if (mMode == Mode::copy)
        {
            // In copy mode delta holds the value itself. The changed parameter is in the loop too,
            // but already equals it and is not written.
            if (ValueOf(mLinks[i].id) != delta)
                SetValue(mLinks[i].id, true, delta);
        }
        else if (delta != 0.0f && i != position && i < mReferences.size())
        {
            // The reference is left unclamped so that the distance survives the end of the range.
            // With references 0.5 and 0.9, raising the first to 0.75 gives delta -0.25: the second
            // becomes 1.15 and is written as 1. Going back to 0.5 restores 0.9.
            mReferences[i] -= delta;
            SetValue(mLinks[i].id, true, std::clamp(mReferences[i], 0.0f, 1.0f));
        }
    }
}

}  // namespace Quarvin::JuceQuarvinLib
