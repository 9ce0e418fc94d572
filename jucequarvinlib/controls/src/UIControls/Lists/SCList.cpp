/*
 * Keeps a stack of child components and the selection over them: mCurrentIndex is the active item,
 * mSelection holds the selected indices in the order they were added. Clicks and keys both end in
 * ClearSelection and SetSelectedIndex, which recolour items and emit mLastActive with the list's
 * name and index. Items come from named children, which the list does not own, or from InsertItem,
 * which takes ownership. Resize callbacks lead to ReorganizeToFit, and mReorganising stops the
 * moves it makes from starting another pass.
 */
#include "UIControls/Lists/SCList.h"

#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CLog.h"
#include "LogAssert.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Controls
{

using DeclarativeUI::SmartComponent;

// From -1 (nothing selected) Up and PageUp lead to 0, and so does Down when there are items. With
// a count of 0, Down and PageDown give -1, which SetSelectedIndex takes as no selection.
int SCListKeyTarget(ESCListKey key, int current, int count)
{
    // A page is a tenth of the list rounded up, so a non-empty list moves by at least one: 25
    // items give 3, and PageDown from 23 is held at 24.
    const int step = static_cast<int>(std::ceil(0.1 * count));
    switch (key)
    {
        case ESCListKey::Up: return current < 1 ? 0 : current - 1;
        case ESCListKey::Down: return std::min(current + 1, count - 1);
        case ESCListKey::PageUp: return std::max(0, current - step);
        case ESCListKey::PageDown: return std::min(current + step, count - 1);
    }
    return current;
}

SCList::SCList(const std::string& name, bool wantsFocus) : SmartComponent(name)
{
    setWantsKeyboardFocus(wantsFocus);
    RegisterSignal("SCList_LastActive", DeclarativeUI::e_void_string_int, &mLastActive);
    RegisterSignal("SCList_CleanItem", DeclarativeUI::e_void_string_int, &mCleanItem);
    // SetSelectedIndex appends to the selection, so the old one has to be cleared first. The slot
    // also emits mLastActive.
    RegisterSlot<void(int)>("SCList_UpdateLastActive", DeclarativeUI::e_void_int, [this](int index) {
        ClearSelection();
        SetSelectedIndex(index, true);
    });
}

// ClearItems has to run while the members still exist: it unregisters this list from its items and
// deletes the owned ones.
SCList::~SCList()
{
    DisconnectAllIncoming();
    ClearItems();
}

SmartComponent* SCList::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    // The unique_ptr frees the list if reading an attribute throws; release() hands it to the
    // caller at the end.
    auto list = std::make_unique<SCList>(name, true);
    const std::string nodeName = UIBuilderUtils::NodeName(node);
    const auto flag = [&](const char* attrName, auto apply) {
        if (const auto* attribute = UIBuilderUtils::GetAttribute(attrName, node))
            apply(xml_tools::GetBoolAttribute(attribute, nodeName));
    };
    flag("fit-on-child-resize", [&](bool v) { list->SetFitOnChildResize(v); });
    flag("allow-empty-selection", [&](bool v) { list->SetAllowEmptySelection(v); });
    flag("allow-multiple-selection", [&](bool v) { list->SetAllowMultipleSelection(v); });
    // The flag is inverted: true gives mFollowLast 0, false gives 1, and without the attribute the
    // default of 1 stays.
    if (const auto* order = UIBuilderUtils::GetAttribute("multi-select-order", node))
        list->SetFollowLast(
            xml_tools::GetBoolAttributeWithConstants(order, nodeName, shared.numericConstants) ? 0 : 1);
    // A colour whose ARGB value is 0 switches highlighting off altogether, see SetActiveColour.
    if (const auto* colour = UIBuilderUtils::GetAttribute("active-color", node))
        list->SetActiveColour(
            AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared)).getARGB());
    return list.release();
}

// The child is found by the item's own name plus a suffix: "Bank_Item_2" has "Bank_Item_2_Clean".
// Null when the item is null.
SmartComponent* SCList::FindCleanChild(SmartComponent* item) const
{
    return item ? item->FindChild(item->getName().toStdString() + "_Clean") : nullptr;
}

// Children are numbered from 1 and the search stops at the first gap: with _Item_1, _Item_2 and
// _Item_4 present, only two are taken. They are stored as not owned, so ClearItems detaches them
// without deleting them.
void SCList::UpdateAfterChildrenLoading()
{
    const std::string prefix = getName().toStdString() + "_Item_";
    for (int n = 1;; ++n)
    {
        SmartComponent* item = FindChild(prefix + std::to_string(n));
        if (!item)
            break;
        mItems.push_back({true, item, false});
        ++mVisibleCount;
        item->AddListener(this);
        if (auto* clean = FindCleanChild(item))
            clean->AddListener(this);
    }
}

// In fit mode the items only take over the list's width; their positions and heights stay, because
// ReorganizeToFit is what stacks them.
void SCList::UpdateLayout()
{
    if (!mFitOnChildResize)
    {
        SmartComponent::UpdateLayout();
        return;
    }
    for (const auto& item : mItems)
        if (item.component)
            item.component->setBounds(item.component->getX(), item.component->getY(), getWidth(),
                                      item.component->getHeight());
    ResizeDrawables();
    // Those that follow the list's size are told as after the base layout.
    for (const char* name : {"HeightChanged", "WidthChanged"})
    {
        DeclarativeUI::SSignalSlotEntry entry;
        if (!GetSignal(name, entry))
            continue;
        // The pointer form of any_cast gives null on another signal type instead of throwing, and
        // the stored signal pointer can be null too, hence both tests.
        if (auto* const* signal = boost::any_cast<boost::signals2::signal<void(int)>*>(&entry.value); signal && *signal)
            (**signal)(name[0] == 'H' ? getHeight() : getWidth());
    }
}

// Does nothing without highlighting or for an index outside the items, so callers may pass indices
// that no longer exist.
void SCList::Recolour(int index, uint32_t colour)
{
    if (!mHighlight || index < 0 || static_cast<std::size_t>(index) >= mItems.size())
        return;
    if (auto* item = mItems[static_cast<std::size_t>(index)].component)
    {
        item->mBackgroundColour = juce::Colour(colour);
        item->repaint();
    }
}

void SCList::EmitLastActive()
{
    mLastActive(getName().toStdString(), mCurrentIndex);
}

// Adds to the selection without clearing it, so callers wanting a single selection call
// ClearSelection first. An index past the end is held at the last item (9 over 5 items becomes 4),
// and a negative one is stored as -1.
void SCList::SetSelectedIndex(int index, bool notify)
{
    const int count = static_cast<int>(mItems.size());
    if (index >= 0 && index < count && mHighlight)
    {
        // The normal background is read once, before the item is painted active, and then restored
        // on all deselected items; 0 means not read yet. This relies on the items sharing one
        // background.
        if (mSavedColour == 0)
            if (auto* item = mItems[static_cast<std::size_t>(index)].component)
                mSavedColour = item->mBackgroundColour.getARGB();
        Recolour(index, mActiveColour);
    }
    mCurrentIndex = index < 0 ? -1 : std::min(index, count - 1);
    mSelection.push_back(mCurrentIndex);
    if (notify)
        EmitLastActive();
}

// Colours are restored while the indices are still known. No signal is emitted here; callers that
// select something afterwards emit it there.
void SCList::ClearSelection()
{
    for (const int index : mSelection)
        if (index >= 0)
            Recolour(index, mSavedColour);
    mSelection.clear();
    mCurrentIndex = -1;
}

void SCList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    ClickItem(component, event.mods.isCommandDown(), event.mods.isShiftDown());
}

void SCList::ClickItem(SmartComponent* component, bool command, bool shift)
{
    if (!component)
        return;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        auto* item = mItems[i].component;
        const int index = static_cast<int>(i);
        // A click on the clean child only emits mCleanItem; the child is not the item itself, so
        // the selection stays as it is.
        if (component == FindCleanChild(item))
            mCleanItem(getName().toStdString(), index);
        if (component != item)
            continue;
        // Command toggles the one item. With {1, 3, 4} selected and mFollowLast 1, toggling 3 off
        // leaves {1, 4} and makes 4 current.
        if (command && mAllowMultipleSelection)
        {
            const auto it = std::find(mSelection.begin(), mSelection.end(), index);
            if (it != mSelection.end())
            {
                // The last selected item cannot be toggled off when an empty selection is not
                // allowed.
                if (mSelection.size() == 1 && !mAllowEmptySelection)
                    return;
                Recolour(index, mSavedColour);
                mSelection.erase(it);
                if (mSelection.empty())
                    ClearSelection();
                else
                {
                    if (index == mCurrentIndex || mFollowLast == 1)
                        mCurrentIndex = mSelection.back();
                    EmitLastActive();
                }
            }
            else if (mFollowLast == 1)
                SetSelectedIndex(index, true);
            else
            {
                // Bypasses SetSelectedIndex so that mCurrentIndex stays on the earlier item: with
                // 2 current, adding 5 still signals 2.
                mSelection.push_back(index);
                EmitLastActive();
            }
        }
        else if (shift && mAllowMultipleSelection && mCurrentIndex >= 0)
        {
            // Copied because ClearSelection resets mCurrentIndex. The starting item is selected
            // last so that it is current again, and a further shift click extends from it. With 2
            // current, a click on 5 gives {3, 4, 5, 2} and a single signal.
            const int current = mCurrentIndex;
            ClearSelection();
            for (int j = std::min(index, current); j <= std::max(index, current); ++j)
                if (j != current)
                    SetSelectedIndex(j, false);
            SetSelectedIndex(current, true);
        }
        else
        {
            ClearSelection();
            SetSelectedIndex(index, true);
        }
        return;
    }
}

// The keys are read from the live keyboard state, not from the argument; if several are down, the
// first one tested wins.
bool SCList::keyPressed(const juce::KeyPress&)
{
    using K = juce::KeyPress;
    if (K::isKeyCurrentlyDown(K::upKey))
        return Navigate(ESCListKey::Up);
    if (K::isKeyCurrentlyDown(K::downKey))
        return Navigate(ESCListKey::Down);
    if (K::isKeyCurrentlyDown(K::pageUpKey))
        return Navigate(ESCListKey::PageUp);
    if (K::isKeyCurrentlyDown(K::pageDownKey))
        return Navigate(ESCListKey::PageDown);
    return false;
}

bool SCList::Navigate(ESCListKey key)
{
    // The range is limited by the visible count as well: 8 items with 5 visible move within 0 to
    // 4.
    const int count = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(mItems.size()), mVisibleCount));
    const int target = SCListKeyTarget(key, mCurrentIndex, count);
    ClearSelection();
    SetSelectedIndex(target, true);
    // Indexed by the enumerator's value, so the order must match ESCListKey.
    static constexpr const char* kWords[] = {"Upkey", "Downkey", "pageUpKey", "pageDownKey"};
    CLog::Log("gui", CLog::kNotice, kWords[static_cast<int>(key)], " pressed on SCList ", getName().toStdString(),
              ", current idx = ", mCurrentIndex);
    return true;
}

// Items above the resized one keep their place, so the restacking starts at its index.
void SCList::onSmartComponentResized(SmartComponent* component)
{
    if (!mFitOnChildResize || mReorganising)
        return;
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].component == component)
        {
            ReorganizeToFit(static_cast<int>(i));
            return;
        }
}

bool SCList::onSmartComponentVisibilityChanging(SmartComponent* component, bool visible)
{
    // The component still has its old state here, so a request that changes nothing is not
    // counted.
    if (component && component->isVisible() != visible)
        mVisibleCount += visible ? 1 : -1;
    return true;
}

// Forgets all items at once, whichever component is going, so that no pointer to it is kept.
void SCList::onSmartComponentBeingDeleted(SmartComponent*)
{
    mItems.clear();
    mSelection.clear();
}

// Stacks the items from first on, starting at the bottom edge of the one before. If item 0 ends at
// 20 and items 1 and 2 are 30 and 20 high, they land at 20 and 50 and the list becomes 70 high.
void SCList::ReorganizeToFit(int first)
{
    if (first < 0 || mReorganising)
        return;
    mReorganising = true;
    mVisibleCount = 0;
    int y = mItemsOrigin;
    if (first >= 1)
    {
        const auto previous = static_cast<std::size_t>(first - 1);
        if (previous >= mItems.size() || !mItems[previous].component)
        {
            CLog::Log("gui", CLog::kError, Quarvin::SourceBaseName(__FILE__), ":", __LINE__,
                      " [ ReorganizeToFit ] SCList: ReorganizeToFit called with invalid index ", first,
                      " (size = ", mItems.size(), ")");
            // The flag must be reset on this exit too, or later calls would return at once.
            mReorganising = false;
            return;
        }
        y = mItems[previous].component->getBottom();
    }
    for (std::size_t i = static_cast<std::size_t>(first); i < mItems.size(); ++i)
    {
        auto& item = mItems[i];
        // Hidden items take no room and keep their old position.
        if (!item.included || !item.component || !item.component->isVisible())
            continue;
        ++mVisibleCount;
        if (item.component->getY() != y)
            item.component->setTopLeftPosition(item.component->getX(), y);
        y += item.component->getHeight();
    }
    if (!mKeepHeight)
        setBounds(getX(), getY(), getWidth(), y);
    mReorganising = false;
}

void SCList::InsertItem(SmartComponent* component, bool visible)
{
    if (!component)
    {
        CLog::Log("gui", CLog::kWarning, "Attemp to insert a nullptr in SCList ", getName().toStdString(),
                  "_Listener");
        return;
    }
    const int y =
        mItems.empty() || !mItems.back().component ? mItemsOrigin : mItems.back().component->getBottom();
    component->setBounds(0, y, getWidth(), component->getHeight());
    component->setVisible(visible);
    addChildComponent(component);
    // Ownership passes to the list here. The first field keeps the visibility at insertion:
    // ReorganizeToFit passes over an item inserted hidden, even if it is shown later.
    mItems.push_back({visible, component, true});
    component->AddListener(this);
    // Only grows the list, never shrinks it.
    if (mFitOnChildResize && !mKeepHeight && visible && component->getBottom() > getHeight())
        setSize(getWidth(), component->getBottom());
}

void SCList::ClearItems()
{
    for (auto& item : mItems)
    {
        if (!item.component)
            continue;
        // Unregistering comes before the delete, otherwise onSmartComponentBeingDeleted could
        // empty mItems while this loop runs over it.
        item.component->RemoveListener(this);
        if (auto* clean = FindCleanChild(item.component))
            clean->RemoveListener(this);
        removeChildComponent(item.component);
        if (item.owned)
            delete item.component;
    }
    mItems.clear();
    mSelection.clear();
}

SmartComponent* SCList::GetItem(std::size_t index) const
{
    return index < mItems.size() ? mItems[index].component : nullptr;
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
