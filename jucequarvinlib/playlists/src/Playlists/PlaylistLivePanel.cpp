/*
 * Shows the controller's playlists as a column of song buttons and fills the preset column and the
 * text signals for one of them. The controller holds playlists, rows and the current row; the
 * panel adds mShownSong, the song on display, which may differ from the song of the current row.
 * OnPlaylistsChanged rebuilds both columns from that state, while OnCurrentPresetChanged only
 * updates the lit preset and the texts. Clicks on songs and presets are posted, since they may
 * destroy the clicked button; keys and slots act at once.
 */
#include "Playlists/PlaylistLivePanel.h"

#include "Playlists/PlaylistComponent.h"
#include "Playlists/PlaylistLook.h"
#include "Playlists/PlaylistRowModel.h"

#include "Browser/BrowserModelAccess.h"
#include "CException.h"
#include "DeclarativeUI/UIBuilder.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"
#include "Projects/ProjectController.h"
#include "UIControls/Layout/ZoomableComponent.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::Playlists
{

PlaylistLivePanel::PlaylistLivePanel(const std::string& name, IPresetManager* manager, PlaylistController* controller)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mManager(manager)
{
    SetFont(PlaylistFont(14.f));
    setWantsKeyboardFocus(true);
    if (controller == nullptr)
        controller = FindPlaylists(manager);
    // Without a controller the panel starts empty and the timer looks for one every kBindRetryMs.
    if (controller != nullptr)
        Bind(controller);
    else
        startTimer(PlaylistComponent::kBindRetryMs);
}

// Detaches the panel from whatever could still call it before its own buttons go. The preset
// column and the menu button belong to others and may go first; onSmartComponentBeingDeleted then
// nulls their pointers, which the checks here rely on.
PlaylistLivePanel::~PlaylistLivePanel()
{
    stopTimer();
    if (mController != nullptr)
        mController->RemoveView(this);
    StopListeningToPresetButtons();
    if (mLiveComponent != nullptr)
        mLiveComponent->RemoveListener(this);
    if (mConcertMenuButton != nullptr)
        mConcertMenuButton->RemoveListener(this);
    for (auto& button : mSongButtons)
        button->RemoveListener(this);
    while (!mSongButtons.empty())
        mSongButtons.pop_back();
}

DeclarativeUI::SmartComponent* PlaylistLivePanel::Create(xml_tools::Node* node, const std::string& name,
                                                         SShared& shared)
{
    auto panel = std::make_unique<PlaylistLivePanel>(name, Browser::FindPresetManager(shared));
    panel->ReadAttributes(node, shared);
    return panel.release();
}

void PlaylistLivePanel::Bind(PlaylistController* controller)
{
    // The panel fills itself straight away instead of waiting for the next change of the
    // playlists.
    mController = controller;
    mController->AddView(this);
    OnPlaylistsChanged();
}

void PlaylistLivePanel::timerCallback()
{
    Guarded("live bind", [this] {
        if (PlaylistController* controller = FindPlaylists(mManager))
        {
            // Stopped before Bind, so that an exception in there does not leave the timer binding
            // again at every tick.
            stopTimer();
            Bind(controller);
        }
    });
}

// The entry holds a pointer to the signal, hence the double dereference. Without such a signal, or
// with a value of another type, any_cast gives null or is not reached, and the text is dropped.
void PlaylistLivePanel::SayOnLine(const std::string& text)
{
    DeclarativeUI::SSignalSlotEntry line;
    if (GetSignal("NewTooltipMessage", line))
        if (auto* const* signal = boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(&line.value))
            (**signal)(text);
}

ProjectController* PlaylistLivePanel::FindProjects() const
{
    IPresetBrowser* browser = mManager != nullptr ? mManager->GetPresetBrowser() : nullptr;
    return browser != nullptr ? browser->GetProjectController() : nullptr;
}

// Finds the components the panel works with by name, so the whole tree must exist by now. A
// missing one throws, as does a songs viewport or preset column of the wrong type.
void PlaylistLivePanel::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    setVisible(true);
    const auto find = [root](const char* name) { return root != nullptr ? root->FindChild(name, true) : nullptr; };
    mSongsViewport = dynamic_cast<Controls::ZoomableComponent*>(find(kSongsViewport));
    if (mSongsViewport == nullptr)
        throw CException("Cannot find zoomable parent of PlaylistLivePanel.", "InitAfterAllGUILoaded", 307);
    mLiveComponent = dynamic_cast<PlaylistLiveComponent*>(find(kLiveComponent));
    if (mLiveComponent == nullptr)
        throw CException(std::string("Cannot find \"") + kLiveComponent + "\" for PlaylistLivePanel.",
                         "InitAfterAllGUILoaded", 312);
    mLiveComponent->AddListener(this);
    mConcertMenuButton = find(kConcertMenuButton);
    if (mConcertMenuButton == nullptr)
        throw CException(std::string("Cannot find \"") + kConcertMenuButton + "\" button for PlaylistLivePanel.",
                         "InitAfterAllGUILoaded", 318);
    mConcertMenuButton->AddListener(this);
    if (mController != nullptr)
    {
        mController->AddView(this);
        // A rebuild during construction ran before mLiveComponent was found and left the preset
        // column out; this one fills it.
        OnPlaylistsChanged();
    }
}

// Rebuilds the buttons rather than moving them, because row height, font and text position depend
// on the global scale and are set when a button is placed.
void PlaylistLivePanel::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    OnPlaylistsChanged();
}

// ---- the rows

std::pair<int, int> PlaylistLivePanel::SongAndPosition(int row) const
{
    // Turns a controller row into a song and a preset position in it. With a song's header at row
    // 4, row 4 gives position -1, row 5 gives 0 and row 7 gives 2. {-1, -1} means no song.
    if (mController == nullptr || mController->GetPlaylists().empty() || row < 0)
        return {-1, -1};
    const auto& rows = mController->GetRows();
    // A row past the end counts as position 0 of the last song: row 9 of 9 rows with three
    // playlists gives {2, 0}.
    if (row >= static_cast<int>(rows.size()))
        return {static_cast<int>(mController->GetPlaylists().size()) - 1, 0};
    const int song = SongOfRow(rows, row);
    if (song < 0)
        return {-1, -1};
    return {song, row - mController->GetHeaderRowOfPlaylist(song) - 1};
}

// The song that holds the controller's current row, whichever song is on display; -1 when that row
// lies outside the list.
int PlaylistLivePanel::SongOfCurrentRow() const
{
    if (mController == nullptr)
        return -1;
    const int current = mController->GetCurrentRow();
    const auto& rows = mController->GetRows();
    return current >= 0 && current < static_cast<int>(rows.size()) ? SongOfRow(rows, current) : -1;
}

// Must run before SetPlaylist, which destroys the buttons; ListenToPresetButtons follows it for
// the new ones.
void PlaylistLivePanel::StopListeningToPresetButtons()
{
    if (mLiveComponent == nullptr)
        return;
    for (auto& button : mLiveComponent->GetPresetButtons())
        button->RemoveListener(this);
}

void PlaylistLivePanel::ListenToPresetButtons()
{
    if (mLiveComponent == nullptr)
        return;
    for (auto& button : mLiveComponent->GetPresetButtons())
        button->AddListener(this);
}

// A signal exists only after RegisterSignalImpl has been asked for it; until then its text is
// dropped.
void PlaylistLivePanel::Emit(std::unique_ptr<boost::signals2::signal<void(const std::string&)>>& signal,
                             const std::string& text)
{
    if (signal)
        (*signal)(text);
}

// ---- controller notifications

void PlaylistLivePanel::OnPlaylistsChanged()
{
    // The order matters: listeners off, children removed, old buttons destroyed, new songs placed,
    // preset column filled, and last the current preset lit, which needs the new buttons. No
    // caller may keep a pointer to a button across this call.
    if (mController == nullptr)
        return;
    StopListeningToPresetButtons();
    for (auto& button : mSongButtons)
        button->RemoveListener(this);
    for (int i = getNumChildComponents() - 1; i >= 0; --i)
        removeChildComponent(i);
    while (!mSongButtons.empty())
        mSongButtons.pop_back();

    const auto& playlists = mController->GetPlaylists();
    const int rowHeight = LiveRowHeight(GetGlobalScale(), mItemHeight);
    int total = 0;
    for (size_t song = 0; song < playlists.size(); ++song)
    {
        auto button = std::make_unique<PlaylistLiveItem>(playlists[song].name);
        // total is both the y of the next button and the height so far: three rows of 60 start at
        // 0, 60 and 120 and leave 180.
        PlaceLiveButton(*this, *this, *button, rowHeight, total);
        button->SetToggleState(static_cast<int>(song) == mShownSong);
        button->SetLabel(playlists[song].name);
        button->repaint();
        button->AddListener(this);
        total += button->getHeight();
        mSongButtons.push_back(std::move(button));
    }

    if (mLiveComponent != nullptr)
    {
        // The shown index can lie past the end once playlists have been removed. Column and song
        // texts are then emptied, and the index stays as it is.
        if (mShownSong < 0 || mShownSong >= static_cast<int>(playlists.size()))
        {
            mLiveComponent->SetPlaylist({}, -1, {});
            Emit(mSongNameChanged, {});
            Emit(mSongNotesChanged, {});
        }
        else
        {
            const PlaylistEntry& shown = playlists[static_cast<size_t>(mShownSong)];
            mLiveComponent->SetPlaylist(shown.name, mShownSong, shown.presets);
            Emit(mSongNameChanged, shown.name);
            Emit(mSongNotesChanged, shown.notes);
            // HighlightRow sets this flag when its row belongs to a song not on display. The
            // highlight is now tried again with the selected row, and clearing the flag after the
            // call keeps that try from leaving it set.
            if (mHighlightPending)
            {
                HighlightRow(mController->GetSelectedRow());
                mHighlightPending = false;
            }
        }
        ListenToPresetButtons();
    }
    // The new preset buttons are unlit until this call lights the current one and sends the preset
    // texts.
    OnCurrentPresetChanged(mController->GetCurrentRow());

    // total stays 0 without songs, but also when the scale or item height gives a row height of 0;
    // either way the panel hides and shrinks to a height of 1.
    if (total != 0)
    {
        setBounds(0, 0, getWidth(), total);
        setVisible(true);
    }
    else
    {
        setBounds(0, 0, getParentComponent() != nullptr ? getParentWidth() : getWidth(), 1);
        setVisible(false);
    }
    repaint();
}

// The argument is ignored and the current row read from the controller, so a notification that
// comes late still shows the present state.
void PlaylistLivePanel::OnCurrentPresetChanged(int)
{
    if (mController == nullptr)
        return;
    const int current = mController->GetCurrentRow();
    const auto& rows = mController->GetRows();
    int song = -1;
    int preset = -1;
    if (current >= 0 && current < static_cast<int>(rows.size()))
    {
        song = SongOfRow(rows, current);
        // A header row can be the current one. It belongs to a song but holds no preset, so -1
        // leaves all buttons unlit.
        preset = rows[static_cast<size_t>(current)].isPlaylist ? -1 : rows[static_cast<size_t>(current)].preset.idx;
    }
    if (mLiveComponent != nullptr)
        for (auto& button : mLiveComponent->GetPresetButtons())
            if (button->GetToggleState())
                button->SetToggleState(false);
    std::string presetName;
    // A preset counts only while its own song is on display. With another song shown, its comments
    // and name are sent as empty texts although it stays the current preset.
    if (preset == -1 || song != mShownSong)
    {
        Emit(mPresetCommentsChanged, {});
    }
    else
    {
        if (mLiveComponent != nullptr && preset < static_cast<int>(mLiveComponent->GetPresetButtons().size()))
            mLiveComponent->GetPresetButtons()[static_cast<size_t>(preset)]->SetToggleState(true);
        presetName = mController->GetCurrentPreset().name;
        Emit(mPresetCommentsChanged, mManager != nullptr ? mManager->GetCurrentPresetData().mId.mComment : std::string());
    }
    Emit(mPresetNameChanged, presetName);
    const auto& playlists = mController->GetPlaylists();
    const std::string songName = mShownSong >= 0 && mShownSong < static_cast<int>(playlists.size())
                                     ? playlists[static_cast<size_t>(mShownSong)].name
                                     : std::string();
    // The song here is the shown one, not that of the current row. A shown song "Intro" without a
    // lit preset gives "Intro : ", and no song at all gives " : ".
    Emit(mSongPresetNameChanged, songName + " : " + presetName);
}

// Leaves the view alone when the item is wholly visible and centres it vertically otherwise. An
// item at y 600, 60 high, has its centre at 630; in a view 400 high the new position is 630 - 200
// = 430. The item's y must count from the top of the scrolled content, as the view area does.
void PlaylistLivePanel::ScrollInto(Controls::ZoomableComponent* viewport, juce::Component& item)
{
    if (viewport == nullptr)
        return;
    juce::Viewport& view = viewport->GetViewport();
    const juce::Rectangle<int> visible = view.getViewArea();
    if (item.getY() >= visible.getY() && item.getBottom() <= visible.getBottom())
        return;
    view.setViewPosition(view.getViewPositionX(), item.getBounds().getCentreY() - view.getViewHeight() / 2);
}

void PlaylistLivePanel::AutoScrollToIndex(int row)
{
    if (mSongsViewport == nullptr || mController == nullptr || mController->GetPlaylists().empty())
        return;
    const auto [song, position] = SongAndPosition(row);
    if (song < 0 || song >= static_cast<int>(mSongButtons.size()))
        return;
    // The buttons may be rebuilt before the posted body runs, so it takes indices, not pointers,
    // and checks them again. The captures name new variables because C++17 lambdas cannot capture
    // structured bindings directly.
    Post("live scroll", [song = song, position = position](PlaylistLivePanel& panel) {
        // Only the display moves to the song; no preset is loaded. This has to come first, as it
        // creates the preset buttons that the second scroll aims at.
        if (song != panel.mShownSong)
        {
            panel.mShownSong = song;
            panel.OnPlaylistsChanged();
        }
        if (song < static_cast<int>(panel.mSongButtons.size()))
            panel.ScrollInto(panel.mSongsViewport, *panel.mSongButtons[static_cast<size_t>(song)]);
        if (position >= 0 && panel.mLiveComponent != nullptr && panel.mLiveComponent->GetContentViewport() != nullptr &&
            position < static_cast<int>(panel.mLiveComponent->GetPresetButtons().size()))
            panel.ScrollInto(panel.mLiveComponent->GetContentViewport(),
                             *panel.mLiveComponent->GetPresetButtons()[static_cast<size_t>(position)]);
    });
}

void PlaylistLivePanel::HighlightRow(int row)
{
    const auto [song, position] = SongAndPosition(row);
    if (mLiveComponent == nullptr)
        return;
    const auto& buttons = mLiveComponent->GetPresetButtons();
    // Cleared before any early return below, so at most one preset is highlighted, and a header
    // row or no song at all leaves none.
    for (auto& button : buttons)
        button->SetHighlight(std::nullopt);
    if (song == -1 || position == -1)
        return;
    // The buttons on display belong to another song, so the highlight waits for the next rebuild
    // with a valid shown song.
    if (song != mShownSong)
    {
        mHighlightPending = true;
        return;
    }
    if (position < static_cast<int>(buttons.size()))
    {
        PresetLiveComponent& button = *buttons[static_cast<size_t>(position)];
        // A lit button keeps its lit background as the highlight; an unlit one takes its hover
        // colour.
        button.SetHighlight(button.GetToggleState() ? mActiveBackgroundColour : button.GetHoverBackgroundColour());
    }
}

// ---- songs and presets

void PlaylistLivePanel::SelectSong(int song)
{
    // Selects the first preset of the song, unless the current row is already in it, and then puts
    // the song on display. Returning to the song of the current row thus keeps the current preset,
    // and an empty song is shown without selecting anything.
    if (mController == nullptr)
        return;
    const int playing = SongOfCurrentRow();
    if (song >= 0 && song != playing)
    {
        const auto& playlists = mController->GetPlaylists();
        const int header = mController->GetHeaderRowOfPlaylist(song);
        // The presets follow their header row, so header + 1 is the first of them. In an empty
        // playlist that row would not be one of its own, hence the check.
        if (song < static_cast<int>(playlists.size()) && header >= 0 &&
            !playlists[static_cast<size_t>(song)].presets.empty())
            mController->SelectPreset(header + 1, false, false);
    }
    if (song != mShownSong)
    {
        mShownSong = song;
        OnPlaylistsChanged();
    }
}

// Steps from the song on display, not from that of the current row; nothing happens at song 0 or
// with none shown.
void PlaylistLivePanel::PreviousSong()
{
    if (mShownSong > 0)
        SelectSong(mShownSong - 1);
}

// With mShownSong at -1 this goes to song 0. On the last of three songs 2 + 1 < 3 fails and
// nothing happens.
void PlaylistLivePanel::NextSong()
{
    if (mController != nullptr && mShownSong + 1 < static_cast<int>(mController->GetPlaylists().size()))
        SelectSong(mShownSong + 1);
}

void PlaylistLivePanel::PreviousPreset()
{
    if (mController == nullptr)
        return;
    const int current = mController->GetCurrentRow();
    if (current <= 0)
        return;
    // The step gives either a preset row to select or a row to park on. Parking only marks the row
    // as current, and is left out when the row would stay the same.
    const PresetStep step = StepToPreset(mController->GetRows(), current, -1);
    if (step.mPresetRow >= 0)
        mController->SelectPreset(step.mPresetRow, false, false);
    else if (step.mParkRow != current)
        mController->MarkCurrentRow(step.mParkRow);
}

void PlaylistLivePanel::NextPreset()
{
    if (mController == nullptr)
        return;
    const int current = mController->GetCurrentRow();
    // A current row of -1 passes when there are rows, so stepping can start from no row at all;
    // with an empty list -1 >= -1 returns here. PreviousPreset stops at 0 and below instead.
    if (current >= static_cast<int>(mController->GetRows().size()) - 1)
        return;
    const PresetStep step = StepToPreset(mController->GetRows(), current, 1);
    if (step.mPresetRow >= 0)
        mController->SelectPreset(step.mPresetRow, false, false);
    else if (step.mParkRow != current)
        mController->MarkCurrentRow(step.mParkRow);
}

bool PlaylistLivePanel::keyPressed(const juce::KeyPress& key)
{
    // Returning false passes keys with a modifier on to other components. Plain up and down count
    // as handled even when there is no preset to step to.
    const juce::ModifierKeys mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    if (key.getKeyCode() == juce::KeyPress::downKey)
    {
        Guarded("live next preset", [this] { NextPreset(); });
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::upKey)
    {
        Guarded("live previous preset", [this] { PreviousPreset(); });
        return true;
    }
    return false;
}

// ---- clicks

juce::PopupMenu PlaylistLivePanel::BuildConcertMenu() const
{
    juce::PopupMenu menu;
    if (ProjectController* projects = FindProjects())
    {
        const std::string current = projects->GetCurrentProjectName();
        // Ids are places in GetProjectNames counted from 1, since JUCE reports 0 for a menu closed
        // without a choice. ChooseConcert relies on the same order.
        int id = 1;
        for (const std::string& name : projects->GetProjectNames())
            menu.addItem(id++, juce::String::fromUTF8(name.c_str()), true, name == current);
    }
    return menu;
}

void PlaylistLivePanel::ChooseConcert(int id)
{
    ProjectController* projects = FindProjects();
    if (projects == nullptr || id <= 0)
        return;
    // The names are read again because the menu is answered later, and the id is checked against
    // the list as it is now. Id 3 picks names[2].
    const std::vector<std::string> names = projects->GetProjectNames();
    if (id > static_cast<int>(names.size()))
        return;
    const std::string& name = names[static_cast<size_t>(id - 1)];
    // Choosing the ticked concert does not load it again.
    if (name != projects->GetCurrentProjectName())
        projects->LoadProject(name, false, false, true);
}

void PlaylistLivePanel::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    Guarded("live click", [&] {
        if (component == nullptr)
            return;
        // A notice of this window gives way to the next action in it.
        SayOnLine("");
        if (component == mConcertMenuButton)
        {
            if (FindProjects() == nullptr)
                return;
            juce::PopupMenu menu = BuildConcertMenu();
            // An empty menu would not open at all: the line says why.
            if (menu.getNumItems() == 0)
            {
                SayOnLine(kNoConcerts);
                return;
            }
            // showMenuAsync returns at once, so the answer can come after the panel is gone; the
            // pointer is then null and the choice is dropped.
            juce::Component::SafePointer<PlaylistLivePanel> safe(this);
            menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(component), [safe](int id) {
                if (auto* panel = safe.getComponent())
                    Guarded("concert menu", [&] { panel->ChooseConcert(id); });
            });
            return;
        }
        // The arrows step from where the performer clicked, the preset
        // column (outside the panel) included.
        if (isShowing())
            grabKeyboardFocus();
        if (auto* preset = dynamic_cast<PresetLiveComponent*>(component))
        {
            // Copied out now, because the posted body must not touch the button.
            const int song = preset->GetSongIndex();
            const int index = preset->GetPresetIndex();
            // Posted: loading may rebuild the buttons, this one included.
            Post("live preset", [song, index](PlaylistLivePanel& panel) {
                PlaylistController* controller = panel.mController;
                if (controller == nullptr || song < 0 || index < 0)
                    return;
                const auto& playlists = controller->GetPlaylists();
                // Checked when the body runs, as the playlists may have changed since the click.
                // Preset index 2 under a header at row 5 is row 5 + 1 + 2 = 8.
                const int header = controller->GetHeaderRowOfPlaylist(song);
                if (song < static_cast<int>(playlists.size()) && header >= 0 &&
                    index < static_cast<int>(playlists[static_cast<size_t>(song)].presets.size()))
                    controller->SelectPreset(header + 1 + index, false, false);
                panel.RestoreButtonStates();
            });
            return;
        }
        // Song buttons carry no index; they stand in the order of the playlists, so the place in
        // the vector is the song. A component that matches nothing is ignored.
        for (size_t k = 0; k < mSongButtons.size(); ++k)
            if (mSongButtons[k].get() == component)
            {
                const int song = static_cast<int>(k);
                Post("live song", [song](PlaylistLivePanel& panel) {
                    panel.SelectSong(song);
                    panel.RestoreButtonStates();
                });
                return;
            }
    });
}

void PlaylistLivePanel::onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component)
{
    if (component != nullptr && component == mLiveComponent)
    {
        StopListeningToPresetButtons();
        mLiveComponent = nullptr;
    }
    else if (component != nullptr && component == mConcertMenuButton)
    {
        // With the pointer null, the destructor no longer calls RemoveListener on a button that
        // has gone.
        mConcertMenuButton = nullptr;
    }
}

void PlaylistLivePanel::RestoreButtonStates()
{
    // A released button turns itself off; the shown song and the current
    // preset stay lit whatever the click did.
    for (size_t song = 0; song < mSongButtons.size(); ++song)
        mSongButtons[song]->SetToggleState(static_cast<int>(song) == mShownSong);
    // Lights the current preset again and also sends the preset texts once more.
    OnCurrentPresetChanged(mController != nullptr ? mController->GetCurrentRow() : -1);
}

// Runs the body from the message loop, after the present handler has returned, and skips it if the
// panel has been deleted by then. Only the pointer what is kept, so the text must outlive the
// call, as a string literal does.
void PlaylistLivePanel::Post(const char* what, std::function<void(PlaylistLivePanel&)> body)
{
    juce::Component::SafePointer<PlaylistLivePanel> safe(this);
    juce::MessageManager::callAsync([safe, what, body = std::move(body)] {
        if (auto* panel = safe.getComponent())
            Guarded(what, [&] { body(*panel); });
    });
}

// ---- signals and slots

bool PlaylistLivePanel::RegisterSignalImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    // Creates the signal on the first request and reuses it afterwards, so registering a name
    // twice does not cut earlier connections. The panel keeps ownership and registers a plain
    // pointer.
    const auto make = [&](std::unique_ptr<boost::signals2::signal<void(const std::string&)>>& signal) {
        if (!signal)
            signal = std::make_unique<boost::signals2::signal<void(const std::string&)>>();
        RegisterSignal(name, e_void_string, signal.get());
        return true;
    };
    if (name == "song-name-changed")
        return make(mSongNameChanged);
    if (name == "song-notes-changed")
        return make(mSongNotesChanged);
    if (name == "preset-name-changed")
        return make(mPresetNameChanged);
    if (name == "preset-comments-changed")
        return make(mPresetCommentsChanged);
    if (name == "song-preset-name-changed")
        return make(mSongPresetNameChanged);
    return SmartComponent::RegisterSignalImpl(name);
}

bool PlaylistLivePanel::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    // Makes a slot that clears the notice line and then runs the operation under Guarded. The name
    // is captured by value because the slot is called long after this function has returned.
    const auto plain = [&](void (PlaylistLivePanel::*operation)()) {
        RegisterSlot<void()>(name, e_void_void, [this, name, operation] {
            Guarded(name.c_str(), [&] {
                SayOnLine("");
                (this->*operation)();
            });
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
