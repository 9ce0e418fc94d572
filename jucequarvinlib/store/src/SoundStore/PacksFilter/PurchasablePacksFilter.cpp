#include "SoundStore/PacksFilter/PurchasablePacksFilter.h"

#include "Browser/BrowserModelAccess.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "PresetDB/PresetQuery.h"
#include "SoundStore/Model/PackTileModel.h"
#include "Store/PurchasablePacksController.h"
#include "Store/SoundStoreController.h"

#include "CLog.h"
#include "SoundStore/StoreLook.h"
#include "UIControls/Bars/StatusBars.h"
#include "UISpecial/Indicators/Spinner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

using namespace Look;

namespace
{

int ReadCount(const char* name, xml_tools::Node* node, SShared& shared, int fallback, int max)
{
    const double value = UIBuilderUtils::GetAttributeDouble(name, node, nullptr, fallback, shared.numericConstants);
    return std::isfinite(value) ? static_cast<int>(std::clamp(value, 1.0, double(max))) : fallback;
}

} // namespace

PurchasablePacksFilter::IndexedButton::IndexedButton(const std::string& name, bool toggle, int64_t tileIndex,
                                                     int32_t buttonKind)
    : Button(name, toggle), index(tileIndex), kind(buttonKind)
{
    SetIgnoreAlphaInHitTest(true);
}

PurchasablePacksFilter* PurchasablePacksFilter::Create(xml_tools::Node* node, const std::string& name,
                                                       SShared& shared)
{
    PresetBrowserModel* browser = Browser::FindBrowserModel(Browser::FindPresetManager(shared));
    auto* store = dynamic_cast<SoundStoreController*>(browser);
    if (browser != nullptr && store == nullptr)
        CLog::Log("gui", CLog::kError, "Can't use PurchasablePacksFilter if there's no SoundStoreController !");
    return new PurchasablePacksFilter(name, store, ReadCount("columns", node, shared, 2, 8),
                                      ReadCount("tile-height", node, shared, 72, 400));
}

PurchasablePacksFilter::PurchasablePacksFilter(const std::string& name, SoundStoreController* store, int columns,
                                               int tileHeight)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mStore(store), mColumns(columns), mTileHeight(tileHeight)
{
    RegisterSlotImpl("FilterBanks");
}

PurchasablePacksFilter::~PurchasablePacksFilter()
{
    Detach();
}

void PurchasablePacksFilter::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    const auto keep = [&](auto*& slot, const char* suffix) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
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
}

void PurchasablePacksFilter::CopyTemplateLook(const DeclarativeUI::SmartComponent& source,
                                              DeclarativeUI::SmartComponent& clone, float scale)
{
    DeclarativeUI::CopyAttributes(clone, source);
    clone.SetText(source.GetText());
    if (scale != 1.0f && std::isfinite(scale) && scale > 0.0f)
    {
        const juce::Font font = source.GetCurrentFont();
        clone.SetFont(font.withHeight(font.getHeight() * scale));
    }
}

void PurchasablePacksFilter::CopyButtonTemplateLook(const Button& source, Button& clone, float scale)
{
    // The icon first: it sets an icon button's own colours, which the
    // template's attributes then override.
    if (source.GetIcon().isIcon)
        clone.SetButtonAttribute(source.GetIcon());
    CopyTemplateLook(source, clone, scale);
}

const PurchasablePacksFilter::TileControls* PurchasablePacksFilter::GetTileControls(int tile) const
{
    return tile >= 0 && tile < static_cast<int>(mTileControls.size()) ? &mTileControls[size_t(tile)] : nullptr;
}

void PurchasablePacksFilter::UpdateTileLayout(int index)
{
    if (index < 0 || index >= static_cast<int>(mNames.size()))
        return;
    if (mTileControls.size() < mNames.size())
        mTileControls.resize(mNames.size());
    TileControls& controls = mTileControls[size_t(index)];
    const float scale = GetGlobalScale();
    const Box tile = Layout().Tile(index);
    const auto place = [&](juce::Component& clone, const juce::Component& source) {
        const auto bounds = source.getBounds().toDouble() * double(scale);
        const auto clamp = [](double v) {
            return static_cast<int>(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                                               double(std::numeric_limits<int32_t>::max())));
        };
        const int left = clamp(std::floor(bounds.getX()));
        const int top = clamp(std::floor(bounds.getY()));
        clone.setBounds(tile.x + left, tile.y + top, clamp(std::ceil(bounds.getRight())) - left,
                        clamp(std::ceil(bounds.getBottom())) - top);
    };
    const std::string tileName = mNames[size_t(index)];
    const auto adopt = [&](auto* clone, const juce::Component& source, bool shown) {
        place(*clone, source);
        clone->setVisible(shown);
        addChildComponent(clone);
        clone->toFront(false);
        mOwnedControls.emplace_back(clone);
        return clone;
    };
    if (mActionTemplate != nullptr && controls.mAction == nullptr)
    {
        auto* button = new IndexedButton(tileName + " action", false, index, kActionKind);
        // Sized first: lengths the look holds are fractions of the size.
        place(*button, *mActionTemplate);
        CopyButtonTemplateLook(*mActionTemplate, *button, scale);
        button->SetIgnoreAlphaInHitTest(true);
        controls.mAction = adopt(button, *mActionTemplate, true);
        button->AddListener(this);
    }
    if (mBusyTemplate != nullptr && controls.mBusy == nullptr)
    {
        // Turning as fast as the template: its step per tick gives its period.
        const double step = mBusyTemplate->GetAngleStep();
        const double period = step > 0.0 ? 40.0 * juce::MathConstants<double>::pi / (1000.0 * step) : 1.0;
        auto* spinner = new Special::Spinner(tileName + " busy", static_cast<float>(period));
        place(*spinner, *mBusyTemplate);
        CopyTemplateLook(*mBusyTemplate, *spinner, scale);
        controls.mBusy = adopt(spinner, *mBusyTemplate, false);
    }
    if (mDownloadTemplate != nullptr && controls.mDownload == nullptr)
    {
        auto* button = new IndexedButton(tileName + " download", true, index, kDownloadKind);
        place(*button, *mDownloadTemplate);
        CopyButtonTemplateLook(*mDownloadTemplate, *button, scale);
        button->SetIgnoreAlphaInHitTest(true);
        controls.mDownload = adopt(button, *mDownloadTemplate, true);
        button->AddListener(this);
    }
    if (mDownloadedTemplate != nullptr && controls.mDownloaded == nullptr)
    {
        auto* mark = new DeclarativeUI::SmartComponent(tileName + " downloaded");
        place(*mark, *mDownloadedTemplate);
        CopyTemplateLook(*mDownloadedTemplate, *mark, scale);
        controls.mDownloaded = adopt(mark, *mDownloadedTemplate, true);
        mark->AddListener(this);
    }
    if (mProgressTemplate != nullptr && controls.mProgress == nullptr)
    {
        auto* ring = new CircularStatusBar(tileName + " progress");
        place(*ring, *mProgressTemplate);
        CopyTemplateLook(*mProgressTemplate, *ring, scale);
        ring->mRadius = mProgressTemplate->mRadius;
        ring->mThickness = mProgressTemplate->mThickness;
        controls.mProgress = adopt(ring, *mProgressTemplate, false);
    }
    // Placed again at every layout.
    if (controls.mAction != nullptr)
        place(*controls.mAction, *mActionTemplate);
    if (controls.mBusy != nullptr)
        place(*controls.mBusy, *mBusyTemplate);
    if (controls.mDownload != nullptr)
        place(*controls.mDownload, *mDownloadTemplate);
    if (controls.mDownloaded != nullptr)
        place(*controls.mDownloaded, *mDownloadedTemplate);
    if (controls.mProgress != nullptr)
        place(*controls.mProgress, *mProgressTemplate);
}

void PurchasablePacksFilter::resized()
{
    SmartComponent::resized();
    for (int i = 0; i < static_cast<int>(mNames.size()); ++i)
        UpdateTileLayout(i);
}

void PurchasablePacksFilter::UpdateDownloadButtons(int tile)
{
    const TileControls* controls = GetTileControls(tile);
    if (controls == nullptr || mList == nullptr)
        return;
    Button* download = controls->mDownload;
    DeclarativeUI::SmartComponent* mark = controls->mDownloaded;
    const int32_t id = mStore != nullptr ? mStore->GetProductId(mNames[size_t(tile)]) : 0;
    const PackDownloadLook look = MakePackDownloadLook(mStore != nullptr, mStore != nullptr && mStore->IsPackDownloading(id),
                                                       mStore != nullptr && mStore->IsPackInstalled(id));
    if (download != nullptr)
    {
        if (look == PackDownloadLook::kDownloading || look == PackDownloadLook::kAvailable)
        {
            download->SetToggleState(look == PackDownloadLook::kDownloading);
            download->setEnabled(look == PackDownloadLook::kAvailable);
        }
        download->setVisible(look == PackDownloadLook::kDownloading || look == PackDownloadLook::kAvailable);
    }
    if (mark != nullptr)
        mark->setVisible(look == PackDownloadLook::kInstalled);
}

void PurchasablePacksFilter::ShowActionState(int tile, int32_t state)
{
    const TileControls* controls = GetTileControls(tile);
    if (controls == nullptr || controls->mAction == nullptr)
        return;
    if (controls->mBusy != nullptr)
        controls->mBusy->setVisible(false);
    const PackActionLook look = MakePackActionLook(state);
    // A tile without a state (not yet checked) shows no action.
    controls->mAction->setVisible(look.mShown);
    if (look.mShown)
    {
        controls->mAction->SetText(look.mText);
        controls->mAction->setEnabled(look.mEnabled);
    }
    RepaintTile(tile);
}

void PurchasablePacksFilter::ShowTileProgress(int tile, float fraction)
{
    const TileControls* controls = GetTileControls(tile);
    if (controls == nullptr || controls->mProgress == nullptr)
        return;
    controls->mProgress->setVisible(fraction != 0.0f);
    controls->mProgress->SetProgress(fraction, false);
}

void PurchasablePacksFilter::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                     const juce::MouseEvent&)
{
    const auto* button = dynamic_cast<IndexedButton*>(component);
    if (button == nullptr)
        return;
    mInClick = true;
    try
    {
        OnTileButtonClicked(*button);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "[SoundStore] tile button: ", e.what());
    }
    mInClick = false;
}

void PurchasablePacksFilter::OnTileButtonClicked(const IndexedButton& button)
{
    if (mStore == nullptr || mList == nullptr || button.index < 0 ||
        button.index >= static_cast<int64_t>(mNames.size()))
        return;
    const int tile = static_cast<int>(button.index);
    const std::string name = mNames[size_t(tile)];
    const int32_t id = mStore->GetProductId(name);
    if (button.kind == kDownloadKind || (button.kind == kActionKind && !mStore->IsPackInstalled(id)))
        mStore->InstallPack(id, name);
    if (FindTile(name) == tile)
        UpdateDownloadButtons(tile);
    RepaintTile(tile);
}

void PurchasablePacksFilter::Attach(PurchasablePacksController& list)
{
    if (mList == &list)
        return;
    Detach();
    mList = &list;
    list.AddView(this);
}

void PurchasablePacksFilter::Detach()
{
    if (mList != nullptr)
        mList->RemoveView(this);
    mList = nullptr;
}

void PurchasablePacksFilter::OnStoreDestroyed()
{
    // The lists go with the store.
    mList = nullptr;
    mStore = nullptr;
    mNames.clear();
    mInfos.clear();
    repaint();
}

PacksFilterLayout PurchasablePacksFilter::Layout() const
{
    return PacksFilterLayout(getWidth(), mColumns, mTileHeight);
}

bool PurchasablePacksFilter::RegisterSlotImpl(const std::string& name)
{
    if (name != "FilterBanks")
        return SmartComponent::RegisterSlotImpl(name);
    RegisterSlot<void(const std::string&)>("FilterBanks", DeclarativeUI::e_void_string,
                                           [this](const std::string& text) {
                                               try
                                               {
                                                   FilterBanks(text);
                                               }
                                               catch (const std::exception& e)
                                               {
                                                   CLog::Log("gui", CLog::kError, "[SoundStore] FilterBanks: ",
                                                             e.what());
                                               }
                                           });
    return true;
}

void PurchasablePacksFilter::FilterBanks(const std::string& text)
{
    if (mList == nullptr)
        return;
    // Every instrument's packs: the name alone decides.
    mList->FillFromQuery(BoundQuery{
        "SELECT name FROM Purchasable_Packs WHERE name LIKE ? ESCAPE '\\' ORDER BY product_id DESC",
        {"%" + EscapeLike(text) + "%"}});
    repaint();
}

void PurchasablePacksFilter::Fill(const std::vector<std::string>& names)
{
    if (!mInClick)
        mRetiredControls.clear();
    if (names != mNames)
    {
        // New tiles, new controls; the old ones may be running a click.
        for (auto& control : mOwnedControls)
        {
            control->setVisible(false);
            removeChildComponent(control.get());
            mRetiredControls.push_back(std::move(control));
        }
        mOwnedControls.clear();
        mTileControls.clear();
    }
    mNames = names;
    mInfos.clear();
    mHovered = -1;
    for (int i = 0; i < static_cast<int>(mNames.size()); ++i)
    {
        UpdateTileLayout(i);
        UpdateDownloadButtons(i);
        if (mStore != nullptr)
            ShowActionState(i, mStore->GetPackTileState(mStore->GetProductId(mNames[size_t(i)])));
        ShowTileProgress(i, GetPackProgress(mNames[size_t(i)]));
    }
    repaint();
}

void PurchasablePacksFilter::UpdateItem(int index)
{
    RepaintTile(index);
}

int PurchasablePacksFilter::FindTile(const std::string& pack) const
{
    const auto found = std::find(mNames.begin(), mNames.end(), pack);
    return found == mNames.end() ? -1 : static_cast<int>(found - mNames.begin());
}

void PurchasablePacksFilter::RepaintTile(int index)
{
    if (index >= 0 && index < static_cast<int>(mNames.size()))
        repaint(ToRect(Layout().Tile(index)));
}

void PurchasablePacksFilter::RefreshDownloadButtons(const std::string& pack)
{
    UpdateDownloadButtons(FindTile(pack));
    RepaintTile(FindTile(pack));
}

void PurchasablePacksFilter::SetPackActionState(const std::string& pack, int32_t tileState)
{
    // The tile reads the prices again when it is drawn.
    mInfos.erase(pack);
    ShowActionState(FindTile(pack), tileState);
    RepaintTile(FindTile(pack));
}

void PurchasablePacksFilter::SetPackProgress(const std::string& pack, float fraction)
{
    const int tile = FindTile(pack);
    if (tile < 0)
        return;
    mProgress[pack] = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    ShowTileProgress(tile, mProgress[pack]);
    RepaintTile(tile);
}

float PurchasablePacksFilter::GetPackProgress(const std::string& pack) const
{
    const auto found = mProgress.find(pack);
    return found == mProgress.end() ? 0.0f : found->second;
}

void PurchasablePacksFilter::PaintSmartComponent(juce::Graphics& g)
{
    if (mStore == nullptr)
        return;
    for (int i = 0; i < static_cast<int>(mNames.size()); ++i)
        if (g.clipRegionIntersects(ToRect(Layout().Tile(i))))
            PaintTile(g, i, mNames[size_t(i)]);
}

void PurchasablePacksFilter::PaintTile(juce::Graphics& g, int index, const std::string& name)
{
    const PacksFilterLayout layout = Layout();
    const auto bounds = ToRect(layout.Tile(index));
    auto cached = mInfos.find(name);
    if (cached == mInfos.end())
        cached = mInfos
                     .emplace(name, ReadPurchasablePackInfo(mStore->GetDatabase(), name,
                                                            static_cast<uint32_t>(mStore->GetScope().mInstrumentId)))
                     .first;
    SoundStorePackInfo pack = cached->second;
    pack.state = mStore->GetPackTileState(pack.product_id);
    const bool selected = name == mStore->GetCurrentPackName();
    const bool installed = mStore->IsPackInstalled(pack.product_id);
    g.setColour(kTile);
    g.fillRoundedRectangle(bounds.toFloat(), 4.0f);
    if (selected)
    {
        g.setColour(kAccent);
        g.drawRoundedRectangle(bounds.toFloat().reduced(0.5f), 4.0f, 1.5f);
    }
    auto area = bounds.reduced(8);
    const auto iconArea = area.removeFromLeft(48).withSizeKeepingCentre(48, 48);
    const juce::Image icon = juce::ImageCache::getFromFile(juce::File(PackIconPath(pack)));
    if (icon.isValid())
        g.drawImage(icon, iconArea.toFloat(), juce::RectanglePlacement::centred);
    else
    {
        g.setColour(kAccent.withAlpha(0.35f));
        g.fillRoundedRectangle(iconArea.toFloat(), 4.0f);
    }
    if (index == mHovered)
    {
        // The play mark: a click hears the pack.
        juce::Path play;
        const auto c = iconArea.getCentre().toFloat();
        play.addTriangle(c.x - 7.0f, c.y - 9.0f, c.x - 7.0f, c.y + 9.0f, c.x + 9.0f, c.y);
        g.setColour(juce::Colours::white);
        g.fillPath(play);
    }
    area.removeFromLeft(8);
    area.removeFromRight(PacksFilterLayout::kButton);
    g.setColour(kText);
    g.setFont(juce::Font(13.0f, juce::Font::bold));
    g.drawText(pack.name, area.removeFromTop(18), juce::Justification::centredLeft, true);
    g.setColour(kSecondary);
    g.setFont(juce::Font(11.0f));
    g.drawText(PackCountText(pack.preset_count), area.removeFromTop(16), juce::Justification::centredLeft);

    const auto bottom = area.removeFromBottom(18);
    const PackPrices prices = MakePackPrices(pack, installed, true);
    const juce::Font priceFont(12.0f);
    g.setFont(priceFont);
    int x = bottom.getX();
    if (!prices.mPrice2.empty())
    {
        const int width = priceFont.getStringWidth(prices.mPrice2);
        g.setColour(prices.mStruck ? kSecondary : kText);
        g.drawText(prices.mPrice2, x, bottom.getY(), width + 2, bottom.getHeight(), juce::Justification::centredLeft);
        if (prices.mStruck)
            g.drawLine(float(x), float(bottom.getCentreY()), float(x + width), float(bottom.getCentreY()), 1.2f);
        // The new price starts past the old one and two blanks more.
        const int space = std::max(1, priceFont.getStringWidth(" "));
        x += StruckPricePadding(width, space) * space;
    }
    if (!prices.mPrice1.empty())
    {
        g.setColour(kAccent);
        g.drawText(prices.mPrice1, x, bottom.getY(), bottom.getRight() - x, bottom.getHeight(),
                   juce::Justification::centredLeft);
    }

    const PackActionLook action = MakePackActionLook(pack.state);
    if (action.mShown && !action.mText.empty() && mActionTemplate == nullptr)
    {
        g.setColour(kSecondary);
        g.setFont(juce::Font(10.0f));
        g.drawText(action.mText, ToRect(layout.ActionButton(index)), juce::Justification::centredRight);
    }

    const auto button = ToRect(layout.DownloadButton(index)).toFloat();
    const float progress = GetPackProgress(name);
    const PackDownloadLook download =
        MakePackDownloadLook(true, mStore->IsPackDownloading(pack.product_id), installed);
    if (progress > 0.0f && progress < 1.0f && mProgressTemplate == nullptr)
    {
        const auto ring = button.reduced(2.0f);
        g.setColour(kSecondary.withAlpha(0.4f));
        g.drawEllipse(ring, 2.0f);
        juce::Path arc;
        arc.addCentredArc(ring.getCentreX(), ring.getCentreY(), ring.getWidth() / 2, ring.getHeight() / 2, 0.0f, 0.0f,
                          juce::MathConstants<float>::twoPi * progress, true);
        g.setColour(kAccent);
        g.strokePath(arc, juce::PathStrokeType(2.0f));
    }
    else if (download == PackDownloadLook::kInstalled && mDownloadedTemplate == nullptr)
    {
        // The "downloaded" mark.
        g.setColour(kInstalled);
        juce::Path tick;
        tick.startNewSubPath(button.getX() + 5.0f, button.getCentreY());
        tick.lineTo(button.getX() + 9.5f, button.getBottom() - 6.0f);
        tick.lineTo(button.getRight() - 5.0f, button.getY() + 6.0f);
        g.strokePath(tick, juce::PathStrokeType(2.0f));
    }
    else if (download != PackDownloadLook::kHidden && download != PackDownloadLook::kInstalled &&
             mDownloadTemplate == nullptr)
    {
        const bool pressed = download == PackDownloadLook::kDownloading;
        g.setColour(pressed ? kAccent.withAlpha(0.5f) : kAccent.withAlpha(0.18f));
        g.fillRoundedRectangle(button, 3.0f);
        g.setColour(pressed ? kSecondary : kText);
        juce::Path arrow;
        const float cx = button.getCentreX();
        arrow.addArrow({cx, button.getY() + 4.0f, cx, button.getBottom() - 5.0f}, 2.0f, 9.0f, 6.0f);
        g.fillPath(arrow);
    }
}

void PurchasablePacksFilter::ClickAt(int x, int y)
{
    if (mStore == nullptr || mList == nullptr)
        return;
    const PacksFilterLayout layout = Layout();
    const auto tile = layout.TileAt(x, y, static_cast<int>(mNames.size()));
    if (!tile)
        return;
    const std::string name = mNames[size_t(*tile)];
    const int32_t id = mStore->GetProductId(name);
    if (layout.DownloadButton(*tile).Contains(x, y))
    {
        // Only an enabled button takes the click: not while the pack
        // downloads, and it is a mark once the pack is installed.
        const PackDownloadLook look = MakePackDownloadLook(true, mStore->IsPackDownloading(id), mStore->IsPackInstalled(id));
        if (look == PackDownloadLook::kAvailable)
        {
            mStore->InstallPack(id, name);
            RepaintTile(*tile);
            return;
        }
        // A pressed, disabled button takes the click and does nothing; the
        // installed mark passes it on to the tile.
        if (look == PackDownloadLook::kDownloading)
            return;
    }
    const PackActionLook action = MakePackActionLook(mStore->GetPackTileState(id));
    if (action.mShown && action.mEnabled && layout.ActionButton(*tile).Contains(x, y))
    {
        if (!mStore->IsPackInstalled(id))
            mStore->InstallPack(id, name);
        RepaintTile(*tile);
        return;
    }
    mList->SelectItems({name});
    repaint();
}

void PurchasablePacksFilter::HoverAt(int x, int y)
{
    const auto tile = Layout().TileAt(x, y, static_cast<int>(mNames.size()));
    const int hovered = tile ? *tile : -1;
    if (hovered == mHovered)
        return;
    RepaintTile(mHovered);
    mHovered = hovered;
    RepaintTile(mHovered);
}

void PurchasablePacksFilter::mouseUp(const juce::MouseEvent& event)
{
    try
    {
        ClickAt(event.x, event.y);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "[SoundStore] tile click: ", e.what());
    }
}

void PurchasablePacksFilter::mouseMove(const juce::MouseEvent& event)
{
    HoverAt(event.x, event.y);
}

void PurchasablePacksFilter::mouseExit(const juce::MouseEvent&)
{
    HoverAt(-1, -1);
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
