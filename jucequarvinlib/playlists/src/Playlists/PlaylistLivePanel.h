#pragma once
// The live panel ("playlistlivepanel"): the playlists as songs for the
// stage, in big buttons. The song list on the left, the presets of the
// current song on the right, the current preset lit; buttons and the slots
// "previous-preset", "next-preset", "previous-song" and "next-song" step
// through them. The panel follows the current preset wherever it changes.

#include "Playlists/PlaylistLiveItemAttributes.h"
#include "Playlists/PlaylistLook.h"
#include "DeclarativeUI/SmartComponent.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "PresetDB/PlaylistController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;
}

namespace Quarvin::JuceQuarvinLib::Playlists
{

// Colours given to a button by the live item attributes; a transparent one
// leaves the panel's colour.
struct LiveItemLook
{
    juce::Colour mTextOff{0u};
    juce::Colour mTextOn{0u};
    juce::Colour mHover{0u};
    juce::Colour mBackgroundOn{0u};
    int mTextX = 0;
};

// One big button of the panel.
class LiveItem : public juce::Component
{
public:
    LiveItem(const std::string& text, const PlaylistColours& colours, float fontHeight);
    void SetLook(const LiveItemLook& look);
    const LiveItemLook& GetLook() const { return mLook; }
    // The colours it paints with now.
    juce::Colour GetCurrentTextColour() const;
    juce::Colour GetCurrentBackground() const;
    // Repaints on mouse enter and exit only with a visible hover colour.
    bool RepaintsOnMouseActivity() const { return mLook.mHover.getAlpha() != 0; }
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void SetLit(bool lit);
    bool IsLit() const { return mLit; }
    const std::string& GetText() const { return mText; }
    std::function<void()> mOnClick;
    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    std::string mText;
    const PlaylistColours& mColours;
    float mFontHeight;
    bool mLit = false;
    LiveItemLook mLook;
};

class PlaylistLivePanel : public DeclarativeUI::SmartComponent,
                          public PlaylistLiveItemAttributes,
                          public PlaylistController::IView,
                          private juce::Timer
{
public:
    // Without a controller the panel shows a notice and binds to the preset
    // manager's playlists as soon as they exist.
    PlaylistLivePanel(const std::string& name, PlaylistController* controller, IPresetManager* manager = nullptr);
    ~PlaylistLivePanel() override;

    // "playlistlivepanel": "item-h", colours as the playlist editor's, and the
    // live item attributes ("item-height" wins over "item-h").
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void PreviousPreset();
    void NextPreset();
    void PreviousSong();
    void NextSong();
    // Shows that song; its first preset becomes current when the current
    // preset belongs to another song.
    void SelectSong(int song);
    int GetCurrentSong() const { return mCurrentSong; }
    const std::vector<std::unique_ptr<LiveItem>>& GetSongItems() const { return mSongItems; }
    const std::vector<std::unique_ptr<LiveItem>>& GetPresetItems() const { return mPresetItems; }
    LiveItem& GetNavigation(int index) { return *mNavigation[static_cast<size_t>(index)]; }
    juce::Viewport& GetSongViewport() { return mSongView; }
    juce::Viewport& GetPresetViewport() { return mPresetView; }

    void OnPlaylistsChanged() override;
    void OnCurrentPresetChanged(int row) override;
    void AutoScrollToIndex(int row) override;
    void HighlightRow(int) override {}

    bool RegisterSlotImpl(const std::string& name) override;
    void resized() override;
    void PaintSmartComponent(juce::Graphics& g) override;

    PlaylistColours mColours;
    int mItemHeight = 52;

private:
    void Rebuild();
    void UpdateLit();
    void LayoutItems();
    void ScrollTo(int song, int preset);
    void Post(const char* what, std::function<void(PlaylistLivePanel&)> body);
    void timerCallback() override;
    void Bind(PlaylistController* controller);

    PlaylistController* mController = nullptr;
    IPresetManager* mManager = nullptr;
    int mCurrentSong = 0;
    juce::Viewport mSongView;
    juce::Viewport mPresetView;
    juce::Component mSongContent;
    juce::Component mPresetContent;
    std::vector<std::unique_ptr<LiveItem>> mSongItems;
    std::vector<std::unique_ptr<LiveItem>> mPresetItems;
    std::vector<int> mPresetRows;
    std::vector<std::unique_ptr<LiveItem>> mNavigation;
};

} // namespace Quarvin::JuceQuarvinLib::Playlists
