/*
 * Shows the playlists and their presets as one column of rows and turns clicks, keys, menus and
 * drops into calls on a playlist controller. Row numbers are shared: row n here must be row n of
 * the controller's GetRows. A change of the playlists comes back through OnPlaylistsChanged, which
 * remakes the row components, so changes asked for by a row's own callback are posted to run
 * later. Archives are imported in slices from the same timer that waits for the controller.
 * Questions, errors and import progress share one message popup, and a token tells whether the
 * import still holds it.
 */
#include "Playlists/PlaylistComponent.h"

#include "Playlists/PlaylistDropModel.h"
#include "Playlists/PlaylistRows.h"
#include "Playlists/PresetDragSource.h"

#include "CLog.h"
#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetTables.h"
#include "PresetDB/NameValidation.h"
#include "PresetDB/PlaylistArchiveImport.h"
#include "Widgets/MessagePopup.h"
#include "UIControls/Layout/ZoomableComponent.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace Quarvin::JuceQuarvinLib::Playlists
{

namespace
{

// JUCE answers 0 when a menu is dismissed, so no item may take that value. BuildContextMenu hands
// these ids out and ShowContextMenu switches on them.
enum MenuItem : int
{
    kMenuCopy = 2,
    kMenuPaste = 3,
    kMenuDelete = 4,
    kMenuDuplicate = 5,
    kMenuSaveAs = 6,
};

IPresetManager* FindPresetManager(SShared& shared)
{
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.generator);
    return builder != nullptr ? builder->GetPresetManager() : nullptr;
}

} // namespace

// Returns null as long as a link of the chain from manager to browser to controller is absent. The
// view polls it from its timer until the controller exists.
PlaylistController* FindPlaylists(IPresetManager* manager)
{
    IPresetBrowser* browser = manager != nullptr ? manager->GetPresetBrowser() : nullptr;
    return browser != nullptr ? browser->GetPlaylistController() : nullptr;
}

// Follows the same chain as FindPlaylists but throws, with one message for an absent browser and
// another for a browser without a controller.
PlaylistController& RequirePlaylists(IPresetManager* manager)
{
    IPresetBrowser* browser = manager != nullptr ? manager->GetPresetBrowser() : nullptr;
    if (browser == nullptr)
        throw std::runtime_error(PlaylistComponent::kNoBrowser);
    PlaylistController* playlists = browser->GetPlaylistController();
    if (playlists == nullptr)
        throw std::runtime_error(PlaylistComponent::kNoPlaylists);
    return *playlists;
}

// Without a controller the view starts unbound, and the timer asks for one every kBindRetryMs
// until timerCallback can bind. Colours and font are set before Bind because binding can build the
// rows at once.
PlaylistComponent::PlaylistComponent(const std::string& name, IPresetManager* presetManager,
                                     PlaylistController* controller, unsigned int stubMode)
    : PlaylistViewBase(name), mPresetManager(presetManager), mStubMode(stubMode)
{
    mDraggingLine.setName(name + "_DraggingLine");
    // The line lies over the rows, so it must let the mouse through to them.
    mDraggingLine.setInterceptsMouseClicks(false, false);
    addChildComponent(mDraggingLine);
    mBackgroundColour = mColours.mBackground;
    SetTextColour(mColours.mText);
    mItemHoverColour = mColours.mItemHover;
    mActiveTextColour = mColours.mActiveText;
    mSeparatorColour = mColours.mSeparator;
    SetFont(PlaylistFont(14.f));
    setWantsKeyboardFocus(true);
    if (controller != nullptr)
        Bind(controller);
    else
        startTimer(kBindRetryMs);
}

// RemoveView pairs with the AddView in Bind; without it the controller would keep a pointer to a
// dead view.
PlaylistComponent::~PlaylistComponent()
{
    stopTimer();
    if (mController != nullptr)
        mController->RemoveView(this);
    // An import cut short keeps what it made; this view is told nothing more.
    mImport.reset();
}

// The view is made unbound and gets its attributes first. The controller is bound after that, so
// that the first rows already use the final colours and font. The raw pointer returned carries
// ownership to the caller.
DeclarativeUI::SmartComponent* PlaylistComponent::Create(xml_tools::Node* node, const std::string& name,
                                                         SShared& shared)
{
    IPresetManager* manager = FindPresetManager(shared);
    auto view = std::make_unique<PlaylistComponent>(name, manager, nullptr, shared.plainComponents ? 1u : 0u);
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    view->ReadPlaylistViewAttributes(node, shared);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    PlaylistColours& colours = view->mColours;
    const auto colour = [&](const char* attribute, juce::Colour& target) {
        target = AColour::GetOptionalColourAttribute(attribute, node, style, target, context);
    };
    colour("bg-color", colours.mBackground);
    colour("text-color", colours.mText);
    colour("dragging-line-color", colours.mDragLine);
    // These three are copied from the view into the colour set, while background and text go the
    // other way, so that both places agree.
    colours.mActiveText = view->mActiveTextColour;
    colours.mItemHover = view->mItemHoverColour;
    colours.mSeparator = view->mSeparatorColour;
    view->mBackgroundColour = colours.mBackground;
    view->SetTextColour(colours.mText);
    const double size = UIBuilderUtils::GetAttributeDouble("fontsize", node, style, 14.0, shared.numericConstants);
    // Sizes are held between 4 and 200: 2 becomes 4 and 500 becomes 200. NaN would slip through
    // clamp, as it compares false with both bounds, so a non-finite size falls back to 14.
    view->SetFont(PlaylistFont(std::isfinite(size) ? static_cast<float>(std::clamp(size, 4.0, 200.0)) : 14.f));
    if (PlaylistController* controller = FindPlaylists(manager))
    {
        view->stopTimer();
        view->Bind(controller);
    }
    return view.release();
}

// Expects a controller that is not null and must run once, since a second call would register the
// view again. Callers that had to wait stop the bind timer first.
void PlaylistComponent::Bind(PlaylistController* controller)
{
    mController = controller;
    mController->AddView(this);
    // A preview shows no rows until the playlists change.
    if (mStubMode != 0)
        return;
    OnPlaylistsChanged();
    repaint();
}

// One timer serves two waits. Import work comes first, and ticks in which the pacer rests are
// skipped, which leaves the interface time between slices. With no import work, a bound view stops
// the timer and an unbound one looks for the controller again.
void PlaylistComponent::timerCallback()
{
    // The bind timer is done once there are playlists to import into.
    if (mImport != nullptr || !mEndsToTell.empty())
    {
        Guarded("playlist import", [this] {
            if (!mImportPacer.Resting())
                StepImport();
        });
        return;
    }
    // A bound view's timer only paced an import: the last end is told.
    if (mController != nullptr)
    {
        stopTimer();
        return;
    }
    Guarded("playlist bind", [this] {
        if (PlaylistController* controller = FindPlaylists(mPresetManager))
        {
            stopTimer();
            Bind(controller);
        }
    });
}

// ---- rows

const PlaylistRow* PlaylistComponent::RowAt(int row) const
{
    // The pointer goes into the controller's row list and is good until that list is next rebuilt,
    // so copy what is needed before calling anything that changes the playlists. A negative or too
    // large row, or no controller, gives null.
    if (mController == nullptr)
        return nullptr;
    const auto& rows = mController->GetRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return nullptr;
    return &rows[static_cast<size_t>(row)];
}

std::string PlaylistComponent::GetRowText(int row) const
{
    const Row* component = GetRow(row);
    return component != nullptr ? component->GetFullText() : std::string();
}

// Activity is read back from the text colour that OnCurrentPresetChanged gave the row. When the
// active and normal colours are equal the two cannot be told apart, and the answer is false.
bool PlaylistComponent::IsRowActive(int row) const
{
    const Row* component = GetRow(row);
    return component != nullptr && juce::Colour(component->GetLook().mText) == mActiveTextColour &&
           mActiveTextColour != juce::Colour(GetTextColour());
}

// The clipboard holds row numbers, which mean nothing once the rows are remade, so it is emptied
// with them. PasteAfter fills it again after its own rebuild.
void PlaylistComponent::ClearRows()
{
    mClipboard.clear();
    PlaylistViewBase::ClearRows();
}

// Rows are added as a header, then its presets, playlist by playlist; the controller's rows must
// stand in the same order for the indices to match. With playlists of 2 and 1 presets the headers
// land on rows 0 and 3, and the components are named _Item_0 to _Item_4.
void PlaylistComponent::RebuildRows()
{
    ClearRows();
    if (mController == nullptr)
        return;
    int made = 0;
    const std::string prefix = getName().toStdString() + "_Item_";
    for (const PlaylistEntry& playlist : mController->GetPlaylists())
    {
        auto header = std::make_unique<PlaylistDetailComponent>(prefix + std::to_string(made++), playlist.idx,
                                                                playlist, this);
        header->SetText(playlist.name);
        AddRow(std::move(header), true);
        for (const PlaylistPresetRow& preset : playlist.presets)
        {
            auto row = std::make_unique<PresetsDetailComponent>(prefix + std::to_string(made++), preset, this,
                                                                playlist.idx);
            row->SetText(PresetRowLabel(preset.idx, preset.name));
            AddRow(std::move(row), false);
        }
    }
    // Names read from the left, after the expand button or the number.
    for (int i = 0; i < GetNumberOfRows(); ++i)
    {
        Browser::EditableButtonLook look = GetRow(i)->GetLook();
        look.mJustification = juce::Justification::centredLeft;
        GetRow(i)->SetLook(look);
    }
    ApplyPlaylistFilter();
    // The new row components know nothing of the current preset, so its colours are put back. This
    // starts from the look set above and keeps the justification.
    OnCurrentPresetChanged(mController->GetCurrentRow());
    RefreshRowColours();
    UpdateLayout();
    // Signal members stay null until RegisterSignalImpl is asked for them, hence the test before
    // this and the other emissions.
    if (mPlaylistNbChanged)
        (*mPlaylistNbChanged)(static_cast<int>(mController->GetPlaylists().size()));
}

bool PlaylistComponent::IsRowHighlighted(int row) const
{
    return row == mDropTarget || IsRowSelected(row);
}

void PlaylistComponent::OnRowClicked(int row, const juce::ModifierKeys&)
{
    if (mController != nullptr && row >= 0 && row != mController->GetCurrentRow())
        mController->SelectPreset(row, false, false);
}

// The selection changes first, so a context menu opened by the same click works on the new
// selection. A preset is then loaded by a single click, but not on a header, not when the mouse
// moved and not when the menu opened.
void PlaylistComponent::ClickRow(int row, ClickModifiers modifiers, bool moved)
{
    if (GetRow(row) == nullptr)
        return;
    bool single = mSelection.Click(row, modifiers);
    if (!modifiers.mShift && !modifiers.mCommand)
        single = true;
    NotifySelectionChanged();
    RefreshRowColours();
    if (modifiers.mPopup)
    {
        ShowContextMenu(row);
        return;
    }
    if (!IsHeaderRow(row) && !moved && single)
        OnRowClicked(row, {});
}

// Notes are announced when exactly one row is selected, that row is a playlist header and the view
// is on screen. Otherwise the three signals carry 0 and two empty strings, so that listeners drop
// the earlier notes.
void PlaylistComponent::NotifySelectionChanged()
{
    PlaylistViewBase::NotifySelectionChanged();
    // What COPY or DELETE asked for was chosen, or the rows changed under the notice.
    if (mNoticeOnLine)
        EmitTooltip("");
    const PlaylistEntry* notes = nullptr;
    if (mSelection.Rows().size() == 1 && isShowing())
        if (const PlaylistRow* item = RowAt(*mSelection.Rows().begin()); item != nullptr && item->isPlaylist)
            notes = &item->playlist;
    // Copies: a slot may change the playlists while the signals run.
    const std::string text = notes != nullptr ? notes->notes : std::string();
    const std::string label = notes != nullptr ? notes->name : std::string();
    if (mDisplayPlaylistNotes)
        (*mDisplayPlaylistNotes)(notes != nullptr ? 1 : 0);
    if (mPlaylistNotesText)
        (*mPlaylistNotesText)(text);
    if (mPlaylistNotesLabel)
        (*mPlaylistNotesLabel)(label);
}

// ---- controller notifications

void PlaylistComponent::OnPlaylistsChanged()
{
    if (mController == nullptr)
        return;
    // The stored drop target is a row number of the old list; left in place it would highlight an
    // unrelated new row.
    mDropTarget = -1;
    RebuildRows();
}

// Two rows get the active colour: the current preset and the header of its playlist. With current
// = 4 and the header at 3, rows 3 and 4 are marked. The value -2 means that nothing is current or
// that the current row is itself a header, and the loop then gives all rows the normal colour.
void PlaylistComponent::OnCurrentPresetChanged(int current)
{
    const juce::Colour normal(GetTextColour());
    const int playlistRow = current >= 0 && RowAt(current) != nullptr && !RowAt(current)->isPlaylist
                                ? mController->GetHeaderRowOfPlaylist(mController->GetPlaylistOfRow(current))
                                : -2;
    for (int i = 0; i < GetNumberOfRows(); ++i)
    {
        Row& row = *GetRow(i);
        Browser::EditableButtonLook look = row.GetLook();
        const bool active = playlistRow != -2 && (i == current || i == playlistRow);
        look.mText = (active ? mActiveTextColour : normal).getARGB();
        look.mTextOn = normal.getARGB();
        row.SetLook(look);
    }
    repaint();
}

void PlaylistComponent::AutoScrollToIndex(int row)
{
    const Row* component = GetRow(row);
    if (component == nullptr)
        return;
    juce::Viewport* viewport =
        mZoomable != nullptr ? &mZoomable->GetViewport() : findParentComponentOfClass<juce::Viewport>();
    if (viewport == nullptr || viewport->getViewedComponent() == nullptr)
        return;
    const juce::Rectangle<int> band = viewport->getViewArea();
    // The row's bounds are converted into the coordinates of the viewed component, because this
    // view may lie inside it at an offset or scale.
    const juce::Rectangle<int> bounds =
        viewport->getViewedComponent()->getLocalArea(this, component->getBounds());
    // A row that is wholly visible causes no scrolling. Otherwise its centre goes to the middle of
    // the viewport: a centre at 500 in a viewport 300 high asks for a top of 350. Near the start
    // the result can be negative, which JUCE limits to the content.
    if (bounds.getY() >= band.getY() && bounds.getBottom() <= band.getBottom())
        return;
    viewport->setViewPosition(band.getX(), bounds.getCentreY() - viewport->getHeight() / 2);
}

// A negative row just clears the selection. Listeners hear of the empty selection before the new
// one, and no preset is loaded.
void PlaylistComponent::HighlightRow(int row)
{
    mSelection.Clear();
    mSelection.SetAnchor(row);
    NotifySelectionChanged();
    if (row >= 0)
    {
        mSelection.Add(row);
        NotifySelectionChanged();
    }
    RefreshRowColours();
}

// ---- operations

void PlaylistComponent::Post(const char* what, std::function<void(PlaylistComponent&)> body)
{
    // Runs the body in a later message, when the callback that asked for it has returned; a reload
    // could otherwise delete the row component that is still executing. The safe pointer drops the
    // call if the view has gone by then. The text is kept as a bare pointer, so pass a string
    // literal.
    juce::Component::SafePointer<PlaylistComponent> safe(this);
    juce::MessageManager::callAsync([safe, what, body = std::move(body)] {
        if (auto* view = safe.getComponent())
            Guarded(what, [&] { body(*view); });
    });
}

void PlaylistComponent::CreateNewPlaylist()
{
    if (mController == nullptr)
        return;
    if (!mController->CreateUntitledPlaylist())
        return;
    const int last = GetNumberOfRows() - 1;
    AutoScrollToIndex(last);
    mSelection.SelectOnly(last);
    mSelection.SetAnchor(last);
    RefreshRowColours();
    NotifySelectionChanged();
    // Renaming waits for a later message, so the last row is looked up again; if it is a preset by
    // then, nothing is opened for editing.
    Post("playlist new name", [](PlaylistComponent& view) {
        const int row = view.GetNumberOfRows() - 1;
        if (view.IsHeaderRow(row))
            view.StartRename(row);
    });
}

// Collects what is selected, asks, and acts when the answer comes. A preset whose playlist is
// selected too is left out, as it goes with its playlist: a header, its two presets and one preset
// of another playlist count as 1 playlist and 1 preset.
void PlaylistComponent::DeleteCurrentSelection()
{
    if (mController == nullptr)
        return;
    if (mSelection.Rows().empty())
    {
        EmitTooltip(kNothingToDelete);
        return;
    }
    const auto& all = mController->GetRows();
    std::set<int> playlists;
    for (int row : mSelection.Rows())
        if (const PlaylistRow* item = RowAt(row); item != nullptr && item->isPlaylist)
            playlists.insert(item->playlist.idx);
    // Presets are remembered by file path instead of row number, because the rows may be remade
    // while the question is open.
    std::vector<std::string> presets;
    for (int row : mSelection.Rows())
        if (const PlaylistRow* item = RowAt(row); item != nullptr && !item->isPlaylist)
            if (playlists.count(SongOfRow(all, row)) == 0)
                presets.push_back(item->preset.filePath);
    if (playlists.empty() && presets.empty())
        return;
    const std::vector<int> indices(playlists.begin(), playlists.end());
    // The lists are captured by value for an answer that may come much later. In reset mode the
    // same choice resets the presets and the playlists' items instead of deleting them.
    const auto confirmed = [presets, indices](PlaylistComponent& view) {
        PlaylistController& controller = *view.mController;
        if (controller.IsResetMode())
        {
            controller.ResetItems(presets, controller.CollectResetItems(indices));
            return;
        }
        controller.RemovePresetsFromPlaylists(presets);
        for (int index : indices)
            CLog::Log("gui", CLog::kNotice, " [ operator() ] ", "Delete Playlist ", index);
        controller.DeletePlaylists(indices);
    };
    std::string question = "Are you sure you want to delete ";
    if (!indices.empty())
    {
        question += std::to_string(indices.size()) + " " + mController->GetItemWord(indices.size() > 1);
        if (!presets.empty())
            question += " and ";
    }
    if (!presets.empty())
        question += std::to_string(presets.size()) + (presets.size() == 1 ? " Preset" : " Presets");
    question += " ?";
    mLastMessage = question;
    if (mMessagePopup == nullptr)
    {
        // A preview has no message popup: the question still comes first.
        juce::Component::SafePointer<PlaylistComponent> safe(this);
        const auto options = juce::MessageBoxOptions()
                                 .withIconType(juce::MessageBoxIconType::QuestionIcon)
                                 .withTitle("Delete")
                                 .withMessage(question)
                                 .withButton(mController->IsResetMode() ? "Reset" : "Delete")
                                 .withButton("Cancel")
                                 .withAssociatedComponent(this);
        // JUCE gives 1 for the first of two buttons and 0 for the last, so Cancel leaves the
        // playlists alone.
        juce::AlertWindow::showAsync(options, [safe, confirmed](int result) {
            if (auto* view = safe.getComponent(); view != nullptr && view->mController != nullptr && result == 1)
                Guarded("playlist delete", [&] { confirmed(*view); });
        });
        return;
    }
    // The popup is shared, so Reset starts a new use of it. An import that was showing its
    // progress there sees the changed mResetCount in OwnsImportPopup and steps back.
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete");
    mMessagePopup->SetMessage(question);
    juce::Component::SafePointer<PlaylistComponent> safe(this);
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->SetButton(
        0, mController->IsResetMode() ? "Reset" : "Delete",
        [safe, confirmed] {
            if (auto* view = safe.getComponent(); view != nullptr && view->mController != nullptr)
                Guarded("playlist delete", [&] { confirmed(*view); });
            return true;
        },
        true, true);
    mMessagePopup->OpenComponent("");
}

// Keeps row numbers, not contents; a rebuild of the rows, whatever its cause, empties the list
// through ClearRows.
void PlaylistComponent::CopySelection()
{
    mClipboard = mSelection.Rows();
}

void PlaylistComponent::PasteAfter(int row)
{
    if (mController == nullptr)
        return;
    if (mClipboard.empty() || row < 0 || row >= GetNumberOfRows())
        return;
    // A paste that would overfill a playlist or leave presets outside one is refused.
    if (!mController->IsResetMode())
    {
        // Pasting is treated as dropping a copy just below the row, which applies the limits of a
        // drop and gives the row the copies go to.
        const int at = PasteIndexAfter(row);
        if (at == kDropRefused)
            return;
        row = at;
    }
    // A reload during the paste clears mClipboard through ClearRows, so the numbers are copied
    // first. Paths and names are kept beside them because they still identify the sources
    // afterwards: a preset at row 5 is at 6 once one row is inserted above it.
    const std::set<int> rows = mClipboard;
    std::vector<std::string> paths;
    std::vector<std::string> names;
    for (int r : rows)
        if (const PlaylistRow* item = RowAt(r))
            (item->isPlaylist ? names : paths).push_back(item->isPlaylist ? item->playlist.name : item->preset.filePath);
    Post("playlist paste", [row, rows, paths, names](PlaylistComponent& view) {
        PlaylistController& controller = *view.mController;
        // In reset mode presets are replaced where they stand: the row is passed on as clicked,
        // and selected playlists have no effect, since the paths alone are handed over.
        if (controller.IsResetMode())
        {
            ReplacePresetsInPlace(controller, row, paths);
            return;
        }
        if (!CopyRows(controller, row, rows))
            view.ShowMessage("Copy/Paste Error", "An error occured while copying playlists.");
        // The copy list survives the rebuild: a second paste copies again.
        for (const std::string& path : paths)
            if (const int found = controller.FindPresetRowByPath(path); found >= 0)
                view.mClipboard.insert(found);
        // Playlists are found again by name; if two share a name, the first one is taken.
        for (const std::string& name : names)
            for (const PlaylistEntry& playlist : controller.GetPlaylists())
                if (playlist.name == name)
                {
                    view.mClipboard.insert(controller.GetHeaderRowOfPlaylist(playlist.idx));
                    break;
                }
    });
}

void PlaylistComponent::DuplicateCurrentSelection()
{
    if (mController == nullptr)
        return;
    // Nothing chosen: the window's line says what COPY needs.
    if (mSelection.Rows().empty())
    {
        EmitTooltip(kNothingToCopy);
        return;
    }
    const std::set<int> rows = mSelection.Rows();
    Post("playlist duplicate", [rows](PlaylistComponent& view) {
        PlaylistController& controller = *view.mController;
        // Playlists are numbered from 0, so the count before copying is the index of the first
        // copy: with 3 playlists it is 3. If the count has not grown, there is no new header to
        // select.
        const int before = static_cast<int>(controller.GetPlaylists().size());
        if (!DuplicateRows(controller, rows))
            view.ShowMessage("Duplicate Error", "An error occured while duplicating playlists.");
        // Copied playlists go after the last one, often below the visible
        // rows: the first copy is shown and selected, as a new playlist is.
        if (static_cast<int>(controller.GetPlaylists().size()) <= before)
            return;
        const int header = controller.GetHeaderRowOfPlaylist(before);
        if (header < 0)
            return;
        view.AutoScrollToIndex(header);
        view.mSelection.SelectOnly(header);
        view.mSelection.SetAnchor(header);
        view.RefreshRowColours();
        view.NotifySelectionChanged();
    });
}

void PlaylistComponent::SetSelectedPlaylistNotes(const std::string& notes)
{
    if (mController == nullptr)
        return;
    if (mSelection.Rows().size() != 1 || !isVisible())
        return;
    const int row = *mSelection.Rows().begin();
    const auto& rows = mController->GetRows();
    if (row < 0 || row >= static_cast<int>(rows.size()) || !rows[static_cast<size_t>(row)].isPlaylist)
        return;
    // The rows reference must not be used after this call, because the reload replaces the rows.
    // The row number still holds, as notes do not add or move rows.
    mController->SetPlaylistNotes(rows[static_cast<size_t>(row)].playlist.idx, notes);
    // The reload emptied the selection: the row stays selected.
    mSelection.SelectOnly(row);
    mSelection.SetAnchor(row);
    RefreshRowColours();
    NotifySelectionChanged();
}


// The editor opens with the bare name. The row's own text will not do for a preset, as
// PresetRowLabel built it from the number and the name.
void PlaylistComponent::StartRename(int row)
{
    auto* component = dynamic_cast<PlaylistComponentEditableButton*>(GetRow(row));
    if (component == nullptr)
        return;
    std::string name;
    if (auto* playlist = dynamic_cast<PlaylistDetailComponent*>(component))
        name = playlist->mName;
    else if (auto* preset = dynamic_cast<PresetsDetailComponent*>(component))
        name = preset->mName;
    component->StartEditingWith(name);
}

// Called by the row being edited. Unchanged text ends here, without a reload. A new name is
// posted, since the rename remakes the rows, the calling one included.
void PlaylistComponent::PlaylistButtonTextValidated(int playlist, const std::string& text)
{
    if (mController == nullptr || text == mController->GetPlaylist(playlist).name)
        return;
    CLog::Log("gui", CLog::kNotice, __FILE__, ":", __LINE__, " [ PlaylistButtonTextValidated ] ", "Update Playlist ",
              text, " in index ", playlist);
    Post("playlist rename", [playlist, text](PlaylistComponent& view) { view.RenamePlaylistNow(playlist, text); });
}

void PlaylistComponent::PresetButtonTextValidated(int playlist, int presetIdx, const std::string& text)
{
    // Posted: the reload that follows a rename deletes the row that calls.
    Post("preset rename", [playlist, presetIdx, text](PlaylistComponent& view) {
        if (view.mController != nullptr && !view.mController->RenamePreset(playlist, presetIdx, text))
            view.ShowMessage("Action canceled", "This preset name is not allowed.");
    });
}

// A successful rename is announced through the PlaylistAdded signal if something has registered
// it. For a refused name the message follows ValidateName; when that finds nothing wrong,
// kNameNotAllowed stands in. Other results have their own text.
void PlaylistComponent::RenamePlaylistNow(int playlist, const std::string& text)
{
    if (mController == nullptr)
        return;
    const PlaylistRenameResult result = mController->RenamePlaylist(playlist, text);
    if (result == PlaylistRenameResult::kRenamed)
    {
        if (mPlaylistAdded)
            (*mPlaylistAdded)();
    }
    else if (result == PlaylistRenameResult::kInvalidName)
        ShowMessage("Action canceled",
                    GetNameErrorMessage("playlist", ValidateName(text) != kNameValid ? ValidateName(text)
                                                                                     : unsigned(kNameNotAllowed)));
    else
        ShowMessage("Action canceled", PlaylistController::GetRenameMessage(result));
}

// Renames at once, unlike the two callbacks above, so it must not be called from within a row's
// own handler. Empty text is ignored. A non-null item also proves that there is a controller,
// which is why mController is used untested below.
void PlaylistComponent::CommitRename(int row, const std::string& text)
{
    const PlaylistRow* item = RowAt(row);
    if (item == nullptr || text.empty())
        return;
    if (item->isPlaylist)
    {
        RenamePlaylistNow(item->playlist.idx, text);
        return;
    }
    const int playlist = SongOfRow(mController->GetRows(), row);
    if (!mController->RenamePreset(playlist, item->preset.idx, text))
        ShowMessage("Action canceled", "This preset name is not allowed.");
}

// StepToPreset answers either with a preset to load or with a row to stop at. In the second case
// that row is marked current without loading anything, and the next step starts from there.
void PlaylistComponent::StepCurrentPreset(int direction)
{
    if (mController == nullptr)
        return;
    const PresetStep step = StepToPreset(mController->GetRows(), mController->GetCurrentRow(), direction);
    if (step.mPresetRow >= 0)
        mController->SelectPreset(step.mPresetRow, false, false);
    else
        mController->MarkCurrentRow(step.mParkRow);
}

void PlaylistComponent::OnRowPopupMenu(juce::Component* row, const juce::ModifierKeys&)
{
    const int index = IndexOfRow(row);
    if (index >= 0)
        ShowContextMenu(index);
}

// Copy, Delete and Duplicate need a selection. Paste also asks PasteIndexAfter, so a paste that
// would be refused is greyed out beforehand. Save As Preset appears when the one selected row is a
// preset.
juce::PopupMenu PlaylistComponent::BuildContextMenu(int row) const
{
    juce::PopupMenu menu;
    const bool any = !mSelection.Rows().empty();
    menu.addItem(kMenuCopy, "Copy", any);
    menu.addItem(kMenuPaste, "Paste", !mClipboard.empty() && PasteIndexAfter(row) != kDropRefused);
    menu.addItem(kMenuDelete, "Delete", any);
    menu.addItem(kMenuDuplicate, "Duplicate", any);
    if (mSelection.Rows().size() == 1 && GetRow(*mSelection.Rows().begin()) != nullptr &&
        !IsHeaderRow(*mSelection.Rows().begin()))
    {
        menu.addSeparator();
        menu.addItem(kMenuSaveAs, "Save As Preset");
    }
    return menu;
}

void PlaylistComponent::ShowContextMenu(int row)
{
    if (mController == nullptr)
        return;
    juce::PopupMenu menu = BuildContextMenu(row);
    // The menu answers later, when the view may be gone; the safe pointer covers that. Of the
    // actions, Paste alone uses the row the menu was opened on, and the others take the selection
    // as it is when the answer comes.
    juce::Component::SafePointer<PlaylistComponent> safe(this);
    juce::Component* target = GetRow(row) != nullptr ? static_cast<juce::Component*>(GetRow(row)) : this;
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(target),
                       [safe, row](int result) {
                           auto* view = safe.getComponent();
                           if (view == nullptr)
                               return;
                           Guarded("playlist menu", [&] {
                               switch (result)
                               {
                               case kMenuCopy: view->CopySelection(); break;
                               case kMenuPaste: view->PasteAfter(row); break;
                               case kMenuDelete: view->DeleteCurrentSelection(); break;
                               case kMenuDuplicate: view->DuplicateCurrentSelection(); break;
                               case kMenuSaveAs: view->SavePresetAs(); break;
                               default: break;
                               }
                           });
                       });
}

void PlaylistComponent::SavePresetAs()
{
    if (mController == nullptr || mSelection.Rows().size() != 1)
        return;
    const int row = *mSelection.Rows().begin();
    if (RowAt(row) == nullptr || RowAt(row)->isPlaylist)
        return;
    Post("playlist save as", [row](PlaylistComponent& view) { view.SavePresetAsNow(row); });
}

// Fills mPresetBuffer, then opens the save popup; PopupSaveOk later writes that buffer under the
// identity the user confirmed, so it must stay untouched while the popup is open. For a row that
// is not current the data comes from the preset's file.
void PlaylistComponent::SavePresetAsNow(int row)
{
    const PlaylistRow* item = RowAt(row);
    if (item == nullptr || item->isPlaylist)
        return;
    mPresetBuffer = PresetData();
    if (row == mController->GetCurrentRow() && mPresetManager != nullptr)
    {
        // The sound as it plays, with its unsaved changes.
        mPresetBuffer = mPresetManager->GetPresetParamWrapper() != nullptr ? mPresetManager->GetLivePresetData(0)
                                                                          : mPresetManager->GetCurrentPresetData();
        if (mPresetBuffer.mId.mName.empty())
            mPresetBuffer = mPresetManager->GetState().mPresetData;
    }
    else if (!ReadPresetFile(item->preset.filePath, mPresetBuffer, kReadPlaylistPreset))
        mPresetBuffer = PresetData();
    // A failed read ends here too, because it leaves a default PresetData, which has no name.
    if (mPresetBuffer.mId.mName.empty() || mPresetBuffer.mId.mPackName.empty())
    {
        ShowMessage("Error", "An error occured while reading preset file.");
        return;
    }
    mLastMessage.clear();
    if (mSavePopup == nullptr)
        return;
    mSavePopup->Prepare(mPresetBuffer.mId, this, 0);
    if (auto* popup = dynamic_cast<DeclarativeUI::SmartComponent*>(mSavePopup))
        popup->OpenComponent("");
}

// The data is what SavePresetAsNow gathered; the identity is the user's. Clearing mIsFactory and
// mPlaylistPreset makes it an ordinary user preset: with a non-zero mPlaylistPreset it would be
// filtered out of the preset popup menu.
void PlaylistComponent::PopupSaveOk(const PresetDataId& id)
{
    Guarded("playlist save as", [&] {
        mPresetBuffer.mId = id;
        mPresetBuffer.mId.mIsFactory = false;
        mPresetBuffer.mId.mPlaylistPreset = 0;
        if (mPresetManager == nullptr ||
            !mPresetManager->SavePresetFileAndUpdatePresetList(mPresetBuffer, 0, true, 0))
        {
            CLog::Log("preset", CLog::kError, __FILE__, ":", __LINE__, " [ PopupSaveOk ] ", "could not save preset ... ",
                      id.ToString());
            ShowMessage("Error", "The preset could not be saved.");
        }
    });
}

// A folder that went (or a home without documents) opens the home folder:
// a missing one would be taken as a file name to save under.
juce::File PlaylistComponent::ChooserFolder() const
{
    return mLastFolder.isDirectory() ? mLastFolder : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

void PlaylistComponent::ImportInPlaylists()
{
    if (mController == nullptr)
        return;
    std::string patterns = std::string("*;*") + kPlaylistArchiveExtension + ";*.qplst;*.tqconcert";
    if (mPresetManager != nullptr && mPresetManager->CanImportSysEx(""))
        patterns += ";*.syx";
    // The dialog is held in a member because it answers after this method has returned.
    mChooser = std::make_unique<FileDialog>("Import", ChooserFolder(), juce::String(patterns));
    juce::Component::SafePointer<PlaylistComponent> safe(this);
    mChooser->LaunchAsync(this, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe](const FileDialog& chooser) {
                              auto* view = safe.getComponent();
                              if (view == nullptr)
                                  return;
                              Guarded("playlist import", [&] {
                                  const juce::File file = chooser.GetResult();
                                  if (file == juce::File())
                                  {
                                      if (view->mMessagePopup != nullptr)
                                          view->mMessagePopup->CloseComponent("");
                                      return;
                                  }
                                  view->mLastFolder = file.getParentDirectory();
                                  view->ImportFileInPlaylists(file.getFullPathName().toStdString());
                              });
                          });
}

// Returns false in every case, so that a caller can report and leave in one statement. The reasons
// are appended to the message, one to a line; an empty list leaves the plain sentence.
bool PlaylistComponent::FailImport(const std::string& path, const std::vector<std::string>& reasons,
                                   const char* category)
{
    // What stopped an import is shown with it, a reason a line.
    CLog::Log(category, CLog::kError, " [ ImportInPlaylists ] ", "An error occured while importing ", path);
    std::string message = "An error occured while importing " + path;
    for (const std::string& reason : reasons)
        message += "\n" + reason;
    ShowMessage("Error", message);
    return false;
}

// An archive is imported in slices by StepImport; other files go through the preset manager in one
// go. For an archive a result of true may mean just that the import has started, with its end
// still to be told.
bool PlaylistComponent::ImportFileInPlaylists(const std::string& path)
{
    if (mController == nullptr)
        return false;
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    if (file.getFileExtension().equalsIgnoreCase(kPlaylistArchiveExtension))
    {
        // A finished import that waits to tell its end behind another
        // message holds nothing: its end is told before the next one's.
        if (mImport != nullptr && mImport->IsDone())
        {
            // The path is taken out with exchange, which leaves mImportPath empty for the import
            // about to start. Ends queue up here and are told in order, one each time the popup is
            // free.
            mEndsToTell.push_back(
                {std::exchange(mImportPath, std::string()), mImport->Succeeded(), mImport->GetRefusals()});
            mImport.reset();
            if (!isTimerRunning())
                startTimer(kImportTickMs);
        }
        // One at a time, the console's and the toolbar's included.
        if (mImport != nullptr || mController->IsImportRunning())
            return FailImport(path, {"Another playlist import is running"}, "playlist");
        mImport = std::make_unique<PlaylistArchiveImporter>(*mController, path,
                                                            std::vector<std::string>{std::to_string(kOwnInstrumentId)});
        mImportPath = path;
        // The first slice runs at once. If the import also ends in it, StepImport has cleared
        // mImport and left the closing message in mLastMessage, from which the result is then
        // read.
        StepImport();
        // An archive that could not even be read ends in that first step.
        return mImport != nullptr || mLastMessage == kImportDoneText;
    }
    std::vector<PresetData> presets;
    bool imported = false;
    if (mPresetManager != nullptr)
    {
        const ImportReport report = mPresetManager->Import(path, presets);
        // A report of success without presets counts as a failure.
        imported = static_cast<bool>(report) && !presets.empty();
    }
    if (!imported)
        return FailImport(path, {}, "preset");
    if (mController->GetPlaylists().empty() && !mController->CreateUntitledPlaylist())
        return FailImport(path, {}, "preset");
    for (const PresetData& preset : presets)
        mController->AddPresetsToPlaylist({preset}, -1, -1);
    return true;
}

// Reset changes mResetCount, so the count noted when the progress was shown serves as a token. If
// 7 was noted and the popup now says 8, another message has taken it, and the import may not alter
// its text or flags.
bool PlaylistComponent::OwnsImportPopup() const
{
    return mMessagePopup != nullptr && mImportShown && mMessagePopup->mResetCount == mImportPopupToken;
}

// Does one turn of the import: it tells one waiting end, runs one slice, or finishes.
// ImportFileInPlaylists calls it for the first slice and the timer after that, and the timer is
// kept running as long as something remains. Slices go on while another message holds the popup;
// telling an end is what waits.
void PlaylistComponent::StepImport()
{
    if (mImport == nullptr && mEndsToTell.empty())
        return;
    // Another message that took the popup from the import is not replaced:
    // ends are told once it closes.
    const bool behindAnother =
        mImportShown && mMessagePopup != nullptr && mMessagePopup->isVisible() && !OwnsImportPopup();
    if (!mEndsToTell.empty() && !behindAnother)
    {
        if (OwnsImportPopup())
            mMessagePopup->mKeepOpenOnOtherClicks = false;
        const EndedImport end = std::move(mEndsToTell.front());
        mEndsToTell.erase(mEndsToTell.begin());
        // What is left to tell, and the progress, wait for this end's message to close.
        mImportShown = true;
        if (!isTimerRunning())
            startTimer(kImportTickMs);
        // The message resets the popup, so the import's token no longer fits. With mImportShown
        // set, the next turn finds itself behind another message and holds the remaining ends
        // until the user has closed this one.
        TellImportEnd(end);
        return;
    }
    // Step returns true while there is more to do. An import that is already done is not stepped
    // again and goes on to the ending below.
    if (mImport != nullptr && !mImport->IsDone() && mImport->Step(std::chrono::milliseconds(kImportSliceMs)))
    {
        ShowImportProgress();
        // The interface gets as long as the slice took.
        mImportPacer.SliceEnded();
        // Starting a running JUCE timer restarts its interval, so the next tick is counted from
        // the end of this slice.
        startTimer(kImportTickMs);
        return;
    }
    // An end that cannot be told yet stays where it is, in mImport or in the queue, and the timer
    // looks again at the next tick.
    if (behindAnother)
    {
        if (!isTimerRunning())
            startTimer(kImportTickMs);
        return;
    }
    // Nothing is left to step or to wait for, so the timer is given up. The popup's flag is
    // lowered only if the popup still belongs to the import; otherwise it is another message's.
    stopTimer();
    if (OwnsImportPopup())
        mMessagePopup->mKeepOpenOnOtherClicks = false;
    mImportShown = false;
    if (mImport == nullptr)
        return;
    // Moving the importer out clears mImport before the message is shown, so that a new import can
    // start from then on, while the local pointer keeps the refusals alive until they are read.
    const std::unique_ptr<PlaylistArchiveImporter> ended = std::move(mImport);
    TellImportEnd({std::exchange(mImportPath, std::string()), ended->Succeeded(), ended->GetRefusals()});
}

// kImportDoneText also ends up in mLastMessage, where ImportFileInPlaylists looks for it to report
// success.
void PlaylistComponent::TellImportEnd(const EndedImport& end)
{
    if (!end.succeeded)
    {
        FailImport(end.path, end.refusals, "playlist");
        return;
    }
    ShowMessage("Import", kImportDoneText);
}

// Without a popup the text is just remembered. If the import holds the popup and it is open, the
// text alone is replaced; if another message is open, it is left as it is. In the remaining case
// the popup is taken, also when the user has closed the progress, which brings it back.
void PlaylistComponent::ShowImportProgress()
{
    std::string text = kImportWaitText;
    if (mImport != nullptr)
        if (const std::string progress = mImport->GetProgress(); !progress.empty())
            text += "\n" + progress;
    if (mMessagePopup == nullptr)
    {
        mLastMessage = text;
        return;
    }
    if (OwnsImportPopup() && mMessagePopup->isVisible())
    {
        mLastMessage = text;
        mMessagePopup->SetMessage(text);
        return;
    }
    // Another message took the popup meanwhile: it stays, and the progress
    // comes back once it closes. The import's first step takes the popup.
    if (mImportShown && mMessagePopup->isVisible())
        return;
    mLastMessage = text;
    mMessagePopup->Reset();
    mImportShown = true;
    // Read after Reset, which changes the count; a token noted earlier would not match.
    mImportPopupToken = mMessagePopup->mResetCount;
    mMessagePopup->SetTitle("Import");
    mMessagePopup->SetButton(0, "Please wait", [] { return true; }, false, true);
    mMessagePopup->mKeepOpenOnOtherClicks = true;
    mMessagePopup->SetMessage(text);
    mMessagePopup->OpenComponent("");
}

// A selected preset stands for its playlist. With nothing selected the list stays empty and is
// passed on as such, provided there are playlists at all.
void PlaylistComponent::ExportSelectedPlaylists()
{
    if (mController == nullptr)
        return;
    std::vector<int> playlists;
    const auto& rows = mController->GetRows();
    for (int row : mSelection.Rows())
        if (row >= 0 && row < static_cast<int>(rows.size()))
            playlists.push_back(SongOfRow(rows, row));
    if (playlists.empty() && mController->GetPlaylists().empty())
        return;
    mChooser = std::make_unique<FileDialog>("Export the playlists", ChooserFolder(),
                                                   juce::String("*") + kPlaylistArchiveExtension);
    mChooser->SetDefaultExtension(kPlaylistArchiveExtension);
    juce::Component::SafePointer<PlaylistComponent> safe(this);
    mChooser->LaunchAsync(this, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting,
                          [safe, playlists](const FileDialog& chooser) {
                              auto* view = safe.getComponent();
                              if (view == nullptr || chooser.GetResult() == juce::File())
                                  return;
                              Guarded("playlist export", [&] {
                                  // The window gave the name its extension.
                                  const juce::File file = chooser.GetResult();
                                  view->mLastFolder = file.getParentDirectory();
                                  std::string reason;
                                  if (!view->mController->ExportPlaylists(playlists,
                                                                          file.getFullPathName().toStdString(),
                                                                          &reason))
                                      view->ShowMessage("Error", reason.empty()
                                                                     ? "The playlists could not be exported."
                                                                     : "The playlists could not be exported: " + reason);
                              });
                          });
}

// mLastMessage and the log get the text even when there is no popup. With one, Reset takes it from
// whatever showed before, import progress included.
void PlaylistComponent::ShowMessage(const std::string& title, const std::string& text)
{
    mLastMessage = text;
    CLog::Log("gui", CLog::kNotice, "playlists: ", title, ": ", text);
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(text);
    mMessagePopup->SetButton(0, "Ok", [] { return true; }, true, true);
    mMessagePopup->OpenComponent("");
}

// The warning informs and does not ask: itemDropped goes on without waiting for Ok. It is skipped
// when the stored preference reads 0, and shown when there is no manager or the preference cannot
// be read.
void PlaylistComponent::OpenPopupPresetDuplication()
{
    int32_t warn = 1;
    if (mPresetManager != nullptr && mPresetManager->GetPreferenceInt(kWarnDuplicationPreference, warn) && warn == 0)
        return;
    const std::string word = "Playlist";
    const std::string title = "Add to " + word;
    mLastMessage = "Adding a preset to a " + word + " will make a copy.\nAny change you make in the " + word +
                   " won't affect the original preset.";
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(mLastMessage);
    mMessagePopup->SetButton(0, "Ok", [] { return true; }, true, true);
    IPresetManager* manager = mPresetManager;
    mMessagePopup->SetCheckbox(
        "Do not warn me again",
        [manager] {
            if (manager != nullptr)
                manager->SetPreferenceValue(kWarnDuplicationPreference, false, 0.f);
            return true;
        },
        {0}, false);
    mMessagePopup->OpenComponent("");
}

// ---- drag and drop

std::vector<RowBox> PlaylistComponent::RowBoxes() const
{
    // Boxes are indexed like the rows, so hidden rows keep a place and are marked invisible
    // instead of being left out.
    std::vector<RowBox> boxes;
    const int count = GetNumberOfRows();
    boxes.reserve(static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i)
    {
        const Row* row = GetRow(i);
        boxes.push_back(row != nullptr ? RowBox{row->getBounds(), row->isVisible()} : RowBox{{}, false});
    }
    return boxes;
}

// Asks where a copy dropped on the row's lowest pixel line would go. A row at y 40 and 20 high has
// its bottom at 60, so the point tested is 59, still inside the row.
int PlaylistComponent::PasteIndexAfter(int row) const
{
    const Row* item = GetRow(row);
    if (item == nullptr)
        return kDropRefused;
    return ComputeDropIndex({item->getX(), item->getBottom() - 1}, mClipboard, true);
}

int PlaylistComponent::FindRowAt(juce::Point<int> position, bool between) const
{
    return Playlists::FindRowAt(RowBoxes(), position, getHeight(), between);
}

int PlaylistComponent::ComputeDropIndex(juce::Point<int> position, const std::set<int>& rows, bool copy) const
{
    if (mController == nullptr)
        return kDropRefused;
    return Playlists::ComputeDropIndex(mController->GetRows(), RowBoxes(), position, getHeight(), rows, copy,
                                       mController->GetMaxPresetsPerPlaylist());
}

// The line is 5 high and centred on y: 40 gives a top of 38. At the lower edge it is held inside
// the view, so y = 200 in a view 200 high gives 195; a y of 0 or 1 puts it at the top.
void PlaylistComponent::ShowDraggingLine(int y)
{
    const int top = y > 1 ? std::min(y - 2, getHeight() - 5) : 0;
    mDraggingLine.setBounds(0, top, getWidth(), 5);
    mDraggingLine.setVisible(true);
    mDraggingLine.toFront(false);
    mDraggingLine.repaint();
}

bool PlaylistComponent::isInterestedInDragSource(const SourceDetails& details)
{
    if (mController == nullptr || details.sourceComponent == nullptr)
        return false;
    // The view's own drags are accepted before the description is looked at, because the test that
    // follows refuses kPlaylistPresetDrag. This lets itemDropped take that description to mean its
    // own rows.
    if (details.sourceComponent == this)
        return true;
    // Rows dragged out of another playlist view are refused; any other
    // source of presets is welcome.
    return details.description.toString() != kPlaylistPresetDrag &&
           dynamic_cast<IPresetDragSource*>(details.sourceComponent.get()) != nullptr;
}

void PlaylistComponent::itemDragMove(const SourceDetails& details)
{
    Guarded("playlist drag move", [&] {
        if (mController == nullptr)
            return;
        if (details.sourceComponent == this)
        {
            // Rows of this view are being moved. The target may be negative without being refused,
            // and the line then goes to the top.
            const int row = ComputeDropIndex(details.localPosition, mSelection.Rows(), false);
            if (row != mDropTarget)
            {
                mDropTarget = row == kDropRefused ? -1 : row;
                RefreshRowColours();
            }
            if (row == kDropRefused)
                mDraggingLine.setVisible(false);
            else
            {
                const Row* target = row >= 0 ? GetRow(row) : nullptr;
                ShowDraggingLine(target != nullptr ? target->getBottom() : 0);
            }
        }
        else
        {
            auto* source = dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
            const int count = source != nullptr ? source->CountDraggedPresets() : 0;
            // Presets from elsewhere highlight a playlist through its header. It must have room:
            // one that holds 10 and is offered 3 qualifies if the limit is 13 or more.
            const int row = FindRowAt(details.localPosition, true);
            const auto& rows = mController->GetRows();
            const int playlist = row >= 0 && row < static_cast<int>(rows.size()) ? SongOfRow(rows, row) : -1;
            int target = -1;
            if (playlist >= 0 && PresetCountOfPlaylist(rows, playlist) + count <= mController->GetMaxPresetsPerPlaylist())
                target = mController->GetHeaderRowOfPlaylist(playlist);
            if (target != mDropTarget)
            {
                mDropTarget = target;
                RefreshRowColours();
            }
            if (target >= 0)
            {
                // The line marks the gap below the row under the mouse, taken from the next row's
                // top; past the last row it uses that row's bottom.
                const Row* next = GetRow(row + 1);
                const Row* last = GetRow(static_cast<int>(rows.size()) - 1);
                ShowDraggingLine(next != nullptr ? next->getY() : (last != nullptr ? last->getBottom() : 0));
            }
            // With no playlist at all a drop makes one.
            else if (mController->GetPlaylists().empty())
                ShowDraggingLine(0);
            else
                mDraggingLine.setVisible(false);
        }
        if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        {
            // autoScroll expects viewport coordinates. It starts within 20 pixels of an edge and
            // moves by 8 at most, so a drag can reach rows that are out of sight.
            const juce::Point<int> at = viewport->getLocalPoint(this, details.localPosition);
            viewport->autoScroll(at.x, at.y, 20, 8);
        }
    });
}

void PlaylistComponent::itemDragExit(const SourceDetails&)
{
    mDropTarget = -1;
    RefreshRowColours();
    mDraggingLine.setVisible(false);
}

// Own rows are moved; presets from another source are added as new entries. In both cases the
// change is posted, so the drag finishes before the rows are remade.
void PlaylistComponent::itemDropped(const SourceDetails& details)
{
    Guarded("playlist drop", [&] {
        if (mItemDropped)
            (*mItemDropped)();
        if (details.description.toString() == kPlaylistPresetDrag)
        {
            const std::set<int> rows = mSelection.Rows();
            const int row = ComputeDropIndex(details.localPosition, rows, false);
            itemDragExit(details);
            if (row == kDropRefused)
                return;
            Post("playlist move", [row, rows](PlaylistComponent& view) { MoveRows(*view.mController, row, rows); });
            return;
        }
        int row = FindRowAt(details.localPosition, true);
        itemDragExit(details);
        auto* source = dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
        if (source == nullptr || mController == nullptr)
            return;
        const int count = source->CountDraggedPresets();
        // Presets dropped on an empty editor go to a new playlist.
        if (mController->GetPlaylists().empty())
        {
            if (!mController->CreateUntitledPlaylist())
                return;
            // The new playlist's header is row 0, which a position of -1 becomes here.
            row = row + 1;
        }
        const auto& rows = mController->GetRows();
        if (row < 0 || row >= static_cast<int>(rows.size()))
            return;
        const int playlist = SongOfRow(rows, row);
        if (playlist < 0)
            return;
        // The whole drag is refused if it does not fit; nothing is added in part.
        const int held = static_cast<int>(mController->GetPlaylist(playlist).presets.size());
        if (held + count > mController->GetMaxPresetsPerPlaylist())
        {
            CLog::Log("preset", CLog::kWarning, "Cannot add ", count, "preset on playlist ", playlist,
                      " because it already has ", held, " presets.");
            return;
        }
        // Counts from the header: with the header at row 3, a drop on row 5 gives 2, and a drop on
        // the header itself gives 0.
        const int position = row - mController->GetHeaderRowOfPlaylist(playlist);
        OpenPopupPresetDuplication();
        // Taken now, while the drag source still exists. The posted call owns the presets and
        // checks the playlist index again, as playlists may have gone in between.
        std::vector<PresetData> presets = source->TakeDraggedPresets();
        Post("playlist drop", [playlist, position, presets = std::move(presets)](PlaylistComponent& view) {
            if (playlist < static_cast<int>(view.mController->GetPlaylists().size()))
                view.mController->AddPresetsToPlaylist(presets, playlist, position);
        });
    });
}

// Presets are read from their files at this point. Headers are passed over and a file that cannot
// be read is logged and left out, so the result may be shorter than the selection.
std::vector<PresetData> PlaylistComponent::GetDraggedPresets()
{
    std::vector<PresetData> presets;
    for (int row : mSelection.Rows())
    {
        const PlaylistRow* item = RowAt(row);
        if (item == nullptr || item->isPlaylist)
            continue;
        PresetData preset;
        if (ReadPresetFile(item->preset.filePath, preset, kReadPlaylistPreset))
            presets.push_back(std::move(preset));
        else
            CLog::Log("internal", CLog::kError, "Preset ", item->preset.filePath, " could not be read");
    }
    return presets;
}

std::string PlaylistComponent::GetSingleDraggedPresetPath()
{
    if (GetNumberOfSelectedPresets() != 1)
        return {};
    for (int row : mSelection.Rows())
        if (const PlaylistRow* item = RowAt(row); item != nullptr && !item->isPlaylist)
            return item->preset.filePath;
    return {};
}

// An unbound view shows a waiting text. The drag line is painted here as a strip 3 high in the
// middle of mDraggingLine's 5; that component supplies the position and the visibility.
void PlaylistComponent::PaintOverlay(juce::Graphics& g)
{
    PlaylistViewBase::PaintOverlay(g);
    if (mController == nullptr)
    {
        g.setColour(mColours.mText);
        g.setFont(PlaylistFont(15.f));
        g.drawFittedText(kWaiting, getLocalBounds().reduced(12), juce::Justification::centred, 3);
        return;
    }
    if (mDraggingLine.isVisible())
    {
        g.setColour(mColours.mDragLine);
        g.fillRect(mDraggingLine.getBounds().withSizeKeepingCentre(getWidth(), 3));
    }
}

// ---- rows' mouse

void PlaylistComponent::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                                      const juce::MouseEvent&)
{
    const int row = IndexOfRow(component);
    if (row < 0)
        return;
    // Posted so that the row is done with its double click before it is turned into an editor.
    Post("playlist rename", [row](PlaylistComponent& view) { view.StartRename(row); });
}

// Two texts count as notices, which NotifySelectionChanged clears when the selection changes;
// hover help does not.
void PlaylistComponent::EmitTooltip(const std::string& text)
{
    EmitLine(text, text == kNothingToCopy || text == kNothingToDelete);
}

// The flag is set even if there is no NewTooltipMessage signal. The pointer form of any_cast gives
// null for a signal of another type, and the text is then dropped.
void PlaylistComponent::EmitLine(const std::string& text, bool notice)
{
    mNoticeOnLine = notice;
    DeclarativeUI::SSignalSlotEntry tooltip;
    if (GetSignal("NewTooltipMessage", tooltip))
        if (auto* const* signal = boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(&tooltip.value))
            (**signal)(text);
}

void PlaylistComponent::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    if (dynamic_cast<PlaylistDetailComponent*>(component) != nullptr)
        Guarded("playlist hover help", [&] { EmitTooltip(kTooltip); });
}

void PlaylistComponent::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    if (dynamic_cast<PlaylistDetailComponent*>(component) != nullptr)
        Guarded("playlist hover help", [&] { EmitTooltip(""); });
}

// ---- keys, wiring

bool PlaylistComponent::keyPressed(const juce::KeyPress& key)
{
    // The result tells JUCE whether the key was used; an unused one is offered to the parent
    // component.
    bool used = false;
    if (mController == nullptr)
        return false;
    Guarded("playlist key", [&] {
        const int code = key.getKeyCode();
        // The arrows move from the current preset and need no selection. They are tested before
        // the empty-selection exit, which applies to the other keys.
        if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && mController->GetCurrentRow() >= 0)
        {
            StepCurrentPreset(code == juce::KeyPress::upKey ? -1 : 1);
            used = true;
            return;
        }
        if (mSelection.Rows().empty())
            return;
        const juce::ModifierKeys mods = key.getModifiers();
        if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) &&
            !(mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown()))
        {
            DeleteCurrentSelection();
            used = true;
            return;
        }
        if (!mods.isCommandDown())
            return;
        // A key press may carry no text character, and the key code is then compared instead.
        const juce::juce_wchar letter = juce::CharacterFunctions::toUpperCase(key.getTextCharacter());
        const int upper = letter != 0 ? static_cast<int>(letter) : code;
        // The set is ordered, so its last element is the bottom selected row, and the paste goes
        // below the whole selection.
        if (upper == 'V')
            PasteAfter(*mSelection.Rows().rbegin());
        else if (upper == 'D')
            DuplicateCurrentSelection();
        else if (upper == 'C')
            CopySelection();
        else
            return;
        used = true;
    });
    return used;
}

// Notes are announced for a view that is on screen, so a change of visibility has to send them
// again or clear them.
void PlaylistComponent::OnShowingChanged(bool showing)
{
    SmartComponent::OnShowingChanged(showing);
    NotifySelectionChanged();
}

// Looks up the shared popups and the zoomable by name once the page is complete, and throws if one
// is absent. A stub view leaves earlier and lives without them, which is why other methods test
// these pointers for null.
void PlaylistComponent::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    PlaylistViewBase::InitAfterAllGUILoaded(root);
    if (mStubMode != 0)
        return;
    setVisible(true);
    const auto find = [root](const char* name) { return root != nullptr ? root->FindChild(name, true) : nullptr; };
    mMessagePopup = dynamic_cast<MessagePopup*>(find("MessagePopup"));
    if (mMessagePopup == nullptr)
        throw std::runtime_error(kNoMessagePopup);
    mSavePopup = dynamic_cast<Loaders::IPresetSavePopup*>(find("PresetSavePopup"));
    if (mSavePopup == nullptr)
        throw std::runtime_error(kNoSavePopup);
    mZoomable = dynamic_cast<Controls::ZoomableComponent*>(find("Playlists Zoomable"));
    if (mZoomable == nullptr)
        throw std::runtime_error(kNoZoomable);
    OnPlaylistsChanged();
}

// Signals are created when first asked for. A second request finds the same object, so slots
// connected earlier stay connected. Names not listed here go to the base class.
bool PlaylistComponent::RegisterSignalImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    const auto make = [&](auto& signal, ESignalSlotType type) {
        using Signal = typename std::decay_t<decltype(signal)>::element_type;
        if (!signal)
            signal = std::make_unique<Signal>();
        RegisterSignal(name, type, signal.get());
        return true;
    };
    if (name == "PlaylistNbChanged")
        return make(mPlaylistNbChanged, e_void_int);
    if (name == "DisplayPlaylistNotes")
        return make(mDisplayPlaylistNotes, e_void_int);
    if (name == "SetPlaylistNotesText")
        return make(mPlaylistNotesText, e_void_string);
    if (name == "SetPlaylistNotesLabel")
        return make(mPlaylistNotesLabel, e_void_string);
    if (name == "PlaylistAdded")
        return make(mPlaylistAdded, e_void_void);
    if (name == "ItemDropped")
        return make(mItemDropped, e_void_void);
    return PlaylistViewBase::RegisterSignalImpl(name);
}

// The plain helper wraps a method without arguments as a slot. The old notice is cleared before
// the method runs, not after, because the method may put up a notice of its own, as
// DeleteCurrentSelection does on an empty selection.
bool PlaylistComponent::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    const auto plain = [&](const char* what, void (PlaylistComponent::*operation)()) {
        RegisterSlot<void()>(name, e_void_void, [this, what, operation] {
            Guarded(what, [&] {
                // A notice of this window gives way to the next action in it.
                EmitTooltip("");
                (this->*operation)();
            });
        });
        return true;
    };
    if (name == "CreateNewPlaylist")
        return plain("CreateNewPlaylist", &PlaylistComponent::CreateNewPlaylist);
    if (name == "DeleteCurrent")
        return plain("DeleteCurrent", &PlaylistComponent::DeleteCurrentSelection);
    if (name == "DuplicateCurrent")
        return plain("DuplicateCurrent", &PlaylistComponent::DuplicateCurrentSelection);
    if (name == "ImportInPlaylists")
        return plain("ImportInPlaylists", &PlaylistComponent::ImportInPlaylists);
    if (name == "ExportPlaylists")
        return plain("ExportPlaylists", &PlaylistComponent::ExportSelectedPlaylists);
    if (name == "SavePresetAs")
        return plain("SavePresetAs", &PlaylistComponent::SavePresetAs);
    if (name == "ShowNotice")
    {
        // Another panel's notice on this window's line: it gives way as this window's own do.
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& text) {
            // Empty text clears the line and does not count as a notice.
            Guarded("ShowNotice", [&] { EmitLine(text, !text.empty()); });
        });
        return true;
    }
    if (name == "SetSelectedPlaylistNotes")
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& text) {
            Guarded("SetSelectedPlaylistNotes", [&] { SetSelectedPlaylistNotes(text); });
        });
        return true;
    }
    return PlaylistViewBase::RegisterSlotImpl(name);
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
