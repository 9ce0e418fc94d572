#include "Playlists/PlaylistComponent.h"

#include "Playlists/PresetDragSource.h"

#include "CLog.h"
#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"
#include "PresetDB/NameValidation.h"
#include "Widgets/MessagePopup.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib::Playlists
{

namespace
{

enum MenuItem : int
{
    kMenuCopy = 2,
    kMenuPaste = 3,
    kMenuDelete = 4,
    kMenuDuplicate = 5,
    kMenuRename = 7,
};

IPresetManager* FindPresetManager(SShared& shared)
{
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.generator);
    return builder != nullptr ? builder->GetPresetManager() : nullptr;
}

ClickModifiers ModifiersOf(const juce::ModifierKeys& mods)
{
    return {mods.isShiftDown(), mods.isCommandDown(), mods.isPopupMenu()};
}

} // namespace

PlaylistController* FindPlaylists(IPresetManager* manager)
{
    IPresetBrowser* browser = manager != nullptr ? manager->GetPresetBrowser() : nullptr;
    return browser != nullptr ? browser->GetPlaylistController() : nullptr;
}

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

PlaylistComponent::PlaylistComponent(const std::string& name, IPresetManager* presetManager,
                                     PlaylistController* controller)
    : PlaylistViewBase(name), mPresetManager(presetManager)
{
    mList = std::make_unique<juce::ListBox>(name + "_List", this);
    mList->setMultipleSelectionEnabled(true);
    mList->setRowHeight(mRowHeight);
    mList->setWantsKeyboardFocus(false);
    mList->setColour(juce::ListBox::backgroundColourId, mColours.mBackground);
    addAndMakeVisible(mList.get());
    setWantsKeyboardFocus(true);
    if (controller != nullptr)
        Bind(controller);
    else
        startTimer(kBindRetryMs);
}

PlaylistComponent::~PlaylistComponent()
{
    stopTimer();
    if (mController != nullptr)
        mController->RemoveView(this);
    if (mRenameEditor)
        mRenameEditor->removeListener(this);
    mList->setModel(nullptr);
}

DeclarativeUI::SmartComponent* PlaylistComponent::Create(xml_tools::Node* node, const std::string& name,
                                                         SShared& shared)
{
    IPresetManager* manager = FindPresetManager(shared);
    auto view = std::make_unique<PlaylistComponent>(name, manager, FindPlaylists(manager));
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const double rowHeight = UIBuilderUtils::GetAttributeDouble("row-h", node, style, 26.0, shared.numericConstants);
    view->mRowHeight = std::isfinite(rowHeight) ? std::clamp(static_cast<int>(rowHeight), 12, 200) : 26;
    view->mList->setRowHeight(view->mRowHeight);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    PlaylistColours& colours = view->mColours;
    const auto colour = [&](const char* attribute, juce::Colour& target) {
        target = AColour::GetOptionalColourAttribute(attribute, node, style, target, context);
    };
    colour("bg-color", colours.mBackground);
    colour("text-color", colours.mText);
    colour("text-color-active", colours.mActiveText);
    colour("item-hover-color", colours.mItemHover);
    colour("separator-color", colours.mSeparator);
    colour("header-color", colours.mHeader);
    colour("dragging-line-color", colours.mDragLine);
    view->mList->setColour(juce::ListBox::backgroundColourId, colours.mBackground);
    view->OnPlaylistsChanged();
    return view.release();
}

void PlaylistComponent::Bind(PlaylistController* controller)
{
    mController = controller;
    mController->AddView(this);
    OnPlaylistsChanged();
    repaint();
}

void PlaylistComponent::timerCallback()
{
    Guarded("playlist bind", [this] {
        if (PlaylistController* controller = FindPlaylists(mPresetManager))
        {
            stopTimer();
            Bind(controller);
        }
    });
}

// ---- rows

std::string PlaylistComponent::GetRowText(int row) const
{
    if (mController == nullptr)
        return {};
    const auto& rows = mController->GetRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return {};
    const PlaylistRow& item = rows[static_cast<size_t>(row)];
    return item.isPlaylist ? item.playlist.name : PresetRowLabel(item.preset.idx, item.preset.name);
}

bool PlaylistComponent::IsRowActive(int row) const
{
    if (mController == nullptr)
        return false;
    const auto& rows = mController->GetRows();
    const int current = mController->GetCurrentRow();
    if (current < 0 || current >= static_cast<int>(rows.size()) || rows[static_cast<size_t>(current)].isPlaylist)
        return false;
    if (row == current)
        return true;
    return row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<size_t>(row)].isPlaylist &&
           rows[static_cast<size_t>(row)].playlist.idx == SongOfRow(rows, current);
}

int PlaylistComponent::getNumRows()
{
    if (mController == nullptr)
        return 0;
    return static_cast<int>(mController->GetRows().size());
}

void PlaylistComponent::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool)
{
    const auto& rows = mController->GetRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    const bool header = rows[static_cast<size_t>(row)].isPlaylist;
    const bool highlighted = mSelection.Contains(row) || row == mDropTarget;
    g.fillAll(highlighted ? mColours.mItemHover : header ? mColours.mHeader : mColours.mBackground);
    // On the highlight the active colour would not stand out enough: white.
    g.setColour(highlighted ? juce::Colours::white : IsRowActive(row) ? mColours.mActiveText : mColours.mText);
    g.setFont(PlaylistFont(static_cast<float>(height) * (header ? 0.58f : 0.5f), header));
    const int indent = header ? 8 : 22;
    g.drawText(juce::String::fromUTF8(GetRowText(row).c_str()), indent, 0, width - indent - 4, height,
               juce::Justification::centredLeft, true);
    g.setColour(mColours.mSeparator);
    g.fillRect(0, height - 1, width, 1);
}

juce::String PlaylistComponent::getTooltipForRow(int row)
{
    if (mController == nullptr)
        return {};
    const auto& rows = mController->GetRows();
    if (row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<size_t>(row)].isPlaylist)
        return kTooltip;
    return {};
}

void PlaylistComponent::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    Guarded("playlist click", [&] { ClickRow(row, ModifiersOf(event.mods), event.mouseWasDraggedSinceMouseDown()); });
}

void PlaylistComponent::ClickRow(int row, ClickModifiers modifiers, bool moved)
{
    if (mController == nullptr)
        return;
    const auto& rows = mController->GetRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    const bool single = mSelection.Click(row, modifiers);
    OnSelectionChanged();
    if (modifiers.mPopup)
    {
        ShowContextMenu(row);
        return;
    }
    if (single && !moved && !rows[static_cast<size_t>(row)].isPlaylist && row != mController->GetCurrentRow())
        mController->SelectPreset(row, false, false);
}

void PlaylistComponent::listBoxItemDoubleClicked(int row, const juce::MouseEvent&)
{
    Post("playlist rename", [row](PlaylistComponent& view) { view.StartRename(row); });
}

juce::var PlaylistComponent::getDragSourceDescription(const juce::SparseSet<int>& rows)
{
    return rows.isEmpty() ? juce::var() : juce::var(kPlaylistPresetDrag);
}

void PlaylistComponent::OnSelectionChanged()
{
    juce::SparseSet<int> rows;
    for (int row : mSelection.Rows())
        rows.addRange({row, row + 1});
    mList->setSelectedRows(rows, juce::dontSendNotification);
    mList->repaint();
    if (mSelectionChanged)
        (*mSelectionChanged)(static_cast<int>(mSelection.Rows().size()));
    static const std::vector<PlaylistRow> kNoRows;
    const auto& all = mController != nullptr ? mController->GetRows() : kNoRows;
    const PlaylistEntry* notes = nullptr;
    if (mSelection.Rows().size() == 1 && isShowing())
    {
        const int row = *mSelection.Rows().begin();
        if (row >= 0 && row < static_cast<int>(all.size()) && all[static_cast<size_t>(row)].isPlaylist)
            notes = &all[static_cast<size_t>(row)].playlist;
    }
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
    EndRename();
    mSelection.Clear();
    mClipboard.clear();
    mDropTarget = -1;
    mList->updateContent();
    OnSelectionChanged();
    if (mPlaylistNbChanged)
        (*mPlaylistNbChanged)(static_cast<int>(mController->GetPlaylists().size()));
}

void PlaylistComponent::OnCurrentPresetChanged(int)
{
    mList->repaint();
}

void PlaylistComponent::AutoScrollToIndex(int row)
{
    if (row >= 0 && row < getNumRows())
        mList->scrollToEnsureRowIsOnscreen(row);
}

void PlaylistComponent::HighlightRow(int row)
{
    mSelection.Clear();
    mSelection.SetAnchor(row);
    if (row >= 0)
        mSelection.Add(row);
    OnSelectionChanged();
}

// ---- operations

void PlaylistComponent::Post(const char* what, std::function<void(PlaylistComponent&)> body)
{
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
    const int last = getNumRows() - 1;
    AutoScrollToIndex(last);
    mSelection.SelectOnly(last);
    mSelection.SetAnchor(last);
    OnSelectionChanged();
    Post("playlist new name", [](PlaylistComponent& view) {
        const int row = view.getNumRows() - 1;
        if (row >= 0 && view.mController->GetRows()[static_cast<size_t>(row)].isPlaylist)
            view.StartRename(row);
    });
}

void PlaylistComponent::DeleteCurrentSelection()
{
    if (mController == nullptr)
        return;
    if (mSelection.Rows().empty())
        return;
    const std::set<int> rows = mSelection.Rows();
    std::string what = "the selected ";
    what += rows.size() == 1 ? "item" : std::to_string(rows.size()) + " items";
    if (mMessagePopup == nullptr)
    {
        Post("playlist delete", [rows](PlaylistComponent& view) { DeleteRows(*view.mController, rows); });
        return;
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete");
    mMessagePopup->SetMessage("Are you sure you want to delete " + what + "?");
    juce::Component::SafePointer<PlaylistComponent> safe(this);
    mMessagePopup->SetButton(0, "Cancel", [] { return true; }, true, true);
    mMessagePopup->SetButton(
        1, "Delete",
        [safe, rows] {
            if (auto* view = safe.getComponent())
                Guarded("playlist delete", [&] { DeleteRows(*view->mController, rows); });
            return true;
        },
        true, true);
    mMessagePopup->OpenComponent("");
}

void PlaylistComponent::CopySelection()
{
    mClipboard = mSelection.Rows();
}

void PlaylistComponent::PasteAfter(int row)
{
    if (mController == nullptr)
        return;
    if (mClipboard.empty() || row < 0 || row >= getNumRows())
        return;
    const std::set<int> rows = mClipboard;
    Post("playlist paste", [row, rows](PlaylistComponent& view) {
        const std::vector<std::string> paths = [&] {
            std::vector<std::string> result;
            for (int r : rows)
                if (r >= 0 && r < view.getNumRows() && !view.mController->GetRows()[static_cast<size_t>(r)].isPlaylist)
                    result.push_back(view.mController->GetRows()[static_cast<size_t>(r)].preset.filePath);
            return result;
        }();
        if (!CopyRows(*view.mController, row, rows))
            view.ShowMessage("Copy/Paste Error", "An error occured while copying playlists.");
        // The copy list survives the rebuild: a second paste copies again.
        for (const std::string& path : paths)
        {
            const int found = view.mController->FindPresetRowByPath(path);
            if (found >= 0)
                view.mClipboard.insert(found);
        }
    });
}

void PlaylistComponent::DuplicateCurrentSelection()
{
    if (mController == nullptr)
        return;
    if (mSelection.Rows().empty())
        return;
    const std::set<int> rows = mSelection.Rows();
    Post("playlist duplicate", [rows](PlaylistComponent& view) {
        if (!DuplicateRows(*view.mController, rows))
            view.ShowMessage("Duplicate Error", "An error occured while duplicating playlists.");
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
    mController->SetPlaylistNotes(rows[static_cast<size_t>(row)].playlist.idx, notes);
    mSelection.SelectOnly(row);
    mSelection.SetAnchor(row);
    OnSelectionChanged();
}

void PlaylistComponent::StartRename(int row)
{
    if (mController == nullptr)
        return;
    const auto& rows = mController->GetRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    EndRename();
    const PlaylistRow& item = rows[static_cast<size_t>(row)];
    mRenameEditor = std::make_unique<juce::TextEditor>(getName() + "_Rename");
    mRenameEditor->setFont(PlaylistFont(static_cast<float>(mRowHeight) * 0.5f));
    mRenameEditor->setColour(juce::TextEditor::backgroundColourId, mColours.mHeader);
    mRenameEditor->setColour(juce::TextEditor::textColourId, mColours.mText);
    mRenameEditor->setColour(juce::TextEditor::outlineColourId, mColours.mItemHover);
    // Names become folder and file names.
    mRenameEditor->setInputRestrictions(64, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'");
    mRenameEditor->setText(juce::String::fromUTF8((item.isPlaylist ? item.playlist.name : item.preset.name).c_str()),
                           false);
    mRenameEditor->addListener(this);
    mRenameRow = row;
    const juce::Rectangle<int> area = mList->getRowPosition(row, true);
    mRenameEditor->setBounds(mList->getBounds().getX() + area.getX(), mList->getBounds().getY() + area.getY(),
                             area.getWidth(), area.getHeight());
    addAndMakeVisible(mRenameEditor.get());
    mRenameEditor->selectAll();
    mRenameEditor->grabKeyboardFocus();
}

void PlaylistComponent::EndRename()
{
    if (!mRenameEditor)
        return;
    mRenameEditor->removeListener(this);
    removeChildComponent(mRenameEditor.get());
    // Deleted later: the editor may be the one calling.
    juce::MessageManager::callAsync([editor = std::shared_ptr<juce::TextEditor>(mRenameEditor.release())] {});
    mRenameRow = -1;
}

void PlaylistComponent::CommitRename(int row, const std::string& text)
{
    if (mController == nullptr)
        return;
    const auto& rows = mController->GetRows();
    if (text.empty() || row < 0 || row >= static_cast<int>(rows.size()))
        return;
    const PlaylistRow item = rows[static_cast<size_t>(row)];
    if (item.isPlaylist)
    {
        const PlaylistRenameResult result = mController->RenamePlaylist(item.playlist.idx, text);
        if (result == PlaylistRenameResult::kRenamed)
        {
            if (mPlaylistAdded)
                (*mPlaylistAdded)();
        }
        else if (result == PlaylistRenameResult::kInvalidName)
            ShowMessage("Action canceled", GetNameErrorMessage("playlist", ValidateName(text) != kNameValid
                                                                                ? ValidateName(text)
                                                                                : unsigned(kNameNotAllowed)));
        else
            ShowMessage("Action canceled", PlaylistController::GetRenameMessage(result));
        return;
    }
    if (!mController->RenamePreset(SongOfRow(rows, row), item.preset.idx, text))
        ShowMessage("Action canceled", "This preset name is not allowed.");
}

void PlaylistComponent::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    const int row = mRenameRow;
    const std::string text = editor.getText().toStdString();
    EndRename();
    Post("playlist rename", [row, text](PlaylistComponent& view) { view.CommitRename(row, text); });
}

void PlaylistComponent::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    EndRename();
}

void PlaylistComponent::textEditorFocusLost(juce::TextEditor&)
{
    EndRename();
}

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

void PlaylistComponent::OnRowPopupMenu(juce::Component* row)
{
    const int index = row != nullptr ? mList->getRowNumberOfComponent(row) : -1;
    if (index >= 0)
        ShowContextMenu(index);
}

void PlaylistComponent::ShowContextMenu(int row)
{
    juce::PopupMenu menu;
    const bool any = !mSelection.Rows().empty();
    menu.addItem(kMenuCopy, "Copy", any);
    menu.addItem(kMenuPaste, "Paste", !mClipboard.empty());
    menu.addItem(kMenuDelete, "Delete", any);
    menu.addItem(kMenuDuplicate, "Duplicate", any);
    if (mSelection.Rows().size() == 1)
    {
        menu.addSeparator();
        menu.addItem(kMenuRename, "Rename");
    }
    juce::Component::SafePointer<PlaylistComponent> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this), [safe, row](int result) {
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
            case kMenuRename: view->StartRename(row); break;
            default: break;
            }
        });
    });
}

void PlaylistComponent::ImportInPlaylists()
{
    if (mController == nullptr)
        return;
    mChooser = std::make_unique<juce::FileChooser>("Import into the playlists", juce::File(),
                                                   juce::String("*") + kPlaylistArchiveExtension + ";*");
    juce::Component::SafePointer<PlaylistComponent> safe(this);
    mChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectMultipleItems |
                              juce::FileBrowserComponent::canSelectFiles,
                          [safe](const juce::FileChooser& chooser) {
                              auto* view = safe.getComponent();
                              if (view == nullptr)
                                  return;
                              Guarded("playlist import", [&] {
                                  std::vector<std::string> presets;
                                  for (const juce::File& file : chooser.getResults())
                                  {
                                      const std::string path = file.getFullPathName().toStdString();
                                      if (file.hasFileExtension(kPlaylistArchiveExtension))
                                      {
                                          if (!view->mController->ImportPlaylistArchive(path))
                                              CLog::Log("playlist", CLog::kError, " [ ImportInPlaylists ] ",
                                                        "An error occured while importing ", path);
                                      }
                                      else
                                          presets.push_back(path);
                                  }
                                  if (!presets.empty())
                                      view->mController->AddPresetFilesToPlaylist(
                                          presets, SongOfRow(view->mController->GetRows(), view->mSelection.Anchor()),
                                          -1);
                              });
                          });
}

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
    mChooser = std::make_unique<juce::FileChooser>("Export the playlists", juce::File(),
                                                   juce::String("*") + kPlaylistArchiveExtension);
    juce::Component::SafePointer<PlaylistComponent> safe(this);
    mChooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting,
                          [safe, playlists](const juce::FileChooser& chooser) {
                              auto* view = safe.getComponent();
                              if (view == nullptr || chooser.getResult() == juce::File())
                                  return;
                              Guarded("playlist export", [&] {
                                  const juce::File file =
                                      chooser.getResult().withFileExtension(kPlaylistArchiveExtension);
                                  if (!view->mController->ExportPlaylists(playlists, file.getFullPathName().toStdString()))
                                      view->ShowMessage("Error", "The playlists could not be exported.");
                              });
                          });
}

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

int PlaylistComponent::DropRowAt(juce::Point<int> position) const
{
    if (mController == nullptr)
        return -1;
    const juce::Point<int> inList = position - mList->getPosition();
    const int insertion = mList->getInsertionIndexForPosition(inList.x, inList.y);
    const int count = static_cast<int>(mController->GetRows().size());
    if (count == 0)
        return -1;
    // Above the first header: at the top of the first playlist.
    return std::clamp(insertion - 1, 0, count - 1);
}

bool PlaylistComponent::isInterestedInDragSource(const SourceDetails& details)
{
    if (mController == nullptr)
        return false;
    const juce::String description = details.description.toString();
    if (description == kPlaylistPresetDrag)
        return details.sourceComponent == mList.get();
    return description == kRowPresetDrag && dynamic_cast<IPresetDragSource*>(details.sourceComponent.get()) != nullptr;
}

void PlaylistComponent::itemDragMove(const SourceDetails& details)
{
    const int row = DropRowAt(details.localPosition);
    if (row != mDropTarget)
    {
        mDropTarget = row;
        mList->repaint();
        repaint();
    }
}

void PlaylistComponent::itemDragExit(const SourceDetails&)
{
    mDropTarget = -1;
    mList->repaint();
    repaint();
}

void PlaylistComponent::itemDropped(const SourceDetails& details)
{
    if (mItemDropped)
        (*mItemDropped)();
    const int row = DropRowAt(details.localPosition);
    mDropTarget = -1;
    mList->repaint();
    if (row < 0)
        return;
    if (details.description.toString() == kPlaylistPresetDrag)
    {
        const std::set<int> rows = mSelection.Rows();
        Post("playlist move", [row, rows](PlaylistComponent& view) { MoveRows(*view.mController, row, rows); });
        return;
    }
    auto* source = dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
    if (source == nullptr)
        return;
    OpenPopupPresetDuplication();
    std::vector<PresetData> presets = source->TakeDraggedPresets();
    Post("playlist drop", [row, presets = std::move(presets)](PlaylistComponent& view) {
        const auto& rows = view.mController->GetRows();
        const int playlist = SongOfRow(rows, row);
        const int position = rows[static_cast<size_t>(row)].isPlaylist ? 0 : PresetIndexOfRow(rows, row) + 1;
        view.mController->AddPresetsToPlaylist(presets, playlist, position);
    });
}

void PlaylistComponent::PaintOverlay(juce::Graphics& g)
{
    SmartComponent::PaintOverlay(g);
    if (mController == nullptr)
    {
        g.setColour(mColours.mText);
        g.setFont(PlaylistFont(15.f));
        g.drawFittedText(kWaiting, getLocalBounds().reduced(12), juce::Justification::centred, 3);
        return;
    }
    if (mDropTarget < 0)
        return;
    const juce::Rectangle<int> area = mList->getRowPosition(mDropTarget, true);
    g.setColour(mColours.mDragLine);
    g.fillRect(mList->getX() + area.getX(), mList->getY() + area.getBottom() - 2, area.getWidth(), 3);
}

// ---- keys, layout, wiring

bool PlaylistComponent::keyPressed(const juce::KeyPress& key)
{
    bool used = false;
    if (mController == nullptr)
        return false;
    Guarded("playlist key", [&] {
        const int code = key.getKeyCode();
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
        const juce::juce_wchar letter = juce::CharacterFunctions::toUpperCase(key.getTextCharacter());
        const int upper = letter != 0 ? static_cast<int>(letter) : code;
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

void PlaylistComponent::resized()
{
    SmartComponent::resized();
    mList->setBounds(getLocalBounds());
}

void PlaylistComponent::OnShowingChanged(bool showing)
{
    SmartComponent::OnShowingChanged(showing);
    OnSelectionChanged();
}

void PlaylistComponent::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    PlaylistViewBase::InitAfterAllGUILoaded(root);
    if (root != nullptr)
        mMessagePopup = dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true));
    OnPlaylistsChanged();
}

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
    if (name == "SelectionChanged")
        return make(mSelectionChanged, e_void_int);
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
    return SmartComponent::RegisterSignalImpl(name);
}

bool PlaylistComponent::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    const auto plain = [&](const char* what, void (PlaylistComponent::*operation)()) {
        RegisterSlot<void()>(name, e_void_void, [this, what, operation] { Guarded(what, [&] { (this->*operation)(); }); });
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
    if (name == "ResetSelection")
    {
        RegisterSlot<void()>(name, e_void_void, [this] {
            mSelection.Clear();
            mList->deselectAllRows();
            mList->repaint();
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
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
