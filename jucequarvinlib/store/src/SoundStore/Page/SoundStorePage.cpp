#include "SoundStore/Page/SoundStorePage.h"

#include "Browser/BrowserModelAccess.h"
#include "SoundStore/Model/PackTileModel.h"
#include "SoundStore/Model/StorePageLayout.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

namespace
{
const juce::Colour kBackground(0xFF1B1D22);
const juce::Colour kTile(0xFF2A2D35);
const juce::Colour kAccent(0xFF2E9BFF);
const juce::Colour kText(0xFFE8ECF4);
const juce::Colour kSecondary(0xFF9AA0AB);

juce::Rectangle<int> ToRect(const Box& box)
{
    return {box.x, box.y, box.w, box.h};
}

const char* InstallText(int32_t state)
{
    switch (state)
    {
    case kPackChecking:
        return "INSTALL";
    case kPackDownloading:
        return "DOWNLOADING";
    case kPackAddingPresets:
        return "ADDING";
    case kPackReadyToInstall:
        return "INSTALL";
    case kPackInstalled:
        return "INSTALLED";
    default:
        return "";
    }
}
} // namespace

SoundStorePage* SoundStorePage::Create(xml_tools::Node* /*node*/, const std::string& name, SShared& shared)
{
    PresetBrowserModel* browser = Browser::FindBrowserModel(Browser::FindPresetManager(shared));
    auto* store = dynamic_cast<SoundStoreController*>(browser);
    // Without the store's browser (no data folder, or a host whose browser is
    // not the store's) the page says the store is not available: one page
    // must not fail the whole interface.
    if (browser != nullptr && store == nullptr)
        CLog::Log("gui", CLog::kError, "Can't use the SoundStore if there's no SoundStoreController !");
    return new SoundStorePage(name, store);
}

SoundStorePage::SoundStorePage(const std::string& name, SoundStoreController* store)
    : SmartComponent(name), mStore(store)
{
    mSearch.setTextToShowWhenEmpty("Search packs", kSecondary);
    mSearch.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xFF111015));
    mSearch.setColour(juce::TextEditor::textColourId, kText);
    mSearch.setColour(juce::TextEditor::outlineColourId, kTile);
    mSearch.setColour(juce::TextEditor::focusedOutlineColourId, kAccent);
    mSearch.setFont(juce::Font(12.0f));
    mSearch.setIndents(6, 4);
    mSearch.onTextChange = [this] {
        try
        {
            if (mStore == nullptr)
                return;
            mStore->SetSearchText(mSearch.getText().toStdString());
            mStore->BuildSearchQuery();
            repaint();
        }
        catch (const std::exception& e)
        {
            CLog::Log("gui", CLog::kError, "[SoundStore] search: ", e.what());
        }
    };
    addAndMakeVisible(mSearch);
    if (mStore != nullptr)
        mStore->SetView(this);
}

void SoundStorePage::resized()
{
    SmartComponent::resized();
    const Box close = StorePageLayout(getWidth(), getHeight()).Close();
    mSearch.setBounds(close.x - 8 - 200, 9, 200, 22);
}

void SoundStorePage::ClearSearchBar()
{
    mSearch.setText({}, false);
}

SoundStorePage::~SoundStorePage()
{
    stopTimer();
    if (mStore != nullptr && mStore->GetView() == this)
        mStore->DetachViews();
}

const std::vector<std::string>& SoundStorePage::GetPackNames() const
{
    static const std::vector<std::string> none;
    return mStore != nullptr ? mStore->GetLibraryList().GetItems() : none;
}

void SoundStorePage::PaintSmartComponent(juce::Graphics& g)
{
    g.fillAll(kBackground);
    g.setColour(kAccent);
    g.drawRect(getLocalBounds(), 1);
    const StorePageLayout layout(getWidth(), getHeight());
    g.setColour(kText);
    g.setFont(juce::Font(16.0f, juce::Font::bold));
    g.drawText("SOUND STORE", 12, 8, 160, 24, juce::Justification::centredLeft);
    g.setColour(kSecondary);
    g.setFont(juce::Font(11.0f));
    g.drawText(mTitle, 170, 8, 200, 24, juce::Justification::centredLeft);
    g.setColour(kText);
    g.setFont(juce::Font(14.0f));
    g.drawText(juce::CharPointer_UTF8("\xc3\x97"), ToRect(layout.Close()), juce::Justification::centred);
    if (mStore == nullptr)
    {
        g.setColour(kSecondary);
        g.drawText("The store is not available.", getLocalBounds(), juce::Justification::centred);
        return;
    }
    const auto& names = GetPackNames();
    if (names.empty())
    {
        g.setColour(kSecondary);
        g.drawText(mStore->IsSetupRunning() ? "The preset list is being prepared..." : "No packs are offered yet.",
                   ToRect(layout.Tile(0)).withWidth(getWidth() / 2), juce::Justification::centredLeft);
    }
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        PaintTile(g, i, names[size_t(i)]);
    PaintInfo(g);
}

void SoundStorePage::PaintTile(juce::Graphics& g, int index, const std::string& name)
{
    const auto bounds = ToRect(StorePageLayout(getWidth(), getHeight()).Tile(index));
    if (bounds.getY() >= getHeight())
        return;
    SoundStorePackInfo pack = ReadPurchasablePackInfo(mStore->GetDatabase(), name,
                                                      static_cast<uint32_t>(mStore->GetScope().mInstrumentId));
    pack.state = mStore->GetPackTileState(pack.product_id);
    const bool selected = name == mStore->GetCurrentPackName();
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
    area.removeFromLeft(8);
    g.setColour(kText);
    g.setFont(juce::Font(13.0f, juce::Font::bold));
    g.drawText(pack.name, area.removeFromTop(18), juce::Justification::centredLeft, true);
    g.setColour(kSecondary);
    g.setFont(juce::Font(11.0f));
    g.drawText(PackCountText(pack.preset_count), area.removeFromTop(16), juce::Justification::centredLeft);

    const auto bottom = area.removeFromBottom(18);
    const PackPrices prices = MakePackPrices(pack, mStore->IsPackInstalled(pack.product_id), true);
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
        g.drawText(action.mText, bottom, juce::Justification::centredRight);
    }
    const auto found = mProgress.find(name);
    if (found != mProgress.end() && found->second > 0.0f && found->second < 1.0f)
    {
        const auto ring = juce::Rectangle<float>(float(bounds.getRight() - 30), float(bounds.getY() + 8), 20.0f, 20.0f);
        g.setColour(kSecondary.withAlpha(0.4f));
        g.drawEllipse(ring, 2.0f);
        juce::Path arc;
        arc.addCentredArc(ring.getCentreX(), ring.getCentreY(), 10.0f, 10.0f, 0.0f, 0.0f,
                          juce::MathConstants<float>::twoPi * found->second, true);
        g.setColour(kAccent);
        g.strokePath(arc, juce::PathStrokeType(2.0f));
    }
}

void SoundStorePage::PaintInfo(juce::Graphics& g)
{
    const StorePageLayout layout(getWidth(), getHeight());
    const SoundStoreItem& pack = mStore->GetCurrentPack();
    auto info = ToRect(layout.Info());
    if (pack.product_id == 0)
    {
        g.setColour(kSecondary);
        g.setFont(juce::Font(12.0f));
        g.drawText("Choose a pack to hear its presets.", info.removeFromTop(20), juce::Justification::centredLeft);
        return;
    }
    g.setColour(kText);
    g.setFont(juce::Font(15.0f, juce::Font::bold));
    g.drawText(pack.name, info.removeFromTop(20), juce::Justification::centredLeft, true);
    g.setColour(kSecondary);
    g.setFont(juce::Font(11.0f));
    g.drawText(pack.baseline, info.removeFromTop(16), juce::Justification::centredLeft, true);
    g.drawText(PackCountText(pack.preset_count) + (pack.sound_designer.empty() ? "" : "  by " + pack.sound_designer),
               info.removeFromTop(16), juce::Justification::centredLeft, true);
    g.setColour(kText);
    g.drawFittedText(pack.description, info, juce::Justification::topLeft, 2);

    const auto button = ToRect(layout.InstallButton());
    const int32_t state = mStore->GetCurrentPackState();
    const bool active = state == kPackChecking || state == kPackReadyToInstall;
    g.setColour(active ? kAccent : kTile);
    g.fillRoundedRectangle(button.toFloat(), 3.0f);
    g.setColour(active ? juce::Colour(0xFF0B0C0F) : kText);
    g.setFont(juce::Font(11.0f, juce::Font::bold));
    g.drawText(InstallText(state), button, juce::Justification::centred);
    if (!mFailedPack.empty() && mFailedPack == pack.name && state != kPackDownloading)
    {
        g.setColour(juce::Colour(0xFFFF8A80));
        g.setFont(juce::Font(11.0f));
        g.drawText("Download failed", ToRect(layout.ProgressBar()).expanded(0, 8),
                   juce::Justification::centredLeft, true);
    }
    if (state == kPackDownloading)
    {
        const auto bar = ToRect(layout.ProgressBar()).toFloat();
        g.setColour(kTile);
        g.fillRoundedRectangle(bar, 3.0f);
        g.setColour(kAccent);
        g.fillRoundedRectangle(bar.withWidth(bar.getWidth() * juce::jlimit(0.0f, 1.0f, mInfoProgress)), 3.0f);
    }
    g.setFont(juce::Font(12.0f));
    for (int i = 0; i < static_cast<int>(mRows.size()); ++i)
    {
        const auto row = ToRect(layout.PresetRow(i));
        if (row.getBottom() > getHeight())
            break;
        if (i == mSelectedRow || i == mHighlightedRow)
        {
            g.setColour(kTile);
            g.fillRect(row);
        }
        g.setColour(mRows[size_t(i)].mAllowed ? (i == mSelectedRow ? kAccent : kText) : kSecondary);
        g.drawText(mRows[size_t(i)].mName, row.reduced(6, 0), juce::Justification::centredLeft, true);
        g.setColour(kSecondary);
        g.drawText(mRows[size_t(i)].mTypeName, row.reduced(6, 0), juce::Justification::centredRight, true);
    }
}

void SoundStorePage::mouseUp(const juce::MouseEvent& event)
{
    try
    {
        ClickAt(event.x, event.y);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "[SoundStore] click: ", e.what());
    }
}

void SoundStorePage::ClickAt(int x, int y)
{
    const StorePageLayout layout(getWidth(), getHeight());
    if (layout.Close().Contains(x, y))
    {
        // The window holding the page closes with it.
        if (auto* window = getParentComponent())
            window->setVisible(false);
        else
            setVisible(false);
        OnShowingChanged(isShowing());
        return;
    }
    if (mStore == nullptr)
        return;
    const auto& names = GetPackNames();
    if (const auto tile = layout.TileAt(x, y, static_cast<int>(names.size())))
    {
        const std::string name = names[size_t(*tile)];
        mStore->GetLibraryList().SelectItems({name});
        repaint();
        return;
    }
    if (layout.InstallButton().Contains(x, y) && mStore->GetCurrentPack().product_id != 0)
    {
        mStore->InstallCurrentPack();
        repaint();
        return;
    }
    if (const auto row = layout.PresetRowAt(x, y, static_cast<int>(mRows.size())))
        LoadRow(*row);
}

void SoundStorePage::LoadRow(int row)
{
    if (mStore == nullptr || row < 0 || row >= static_cast<int>(mRows.size()) || !mRows[size_t(row)].mAllowed)
        return;
    SelectRow(row);
    mStore->LoadPresetFromPath(mRows[size_t(row)].mFilePath);
}

void SoundStorePage::OnShowingChanged(bool showing)
{
    SmartComponent::OnShowingChanged(showing);
    if (mStore == nullptr || showing == mOpen)
        return;
    mOpen = showing;
    mStore->SetStoreOpen(showing);
    if (showing && mStore->IsSetupRunning())
        startTimer(250);
    else if (!showing)
        stopTimer();
}

void SoundStorePage::timerCallback()
{
    try
    {
        if (mStore == nullptr || !mOpen)
        {
            stopTimer();
            return;
        }
        if (mStore->IsSetupRunning())
            return;
        stopTimer();
        mStore->BuildSearchQuery();
        repaint();
    }
    catch (const std::exception& e)
    {
        stopTimer();
        CLog::Log("gui", CLog::kError, "[SoundStore] refresh: ", e.what());
    }
}

void SoundStorePage::SetCollectionTitle(const std::string& title)
{
    mTitle = title;
    repaint();
}

void SoundStorePage::SetPresetRows(const std::vector<StoreResultListRow>& rows)
{
    mRows = rows;
    mSelectedRow = -1;
    mHighlightedRow = -1;
    repaint();
}

void SoundStorePage::SetPackProgress(const std::string& pack, float fraction)
{
    mProgress[pack] = fraction;
    repaint();
}

void SoundStorePage::SetPackActionState(const std::string&, int32_t)
{
    repaint();
}

void SoundStorePage::SetInfoProgress(float fraction)
{
    mInfoProgress = fraction;
    repaint();
}

void SoundStorePage::ResetInfoProgress()
{
    mInfoProgress = 0.0f;
    repaint();
}

void SoundStorePage::UpdateInfoCountAndPrice(int32_t packState)
{
    if (packState == kPackDownloading)
        mFailedPack.clear();
    repaint();
}

void SoundStorePage::OnDownloadFailed(const std::string& pack)
{
    mFailedPack = pack;
    repaint();
}

void SoundStorePage::SelectPresetByName(const std::string& name)
{
    for (int i = 0; i < static_cast<int>(mRows.size()); ++i)
        if (mRows[size_t(i)].mName == name)
        {
            LoadRow(i);
            return;
        }
}

void SoundStorePage::SelectFirstPreset()
{
    LoadRow(0);
}

void SoundStorePage::HighlightRow(int row)
{
    mHighlightedRow = row;
    repaint();
}

void SoundStorePage::SelectRow(int row)
{
    mSelectedRow = row;
    mHighlightedRow = row;
    repaint();
}

void SoundStorePage::OnStoreDestroyed()
{
    mStore = nullptr;
    repaint();
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
