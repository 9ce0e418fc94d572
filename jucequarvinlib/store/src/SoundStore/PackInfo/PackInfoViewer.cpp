/*
 * Fills the named texts, icons and button of a pack information view from the store controller's
 * current pack. Opening the view or calling the UpdatePackInfo slot copies that pack into
 * mPackInfo and rebuilds what is shown from the copy; PackStateChanged refreshes only the price
 * and count. A click on the action button goes back to the store as an install or a cancel.
 * Download progress and failures come in through their own setters, which meet in mDownloading,
 * mProgress and mFailedPack. The store can go away first, so mStore is tested before each use.
 */
#include "SoundStore/PackInfo/PackInfoViewer.h"

#include "Browser/BrowserModelAccess.h"
#include "Browser/SmartFilledComponent.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "UIControls/Bars/StatusBars.h"
#include "UIControls/Layout/ZoomableComponent.h"
#include "Widgets/Button.h"
#include "SoundStore/Model/PackInfoModel.h"
#include "SoundStore/Model/PackTileModel.h"
#include "Store/SoundStoreController.h"

#include "CException.h"
#include "CLog.h"
#include "Preset/IPresetManager.h"
#include "SoundStore/StoreLook.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

using namespace Look;

namespace
{
constexpr const char* kFontKeys[] = {"STORE_FONT", "STORE_BOLD_FONT"};
constexpr const char* kColourKeys[] = {"STORE_TEXT_COLOR", "STORE_BRIGHT_TEXT_COLOR"};

// Null both when no child has that name and when the child is of another type, so callers need a
// single test.
template <typename T>
T* FindNamed(const DeclarativeUI::SmartComponent& owner, const char* name)
{
    return dynamic_cast<T*>(owner.FindChild(name, true));
}

bool IconFileExists(const std::string& path)
{
    // The path is read as UTF-8 whatever the platform's narrow encoding, and a failed check counts
    // as no file instead of throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::exists(std::filesystem::u8path(path), error) && !error;
}
} // namespace

PackInfoViewer* PackInfoViewer::Create(xml_tools::Node*, const std::string& name, SShared& shared)
{
    FontMap fonts;
    for (const char* key : kFontKeys)
        fonts[key] = UIBuilderUtils::GetConstStringAlias(shared, key);
    ColourMap colours;
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    for (const char* key : kColourKeys)
        colours[key] = AColour::GetColourFromString(context, key);
    IPresetManager* manager = Browser::FindPresetManager(shared);
    // The cast gives null both for no model and for a model that is not a store, so one test below
    // covers the two.
    auto* store = dynamic_cast<SoundStoreController*>(Browser::FindBrowserModel(manager));
    // The builder leaves the view out and shows why.
    if (store == nullptr)
        throw CException("Can't use PackInfoViewer if there's no SoundStoreController !", __FILE__, __LINE__);
    return new PackInfoViewer(name, store, std::move(fonts), std::move(colours), manager);
}

PackInfoViewer::PackInfoViewer(const std::string& name, SoundStoreController* store, FontMap fonts,
                               ColourMap colours, IPresetManager* presetManager)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mStore(store),
      mPresetManager(presetManager), mFonts(std::move(fonts)), mColours(std::move(colours))
{
    SetShouldSaveBounds(false);
    RegisterSlotImpl("UpdatePackInfo");
    RegisterSlotImpl("PackStateChanged");
}

// The button holds this object as a listener, so it has to let go before the view is gone.
PackInfoViewer::~PackInfoViewer()
{
    if (mChildren.mAction != nullptr)
        mChildren.mAction->RemoveListener(this);
}

void PackInfoViewer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Runs before the lookup replaces mAction: a second loading would otherwise leave the view
    // registered with the former button, or twice with the same one.
    if (mChildren.mAction != nullptr)
        mChildren.mAction->RemoveListener(this);
    // A child the interface file lacks stays null here, and the code that fills the view skips it.
    Children& c = mChildren;
    c.mFailure = FindChild("Pack Info Failure Message", true);
    c.mName = FindChild("Pack Info Name", true);
    c.mBaseline = FindChild("Pack Info Baseline", true);
    c.mDescription = FindChild("Pack Info Description", true);
    c.mDescriptionShort = FindChild("Pack Info Description Short", true);
    c.mDescViewport = FindNamed<Controls::ZoomableComponent>(*this, "Pack Info Desc Viewport");
    c.mPrice = FindChild("Pack Info Price", true);
    c.mCount = FindChild("Pack Info Count", true);
    c.mIcon = FindChild("Pack Info Icon", true);
    c.mInstruments = FindChild("Pack Info Instruments", true);
    c.mInstIcons = FindNamed<Browser::SmartFilledComponent>(*this, "Pack Info Inst Icons");
    c.mAction = FindNamed<Button>(*this, "Pack Action Button");
    c.mStatusBar = FindNamed<IStatusBar>(*this, "Pack Status Bar");
    c.mBusy = FindChild("Pack Action Busy", true);
    if (c.mAction != nullptr)
        c.mAction->AddListener(this);
}

void PackInfoViewer::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    auto* icons = mChildren.mInstIcons;
    const auto* busy = mChildren.mBusy;
    if (icons == nullptr || busy == nullptr)
        return;
    // The instrument icons sit above the busy mark, left edges aligned, with a gap that follows
    // the zoom: 10 at scale 1, 15 at scale 1.5.
    const int gap = static_cast<int>(GetGlobalScale() * 10.0f);
    icons->setTopLeftPosition(busy->getX(), busy->getY() - icons->getHeight() - gap);
    icons->UpdateScaledPosition();
}

void PackInfoViewer::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    // The null test matters when there is no action button: a null component would otherwise equal
    // the null mAction.
    if (component != nullptr && component == mChildren.mAction)
        Guarded("install click", [this] { OnActionButtonClicked(); });
}

void PackInfoViewer::OnActionButtonClicked()
{
    if (mStore == nullptr)
        return;
    // The click acts on the store's current pack as it is now, not on the copy in mPackInfo.
    const int32_t productId = mStore->GetCurrentPack().product_id;
    // Cancelling needs both the view's flag and the store's word for this very pack. A download of
    // another pack therefore falls through to the install test.
    if (mDownloading && mStore->IsPackDownloading(productId))
    {
        mStore->CancelPackDownload(productId);
        repaint();
    }
    else if (mStore->GetPackTileState(productId) == kTileAvailable)
    {
        mStore->InstallCurrentPack();
        repaint();
    }
}

void PackInfoViewer::ShowIcon()
{
    auto* icon = mChildren.mIcon;
    if (icon == nullptr || mPackInfo.icons_folder.empty())
        return;
    const std::string path = PackIconPath(mPackInfo);
    // Skips reloading an image already shown, as each pack update comes through here.
    if (path == icon->GetBackgroundImageName())
        return;
    // PackIconPath returns the folder's default.png without checking it, so the file may be
    // missing; the old image is then removed so that it does not stand for the new pack.
    if (IconFileExists(path))
        icon->LoadImage("bg-image", path, false);
    else
        icon->RemoveBackgroundImage();
}

bool PackInfoViewer::RegisterSlotImpl(const std::string& name)
{
    if (name == "UpdatePackInfo")
    {
        // The argument only satisfies the slot's signature: the pack is asked of the store.
        RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int, [this](int) {
            Guarded("UpdatePackInfo", [this] {
                if (mStore != nullptr)
                    SetPackInfo(SoundStoreItem(mStore->GetCurrentPack()));
            });
        });
        return true;
    }
    if (name == "PackStateChanged")
    {
        RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [this] {
            Guarded("PackStateChanged", [this] {
                if (mStore != nullptr)
                    UpdateCountAndPrice(mStore->GetCurrentPackState());
            });
        });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

void PackInfoViewer::SetPackInfo(const SoundStoreItem& pack)
{
    // Stored first because ShowIcon and UpdateCountAndPrice below read mPackInfo, not the
    // argument.
    mPackInfo = pack;
    mDescription = pack.description;
    mInstrumentsText = PackInfoInstrumentsText(pack.parents);
    // Stays empty without a preset manager, which leaves no instrument out.
    std::function<bool(int32_t)> isOwn;
    if (mPresetManager != nullptr)
        isOwn = [manager = mPresetManager](int32_t id) {
            return manager->IsOwnInstrumentId(id) || manager->IsOwnInstrumentVariantId(id);
        };
    mInstrumentIcons = PackInfoInstrumentIcons(pack.icons_folder, pack.parents, isOwn);
    if (mChildren.mName != nullptr)
        mChildren.mName->SetText(pack.name);
    if (mChildren.mBaseline != nullptr)
        mChildren.mBaseline->SetText(pack.baseline);
    ShowIcon();
    if (mChildren.mInstruments != nullptr)
        mChildren.mInstruments->SetText(mInstrumentsText);
    if (auto* icons = mChildren.mInstIcons)
    {
        icons->Fill(mInstrumentIcons, false, false);
        // Calling front() on an empty list is undefined, so nothing is selected when the pack has
        // no other instrument.
        if (!mInstrumentIcons.empty())
            icons->SetSelectedNames({mInstrumentIcons.front()}, true);
    }
    // Two different states are in play: the price follows the store's pack state, the button the
    // tile state carried by the item.
    UpdateCountAndPrice(mStore != nullptr ? mStore->GetCurrentPackState() : kPackNone);
    SetActionButton(pack.state);
    repaint();
    for (auto* description : {mChildren.mDescription, mChildren.mDescriptionShort})
        if (description != nullptr)
            description->SetText(mDescription);
}

void PackInfoViewer::UpdateCountAndPrice(int32_t packState)
{
    mPriceText = PackInfoPriceText(mPackInfo, packState);
    // The bullet parts the count from a price shown beside it.
    mCountText = PackInfoCountText(mPackInfo.preset_count, mChildren.mPrice != nullptr && !mPriceText.empty());
    if (mChildren.mPrice != nullptr)
    {
        mChildren.mPrice->SetText(mPriceText);
        mChildren.mPrice->repaint();
    }
    if (mChildren.mCount != nullptr)
    {
        // Measures mPriceText, so it has to come after the price text is rebuilt above. It does
        // not test mCount itself and relies on this check.
        PlaceCount();
        mChildren.mCount->SetText(mCountText);
    }
    UpdateLayout();
    repaint();
}

void PackInfoViewer::PlaceCount()
{
    // The count starts just right of the price's text.
    auto* count = mChildren.mCount;
    const auto* price = mChildren.mPrice;
    if (price == nullptr)
        return;
    // Measured in the price's own font and decoded as UTF-8, since a currency sign may take
    // several bytes.
    const float width = price->GetCurrentFont().getStringWidthFloat(juce::String::fromUTF8(mPriceText.c_str()));
    // The width is rounded up so the texts can't touch: a price at 100, 41.3 wide, at scale 1.5
    // puts the count at 100 + 42 + 12 = 154.
    const int x = price->getX() + static_cast<int>(std::ceil(width)) + static_cast<int>(GetGlobalScale() * 8.0f);
    if (x == count->getX())
        return;
    count->setTopLeftPosition(x, count->getY());
    count->UpdateScaledPosition();
}

// Takes the tile state as the button's resting text and enabling. What the button finally shows
// comes from GetButtonText and IsButtonEnabled, so the two members must be set before those are
// called.
void PackInfoViewer::SetActionButton(int32_t tileState)
{
    const PackInfoAction action = MakePackInfoAction(tileState);
    if (action.mTextChanged)
        mActionText = action.mText;
    mActionEnabled = action.mEnabled;
    if (auto* button = mChildren.mAction)
    {
        button->setVisible(true);
        // A state without a text of its own leaves the label alone, except during a download, when
        // the label is set again.
        if (action.mTextChanged || mDownloading)
            button->SetText(GetButtonText());
        button->setEnabled(IsButtonEnabled());
        if (mChildren.mBusy != nullptr)
            mChildren.mBusy->setVisible(false);
        button->repaint();
    }
    repaint();
}

void PackInfoViewer::ShowDownloadInButton()
{
    if (auto* button = mChildren.mAction)
    {
        button->SetText(GetButtonText());
        button->setEnabled(IsButtonEnabled());
        button->repaint();
    }
}

void PackInfoViewer::SetProgress(float fraction)
{
    // std::clamp lets not-a-number through, so it is caught first; infinity gives 0 too, not 1.
    mProgress = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    // Outside a download the value is only stored; SetDownloading hands it to the bar when it
    // shows it.
    if (mChildren.mStatusBar != nullptr && mDownloading)
        mChildren.mStatusBar->SetProgress(mProgress, true);
    repaint();
}

void PackInfoViewer::SetDownloading(bool downloading)
{
    mDownloading = downloading;
    // A new download drops the earlier failure; ending one leaves mFailedPack as it is, so a
    // failure already reported is kept.
    if (downloading)
        mFailedPack.clear();
    ShowDownloadInButton();
    // The bar is hidden in the interface file: it shows only while a download runs.
    if (auto* bar = mChildren.mStatusBar)
    {
        if (downloading)
        {
            bar->setVisible(true);
            // The bar starts from the last stored progress, as nothing here resets it.
            bar->SetProgress(mProgress, true);
        }
        else
        {
            bar->Hide();
            bar->setVisible(false);
        }
    }
    ShowFailure();
    repaint();
}

// Remembers which pack failed as well as the message, then lets ShowFailure decide whether the
// message is visible.
void PackInfoViewer::SetFailedPack(const std::string& pack, const std::string& message)
{
    mFailedPack = pack;
    mFailureText = message;
    if (mChildren.mFailure != nullptr)
        mChildren.mFailure->SetText(mFailureText);
    ShowFailure();
    repaint();
}

void PackInfoViewer::ShowFailure()
{
    if (mChildren.mFailure != nullptr)
        mChildren.mFailure->setVisible(IsShowingFailure());
}

void PackInfoViewer::OnStoreDestroyed()
{
    // From here on the slots, clicks and opening do nothing, while the texts already shown stay.
    mStore = nullptr;
    repaint();
}

void PackInfoViewer::OpenComponent(const std::string& text)
{
    SmartComponent::OpenComponent(text);
    // Reads the current pack afresh, so a selection made while the view was closed shows on
    // opening.
    if (mStore != nullptr)
        SetPackInfo(SoundStoreItem(mStore->GetCurrentPack()));
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
