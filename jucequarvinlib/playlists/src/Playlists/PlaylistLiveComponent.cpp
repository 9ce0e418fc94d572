/*
 * Builds one song's preset rows into a stacked column of buttons. SetPlaylist keeps the song name
 * and the rows, drops the old buttons and places new ones from y = 0 downwards, each starting at
 * the bottom of the one before; SizeToButtons then fits the component to the last bottom.
 * UpdateLayout sizes the column to the buttons it has and rebuilds none. The scroller is looked up
 * once the GUI is loaded and only pointed to, not owned.
 */
#include "Playlists/PlaylistLiveComponent.h"

#include "Playlists/PlaylistLook.h"

#include "CException.h"
#include "UIControls/Layout/ZoomableComponent.h"

namespace Quarvin::JuceQuarvinLib::Playlists
{

PlaylistLiveComponent::PlaylistLiveComponent(const std::string& name) : SmartComponent(name)
{
    SetFont(PlaylistFont(14.f));
}

PlaylistLiveComponent::~PlaylistLiveComponent()
{
    ClearButtons();
}

DeclarativeUI::SmartComponent* PlaylistLiveComponent::Create(xml_tools::Node* node, const std::string& name,
                                                             SShared& shared)
{
    // The unique_ptr frees the component if ReadAttributes throws; after release the caller holds
    // the only pointer.
    auto component = std::make_unique<PlaylistLiveComponent>(name);
    component->ReadAttributes(node, shared);
    return component.release();
}

void PlaylistLiveComponent::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    mContentViewport = root != nullptr ? dynamic_cast<Controls::ZoomableComponent*>(root->FindChild(kContentViewport, true))
                                       : nullptr;
    if (mContentViewport == nullptr)
        throw CException("Cannot find zoomable parent of PlaylistLiveComponent(" + getName().toStdString() +
                             ") named Playlist Content Viewport",
                         "InitAfterAllGUILoaded", 86);
}

void PlaylistLiveComponent::UpdateLayout()
{
    for (auto& button : mPresetButtons)
        button->UpdateLayout();
    SmartComponent::UpdateLayout();
    SizeToButtons();
}

void PlaylistLiveComponent::ClearButtons()
{
    // Runs backwards so that a removal does not shift the indices still to visit. The child list
    // holds plain pointers, while mPresetButtons owns the buttons and destroys them below.
    for (int i = getNumChildComponents() - 1; i >= 0; --i)
        removeChildComponent(i);
    while (!mPresetButtons.empty())
        mPresetButtons.pop_back();
}

void PlaylistLiveComponent::SetPlaylist(const std::string& songName, int songIndex,
                                        const std::vector<PlaylistPresetRow>& presets)
{
    mSongName = songName;
    // A caller may hand back the vector from GetPresets(); the rows are then already in place.
    if (&presets != &mPresets)
        mPresets = presets;
    ClearButtons();
    const int rowHeight = LiveRowHeight(GetGlobalScale(), mItemHeight);
    int y = 0;
    for (const PlaylistPresetRow& preset : mPresets)
    {
        // A preset without a name or a file has nothing to load.
        if (preset.name.empty() || preset.filePath.empty())
            continue;
        auto button = std::make_unique<PresetLiveComponent>(preset.name, songIndex, preset.idx);
        PlaceLiveButton(*this, *this, *button, rowHeight, y);
        button->SetLabel(preset.name);
        button->SetToggleState(false);
        y = button->getBottom();
        mPresetButtons.push_back(std::move(button));
    }
    SizeToButtons();
}

void PlaylistLiveComponent::SizeToButtons()
{
    SizeLiveColumn(*this, mPresetButtons);
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
