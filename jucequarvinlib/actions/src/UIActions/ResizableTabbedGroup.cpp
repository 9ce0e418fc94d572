/*
 * Keeps one other component sized to the page a tab group shows, plus a margin. The sizing state
 * and arithmetic sit in a shared base, which a plain group and a parameter-bound group both
 * inherit beside their tab-group class. Each group lets its tab-group parent act on a selection or
 * toggle first, then has the shared part fit the other component. Later size changes of the page
 * arrive through the listener callbacks and are fitted the same way.
 */
#include "UIActions/ResizableTabbedGroup.h"

#include "CException.h"
#include "Widgets/Button.h"
#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "math/SaturatingCast.h"

namespace Quarvin::JuceQuarvinLib
{

using DeclarativeUI::SmartComponent;

void ResizableTabbedGroupBase::SetBaseComponent(SmartComponent* component, int32_t width, int32_t height)
{
    // A null component ends the fitting but leaves the margins as they were.
    mBaseComponent = component;
    if (!component)
        return;
    mBaseW = width > 0 ? width : component->getWidth();
    mBaseH = height > 0 ? height : component->getHeight();
    component->AddListener(mOwner);
}

void ResizableTabbedGroupBase::ReadBaseAttributes(xml_tools::Node* node, SShared& shared)
{
    using namespace UIBuilderUtils;
    // Evaluates an attribute as an expression over the numeric constants and limits the result to
    // the int32 range; a missing attribute gives the fallback.
    const auto number = [&](const char* name, int32_t fallback) {
        if (const auto* attribute = GetAttribute(name, node))
            return SaturatingCast<int32_t>(EvaluateAttribute(attribute, shared.numericConstants));
        return fallback;
    };
    // An unknown name leaves the base component unchanged, so the component must already be in the
    // shared map when this group is read.
    if (const auto* attribute = GetAttribute("base-component", node))
        if (const auto it = shared.namedComponents.find(AttributeText(attribute)); it != shared.namedComponents.end())
            mBaseComponent = it->second;
    mBaseW = number("base-w", 0);
    mBaseH = number("base-h", 0);
    mResizeFlags = number("resize-flags", kFollowHeight);
    if (mBaseComponent)
        mBaseComponent->AddListener(mOwner);
}

void ResizableTabbedGroupBase::FitTo(SmartComponent* source)
{
    mSizeSource = source;
    if (!mBaseComponent)
        return;
    // Each followed axis becomes source size plus margin: a page 120 high with mBaseH 30 gives
    // 150. An axis whose flag is unset keeps its current size, and a null source counts as 0,
    // which leaves just the margin.
    const int32_t width = (mResizeFlags & kFollowWidth) ? (source ? source->getWidth() : 0) + mBaseW
                                                        : mBaseComponent->getWidth();
    const int32_t height = (mResizeFlags & kFollowHeight) ? (source ? source->getHeight() : 0) + mBaseH
                                                          : mBaseComponent->getHeight();
    mBaseComponent->setBounds(mBaseComponent->getX(), mBaseComponent->getY(), width, height);
}

void ResizableTabbedGroupBase::FitToTab(const TabbedGroup& group, int32_t index)
{
    // An index without a tab changes nothing, while a tab without pages fits to null and so
    // shrinks to the margin.
    if (!group.HasTab(index))
        return;
    const auto& pages = group.GetTabs()[static_cast<std::size_t>(index)].pages;
    FitTo(pages.empty() ? nullptr : pages.front());
}

void ResizableTabbedGroupBase::FitToToggle(const TabbedGroup& group, bool on)
{
    if (on)
        FitToTab(group, 0);
    else
        FitTo(group.GetOffComponent());
}

void ResizableTabbedGroupBase::OnResized(const TabbedGroup& group, SmartComponent* component)
{
    SmartComponent* source = mSizeSource;
    // An unset or hidden source is replaced by the first visible front page, in tab order.
    if (!source || !source->isVisible())
    {
        source = nullptr;
        for (const auto& tab : group.GetTabs())
            if (!tab.pages.empty() && tab.pages.front()->isVisible())
            {
                source = tab.pages.front();
                break;
            }
    }
    // Resizes of anything but the source are ignored. The group also listens to the base
    // component, whose bounds FitTo sets, so reacting to that one as well would feed back into
    // itself.
    if (source && component == source)
        FitTo(source);
}

bool ResizableTabbedGroupBase::ForgetIfBase(SmartComponent* component)
{
    if (component != mBaseComponent)
        return false;
    mBaseComponent = nullptr;
    return true;
}

// ---- Plain form ---------------------------------------------------------------------

ResizableTabbedGroup::ResizableTabbedGroup(const std::string& name)
    : TabbedGroup(name), ResizableTabbedGroupBase(this)
{
}

ResizableTabbedGroup::~ResizableTabbedGroup() = default;

void ResizableTabbedGroup::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    TabbedGroup::ReadAttributes(node, shared);
    ReadBaseAttributes(node, shared);
}

void ResizableTabbedGroup::SelectTab(int32_t index, bool byClick)
{
    TabbedGroup::SelectTab(index, byClick);
    // A one-tab group is sized by its on/off state in SetToggleTabState, not by the index.
    if (mTabs.size() != 1)
        FitToTab(*this, index);
}

void ResizableTabbedGroup::SetToggleTabState(bool on)
{
    TabbedGroup::SetToggleTabState(on);
    FitToToggle(*this, on);
}

void ResizableTabbedGroup::onSmartComponentResized(SmartComponent* component)
{
    OnResized(*this, component);
}

void ResizableTabbedGroup::onSmartComponentBeingDeleted(SmartComponent* component)
{
    if (!ForgetIfBase(component))
        TabbedGroup::onSmartComponentBeingDeleted(component);
}

void ResizableTabbedGroup::onAllGUILoaded()
{
    // FitToTab and OnResized look at just the first page of a tab, so a second page would not be
    // measured.
    if (HasTabWithSeveralPages())
        throw CException("ResizableTabbedGroup can only deal with 1 component per controller. Name:" + GetName(),
                         "onAllGUILoaded", __LINE__);
}

// ---- Bound form ---------------------------------------------------------------------

ResizableTabbedGroupControlled::ResizableTabbedGroupControlled(const std::string& name,
                                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                                               uint32_t paramId)
    : TabbedGroupControlled(name, generator, paramId), ResizableTabbedGroupBase(this)
{
}

ResizableTabbedGroupControlled::~ResizableTabbedGroupControlled() = default;

void ResizableTabbedGroupControlled::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    TabbedGroupControlled::ReadAttributes(node, shared);
    ReadBaseAttributes(node, shared);
}

void ResizableTabbedGroupControlled::SelectTabFromParameter()
{
    TabbedGroupControlled::SelectTabFromParameter();
    if (mTabs.size() != 1)
        FitToTab(*this, IndexFromParameter());
}

void ResizableTabbedGroupControlled::SetToggleTabState(bool on)
{
    TabbedGroupControlled::SetToggleTabState(on);
    FitToToggle(*this, on);
}

void ResizableTabbedGroupControlled::UpdateViewFromModel(uint32_t)
{
    // Standard exceptions are logged and stop here, so they do not reach the caller that reports
    // the change. The id is unused because the index is read from the bound parameter.
    try
    {
        SelectTabFromParameter();
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[ResizableTabbedGroupControlled ", GetName(), "] ", error.what());
    }
}

void ResizableTabbedGroupControlled::onSmartComponentResized(SmartComponent* component)
{
    OnResized(*this, component);
}

void ResizableTabbedGroupControlled::onSmartComponentBeingDeleted(SmartComponent* component)
{
    if (!ForgetIfBase(component))
        TabbedGroup::onSmartComponentBeingDeleted(component);
}

}  // namespace Quarvin::JuceQuarvinLib
