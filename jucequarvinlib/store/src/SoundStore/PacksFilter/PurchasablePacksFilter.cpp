/*
 * Shows purchasable packs as a grid of tiles, each with texts, prices, an icon and its own small
 * controls. The controls are copies of hidden template children: UpdateAfterChildrenLoading finds
 * the templates, and laying out a tile for the first time makes its copies. Filling a tile reads
 * the pack from the store's database and pushes its state into drawables and controls; later store
 * changes reach a tile by pack name. The controls vector runs parallel to the item vector, so one
 * index addresses both. Clicks on a tile's buttons go to the store, clicks on the tile itself to
 * the bound list's selection.
 */
#include "SoundStore/PacksFilter/PurchasablePacksFilter.h"

#include "Browser/BrowserModelAccess.h"
#include "Browser/FilterItemLayout.h"
#include "Drawables/DrawableImage.h"
#include "SoundStore/Model/PackTileModel.h"
#include "Store/PurchasablePacksController.h"
#include "Store/SoundStoreController.h"

#include "CException.h"
#include "CLog.h"
#include "SoundStore/StoreLook.h"
#include "UIControls/Bars/StatusBars.h"
#include "UISpecial/Indicators/Spinner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <type_traits>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

using Browser::EditableButton;
using Look::Guarded;

namespace
{

// Takes UTF-8. The error_code overload reports a failed lookup instead of throwing, and such a
// path counts as missing, as an empty one does.
bool PathExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::exists(std::filesystem::u8path(path), error) && !error;
}

// Null when the tile has no decoration of that name or it is of another class; callers then skip
// that part of the tile.
template <typename T>
T* TileDrawable(const EditableButton& tile, const char* name)
{
    return dynamic_cast<T*>(tile.GetDecoration(name));
}

// Converting a double outside the int range is undefined behaviour, so the value is limited first:
// 3e9 becomes 2147483647.
int ClampToInt(double value)
{
    return static_cast<int>(std::clamp(value, double(std::numeric_limits<int32_t>::min()),
                                       double(std::numeric_limits<int32_t>::max())));
}

} // namespace

// The index and kind let one click handler serve the buttons of all tiles: the index finds the
// tile, the kind tells the action button from the download button.
PurchasablePacksFilter::IndexedButton::IndexedButton(const std::string& name, bool toggle, int64_t tileIndex,
                                                     int32_t buttonKind)
    : Button(name, toggle), index(tileIndex), kind(buttonKind)
{
    SetIgnoreAlphaInHitTest(true);
}

Browser::SmartFilledAttributes PurchasablePacksFilter::DefaultAttributes()
{
    Browser::SmartFilledAttributes attributes;
    attributes.mElemByRow = 2;
    attributes.mItemHeight = 72;
    attributes.mPadding = 8;
    attributes.mNotMatching = Browser::NotMatchingMode::kShow;
    return attributes;
}

PurchasablePacksFilter* PurchasablePacksFilter::Create(xml_tools::Node* node, const std::string& name,
                                                       SShared& shared)
{
    Browser::SmartFilledAttributes attributes = ReadAttributes(node, shared);
    // The cast gives null both for a missing model and for a model of another class, so the check
    // below covers the two cases.
    auto* store = dynamic_cast<SoundStoreController*>(Browser::FindBrowserModel(Browser::FindPresetManager(shared)));
    // The builder leaves the view out and shows why.
    if (store == nullptr)
        throw CException("Can't use PurchasablePacksFilter if there's no SoundStoreController !", __FILE__, __LINE__);
    return new PurchasablePacksFilter(name, store, attributes);
}

PurchasablePacksFilter::PurchasablePacksFilter(const std::string& name, SoundStoreController* store,
                                               const Browser::SmartFilledAttributes& attributes)
    : SmartFilledComponent(name, attributes), mStore(store), mPriceColour(TextColour())
{
    // Called from a constructor, this runs this class's version even if a further class overrides
    // it.
    RegisterSlotImpl("FilterBanks");
}

PurchasablePacksFilter::~PurchasablePacksFilter()
{
    // Unbinds while this class's members still exist; the base destructor runs after they are
    // gone.
    Detach();
}

void PurchasablePacksFilter::UpdateAfterChildrenLoading()
{
    // The base hands the view's drawables to every tile.
    SmartFilledComponent::UpdateAfterChildrenLoading();
    // The plain text colour stands in when the view has no first price drawable; otherwise the
    // loop replaces it with that drawable's own colour.
    mPriceColour = TextColour();
    for (const auto& drawable : mItemDecorations)
    {
        const auto* shape = dynamic_cast<const ADrawable*>(drawable.get());
        if (shape == nullptr)
            continue;
        if (shape->GetTitle() == kPrice1Drawable)
            mPriceColour = shape->mTextColour;
        else if (shape->GetTitle() == kBaselineDrawable)
            mBaselineColour = shape->mTextColour;
    }
    const std::string name = getName().toStdString();
    const auto keep = [&](auto*& slot, const char* suffix) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
        // The child's name is the view's name plus the suffix. The slot's own type picks the class
        // to cast to, so a child of the wrong class counts as missing and tiles get no control of
        // that kind.
        slot = dynamic_cast<T*>(FindChild(name + suffix, true));
        if (slot == nullptr)
            return;
        // A pattern only: never shown, never placed by the layout.
        slot->setVisible(false);
        slot->SetScaleMode(DeclarativeUI::kScaleFixed);
    };
    keep(mActionTemplate, kActionTemplate);
    keep(mBusyTemplate, kBusyTemplate);
    keep(mDownloadTemplate, kDownloadTemplate);
    keep(mDownloadedTemplate, kDownloadedTemplate);
    keep(mProgressTemplate, kStatusBarTemplate);
    // Laid out from now on: before, the view kept the size its children are placed in.
    EnableLayout();
}

void PurchasablePacksFilter::CopyTemplateLook(const DeclarativeUI::SmartComponent& source,
                                              DeclarativeUI::SmartComponent& clone, float scale)
{
    // Colours, justification, hover colour and the other drawable settings
    // come with the attributes; the lengths are the unscaled tile's.
    DeclarativeUI::CopyAttributes(clone, source);
    clone.SetText(source.GetText());
    // The attributes already carry the unscaled lengths, so a scale of 1 needs no more work, and a
    // zero, negative or non-finite scale leaves them as they are.
    if (scale == 1.0f || !std::isfinite(scale) || scale <= 0.0f)
        return;
    // The font and lengths are taken from the source, not the clone, so the scale is applied once:
    // at 1.5 a height of 14 becomes 21 and a border of 2 becomes 3.
    const juce::Font font = source.GetCurrentFont();
    clone.SetFont(font.withHeight(font.getHeight() * scale));
    clone.SetBorderThickness(source.GetBorderThickness() * scale);
    clone.SetRoundedCornersSize(source.GetRoundedCornersSize() * scale);
    if (source.GetBorderDashLength() > 0.0f)
        clone.SetBorderDashLength(source.GetBorderDashLength() * scale);
}

void PurchasablePacksFilter::CopyButtonTemplateLook(const Button& source, Button& clone, float scale)
{
    // The icon first: it sets an icon button's own colours, which the
    // template's attributes then override.
    if (source.GetIcon().isIcon)
        clone.SetButtonAttribute(source.GetIcon());
    CopyTemplateLook(source, clone, scale);
}

// Null for an index out of range, including the -1 FindTile gives for an unknown pack. The pointer
// is good only until UpdateTileLayout grows the vector, so it is fetched anew for each use.
const PurchasablePacksFilter::TileControls* PurchasablePacksFilter::GetTileControls(int tile) const
{
    return tile >= 0 && tile < static_cast<int>(mTileControls.size()) ? &mTileControls[size_t(tile)] : nullptr;
}

void PurchasablePacksFilter::LayoutItem(size_t index)
{
    // The base comes first because it sizes the tile, and the strike line divides by the tile's
    // width.
    SmartFilledComponent::LayoutItem(index);
    if (index < mItems.size())
        PlaceStrikeLine(*mItems[index]);
    UpdateTileLayout(static_cast<int>(index));
}

// Makes the tile's own controls from the templates that were found, then shows the state of the
// pack the tile holds. Later calls for the same tile return early, so repeated layouts do not add
// second copies.
void PurchasablePacksFilter::UpdateTileLayout(int index)
{
    if (index < 0 || index >= static_cast<int>(mItems.size()))
        return;
    EditableButton& tile = *mItems[size_t(index)];
    if (mTileControls.size() < mItems.size())
        mTileControls.resize(mItems.size());
    // Taken after the resize, which may move the vector's elements and would leave an earlier
    // reference dangling.
    TileControls& controls = mTileControls[size_t(index)];
    // Made once; a tile that has one has them all.
    if (controls.mAction != nullptr || controls.mBusy != nullptr || controls.mDownload != nullptr ||
        controls.mDownloaded != nullptr || controls.mProgress != nullptr)
        return;
    const float scale = GetGlobalScale();
    const std::string tileName = tile.getName().toStdString();
    const auto place = [&](juce::Component& clone, const juce::Component& source) {
        // Left and top round down, right and bottom round up, so a scaled control is never cut
        // short. A template at x 5 with width 11 under scale 1.5 spans 7.5 to 24, which gives left
        // 7 and width 17.
        const auto bounds = source.getBounds().toDouble() * double(scale);
        const int left = ClampToInt(std::floor(bounds.getX()));
        const int top = ClampToInt(std::floor(bounds.getY()));
        clone.setBounds(left, top, ClampToInt(std::ceil(bounds.getRight())) - left,
                        ClampToInt(std::ceil(bounds.getBottom())) - top);
    };
    // The clone is raised above the tile's other children without taking keyboard focus.
    // UpdateAfterChildrenLoading is called by hand because the clone is created here in code, and
    // it comes last, once size, look and parent are set.
    const auto adopt = [&](auto* clone, bool shown) {
        clone->setVisible(shown);
        tile.AddRelativeChild(clone);
        clone->toFront(false);
        clone->UpdateAfterChildrenLoading();
        return clone;
    };
    if (mActionTemplate != nullptr)
    {
        auto* button = new IndexedButton(tileName + " action", false, index, kActionKind);
        // Sized first: lengths the look holds are fractions of the size.
        place(*button, *mActionTemplate);
        CopyButtonTemplateLook(*mActionTemplate, *button, scale);
        // Set again after the look was copied, so the button keeps this setting whatever the
        // template's attributes brought along.
        button->SetIgnoreAlphaInHitTest(true);
        controls.mAction = adopt(button, true);
        button->AddListener(this);
    }
    if (mBusyTemplate != nullptr)
    {
        // Turning as fast as the template: its step per tick gives its period.
        const double step = mBusyTemplate->GetAngleStep();
        // A larger step means a shorter period: a step of 0.1 gives 40 * pi / 100, about 1.26. A
        // step of zero or less would divide by zero or turn negative, so it falls back to 1.
        const double period = step > 0.0 ? 40.0 * juce::MathConstants<double>::pi / (1000.0 * step) : 1.0;
        auto* spinner = new Special::Spinner(tileName + " busy", static_cast<float>(period));
        place(*spinner, *mBusyTemplate);
        CopyTemplateLook(*mBusyTemplate, *spinner, scale);
        controls.mBusy = adopt(spinner, false);
    }
    if (mDownloadTemplate != nullptr)
    {
        // A toggle button, unlike the action button: its toggled state marks a running download.
        auto* button = new IndexedButton(tileName + " download", true, index, kDownloadKind);
        place(*button, *mDownloadTemplate);
        CopyButtonTemplateLook(*mDownloadTemplate, *button, scale);
        button->SetIgnoreAlphaInHitTest(true);
        controls.mDownload = adopt(button, true);
        button->AddListener(this);
    }
    if (mDownloadedTemplate != nullptr)
    {
        auto* mark = new DeclarativeUI::SmartComponent(tileName + " downloaded");
        place(*mark, *mDownloadedTemplate);
        CopyTemplateLook(*mDownloadedTemplate, *mark, scale);
        controls.mDownloaded = adopt(mark, true);
        mark->AddListener(this);
    }
    if (mProgressTemplate != nullptr)
    {
        auto* ring = new CircularStatusBar(tileName + " progress");
        place(*ring, *mProgressTemplate);
        CopyTemplateLook(*mProgressTemplate, *ring, scale);
        // The shared copy sees both rings only as SmartComponents, so the ring's own members are
        // carried over here.
        ring->mRadius = mProgressTemplate->mRadius;
        ring->mThickness = mProgressTemplate->mThickness;
        controls.mProgress = adopt(ring, false);
    }
    // A tile made after the last fill shows its pack's state at once.
    const std::string name = tile.GetFullText();
    // Without a store there is no product id to look up; the short overload then hides the
    // download button and the downloaded mark if a list is still bound.
    if (mStore == nullptr)
    {
        UpdateDownloadButtons(index);
        return;
    }
    const int32_t id = mStore->GetProductId(name);
    UpdateDownloadButtons(index, id, mStore->IsPackInstalled(id));
    ShowActionState(index, mStore->GetPackTileState(id), name, false);
}

// Gives an empty pack without a store, so callers can fill a tile without a check of their own.
// The state comes from the store and not from the database record, so it follows what the store
// currently reports.
SoundStorePackInfo PurchasablePacksFilter::ReadPackInfo(const std::string& name) const
{
    if (mStore == nullptr)
        return {};
    SoundStorePackInfo pack =
        ReadPurchasablePackInfo(mStore->GetDatabase(), name, static_cast<uint32_t>(mStore->GetScope().mInstrumentId));
    pack.state = mStore->GetPackTileState(pack.product_id);
    return pack;
}

void PurchasablePacksFilter::SetUpItem(EditableButton& item, const std::string& name, bool selected, bool matching)
{
    // The base goes first, since FillTile then overrides the label colours of the item's look.
    SmartFilledComponent::SetUpItem(item, name, selected, matching);
    FillTile(item, name, selected);
}

// Writes the pack into the tile's drawables, skipping those the view does not have. Tiles are
// reused for other packs, so each part is set anew, also when the new value is empty.
void PurchasablePacksFilter::FillTile(EditableButton& tile, const std::string& name, bool selected)
{
    // The drawables show the pack; the item's own label stays out of sight.
    Browser::EditableButtonLook look = tile.GetLook();
    // Only the colours are made transparent. The text must stay, because FindTile and the click
    // handlers read the pack's name from it.
    look.mText = look.mTextOn = look.mTextHover = 0x00000000u;
    tile.SetLook(look);
    const juce::Colour colour = selected ? GetTextActiveColour() : TextColour();
    const SoundStorePackInfo pack = ReadPackInfo(name);
    if (auto* text = TileDrawable<ADrawable>(tile, kNameDrawable))
    {
        text->SetTextColour(colour);
        text->SetText(pack.name);
    }
    if (auto* text = TileDrawable<ADrawable>(tile, kCountDrawable))
    {
        text->SetTextColour(colour);
        text->SetText(PackCountText(pack.preset_count));
    }
    const bool installed = mStore != nullptr && mStore->IsPackInstalled(pack.product_id);
    ShowPrices(tile, pack, installed);
    if (auto* text = TileDrawable<ADrawable>(tile, kBaselineDrawable))
    {
        text->SetTextColour(selected ? GetTextActiveColour() : mBaselineColour);
        text->SetText(pack.baseline);
    }
    if (auto* icon = TileDrawable<DrawableImage>(tile, kIconDrawable))
    {
        const std::string path = PackIconPath(pack);
        // An unchanged path skips loading the image again. When the file is missing or does not
        // load, the icon is cleared, so that a reused tile does not keep the previous pack's
        // picture.
        if (path != icon->GetImagePath())
        {
            if (!PathExists(path) || !icon->SetImage(path, false))
                icon->SetImage({}, false);
        }
    }
    // The controls are addressed by index, so the tile's place has to be found first. A tile that
    // is not in the vector at this point gets its state from UpdateTileLayout instead.
    const auto found = std::find_if(mItems.begin(), mItems.end(), [&](const auto& item) { return item.get() == &tile; });
    if (found != mItems.end())
    {
        const int index = static_cast<int>(found - mItems.begin());
        UpdateDownloadButtons(index, pack.product_id, installed);
        ShowActionState(index, pack.state, name, false);
    }
    tile.repaint();
}

// Sets both price texts and, for a struck price, the line through the old one. Does nothing unless
// the tile has both price drawables; the strike line is optional.
void PurchasablePacksFilter::ShowPrices(EditableButton& tile, const SoundStorePackInfo& pack, bool installed)
{
    auto* price1 = TileDrawable<ADrawable>(tile, kPrice1Drawable);
    auto* price2 = TileDrawable<ADrawable>(tile, kPrice2Drawable);
    if (price1 == nullptr || price2 == nullptr)
        return;
    auto* strike = TileDrawable<DrawableLine>(tile, kStrikeDrawable);
    price1->SetTextColour(TextColour());
    price2->SetTextColour(TextColour());
    if (strike != nullptr)
        strike->mColour = juce::Colour(0x00FFFFFFu);
    // Colours, line and stored width go back to the plain state before the prices are known. A
    // width left over from an earlier pack would make the next layout place a line for it.
    mStruckWidths.erase(&tile);
    // The third argument tells whether a line can be drawn. The code below uses the strike
    // drawable unchecked once mStruck is set, so MakePackPrices must not set it when that argument
    // is false.
    const PackPrices prices = MakePackPrices(pack, installed, strike != nullptr);
    if (!prices.mStruck)
    {
        price1->SetText(prices.mPrice1);
        price2->SetText(prices.mPrice2);
        return;
    }
    // The old price struck through, the new one pushed right past it.
    price2->SetTextColour(mPriceColour);
    price2->SetText(prices.mPrice2);
    // The second price drawable holds the old price here. Its width, rounded up to whole pixels
    // and measured in its own font, sets both the padding of the new price and the length of the
    // line.
    const int oldWidth = static_cast<int>(
        std::ceil(price2->GetCurrentFont().getStringWidthFloat(juce::String::fromUTF8(prices.mPrice2.c_str()))));
    const int space = static_cast<int>(std::ceil(price1->GetCurrentFont().getStringWidthFloat(" ")));
    price1->SetText(std::string(size_t(StruckPricePadding(oldWidth, space)), ' ') + prices.mPrice1);
    strike->mColour = mPriceColour;
    mStruckWidths[&tile] = oldWidth;
    PlaceStrikeLine(tile);
}

// Runs when the prices change and again after each layout, because a line end given as a fraction
// goes stale when the tile's width changes. Tiles without a stored width have no struck price and
// are left alone, and a width of zero is refused before the division.
void PurchasablePacksFilter::PlaceStrikeLine(EditableButton& tile)
{
    // The line keeps the view's start and height and spans the old price.
    // Its points are fractions of the tile: placed again once the layout sized it.
    const auto width = mStruckWidths.find(&tile);
    auto* strike = TileDrawable<DrawableLine>(tile, kStrikeDrawable);
    if (width == mStruckWidths.end() || strike == nullptr || tile.getWidth() <= 0)
        return;
    for (const auto& drawable : mItemDecorations)
        if (const auto* pattern = dynamic_cast<const DrawableLine*>(drawable.get());
            pattern != nullptr && pattern->GetTitle() == kStrikeDrawable)
        {
            strike->mRelX1 = pattern->mRelX1;
            strike->mRelY1 = pattern->mRelY1;
            strike->mRelY2 = pattern->mRelY2;
        }
    strike->mRelX2 = strike->mRelX1 + static_cast<float>(width->second) / static_cast<float>(tile.getWidth());
}

void PurchasablePacksFilter::UpdateDownloadButtons(int tile)
{
    // An unknown tile or a missing store gives id 0 and not installed. The overload does not act
    // on those values: it returns for a bad tile and hides both controls without a store.
    const bool known = mStore != nullptr && GetTileControls(tile) != nullptr && tile < static_cast<int>(mItems.size());
    const int32_t id = known ? mStore->GetProductId(mItems[size_t(tile)]->GetFullText()) : 0;
    UpdateDownloadButtons(tile, id, known && mStore->IsPackInstalled(id));
}

// Shows either the download button or the downloaded mark, never both. Without a bound list or
// controls nothing changes; with a list but no store both are hidden.
void PurchasablePacksFilter::UpdateDownloadButtons(int tile, int32_t id, bool installed)
{
    const TileControls* controls = GetTileControls(tile);
    PurchasablePacksController* list = GetList();
    if (controls == nullptr || list == nullptr || tile >= static_cast<int>(mItems.size()))
        return;
    IndexedButton* download = controls->mDownload;
    DeclarativeUI::SmartComponent* mark = controls->mDownloaded;
    const auto show = [](juce::Component* component, bool shown) {
        if (component != nullptr)
            component->setVisible(shown);
    };
    if (mStore == nullptr || list->GetStoreController() == nullptr)
    {
        show(download, false);
        show(mark, false);
        return;
    }
    const PackDownloadLook look = MakePackDownloadLook(true, mStore->IsPackDownloading(id), installed);
    if (download != nullptr && look != PackDownloadLook::kInstalled)
    {
        // While the pack downloads the button is toggled on and disabled, so a second click cannot
        // start the install again. For an installed pack it is only hidden and its state is left
        // as it was.
        download->SetToggleState(look == PackDownloadLook::kDownloading);
        download->setEnabled(look == PackDownloadLook::kAvailable);
    }
    show(download, look != PackDownloadLook::kInstalled);
    show(mark, look == PackDownloadLook::kInstalled);
}

// Shows the given state on the action button and puts the busy spinner away. The state comes from
// the caller, not from the pack read below, so a change just announced is what shows. A tile
// without an action button returns at once, with its prices untouched.
void PurchasablePacksFilter::ShowActionState(int tile, int32_t state, const std::string& name, bool refreshPrices)
{
    const TileControls* controls = GetTileControls(tile);
    if (controls == nullptr || controls->mAction == nullptr)
        return;
    if (controls->mBusy != nullptr)
        controls->mBusy->setVisible(false);
    const SoundStorePackInfo pack = ReadPackInfo(name);
    const PackActionLook look = MakePackActionLook(state, IsPackOwned(pack));
    // A tile without a state (not yet checked) shows no action.
    controls->mAction->setVisible(look.mShown);
    if (look.mShown)
    {
        controls->mAction->SetText(look.mText);
        controls->mAction->setEnabled(look.mEnabled);
    }
    // Filling a tile passes false because it has just set the prices; a state change passes true,
    // since owning or installing a pack can alter them.
    if (refreshPrices && tile < static_cast<int>(mItems.size()))
    {
        ShowPrices(*mItems[size_t(tile)], pack, mStore != nullptr && mStore->IsPackInstalled(pack.product_id));
    }
    RepaintTile(tile);
}

void PurchasablePacksFilter::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                     const juce::MouseEvent& event)
{
    SmartFilledComponent::onSmartComponentClicked(component, event);
    // The downloaded mark reports its clicks here too, but it is not an IndexedButton, so only the
    // base handles them.
    if (const auto* button = dynamic_cast<IndexedButton*>(component))
        Guarded("tile button", [&] { OnTileButtonClicked(*button); });
}

void PurchasablePacksFilter::OnTileButtonClicked(const IndexedButton& button)
{
    PurchasablePacksController* list = GetList();
    // The vector can hold more tiles than are shown, so the index is checked against the shown
    // count: a click left over from a tile no longer in use is dropped.
    if (mStore == nullptr || list == nullptr || list->GetStoreController() == nullptr || button.index < 0 ||
        button.index >= static_cast<int64_t>(GetShownCount()))
        return;
    const int tile = static_cast<int>(button.index);
    // The name is read at the time of the click, because the button keeps its index while the tile
    // may since have been filled with another pack.
    const std::string name = mItems[size_t(tile)]->GetFullText();
    const int32_t id = mStore->GetProductId(name);
    // The action button does nothing for an installed pack beyond the refresh below. The download
    // button has no such test here; UpdateDownloadButtons hides it once the pack is installed.
    if (button.kind == kDownloadKind || (button.kind == kActionKind && !mStore->IsPackInstalled(id)))
        mStore->InstallPack(id, name);
    UpdateDownloadButtons(tile);
    RepaintTile(tile);
}

// With a list bound, add, multiple and notify are ignored: the selection becomes exactly this one
// pack. An empty name, or one the list does not hold, leaves the selection as it is.
void PurchasablePacksFilter::AddOrRemoveName(bool add, const std::string& name, bool multiple, bool notify)
{
    PurchasablePacksController* list = GetList();
    if (list == nullptr)
    {
        SmartFilledComponent::AddOrRemoveName(add, name, multiple, notify);
        return;
    }
    // Clicking a pack chooses it, also when it is already chosen: it is heard again.
    if (!name.empty() && list->FindItem(name) != list->GetItems().end())
        list->SelectItems({name});
}

void PurchasablePacksFilter::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                                        const juce::MouseEvent&)
{
    if (auto* tile = dynamic_cast<EditableButton*>(component))
        OnTileMouseEnter(*tile);
}

void PurchasablePacksFilter::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                                       const juce::MouseEvent&)
{
    if (auto* tile = dynamic_cast<EditableButton*>(component))
        OnTileMouseExit(*tile);
}

void PurchasablePacksFilter::OnTileMouseEnter(EditableButton& tile)
{
    ShowPlayMark(tile, true);
}

void PurchasablePacksFilter::OnTileMouseExit(EditableButton& tile)
{
    ShowPlayMark(tile, false);
}

void PurchasablePacksFilter::HidePlayMarks()
{
    for (const auto& item : mItems)
        ShowPlayMark(*item, false);
}

void PurchasablePacksFilter::ShowPlayMark(EditableButton& tile, bool shown)
{
    if (auto* play = TileDrawable<ADrawable>(tile, kPlayDrawable))
    {
        // The mark is hidden by a fully transparent colour and not by removing it, so the drawable
        // stays in place for the next hover.
        play->SetTextColour(shown ? juce::Colours::white : juce::Colour(0x00FFFFFFu));
        tile.repaint();
    }
}

void PurchasablePacksFilter::Attach(PurchasablePacksController& list)
{
    EnableLayout();
    Bind(list, mStore);
}

void PurchasablePacksFilter::Detach()
{
    Unbind();
}

// Null when nothing is bound or the bound controller is of another class, so callers test it
// before use.
PurchasablePacksController* PurchasablePacksFilter::GetList() const
{
    return dynamic_cast<PurchasablePacksController*>(GetController());
}

void PurchasablePacksFilter::OnStoreDestroyed()
{
    // The lists go with the store: they are left while they still stand.
    Detach();
    // Cleared before the refill, so tiles set up during it get an empty pack instead of reaching
    // into the store that is going away.
    mStore = nullptr;
    Fill({}, false, true);
    repaint();
}

int PurchasablePacksFilter::PreferredHeight() const
{
    const int columns = std::max(1, mAttributes.mElemByRow);
    // Rounds up, so a part-filled last row counts: 5 packs in 2 columns make (5 + 1) / 2 = 3 rows.
    // The column count is at least 1, which keeps the division valid.
    const int rows = (static_cast<int>(GetShownCount()) + columns - 1) / columns;
    return Browser::GridViewHeight(rows, static_cast<float>(mAttributes.mItemHeight),
                                   static_cast<float>(mAttributes.mPadding), mAttributes.mBottomPadding, mScale);
}

juce::Rectangle<int> PurchasablePacksFilter::GetTileBounds(int index) const
{
    if (index < 0 || index >= static_cast<int>(GetShownCount()))
        return {};
    return mItems[size_t(index)]->getBounds();
}

bool PurchasablePacksFilter::RegisterSlotImpl(const std::string& name)
{
    if (name != "FilterBanks")
        return SmartFilledComponent::RegisterSlotImpl(name);
    RegisterSlot<void(const std::string&)>("FilterBanks", DeclarativeUI::e_void_string,
                                           [this](const std::string& text) {
                                               Guarded("FilterBanks", [&] { FilterBanks(text); });
                                           });
    return true;
}

void PurchasablePacksFilter::FilterBanks(const std::string& text)
{
    if (PurchasablePacksController* list = GetList())
        list->FillWithNamesContaining(text);
    repaint();
}

// Looks only at shown tiles, since spare ones may still carry the name of an earlier pack. The -1
// for no match can be passed straight on: the methods taking a tile index ignore it.
int PurchasablePacksFilter::FindTile(const std::string& pack) const
{
    for (size_t i = 0; i < GetShownCount() && i < mItems.size(); ++i)
        if (mItems[i]->GetFullText() == pack)
            return static_cast<int>(i);
    return -1;
}

void PurchasablePacksFilter::RepaintTile(int index)
{
    if (index >= 0 && index < static_cast<int>(mItems.size()))
        mItems[size_t(index)]->repaint();
}

void PurchasablePacksFilter::RefreshDownloadButtons(const std::string& pack)
{
    const int tile = FindTile(pack);
    UpdateDownloadButtons(tile);
    RepaintTile(tile);
}

void PurchasablePacksFilter::SetPackActionState(const std::string& pack, int32_t tileState)
{
    // Without an action template no tile has an action button, so the search is spared.
    if (mActionTemplate != nullptr)
        ShowActionState(FindTile(pack), tileState, pack, true);
}

void PurchasablePacksFilter::SetPackProgress(const std::string& pack, float fraction)
{
    const TileControls* controls = GetTileControls(FindTile(pack));
    if (mProgressTemplate == nullptr || controls == nullptr || controls->mProgress == nullptr)
        return;
    // A progress that is not finite counts as 0, and 0 hides the ring. A fraction of 1.2 becomes 1
    // and shows a full ring, which stays until a later call brings 0.
    const float value = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    controls->mProgress->setVisible(value != 0.0f);
    controls->mProgress->SetProgress(value, false);
    RepaintTile(FindTile(pack));
}

// Finds the component at the point and climbs its parents until a button or a tile takes the
// click. The button is tested first because it is a child of its tile: a click on it must not also
// choose the pack. Other children, such as the progress ring, let the click pass on to their tile.
void PurchasablePacksFilter::ClickAt(int x, int y)
{
    juce::Component* hit = getComponentAt(x, y);
    for (; hit != nullptr && hit != this; hit = hit->getParentComponent())
    {
        if (auto* button = dynamic_cast<IndexedButton*>(hit))
        {
            // A disabled button takes the click and does nothing.
            if (button->isEnabled())
                Guarded("tile button", [&] { OnTileButtonClicked(*button); });
            return;
        }
        if (auto* tile = dynamic_cast<EditableButton*>(hit))
        {
            Guarded("tile click", [&] { AddOrRemoveName(true, tile->GetFullText(), false, true); });
            return;
        }
    }
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
