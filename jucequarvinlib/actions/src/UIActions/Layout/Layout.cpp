/*
 * Lays out child components in a row or a column inside a container. The reading functions turn an
 * XML node into a LayoutAttribute, from which the constructor takes its fields before it listens
 * to the items and the container. ApplyLayout fits the item lengths to the container, while
 * ResizeLayout sizes the container to its items and packs them end to end; both place through the
 * virtual SetItemBounds. Resize and visibility notifications start these passes again, and
 * mFitting and mResizing mark the layout's own size changes so that item notifications they cause
 * are ignored. onAllGUILoaded takes the starting lengths and runs both passes once.
 */
#include "UIActions/Layout/Layout.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "UIActions/TabbedGroup.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using DeclarativeUI::SmartComponent;
using UIBuilderUtils::AttributeText;
using UIBuilderUtils::GetAttribute;
using UIBuilderUtils::NodeName;

namespace
{

// The fallback applies only when the attribute is absent; a present one is parsed with the numeric
// constants.
bool BoolWithConstants(const xml_tools::Node* node, const char* name, bool fallback, const SShared& shared)
{
    const auto* attribute = GetAttribute(name, node);
    return attribute ? xml_tools::GetBoolAttributeWithConstants(attribute, NodeName(node), shared.numericConstants)
                     : fallback;
}

// Lengths come from XML ratios and sums: out-of-range values saturate.
int Whole(float value)
{
    // NaN would pass through the clamp and its conversion to int is undefined. Infinities also
    // give 0, not the limits.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -2.0e9f, 2.0e9f));
}

int32_t TruncatedExpression(const xml_tools::Attribute* attribute, const SShared& shared, const char* name)
{
    return UIBuilderUtils::ConvertEvaluated<int32_t>(UIBuilderUtils::EvaluateAttribute(attribute, shared.numericConstants),
                                                     name);
}

// Reads one item and checks it against the layout's axis, so record.container and
// record.horizontal must be set before the call. A null container ends in the same exception as an
// unknown title.
Layout::LayoutItem ReadItem(xml_tools::Node* child, Layout::LayoutAttribute& record, SShared& shared)
{
    const auto* titleAttribute = GetAttribute("title", child);
    ThrowRequiredAttributeMissing(titleAttribute, __FILE__, __LINE__, "title");
    const std::string title = ReplaceConstants(AttributeText(titleAttribute), shared.stringConstants);
    SmartComponent* component = record.container ? record.container->FindChild(title, false) : nullptr;
    if (!component)
        throw CException("The layout child component " + title +
                             " has not been found. Must be a DIRECT child of layout component " +
                             (record.container ? record.container->getName().toStdString() : std::string()),
                         __FILE__, __LINE__);
    Layout::LayoutItem item;
    item.component = component;
    // The first attribute present decides, in the order fixed-length, fixed-width, fixed-height.
    // The axis checks look at presence, so fixed-width throws in a vertical layout even when its
    // value is false.
    if (GetAttribute("fixed-length", child))
        item.fixed = BoolWithConstants(child, "fixed-length", false, shared);
    else if (GetAttribute("fixed-width", child))
    {
        if (!record.horizontal)
            throw CException("Can't have items with fixed-width in a vertical layout. Prefer to use fixed-length "
                             "instead of fixed-width or fixed-height.",
                             __FILE__, __LINE__);
        item.fixed = BoolWithConstants(child, "fixed-width", false, shared);
    }
    else if (GetAttribute("fixed-height", child))
    {
        if (record.horizontal)
            throw CException("Can't have items with fixed-height in an horizontal layout. Prefer to use fixed-length "
                             "instead of fixed-width or fixed-height.",
                             __FILE__, __LINE__);
        item.fixed = BoolWithConstants(child, "fixed-height", false, shared);
    }
    // Both flags are read for fixed items only; on other items the attributes have no effect.
    if (item.fixed)
    {
        item.forceUpdate = BoolWithConstants(child, "force-update", false, shared);
        item.neverResize = BoolWithConstants(child, "never-resize", false, shared);
    }
    if (const auto* attribute = GetAttribute("min-length", child))
        item.minLength = TruncatedExpression(attribute, shared, "min-length");
    if (const auto* attribute = GetAttribute("max-length", child))
        item.maxLength = TruncatedExpression(attribute, shared, "max-length");
    else if (const auto* minWidth = GetAttribute("min-width", child))
    {
        if (!record.horizontal)
            throw CException("Can't have items with min-width in a vertical layout. Prefer to use min-length instead "
                             "of min-width or min-height.",
                             __FILE__, __LINE__);
        item.minLength = TruncatedExpression(minWidth, shared, "min-width");
    }
    else if (const auto* minHeight = GetAttribute("min-height", child))
    {
        if (record.horizontal)
            throw CException("Can't have items with min-height in an horizontal layout. Prefer to use min-length "
                             "instead of min-width or min-height.",
                             __FILE__, __LINE__);
        item.minLength = TruncatedExpression(minHeight, shared, "min-height");
    }
    if (BoolWithConstants(child, "keep-ratio", false, shared))
    {
        // A keep-ratio length follows from the thickness, which leaves no room for a fixed length
        // or a minimum. A minimum of 0 or less is accepted.
        if (item.fixed || item.minLength >= 1)
            throw CException("Layout item  " + title +
                                 ": can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")",
                             __FILE__, __LINE__);
        item.keepRatio = true;
    }
    // Provisional: onAllGUILoaded measures the component again.
    item.length = static_cast<float>(record.horizontal ? component->getWidth() : component->getHeight());
    return item;
}

}  // namespace

// ---- Reading ------------------------------------------------------------------------

Layout::LayoutAttribute Layout::GetLayoutAttribute(xml_tools::Node* node, const std::string&, SShared& shared)
{
    LayoutAttribute record;
    // Leaves before the children are read, so the record has no items and its other fields keep
    // their defaults.
    if (shared.hosted && BoolWithConstants(node, "ignore-if-hosted", false, shared))
        return record;
    if (const auto* attribute = GetAttribute("component", node))
    {
        const std::string name = ReplaceConstants(AttributeText(attribute), shared.stringConstants);
        const auto it = shared.namedComponents.find(name);
        if (it == shared.namedComponents.end() || !it->second)
            throw CException("The layout component " + name + " has not been found.", __FILE__, __LINE__);
        record.container = it->second;
    }
    else
        record.container = shared.rootComponent;
    if (const auto* attribute = GetAttribute("tabbed-group", node))
    {
        const std::string name = ReplaceConstants(AttributeText(attribute), shared.stringConstants);
        const auto it = shared.namedActions.find(name);
        // An unknown name and an action that is not a TabbedGroup both give null, and so the same
        // exception.
        record.tabbedGroup = it == shared.namedActions.end() ? nullptr : dynamic_cast<TabbedGroup*>(it->second);
        if (!record.tabbedGroup)
            throw CException("The layout component " + name + " has not been found.", __FILE__, __LINE__);
    }
    // Has to precede the children, since ReadItem picks the axis and checks attributes by it.
    record.horizontal = BoolWithConstants(node, "horizontal", false, shared);
    if (const auto* attribute = GetAttribute("listen-comps", node))
        record.listenComps = xml_tools::ParseBool(AttributeText(attribute), NodeName(node), "listen-comps");
    // The attribute is a flag; the value kept is the height the container has at this moment.
    if (BoolWithConstants(node, "fixed-height", false, shared) && record.container)
        record.fixedHeight = record.container->getHeight();
    if (BoolWithConstants(node, "fixed-width", false, shared) && record.container)
        record.fixedWidth = record.container->getWidth();
    record.fitToScreen = BoolWithConstants(node, "fit-to-screen", false, shared);
    UIBuilderUtils::ForEachChildNode(node, shared, [&](xml_tools::Node* child) {
        const std::string element = NodeName(child);
        if (element == "group" || element == "replace")
            return;
        if (element != "smartcomponent")
            throw CException("[LAYOUT] Unknown node " + element, __FILE__, __LINE__);
        // The order of the items is the order in which they are packed.
        record.items.push_back(ReadItem(child, record, shared));
    });
    return record;
}

DeclarativeUI::ISmartComponentListener* Layout::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    return new Layout(name, GetLayoutAttribute(node, name, shared));
}

// ---- Life -----------------------------------------------------------------------------

Layout::Layout(const std::string& name, const LayoutAttribute& record)
    : ISmartComponentListener(name),
      mHorizontal(record.horizontal),
      mFixedHeight(record.fixedHeight),
      mFixedWidth(record.fixedWidth),
      mListenComps(record.listenComps),
      mFitToScreen(record.fitToScreen),
      mContainer(record.container),
      mItems(record.items),
      mTabbedGroup(record.tabbedGroup)
{
    for (auto& item : mItems)
    {
        item.component->SetScaleMode(DeclarativeUI::kScaleFixed);
        // Seeds the requested visibility with the current one, so that IsShown has an answer
        // before the first visibility notification.
        mRequested[item.component] = item.component->isVisible();
        item.component->AddListener(this);
    }
    if (mContainer)
        mContainer->AddListener(this);
    RegisterSlot<void()>("resizelayout", DeclarativeUI::e_void_void, [this] { ResizeLayout(mContainer); });
    RegisterSlot<void(int)>("resize-end", DeclarativeUI::e_void_int, [this](int index) {
        // The index comes from a tab group: pages without an item are ignored.
        if (index >= 0 && static_cast<std::size_t>(index) < mItems.size())
            ResizeLayout(mItems[static_cast<std::size_t>(index)].component);
    });
}

Layout::~Layout()
{
    // The slots capture this and use mItems and mContainer, so they are disconnected before those
    // are cleared.
    DisconnectAllIncoming();
    ForgetComponents();
}

void Layout::ForgetComponents()
{
    // The listener base unlinks the components that are still alive.
    mItems.clear();
    mContainer = nullptr;
    mRequested.clear();
}

// The recorded request wins over isVisible(): a visibility notification notes the request and then
// lays out, so the passes count a component by the state asked for. A component without a record
// falls back to its current state.
bool Layout::IsShown(const SmartComponent* component) const
{
    const auto it = mRequested.find(component);
    return it == mRequested.end() ? component->isVisible() : it->second;
}

// Gives the length an item should have at the current global scale, so that repeated scaling
// starts from the same base each time. An initial width of 120 at scale 1.5 gives 180.
float Layout::ScaledBaseLength(SmartComponent* component) const
{
    const float scale = component->GetGlobalScale();
    // The size the interface file gave, else the last one recorded at scale 1.
    const juce::Rectangle<int> initial = component->GetInitialBounds();
    if (const int length = mHorizontal ? initial.getWidth() : initial.getHeight(); length > 0)
        return static_cast<float>(length) * scale;
    if (mContainer)
        for (const auto& record : mContainer->GetRelativeChildren())
            if (record.child.get() == component)
                return static_cast<float>(mHorizontal ? record.unscaledWidth : record.unscaledHeight) * scale;
    // With neither source, the current length is used as it stands, without applying the scale.
    return static_cast<float>(AxisLength(*component));
}

// Turns axis terms into x, y, width and height: the position goes to x in a horizontal layout and
// to y in a vertical one, and the other coordinate is 0.
void Layout::RecordRelative(SmartComponent* component, int position, int length, int thickness)
{
    if (!mContainer)
        return;
    if (mHorizontal)
        mContainer->SetRelativeChildBounds(component, position, 0, length, thickness);
    else
        mContainer->SetRelativeChildBounds(component, 0, position, thickness, length);
}

// Compares names, not pointers, so of several items with the same name the first one is found.
// Callers must expect -1.
int32_t Layout::ItemIndexByName(const SmartComponent* component) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].component && mItems[i].component->getName() == component->getName())
            return static_cast<int32_t>(i);
    return -1;
}

// ---- Queries ----------------------------------------------------------------------------

int32_t Layout::GetLayoutWidth()
{
    // A negative value means not fixed; 0 counts as fixed and is returned.
    if (mFixedWidth >= 0)
        return mFixedWidth;
    int32_t width = 0;
    // Along the axis the shown items add up; across it the largest counts, hidden or not. Widths
    // 30, 60 (hidden) and 20 give 50 in a horizontal layout and 60 in a vertical one.
    for (const auto& item : mItems)
        width = mHorizontal ? width + (IsShown(item.component) ? item.component->getWidth() : 0)
                            : std::max(width, item.component->getWidth());
    // Along the axis the result is at least 1, even when no item is shown.
    return mHorizontal ? std::max(width, 1) : width;
}

int32_t Layout::GetLayoutHeight()
{
    if (mFixedHeight >= 0)
        return mFixedHeight;
    int32_t height = 0;
    for (const auto& item : mItems)
        height = !mHorizontal ? height + (IsShown(item.component) ? item.component->getHeight() : 0)
                              : std::max(height, item.component->getHeight());
    return !mHorizontal ? std::max(height, 1) : height;
}

// Both passes read the component's length back after this call to find the next position, so an
// override may delay the move but must set the size at once.
void Layout::SetItemBounds(SmartComponent* component, int x, int y, int w, int h)
{
    component->setBounds(x, y, w, h);
}

void Layout::SetLayoutSize(int w, int h)
{
    if (!mContainer)
        return;
    // A vertical layout with a positive fixed height leaves the container's size as it is.
    if (mHorizontal || mFixedHeight <= 0)
        mContainer->setSize(w, h);
}

// ---- Fitting -----------------------------------------------------------------------------

void Layout::ApplyLayout(bool stretchThickness)
{
    if (!mContainer)
        return;
    // Setting item sizes below raises notifications; while this is set, onSmartComponentResized
    // does not treat them as changes from outside. Every way out has to clear it.
    mFitting = true;
    float shownSum = 0.0f;
    for (const auto& item : mItems)
        if (IsShown(item.component))
            shownSum += item.length;
    if (mItems.empty())
    {
        mFitting = false;
        return;
    }
    const int containerLength = AxisLength(*mContainer);
    const int containerThickness = Thickness(*mContainer);
    // Positive when the shown items are too long for the container, negative when there is room to
    // spare.
    float excess = shownSum - static_cast<float>(containerLength);
    float flexible = 0.0f;
    for (auto& item : mItems)
    {
        const bool shown = IsShown(item.component);
        if (item.keepRatio)
        {
            // The length grows with the container's thickness: an item 100 long and 50 thick in a
            // container 80 thick becomes 100 * 80 / 50 = 160, which adds 60 to the excess. A zero
            // thickness on either side is left out of the calculation, which avoids a division by
            // zero.
            const float old = item.length;
            const int thickness = Thickness(*item.component);
            float length = old;
            if (thickness != containerThickness)
            {
                if (containerThickness != 0)
                    length *= static_cast<float>(containerThickness);
                if (thickness != 0)
                    length /= static_cast<float>(thickness);
            }
            if (shown)
                excess = excess - old + length;
            item.length = length;
        }
        else if (item.fixed)
            item.length = item.neverResize ? static_cast<float>(AxisLength(*item.component))
                                           : ScaledBaseLength(item.component);
        else if (shown)
            flexible += item.length;
    }
    // The flexible items absorb the whole excess. Shown lengths 100 (fixed), 100 and 200 in a
    // container of 300 give excess 100 and flexible 300, so left is 200. A negative excess
    // enlarges left, and the inner minimum keeps it from going below 0.
    const float left = std::max(0.0f, flexible - std::min(excess, flexible));
    for (auto& item : mItems)
    {
        if (item.fixed || item.keepRatio)
            continue;
        // In that example 100 and 200 become 66.7 and 133.3. With no room left, they shrink to
        // shares of 1 (0.33 and 0.67), which keep the proportions for a later pass to grow from;
        // the last branch does that when rounding leaves their sum just below 1. Hidden items take
        // the same factor and so stay in proportion.
        if (flexible >= 1.0f && left >= 1.0f)
            item.length = item.length * left * (1.0f / flexible);
        else if (flexible >= 1.0f)
            item.length = item.length * (1.0f / flexible);
        else if (left >= 1.0f)
            item.length = item.length * left;
    }
    int position = 0;
    float total = 0.0f;
    // Carries the rounding error to the next item so that errors do not pile up. Lengths 33.4,
    // 33.4 and 33.2 are placed as 33, 34 and 33, which makes 100; rounded one by one they would
    // make 99.
    float carry = 0.0f;
    for (auto& item : mItems)
    {
        SmartComponent* component = item.component;
        int length = 0;
        if (item.fixed && !item.keepRatio)
        {
            length = item.neverResize ? AxisLength(*component) : Whole(ScaledBaseLength(component));
            item.length = static_cast<float>(length);
        }
        else if (item.keepRatio)
            length = Whole(item.length);
        else
        {
            const float scale = component->GetGlobalScale();
            float rounded = std::round(item.length + carry);
            // The limits are given for scale 1, so they are scaled here. The maximum is applied
            // last and wins when the two conflict.
            rounded = std::max(rounded, static_cast<float>(item.minLength) * scale);
            rounded = std::min(rounded, static_cast<float>(item.maxLength) * scale);
            length = Whole(rounded);
            if (mFixedHeight == 0 && mFixedWidth == 0)
                item.length = static_cast<float>(length);
        }
        // Without stretching, each item keeps its own thickness.
        const int thickness = stretchThickness ? containerThickness : Thickness(*component);
        RecordRelative(component, position, length, thickness);
        if (mHorizontal)
            SetItemBounds(component, position, 0, length, thickness);
        else
            SetItemBounds(component, 0, position, thickness, length);
        // A hidden item gets bounds but takes no room, so the next item is placed at the same
        // position.
        if (IsShown(component))
        {
            total += item.length;
            position += AxisLength(*component);
            carry = total - static_cast<float>(position);
        }
    }
    mFitting = false;
}

// ---- Packing ------------------------------------------------------------------------------

void Layout::ResizeLayout(SmartComponent* component)
{
    // The argument only has to be non-null: the whole layout is packed, whichever component asked
    // for it.
    if (!component || !mContainer)
        return;
    mResizing = true;
    const int length = mHorizontal ? GetLayoutWidth() : GetLayoutHeight();
    int thickness = 0;
    for (const auto& item : mItems)
        if (item.component->isVisible())
            thickness = std::max(thickness, Thickness(*item.component));
    // With no visible item to measure, the container keeps its thickness.
    if (thickness == 0)
        thickness = Thickness(*mContainer);
    // The qualified name calls this version even if a derived class overrides it. It comes before
    // the loop because the items take their thickness from the container.
    if (mHorizontal)
        mContainer->ADrawable::SetSize(length, thickness);
    else
        mContainer->ADrawable::SetSize(thickness, length);
    int position = 0;
    for (const auto& item : mItems)
    {
        SmartComponent* c = item.component;
        if (mHorizontal)
        {
            // Packing keeps each item's length and changes its position and thickness; altering
            // lengths is left to ApplyLayout.
            RecordRelative(c, position, c->getWidth(), mContainer->getHeight());
            SetItemBounds(c, position, 0, c->getWidth(), mContainer->getHeight());
        }
        else
        {
            RecordRelative(c, position, c->getHeight(), mContainer->getWidth());
            SetItemBounds(c, 0, position, mContainer->getWidth(), c->getHeight());
        }
        if (IsShown(c))
        {
            position += AxisLength(*c);
            CLog::Log("gui", CLog::kInfo, mHorizontal ? "update width of layout " : "update height of layout ",
                      position, " by adding component ", c->getName().toStdString());
        }
    }
    if (mHorizontal)
        SetLayoutSize(length, thickness);
    else
        SetLayoutSize(thickness, length);
    mResizing = false;
}

// ---- Notifications --------------------------------------------------------------------------

void Layout::onSmartComponentResized(SmartComponent* component)
{
    if (!mListenComps)
        return;
    // A fixed item follows its actual size only with force-update or never-resize; otherwise it
    // goes back to its base length, whatever size it was just given.
    for (auto& item : mItems)
        if (item.fixed)
            item.length = (item.forceUpdate || item.neverResize) ? static_cast<float>(AxisLength(*item.component))
                                                                  : ScaledBaseLength(item.component);
    if (component && component == mContainer)
    {
        // A container change refits the items, even when the layout itself caused it; only the
        // steps after this depend on mResizing.
        ApplyLayout(true);
        int32_t& fixed = mHorizontal ? mFixedWidth : mFixedHeight;
        if (fixed >= 0)
        {
            // A fixed length follows the container, so later fits work with the new size.
            fixed = AxisLength(*mContainer);
            return;
        }
        if (mResizing || !mContainer)
            return;
        // The container now shrinks or grows to the sum of its shown items. The flag keeps the
        // notification from this setSize from coming back here without end.
        mResizing = true;
        float sum = 0.0f;
        for (const auto& item : mItems)
            if (IsShown(item.component))
                sum += item.length;
        const int length = Whole(sum);
        if (mHorizontal)
            mContainer->setSize(length, mContainer->getHeight());
        else
            mContainer->setSize(mContainer->getWidth(), length);
        mResizing = false;
        return;
    }
    if (mFitting || mResizing || !component)
        return;
    const auto found = std::find_if(mItems.begin(), mItems.end(),
                                    [&](const LayoutItem& item) { return item.component == component; });
    if (found == mItems.end())
        return;
    const float newLength = static_cast<float>(AxisLength(*component));
    // With no fixed length along the axis, the other items need not make up for the change: the
    // new length is kept and everything is packed again.
    if ((mHorizontal ? mFixedWidth : mFixedHeight) < 0)
    {
        found->length = newLength;
        ResizeLayout(component);
        return;
    }
    float sum = 0.0f;
    for (const auto& item : mItems)
        sum += item.length;
    // The new length is held between 0 and one less than the sum, which leaves something for the
    // others. For lengths 100, 100 and 100 with the first set to 160, delta is 60 and others 200,
    // so each of the other two loses 100 * 60 / 200 = 30, and the sum stays 300. Fixed items give
    // nothing up.
    const float clamped = std::max(0.0f, std::min(sum - 1.0f, newLength));
    const float delta = clamped - found->length;
    const float others = sum - found->length;
    found->length += delta;
    // Nothing to take the difference from: the others keep their lengths.
    if (others > 0.0f)
        for (auto& item : mItems)
            if (&item != &*found && !item.fixed)
                item.length = item.length - item.length * delta * (1.0f / others);
    // Fits without stretching, so that ResizeLayout can then take the container's thickness from
    // the items' own.
    ApplyLayout(false);
    ResizeLayout(component);
}

bool Layout::onSmartComponentVisibilityChanging(SmartComponent* component, bool visible)
{
    // Noted before the layout runs, because IsShown reads the request.
    NoteVisibilityRequest(component, visible);
    // With a tab group, the layout waits for the resize-end slot instead.
    if (!mTabbedGroup && mListenComps)
        onSmartComponentResized(component);
    return true;
}

void Layout::onSmartComponentBeingDeleted(SmartComponent*)
{
    // One deleted component ends the whole layout: the items and the container are raw pointers,
    // so all are dropped, and later passes return at the null container.
    ForgetComponents();
}

void Layout::onAllGUILoaded()
{
    // AnimatedLayout reads this flag to place items directly while loading. It is cleared before
    // the throw below as well, or items would go on being placed without a move.
    mLoading = true;
    if (mTabbedGroup && !DeclarativeUI::SignalConnector(mTabbedGroup, this).Connect("ChangeFinishedForComponent",
                                                                                    "resize-end"))
    {
        mLoading = false;
        throw CException("Cannot connect signal ChangeFinishedForComponent from TabbedGroup to slot resize-end from "
                         "Layout",
                         __FILE__, __LINE__);
    }
    for (auto& item : mItems)
        item.length = static_cast<float>(AxisLength(*item.component));
    if (mContainer)
    {
        const int32_t fixed = mHorizontal ? mFixedWidth : mFixedHeight;
        int length = 0;
        // Only a positive fixed length is used; 0 or a negative one gives way to the sum of the
        // shown items.
        if (fixed > 0)
            length = fixed;
        else
        {
            float sum = 0.0f;
            for (const auto& item : mItems)
                if (IsShown(item.component))
                    sum += item.length;
            length = Whole(sum);
        }
        if (mHorizontal)
            mContainer->setSize(length, mContainer->getHeight());
        else
            mContainer->setSize(mContainer->getWidth(), length);
        // Packing settles the container's size first, and fitting then stretches the items to it.
        ResizeLayout(mContainer);
        ApplyLayout(true);
    }
    mLoading = false;
}

}  // namespace Quarvin::JuceQuarvinLib
