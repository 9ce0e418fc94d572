/*
 * Shows the controller's projects as scrolling rows and turns clicks, row-menu choices and preset
 * drags into load, export and delete requests. Refresh rebuilds the rows from the controller's
 * names, and UpdateLayout then places them and the scroll bar from one shared pixel offset.
 * Opening a project other than the current one is posted to the message loop, so presets dropped
 * on such a row wait in mPending until FlushPendingPresets takes them. The list starts hidden, and
 * binding to the controller begins once the whole interface is loaded. Callbacks that may run
 * later hold a SafePointer, because the list can be gone by then.
 */
#include "Projects/ProjectList.h"

#include "Projects/ProjectPanelModel.h"

#include "CLog.h"
#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Playlists/PresetDragSource.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"
#include "PresetDB/PlaylistController.h"
#include "Widgets/MessagePopup.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

ProjectList::ProjectList(const std::string& name, IPresetManager* presetManager)
    : SCList(name, false), mPresetManager(presetManager), mBind([this] { return Bind(); })
{
    // The rows scroll inside the height the interface gives the list.
    SetKeepHeight(true);
    mScrollBar.setAutoHide(true);
    mScrollBar.addListener(this);
    addChildComponent(mScrollBar);
}

// Slots, timer and bind retry are stopped first, since each of them can call back into this
// object. The controller's pointer is cleared only if it still names this list, so a list
// registered later keeps its place.
ProjectList::~ProjectList()
{
    DisconnectAllIncoming();
    stopTimer();
    mBind.Stop();
    if (mController != nullptr && mController->GetProjectList() == this)
        mController->SetProjectList(nullptr);
    ClearItems();
}

// The unique_ptr owns the list while its attributes are read; release hands ownership to the
// caller. Without a UIBuilder as generator the list gets a null preset manager.
DeclarativeUI::SmartComponent* ProjectList::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.generator);
    auto list = std::make_unique<ProjectList>(name, builder != nullptr ? builder->GetPresetManager() : nullptr);
    GetSmartComponentAttribute(node, list.get(), shared);
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    ProjectRowColours& colours = list->mColours;
    colours.hoverText = AColour::GetOptionalColourAttribute("text-color-active", node, style, juce::Colour(), context);
    colours.activeText = AColour::GetOptionalColourAttribute("text-color-hover", node, style, juce::Colour(), context);
    colours.activeBackground =
        AColour::GetOptionalColourAttribute("bg-active-color", node, style, colours.activeText, context);
    return list.release();
}

// The list stays hidden, and the create button and stage toolbar disabled, until Show is called.
// Each looked-up component may be absent from the interface, so every pointer found here can stay
// null.
void ProjectList::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    setVisible(false);
    mSelectionColour = GetHoverBackgroundColour();
    SetFitOnChildResize(false);
    SetActiveColour(mSelectionColour.getARGB());
    SetSavedColour(mBackgroundColour.getARGB());
    const auto find = [root](const char* name) { return root != nullptr ? root->FindChild(name, true) : nullptr; };
    mPlaylistPanel = find("Playlist Browse Panel");
    mMessagePopup = dynamic_cast<MessagePopup*>(find("MessagePopup"));
    mCreateButton = find("Create New Project Button");
    mStageToolbar = find("Toolbar_Preset_Stage");
    mSelectedIcon = find("Selected Playlist Button Icon");
    if (mCreateButton != nullptr)
        mCreateButton->setEnabled(false);
    if (mStageToolbar != nullptr)
        mStageToolbar->setEnabled(false);
    mColours.normalBackground = mBackgroundColour;
    mColours.normalText = juce::Colour(GetTextColour());
    mColours.marker = mSelectedIcon != nullptr ? juce::Colour(mSelectedIcon->GetTextColour()) : mColours.activeText;
    // Taken while the list has the size of its interface file: its height
    // follows the rows from now on.
    const float scale = std::max(0.01f, GetGlobalScale());
    // Font height, text margin and band height are stored with the global scale divided out, and
    // multiplied by the current scale when used. A list 600 pixels high at scale 2 stores 300,
    // which gives 450 if the scale becomes 1.5. The lower limit of 0.01 prevents a division by
    // zero.
    mRowFont = GetCurrentFont();
    mRowFont.setHeight(mRowFont.getHeight() / scale);
    mRowTextMargin = static_cast<float>(GetTextXPixels()) / scale;
    mBandHeight = static_cast<float>(getHeight()) / scale;
    mScrollBar.setColour(juce::ScrollBar::thumbColourId, mColours.normalText.withAlpha(0.45f));
    mScrollBar.setColour(juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    // The flag must be set before the retry starts: Bind hands the list to the controller only
    // when it is set, and would otherwise report success without registering it.
    mGuiLoaded = true;
    mBind.Start();
}

// Returns false as long as no controller can be found. Once found, the controller is kept and not
// looked up again.
bool ProjectList::Bind()
{
    if (mController == nullptr)
        mController = FindProjects(mPresetManager);
    if (mController == nullptr)
        return false;
    // The controller shows the list (ShowReady) once its store is read.
    if (mGuiLoaded)
        mController->SetProjectList(this);
    return true;
}

void ProjectList::Show()
{
    setVisible(true);
    if (mCreateButton != nullptr)
        mCreateButton->setEnabled(true);
    if (mStageToolbar != nullptr)
        mStageToolbar->setEnabled(true);
    Refresh();
}

ProjectItemComponent* ProjectList::GetRow(int index) const
{
    return index >= 0 ? dynamic_cast<ProjectItemComponent*>(GetItem(static_cast<std::size_t>(index))) : nullptr;
}

// Rebuilds the list from nothing. Selection and highlight are row indices, so they are dropped
// together with the old rows. Without a controller the list simply stays empty.
void ProjectList::Refresh()
{
    ClearItems();
    ClearSelection();
    mHighlighted = -1;
    if (mController == nullptr)
        return;
    // The normal colours are read again on each rebuild. Every row keeps its own copy of mColours,
    // so a later change to the list's colours reaches the rows only through the next Refresh.
    mColours.normalBackground = mBackgroundColour;
    mColours.normalText = juce::Colour(GetTextColour());
    SetSavedColour(mBackgroundColour.getARGB());
    const float scale = GetGlobalScale();
    const int rowHeight = static_cast<int>(kRowHeight * scale);
    SetItemsOrigin(0);
    for (const std::string& name : mController->GetProjectNames())
    {
        auto row = std::make_unique<ProjectItemComponent>(name, mColours);
        row->setSize(getWidth(), rowHeight);
        row->mJustification = mJustification;
        const float margin = mRowTextMargin * scale;
        row->SetTextXPixels(margin);
        row->SetTextWPixels(std::max(0.0f, static_cast<float>(getWidth()) - 2.0f * margin));
        row->SetText(name);
        InsertItem(row.release(), true);
    }
    const int content = static_cast<int>(static_cast<float>(kRowHeight) * scale * static_cast<float>(GetRowCount()));
    const int band = static_cast<int>(mBandHeight * scale);
    // The list shrinks to its rows but does not grow past the band from the interface file. With
    // rows of 40 and a band of 300 at scale 1, three rows give a height of 120, while ten rows
    // (400) give 300 and the rest scrolls. A band of zero means no limit.
    setSize(getWidth(), mBandHeight > 0.0f ? std::min(content, band) : content);
    UpdateScaledPosition();
    SCList::UpdateAfterChildrenLoading();
    // Needs the finished rows, because the active one is found by comparing names. It also
    // reapplies the colours of the non-active rows.
    SetCurrentProject(mController->GetCurrentProjectName());
    UpdateLayout();
    repaint();
}

int ProjectList::RowHeight()
{
    return static_cast<int>(kRowHeight * GetGlobalScale());
}

int ProjectList::ContentHeight()
{
    return RowHeight() * GetRowCount();
}

// The largest offset that still fills the view: 400 pixels of rows in a height of 300 give 100,
// and rows that fit give 0. The cast is there because ContentHeight is not const.
int ProjectList::GetMaxScrollOffset() const
{
    auto* self = const_cast<ProjectList*>(this);
    return std::max(0, self->ContentHeight() - getHeight());
}

// The common way in for wheel, scroll bar, edge drag and ScrollToRow. Callers may pass any offset,
// as it is clamped here. An unchanged result returns early and saves a full layout.
void ProjectList::SetScrollOffset(int offset)
{
    const int clamped = juce::jlimit(0, GetMaxScrollOffset(), offset);
    if (clamped == mScrollY)
        return;
    mScrollY = clamped;
    UpdateLayout();
}

// Scrolls by the least amount that shows the whole row. With rows of 40 in a height of 300 at
// offset 0, row 9 spans 360 to 400 and moves the offset to 100. Going back to row 2 (top 80) then
// moves it to 80. A visible row changes nothing.
void ProjectList::ScrollToRow(int index)
{
    if (GetRow(index) == nullptr)
        return;
    const int rowHeight = RowHeight();
    const int top = index * rowHeight;
    if (top < mScrollY)
        SetScrollOffset(top);
    else if (top + rowHeight > mScrollY + getHeight())
        SetScrollOffset(top + rowHeight - getHeight());
}

void ProjectList::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    GuardProjectEvent("project list wheel", [&] {
        const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
        if (delta == 0.0f || !std::isfinite(delta))
            return;
        // About a third of a row per notch, and at least a pixel.
        const float step = -delta * 2.5f * static_cast<float>(RowHeight());
        // Limiting the step before the cast keeps a huge delta inside the range of int; at a
        // height of 299 the limit is 1200 pixels either way. A step that truncates to 0, such as
        // 0.5, still moves one pixel below, so slow trackpad movement is not lost.
        const float bounded = juce::jlimit(-4.0f * static_cast<float>(getHeight() + 1),
                                           4.0f * static_cast<float>(getHeight() + 1), step);
        const int pixels = static_cast<int>(bounded);
        SetScrollOffset(mScrollY + (pixels != 0 ? pixels : (delta > 0.0f ? -1 : 1)));
    });
}

void ProjectList::scrollBarMoved(juce::ScrollBar*, double newRangeStart)
{
    GuardProjectEvent("project list scroll", [&] {
        if (std::isfinite(newRangeStart))
            SetScrollOffset(static_cast<int>(juce::jlimit(0.0, 1.0e9, newRangeStart)));
    });
}

// Recomputes everything that depends on size, scale, row count or offset, and can be called again
// at any time. The offset is clamped first, because the rows or the height may have changed since
// it was set: an offset of 150 over 400 pixels of rows in a height of 300 becomes 100.
void ProjectList::UpdateLayout()
{
    const float scale = GetGlobalScale();
    const int rowHeight = static_cast<int>(kRowHeight * scale);
    const int content = rowHeight * GetRowCount();
    mScrollY = juce::jlimit(0, std::max(0, content - getHeight()), mScrollY);
    const bool scrolls = content > getHeight();
    const int barWidth = scrolls ? std::max(4, static_cast<int>(8.0f * scale)) : 0;
    // The bar is updated without notification; otherwise it would report the new range to
    // scrollBarMoved, which leads back here through SetScrollOffset. The upper limit of at least 1
    // keeps the range from being empty when there are no rows.
    mScrollBar.setRangeLimits(0.0, static_cast<double>(std::max(content, 1)), juce::dontSendNotification);
    mScrollBar.setCurrentRange(static_cast<double>(mScrollY), static_cast<double>(getHeight()),
                               juce::dontSendNotification);
    mScrollBar.setSingleStepSize(static_cast<double>(std::max(1, rowHeight / 3)));
    mScrollBar.setBounds(getWidth() - barWidth, 0, barWidth, getHeight());
    mScrollBar.setVisible(scrolls);
    // The font as the list draws it, scaled, for every row.
    const juce::Font font = mRowFont.withHeight(juce::jlimit(0.1f, 10000.0f, mRowFont.getHeight() * scale));
    for (int i = 0; i < GetRowCount(); ++i)
    {
        ProjectItemComponent* row = GetRow(i);
        // Rows give up the bar's width plus one pixel. A list 200 wide at scale 1 has a bar of 8
        // and rows of 191 when it scrolls, and rows of 199 when it does not.
        row->setSize(std::max(0, getWidth() - 1 - barWidth), rowHeight);
        row->SetFont(font);
        row->UpdateLayout();
        row->repaint();
    }
    // Scrolling is done by starting the rows above the top edge: at offset 100 the first row
    // begins at -100.
    SetItemsOrigin(-mScrollY);
    ReorganizeToFit(0);
    repaint();
    if (scrolls)
        mScrollBar.toFront(false);
    SmartComponent::UpdateLayout();
}

// Marks the row whose name matches and resets the others, then lets ApplySelection colour the rows
// that are not active. With mDisplayActiveness off, no row is marked even if its name matches.
void ProjectList::SetCurrentProject(const std::string& name)
{
    if (mSelectedIcon != nullptr)
    {
        mSelectedIcon->CloseComponent("");
        mActiveItemShown = false;
    }
    for (int i = 0; i < GetRowCount(); ++i)
    {
        ProjectItemComponent* row = GetRow(i);
        const bool active = mDisplayActiveness && row->GetProjectName() == name;
        row->SetActive(active);
        if (active && mSelectedIcon != nullptr)
            mActiveItemShown = true;
    }
    ApplySelection();
    // An empty name means that no project is open only once the controller is ready. Before that
    // it is merely not known yet, and the playlist view is left alone.
    if (name.empty() && mController != nullptr && mController->IsReady())
        Emit(mShouldClosePlaylistView);
}

void ProjectList::ApplySelection()
{
    const std::vector<int>& selection = GetSelection();
    for (int i = 0; i < GetRowCount(); ++i)
    {
        ProjectItemComponent& row = *GetRow(i);
        // The active row is skipped so that its own background wins over the selection colour.
        // Every other row is written, selected or not, which also removes the colour of an earlier
        // selection. A transparent selection colour counts as none.
        if (!row.IsActive())
        {
            const bool selected = std::find(selection.begin(), selection.end(), i) != selection.end();
            const bool shown = selected && !mSelectionColour.isTransparent();
            row.mBackgroundColour = shown ? mSelectionColour : row.GetColours().normalBackground;
            row.repaint();
        }
    }
}

void ProjectList::SetSelectedIndex(int index, bool notify)
{
    SCList::SetSelectedIndex(index, notify);
    ApplySelection();
}

void ProjectList::ClearSelection()
{
    SCList::ClearSelection();
    ApplySelection();
}

// Selects the first row of that name with notification and scrolls it into view, without opening
// the project. If no row matches, the present selection is kept and the result is false.
bool ProjectList::SelectProjectRow(const std::string& name)
{
    for (int i = 0; i < GetRowCount(); ++i)
        if (GetRow(i)->GetProjectName() == name)
        {
            ClearSelection();
            SetSelectedIndex(i, true);
            ScrollToRow(i);
            return true;
        }
    return false;
}

// Moves the keyboard highlight, which is separate from selection and active project. An index
// without a row, such as -1, just takes the highlight off the previous row.
void ProjectList::HighlightItem(int index)
{
    ProjectItemComponent* row = GetRow(index);
    if (row != nullptr)
        row->SetHighlight(true);
    if (mHighlighted >= 0 && mHighlighted != index)
        if (ProjectItemComponent* previous = GetRow(mHighlighted))
            previous->SetHighlight(false);
    if (row != nullptr)
    {
        mHighlighted = index;
        ScrollToRow(index);
    }
}

// The flag set by OpenItem picks the way: an open caused by a drag shows the panel directly, an
// ordinary click leaves it to whatever is connected to the signal.
void ProjectList::OpenPlaylistView()
{
    if (mOpenPanelOnOpen && mPlaylistPanel != nullptr)
        mPlaylistPanel->OpenComponent("");
    else
        Emit(mShouldOpenPlaylistView);
}

void ProjectList::ClosePlaylistView()
{
    Emit(mShouldClosePlaylistView);
}

void ProjectList::FlushPendingPresets(bool loaded)
{
    std::vector<PresetData> pending;
    // The swap empties mPending before anything else runs, so the presets are added once at most.
    // After a failed load they are dropped here and cannot end up in the next project that opens.
    pending.swap(mPending);
    PlaylistController* playlists = FindProjectPlaylists(mPresetManager);
    if (loaded && !pending.empty() && playlists != nullptr)
        playlists->AddPresetsToPlaylist(pending, -1, -1);
}

void ProjectList::OpenItem(int index, bool openPanel)
{
    const ProjectItemComponent* row = GetRow(index);
    if (row == nullptr)
        return;
    // Must be set before OpenProject, which can reach OpenPlaylistView at once when the project is
    // already the current one.
    mOpenPanelOnOpen = openPanel;
    OpenProject(index, row->GetProjectName());
}

// The current project is not loaded again; only its playlist view is opened. Any other name is
// loaded later from the message loop, so the selection below already moves while the old project
// is still the current one. An index without a row is accepted and leaves the selection as it is.
void ProjectList::OpenProject(int index, const std::string& name)
{
    if (mController == nullptr)
        return;
    if (name == mController->GetCurrentProjectName())
    {
        OpenPlaylistView();
    }
    else
    {
        juce::Component::SafePointer<ProjectList> self(this);
        // The load waits until the current click, timer or drop has returned. The name is captured
        // as a copy because the reference can point into a row, and Refresh may have replaced the
        // rows by then. The guard sits inside the lambda, as the caller's guard has already ended
        // when this runs.
        juce::MessageManager::callAsync([self, name] {
            if (self != nullptr && self->mController != nullptr)
                GuardProjectEvent("project load", [&] {
                    if (!self->mController->LoadProject(name, false, false, true))
                        self->ShowLoadFailure(name);
                });
        });
    }
    if (GetRow(index) != nullptr)
    {
        ClearSelection();
        SetSelectedIndex(index, true);
        ScrollToRow(index);
    }
    RequireBrowser(mPresetManager);
    // The preset name shown beside the browser follows the loaded project.
    mPresetManager->PostNotification(IPresetManager::kCurrentPresetChanged);
    mPresetManager->GetPresetBrowser()->RefreshView(0);
}

void ProjectList::ShowLoadFailure(const std::string& name)
{
    if (mMessagePopup == nullptr || mController == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Error");
    mMessagePopup->SetMessage("The " + mController->GetLabel() + " " + name + " could not be loaded.");
    mMessagePopup->SetButton(1, "Ok", [] { return true; }, false, true);
    mMessagePopup->OpenComponent("");
}

void ProjectList::ShowExportFailure(const std::string& name, const std::string& reason)
{
    if (mMessagePopup == nullptr || mController == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Error");
    mMessagePopup->SetMessage("The " + mController->GetLabel() + " " + name + " could not be exported." +
                              (reason.empty() ? "" : "\n" + reason));
    mMessagePopup->SetButton(1, "Ok", [] { return true; }, false, true);
    mMessagePopup->OpenComponent("");
}

// Asks first; the controller is called only from the Delete button. Without a popup the question
// cannot be put, so nothing is deleted.
void ProjectList::DeleteProject(const std::string& name, bool closePlaylistView)
{
    if (mMessagePopup == nullptr || mController == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Warning");
    mMessagePopup->SetMessage(ProjectPanelModel::DeleteQuestion(mController->GetLabel(), name));
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    juce::Component::SafePointer<ProjectList> self(this);
    mMessagePopup->SetButton(
        0, "Delete",
        [self, name, closePlaylistView] {
            if (self == nullptr || self->mController == nullptr)
                return true;
            GuardProjectEvent("project delete", [&] {
                // The playlist view is told to close before the project goes, so the signal
                // reaches its listeners while the project still exists.
                if (closePlaylistView)
                    self->Emit(self->mShouldClosePlaylistView);
                self->mController->DeleteProject(name);
            });
            return true;
        },
        true, true);
    mMessagePopup->OpenComponent("");
}

juce::PopupMenu ProjectList::BuildRowMenu() const
{
    const std::string label = mController != nullptr ? mController->GetLabel() : std::string();
    juce::PopupMenu menu;
    menu.addItem(kRowMenuExport, "Export " + label);
    menu.addItem(kRowMenuDelete, "Delete " + label);
    return menu;
}

// Any item other than the two row commands does nothing, which covers the 0 that JUCE reports for
// a dismissed menu.
void ProjectList::RunRowMenuItem(int item, const std::string& name)
{
    if (mController == nullptr)
        return;
    if (item == kRowMenuDelete)
    {
        DeleteProject(name, false);
        return;
    }
    if (item != kRowMenuExport)
        return;
    const juce::File proposed = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                                    .getChildFile(juce::String::fromUTF8(name.c_str()) + kProjectArchiveExtension);
    // The dialog is kept in a member because it has to outlive this call while the user chooses.
    // Starting another export replaces it.
    mChooser = std::make_unique<FileDialog>("Export " + mController->GetLabel() + " to", proposed,
                                                   juce::String("*") + kProjectArchiveExtension);
    mChooser->SetDefaultExtension(juce::String(kProjectArchiveExtension) + ";" + kProjectExtension);
    juce::Component::SafePointer<ProjectList> self(this);
    mChooser->LaunchAsync(this, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [self, name](const FileDialog& chooser) {
                              const juce::File file = chooser.GetResult();
                              if (self != nullptr && file != juce::File())
                                  GuardProjectEvent("project export", [&] {
                                      self->ExportProjectTo(name, file.getFullPathName().toStdString());
                                  });
                          });
}

void ProjectList::ExportProjectTo(const std::string& name, const std::string& path)
{
    if (mController == nullptr || path.empty())
        return;
    // The import takes only its own extensions.
    juce::File file(juce::String::fromUTF8(path.c_str()));
    // Either project extension is kept as typed, and any other is replaced: "Gig.txt" becomes
    // "Gig" with the archive extension.
    if (!file.hasFileExtension(juce::String(kProjectExtension) + ";" + kProjectArchiveExtension))
        file = file.withFileExtension(kProjectArchiveExtension);
    mController->ExportProject(name, file.getFullPathName().toStdString(), false);
}

// Finds the row by comparing pointers. A click from a component that is no row leaves the index at
// -1, for which GetRow returns null. A plain click opens the project; a popup or Ctrl click shows
// the row menu.
void ProjectList::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    GuardProjectEvent("project list click", [&] {
        int index = -1;
        for (int i = 0; i < GetRowCount() && index < 0; ++i)
            if (GetRow(i) == component)
                index = i;
        ProjectItemComponent* row = GetRow(index);
        if (row == nullptr)
            return;
        if (!event.mods.isPopupMenu() && !event.mods.isCtrlDown())
        {
            OpenItem(index, false);
            return;
        }
        // The name is copied because the menu answers later, when a refresh may have replaced this
        // row or given its index to another project.
        const std::string name = row->GetProjectName();
        juce::Component::SafePointer<ProjectList> self(this);
        BuildRowMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(row),
                                     [self, name](int item) {
                                         if (self != nullptr)
                                             GuardProjectEvent("project row menu", [&] { self->RunRowMenuItem(item, name); });
                                     });
    });
}

int ProjectList::RowAt(juce::Point<int> position) const
{
    for (int i = 0; i < GetRowCount(); ++i)
        if (GetRow(i)->getBounds().contains(position))
            return i;
    return -1;
}

// Null when the drag's component has been deleted in the meantime or is not a preset source, so
// callers have to check it.
Playlists::IPresetDragSource* ProjectList::Source() const
{
    return dynamic_cast<Playlists::IPresetDragSource*>(mDragSource.getComponent());
}

void ProjectList::SetSourceCursor(bool copying)
{
    if (juce::Component* source = mDragSource.getComponent())
        source->setMouseCursor(copying ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::NormalCursor);
}

bool ProjectList::isInterestedInDragSource(const SourceDetails& details)
{
    return dynamic_cast<Playlists::IPresetDragSource*>(details.sourceComponent.get()) != nullptr;
}

void ProjectList::itemDragEnter(const SourceDetails&)
{
    mRowUnderDrag = -1;
}

// Scrolling comes before the hit test, so RowAt sees the rows where they now are. With rows of 40
// in a height of 300 the edge is 8: y below 8 scrolls up by 8, and y from 292 scrolls down by 8.
void ProjectList::itemDragMove(const SourceDetails& details)
{
    // A drag held near the top or bottom edge brings the hidden rows in.
    const int edge = std::max(4, RowHeight() / 5);
    if (details.localPosition.y < edge)
        SetScrollOffset(mScrollY - edge);
    else if (details.localPosition.y >= getHeight() - edge)
        SetScrollOffset(mScrollY + edge);
    const int row = RowAt(details.localPosition);
    mDragSource = details.sourceComponent.get();
    // Each move over such a row restarts the timer, so a project opens after the pointer has
    // rested, not while it crosses the list. The row already opened by this hover is left out, or
    // it would be opened again and again.
    if (row >= 0 && row != mOpenedRow)
    {
        mRowUnderDrag = row;
        startTimer(kHoverOpenMs);
        SetSourceCursor(true);
        return;
    }
    stopTimer();
    SetSourceCursor(false);
    mRowUnderDrag = -1;
}

void ProjectList::itemDragExit(const SourceDetails&)
{
    stopTimer();
    SetSourceCursor(false);
    // Forgetting the opened row lets the same row open by hover again when the drag comes back.
    mOpenedRow = -1;
}

// The timer repeats by nature, so it is stopped first to open once per hover.
void ProjectList::timerCallback()
{
    stopTimer();
    GuardProjectEvent("project hover open", [this] {
        Playlists::IPresetDragSource* source = Source();
        if (mRowUnderDrag < 0 || source == nullptr)
            return;
        mOpenedRow = mRowUnderDrag;
        // The source's rows may belong to the project that is about to go:
        // the source keeps them for the rest of the drag, for every target.
        source->CacheDraggedPresets();
        // The end of the drag closes the playlist panel again, unless it was
        // already showing before the hover opened it.
        const bool panelWasShown = mPlaylistPanel != nullptr && mPlaylistPanel->isVisible();
        juce::Component::SafePointer<ProjectList> self(this);
        source->SetDragEndedCallback([self, panelWasShown] {
            if (self == nullptr)
                return;
            GuardProjectEvent("project drag end", [&] {
                if (!panelWasShown && self->mPlaylistPanel != nullptr)
                    self->mPlaylistPanel->CloseComponent("");
                self->mOpenPanelOnOpen = false;
            });
        });
        OpenItem(mOpenedRow, true);
        mRowUnderDrag = -1;
    });
}

// Presets dropped on the current project are added at once, after making a playlist if there is
// none. For any other project they are parked and the project is opened. Stopping the timer first
// keeps a pending hover from firing after the drop.
void ProjectList::itemDropped(const SourceDetails& details)
{
    GuardProjectEvent("project drop", [&] {
        stopTimer();
        mDragSource = details.sourceComponent.get();
        SetSourceCursor(false);
        mOpenedRow = -1;
        const ProjectItemComponent* row = GetRow(mRowUnderDrag);
        if (row != nullptr && Source() != nullptr && mController != nullptr)
        {
            std::vector<PresetData> presets = Source()->TakeDraggedPresets();
            if (row->GetProjectName() == mController->GetCurrentProjectName())
            {
                PlaylistController* playlists = FindProjectPlaylists(mPresetManager);
                if (playlists != nullptr)
                {
                    if (playlists->GetPlaylists().empty())
                        playlists->CreateUntitledPlaylist();
                    playlists->AddPresetsToPlaylist(presets, -1, -1);
                }
            }
            else
            {
                // Parked before OpenItem so that they are in place by the time the load finishes
                // and FlushPendingPresets is called.
                mPending = std::move(presets);
                OpenItem(mRowUnderDrag, true);
            }
        }
        mRowUnderDrag = -1;
    });
}

// A signal exists only after its name has been registered, so emitting one that nobody asked for
// does nothing.
void ProjectList::Emit(std::unique_ptr<boost::signals2::signal<void()>>& signal)
{
    if (signal)
        (*signal)();
}

bool ProjectList::RegisterSignalImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    const auto make = [&](std::unique_ptr<boost::signals2::signal<void()>>& signal) {
        // Asking for the same name again reuses the existing signal, which keeps earlier
        // connections alive.
        if (!signal)
            signal = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal(name, e_void_void, signal.get());
        return true;
    };
    if (name == "ShouldOpenPlaylistView")
        return make(mShouldOpenPlaylistView);
    if (name == "ShouldClosePlaylistView")
        return make(mShouldClosePlaylistView);
    if (name == "GoOnStage")
        return make(mGoOnStage);
    return SmartComponent::RegisterSignalImpl(name);
}

bool ProjectList::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    if (name == "display-activeness")
    {
        RegisterSlot<void(int)>(name, e_void_int, [this](int value) {
            GuardProjectEvent("display-activeness", [&] {
                mDisplayActiveness = value != 0;
                // Reapplied at once so the rows follow the new setting without a rebuild. With no
                // controller the name is empty, and SetCurrentProject then emits nothing.
                SetCurrentProject(mController != nullptr ? mController->GetCurrentProjectName() : std::string());
            });
        });
        return true;
    }
    if (name == "refresh")
    {
        RegisterSlot<void()>(name, e_void_void, [this] { GuardProjectEvent("project list refresh", [this] { Refresh(); }); });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Quarvin::JuceQuarvinLib
