#pragma once
// The big buttons of the live view: a song of the live panel
// (PlaylistLiveItem) and a preset of the shown song (PresetLiveComponent).
// Both paint the live item looks: one text colour and one background per
// state, the hover colour under the mouse, the text from its x position.

#include "Widgets/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <string>

namespace Quarvin::JuceQuarvinLib::Playlists
{

class PlaylistLiveItemAttributes;

// Colours given by the live item attributes; a transparent one is no colour.
struct LiveItemLook
{
    juce::Colour mTextOff{0u};
    juce::Colour mTextOn{0u};
    juce::Colour mHover{0u};
    juce::Colour mBackgroundOn{0u};
    int mTextX = 0;
};

class LiveButton : public Button
{
public:
    explicit LiveButton(const std::string& text);

    void SetLook(const LiveItemLook& look);
    const LiveItemLook& GetLook() const { return mLook; }
    // The background of the off state: the container's own.
    void SetOffBackground(juce::Colour colour);
    // The label, in both states.
    void SetLabel(const std::string& text);
    void SetLiveFont(const juce::Font& font) { mLiveFont = font; }
    const juce::Font& GetLiveFont() const { return mLiveFont; }
    // A highlight replaces the background of the state until cleared.
    void SetHighlight(std::optional<juce::Colour> colour);
    bool IsHighlighted() const { return mHighlight.has_value(); }
    // What it paints with now.
    juce::Colour GetShownTextColour() const;
    juce::Colour GetShownBackground() const;
    // Repaints on mouse enter and exit only with a visible hover colour.
    bool RepaintsOnMouseActivity() const { return mLook.mHover.getAlpha() != 0; }

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

private:
    LiveItemLook mLook;
    juce::Colour mOffBackground{0u};
    std::optional<juce::Colour> mHighlight;
    juce::Font mLiveFont;
};

// One song of the live panel.
class PlaylistLiveItem : public LiveButton
{
public:
    using LiveButton::LiveButton;
};

// One preset of the shown song: the song's index and the preset's own
// index in it (which a preset without a button may leave apart from the
// button's place).
class PresetLiveComponent : public LiveButton
{
public:
    PresetLiveComponent(const std::string& text, int songIndex, int presetIndex)
        : LiveButton(text), mSongIndex(songIndex), mPresetIndex(presetIndex)
    {
    }
    int GetSongIndex() const { return mSongIndex; }
    int GetPresetIndex() const { return mPresetIndex; }

private:
    int mSongIndex;
    int mPresetIndex;
};

// Row height of a live column: the container's scale times the item height.
int LiveRowHeight(float scale, int itemHeight);

// Gives a new button its place (the container's width, rowHeight high at y),
// the container's background and font (0.44 of the row height) and the item
// looks, and hands it to the container as its frontmost child.
void PlaceLiveButton(DeclarativeUI::SmartComponent& container, const PlaylistLiveItemAttributes& attributes,
                     LiveButton& button, int rowHeight, int y);

} // namespace Quarvin::JuceQuarvinLib::Playlists
