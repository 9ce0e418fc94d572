#include "SoundStore/PacksFilter/PurchasablePacksFilter.h"

#include "Browser/BrowserModelAccess.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "SoundStore/Model/PackTileModel.h"
#include "Store/PurchasablePacksController.h"
#include "Store/SoundStoreController.h"

#include "CLog.h"
#include "SoundStore/StoreLook.h"

#include <algorithm>
#include <cmath>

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

// A LIKE pattern that finds text anywhere, its wildcards taken literally.
std::string ContainsPattern(const std::string& text)
{
    std::string pattern = "%";
    for (const char c : text)
    {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}
} // namespace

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
    : SmartComponent(name), mStore(store), mColumns(columns), mTileHeight(tileHeight)
{
    RegisterSlotImpl("FilterBanks");
}

PurchasablePacksFilter::~PurchasablePacksFilter()
{
    Detach();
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
        {ContainsPattern(text)}});
    repaint();
}

void PurchasablePacksFilter::Fill(const std::vector<std::string>& names)
{
    mNames = names;
    mHovered = -1;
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
    RepaintTile(FindTile(pack));
}

void PurchasablePacksFilter::SetPackActionState(const std::string& pack, int32_t)
{
    // The tile reads the state (and the prices) again when it is drawn.
    RepaintTile(FindTile(pack));
}

void PurchasablePacksFilter::SetPackProgress(const std::string& pack, float fraction)
{
    const int tile = FindTile(pack);
    if (tile < 0)
        return;
    mProgress[pack] = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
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
    SoundStorePackInfo pack = ReadPurchasablePackInfo(mStore->GetDatabase(), name,
                                                      static_cast<uint32_t>(mStore->GetScope().mInstrumentId));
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
    if (action.mShown && !action.mText.empty())
    {
        g.setColour(kSecondary);
        g.setFont(juce::Font(10.0f));
        g.drawText(action.mText, ToRect(layout.ActionButton(index)), juce::Justification::centredRight);
    }

    const auto button = ToRect(layout.DownloadButton(index)).toFloat();
    const float progress = GetPackProgress(name);
    const PackDownloadLook download =
        MakePackDownloadLook(true, mStore->IsPackDownloading(pack.product_id), installed);
    if (progress > 0.0f && progress < 1.0f)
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
    else if (download == PackDownloadLook::kInstalled)
    {
        // The "downloaded" mark.
        g.setColour(kInstalled);
        juce::Path tick;
        tick.startNewSubPath(button.getX() + 5.0f, button.getCentreY());
        tick.lineTo(button.getX() + 9.5f, button.getBottom() - 6.0f);
        tick.lineTo(button.getRight() - 5.0f, button.getY() + 6.0f);
        g.strokePath(tick, juce::PathStrokeType(2.0f));
    }
    else if (download != PackDownloadLook::kHidden)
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
