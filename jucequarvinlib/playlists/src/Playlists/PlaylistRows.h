#pragma once
// The rows of the playlist editor: buttons whose label is edited in place.
// A finished edit renames the playlist or the preset the row stands for; the
// label itself changes only when the editor rebuilds its rows.

#include "PresetDB/PlaylistController.h"

#include "Browser/EditableButton.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Playlists
{

class PlaylistComponent;

class PlaylistComponentEditableButton : public Browser::EditableButton
{
public:
    static constexpr int kMaxNameLength = 30;
    // Names become folder and file names.
    static constexpr const char* kNameCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

    explicit PlaylistComponentEditableButton(const std::string& name);

    // Shows the text box with that text, all of it selected.
    void StartEditingWith(const std::string& text);
    // The typed text; never empty.
    virtual void OnTextValidated(const std::string& text) = 0;

    // Clicks go to the view on release, presses and drags as they come.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

private:
    void StopEditing();
    void Validate(juce::TextEditor& editor);
    bool mStopping = false;
};

class PlaylistDetailComponent : public PlaylistComponentEditableButton
{
public:
    PlaylistDetailComponent(const std::string& name, int playlistIndex, const PlaylistEntry& playlist,
                            PlaylistComponent* owner);
    void OnTextValidated(const std::string& text) override;

    int mPlaylistIndex;
    std::string mName;
    std::string mNotes;
    std::vector<PlaylistPresetRow> mPresets;
    PlaylistComponent* mOwner;
};

class PresetsDetailComponent : public PlaylistComponentEditableButton
{
public:
    PresetsDetailComponent(const std::string& name, const PlaylistPresetRow& preset, PlaylistComponent* owner,
                           int playlistIndex);
    void OnTextValidated(const std::string& text) override;

    int mPresetIdx;
    std::string mFilePath;
    std::string mName;
    PlaylistComponent* mOwner;
    int mPlaylistIndex;
};

} // namespace Quarvin::JuceQuarvinLib::Playlists
