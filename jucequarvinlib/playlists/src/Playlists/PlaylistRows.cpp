/*
 * Makes the rows of the playlist view: buttons that pass clicks and drags to their listeners and
 * can be renamed in place. StartEditingWith opens the editor; Return or a loss of focus goes
 * through Validate, which closes it and hands the text to OnTextValidated, while Escape closes it
 * and drops the text. The two row types pass the new name to the owning PlaylistComponent.
 */
#include "Playlists/PlaylistRows.h"

#include "Playlists/PlaylistComponent.h"
#include "Playlists/PlaylistLook.h"

namespace Quarvin::JuceQuarvinLib::Playlists
{

PlaylistComponentEditableButton::PlaylistComponentEditableButton(const std::string& name)
    : EditableButton(name, false)
{
    SetInputRestriction(kMaxNameLength, kNameCharacters);
    SetToggleOnMouseDown(false);
    SetEllipsisCount(0);
}

void PlaylistComponentEditableButton::StartEditingWith(const std::string& text)
{
    SetEditable(true);
    StartEdit();
    // The editor is asked for only after StartEdit. Its text is set without a change message and
    // selected, so typing replaces the old name.
    if (juce::TextEditor* editor = GetEditor())
    {
        editor->setText(juce::String::fromUTF8(text.c_str()), false);
        editor->selectAll();
    }
}

void PlaylistComponentEditableButton::mouseDown(const juce::MouseEvent& event)
{
    // Calls SmartComponent directly and so passes over EditableButton's own handling of the press.
    SmartComponent::mouseDown(event);
}

void PlaylistComponentEditableButton::mouseUp(const juce::MouseEvent& event)
{
    // A release outside the row is no click, nor is one during an edit.
    if (!isEnabled() || IsEditing() || !getLocalBounds().contains(event.getPosition()))
        return;
    // A copy of the list, so a listener that adds or removes listeners doesn't disturb the loop.
    const auto listeners = GetListeners();
    for (auto* listener : listeners)
        listener->onSmartComponentClicked(this, event);
}

void PlaylistComponentEditableButton::mouseDrag(const juce::MouseEvent& event)
{
    if (IsEditing())
        return;
    const auto listeners = GetListeners();
    for (auto* listener : listeners)
        listener->onSmartComponentMouseDrag(this, event);
}

void PlaylistComponentEditableButton::StopEditing()
{
    // Giving away the focus can call textEditorFocusLost while the edit is being closed; the flag
    // makes Validate return then, so a cancelled text isn't committed.
    const juce::ScopedValueSetter<bool> stopping(mStopping, true);
    if (juce::TextEditor* editor = GetEditor())
    {
        if (editor->hasKeyboardFocus(true))
            editor->giveAwayKeyboardFocus();
        if (editor->isVisible())
            CancelEdit();
    }
    SetEditable(false);
}

void PlaylistComponentEditableButton::Validate(juce::TextEditor& editor)
{
    if (mStopping || !IsEditing())
        return;
    // Read before StopEditing, which cancels the edit. The owner hears of the text last, when the
    // row has finished with its editor; an empty text ends the edit without a rename.
    const std::string text = editor.getText().toStdString();
    StopEditing();
    if (!text.empty())
        OnTextValidated(text);
}

void PlaylistComponentEditableButton::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    Guarded("playlist row commit", [&] { Validate(editor); });
}

void PlaylistComponentEditableButton::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    Guarded("playlist row escape", [&] {
        if (!mStopping)
            StopEditing();
    });
}

void PlaylistComponentEditableButton::textEditorFocusLost(juce::TextEditor& editor)
{
    Guarded("playlist row focus lost", [&] { Validate(editor); });
}

PlaylistDetailComponent::PlaylistDetailComponent(const std::string& name, int playlistIndex,
                                                 const PlaylistEntry& playlist, PlaylistComponent* owner)
    : PlaylistComponentEditableButton(name), mPlaylistIndex(playlistIndex), mName(playlist.name),
      mNotes(playlist.notes), mPresets(playlist.presets), mOwner(owner)
{
}

void PlaylistDetailComponent::OnTextValidated(const std::string& text)
{
    // Names the playlist by the index this row was built with.
    if (mOwner != nullptr)
        mOwner->PlaylistButtonTextValidated(mPlaylistIndex, text);
}

PresetsDetailComponent::PresetsDetailComponent(const std::string& name, const PlaylistPresetRow& preset,
                                               PlaylistComponent* owner, int playlistIndex)
    : PlaylistComponentEditableButton(name), mPresetIdx(preset.idx), mFilePath(preset.filePath), mName(preset.name),
      mOwner(owner), mPlaylistIndex(playlistIndex)
{
}

void PresetsDetailComponent::OnTextValidated(const std::string& text)
{
    // The owner gets the playlist's index and the preset's place in it, not the file path.
    if (mOwner != nullptr && !text.empty())
        mOwner->PresetButtonTextValidated(mPlaylistIndex, mPresetIdx, text);
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
