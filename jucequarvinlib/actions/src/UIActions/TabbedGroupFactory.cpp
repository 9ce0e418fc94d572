/*
 * Builds tab groups from their XML elements. RegisterTabbedGroups gives the builder one creator
 * per element name. A creator picks the plain or the parameter-bound class by looking for "param"
 * on the "default" child; the sliding group has a bound form alone. Finish then lets the group
 * read its own attributes, wires tabs and default selection through BuildTabbedGroupActions, and
 * hands the raw pointer to the caller. A component name or parameter id that cannot be resolved
 * throws CException, and the half-built group is freed.
 */
#include "UIActions/TabbedGroupFactory.h"

#include "UIActions/ResizableTabbedGroup.h"
#include "UIActions/SlidingTabbedGroup.h"
#include "UIActions/TabbedGroup.h"

#include "CException.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Widgets/Button.h"
#include "actions/ActionXml.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Actions
{
namespace
{

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
namespace Xml = WrapperLib::ActionXml;

xml_tools::Node* FirstDefault(xml_tools::Node* node)
{
    return node->first_node("default");
}

// Decides between the plain and the bound form. It looks at the first "default" child alone, so a
// "param" on a later one does not bind the group.
bool HasParam(xml_tools::Node* node)
{
    auto* defaultChild = FirstDefault(node);
    return defaultChild && defaultChild->first_attribute("param");
}

// A list of ids wins over the single id, and its first entry is the one bound: a list of 7 and 9
// binds 7. A missing "default" child or an id of kNoParam throws.
uint32_t DefaultParamId(xml_tools::Node* node, const std::string& title, SShared& shared)
{
    auto* defaultChild = FirstDefault(node);
    if (!defaultChild)
        throw CException("Init failed, no param id defined for component" + title, __FILE__, __LINE__);
    const auto record = ParametersAttributes::GetParameterAttribute(defaultChild, title, shared);
    const uint32_t id = record.paramIds.empty() ? record.paramId : record.paramIds.front();
    if (id == DeclarativeUI::IViewControlled::kNoParam)
        throw CException("Init failed, no param id defined for component" + title, __FILE__, __LINE__);
    return id;
}

SmartComponent* FindComponent(const std::string& name, const TabbedGroup& group, SShared& shared)
{
    const auto it = shared.namedComponents.find(name);
    // An entry holding null counts as missing, so callers can use the result without a null check.
    if (it == shared.namedComponents.end() || !it->second)
        throw CException("Widget (" + name + ") not found on node " + group.GetName(), __FILE__, __LINE__);
    return it->second;
}

void AddController(xml_tools::Node* child, TabbedGroup& group, SShared& shared)
{
    // Stays null when the child has no "control" attribute; the tab is then added without a
    // button.
    Button* button = nullptr;
    if (const auto control = Xml::Text(child, "control", shared))
    {
        button = dynamic_cast<Button*>(FindComponent(*control, group, shared));
        if (!button)
            throw CException("Controller (" + *control + ") on group " + group.GetName() +
                                 " should be a toggle button",
                             __FILE__, __LINE__);
    }
    std::vector<SmartComponent*> pages;
    // Names go through the string constants before the lookup, so a page can be given by a
    // constant. Without a "component" attribute the tab is added with no pages.
    for (UIBuilderUtils::XmlAttributeIterator it(child, "component"); it; ++it)
        pages.push_back(FindComponent(ReplaceConstants(UIBuilderUtils::AttributeText(it.Get()), shared.stringConstants),
                                      group, shared));
    SmartComponent* off = nullptr;
    if (const auto offName = Xml::Text(child, "component_off", shared))
        off = FindComponent(*offName, group, shared);
    group.AddConnection(button, std::move(pages), off);
}

void ApplyDefault(xml_tools::Node* child, TabbedGroup& group, SShared& shared)
{
    // A named component wins over "idx", which is then not read at all.
    if (const auto name = Xml::Text(child, "component", shared))
    {
        SmartComponent* component = FindComponent(*name, group, shared);
        group.SelectDefaultComponent(component);
        return;
    }
    // The flag is already set from the XML here, because Finish has the group read its attributes
    // before the children.
    if (!group.GetSetActiveOnShow())
        return;
    const auto raw = Xml::RawText(child, "idx");
    // A missing "idx" counts as -1, which the check below refuses for a plain group of several
    // tabs.
    const long long idx = raw ? Xml::LeadingInteger(*raw) : -1;
    // A bound group takes its tab from the parameter, whatever the index.
    const bool bound = dynamic_cast<TabbedGroupControlled*>(&group) != nullptr;
    // With three tabs, 0 to 2 pass and 3 throws; with no tabs every index throws. A plain group of
    // one tab is exempt, so there even -1 goes on to SelectTab.
    if (!bound && group.GetTabs().size() != 1 && (idx < 0 || idx >= static_cast<long long>(group.GetTabs().size())))
        throw CException("Idx " + std::to_string(idx) + " not valid for tabbed button group " + group.GetName(),
                         __FILE__, __LINE__);
    // Clamped before narrowing: 4294967296 cast straight to 32 bits would become 0 and pick the
    // first tab, while here it becomes INT32_MAX.
    group.SelectTab(static_cast<int32_t>(std::clamp<long long>(idx, -1, INT32_MAX)), false);
}

// The attributes must be read before the children, since ApplyDefault asks GetSetActiveOnShow. The
// unique_ptr frees the group if either step throws; after release the caller owns it.
template <typename Group>
DeclarativeUI::ISmartComponentListener* Finish(std::unique_ptr<Group> group, xml_tools::Node* node, SShared& shared)
{
    group->ReadAttributes(node, shared);
    BuildTabbedGroupActions(node, *group, shared);
    return group.release();
}

DeclarativeUI::ISmartComponentListener* CreateTabbedGroup(xml_tools::Node* node, const std::string& title,
                                                          SShared& shared)
{
    if (HasParam(node))
        return Finish(std::make_unique<TabbedGroupControlled>(title, shared.generator,
                                                              DefaultParamId(node, title, shared)),
                      node, shared);
    return Finish(std::make_unique<TabbedGroup>(title), node, shared);
}

DeclarativeUI::ISmartComponentListener* CreateSlidingTabbedGroup(xml_tools::Node* node, const std::string& title,
                                                                 SShared& shared)
{
    // There is no plain form to fall back on: a node without a "default" child throws in
    // DefaultParamId, before the group is constructed.
    return Finish(std::make_unique<SlidingTabbedGroupControlled>(title, shared.generator,
                                                                 DefaultParamId(node, title, shared)),
                  node, shared);
}

DeclarativeUI::ISmartComponentListener* CreateResizableTabbedGroup(xml_tools::Node* node, const std::string& title,
                                                                   SShared& shared)
{
    if (HasParam(node))
        return Finish(std::make_unique<ResizableTabbedGroupControlled>(title, shared.generator,
                                                                       DefaultParamId(node, title, shared)),
                      node, shared);
    return Finish(std::make_unique<ResizableTabbedGroup>(title), node, shared);
}

}  // namespace

void BuildTabbedGroupActions(xml_tools::Node* node, TabbedGroup& group, SShared& shared)
{
    // Held back until the loop is over, so "default" may stand before the controllers in the XML
    // and still find all tabs wired. Later "default" children are ignored.
    xml_tools::Node* defaultChild = nullptr;
    Xml::ForEachChild(node, shared, [&](xml_tools::Node* child) {
        const std::string name = Xml::NodeName(child);
        if (name == "controller")
            AddController(child, group, shared);
        else if (name == "default" && !defaultChild)
            defaultChild = child;
    });
    if (defaultChild)
        ApplyDefault(defaultChild, group, shared);
    // Only builds that check (the builder's check flag, which also asks for
    // known parameter names) compare the tabs with the parameter's items.
    if (shared.paramNamesRequired)
        group.CheckConsistency();
}

void RegisterTabbedGroups()
{
    UIBuilder::RegisterActionCreator("tabbed_group", CreateTabbedGroup);
    UIBuilder::RegisterActionCreator("sliding_tabbed_group", CreateSlidingTabbedGroup);
    UIBuilder::RegisterActionCreator("resizable_tabbed_group", CreateResizableTabbedGroup);
}

}  // namespace Quarvin::JuceQuarvinLib::Actions
