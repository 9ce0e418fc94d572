#include "SoundStore/PackInfo/PackInfoViewer.h"

#include "Browser/BrowserModelAccess.h"
#include "SoundStore/Model/PackInfoModel.h"
#include "SoundStore/Model/PackTileModel.h"
#include "SoundStore/Model/StorePageLayout.h"
#include "Store/SoundStoreController.h"

#include "CLog.h"
#include "SoundStore/StoreLook.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

using namespace Look;

PackInfoViewer* PackInfoViewer::Create(xml_tools::Node*, const std::string& name, SShared& shared)
{
    PresetBrowserModel* browser = Browser::FindBrowserModel(Browser::FindPresetManager(shared));
    auto* store = dynamic_cast<SoundStoreController*>(browser);
    if (browser != nullptr && store == nullptr)
        CLog::Log("gui", CLog::kError, "Can't use PackInfoViewer if there's no SoundStoreController !");
    return new PackInfoViewer(name, store);
}

PackInfoViewer::PackInfoViewer(const std::string& name, SoundStoreController* store)
    : SmartComponent(name), mStore(store)
{
    SetShouldSaveBounds(false);
    RegisterSlotImpl("UpdatePackInfo");
    RegisterSlotImpl("PackStateChanged");
}

PackInfoViewer::~PackInfoViewer() = default;

bool PackInfoViewer::RegisterSlotImpl(const std::string& name)
{
    if (name == "UpdatePackInfo")
    {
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
    mPackInfo = pack;
    mDescription = pack.description;
    mInstrumentsText = PackInfoInstrumentsText(pack.parents);
    const int32_t own = mStore != nullptr ? static_cast<int32_t>(mStore->GetScope().mInstrumentId) : 0;
    mInstrumentIcons = PackInfoInstrumentIcons(pack.icons_folder, pack.parents, own);
    UpdateCountAndPrice(mStore != nullptr ? mStore->GetCurrentPackState() : kPackNone);
    SetActionButton(pack.state);
    repaint();
}

void PackInfoViewer::UpdateCountAndPrice(int32_t packState)
{
    mPriceText = PackInfoPriceText(mPackInfo, packState);
    mCountText = PackInfoCountText(mPackInfo.preset_count, !mPriceText.empty());
    repaint();
}

void PackInfoViewer::SetActionButton(int32_t tileState)
{
    const PackInfoAction action = MakePackInfoAction(tileState);
    if (action.mTextChanged)
        mActionText = action.mText;
    mActionEnabled = action.mEnabled;
    repaint();
}

void PackInfoViewer::SetProgress(float fraction)
{
    mProgress = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    repaint();
}

void PackInfoViewer::SetDownloading(bool downloading)
{
    mDownloading = downloading;
    if (downloading)
        mFailedPack.clear();
    repaint();
}

void PackInfoViewer::SetFailedPack(const std::string& pack)
{
    mFailedPack = pack;
    repaint();
}

void PackInfoViewer::OnStoreDestroyed()
{
    mStore = nullptr;
    repaint();
}

void PackInfoViewer::OpenComponent(const std::string& text)
{
    SmartComponent::OpenComponent(text);
    if (mStore != nullptr)
        SetPackInfo(SoundStoreItem(mStore->GetCurrentPack()));
}

void PackInfoViewer::ClickAt(int x, int y)
{
    if (mStore == nullptr || mPackInfo.product_id == 0 || !mActionEnabled)
        return;
    if (!PackInfoLayout(getWidth(), getHeight()).InstallButton().Contains(x, y))
        return;
    if (mStore->GetPackTileState(mStore->GetCurrentPack().product_id) == kTileAvailable)
    {
        mStore->InstallCurrentPack();
        repaint();
    }
}

void PackInfoViewer::mouseUp(const juce::MouseEvent& event)
{
    Guarded("install click", [&] { ClickAt(event.x, event.y); });
}

void PackInfoViewer::PaintSmartComponent(juce::Graphics& g)
{
    const PackInfoLayout layout(getWidth(), getHeight());
    auto info = ToRect(layout.Text());
    if (mStore == nullptr || mPackInfo.product_id == 0)
    {
        g.setColour(kSecondary);
        g.setFont(juce::Font(12.0f));
        g.drawText(mStore == nullptr ? "" : "Choose a pack to hear its presets.", info.removeFromTop(20),
                   juce::Justification::centredLeft);
        return;
    }
    const auto iconArea = info.removeFromLeft(56).removeFromTop(56).reduced(0, 2);
    const juce::Image icon = juce::ImageCache::getFromFile(juce::File(PackIconPath(mPackInfo)));
    if (icon.isValid())
        g.drawImage(icon, iconArea.toFloat(), juce::RectanglePlacement::centred);
    else
    {
        g.setColour(kAccent.withAlpha(0.35f));
        g.fillRoundedRectangle(iconArea.toFloat(), 4.0f);
    }
    info.removeFromLeft(8);
    g.setColour(kText);
    g.setFont(juce::Font(15.0f, juce::Font::bold));
    g.drawText(mPackInfo.name, info.removeFromTop(20), juce::Justification::centredLeft, true);
    g.setColour(kSecondary);
    g.setFont(juce::Font(11.0f));
    g.drawText(mPackInfo.baseline, info.removeFromTop(16), juce::Justification::centredLeft, true);

    // The price, then the count just right of it.
    auto line = info.removeFromTop(16);
    const juce::Font priceFont(12.0f, juce::Font::bold);
    if (!mPriceText.empty())
    {
        g.setColour(kAccent);
        g.setFont(priceFont);
        const int width = int(std::ceil(priceFont.getStringWidthFloat(mPriceText)));
        g.drawText(mPriceText, line.removeFromLeft(width), juce::Justification::centredLeft);
        line.removeFromLeft(8);
    }
    g.setColour(kSecondary);
    g.setFont(juce::Font(11.0f));
    g.drawText(mCountText, line, juce::Justification::centredLeft, true);
    if (!mInstrumentsText.empty())
        g.drawText(mInstrumentsText, info.removeFromTop(16), juce::Justification::centredLeft, true);
    g.setColour(kText);
    g.drawFittedText(mDescription, info, juce::Justification::topLeft, 2);

    // The other instruments' icons just above the button.
    int iconX = layout.InstallButton().x;
    for (const std::string& path : mInstrumentIcons)
    {
        const juce::Image image = juce::ImageCache::getFromFile(juce::File(juce::String::fromUTF8(path.c_str())));
        if (image.isValid())
        {
            g.drawImage(image, juce::Rectangle<float>(float(iconX), float(layout.InstallButton().y - 26), 20.0f, 20.0f),
                        juce::RectanglePlacement::centred);
            iconX += 24;
        }
    }
    const auto button = ToRect(layout.InstallButton());
    const bool active = mActionEnabled && mStore->GetPackTileState(mPackInfo.product_id) == kTileAvailable;
    g.setColour(active ? kAccent : kTile);
    g.fillRoundedRectangle(button.toFloat(), 3.0f);
    g.setColour(active ? juce::Colour(0xFF0B0C0F) : (mActionEnabled ? kText : kSecondary));
    g.setFont(juce::Font(11.0f, juce::Font::bold));
    g.drawText(mActionText, button, juce::Justification::centred);
    if (IsShowingFailure())
    {
        g.setColour(kError);
        g.setFont(juce::Font(11.0f));
        g.drawText("Download failed", ToRect(layout.ProgressBar()).expanded(0, 8), juce::Justification::centredLeft,
                   true);
    }
    if (mDownloading)
    {
        const auto bar = ToRect(layout.ProgressBar()).toFloat();
        g.setColour(kTile);
        g.fillRoundedRectangle(bar, 3.0f);
        g.setColour(kAccent);
        g.fillRoundedRectangle(bar.withWidth(bar.getWidth() * mProgress), 3.0f);
    }
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
