/*
 * Places components in two ways. Named layouts are read from XML into fractions of each
 * component's parent, and ApplyLayout turns them back into pixels when the UseLayout slot or a
 * discrete parameter picks one. With a parameter, a resize of the positionner's parent applies the
 * current layout again. Relative rules instead hold one component against a side of another and
 * are tried in order when a watched component moves, resizes or changes its showing state. Both
 * kinds find their components by name while being created, so those components must exist by then.
 */
#include "UIActions/Positionners.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "UIActions/ActionLookup.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "NumberText.h"
#include "math/ExpressionEvaluator.h"
#include "math/SaturatingCast.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

namespace
{

using Actions::FindComponent;

// Rounds to the nearest integer with halves going up, so 2.5 gives 3 and -2.5 gives -2. The sum is
// done in double so that adding 0.5 does not lose precision for large floats.
int32_t Near(float value)
{
    return SaturatingCast<int32_t>(std::floor(static_cast<double>(value) + 0.5));
}

}  // namespace

// ---- Positionner -----------------------------------------------------------

Positionner::Positionner(const std::string& name, std::vector<SLayout> layouts, std::vector<std::string> layoutNames,
                         SmartComponent* parent)
    : ISmartComponentListener(name), mLayouts(std::move(layouts)), mLayoutNames(std::move(layoutNames)), mParent(parent)
{
    // Each listed name must match a layout. The check comes before AddListener, so a throw here
    // leaves the parent without a pointer to an object that was never completed.
    for (const auto& listed : mLayoutNames)
        if (std::none_of(mLayouts.begin(), mLayouts.end(), [&](const SLayout& l) { return l.name == listed; }))
            throw CException("[Positionner] " + name + " - layout " + listed + " not found", __FILE__, __LINE__);
    if (mParent)
        mParent->AddListener(this);
}

// Only the raw parent pointer needs clearing; the layout entries hold SafePointers, which become
// null by themselves.
void Positionner::onSmartComponentBeingDeleted(SmartComponent* component)
{
    if (component == mParent)
        mParent = nullptr;
}

bool Positionner::RegisterSlotImpl(const std::string& name)
{
    if (name != "UseLayout")
        return false;
    RegisterSlot<void(int)>("UseLayout", e_void_int, [this](int index) { ApplyLayout(index); });
    return true;
}

// The index counts the entries of the layouts list, not the layout definitions. With layouts A and
// B defined in that order and a list of B, A, index 0 applies B.
void Positionner::ApplyLayout(int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mLayoutNames.size())
        return;
    const std::string& wanted = mLayoutNames[static_cast<std::size_t>(index)];
    const auto layout =
        std::find_if(mLayouts.begin(), mLayouts.end(), [&](const SLayout& l) { return l.name == wanted; });
    if (layout == mLayouts.end())
        return;
    for (const auto& entry : layout->entries)
    {
        // A component deleted since the layout was read gives null here and is skipped, while the
        // rest of the layout still applies.
        SmartComponent* component = entry.component.getComponent();
        if (!component)
            continue;
        // Visibility is set before the parent check, so a component that currently has no parent
        // is still shown or hidden.
        component->setVisible(entry.visible);
        const auto* parent = component->getParentComponent();
        if (!parent)
            continue;
        // Only the position scales with the parent; the component keeps its current size. A stored
        // x of 0.25 gives 50 in a parent 200 wide and 100 once that parent is 400 wide.
        const int x = SaturatingCast<int>(static_cast<float>(parent->getWidth()) * entry.x);
        const int y = SaturatingCast<int>(static_cast<float>(parent->getHeight()) * entry.y);
        component->setBounds(x, y, component->getWidth(), component->getHeight());
    }
}

// ---- PositionnerControlled ---------------------------------------------------

ISmartComponentListener* PositionnerControlled::Create(xml_tools::Node* element, const std::string& name,
                                                       SShared& shared)
{
    using namespace UIBuilderUtils;
    const std::string parentName = GetMandatoryAttributeString("", "parent", element, nullptr, shared);
    SmartComponent* parent = FindComponent(shared, parentName);
    if (!parent)
        throw CException(name + ": Component " + parentName + " not found.", __FILE__, __LINE__);
    // These must be set before the layouts are read, because the x and y attributes below are
    // evaluated with this map. They hold the parent's size at creation time and stay in the shared
    // state afterwards.
    shared.numericConstants["PW"] = parent->getWidth();
    shared.numericConstants["PH"] = parent->getHeight();

    std::vector<SLayout> layouts;
    for (auto* layoutNode : XmlChildIterator(element, "layout"))
    {
        SLayout layout;
        layout.name = GetMandatoryAttributeString("", "name", layoutNode, nullptr, shared);
        // ApplyLayout takes the first layout with a matching name, so a second one with the same
        // name could never be reached.
        if (std::any_of(layouts.begin(), layouts.end(), [&](const SLayout& l) { return l.name == layout.name; }))
            throw CException("[Positionner] " + name + " - layout " + layout.name + " already found", __FILE__,
                             __LINE__);
        for (auto* componentNode : XmlChildIterator(layoutNode, "component"))
        {
            SLayoutEntry entry;
            entry.name = GetMandatoryAttributeString("", "name", componentNode, nullptr, shared);
            // The same component may appear in several layouts, but only once in each, since a
            // second entry would override the first.
            if (std::any_of(layout.entries.begin(), layout.entries.end(),
                            [&](const SLayoutEntry& e) { return e.name == entry.name; }))
                throw CException("[Positionner] " + name + " - layout " + layout.name + " - component " + entry.name +
                                     " already found",
                                 __FILE__, __LINE__);
            SmartComponent* component = FindComponent(shared, entry.name);
            if (!component)
                throw CException("Component " + entry.name + " not found for Positionner " + name, __FILE__, __LINE__);
            const double x = GetMandatoryAttributeDouble("", "x", componentNode, nullptr, shared.numericConstants);
            const double y = GetMandatoryAttributeDouble("", "y", componentNode, nullptr, shared.numericConstants);
            // Fractions of a parent without size would not be finite.
            const auto* owner = component->getParentComponent();
            if (!owner || owner->getWidth() <= 0 || owner->getHeight() <= 0)
                throw CException("[Positionner] " + name + " - layout " + layout.name + " - component " + entry.name +
                                     ": its parent has no size",
                                 __FILE__, __LINE__);
            // The divisor is the size of the component's own parent, which may be another
            // component than the positionner's parent that PW and PH describe. An x of 50 in an
            // owner 200 wide is stored as 0.25.
            entry.x = static_cast<float>(x / owner->getWidth());
            entry.y = static_cast<float>(y / owner->getHeight());
            // The size check above rules out a division by zero, so this catches coordinates that
            // are themselves infinite, not a number or too large for a float.
            if (!std::isfinite(entry.x) || !std::isfinite(entry.y))
                throw CException("[Positionner] " + name + " - layout " + layout.name + " - component " + entry.name +
                                     ": position out of range",
                                 __FILE__, __LINE__);
            // The attribute is the inverse of the stored flag. Without it the entry stays visible,
            // so applying the layout shows a component that was hidden before.
            if (const auto* hide = componentNode->first_attribute("hide"))
                entry.visible = !xml_tools::ParseBool(AttributeText(hide), "component", "hide");
            entry.component = component;
            layout.entries.push_back(std::move(entry));
        }
        layouts.push_back(std::move(layout));
    }

    // The order of the items in this list gives each layout its index, whatever the order of the
    // definitions. An item may be repeated, so that two indices share one layout.
    auto* list = element->first_node("layouts");
    xml_tools::CheckNodeDefined(list, __FILE__, __LINE__, "layouts");
    std::vector<std::string> names;
    for (auto* item : XmlChildIterator(list, "item"))
        names.push_back(GetMandatoryAttributeString("", "name", item, nullptr, shared));

    // Without a parameter, the layout is chosen through the UseLayout slot.
    if (!element->first_attribute("param"))
        return new Positionner(name, std::move(layouts), std::move(names), parent);

    const uint32_t paramId = ParametersAttributes::GetParameterAttribute(element, name, shared).paramId;
    // The count is taken now because names is moved into the positionner on the next statement.
    const auto count = static_cast<int32_t>(names.size());
    // The object has to exist before its parameter can be asked for its number of values. The
    // unique_ptr frees it if a check below throws, and release hands it to the caller at the end.
    auto positionner = std::make_unique<PositionnerControlled>(name, std::move(layouts), std::move(names), parent,
                                                               shared.generator, paramId);
    const int32_t values = positionner->GetParamNbDiscreteValues(paramId);
    if (values <= 0)
        throw CException("[Positionner] " + name + " : associated parameter should be discrete", __FILE__, __LINE__);
    // The parameter's discrete index is used directly as the list index, so a parameter with three
    // values needs exactly three items.
    if (values != count)
        throw CException("[Positionner] " + name + " : expected " + std::to_string(values) + " layouts children",
                         __FILE__, __LINE__);
    return positionner.release();
}

PositionnerControlled::PositionnerControlled(const std::string& name, std::vector<SLayout> layouts,
                                             std::vector<std::string> layoutNames, SmartComponent* parent,
                                             IParameterControllerGenerator* generator, uint32_t paramId)
    : Positionner(name, std::move(layouts), std::move(layoutNames), parent),
      IViewControlled(generator, paramId, nullptr)
{
}

// Reads the index from the controller on each call instead of keeping a copy, so loading, resizing
// and parameter changes can all come through here in any order.
void PositionnerControlled::ApplyParameterLayout()
{
    if (mBindings.empty() || !mBindings.front().controller)
        return;
    ApplyLayout(mBindings.front().controller->GetDiscreteIndex());
}

// Pixel positions were computed from the old size, so they are worked out again from the
// fractions. Resizes of other components are ignored.
void PositionnerControlled::onSmartComponentResized(SmartComponent* component)
{
    if (component == GetParent())
        ApplyParameterLayout();
}

void PositionnerControlled::onAllGUILoaded()
{
    ApplyParameterLayout();
}

// The id is not needed, as the positionner is bound to a single parameter.
void PositionnerControlled::UpdateViewFromModel(uint32_t)
{
    ApplyParameterLayout();
}

// ---- RelativePositionner -------------------------------------------------------

void RelativePositionner::GetInfo(SRelativePositionnerInfo& info, xml_tools::Node* element, const std::string& name,
                                  const SShared& shared)
{
    using namespace UIBuilderUtils;
    // An absent attribute gives null, which is how an optional condition is left out, whereas a
    // name that matches no component throws.
    const auto component = [&](const char* attribute) -> SmartComponent* {
        if (!element->first_attribute(attribute))
            return nullptr;
        const std::string value = GetAttributeString(attribute, element, nullptr, "", shared);
        SmartComponent* found = FindComponent(shared, value);
        if (!found)
            throw CException("Component " + value + " not found for Positionner " + name, __FILE__, __LINE__);
        return found;
    };
    info.referenceComponent = component("reference_comp");
    info.conditionComponent = component("if_comp");
    if (element->first_attribute("direction"))
    {
        const std::string direction = GetAttributeString("direction", element, nullptr, "", shared);
        // The order must match EDirection, because the position in this array becomes the stored
        // direction: "left" is found at 2, which is kLeft. Without the attribute the direction
        // stays kTop.
        static const char* const kDirections[] = {"top", "bottom", "left", "right"};
        const auto found = std::find(std::begin(kDirections), std::end(kDirections), direction);
        if (found == std::end(kDirections))
            throw CException("Direction " + direction + " unknown for Positionner " + name, __FILE__, __LINE__);
        info.direction = static_cast<int32_t>(found - std::begin(kDirections));
    }
    if (const auto* offset = element->first_attribute("offset"))
    {
        info.offset = ReadFloat(AttributeText(offset));
        if (!std::isfinite(info.offset))
            throw CException("Offset " + AttributeText(offset) + " is not a finite number for Positionner " + name,
                             __FILE__, __LINE__);
    }
    if (const auto* adapt = element->first_attribute("adapt_size"))
        info.adaptSize = xml_tools::ParseBool(AttributeText(adapt), NodeName(element), "adapt_size");
    if (const auto* adapt = element->first_attribute("adapt_visibility"))
        info.adaptVisibility = xml_tools::ParseBool(AttributeText(adapt), NodeName(element), "adapt_visibility");
    if (!info.referenceComponent)
        throw CException("reference_comp is mandatory for repositionner " + name, __FILE__, __LINE__);
}

RelativePositionner* RelativePositionner::Create(xml_tools::Node* element, const std::string& name, SShared& shared)
{
    using namespace UIBuilderUtils;
    const std::string componentName = GetMandatoryAttributeString("", "comp", element, nullptr, shared);
    SmartComponent* component = FindComponent(shared, componentName);
    if (!component)
        throw CException("Component " + componentName + " not found for Positionner " + name, __FILE__, __LINE__);
    std::vector<SRelativePositionnerInfo> rules;
    // Rules keep their order in the XML, which is also their priority. Once there is one condition
    // child, the rule attributes on the element itself are not read.
    for (auto* condition : XmlChildIterator(element, "condition"))
        GetInfo(rules.emplace_back(), condition, name, shared);
    // With no condition children the element itself serves as the single rule.
    if (rules.empty())
        GetInfo(rules.emplace_back(), element, name, shared);
    return new RelativePositionner(name, component, std::move(rules));
}

RelativePositionner::RelativePositionner(const std::string& name, SmartComponent* component,
                                         std::vector<SRelativePositionnerInfo> rules)
    : ISmartComponentListener(name), mComponent(component), mInfos(std::move(rules))
{
    // Registered up front, since RegisterSlotImpl refuses to create slots on request.
    RegisterSlot<void()>("reposition", e_void_void, [this] { Reposition(); });
    // Listens to the components the rules depend on, so a change in a condition component can
    // switch to another rule. The moved component is not watched for its own sake.
    for (const auto& rule : mInfos)
        for (auto* watched : {rule.referenceComponent, rule.conditionComponent})
            if (watched)
                watched->AddListener(this);
}

// The rules hold raw pointers, so the deletion of one watched component ends all of them,
// including rules that do not mention it. The flag also stops UpdatePosition when it is called
// directly with a rule from outside.
void RelativePositionner::onSmartComponentBeingDeleted(SmartComponent*)
{
    // The component lists are being torn down: never move anything again.
    mIsBeingDeleted = true;
    mInfos.clear();
}

void RelativePositionner::Reposition()
{
    // Showing or moving the component below can notify this listener again; the nested call
    // returns here instead of recursing.
    if (mRunning)
        return;
    mRunning = true;
    for (const auto& rule : mInfos)
        if (UpdatePosition(rule))
            break;
    mRunning = false;
}

// True means that the rule was the one to use, not that the component moved, and it keeps
// Reposition from trying later rules.
bool RelativePositionner::UpdatePosition(const SRelativePositionnerInfo& rule)
{
    if (mIsBeingDeleted || !mComponent || !rule.referenceComponent)
        return false;
    if (rule.conditionComponent && !rule.conditionComponent->isVisible())
        return false;
    // This comes before the visibility test, so a hidden reference hides the component and the
    // rule ends there. Without adaptVisibility the component keeps its own state, and a hidden one
    // is left where it is.
    if (rule.adaptVisibility)
        mComponent->setVisible(rule.referenceComponent->isVisible());
    if (!mComponent->isVisible())
        return true;
    // Bounds are relative to each component's own parent and are used without conversion, so the
    // result lines up when both parents share the same origin.
    const auto reference = rule.referenceComponent->getBounds();
    auto bounds = mComponent->getBounds();
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();
    switch (rule.direction)
    {
        case kTop:
        case kBottom:
            if (rule.adaptSize)
                bounds.setX(reference.getX()), bounds.setWidth(reference.getWidth());
            // A positive offset moves down on either side. With a reference from y 100 to 140, a
            // height of 20 and an offset of 0.25, the shift is 5: kTop gives 85, overlapping the
            // reference by 5, and kBottom gives 145, leaving a gap of 5.
            bounds.setY(rule.direction == kTop ? reference.getY() + Near(h * rule.offset) - h
                                               : reference.getBottom() + Near(h * rule.offset));
            bounds.setHeight(h);
            break;
        // Handles kLeft and kRight. With adaptSize the component takes the reference's vertical
        // extent; otherwise its y and height stay as they were.
        default:
            if (rule.adaptSize)
                bounds.setY(reference.getY()), bounds.setHeight(reference.getHeight());
            // A positive offset moves right on either side. With a reference from x 200 to 260, a
            // width of 40 and an offset of 0.25, the shift is 10: kLeft gives 170 and kRight gives
            // 270.
            bounds.setX(rule.direction == kLeft ? reference.getX() + Near(w * rule.offset) - w
                                                : reference.getRight() + Near(w * rule.offset));
            bounds.setWidth(w);
            break;
    }
    mComponent->setBounds(bounds);
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib
