/*
 * Shows the items of a browser filter as buttons and keeps them in step with a
 * SmartFilledController. While a controller is bound, names, selection and matches are read from
 * it and changes are sent to it; unbound, the view falls back on the lists of
 * SimpleFilledComponent. The controller drives the view through fills, highlights and scrolls,
 * which can be held back between HoldFills and ReleaseFills. Item counts come from the model, are
 * cached in mCounts and appear as badges. Resting the mouse on an item starts a timer that asks
 * the controller to show its description.
 */
#include "Browser/SmartFilledComponent.h"

#include "Browser/BrowserLook.h"

#include "CException.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Images/QuarvinImageManager.h"
#include "PresetDB/PresetBrowserModel.h"
#include "xml_tools.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::Browser
{

using DeclarativeUI::kColourNotSet;

SmartFilledComponent::SmartFilledComponent(const std::string& name, const SmartFilledAttributes& attributes)
    : SimpleFilledComponent(name, attributes)
{
    mHoverPanel = attributes.mHoverPanel;
}

SmartFilledComponent::~SmartFilledComponent()
{
    // The timer stops first so that no callback reaches a half-destroyed view; then the
    // controller, which keeps a pointer to this view, has to let go of it.
    stopTimer();
    Unbind();
}

// Maps the exact lower-case word of the attribute. Some kinds have two words: "styles" means the
// same as "characteristics", "instruments" as "variations" and "banks" as "packs". An unknown word
// gives no value, which ReadBinding turns into an exception.
std::optional<FilterKind> SmartFilledComponent::ParseFilterKind(const std::string& word)
{
    static const std::pair<const char*, FilterKind> kWords[] = {
        {"types", FilterKind::kTypes},
        {"subtypes", FilterKind::kSubtypes},
        {"characteristics", FilterKind::kCharacteristics},
        {"styles", FilterKind::kCharacteristics},
        {"variations", FilterKind::kVariations},
        {"instruments", FilterKind::kVariations},
        {"designers", FilterKind::kDesigners},
        {"banks", FilterKind::kPacks},
        {"packs", FilterKind::kPacks},
        {"tags", FilterKind::kTags},
    };
    for (const auto& [text, kind] : kWords)
        if (word == text)
            return kind;
    return std::nullopt;
}

DeclarativeUI::SmartComponent* SmartFilledComponent::Create(xml_tools::Node* node, const std::string& name,
                                                            SShared& shared)
{
    auto view = std::make_unique<SmartFilledComponent>(name, ReadAttributes(node, shared));
    ReadBinding(*view, node, shared);
    return view.release();
}

void SmartFilledComponent::ReadBinding(SmartFilledComponent& view, xml_tools::Node* node, SShared& shared)
{
    const std::string name = view.getName().toStdString();
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const std::string filter = UIBuilderUtils::GetAttributeString("filter", node, style, {}, shared);
    // A view without a filter word is allowed and gets no kind here; RefreshCounts needs one to
    // find any counts.
    if (!filter.empty())
    {
        const auto kind = ParseFilterKind(filter);
        if (!kind)
            throw CException("Unknown filter " + filter + " of " + name, __FILE__, __LINE__);
        view.SetFilterKind(*kind);
    }
}

// Binding to the controller already in use does nothing, and the model passed along is then not
// taken over. Otherwise the old controller is left first, so the view is not registered with two
// at once.
void SmartFilledComponent::Bind(SmartFilledController& controller, PresetBrowserModel* model)
{
    if (mController == &controller)
        return;
    Unbind();
    mController = &controller;
    mModel = model;
    controller.AddView(this);
}

// Has no shortcut for the same controller, since the type may be a different one, and fills the
// view with that type's subtypes straight away.
void SmartFilledComponent::BindTypeView(FilterSubtypesController& subtypes, PresetBrowserModel* model,
                                        const std::string& type)
{
    Unbind();
    mController = &subtypes;
    mModel = model;
    subtypes.BindTypeView(type, this);
    Fill(subtypes.GetSubtypesOfType(type));
}

// Can be called repeatedly: the second call finds no controller. The view is taken off the
// controller's list before the pointer to it is dropped.
void SmartFilledComponent::Unbind()
{
    if (mController == nullptr)
        return;
    mController->RemoveView(this);
    mController = nullptr;
    mModel = nullptr;
}

// ---- IFilterItemView

void SmartFilledComponent::HoldFills()
{
    // From here on Fill, HighlightItem and ScrollToItem remember just their latest call, and
    // UpdateItem does nothing.
    mHolding = true;
}

// Replays the last held call of each sort, so ten fills during a hold cost one. The names go first
// because the highlight and scroll positions refer to the new items. Without a preceding hold it
// does nothing.
void SmartFilledComponent::ReleaseFills()
{
    if (!mHolding)
        return;
    // Cleared before the replay; otherwise the calls below would be stored again instead of
    // carried out.
    mHolding = false;
    if (mHeldNames)
    {
        const std::vector<std::string> names = std::move(*mHeldNames);
        mHeldNames.reset();
        Fill(names);
    }
    if (mHeldHighlight)
        HighlightItem(mHeldHighlight->first, mHeldHighlight->second);
    // -1 means that no scroll was asked for during the hold.
    if (mHeldScroll >= 0)
        ScrollToItem(mHeldScroll);
    mHeldHighlight.reset();
    mHeldScroll = -1;
}

void SmartFilledComponent::Fill(const std::vector<std::string>& names)
{
    if (mHolding)
    {
        mHeldNames = names;
        return;
    }
    // Counts follow the result list (RefreshCountBadges); a first fill reads them.
    if (mCounts.empty())
        RefreshCounts();
    SimpleFilledComponent::Fill(names, false, true);
}

// Updates the numbers on the existing buttons without a new fill. With a fixed number of items per
// row the layout is kept; otherwise the items are laid out again after their badges have changed.
void SmartFilledComponent::RefreshCountBadges()
{
    if (!mAttributes.mShowCounts)
        return;
    RefreshCounts();
    for (size_t i = 0; i < mShownCount && i < mItems.size(); ++i)
        SetUpItem(*mItems[i], mItems[i]->GetFullText(), false, true);
    if (mAttributes.mElemByRow < 1)
        LayoutItems();
}

void SmartFilledComponent::RefreshCounts()
{
    // Cleared before the early return, so a view without counts, model or kind ends up with an
    // empty map and not with old numbers.
    mCounts.clear();
    if (!mAttributes.mShowCounts || mModel == nullptr || !mKind)
        return;
    for (const JuceQuarvinLib::FilterItem& item : mModel->GetFilterItems(*mKind))
        mCounts[item.mName] = item.mCount;
}

// A name without an entry counts as 0 here, whereas SetUpItem gives it an empty badge: there "0"
// and "not known" look different.
int64_t SmartFilledComponent::GetCount(const std::string& name) const
{
    const auto it = mCounts.find(name);
    return it == mCounts.end() ? 0 : it->second;
}

// A held highlight replaces the one before it, so the last index wins. The call at the end must
// pass a float: with a bool it would choose this overload again and never return.
void SmartFilledComponent::HighlightItem(int index, bool value)
{
    if (mHolding)
    {
        mHeldHighlight.emplace(index, value);
        return;
    }
    // Through the virtual form, so that subclasses mark their own parts too.
    HighlightItem(index, value ? 1.f : 0.f);
}

void SmartFilledComponent::ScrollToItem(int index)
{
    if (mHolding)
    {
        mHeldScroll = index;
        return;
    }
    SimpleFilledComponent::ScrollToItem(index);
}

// The sign is tested before the conversion, because -1 as a size_t would become a huge index.
void SmartFilledComponent::UpdateItem(int index)
{
    // A held view's items are all brought up to date when the hold ends.
    if (index >= 0 && !mHolding)
        SimpleFilledComponent::UpdateItem(static_cast<size_t>(index));
}

std::string SmartFilledComponent::GetItemImagePath(const std::string& name)
{
    return SimpleFilledComponent::GetItemImagePath(name, false, true);
}

// Uses the same lookup as GetItemImagePath but with the last flag off, and takes an empty path to
// mean that the item has no image of its own.
bool SmartFilledComponent::HasOwnItemImage(const std::string& name)
{
    return !SimpleFilledComponent::GetItemImagePath(name, false, false).empty();
}

// The result is either empty or starts and ends with '/', so a file name can be appended directly:
// "/art/banks" becomes "/art/banks/".
std::string SmartFilledComponent::GetImageFolder()
{
    if (mAttributes.mImagePath.empty())
        return {};
    // Only a folder that exists: never one relative to the working folder.
    std::string folder = QuarvinImageManager::GetInstance()->ResolvePath(mAttributes.mImagePath);
    if (folder.empty() || folder.front() != '/')
        return {};
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

// An open view is visible with all its items, a closed one with a selection shows just the chosen
// items, and a closed one without a selection is hidden.
void SmartFilledComponent::ApplyOpenState(bool open, bool hasSelection)
{
    // A disabled view (or one inside a disabled part of the page) is left alone.
    if (!isEnabled())
        return;
    OpenOrClose(open ? 1 : 0);
    setVisible(open || hasSelection);
    // The items follow the controller with each fill; they are shown and
    // laid out again only when the chosen-only form comes or goes.
    const bool selectedOnly = !open && hasSelection;
    // Opening a hidden view ends here, for instance, as the chosen-only form is off both before
    // and after.
    if (selectedOnly == mShowSelectedOnly)
        return;
    SetShowSelectedOnly(selectedOnly);
    // Calls the base class directly, so the items are updated even while fills are held.
    for (size_t i = 0; i < mShownCount && i < mItems.size(); ++i)
        SimpleFilledComponent::UpdateItem(i);
    UpdateLayout();
    repaint();
}

// ---- names through the controller

std::vector<std::string> SmartFilledComponent::GetSelectedNames() const
{
    if (mController == nullptr)
        return SimpleFilledComponent::GetSelectedNames();
    const auto& selected = mController->GetSelectedItems();
    return {selected.begin(), selected.end()};
}

std::vector<std::string> SmartFilledComponent::GetNames() const
{
    if (mController == nullptr)
        return SimpleFilledComponent::GetNames();
    return mController->GetItems();
}

// Without a controller there is no result to compare with, so every name counts as matching.
bool SmartFilledComponent::IsNameMatching(const std::string& name) const
{
    if (mController == nullptr)
        return true;
    return mController->GetMatchingNames().count(name) != 0;
}

bool SmartFilledComponent::IsNameSelected(const std::string& name) const
{
    if (mController == nullptr)
        return SimpleFilledComponent::IsNameSelected(name);
    return mController->IsItemSelected(name);
}

void SmartFilledComponent::AddName(const std::string& name)
{
    if (mController == nullptr)
    {
        SimpleFilledComponent::AddName(name);
        return;
    }
    mController->AddTypedName(name);
}

// The empty name and the add element are not filter items and are skipped. The controller receives
// a toggle, so the add flag reaches the base class alone; the base class is called in both cases,
// with multiple switched off.
void SmartFilledComponent::AddOrRemoveName(bool add, const std::string& name, bool multiple, bool notify)
{
    if (name.empty() || name == GetAddElementName())
        return;
    if (mController != nullptr)
        mController->ToggleItem(name, multiple, true);
    SimpleFilledComponent::AddOrRemoveName(add, name, false, notify);
}

void SmartFilledComponent::AddNames(const std::vector<std::string>& names, bool multiple, bool notify)
{
    if (mController == nullptr)
    {
        SimpleFilledComponent::AddNames(names, multiple, notify);
        return;
    }
    // Goes through AddOrRemoveName for each name, so three names make three toggles in the
    // controller, and the add element is skipped here too.
    for (const std::string& name : names)
        AddOrRemoveName(true, name, multiple, notify);
}

void SmartFilledComponent::ClearSelection()
{
    if (mController == nullptr)
    {
        SimpleFilledComponent::ClearSelection();
        return;
    }
    mController->SetSelectedItems({}, false);
}

// The controller's highlight wins over the selected colour. When no hover colour is set,
// 0x66FFFFFF is used: white with an alpha of 0x66, 102 of 255 or 40 percent.
juce::Colour SmartFilledComponent::GetItemBgColour(size_t index, bool selected) const
{
    if (mController != nullptr && static_cast<int>(index) == mController->GetHighlightedIndex())
        return mAttributes.mItemHoverColour != kColourNotSet ? juce::Colour(mAttributes.mItemHoverColour)
                                                              : juce::Colour(0x66FFFFFFu);
    return SimpleFilledComponent::GetItemBgColour(index, selected);
}

// The badge is written on every path, so a button that now carries another name does not keep an
// old number.
void SmartFilledComponent::SetUpItem(EditableButton& item, const std::string& name, bool, bool)
{
    if (!mAttributes.mShowCounts || name == GetAddElementName())
    {
        item.SetBadge({});
        return;
    }
    const auto it = mCounts.find(name);
    item.SetBadge(it == mCounts.end() ? std::string() : std::to_string(it->second));
}

void SmartFilledComponent::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                   const juce::MouseEvent& event)
{
    Guarded("SmartFilledComponent click", [&] {
        // The controller hears of the click before the base class handles it. The modifier is Cmd
        // on macOS and Ctrl on other systems.
        if (mController != nullptr)
            mController->OnItemClicked(mAttributes.mCloseOnClick,
                                       juce::ModifierKeys::getCurrentModifiers().isCommandDown());
    });
    SimpleFilledComponent::onSmartComponentClicked(component, event);
}

void SmartFilledComponent::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                                      const juce::MouseEvent&)
{
    auto* item = dynamic_cast<EditableButton*>(component);
    if (item == nullptr || mController == nullptr || mFirstIndex == -1 || !mHoverPanel)
        return;
    mHoveredItem = item;
    // Starting a running timer begins its delay anew, so moving from item to item shows nothing
    // until the mouse rests on one.
    startTimer(kDescriptionDelayMs);
}

void SmartFilledComponent::onSmartComponentMouseExit(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    // mHoveredItem may stay set: with the timer stopped it is not read, and the next item entered
    // replaces it.
    stopTimer();
}

void SmartFilledComponent::timerCallback()
{
    Guarded("SmartFilledComponent description", [this] { ShowHoveredDescription(); });
}

void SmartFilledComponent::ShowHoveredDescription()
{
    // A juce::Timer repeats until it is stopped, so this makes the description appear once per
    // hover.
    stopTimer();
    if (mHoveredItem == nullptr)
        return;
    // Without element bounds the size follows the scale, 10 at scale 1 and 20 at scale 2; with
    // bounds it is a fixed 100.
    const float size = mAttributes.mElementBounds.empty() ? 10.f * mScale : 100.f;
    const std::string name = mHoveredItem->GetFullText();
    const int position = IndexOfName(name);
    const int perRow = mAttributes.mElemByRow;
    // Marks the ends of the row that starts at mFirstIndex. With 4 per row and a first index of 8,
    // position 8 is the first and 11 the last, as 11 + 1 = 8 + 4. With 0 per row neither is set.
    const bool first = perRow != 0 && position == mFirstIndex;
    const bool last = perRow != 0 && position + 1 == mFirstIndex + perRow;
    if (mController != nullptr)
    {
        // The centre of the item is passed in the coordinates of the top-level component: an item
        // at x 200 with a width of 60 gives 230.
        juce::Rectangle<int> area = mHoveredItem->getLocalBounds();
        if (auto* top = mHoveredItem->getTopLevelComponent())
            area = top->getLocalArea(mHoveredItem, area);
        mController->ShowItemDescription(name, area.getX() + area.getWidth() / 2, area.getY() + area.getHeight() / 2,
                                         first, last, size);
    }
    mHoveredItem = nullptr;
}

// Applies the default selection once all components exist, and reports the resulting names in one
// string such as "Bass,Lead". The layout is brought up to date before the empty state is
// announced.
void SmartFilledComponent::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    SimpleFilledComponent::InitAfterAllGUILoaded(root);
    if (!mAttributes.mDefaultSelected.empty())
    {
        if (mController != nullptr)
            mController->SetSelectedItems({mAttributes.mDefaultSelected}, true);
        if (mSelectedNames)
        {
            std::string joined;
            for (const std::string& name : GetSelectedNames())
                joined += (joined.empty() ? "" : ",") + name;
            (*mSelectedNames)(joined);
        }
    }
    UpdateLayout();
    // The extra last element does not count as content: with it, one shown item still reports 1
    // for empty, and without it none does. Three shown items report 0 either way.
    if (mIsEmpty)
        (*mIsEmpty)(mShownCount == (mAttributes.mLastElement ? 1u : 0u) ? 1 : 0);
}

void SmartFilledComponent::RemoveFromParent()
{
    // JUCE detaches a child without deleting it, so the view lives on with its owner and stays
    // bound to its controller.
    if (juce::Component* parent = getParentComponent())
        parent->removeChildComponent(this);
}

} // namespace Quarvin::JuceQuarvinLib::Browser
