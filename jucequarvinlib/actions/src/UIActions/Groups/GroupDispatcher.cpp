/*
 * Assigns nodes to numbered groups by writing the group into the node's parameter, and shows it in
 * the borders of the node's components. A click writes the parameter; when the change comes back
 * through UpdateViewFromModel, that method repaints, emits GroupChanged and calls Recount. Recount
 * fills mCounts from the parameters and reports groups as empty or not. Slots set mCurrentGroup
 * and mEditMode, and RefreshComponents makes the components clickable or passive to match. The
 * parameter is the one record of a node's group, so the code reads it afresh through IndexOf.
 */
#include "UIActions/Groups/GroupDispatcher.h"

#include "UIActions/ActionLookup.h"
#include "UIActions/ActionSupport.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "actions/ActionXml.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace ActionXml = WrapperLib::ActionXml;

namespace
{

// Runs while the base class is initialised, before the constructor moves nodes into mNodes; after
// that move the list could no longer be read.
std::vector<uint32_t> IdsOf(const std::vector<GroupDispatcher::Node>& nodes)
{
    std::vector<uint32_t> ids;
    for (const auto& node : nodes)
        ids.push_back(node.paramId);
    return ids;
}

}  // namespace

uint32_t GroupDispatcher::GroupColour(int32_t group)
{
    static constexpr uint32_t kColours[kGroupCount] = {0xFF5E5E62u, 0xFF28C897u, 0xFFEC9CF9u, 0xFF46C6F5u, 0xFFFF9187u};
    return group >= 0 && group < kGroupCount ? kColours[group] : kColours[0];
}

GroupDispatcher::GroupDispatcher(const std::string& name, IParameterControllerGenerator* generator,
                                 std::vector<Node> nodes)
    : ISmartComponentListener(name), IViewControlled(generator, IdsOf(nodes), nullptr), mNodes(std::move(nodes))
{
    for (const auto& node : mNodes)
        for (auto* component : node.components)
            component->AddListener(this);
    RegisterSignal("GroupChanged", e_void_int_int, &mGroupChanged);
    RegisterSignal("SelectGroup", e_void_int, &mSelectGroup);
    RegisterSignal("GroupIsNonEmpty", e_void_int, &mGroupIsNonEmpty);
    RegisterSignal("GroupIsEmpty", e_void_int, &mGroupIsEmpty);
    const std::string where = "GroupDispatcher " + name;
    RegisterSlot<void(int)>("CurrentGroupNumberChanged", e_void_int,
                            Actions::Guarded<void(int)>(where, [this](int g) { SetCurrentGroup(g); }));
    RegisterSlot<void()>("ClearGroup", e_void_void, Actions::Guarded<void()>(where, [this] { ClearGroup(mCurrentGroup); }));
    RegisterSlot<void(int)>("ClearGroupInt", e_void_int, Actions::Guarded<void(int)>(where, [this](int g) { ClearGroup(g); }));
    RegisterSlot<void(int)>("EditModeChanged", e_void_int,
                            Actions::Guarded<void(int)>(where, [this](int flag) { SetEditMode(flag != 0); }));
    RegisterSlot<void(int)>("RefreshGroup", e_void_int, Actions::Guarded<void(int)>(where, [this](int i) { RefreshGroup(i); }));
    RegisterSlot<void()>("RefreshEmptyness", e_void_void, Actions::Guarded<void()>(where, [this] { Recount(); }));
}

GroupDispatcher::~GroupDispatcher()
{
    // Slots are cut off before the rest is torn down. onSmartComponentBeingDeleted takes deleted
    // components out of the nodes, so the loop below does not touch them.
    DisconnectAllIncoming();
    for (const auto& node : mNodes)
        for (auto* component : node.components)
            component->RemoveListener(this);
}

ISmartComponentListener* GroupDispatcher::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    std::vector<Node> nodes;
    for (auto* child = node->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element || ActionXml::NodeName(child) != "node")
            continue;
        const std::string nodeName = ActionXml::Text(child, "name", shared).value_or("");
        const auto record = ParametersAttributes::GetParameterAttribute(child, name, shared);
        const uint32_t id = record.paramId != kNoParam ? record.paramId
                            : record.paramIds.empty()  ? kNoParam
                                                       : record.paramIds.front();
        if (id == kNoParam)
            throw CException("[Group Dispatcher] " + name + " : The node " + nodeName + " does not have a parameter ",
                             __FILE__, __LINE__);
        Node entry{id, {}};
        for (auto* part = child->first_node(); part; part = part->next_sibling())
        {
            if (part->type() != rapidxml::node_element || ActionXml::NodeName(part) != "component")
                continue;
            const std::string componentName = ActionXml::Text(part, "name", shared).value_or("");
            auto* component = Actions::FindComponent(shared, componentName);
            if (!component)
                throw CException("[Group Dispatcher] " + name + " : Child component " + componentName + " of node " +
                                     nodeName + " does not exist.",
                                 __FILE__, __LINE__);
            entry.components.push_back(component);
        }
        nodes.push_back(std::move(entry));
    }
    // Built before the range check because the check is a method of the object itself; a throw
    // then destroys it, and the destructor removes the listeners just added.
    auto dispatcher = std::make_unique<GroupDispatcher>(name, shared.generator, std::move(nodes));
    // A node's parameter holds a group number: no group and groups 1..4.
    for (const auto& entry : dispatcher->mNodes)
        if (dispatcher->GetParamNbDiscreteValues(entry.paramId) > kGroupCount)
            throw CException("[Group Dispatcher] " + name + " : the parameter of a node has more than " +
                                 std::to_string(kGroupCount) + " values (id " + std::to_string(entry.paramId) + ")",
                             __FILE__, __LINE__);
    return dispatcher.release();
}

bool GroupDispatcher::IsCounted(int32_t group) const
{
    if (group >= 0 && group < kGroupCount)
        return true;
    CLog::Log("gui", CLog::kError, "[Group Dispatcher] ", GetListenerName(), ": no group ", group);
    return false;
}

int32_t GroupDispatcher::IndexOf(const Node& node)
{
    return GetParameterController(node.paramId)->GetDiscreteIndex();
}

void GroupDispatcher::SetNode(const Node& node, float value)
{
    SetValue(node.paramId, true, value);
}

void GroupDispatcher::WriteBorder(SmartComponent* component, uint32_t colour, float dash, bool writeColour)
{
    if (writeColour)
        component->mBorderColour = juce::Colour(colour);
    component->SetBorderDashLength(dash);
    component->repaint();
}

void GroupDispatcher::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    const auto name = component->getName();
    // Matches by name, not by pointer, so the first node listing a component of that name wins.
    const auto hit = std::find_if(mNodes.begin(), mNodes.end(), [&](const Node& node) {
        return std::any_of(node.components.begin(), node.components.end(),
                           [&](SmartComponent* c) { return c->getName() == name; });
    });
    if (hit == mNodes.end())
        return;
    const int32_t n = GetParamNbDiscreteValues(hit->paramId);
    const int32_t old = IndexOf(*hit);
    // A click on a node already in the current group takes it out. Otherwise the group is scaled
    // to 0..1: group 2 of 5 values gives 2 / 4 = 0.5.
    const float value =
        old == mCurrentGroup ? 0.0f : (n <= 1 ? 0.0f : static_cast<float>(mCurrentGroup) / static_cast<float>(n - 1));
    // Remembers the recount number, to show after the write whether UpdateViewFromModel ran inside
    // SetNode. If so, the counts are already up to date and adjusting them again would count the
    // node twice.
    const uint64_t recounts = mRecounts;
    SetNode(*hit, value);
    const int32_t now = IndexOf(*hit);
    // The write came back through the binding and recounted every group.
    if (mRecounts != recounts || !IsCounted(now))
        return;
    // The signal goes out when the group had no nodes before. Moving the last node of group 1 into
    // an empty group 2 reports 2 as non-empty, then 1 as empty.
    if (mCounts[static_cast<std::size_t>(now)]++ == 0)
        mGroupIsNonEmpty(now);
    if (old >= 1 && old < kGroupCount && --mCounts[static_cast<std::size_t>(old)] == 0)
        mGroupIsEmpty(old);
}

void GroupDispatcher::onSmartComponentBeingDeleted(SmartComponent* component)
{
    // Nodes stay in the list even without components, so the positions sent by GroupChanged keep
    // their meaning.
    for (auto& node : mNodes)
        node.components.erase(std::remove(node.components.begin(), node.components.end(), component),
                              node.components.end());
}

void GroupDispatcher::UpdateViewFromModel(uint32_t paramId)
{
    const auto it = std::find_if(mNodes.begin(), mNodes.end(), [&](const Node& n) { return n.paramId == paramId; });
    if (it == mNodes.end())
        return;
    const int32_t group = IndexOf(*it);
    for (auto* component : it->components)
    {
        if (group != 0)
            WriteBorder(component, GroupColour(group), kAssignedDash, true);
        else
            WriteBorder(component, mEditMode ? kEditIdleColour : GroupColour(0), kUnassignedDash, true);
    }
    // Sends the node's position in mNodes, not its parameter id. ChangeGroupValue of
    // ViewLinkedGroup takes the same kind of pair, so if the two are connected their lists need
    // the same order.
    mGroupChanged(static_cast<int>(it - mNodes.begin()), group);
    Recount();
}

void GroupDispatcher::RefreshComponents()
{
    for (const auto& node : mNodes)
    {
        const int32_t group = IndexOf(node);
        for (auto* component : node.components)
        {
            component->setEnabled(mEditMode);
            // In edit mode the component takes the clicks itself and shields its children; outside
            // edit mode the two flags are reversed.
            component->setInterceptsMouseClicks(mEditMode, !mEditMode);
            // The colour of an assigned node is left as it was last painted, which
            // UpdateViewFromModel does; just the dash is written.
            if (group != 0)
                WriteBorder(component, 0, kAssignedDash, false);
            else
                WriteBorder(component, mEditMode ? kEditIdleColour : GroupColour(0), kUnassignedDash, true);
        }
    }
}

void GroupDispatcher::SetCurrentGroup(int32_t group)
{
    mCurrentGroup = group;
    RefreshComponents();
}

void GroupDispatcher::SetEditMode(bool on)
{
    mEditMode = on;
    // Leaving edit mode updates the components at once. Entering it sets the flag, and the next
    // SetCurrentGroup applies it to them.
    if (!on)
        RefreshComponents();
}

void GroupDispatcher::ClearGroup(int32_t group)
{
    for (const auto& node : mNodes)
        if (IndexOf(node) == group)
            SetNode(node, 0.0f);
    if (!IsCounted(group))
        return;
    // Needed when the writes above did not come back through UpdateViewFromModel, whose Recount
    // would have cleared the number.
    mCounts[static_cast<std::size_t>(group)] = 0;
    mGroupIsEmpty(group);
    // Asks listeners to select no group; mCurrentGroup itself stays as it is until SetCurrentGroup
    // is called.
    mSelectGroup(0);
}

void GroupDispatcher::RefreshGroup(int32_t node)
{
    if (node < 0 || static_cast<std::size_t>(node) >= mNodes.size())
        return;
    mGroupChanged(node, IndexOf(mNodes[static_cast<std::size_t>(node)]));
}

void GroupDispatcher::Recount()
{
    ++mRecounts;
    for (int32_t g = 1; g < kGroupCount; ++g)
        mCounts[static_cast<std::size_t>(g)] = 0;
    // Counting finishes before the signals go out, so a listener sees final numbers. Nodes in
    // groups 1, 1 and 3 give groups 1 to 4 the counts 2, 0, 1 and 0.
    for (const auto& node : mNodes)
    {
        const int32_t group = IndexOf(node);
        if (IsCounted(group))
            ++mCounts[static_cast<std::size_t>(group)];
    }
    for (int32_t g = 1; g < kGroupCount; ++g)
    {
        // Groups 1 to 4 are reported on every run, changed or not, so listeners must accept
        // repeats; in that example 1 and 3 are non-empty, 2 and 4 empty.
        if (mCounts[static_cast<std::size_t>(g)] != 0)
            mGroupIsNonEmpty(g);
        else
            mGroupIsEmpty(g);
    }
}

}  // namespace Quarvin::JuceQuarvinLib
