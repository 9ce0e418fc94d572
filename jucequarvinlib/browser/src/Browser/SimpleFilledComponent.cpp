/*
 * Shows a list of names as buttons in a flow or a grid, with optional paging, separate titles and
 * separator lines. Fill drives it: SetItemCount grows a pool of items, UpdateItem gives each its
 * state, and LayoutItems places them and sizes the view. The pool isn't shrunk here: items from
 * mShownCount on are hidden, switched off and keep their old names, so loops over live names stop
 * at that count. UpdateLayout places items only after InitAfterAllGUILoaded. Clicks arrive through
 * the listener and leave as signals, which exist only once registered and are tested for null.
 */
#include "Browser/SimpleFilledComponent.h"

#include "Browser/BrowserLook.h"

#include "CException.h"
#include "actions/ActionXml.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Drawables/ADrawable.h"
#include "Drawables/DrawableImage.h"
#include "LookAndFeel/AFont.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "math/ExpressionEvaluator.h"
#include "UIControls/Layout/ZoomableComponent.h"
#include "Widgets/MessagePopup.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Browser
{

using DeclarativeUI::kColourNotSet;
using DeclarativeUI::SmartComponent;

namespace
{

constexpr const char* kIndexError = "SmartFilledComponent: index out of range";

// The counterpart of SplitNames: "A" and "B" become "A,B". A name that holds a comma itself would
// come back as two.
std::string JoinNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
    {
        if (!joined.empty())
            joined += ",";
        joined += name;
    }
    return joined;
}

// A line between grid rows, filled in the view's separator colour.
class RowSeparator : public juce::Component
{
public:
    // Mouse clicks pass through the line to what lies beneath it.
    explicit RowSeparator(juce::Colour colour) : mColour(colour) { setInterceptsMouseClicks(false, false); }
    void paint(juce::Graphics& g) override { g.fillAll(mColour); }

private:
    juce::Colour mColour;
};

} // namespace

// Drops empty parts and trims nothing: ",A,,B" gives "A" and "B", while "A, B" keeps the blank
// before B.
std::vector<std::string> SplitNames(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The start may equal the size, as after the comma of "A,"; the last part is then empty and is
    // left out.
    while (start <= text.size())
    {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

namespace
{

// Plain leading decimal digits ("12px" is 12, no digits 0); a count out of range is refused.
int LeadingCount(const std::string& text, const char* name)
{
    const long long value = WrapperLib::ActionXml::LeadingInteger(text);
    // Tested while still a long long, so the cast to int below can't lose anything.
    if (value > 1000000 || value < -1000000)
        throw CException(std::string("Attribute ") + name + " out of range", __FILE__, __LINE__);
    return static_cast<int>(value);
}

} // namespace

// "10,0,80,20" gives four numbers. Any other count of parts gives an empty vector, which the users
// of the bounds detect by its size; since SplitNames drops empty parts, "1,,2,3" counts as three.
// A part that doesn't begin with a number makes std::stoi throw.
std::vector<int> ParseFourBounds(const std::string& text)
{
    const std::vector<std::string> parts = SplitNames(text);
    if (parts.size() != 4)
        return {};
    std::vector<int> values;
    for (const std::string& part : parts)
        values.push_back(std::stoi(part));
    return values;
}

// Turns the node and its predefined style into one plain struct, so the component itself never
// needs the XML. The small lambdas below share that lookup and differ in how they convert the
// value and what they do when it is missing.
SmartFilledAttributes SimpleFilledComponent::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const auto text = [&](std::string_view name, const std::string& fallback) {
        return UIBuilderUtils::GetAttributeString(name, node, style, fallback, shared);
    };
    const auto integer = [&](std::string_view name, int fallback) {
        const double value = UIBuilderUtils::GetAttributeDouble(name, node, style, fallback, shared.numericConstants);
        // The limit also keeps the cast defined; NaN and infinities fail the first test. A
        // fraction is cut off, so 2.9 becomes 2.
        if (!std::isfinite(value) || std::fabs(value) > 1e6)
            throw CException("Attribute " + std::string(name) + " out of range", __FILE__, __LINE__);
        return static_cast<int>(value);
    };
    const auto flag = [&](std::string_view name, bool fallback) {
        const auto* attribute = UIBuilderUtils::GetAttribute(name, node, style);
        return attribute == nullptr
                   ? fallback
                   : xml_tools::GetBoolAttributeWithConstants(attribute, UIBuilderUtils::NodeName(node),
                                                              shared.numericConstants);
    };
    // Text constants go in before the expression is worked out.
    const auto expression = [&](std::string_view name, double fallback) {
        if (UIBuilderUtils::GetAttribute(name, node, style) == nullptr)
            return fallback;
        return ExpressionEvaluator::evaluate(text(name, {}), shared.numericConstants);
    };
    // On for any value above zero. A missing attribute counts as 0, and a NaN fails the
    // comparison, so both mean off.
    const auto positive = [&](std::string_view name) { return expression(name, 0.0) > 0.0; };
    // A missing colour becomes kColourNotSet, which later code compares against to pick a
    // fallback.
    const auto colour = [&](std::string_view name) {
        return AColour::GetOptionalColourAttribute(std::string(name), node, style, juce::Colour(kColourNotSet),
                                                   context)
            .getARGB();
    };

    SmartFilledAttributes a;
    // The one attribute required in every case: the sizes of items, rows and the view are worked
    // out from it.
    if (UIBuilderUtils::GetAttribute("item-h", node, style) == nullptr)
        throw CException("Attribute (item-h) required not defined", __FILE__, __LINE__);
    a.mItemHeight = integer("item-h", 0);
    a.mElemByRow = integer("elem-by-row", 0);
    a.mMaxRows = integer("max-rows", 0);
    a.mPadding = integer("padding", 0);
    a.mBottomPadding = flag("bottom-padding", false);
    a.mItemActiveColour = colour("item-active-color");
    a.mTextHoverColour = colour("text-color-hover");
    a.mTextActiveColour = colour("text-color-active");
    a.mBorderActiveColour = colour("border-color-active");
    a.mItemHoverColour = colour("item-hover-color");
    a.mItemBackgroundColour = colour("item-bg-color");
    a.mItemDisableColour = colour("item-disable-color");
    a.mTitleTextColour = colour("title-text-color");
    a.mTitleTextSelectedColour = colour("title-text-selected-color");
    a.mTextColour = colour("text-color");
    a.mFontSize = static_cast<float>(
        std::clamp(UIBuilderUtils::GetAttributeDouble("fontsize", node, style, 12.0, shared.numericConstants), 1.0,
                   200.0));
    a.mDefaultSelected = text("default-selected", {});
    // Text other than "show" or "hide" leaves the mode at the struct's own initial value.
    const std::string notMatching = text("not-matching", "obscure");
    if (notMatching == "show")
        a.mNotMatching = NotMatchingMode::kShow;
    else if (notMatching == "hide")
        a.mNotMatching = NotMatchingMode::kHide;
    if (const auto* count = UIBuilderUtils::GetAttribute("nb-char-before-ellipsize", node, style))
        a.mNbCharBeforeEllipsize = LeadingCount(UIBuilderUtils::AttributeText(count), "nb-char-before-ellipsize");
    a.mLastElement = positive("last-element");
    a.mLastElementName = text("last-element-name", {});
    a.mDynamicWidth = flag("dynamic-width", false);
    a.mTitleBounds = ParseFourBounds(text("title-bounds", {}));
    a.mElementBounds = ParseFourBounds(text("element-bounds", {}));
    a.mDisplayTitleOutOfElement = flag("display-title-out-of-element", false);
    a.mElementResize = flag("element-resize", false);
    a.mIsTitleButton = flag("is-title-button", false);
    const double ratio = expression("title-fontsize-ratio", 1.0);
    // Checked as a double against the largest float, since the cast below is undefined beyond it.
    if (!std::isfinite(ratio) || std::fabs(ratio) > static_cast<double>(std::numeric_limits<float>::max()))
        throw CException("Attribute title-fontsize-ratio out of range", __FILE__, __LINE__);
    a.mTitleFontSizeRatio = static_cast<float>(ratio);
    if (const auto* justification = UIBuilderUtils::GetAttribute("title-justification", node, style))
        a.mTitleJustification =
            juce::Justification(GetJustificationFromAttribute(UIBuilderUtils::AttributeText(justification), "title-justification"));
    const auto* corners = UIBuilderUtils::GetAttribute("rounded-corners", node, style);
    const auto* cornerSize = UIBuilderUtils::GetAttribute("rounded-corners-size", node, style);
    if (corners != nullptr)
        a.mItemCornerSides = GetSidesFromAttribute(UIBuilderUtils::AttributeText(corners), "rounded-corners");
    // A corner size counts only when at least one side is named as rounded; alone it is ignored.
    const bool rounded = cornerSize != nullptr && a.mItemCornerSides != ADrawable::kNoSide;
    if (rounded)
    {
        const double size = UIBuilderUtils::EvaluateAttribute(cornerSize, shared.numericConstants);
        // A size that isn't finite means square corners, other values are held within 0 to 1000.
        a.mItemCornerSize = std::isfinite(size) ? static_cast<float>(std::clamp(size, 0.0, 1000.0)) : 0.f;
    }
    if (const auto* justification = UIBuilderUtils::GetAttribute("text-justify", node, style))
        a.mItemJustification = GetJustificationFromAttribute(UIBuilderUtils::AttributeText(justification), "text-justify");
    // Titles and resized elements are placed by these four values: without them there is nothing to place.
    if (a.mDisplayTitleOutOfElement && a.mTitleBounds.size() != 4)
        throw CException("Attribute title-bounds needs four values with display-title-out-of-element", __FILE__,
                         __LINE__);
    if (a.mElementResize && a.mElementBounds.size() != 4)
        throw CException("Attribute element-bounds needs four values with element-resize", __FILE__, __LINE__);
    a.mImagePath = text("image-path", {});
    a.mImageType = text("image-type", "png");
    a.mSeparator = positive("separator");
    a.mSeparatorColour = colour("separator-color");
    a.mCross = positive("cross");
    a.mHighlightAlpha = static_cast<float>(UIBuilderUtils::GetAttributeDouble(
        "highlight-alpha", node, style, 0.6, shared.numericConstants, std::numeric_limits<float>::max()));
    a.mHoverPanel = flag("hover-panel", false);
    a.mCloseOnClick = flag("close-on-click", true);
    a.mAdaptToChildrenWidth = flag("adapt-to-children-width", false);
    a.mMultipleSelectionUsingCommand = flag("multiple-selection-using-command", true);
    a.mShowCounts = flag("show-counts", false);
    a.mItemImageOn = text("item-bg-img-on", {});
    a.mItemImageOff = text("item-bg-img-off", {});
    a.mItemImageOnHover = text("item-bg-img-on-hover", {});
    a.mItemImageOffHover = text("item-bg-img-off-hover", {});
    a.mItemImageDisable = text("item-bg-img-disable", {});
    a.mIcon = Button::GetIconAttribute(node, shared);
    return a;
}

// The attributes are read before the constructor runs, so a bad one throws without a half-built
// view. The caller owns the result.
DeclarativeUI::SmartComponent* SimpleFilledComponent::Create(xml_tools::Node* node, const std::string& name,
                                                             SShared& shared)
{
    return new SimpleFilledComponent(name, ReadAttributes(node, shared));
}

// The two active text colours are copied out of the attributes because SetTextColorActive changes
// them at run time, while mAttributes keeps what the description said.
SimpleFilledComponent::SimpleFilledComponent(const std::string& name, const SmartFilledAttributes& attributes)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mAttributes(attributes), mTextActiveColour(attributes.mTextActiveColour),
      mTitleTextSelectedColour(attributes.mTitleTextSelectedColour)
{
    // A row limit switches paging on. An mFirstIndex of -1 means no paging, and the other methods
    // test for that value.
    if (mAttributes.mMaxRows != 0)
    {
        mFirstIndex = 0;
        mShowAll = false;
    }
    // Pictures are found once for all items; a named picture that is nowhere fails the view.
    const auto load = [&](const std::string& path) {
        // No path is not an error: the image stays invalid and the state has no picture.
        if (path.empty())
            return juce::Image();
        juce::Image image = QuarvinImageManager::GetInstance()->LoadImageFromFile(path);
        if (!image.isValid())
            throw CException("Can't find image " + path + " for the items of " + name, __FILE__, __LINE__);
        return image;
    };
    mItemImages.mOn = load(mAttributes.mItemImageOn);
    mItemImages.mOff = load(mAttributes.mItemImageOff);
    mItemImages.mDisable = load(mAttributes.mItemImageDisable);
    // Without a hover picture the normal one of the same state is used, so mOn and mOff have to be
    // loaded first.
    mItemImages.mHoverOn = mAttributes.mItemImageOnHover.empty() ? mItemImages.mOn : load(mAttributes.mItemImageOnHover);
    mItemImages.mHoverOff =
        mAttributes.mItemImageOffHover.empty() ? mItemImages.mOff : load(mAttributes.mItemImageOffHover);
    // A first height for the time before any layout, still without the scale.
    setSize(getWidth(), mAttributes.mItemHeight);
}

// The view takes itself off its buttons while they are still alive. Titles are made on demand, so
// entries of mTitles may be null.
SimpleFilledComponent::~SimpleFilledComponent()
{
    for (auto& item : mItems)
        item->RemoveListener(this);
    for (auto& title : mTitles)
        if (title)
            title->RemoveListener(this);
}

// Checks against the pool and not the shown count, so a hidden item can be reached as well.
EditableButton& SimpleFilledComponent::GetItem(size_t index) const
{
    if (index >= mItems.size())
        throw std::out_of_range(kIndexError);
    return *mItems[index];
}

juce::Font SimpleFilledComponent::ItemFont() const
{
    // A font size of 12 at scale 1.5 gives 18; the limits keep the height above zero for tiny
    // scales.
    const float height = std::clamp(mAttributes.mFontSize * mScale, 0.1f, 10000.f);
    // A face the view names ("font") is the items' face; otherwise the browser's own.
    const juce::Font own = GetCurrentFont();
    // The default sans serif name is taken as a sign that the view named no face of its own.
    if (own.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return own.withHeight(height);
    return BrowserFont(height);
}

// Falls back to an opaque light colour when the view sets none.
juce::Colour SimpleFilledComponent::TextColour() const
{
    return juce::Colour(mAttributes.mTextColour != kColourNotSet ? mAttributes.mTextColour : 0xFFE8ECF4u);
}

// ---- names

std::vector<std::string> SimpleFilledComponent::GetSelectedNames() const
{
    // The set sorts the names and drops duplicates. IsNameSelected depends on the order for its
    // binary search.
    std::set<std::string> names;
    for (size_t i = 0; i < mItems.size() && i < mShownCount; ++i)
    {
        const std::string name = mItems[i]->GetFullText();
        // The add element and the last element are controls and not names, so they never count as
        // chosen, even when switched on.
        if (!mItems[i]->GetToggleState() || name == GetAddElementName() ||
            (!mAttributes.mLastElementName.empty() && name == mAttributes.mLastElementName))
            continue;
        names.insert(name);
    }
    return {names.begin(), names.end()};
}

// Runs over the whole pool, including the names kept by hidden items.
std::vector<std::string> SimpleFilledComponent::GetNames() const
{
    std::vector<std::string> names;
    names.reserve(mItems.size());
    for (const auto& item : mItems)
        names.push_back(item->GetFullText());
    return names;
}

// Every name matches here, so with this version no item is hidden or disabled for its name.
bool SimpleFilledComponent::IsNameMatching(const std::string&) const
{
    return true;
}

// Builds the sorted list anew for each question, from the toggle states the items have at that
// moment.
bool SimpleFilledComponent::IsNameSelected(const std::string& name) const
{
    const auto names = GetSelectedNames();
    return std::binary_search(names.begin(), names.end(), name);
}

// An item also counts as disabled when any component around it is. A name without an item is not
// disabled.
bool SimpleFilledComponent::IsItemDisabled(const std::string& name) const
{
    const EditableButton* item = FindItem(name);
    if (item == nullptr)
        return false;
    for (const juce::Component* c = item; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return true;
    return false;
}

// With duplicate names the first item wins, as it does in IndexOfName.
EditableButton* SimpleFilledComponent::FindItem(const std::string& name) const
{
    for (const auto& item : mItems)
        if (item->GetFullText() == name)
            return item.get();
    return nullptr;
}

int SimpleFilledComponent::IndexOfName(const std::string& name) const
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i]->GetFullText() == name)
            return static_cast<int>(i);
    return -1;
}

// Rebuilds the list after a name was typed. The name itself is not inserted: the shown texts are
// read back, and a last text other than the add element is taken as the new entry. A, B and a
// typed C become A, B, C plus a fresh add element; A, B and a second B become A, B and the add
// element.
void SimpleFilledComponent::AddName(const std::string& name)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < mShownCount && i < mItems.size(); ++i)
        names.push_back(mItems[i]->GetFullText());
    if (names.empty())
        names.push_back(GetAddElementName());
    else if (names.back() != GetAddElementName())
    {
        // A single name has no earlier entry it could repeat.
        if (names.size() == 1)
            names.push_back(GetAddElementName());
        else if (std::find(names.begin(), names.end() - 1, name) != names.end() - 1)
            names.back() = GetAddElementName();
        else
            names.push_back(GetAddElementName());
    }
    // Fill puts the last element back itself.
    if (mAttributes.mLastElement && !names.empty() && names.back() == mAttributes.mLastElementName)
        names.pop_back();
    // Starts over with recording off and without pending changes.
    Fill(names, false, true);
}

// ---- filling

void SimpleFilledComponent::Fill(const std::vector<std::string>& names, bool recordChanges, bool clearChanges)
{
    // A copy, because the last element may be appended to it.
    std::vector<std::string> list = names;
    if (mAttributes.mLastElement)
        list.push_back(mAttributes.mLastElementName);
    // Comes first so that GetItem is valid for each index below.
    SetItemCount(list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        EditableButton& item = GetItem(i);
        const bool isAdd = list[i] == GetAddElementName();
        item.PrepareEditorForName(isAdd);
        // A reused item may still be in the middle of an edit while it now receives a plain name;
        // the edit is dropped before the text is set.
        if (!isAdd && item.IsEditing())
            item.CancelEdit();
        item.SetEditable(isAdd);
        item.SetText(list[i]);
        item.SetTextX(0);
        UpdateItem(i);
    }
    // The colour depends on whether anything is chosen, so it is sent after the items have their
    // new states.
    NotifyListenersColor();
    UpdateLayout();
    mRecordChanges = recordChanges;
    if (clearChanges)
        mPendingChanges.clear();
    NotifyComponentChanged();
    // A zoomable view directly around this one re-fits to the new content.
    DeclarativeUI::SmartComponent* owner = nullptr;
    // Stops at the nearest SmartComponent around this view. If that one isn't zoomable nothing is
    // re-fitted, even when a zoomable view sits further out.
    for (auto* parent = getParentComponent(); parent != nullptr && owner == nullptr;
         parent = parent->getParentComponent())
        owner = dynamic_cast<DeclarativeUI::SmartComponent*>(parent);
    if (auto* zoomable = dynamic_cast<Controls::ZoomableComponent*>(owner); zoomable != nullptr && zoomable->isShowing())
        zoomable->AdaptToChildren();
}

// Sends the chosen names that are visible, as a sorted, comma-separated list. The signal is looked
// up by name and is not one that RegisterSignalImpl below creates, so without it the method
// returns early.
void SimpleFilledComponent::NotifyComponentChanged()
{
    DeclarativeUI::SSignalSlotEntry entry;
    if (!GetSignal("ComponentChanged", entry))
        return;
    auto* changed = boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value);
    if (changed == nullptr)
        return;
    // The chosen names that are on screen.
    std::set<std::string> visible;
    // The item's own visible flag is read, so names filtered out or on another page are left out.
    for (size_t i = 0; i < mShownCount && i < mItems.size(); ++i)
        if (mItems[i]->isVisible())
            visible.insert(mItems[i]->GetFullText());
    std::vector<std::string> shown;
    for (const std::string& name : GetSelectedNames())
        if (visible.count(name) != 0)
            shown.push_back(name);
    std::sort(shown.begin(), shown.end());
    (*changed)(JoinNames(shown));
}

// An empty entry brings back the add element's text and leaves the list as it was.
void SimpleFilledComponent::OnItemCommitted(EditableButton& item, const std::string& typed)
{
    if (typed.empty())
    {
        item.SetText(GetAddElementName());
        return;
    }
    AddName(typed);
}

// Brings a new item to the same state as those already in the pool: font, input rule, look,
// pictures, icon and decorations. A setting that is later pushed to existing items has to be
// applied here too, or items made afterwards would lack it.
EditableButton& SimpleFilledComponent::CreateItem(size_t index)
{
    auto item = std::make_unique<EditableButton>(getName().toStdString() + " filters button " + std::to_string(index),
                                                 false);
    item->setSize(static_cast<int>(static_cast<float>(mAttributes.mItemHeight) * mScale),
                  static_cast<int>(static_cast<float>(mAttributes.mItemHeight) * mScale));
    item->SetFont(ItemFont());
    item->SetInputRestriction(mItemInputMaxLength, mItemInputCharacters);
    item->SetEllipsisCount(mAttributes.mNbCharBeforeEllipsize);
    StyleItem(*item);
    item->SetStateImages(mItemImages);
    ApplyIcon(*item);
    // Each item gets its own copy; the originals stay with the view for items made later.
    for (const auto& decoration : mItemDecorations)
        item->AddDecoration(CopyDrawable(decoration.get()));
    item->AddListener(this);
    item->mOnCommitted = [this](EditableButton& button, const std::string& typed) { OnItemCommitted(button, typed); };
    item->mOnEditStarted = [this](EditableButton& button) { OnItemEditStarted(button); };
    item->mOnCancelled = [this](EditableButton& button) {
        // A cancelled edit that leaves no text turns the item back into the add element.
        if (button.GetFullText().empty())
            button.SetText(GetAddElementName());
    };
    mItems.push_back(std::move(item));
    return *mItems.back();
}

// Stored as well as applied, because CreateItem reads the stored values for items that don't exist
// yet.
void SimpleFilledComponent::SetItemInputRestriction(int maxLength, const std::string& characters)
{
    mItemInputMaxLength = maxLength;
    mItemInputCharacters = characters;
    for (auto& item : mItems)
        item->SetInputRestriction(maxLength, characters);
}

// Chooses the icon's font size and runs again at each layout, since that size can depend on the
// item's width.
void SimpleFilledComponent::ApplyIcon(EditableButton& item)
{
    if (mAttributes.mIcon.text.empty())
        return;
    const auto& icon = mAttributes.mIcon;
    // Fixed once, from the first item that has a width, and then used for all: a size of 20 on an
    // item 40 wide is a share of 0.5, so at a width of 60 the icon becomes 30 high.
    if (icon.fontSizeGiven > 0.f && !mIconWidthShare && item.getWidth() > 0)
        mIconWidthShare = icon.fontSizeGiven / static_cast<float>(item.getWidth());
    juce::Font font = AFont::GetInstance()->GetFont(icon.fontName);
    // Without a given size the icon is as high as the item's text font.
    const float height =
        mIconWidthShare ? *mIconWidthShare * static_cast<float>(item.getWidth()) : item.GetFont().getHeight();
    font.setHeight(std::clamp(height, 0.1f, 10000.f));
    item.SetIcon(mAttributes.mIcon, font, mScale);
}

// The drawable is copied to the present items first and moved into the store last, since the move
// leaves it empty.
void SimpleFilledComponent::AddItemDecoration(std::unique_ptr<IDrawable> drawable)
{
    if (!drawable)
        return;
    for (auto& item : mItems)
        item->AddDecoration(CopyDrawable(drawable.get()));
    mItemDecorations.push_back(std::move(drawable));
}

void SimpleFilledComponent::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Drawables declared inside the view are meant for the items: they are taken from the view and
    // handed to each item below.
    std::vector<std::unique_ptr<IDrawable>> drawables = TakeDrawables();
    // Old decorations are removed first, so a second call replaces them and doesn't add to them.
    mItemDecorations.clear();
    for (auto& item : mItems)
        item->ClearDecorations();
    const int perRow = mAttributes.mElemByRow;
    // Example at scale 1: a view 320 wide with 3 items per row and a padding of 10 gives (320 -
    // 20) / 3 = 100. Without a row count the width is 0 and the drawables are passed on unchanged.
    const int itemWidth =
        perRow >= 1 ? static_cast<int>((static_cast<float>(getWidth()) -
                                        static_cast<float>((perRow - 1) * mAttributes.mPadding) * GetGlobalScale()) /
                                       static_cast<float>(perRow))
                    : 0;
    const int itemHeight = mAttributes.mItemHeight;
    for (auto& drawable : drawables)
    {
        // A grid item keeps the drawable's pixel place and size, now within the item.
        if (itemWidth > 0 && itemHeight > 0 && getWidth() > 0 && getHeight() > 0)
        {
            if (auto* line = dynamic_cast<DrawableLine*>(drawable.get()))
            {
                // The points are read before SetSize and set again after it, because the new size
                // is what they are then measured against.
                const int x1 = static_cast<int>(line->GetX1()), x2 = static_cast<int>(line->GetX2());
                const int y1 = static_cast<int>(line->GetY1()), y2 = static_cast<int>(line->GetY2());
                line->SetSize(itemWidth, itemHeight);
                line->SetRelPoints(x1, x2, y1, y2);
            }
            else if (auto* shape = dynamic_cast<ADrawable*>(drawable.get()))
            {
                const auto area = shape->GetArea();
                // Kept aside and put back after the resize, like the area.
                const float points = shape->GetFontSize();
                shape->SetSize(itemWidth, itemHeight);
                // An area without width or height is not set again.
                if (area.getWidth() > 0 && area.getHeight() > 0)
                    shape->SetRelBounds(area.getX(), area.getY(), area.getWidth(), area.getHeight());
                shape->SetFontSize(points);
            }
        }
        AddItemDecoration(std::move(drawable));
    }
}

// Reads the view's own attribute if one with a getter is registered, otherwise uses 64 / 255,
// about a quarter opaque.
float SimpleFilledComponent::GetItemAlphaThreshold() const
{
    constexpr float kDefault = 64.f / 255.f;
    const auto& entries = GetAttributesMap().GetEntries();
    const auto entry = entries.find(std::string_view("alpha-hit-test-threshold"));
    if (entry == entries.end() || !entry->second.getter)
        return kDefault;
    // Read wide: a skin's expression can make it infinite, which a float read refuses by throwing.
    const double threshold = entry->second.getter(*this).ToDouble();
    return std::isfinite(threshold) ? static_cast<float>(threshold) : kDefault;
}

// Same colour with the alpha replaced: a highlight of 0.6 gives 153, or 0x99, so 0xFF3366CC
// becomes 0x993366CC. An unset colour stays unset and isn't turned into a faint white.
uint32_t SimpleFilledComponent::HoverBorderOf(uint32_t border) const
{
    if (border == kColourNotSet)
        return kColourNotSet;
    // "highlight-alpha" may be any number: out of 0..1 it is clamped.
    const float alpha = std::isfinite(mAttributes.mHighlightAlpha) ? mAttributes.mHighlightAlpha : 0.f;
    const auto byte = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.f, 1.f) * 255.f));
    return (border & 0x00FFFFFFu) | (byte << 24);
}

// Builds the complete look from the attributes and the view's border settings. It runs when an
// item is made and for title buttons; later changes patch the look that is already there.
void SimpleFilledComponent::StyleItem(EditableButton& item) const
{
    EditableButtonLook look;
    look.mText = TextColour().getARGB();
    // Unset stays unset (transparent white), as "SetTextColorActive" leaves it.
    look.mTextOn = mTextActiveColour;
    look.mTextHover = mAttributes.mTextHoverColour;
    look.mTextDisabled = GetTextDisableColour().getARGB();
    look.mBackground = mAttributes.mItemBackgroundColour;
    // A chosen item without an active colour keeps its normal background.
    look.mBackgroundOn = mAttributes.mItemActiveColour != kColourNotSet ? mAttributes.mItemActiveColour
                                                                          : mAttributes.mItemBackgroundColour;
    look.mBackgroundHover = mAttributes.mItemHoverColour;
    look.mBackgroundHoverOn = mAttributes.mItemHoverColour;
    look.mBackgroundDisabled = mAttributes.mItemDisableColour;
    // Without an own active border colour the border follows the active text colour.
    // SetTextColorActive repeats this rule and has to agree with it.
    const uint32_t border =
        mAttributes.mBorderActiveColour != kColourNotSet ? mAttributes.mBorderActiveColour : mTextActiveColour;
    look.mBorderOn = border;
    look.mBorderHover = HoverBorderOf(border);
    look.mCornerSize = mAttributes.mItemCornerSize * mScale;
    look.mCornerSides = mAttributes.mItemCornerSides;
    look.mJustification = juce::Justification(mAttributes.mItemJustification);
    item.SetLook(look);
    // Items draw borders only when the view has one of some thickness.
    item.mBorder = mBorder && GetBorderThickness() > 0.f;
    item.mBorderColour = mBorderColour;
    item.mBorderOffset = mBorderOffset * mScale;
    item.mOutlineColour = item.mBorder ? mOutlineColour : juce::Colour(0x00FFFFFFu);
    item.SetBorderThickness(item.mBorder ? GetBorderThickness() : 0.f);
    // Items show their labels as the view does.
    item.mTextDisplay = mTextDisplay;
}

void SimpleFilledComponent::SetItemCount(size_t count)
{
    // The pool's size before growing. New items are visible from the start, so the loop below only
    // has to show the older ones again.
    const size_t before = mItems.size();
    for (size_t i = before; i < count; ++i)
    {
        EditableButton& item = CreateItem(i);
        addAndMakeVisible(item);
    }
    if (mAttributes.mSeparator && mAttributes.mElemByRow > 0)
    {
        // Seven names in rows of three need two lines. Six give two as well, but LayoutSeparators
        // hides the one that has no row below it.
        const size_t rowsNeeded = count / static_cast<size_t>(mAttributes.mElemByRow);
        while (mSeparators.size() < rowsNeeded)
        {
            auto separator = std::make_unique<RowSeparator>(juce::Colour(mAttributes.mSeparatorColour));
            separator->setName(getName() + " separator " + juce::String(static_cast<int>(mSeparators.size())));
            separator->setSize(getWidth(), std::max(1, static_cast<int>(2.f * mScale)));
            // Added hidden; LayoutSeparators shows it once it has a place.
            addChildComponent(separator.get());
            mSeparators.push_back(std::move(separator));
        }
    }
    if (mShownCount < count)
    {
        for (size_t i = mShownCount; i < before && i < count; ++i)
            mItems[i]->setVisible(true);
    }
    else
    {
        // A hidden item keeps its old name: off, it is never taken for a choice.
        for (size_t i = count; i < std::min(mItems.size(), mShownCount); ++i)
        {
            mItems[i]->setVisible(false);
            mItems[i]->SetToggleState(false);
        }
    }
    // Set after both loops, because they compare against the old count.
    mShownCount = count;
    // The count includes the last element when there is one, so such a view doesn't report itself
    // as empty.
    if (mIsEmpty)
        (*mIsEmpty)(count == 0 ? 1 : 0);
    // Needs the new count, which decides how far the page may go.
    AnnouncePaging();
}

// Derives an item's toggle, enabled and visible state from its name and the not-matching mode,
// then its colours, picture and title. The item's text has to be set before this is called.
void SimpleFilledComponent::UpdateItem(size_t index)
{
    EditableButton& item = GetItem(index);
    mUpdatingItem = true;
    const std::string name = item.GetFullText();
    const bool selected = IsNameSelected(name);
    // The add element takes names; only a view that hides what does not match asks about it.
    const bool matching =
        IsNameMatching(name) || (name == GetAddElementName() && mAttributes.mNotMatching != NotMatchingMode::kHide);
    auto look = item.GetLook();
    switch (mAttributes.mNotMatching)
    {
    // Everything stays visible and usable; matching plays no part.
    case NotMatchingMode::kShow:
        item.setVisible(index < mShownCount);
        item.SetToggleState(selected);
        item.setEnabled(true);
        break;
    case NotMatchingMode::kObscure:
        // The toggle state is set before the visibility, which reads it when only chosen names are
        // shown.
        item.SetToggleState(selected);
        // A chosen item stays enabled even when it doesn't match, so that it can be switched off
        // again.
        item.setEnabled(selected || matching);
        item.setVisible(index < mShownCount && !(mShowSelectedOnly && !item.GetToggleState()));
        break;
    case NotMatchingMode::kHide:
        // A name that doesn't match loses its choice together with its place.
        item.SetToggleState(selected && matching);
        item.setEnabled(true);
        item.setVisible(index < mShownCount && matching && !(mShowSelectedOnly && !item.GetToggleState()));
        break;
    }
    if (mWanted.size() < mItems.size())
        mWanted.resize(mItems.size(), true);
    // Remembers what the item itself asks for. Paging later changes the visible flag, and
    // LayoutItems would otherwise take an item of another page for a filtered one.
    mWanted[index] = item.isVisible();
    look.mBackground = GetItemBgColour(index, false).getARGB();
    look.mBackgroundOn = GetItemBgColour(index, true).getARGB();
    item.SetLook(look);
    // A resized element shows its name's picture (or the folder's default) as its background.
    if (mAttributes.mElementResize)
    {
        const std::string path = GetItemImagePath(name, false, true);
        if (path.empty())
        {
            // Clears a picture left over from the name this item had before.
            if (!item.GetBackgroundImagePath().empty())
                item.SetBackgroundImage({}, {});
        }
        else if (path != item.GetBackgroundImagePath())
            item.SetBackgroundImage(QuarvinImageManager::GetInstance()->LoadImageFromFile(path), path);
    }
    // Comes after the switch because the title copies the item's enabled and visible state.
    if (mAttributes.mDisplayTitleOutOfElement)
        UpdateTitle(index, selected, matching);
    SetUpItem(item, name, selected, matching);
    item.repaint();
    mUpdatingItem = false;
}

// Only the obscure mode marks a chosen item with the active colour here; the other modes get the
// plain background.
juce::Colour SimpleFilledComponent::GetItemBgColour(size_t, bool selected) const
{
    if (selected && mAttributes.mNotMatching == NotMatchingMode::kObscure &&
        mAttributes.mItemActiveColour != kColourNotSet)
        return juce::Colour(mAttributes.mItemActiveColour);
    return juce::Colour(mAttributes.mItemBackgroundColour);
}

// Finds the picture file for a name. With the folder "img/" and type "png", "Pad" leads to
// "img/Pad.png" and its hover version to "img/hover/Pad.png". Folder and name are joined as they
// are, so the image path has to end with a separator. Names without a result are not cached and
// are looked up again next time.
std::string SimpleFilledComponent::GetItemImagePath(const std::string& name, bool hover, bool useDefault)
{
    // The hover file has its own cache key beside the normal one.
    const std::string key = hover ? name + "_hover" : name;
    if (const auto it = mImageCache.find(key); it != mImageCache.end())
        return it->second;
    if (mAttributes.mImagePath.empty())
        return {};
    const std::string folder = mAttributes.mImagePath + (hover ? "hover/" : "");
    std::string found;
    auto* images = QuarvinImageManager::GetInstance();
    if (!images->FindImageFile(folder + name + "." + mAttributes.mImageType, found, false, false))
        found.clear();
    if (found.empty() && useDefault &&
        !images->FindImageFile(folder + "default." + mAttributes.mImageType, found, false, false))
        found.clear();
    if (!found.empty())
        mImageCache[key] = found;
    return found;
}

void SimpleFilledComponent::HighlightItem(int index, float)
{
    // An index outside the pool changes nothing, not even the present highlight.
    if (index < 0 || static_cast<size_t>(index) >= mItems.size())
        return;
    // Browsing from hardware hovers like the mouse would, so listeners (the description panel) follow it.
    const auto hoverEvent = [](juce::Component& on, juce::Point<float> at) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 0.f, 0.f,
                                0.f, 0.f, 0.f, &on, &on, now, at, now, 0, false);
    };
    // The old item leaves first: its exit must not cancel what the new item's enter started.
    if (mHasHighlight && mHighlightedIndex != index && mHighlightedIndex >= 0 &&
        static_cast<size_t>(mHighlightedIndex) < mItems.size())
    {
        EditableButton& previous = *mItems[static_cast<size_t>(mHighlightedIndex)];
        previous.SetForcedHover(false);
        // Outside its bounds, or the button takes the exit for one onto its own icons.
        previous.mouseExit(hoverEvent(previous, {-1.f, -1.f}));
        previous.repaint();
    }
    EditableButton& item = *mItems[static_cast<size_t>(index)];
    item.SetForcedHover(true);
    item.mouseEnter(hoverEvent(item, {}));
    item.repaint();
    // Remembered for the next call, which has to know which item to send the exit to.
    mHighlightedIndex = index;
    mHasHighlight = true;
}

// Does nothing without a zoomable view around this one; that view is looked up in
// InitAfterAllGUILoaded.
void SimpleFilledComponent::ScrollToItem(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= mItems.size())
        return;
    if (mZoomable == nullptr)
        return;
    juce::Viewport& viewport = mZoomable->GetViewport();
    const auto& item = *mItems[static_cast<size_t>(index)];
    const auto position = viewport.getViewPosition();
    // The item's top is given relative to the visible part, with its height as the active border,
    // so an item near or beyond an edge is pulled in. The high speed limit lets one call cover the
    // distance.
    viewport.autoScroll(-position.x, item.getY() - position.y, item.getHeight(), 10000);
}

// ---- selection

void SimpleFilledComponent::SetSelectedNames(const std::vector<std::string>& names, bool notify)
{
    // A set, because each item of the pool looks its name up in it.
    const std::set<std::string> wanted(names.begin(), names.end());
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        auto& item = mItems[i];
        // Hidden items keep old names and stay off.
        item->SetToggleState(i < mShownCount && wanted.count(item->GetFullText()) != 0);
        if (notify && mSelectedNames)
            (*mSelectedNames)(JoinNames(GetSelectedNames()));
    }
}

// Reports a change and records it if asked to; the toggle states are left alone, since a clicked
// item already has its new one. The notify flag governs the AddOrRemoveNames signal only,
// SelectedNames is sent either way.
void SimpleFilledComponent::AddOrRemoveName(bool add, const std::string& name, bool, bool notify)
{
    // An empty text or the add element is not a name and causes no record or signal.
    if (name.empty() || name == GetAddElementName())
        return;
    if (mRecordChanges)
    {
        // One record per name with the last direction: adding and then removing "Pad" leaves a
        // single entry marked as removed.
        auto it = std::find_if(mPendingChanges.begin(), mPendingChanges.end(),
                               [&](const PendingChange& change) { return change.mName == name; });
        if (it != mPendingChanges.end())
            it->mAdded = add;
        else
            mPendingChanges.push_back({name, add});
    }
    if (mAddOrRemoveNames && notify)
        (*mAddOrRemoveNames)(name, add ? 1 : 0);
    if (mSelectedNames)
        (*mSelectedNames)(JoinNames(GetSelectedNames()));
}

// Goes name by name, so each one is recorded and signalled on its own.
void SimpleFilledComponent::AddNames(const std::vector<std::string>& names, bool multiple, bool notify)
{
    for (const std::string& name : names)
        AddOrRemoveName(true, name, multiple, notify);
}

// Switches all items off without a signal, then updates the shown ones, whose enabled and visible
// states may depend on being chosen.
void SimpleFilledComponent::ClearSelection()
{
    SetSelectedNames({}, false);
    for (size_t i = 0; i < mShownCount && i < mItems.size(); ++i)
        UpdateItem(i);
}

// Sends the title colour for the current choice as hex text with alpha. With nothing chosen it is
// the title colour or else the text colour; with a choice it is the selected title colour or else
// the active text colour.
void SimpleFilledComponent::NotifyListenersColor()
{
    juce::Colour colour;
    if (GetSelectedNames().empty())
        colour = juce::Colour(mAttributes.mTitleTextColour != kColourNotSet ? mAttributes.mTitleTextColour
                                                                             : mAttributes.mTextColour);
    else
        colour = juce::Colour(mTitleTextSelectedColour != kColourNotSet ? mTitleTextSelectedColour
                                                                         : mTextActiveColour);
    if (mUpdateListenersColor)
        (*mUpdateListenersColor)(colour.toDisplayString(true).toStdString());
}

// Takes hex digits in the order alpha, red, green, blue, such as "FF00FF00". Text that is no
// number clears the colour and doesn't fail.
void SimpleFilledComponent::SetTextColorActive(const std::string& text)
{
    uint32_t colour = kColourNotSet;
    try
    {
        size_t used = 0;
        // An unsigned long may have 64 bits, so the value is cut to its low 32.
        const unsigned long value = std::stoul(text, &used, 16);
        colour = static_cast<uint32_t>(value & 0xFFFFFFFFul);
    }
    catch (const std::exception&)
    {
        colour = kColourNotSet;
    }
    mTextActiveColour = colour;
    mTitleTextSelectedColour = colour;
    // The looks are patched in place, which keeps the backgrounds that UpdateItem chose for each
    // item.
    for (auto& item : mItems)
    {
        auto look = item->GetLook();
        look.mTextOn = colour;
        // A border colour given by the view wins, so only borders that follow the text colour
        // change.
        if (mAttributes.mBorderActiveColour == kColourNotSet)
        {
            look.mBorderOn = colour;
            look.mBorderHover = HoverBorderOf(colour);
        }
        item->SetLook(look);
    }
    NotifyListenersColor();
    repaint();
}

// True when the view allows it and the command key is down at the moment of the call; JUCE takes
// that to be Ctrl outside macOS.
bool SimpleFilledComponent::MultipleFromModifiers() const
{
    if (!mModifierSelection)
        return false;
    return mAttributes.mMultipleSelectionUsingCommand &&
           juce::ModifierKeys::getCurrentModifiers().isCommandDown();
}

void SimpleFilledComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    Guarded("SimpleFilledComponent click", [&] {
        // The last element is recognised by its place at the end of the shown items. It has a
        // signal of its own and is not reported as a name.
        if (mAttributes.mLastElement && mShownCount > 0 && component == mItems[mShownCount - 1].get())
        {
            if (mLastAdditionalElementClicked)
                (*mLastAdditionalElementClicked)();
            return;
        }
        // Items and separate titles alike report the name and their new state.
        auto* item = dynamic_cast<EditableButton*>(component);
        if (item == nullptr)
            return;
        AddOrRemoveName(item->GetToggleState(), item->GetFullText(), MultipleFromModifiers(), true);
        if (mElementClicked)
            (*mElementClicked)();
    });
}

// Listeners of the view see this as a double click on the view itself, not on the item that was
// hit.
void SimpleFilledComponent::onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent& event)
{
    Guarded("SimpleFilledComponent double click", [&] {
        for (auto* listener : GetListeners())
            listener->onSmartComponentDoubleClicked(this, event);
    });
}

// ---- paging

void SimpleFilledComponent::PagingStep(bool forward)
{
    if (mFirstIndex != -1 && !mShowAll)
    {
        // A step is one less than a row, so one name stays in sight. With 10 names in rows of 4
        // the start goes 0, 3, 6 and stops there, since 6 is the last start that fills a row;
        // backwards it goes 6, 3, 0.
        const int perRow = std::max(1, mAttributes.mElemByRow);
        const int shown = static_cast<int>(mShownCount);
        if (forward)
            mFirstIndex = std::min(mFirstIndex + perRow - 1, std::max(0, shown - perRow));
        else
            mFirstIndex = std::max(0, mFirstIndex - perRow + 1);
    }
    // Sent even when the step moved nothing, so the buttons' states are right after each call.
    AnnouncePaging();
    LayoutItems();
}

// Corrects the page start for the current number of names and tells the two buttons whether they
// can still do something.
void SimpleFilledComponent::AnnouncePaging()
{
    if (mFirstIndex == -1 || mShowAll)
        return;
    // With fewer names than a row, or after a shorter list, the page still starts on a name.
    const int last = std::max(0, static_cast<int>(mShownCount) - std::max(1, mAttributes.mElemByRow));
    // With rows of 4, a start of 6 is pulled back to 1 when the list shrinks to 5 names. With 2
    // names the range is 0 to 0 and both buttons are disabled.
    mFirstIndex = std::clamp(mFirstIndex, 0, last);
    if (mDisablePrevious)
        (*mDisablePrevious)(mFirstIndex == 0 ? 1 : 0);
    if (mDisableNext)
        (*mDisableNext)(mFirstIndex >= last ? 1 : 0);
}

void SimpleFilledComponent::ScrollPrevious()
{
    PagingStep(false);
}

void SimpleFilledComponent::ScrollNext()
{
    PagingStep(true);
}

// Only the value 1 shows everything, any other goes back to the page. Without a row limit, or when
// nothing would change, there is no new layout.
void SimpleFilledComponent::ShowAll(int value)
{
    if (mAttributes.mMaxRows == 0 || (value == 1) == mShowAll)
        return;
    mShowAll = value == 1;
    LayoutItems();
}

// ---- layout

void SimpleFilledComponent::LayoutItems()
{
    // The setSize near the end can lead back here through the view's own layout; the flag ends
    // that loop.
    if (mLayoutInProgress)
        return;
    mLayoutInProgress = true;
    const float itemHeight = static_cast<float>(mAttributes.mItemHeight);
    int width = getWidth();
    // Without a row count, or when the view adapts to its content, items flow with individual
    // widths. Otherwise they go into a grid.
    if (mAttributes.mAdaptToChildrenWidth || mAttributes.mElemByRow < 1)
    {
        FlowSettings settings;
        settings.mPadding = static_cast<float>(mAttributes.mPadding);
        settings.mItemHeight = itemHeight;
        settings.mScale = mScale;
        settings.mAdaptToChildrenWidth = mAttributes.mAdaptToChildrenWidth;
        // -1 marks an item that takes no room; those skipped below keep it.
        std::vector<int> widths(mItems.size(), -1);
        for (size_t i = 0; i < mItems.size(); ++i)
        {
            EditableButton& item = *mItems[i];
            // Past the shown names an item keeps an old name: it stays hidden.
            if (item.GetText().empty() || i >= mShownCount)
            {
                item.setVisible(false);
                continue;
            }
            const bool wasHidden = !item.isVisible();
            // In hide mode a hidden item was filtered out and stays so. In the other modes a
            // hidden item is shown again.
            if (wasHidden && mAttributes.mNotMatching != NotMatchingMode::kHide)
                item.setVisible(true);
            if (!item.isVisible())
                continue;
            const juce::String label = juce::String::fromUTF8(item.GetText().c_str());
            // A label 50 wide with a corner size of 10 at scale 1 needs 50 + 10 + 10 = 70.
            int needed = static_cast<int>(std::ceil(item.GetFont().getStringWidthFloat(label))) + 10 +
                         static_cast<int>(mAttributes.mItemCornerSize * mScale);
            if (!item.GetBadge().empty())
                needed += static_cast<int>(std::ceil(item.GetFont().getStringWidthFloat(
                              juce::String::fromUTF8(item.GetBadge().c_str())))) +
                          8;
            // An icon beside the label widens the item by the icon and its margins.
            // A placed icon widens only with a width of its own.
            if (!item.GetIconText().empty() && !item.GetIcon().vertical &&
                (item.GetIcon().automaticLayout || item.GetIcon().w > 0.f))
                needed += static_cast<int>(std::ceil(item.GetIconFont().getStringWidthFloat(
                              juce::String::fromUTF8(item.GetIconText().c_str())))) +
                          18;
            // The add element doesn't get narrower than it is; UpdateLayout has set it back to a
            // square before.
            if (item.GetFullText() == GetAddElementName())
                needed = std::max(needed, item.getWidth());
            // The cross's room comes on top of the smallest width.
            needed = std::max(needed, 2 * static_cast<int>(itemHeight * mScale));
            if (mAttributes.mCross)
            {
                // The last element can't be removed by the user, so it carries no cross and needs
                // no room for one.
                const bool lastElement = mAttributes.mLastElement && i + 1 == mShownCount;
                if (lastElement)
                    item.RemoveSideButton();
                else
                    needed += static_cast<int>(mScale * 30.f);
            }
            widths[i] = needed;
        }
        const FlowResult flow = PlaceFlow(settings, width, widths);
        for (size_t i = 0; i < mItems.size(); ++i)
            if (flow.mBounds[i])
            {
                mItems[i]->setBounds(flow.mBounds[i]->mX, flow.mBounds[i]->mY, flow.mBounds[i]->mWidth,
                                     flow.mBounds[i]->mHeight);
                // A crossed item's label keeps clear of its cross.
                if (mAttributes.mCross && !(mAttributes.mLastElement && i + 1 == mShownCount))
                    mItems[i]->SetTextX(static_cast<int>(mScale * -24.f));
                LayoutItem(i);
            }
        if (mAttributes.mAdaptToChildrenWidth)
        {
            mRowCount = 1;
            // The result of the flow has two meanings: the width used when the view adapts to its
            // content, otherwise the number of rows.
            width = flow.mResult;
        }
        else
            mRowCount = flow.mResult;
    }
    else
    {
        GridSettings settings;
        settings.mElemByRow = mAttributes.mElemByRow;
        settings.mPadding = static_cast<float>(mAttributes.mPadding);
        settings.mItemHeight = itemHeight;
        settings.mScale = mScale;
        settings.mMaxRows = mAttributes.mMaxRows;
        settings.mFirstIndex = mFirstIndex;
        settings.mShowAll = mShowAll;
        std::vector<bool> hidden(mShownCount, false);
        std::vector<int> needed;
        // New entries count as wanted until UpdateItem has judged them.
        mWanted.resize(mItems.size(), true);
        for (size_t i = 0; i < mShownCount && i < mItems.size(); ++i)
        {
            // The page hides items itself: only the item's own state counts here.
            hidden[i] = mFirstIndex != -1 ? !mWanted[i] : !mItems[i]->isVisible();
            // Widths are measured only for dynamic columns; otherwise the list stays empty and the
            // window end below is 0.
            if (mAttributes.mDynamicWidth)
            {
                const juce::String label = juce::String::fromUTF8(mItems[i]->GetFullText().c_str());
                needed.push_back(static_cast<int>(std::ceil(mItems[i]->GetFont().getStringWidthFloat(label))) +
                                 static_cast<int>(mAttributes.mItemCornerSize * mScale) + 10);
            }
        }
        // The last index of the page window, shown or not.
        size_t windowEnd = needed.size();
        // With a page start of 3, four items per row and one row, the window ends at 7, so its
        // last item is index 6.
        if (mFirstIndex != -1 && !mShowAll && mAttributes.mMaxRows >= 1)
            windowEnd = std::min(windowEnd, static_cast<size_t>(std::max(0, mFirstIndex)) +
                                                static_cast<size_t>(std::max(1, mAttributes.mElemByRow)) *
                                                    static_cast<size_t>(mAttributes.mMaxRows));
        // The last item of the window gets the reserved width only while it is switched on.
        if (mAttributes.mDynamicWidth && mLastElementWidth != 0 && windowEnd > 0 &&
            mItems[windowEnd - 1]->GetToggleState())
            needed[windowEnd - 1] = mLastElementWidth;
        const GridResult grid = PlaceGrid(settings, width, static_cast<int>(mShownCount), hidden, needed);
        for (size_t i = 0; i < grid.mBounds.size(); ++i)
            if (grid.mBounds[i])
            {
                mItems[i]->setBounds(grid.mBounds[i]->mX, grid.mBounds[i]->mY, grid.mBounds[i]->mWidth,
                                     grid.mBounds[i]->mHeight);
                LayoutItem(i);
            }
        // A page shows every item of its window.
        if (mFirstIndex != -1)
            for (size_t i = 0; i < grid.mInWindow.size(); ++i)
                mItems[i]->setVisible(grid.mInWindow[i]);
        mRowCount = grid.mRowCount;
    }
    // An adapting view is exactly one item high; the others get their height from the number of
    // rows.
    const int height = mAttributes.mAdaptToChildrenWidth
                           ? std::max(0, static_cast<int>(itemHeight * mScale))
                           : GridViewHeight(mRowCount, itemHeight, static_cast<float>(mAttributes.mPadding),
                                            mAttributes.mBottomPadding, mScale);
    // The items sit from y 0; the view only grows to hold them.
    setSize(std::max(0, width), height);
    // The parent keeps the new size, so its next layout does not undo it.
    UpdateScaledPosition();
    // Lines and titles follow the items, so they come after the items' final places and visible
    // flags.
    LayoutSeparators();
    SyncTitleVisibility();
    // Cleared before the signal, so that a receiver can ask for another layout.
    mLayoutInProgress = false;
    if (mReorganized)
        (*mReorganized)();
}

// Null for an index without a title, which is normal before the first UpdateTitle or when titles
// are not used.
EditableButton* SimpleFilledComponent::GetItemTitle(size_t index) const
{
    return index < mTitles.size() ? mTitles[index].get() : nullptr;
}

void SimpleFilledComponent::UpdateTitle(size_t index, bool selected, bool matching)
{
    // Grows with the pool so that title and item share an index; new entries count as matching
    // until set.
    if (mTitles.size() < mItems.size())
    {
        mTitles.resize(mItems.size());
        mTitleMatching.resize(mItems.size(), true);
    }
    EditableButton& item = *mItems[index];
    const std::string name = item.GetFullText();
    auto& title = mTitles[index];
    // Made on the first update and then reused, with text and name set anew each time.
    if (!title)
    {
        title = std::make_unique<EditableButton>(getName().toStdString() + " title " + name, false);
        title->SetFont(item.GetFont().withHeight(item.GetFont().getHeight() * mAttributes.mTitleFontSizeRatio));
        // A long name wraps inside the title's bounds.
        title->SetMultiline(true);
        // A plain title lets clicks fall through. A title button reports to the same click handler
        // as the items.
        if (mAttributes.mIsTitleButton)
            title->AddListener(this);
        else
            title->setInterceptsMouseClicks(false, false);
        addChildComponent(*title);
    }
    title->setName(juce::String::fromUTF8((getName().toStdString() + " title " + name).c_str()));
    EditableButtonLook look;
    look.mBackground = DeclarativeUI::kColourNotSet;
    look.mBackgroundOn = DeclarativeUI::kColourNotSet;
    // A title button is styled like the items; a plain title is only text.
    if (mAttributes.mIsTitleButton)
    {
        // The item style is applied first and its look read back, so that the lines below override
        // just the parts in which a title differs.
        StyleItem(*title);
        look = title->GetLook();
    }
    look.mText = TextColour().getARGB();
    // An unset active colour would make a chosen title invisible, so the normal text colour steps
    // in.
    look.mTextOn = mTextActiveColour != kColourNotSet ? mTextActiveColour : look.mText;
    look.mBorderOn = mAttributes.mIsTitleButton ? mAttributes.mBorderActiveColour : kColourNotSet;
    // A title button's hover border is always a faint 0x99 of its selected one.
    look.mBorderHover = look.mBorderOn == kColourNotSet ? kColourNotSet : (look.mBorderOn & 0x00FFFFFFu) | 0x99000000u;
    look.mTextDisabled = GetTextDisableColour().getARGB();
    look.mJustification = mAttributes.mTitleJustification;
    title->SetLook(look);
    // A title button carries its own border, in the view's thickness at the current scale.
    title->mBorder = mAttributes.mIsTitleButton;
    title->SetText(name);
    title->SetToggleState(selected);
    title->setEnabled(item.isEnabled());
    // Kept because paging changes the item's visible flag later, and SyncTitleVisibility then
    // needs both facts.
    mTitleMatching[index] = matching;
    title->setVisible(matching && item.isVisible());
    PlaceTitle(index);
}

// Finishes an item after the layout has placed it: icon size, inner bounds, border and title.
void SimpleFilledComponent::LayoutItem(size_t index)
{
    if (index >= mItems.size())
        return;
    EditableButton& item = *mItems[index];
    const auto scaled = [this](int value) { return static_cast<int>(static_cast<float>(value) * mScale); };
    // The icon's size follows the item's new width.
    ApplyIcon(item);
    // From the place the layout gave the item.
    if (mAttributes.mElementResize && mAttributes.mElementBounds.size() == 4)
    {
        const auto& eb = mAttributes.mElementBounds;
        // Offsets are added to the place from the layout, while the size is replaced: bounds
        // 5,10,40,40 at scale 2 move an item from 100,0 to 110,20 with a size of 80 by 80. A
        // second call without a new layout in between would shift it again.
        item.setBounds(item.getX() + scaled(eb[0]), item.getY() + scaled(eb[1]), scaled(eb[2]), scaled(eb[3]));
        // The element shows a picture: its own label moves out past its right edge.
        item.SetTextX(item.getX() + item.getWidth() + 30);
        // A fully rounded element with a heavier border.
        EditableButtonLook look = item.GetLook();
        look.mCornerSize = 200.f;
        look.mCornerSides = ADrawable::kAllSides;
        item.SetLook(look);
        item.mBorderOffset = mBorderOffset * mScale;
        item.SetBorderThickness(item.mBorder ? 2.f * mScale * GetBorderThickness() : 0.f);
    }
    else
        item.SetBorderThickness(item.mBorder ? GetBorderThickness() : 0.f);
    // Last, because the title is placed from the item's position, which by now includes the
    // element's offset.
    PlaceTitle(index);
}

// Places the title relative to its item. It does nothing without a title or without four bounds,
// so callers need not check.
void SimpleFilledComponent::PlaceTitle(size_t index)
{
    const EditableButton& item = *mItems[index];
    const auto scaled = [this](int value) { return static_cast<int>(static_cast<float>(value) * mScale); };
    EditableButton* title = GetItemTitle(index);
    if (title == nullptr || mAttributes.mTitleBounds.size() != 4)
        return;
    const auto& tb = mAttributes.mTitleBounds;
    // A title button is as wide as its text plus 20, whatever the third value says; a plain title
    // uses that value and wraps.
    const int width = mAttributes.mIsTitleButton
                          ? static_cast<int>(std::ceil(title->GetFont().getStringWidthFloat(
                                juce::String::fromUTF8(title->GetFullText().c_str())))) +
                                20
                          : scaled(tb[2]);
    title->setBounds(item.getX() + scaled(tb[0]), item.getY() + scaled(tb[1]), width, scaled(tb[3]));
    // Kept in the title's own units, so set once it has its size.
    if (title->mBorder)
        title->SetBorderThickness(GetBorderThickness() * mScale);
}

// A title follows its item off the page, but comes back only if its name also matches.
void SimpleFilledComponent::SyncTitleVisibility()
{
    for (size_t i = 0; i < mTitles.size() && i < mItems.size(); ++i)
        if (mTitles[i])
            mTitles[i]->setVisible(mItems[i]->isVisible() && mTitleMatching[i]);
}

void SimpleFilledComponent::LayoutSeparators()
{
    if (!mAttributes.mSeparator || mAttributes.mElemByRow < 1)
        return;
    // At least one pixel, or the line would vanish at small scales.
    const int thickness = std::max(1, static_cast<int>(mScale * 2.f));
    // A resized element starts below its cell by its own offset; the line stays above the element.
    const int offset = mAttributes.mElementResize && mAttributes.mElementBounds.size() == 4
                           ? static_cast<int>(static_cast<float>(mAttributes.mElementBounds[1]) * mScale)
                           : 0;
    // Rows are counted over visible items only, since hidden ones may lie between them.
    std::vector<EditableButton*> visible;
    for (auto& item : mItems)
        if (item->isVisible())
            visible.push_back(item.get());
    for (size_t k = 1; k <= mSeparators.size(); ++k)
    {
        auto& separator = *mSeparators[k - 1];
        // The first line belongs above the visible item with index 3 when a row holds three. If no
        // such item exists, no row follows and the line is hidden, so none is drawn after the last
        // row.
        const size_t at = k * static_cast<size_t>(mAttributes.mElemByRow);
        if (at < visible.size())
        {
            separator.setBounds(0, visible[at]->getY() - (thickness + offset), getWidth(), thickness);
            separator.setVisible(true);
        }
        else
            separator.setVisible(false);
    }
}

void SimpleFilledComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    // Before the interface is complete the sizes aren't final, and during LayoutItems the call
    // comes from its own setSize.
    if (!mLayoutEnabled || mLayoutInProgress)
        return;
    const float scale = GetGlobalScale();
    // Fonts, icons and corner sizes depend on the scale alone and are renewed only when it
    // changes.
    if (scale != mScale)
    {
        mScale = scale;
        const juce::Font font = ItemFont();
        for (size_t i = 0; i < mItems.size(); ++i)
        {
            EditableButton& item = *mItems[i];
            item.SetFont(font);
            ApplyIcon(item);
            EditableButtonLook look = item.GetLook();
            look.mCornerSize = mAttributes.mItemCornerSize * mScale;
            item.SetLook(look);
            if (i < mTitles.size() && mTitles[i])
                mTitles[i]->SetFont(font.withHeight(font.getHeight() * mAttributes.mTitleFontSizeRatio));
        }
    }
    // Each item goes back to a square before the layout. Widths that use the present one as a
    // minimum would otherwise never shrink again.
    const int side = static_cast<int>(static_cast<float>(mAttributes.mItemHeight) * mScale);
    for (auto& item : mItems)
        item->setSize(side, side);
    LayoutItems();
}

void SimpleFilledComponent::resized()
{
    SmartComponent::resized();
}

// Runs once the whole interface exists, because it needs the popup from the root and the zoomable
// view around this one. It then allows UpdateLayout to place items.
void SimpleFilledComponent::InitAfterAllGUILoaded(SmartComponent* root)
{
    if (root != nullptr)
    {
        // The views ask their questions in the interface's one popup.
        mMessagePopup = dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true));
        if (mMessagePopup == nullptr)
            throw std::runtime_error("Mandatory component MessagePopup not found");
    }
    // From a start of 0 a step back moves nothing; the call is made to announce the button states
    // and to lay the items out a first time.
    PagingStep(false);
    mLayoutEnabled = true;
    mZoomable = findParentComponentOfClass<Controls::ZoomableComponent>();
}

// ---- signals and slots

bool SimpleFilledComponent::RegisterSignalImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    // Creates a signal on its first request and reuses it afterwards, so earlier connections stay
    // valid. The member keeps ownership, the registry gets a plain pointer.
    const auto make = [&](auto& slot, ESignalSlotType type) {
        using Signal = typename std::decay_t<decltype(slot)>::element_type;
        if (!slot)
            slot = std::make_unique<Signal>();
        RegisterSignal(name, type, slot.get());
        return true;
    };
    if (name == "UpdateListenersColor")
        return make(mUpdateListenersColor, e_void_string);
    if (name == "IsEmpty")
        return make(mIsEmpty, e_void_int);
    if (name == "Reorganized")
        return make(mReorganized, e_void_void);
    if (name == "ElementClicked")
        return make(mElementClicked, e_void_void);
    if (name == "LastAdditionalElementClicked")
        return make(mLastAdditionalElementClicked, e_void_void);
    if (name == "AddOrRemoveNames")
        return make(mAddOrRemoveNames, e_void_string_int);
    if (name == "SelectedNames")
        return make(mSelectedNames, e_void_string);
    if (name == "DisablePrevious")
        return make(mDisablePrevious, e_void_int);
    if (name == "DisableNext")
        return make(mDisableNext, e_void_int);
    // Names not known here are left to the base class, whose answer is passed on.
    return SmartComponent::RegisterSignalImpl(name);
}

bool SimpleFilledComponent::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    // Wraps a slot's body so that it runs inside Guarded with its name. The text is kept as a
    // pointer, so it has to be a literal.
    const auto guarded = [](const char* what, auto body) {
        return [what, body](const auto&... args) { Guarded(what, [&] { body(args...); }); };
    };
    if (name == "FillWithNames")
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string, guarded("FillWithNames", [this](const std::string& text) {
                                            const auto parts = SplitNames(text);
                                            // The items must carry the new names before these can
                                            // be switched on, so filling comes first; afterwards
                                            // all the given names are chosen.
                                            Fill(parts, false, true);
                                            SetSelectedNames(parts, false);
                                        }));
        return true;
    }
    if (name == "SelectedNames")
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string, guarded("SelectedNames", [this](const std::string& text) {
                                            // The same name also exists as a signal. Without
                                            // notification the slot doesn't answer with that
                                            // signal, so two connected views don't call each other
                                            // in circles.
                                            SetSelectedNames(SplitNames(text), false);
                                        }));
        return true;
    }
    if (name == "ClearSelection")
    {
        RegisterSlot<void()>(name, e_void_void, guarded("ClearSelection", [this] { ClearSelection(); }));
        return true;
    }
    if (name == "SetTextColorActive")
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string,
                                        guarded("SetTextColorActive",
                                                [this](const std::string& text) { SetTextColorActive(text); }));
        return true;
    }
    if (name == "ScrollPrevious")
    {
        RegisterSlot<void()>(name, e_void_void, guarded("ScrollPrevious", [this] { ScrollPrevious(); }));
        return true;
    }
    if (name == "ScrollNext")
    {
        RegisterSlot<void()>(name, e_void_void, guarded("ScrollNext", [this] { ScrollNext(); }));
        return true;
    }
    if (name == "ShowAll")
    {
        RegisterSlot<void(int)>(name, e_void_int, guarded("ShowAll", [this](int value) { ShowAll(value); }));
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Quarvin::JuceQuarvinLib::Browser
