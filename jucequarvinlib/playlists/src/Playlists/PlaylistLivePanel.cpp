#include "Playlists/PlaylistLivePanel.h"

#include "Playlists/PlaylistComponent.h"
#include "Playlists/PlaylistRowModel.h"

#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib::Playlists
{

namespace
{
constexpr int kGap = 6;
constexpr const char* kNavigationTexts[] = {"<  Song", "Song  >", "<  Preset", "Preset  >"};
} // namespace

LiveItem::LiveItem(const std::string& text, const PlaylistColours& colours, float fontHeight)
    : mText(text), mColours(colours), mFontHeight(fontHeight)
{
    setName(juce::String::fromUTF8(text.c_str()));
}

void LiveItem::SetLit(bool lit)
{
    if (lit != mLit)
    {
        mLit = lit;
        repaint();
    }
}

void LiveItem::SetLook(const LiveItemLook& look)
{
    mLook = look;
    repaint();
}

juce::Colour LiveItem::GetCurrentTextColour() const
{
    if (mLit)
        return mLook.mTextOn.getAlpha() != 0 ? mLook.mTextOn : juce::Colours::white;
    return mLook.mTextOff.getAlpha() != 0 ? mLook.mTextOff : mColours.mText;
}

juce::Colour LiveItem::GetCurrentBackground() const
{
    if (mLit)
        return mLook.mBackgroundOn.getAlpha() != 0 ? mLook.mBackgroundOn : mColours.mItemHover;
    if (mLook.mHover.getAlpha() != 0 && isMouseOver(false))
        return mLook.mHover;
    return mColours.mHeader;
}

void LiveItem::mouseEnter(const juce::MouseEvent&)
{
    if (RepaintsOnMouseActivity())
        repaint();
}

void LiveItem::mouseExit(const juce::MouseEvent&)
{
    if (RepaintsOnMouseActivity())
        repaint();
}

void LiveItem::paint(juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced(1.f);
    g.setColour(GetCurrentBackground());
    g.fillRoundedRectangle(area, 6.f);
    g.setColour(mLit ? mColours.mActiveText : mColours.mSeparator);
    g.drawRoundedRectangle(area, 6.f, mLit ? 2.f : 1.f);
    g.setColour(GetCurrentTextColour());
    g.setFont(PlaylistFont(mFontHeight, mLit));
    // Text from its x position (12 when none is given), left and centred.
    const int textX = mLook.mTextX > 0 ? mLook.mTextX : 12;
    g.drawText(juce::String::fromUTF8(mText.c_str()), getLocalBounds().withTrimmedLeft(textX).withTrimmedRight(12),
               juce::Justification::centredLeft, true);
}

void LiveItem::mouseUp(const juce::MouseEvent& event)
{
    if (mOnClick && getLocalBounds().contains(event.getPosition()) && !event.mods.isPopupMenu())
        Guarded("live item", mOnClick);
}

PlaylistLivePanel::PlaylistLivePanel(const std::string& name, PlaylistController* controller, IPresetManager* manager)
    : SmartComponent(name), mManager(manager)
{
    mSongView.setViewedComponent(&mSongContent, false);
    mPresetView.setViewedComponent(&mPresetContent, false);
    mSongView.setScrollBarsShown(true, false);
    mPresetView.setScrollBarsShown(true, false);
    addAndMakeVisible(mSongView);
    addAndMakeVisible(mPresetView);
    const std::function<void()> steps[] = {[this] { PreviousSong(); }, [this] { NextSong(); },
                                           [this] { PreviousPreset(); }, [this] { NextPreset(); }};
    for (size_t i = 0; i < 4; ++i)
    {
        auto item = std::make_unique<LiveItem>(kNavigationTexts[i], mColours, 18.f);
        item->mOnClick = steps[i];
        addAndMakeVisible(item.get());
        mNavigation.push_back(std::move(item));
    }
    if (controller != nullptr)
        Bind(controller);
    else
        startTimer(PlaylistComponent::kBindRetryMs);
}

PlaylistLivePanel::~PlaylistLivePanel()
{
    stopTimer();
    if (mController != nullptr)
        mController->RemoveView(this);
}

void PlaylistLivePanel::Bind(PlaylistController* controller)
{
    mController = controller;
    mController->AddView(this);
    Rebuild();
    repaint();
}

void PlaylistLivePanel::timerCallback()
{
    Guarded("live bind", [this] {
        if (PlaylistController* controller = FindPlaylists(mManager))
        {
            stopTimer();
            Bind(controller);
        }
    });
}

DeclarativeUI::SmartComponent* PlaylistLivePanel::Create(xml_tools::Node* node, const std::string& name,
                                                         SShared& shared)
{
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.generator);
    IPresetManager* manager = builder != nullptr ? builder->GetPresetManager() : nullptr;
    auto panel = std::make_unique<PlaylistLivePanel>(name, FindPlaylists(manager), manager);
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const double itemHeight = UIBuilderUtils::GetAttributeDouble("item-h", node, style, 52.0, shared.numericConstants);
    panel->mItemHeight = std::isfinite(itemHeight) ? std::clamp(static_cast<int>(itemHeight), 20, 200) : 52;
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const auto colour = [&](const char* attribute, juce::Colour& target) {
        target = AColour::GetOptionalColourAttribute(attribute, node, style, target, context);
    };
    colour("bg-color", panel->mColours.mBackground);
    colour("text-color", panel->mColours.mText);
    colour("text-color-active", panel->mColours.mActiveText);
    colour("item-hover-color", panel->mColours.mItemHover);
    colour("separator-color", panel->mColours.mSeparator);
    colour("header-color", panel->mColours.mHeader);
    panel->ReadAttributes(node, shared);
    if (UIBuilderUtils::GetAttribute("item-height", node, style) != nullptr)
        panel->mItemHeight = std::clamp(panel->PlaylistLiveItemAttributes::mItemHeight, 20, 200);
    panel->Rebuild();
    return panel.release();
}

void PlaylistLivePanel::Post(const char* what, std::function<void(PlaylistLivePanel&)> body)
{
    juce::Component::SafePointer<PlaylistLivePanel> safe(this);
    juce::MessageManager::callAsync([safe, what, body = std::move(body)] {
        if (auto* panel = safe.getComponent())
            Guarded(what, [&] { body(*panel); });
    });
}

// ---- stepping

void PlaylistLivePanel::PreviousPreset()
{
    if (mController == nullptr)
        return;
    const PresetStep step = StepToPreset(mController->GetRows(), mController->GetCurrentRow(), -1);
    if (step.mPresetRow >= 0)
        mController->SelectPreset(step.mPresetRow, false, false);
    else
        mController->MarkCurrentRow(step.mParkRow);
}

void PlaylistLivePanel::NextPreset()
{
    if (mController == nullptr)
        return;
    const PresetStep step = StepToPreset(mController->GetRows(), mController->GetCurrentRow(), 1);
    if (step.mPresetRow >= 0)
        mController->SelectPreset(step.mPresetRow, false, false);
    else
        mController->MarkCurrentRow(step.mParkRow);
}

void PlaylistLivePanel::PreviousSong()
{
    if (mCurrentSong > 0)
        SelectSong(mCurrentSong - 1);
}

void PlaylistLivePanel::NextSong()
{
    if (mController == nullptr)
        return;
    if (mCurrentSong + 1 < static_cast<int>(mController->GetPlaylists().size()))
        SelectSong(mCurrentSong + 1);
}

void PlaylistLivePanel::SelectSong(int song)
{
    if (mController == nullptr)
        return;
    const auto& playlists = mController->GetPlaylists();
    if (song < 0 || song >= static_cast<int>(playlists.size()))
        return;
    const int playing = SongOfRow(mController->GetRows(), mController->GetCurrentRow());
    if (song != playing && !playlists[static_cast<size_t>(song)].presets.empty())
        mController->SelectPreset(mController->GetHeaderRowOfPlaylist(song) + 1, false, false);
    if (song != mCurrentSong)
    {
        mCurrentSong = song;
        Rebuild();
    }
}

// ---- controller notifications

void PlaylistLivePanel::OnPlaylistsChanged()
{
    if (mController == nullptr)
        return;
    const int count = static_cast<int>(mController->GetPlaylists().size());
    mCurrentSong = std::clamp(mCurrentSong, 0, std::max(0, count - 1));
    Rebuild();
}

void PlaylistLivePanel::OnCurrentPresetChanged(int)
{
    UpdateLit();
}

void PlaylistLivePanel::AutoScrollToIndex(int row)
{
    if (mController == nullptr)
        return;
    const auto& rows = mController->GetRows();
    const int song = SongOfRow(rows, row);
    const int preset = PresetIndexOfRow(rows, row);
    if (song < 0)
        return;
    Post("live scroll", [song, preset](PlaylistLivePanel& panel) { panel.ScrollTo(song, preset); });
}

void PlaylistLivePanel::ScrollTo(int song, int preset)
{
    if (mController == nullptr)
        return;
    if (song != mCurrentSong && song < static_cast<int>(mController->GetPlaylists().size()))
    {
        mCurrentSong = song;
        Rebuild();
    }
    const auto centre = [](juce::Viewport& view, juce::Component& item) {
        const int top = item.getY();
        const int visibleTop = view.getViewPositionY();
        const int visibleBottom = visibleTop + view.getViewHeight();
        if (top >= visibleTop && item.getBottom() <= visibleBottom)
            return;
        view.setViewPosition(0, top + item.getHeight() / 2 - view.getViewHeight() / 2);
    };
    if (song >= 0 && song < static_cast<int>(mSongItems.size()))
        centre(mSongView, *mSongItems[static_cast<size_t>(song)]);
    // The first preset and the song's header never scroll the presets back.
    if (preset >= 1 && preset < static_cast<int>(mPresetItems.size()))
        centre(mPresetView, *mPresetItems[static_cast<size_t>(preset)]);
}

// ---- items

void PlaylistLivePanel::Rebuild()
{
    for (auto& item : mNavigation)
        ApplyToButton(*item, GetGlobalScale());
    if (mController == nullptr)
        return;
    mSongItems.clear();
    mPresetItems.clear();
    mPresetRows.clear();
    const auto& playlists = mController->GetPlaylists();
    const float songFont = static_cast<float>(mItemHeight) * 0.42f;
    for (size_t s = 0; s < playlists.size(); ++s)
    {
        auto item = std::make_unique<LiveItem>(std::to_string(s + 1) + "   " + playlists[s].name, mColours, songFont);
        const int song = static_cast<int>(s);
        item->mOnClick = [this, song] {
            Post("live song", [song](PlaylistLivePanel& panel) { panel.SelectSong(song); });
        };
        ApplyToButton(*item, GetGlobalScale());
        mSongContent.addAndMakeVisible(item.get());
        mSongItems.push_back(std::move(item));
    }
    if (mCurrentSong >= 0 && mCurrentSong < static_cast<int>(playlists.size()))
    {
        const int header = mController->GetHeaderRowOfPlaylist(mCurrentSong);
        const auto& presets = playlists[static_cast<size_t>(mCurrentSong)].presets;
        for (size_t p = 0; p < presets.size(); ++p)
        {
            auto item = std::make_unique<LiveItem>(PresetRowLabel(presets[p].idx, presets[p].name), mColours,
                                                   static_cast<float>(mItemHeight) * 0.46f);
            const int row = header + 1 + static_cast<int>(p);
            item->mOnClick = [this, row] {
                Post("live preset", [row](PlaylistLivePanel& panel) { panel.mController->SelectPreset(row, false, false); });
            };
            ApplyToButton(*item, GetGlobalScale());
            mPresetContent.addAndMakeVisible(item.get());
            mPresetItems.push_back(std::move(item));
            mPresetRows.push_back(row);
        }
    }
    LayoutItems();
    UpdateLit();
}

void PlaylistLivePanel::UpdateLit()
{
    if (mController == nullptr)
        return;
    const int current = mController->GetCurrentRow();
    const int playing = SongOfRow(mController->GetRows(), current);
    for (size_t s = 0; s < mSongItems.size(); ++s)
        mSongItems[s]->SetLit(static_cast<int>(s) == playing);
    for (size_t p = 0; p < mPresetItems.size(); ++p)
        mPresetItems[p]->SetLit(mPresetRows[p] == current);
    repaint();
}

void PlaylistLivePanel::LayoutItems()
{
    const auto place = [this](juce::Viewport& view, juce::Component& content,
                              std::vector<std::unique_ptr<LiveItem>>& items) {
        const int width = std::max(0, view.getMaximumVisibleWidth());
        int y = 0;
        for (auto& item : items)
        {
            item->setBounds(0, y, width, mItemHeight);
            y += mItemHeight + kGap;
        }
        content.setSize(width, std::max(y, 1));
    };
    place(mSongView, mSongContent, mSongItems);
    place(mPresetView, mPresetContent, mPresetItems);
}

void PlaylistLivePanel::resized()
{
    SmartComponent::resized();
    auto area = getLocalBounds().reduced(kGap);
    auto bar = area.removeFromTop(44);
    const int buttonWidth = (bar.getWidth() - 3 * kGap) / 4;
    for (auto& item : mNavigation)
    {
        item->setBounds(bar.removeFromLeft(buttonWidth));
        bar.removeFromLeft(kGap);
    }
    area.removeFromTop(kGap);
    mSongView.setBounds(area.removeFromLeft(area.getWidth() * 2 / 5));
    area.removeFromLeft(kGap);
    mPresetView.setBounds(area);
    LayoutItems();
}

void PlaylistLivePanel::PaintSmartComponent(juce::Graphics& g)
{
    g.fillAll(mColours.mBackground);
    if (mSongItems.empty())
    {
        g.setColour(mColours.mText);
        g.setFont(PlaylistFont(16.f));
        g.drawText(mController == nullptr ? PlaylistComponent::kWaiting : "No songs yet: make a playlist in the editor.",
                   mSongView.getBounds(), juce::Justification::centredTop, true);
    }
}

bool PlaylistLivePanel::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    const auto plain = [&](void (PlaylistLivePanel::*operation)()) {
        RegisterSlot<void()>(name, e_void_void, [this, name, operation] {
            Guarded(name.c_str(), [&] { (this->*operation)(); });
        });
        return true;
    };
    if (name == "previous-preset")
        return plain(&PlaylistLivePanel::PreviousPreset);
    if (name == "next-preset")
        return plain(&PlaylistLivePanel::NextPreset);
    if (name == "previous-song")
        return plain(&PlaylistLivePanel::PreviousSong);
    if (name == "next-song")
        return plain(&PlaylistLivePanel::NextSong);
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
