#pragma once
// "liveplaylistpanel": the playlists as songs for the stage. The panel is
// the column of song buttons inside the "Playlist Live Viewport" scroller;
// the presets of the shown song are in the "Live Playlist Component" beside
// it, and "Stage Choose Concert Menu Button" opens the list of concerts.
// A click on a preset loads it, a click on a song shows it and loads its
// first preset, Up and Down step through the presets of all songs. The
// names of the shown song and of the current preset go out as text signals.

#include "Playlists/PlaylistLiveComponent.h"
#include "Playlists/PlaylistLiveItem.h"
#include "Playlists/PlaylistLiveItemAttributes.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "PresetDB/PlaylistController.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;
class ProjectController;
}

namespace Quarvin::JuceQuarvinLib::Controls
{
class ZoomableComponent;
}

namespace Quarvin::JuceQuarvinLib::Playlists
{

class PlaylistLivePanel : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public PlaylistController::IView,
                          public PlaylistLiveItemAttributes,
                          private juce::Timer
{
public:
    static constexpr const char* kSongsViewport = "Playlist Live Viewport";
    static constexpr const char* kLiveComponent = "Live Playlist Component";
    static constexpr const char* kConcertMenuButton = "Stage Choose Concert Menu Button";
    // What the concert button says, through "NewTooltipMessage", when there is no concert to list.
    static constexpr const char* kNoConcerts = "No concerts yet: save one in CONCERTS";

    // Without a controller the panel binds to the preset manager's playlists
    // as soon as they exist.
    PlaylistLivePanel(const std::string& name, IPresetManager* manager, PlaylistController* controller = nullptr);
    ~PlaylistLivePanel() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Throws CException when a companion is missing.
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void UpdateLayout() override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    void OnPlaylistsChanged() override;
    void OnCurrentPresetChanged(int row) override;
    void AutoScrollToIndex(int row) override;
    void HighlightRow(int row) override;

    void PreviousPreset();
    void NextPreset();
    void PreviousSong();
    void NextSong();
    // Shows that song; its first preset loads when the current preset
    // belongs to another song.
    void SelectSong(int song);

    int GetShownSong() const { return mShownSong; }
    bool IsHighlightPending() const { return mHighlightPending; }
    const std::vector<std::unique_ptr<PlaylistLiveItem>>& GetSongButtons() const { return mSongButtons; }
    PlaylistLiveComponent* GetLiveComponent() const { return mLiveComponent; }
    PlaylistController* GetController() const { return mController; }
    // The concerts the menu lists, the current one ticked (id = place + 1).
    juce::PopupMenu BuildConcertMenu() const;
    // What choosing menu item id does.
    void ChooseConcert(int id);

private:
    void Bind(PlaylistController* controller);
    void timerCallback() override;
    void RestoreButtonStates();
    void StopListeningToPresetButtons();
    void ListenToPresetButtons();
    // The song of a row and its place in it (-1 for the header); a row past
    // the last song is the last song's first preset.
    std::pair<int, int> SongAndPosition(int row) const;
    int SongOfCurrentRow() const;
    void ScrollInto(Controls::ZoomableComponent* viewport, juce::Component& item);
    void Post(const char* what, std::function<void(PlaylistLivePanel&)> body);
    void Emit(std::unique_ptr<boost::signals2::signal<void(const std::string&)>>& signal, const std::string& text);
    ProjectController* FindProjects() const;
    // The window's line ("NewTooltipMessage"), when the interface connects it;
    // every click and step of the panel empties it first.
    void SayOnLine(const std::string& text);

    IPresetManager* mManager = nullptr;
    PlaylistController* mController = nullptr;
    Controls::ZoomableComponent* mSongsViewport = nullptr;
    DeclarativeUI::SmartComponent* mConcertMenuButton = nullptr;
    PlaylistLiveComponent* mLiveComponent = nullptr;
    bool mHighlightPending = false;
    int mShownSong = 0;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mSongNameChanged;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mSongNotesChanged;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mPresetNameChanged;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mPresetCommentsChanged;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mSongPresetNameChanged;
    std::vector<std::unique_ptr<PlaylistLiveItem>> mSongButtons;
};

} // namespace Quarvin::JuceQuarvinLib::Playlists
