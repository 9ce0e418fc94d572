#pragma once
// A list of names shown as toggle items (filter values, active filters): a
// paged grid or flowing rows. The view has no filter logic: it is filled
// from outside, reports clicks as signals, and subclasses bind it to a
// filter controller.

#include "Browser/EditableButton.h"
#include "Browser/FilterItemLayout.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class MessagePopup;
}
namespace Quarvin::JuceQuarvinLib::Controls
{
class ZoomableComponent;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

enum class NotMatchingMode : int
{
    kShow = 0,
    kObscure = 1,
    kHide = 2,
};

// What the XML says of a filter view (shared by the whole family).
struct SmartFilledAttributes
{
    int mElemByRow = 0;
    int mMaxRows = 0;
    int mPadding = 0;
    bool mBottomPadding = false;
    int mItemHeight = 0;
    uint32_t mItemActiveColour = DeclarativeUI::kColourNotSet;
    uint32_t mItemBackgroundColour = DeclarativeUI::kColourNotSet;
    uint32_t mItemHoverColour = DeclarativeUI::kColourNotSet;
    uint32_t mItemDisableColour = DeclarativeUI::kColourNotSet;
    uint32_t mTitleTextColour = DeclarativeUI::kColourNotSet;
    uint32_t mTitleTextSelectedColour = DeclarativeUI::kColourNotSet;
    uint32_t mTextHoverColour = DeclarativeUI::kColourNotSet;
    uint32_t mTextActiveColour = DeclarativeUI::kColourNotSet;
    uint32_t mBorderActiveColour = DeclarativeUI::kColourNotSet;
    uint32_t mTextColour = DeclarativeUI::kColourNotSet;
    float mFontSize = 12.f;
    std::string mDefaultSelected;
    NotMatchingMode mNotMatching = NotMatchingMode::kObscure;
    int mNbCharBeforeEllipsize = 0;
    bool mLastElement = false;
    std::string mLastElementName;
    bool mDynamicWidth = false;
    // A separate title per item (a child of the view, placed by the item).
    bool mDisplayTitleOutOfElement = false;
    std::vector<int> mTitleBounds;
    float mTitleFontSizeRatio = 1.f;
    juce::Justification mTitleJustification = juce::Justification::centred;
    // The items' corners and label placement come from the view's own
    // "rounded-corners" / "rounded-corners-size" (unscaled pixels; square
    // without them) and "text-justify".
    float mItemCornerSize = 0.f;
    int mItemCornerSides = 15;
    int mItemJustification = 36;
    // The title is a toggle that selects like its item.
    bool mIsTitleButton = false;
    // The item itself takes the element bounds inside its place.
    bool mElementResize = false;
    std::vector<int> mElementBounds;
    std::string mImagePath;
    std::string mImageType = "png";
    bool mSeparator = false;
    uint32_t mSeparatorColour = DeclarativeUI::kColourNotSet;
    bool mCross = false;
    float mHighlightAlpha = 0.6f;
    // Kept for the controller-driven views: hovering an item describes it.
    bool mHoverPanel = false;
    bool mCloseOnClick = true;
    bool mAdaptToChildrenWidth = false;
    bool mMultipleSelectionUsingCommand = true;
    // Counts beside the names (the controller-driven views).
    bool mShowCounts = false;
    // State pictures of every item ("" for none; the hover ones fall back).
    std::string mItemImageOn, mItemImageOff, mItemImageOnHover, mItemImageOffHover, mItemImageDisable;
    // The icon of every item, as a button reads it; drawn when its text is not empty.
    SButtonIconAttributes mIcon;
};

// "a,,b" -> a, b; four parts or nothing for the bounds attributes.
std::vector<std::string> SplitNames(const std::string& text);
std::vector<int> ParseFourBounds(const std::string& text);

class SimpleFilledComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kAddElementName = " + ";

    SimpleFilledComponent(const std::string& name, const SmartFilledAttributes& attributes);
    ~SimpleFilledComponent() override;

    // Throws CException without "item-h".
    static SmartFilledAttributes ReadAttributes(xml_tools::Node* node, SShared& shared);
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // ---- names and selection
    virtual std::vector<std::string> GetSelectedNames() const;
    virtual std::vector<std::string> GetNames() const;
    virtual bool IsNameMatching(const std::string& name) const;
    virtual bool IsNameSelected(const std::string& name) const;
    virtual bool IsItemDisabled(const std::string& name) const;
    // The add element was given a name.
    virtual void AddName(const std::string& name);
    virtual void Fill(const std::vector<std::string>& names, bool recordChanges, bool clearChanges);
    virtual void SetItemCount(size_t count);
    // Throws std::out_of_range for an index beyond the items.
    virtual void UpdateItem(size_t index);
    virtual void HighlightItem(int index, float value);
    virtual void ScrollToItem(int index);
    virtual void LayoutItems();
    virtual std::string GetAddElementName() const { return kAddElementName; }
    virtual void AddOrRemoveName(bool add, const std::string& name, bool multiple, bool notify);
    virtual void AddNames(const std::vector<std::string>& names, bool multiple, bool notify);
    virtual void ClearSelection();
    virtual juce::Colour GetItemBgColour(size_t index, bool selected) const;
    virtual std::string GetItemImagePath(const std::string& name, bool hover, bool useDefault);
    virtual void SetUpItem(EditableButton& /*item*/, const std::string& /*name*/, bool /*selected*/,
                           bool /*matching*/)
    {
    }
    // Called for each item the layout placed: element bounds and title.
    virtual void LayoutItem(size_t index);
    // The separate title of the item at index; null without one.
    EditableButton* GetItemTitle(size_t index) const;
    // The add element's text box opened.
    virtual void OnItemEditStarted(EditableButton& /*item*/) {}
    // A name was typed into the add element (the item already shows it);
    // an empty one puts " + " back.
    virtual void OnItemCommitted(EditableButton& item, const std::string& typed);
    void SetSelectedNames(const std::vector<std::string>& names, bool notify);
    // What can be typed into the items, those made later included.
    void SetItemInputRestriction(int maxLength, const std::string& characters);
    int GetItemInputMaxLength() const { return mItemInputMaxLength; }
    void NotifyListenersColor();
    int IndexOfName(const std::string& name) const;

    // ---- paging
    void ScrollPrevious();
    void ScrollNext();
    void ShowAll(int value);
    int GetFirstIndex() const { return mFirstIndex; }
    bool IsShowingAll() const { return mShowAll; }
    void SetShowSelectedOnly(bool only) { mShowSelectedOnly = only; }
    // The alpha a pixel of an item's picture needs to take a click: the
    // view's own "alpha-hit-test-threshold" (its items are made, not read).
    float GetItemAlphaThreshold() const;

    // ---- ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& event) override;

    // ---- SmartComponent
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    // The drawables declared for the view are drawn by every item instead.
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void resized() override;
    // Layout also without a built interface (tests, views made in code).
    void EnableLayout() { mLayoutEnabled = true; }

    size_t GetItemCount() const { return mItems.size(); }
    size_t GetSeparatorCount() const { return mSeparators.size(); }
    juce::Component& GetSeparator(size_t index) const { return *mSeparators.at(index); }
    size_t GetDecorationCount() const { return mItemDecorations.size(); }
    // Gives every item, made and to be made, a copy of the drawable.
    void AddItemDecoration(std::unique_ptr<IDrawable> drawable);
    size_t GetShownCount() const { return mShownCount; }
    EditableButton& GetItem(size_t index) const;
    int GetRowCount() const { return mRowCount; }
    const SmartFilledAttributes& GetAttributes() const { return mAttributes; }
    // The extra element at the end of the list; a view whose XML names no
    // such element never shows one. Takes effect at the next Fill.
    void SetLastElement(bool on) { mAttributes.mLastElement = on && !mAttributes.mLastElementName.empty(); }
    bool HasLastElement() const { return mAttributes.mLastElement; }
    struct PendingChange
    {
        std::string mName;
        bool mAdded = false;
    };
    const std::vector<PendingChange>& GetPendingChanges() const { return mPendingChanges; }
    juce::Colour GetTextActiveColour() const { return juce::Colour(mTextActiveColour); }
    void SetTextColorActive(const std::string& text);
    // The interface's message popup (found by name once the interface is loaded).
    void SetMessagePopup(MessagePopup* popup) { mMessagePopup = popup; }
    MessagePopup* GetMessagePopup() const { return mMessagePopup; }
    // The nearest enclosing zoomable view, found once the interface is built.
    Controls::ZoomableComponent* GetZoomable() const { return mZoomable; }

protected:
    // The command key state a click passes on.
    bool MultipleFromModifiers() const;
    juce::Colour TextColour() const;
    EditableButton* FindItem(const std::string& name) const;

    SmartFilledAttributes mAttributes;
    MessagePopup* mMessagePopup = nullptr;
    // Each item's typing limits; 0 and empty: none.
    std::string mItemInputCharacters;
    int mItemInputMaxLength = 0;
    Controls::ZoomableComponent* mZoomable = nullptr;
    int mLastElementWidth = 0;
    bool mModifierSelection = true;
    int mFirstIndex = -1;
    bool mShowAll = true;
    int mRowCount = 0;
    std::vector<std::unique_ptr<EditableButton>> mItems;
    // Whether each item is meant to show (its name and matching state),
    // apart from the page it lies on.
    std::vector<bool> mWanted;
    std::vector<std::unique_ptr<juce::Component>> mSeparators;
    std::vector<std::unique_ptr<EditableButton>> mTitles;
    std::vector<bool> mTitleMatching;
    size_t mShownCount = 0;
    float mScale = 1.f;
    bool mLayoutEnabled = false;
    uint32_t mTextActiveColour;
    uint32_t mTitleTextSelectedColour;
    bool mLayoutInProgress = false;
    bool mUpdatingItem = false;
    bool mRecordChanges = false;
    std::vector<PendingChange> mPendingChanges;
    std::unordered_map<std::string, std::string> mImageCache;
    bool mShowSelectedOnly = false;
    // The icon size read, as a share of the first item's width (set once
    // that item has a width), so that icons follow their items' widths.
    std::optional<float> mIconWidthShare;
    std::vector<std::unique_ptr<IDrawable>> mItemDecorations;
    EditableButton::StateImages mItemImages;
    int mHighlightedIndex = -1;
    bool mHasHighlight = false;

    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mUpdateListenersColor;
    std::unique_ptr<boost::signals2::signal<void(int)>> mIsEmpty;
    std::unique_ptr<boost::signals2::signal<void()>> mReorganized;
    std::unique_ptr<boost::signals2::signal<void()>> mElementClicked;
    std::unique_ptr<boost::signals2::signal<void()>> mLastAdditionalElementClicked;
    std::unique_ptr<boost::signals2::signal<void(const std::string&, int)>> mAddOrRemoveNames;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mSelectedNames;
    std::unique_ptr<boost::signals2::signal<void(int)>> mDisablePrevious;
    std::unique_ptr<boost::signals2::signal<void(int)>> mDisableNext;

private:
    void UpdateTitle(size_t index, bool selected, bool matching);
    void PlaceTitle(size_t index);
    void SyncTitleVisibility();
    // "ComponentChanged": the chosen names among the visible items.
    void NotifyComponentChanged();
    EditableButton& CreateItem(size_t index);
    void ApplyIcon(EditableButton& item);
    void StyleItem(EditableButton& item) const;
    // The hover border of an item: the border colour with the view's "highlight-alpha".
    uint32_t HoverBorderOf(uint32_t border) const;
    void LayoutSeparators();
    // The items' font at the current scale.
    juce::Font ItemFont() const;
    void PagingStep(bool forward);
    // Keeps the page inside the names and tells the arrows whether a step is left either way.
    void AnnouncePaging();
};

} // namespace Quarvin::JuceQuarvinLib::Browser
