#pragma once
// "liveplaylistcomponent": the presets of one song of the live panel as a
// column of big buttons, inside the "Playlist Content Viewport" scroller.
// It is as high as its buttons, and hidden when it has none.

#include "Playlists/PlaylistLiveItem.h"
#include "Playlists/PlaylistLiveItemAttributes.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "PresetDB/PlaylistController.h"

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Controls
{
class ZoomableComponent;
}

namespace Quarvin::JuceQuarvinLib::Playlists
{

class PlaylistLiveComponent : public DeclarativeUI::SmartComponent, public PlaylistLiveItemAttributes
{
public:
    static constexpr const char* kContentViewport = "Playlist Content Viewport";

    explicit PlaylistLiveComponent(const std::string& name);
    ~PlaylistLiveComponent() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Throws CException when the root holds no zoomable content viewport.
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void UpdateLayout() override;

    // One button per preset with a name and a path; ("", -1, {}) empties it.
    void SetPlaylist(const std::string& songName, int songIndex, const std::vector<PlaylistPresetRow>& presets);

    const std::string& GetSongName() const { return mSongName; }
    const std::vector<PlaylistPresetRow>& GetPresets() const { return mPresets; }
    const std::vector<std::unique_ptr<PresetLiveComponent>>& GetPresetButtons() const { return mPresetButtons; }
    Controls::ZoomableComponent* GetContentViewport() const { return mContentViewport; }

private:
    void ClearButtons();
    void SizeToButtons();

    std::string mSongName;
    std::vector<PlaylistPresetRow> mPresets;
    std::vector<std::unique_ptr<PresetLiveComponent>> mPresetButtons;
    Controls::ZoomableComponent* mContentViewport = nullptr;
};

// Bounds (0, 0, width, bottom of the last button) and visible; without
// buttons (0, 0, parent's width, 1) and hidden.
template <typename Buttons>
void SizeLiveColumn(juce::Component& column, const Buttons& buttons)
{
    const int bottom = buttons.empty() ? 0 : buttons.back()->getBottom();
    if (bottom != 0)
    {
        column.setBounds(0, 0, column.getWidth(), bottom);
        column.setVisible(true);
    }
    else
    {
        const int width = column.getParentComponent() != nullptr ? column.getParentWidth() : column.getWidth();
        column.setBounds(0, 0, width, 1);
        column.setVisible(false);
    }
    column.repaint();
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
