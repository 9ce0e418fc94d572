/*
 * Holds two listeners built from XML nodes. MouseDispatcher listens to one mask component and
 * replays its clicks, releases and drags on target components, chosen by mouse button through
 * Forward. MultiComponentListener watches a list of components and, when the showing state of one
 * changes, emits the position of the first visible one. Both Create functions look components up
 * by name, so these must exist beforehand, and a missing one throws. Both keep raw component
 * pointers and clear their lists on the deletion callback.
 */
#include "UIActions/MouseDispatcher.h"

#include "UIActions/ActionLookup.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

namespace
{

using Actions::FindComponent;

}  // namespace

// ---- MouseDispatcher ---------------------------------------------------------

MouseDispatcher* MouseDispatcher::Create(xml_tools::Node* element, const std::string& name, SShared& shared)
{
    using namespace UIBuilderUtils;
    const std::string maskName = GetMandatoryAttributeString("", "mask-name", element, nullptr, shared);
    SmartComponent* mask = FindComponent(shared, maskName);
    if (!mask)
        throw CException("Maskcomponent " + maskName + " not found for MouseDispatcher " + name, __FILE__, __LINE__);
    // The unique_ptr frees the dispatcher if a child node below throws; release at the end passes
    // ownership to the caller.
    auto dispatcher = std::make_unique<MouseDispatcher>(name, mask);
    for (xml_tools::Node* child = element->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (NodeName(child) != "smartcomponent")
            throw CException("[MOUSE DISPATCHER] Unknown node " + NodeName(child), __FILE__, __LINE__);
        const std::string title = GetMandatoryAttributeString("", "title", child, nullptr, shared);
        SmartComponent* target = FindComponent(shared, title);
        if (!target)
            throw CException("The MouseDispatcher target component " + title + " has not been found.", __FILE__,
                             __LINE__);
        // The mask would receive its own events again, without end.
        if (target == mask)
            throw CException("The MouseDispatcher target component " + title + " is its mask component.", __FILE__,
                             __LINE__);
        const auto* type = child->first_attribute("event_type");
        // Has to come before AttributeText reads the attribute, since first_attribute returns null
        // when it is absent.
        ThrowRequiredAttributeMissing(type, __FILE__, __LINE__, "event_type");
        // Only the exact text right_click selects the right button; any other value means a left
        // click.
        dispatcher->AddTarget(target, AttributeText(type) == "right_click" ? kRightClick : kLeftClick);
    }
    return dispatcher.release();
}

MouseDispatcher::MouseDispatcher(const std::string& name, SmartComponent* mask)
    : ISmartComponentListener(name), mMaskComponent(mask)
{
    if (mMaskComponent)
        mMaskComponent->AddListener(this);
}

void MouseDispatcher::AddTarget(SmartComponent* target, int32_t eventType)
{
    mMouseTargets.push_back({target, eventType});
}

template <typename F>
void MouseDispatcher::Forward(SmartComponent* component, const juce::MouseEvent& event, F&& send)
{
    // The second test matters once the mask is deleted: a null component would equal the null mask
    // and pass the first.
    if (component != mMaskComponent || !mMaskComponent)
        return;
    // A target's handler may end the interface: work on a copy.
    const auto targets = mMouseTargets;
    const auto sendTo = [&](int32_t type) {
        for (const auto& target : targets)
            if (target.eventType == type && target.component)
                send(*target.component);
    };
    // Two separate tests, not an else: with both buttons held, or a Ctrl-click on macOS, the
    // right-click targets are served first and then the left-click ones.
    if (event.mods.isPopupMenu())
        sendTo(kRightClick);
    if (event.mods.isLeftButtonDown())
        sendTo(kLeftClick);
}

void MouseDispatcher::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    // The handler is called directly with the event as received, so its position is not converted
    // to the target's coordinates.
    Forward(component, event, [&](SmartComponent& target) { target.mouseDown(event); });
}

void MouseDispatcher::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& event)
{
    Forward(component, event, [&](SmartComponent& target) { target.mouseUp(event); });
}

void MouseDispatcher::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    Forward(component, event, [&](SmartComponent& target) {
        // Raising the target puts it above the mask, so the mask is raised again afterwards to
        // stay on top for the next events.
        target.toFront(true);
        target.mouseDrag(event);
        // Tested again because the target's handler may have led to the mask's deletion, which
        // sets this pointer to null.
        if (mMaskComponent)
            mMaskComponent->toFront(true);
    });
}

void MouseDispatcher::onSmartComponentBeingDeleted(SmartComponent* component)
{
    if (component != mMaskComponent)
        return;
    // From here on Forward returns at its first test, and the target pointers are dropped along
    // with the mask.
    mMaskComponent = nullptr;
    mMouseTargets.clear();
}

// ---- MultiComponentListener -----------------------------------------------------

MultiComponentListener* MultiComponentListener::Create(xml_tools::Node* element, const std::string& name,
                                                       SShared& shared)
{
    using namespace UIBuilderUtils;
    auto listener = std::make_unique<MultiComponentListener>(name);
    for (const auto& record : ReplaceNodeGetListOfAliasMap(element, shared))
    {
        // The aliases of one record apply to its names only.
        auto constants = shared.stringConstants;
        // Each alias is resolved against the map being filled, so its value may use the shared
        // constants and the aliases handled before it.
        for (const auto& [alias, value] : record.aliases)
            constants[alias] = ReplaceConstants(value, constants);
        for (xml_tools::Node* child = record.node->first_node(); child; child = child->next_sibling())
        {
            // Children named replace or group are allowed here and must be passed over before the
            // test that throws on unknown nodes.
            if (child->type() != rapidxml::node_element || NodeName(child) == "replace" || NodeName(child) == "group")
                continue;
            if (NodeName(child) != "smartcomponent")
                throw CException("[MultiComponentListener] Unknown node " + NodeName(child), __FILE__, __LINE__);
            const auto* titleAttribute = child->first_attribute("title");
            ThrowRequiredAttributeMissing(titleAttribute, __FILE__, __LINE__, "title");
            const std::string title = ReplaceConstants(AttributeText(titleAttribute), constants);
            SmartComponent* component = FindComponent(shared, title);
            if (!component)
                throw CException("The component " + title + " has not been found.", __FILE__, __LINE__);
            listener->AddComponent(component);
        }
    }
    return listener.release();
}

MultiComponentListener::MultiComponentListener(const std::string& name) : ISmartComponentListener(name)
{
    // The e_void_int tag has to match the signal's signature, one int and no result.
    RegisterSignal("sendfirstvisible", e_void_int, &mSendFirstVisible);
}

void MultiComponentListener::AddComponent(SmartComponent* component)
{
    // The insertion order, which is the XML order, defines the number later emitted. A component
    // added twice is reported under its first position only.
    mComponents.push_back(component);
    component->AddListener(this);
}

void MultiComponentListener::onSmartComponentShowingChanged(SmartComponent*, bool)
{
    // The arguments are ignored and the whole list is scanned again: with the first component
    // hidden and the second visible, 1 is sent. In JUCE isVisible reads the component's own flag,
    // so a hidden parent does not count.
    const auto first =
        std::find_if(mComponents.begin(), mComponents.end(), [](const SmartComponent* c) { return c->isVisible(); });
    // When none is visible nothing is emitted, so receivers get no value for that case.
    if (first != mComponents.end())
        mSendFirstVisible(static_cast<int>(first - mComponents.begin()));
}

// With the list emptied, a later showing change finds no component and touches no stale pointer.
void MultiComponentListener::onSmartComponentBeingDeleted(SmartComponent*)
{
    // The others are going too: emit nothing more.
    mComponents.clear();
}

}  // namespace Quarvin::JuceQuarvinLib
