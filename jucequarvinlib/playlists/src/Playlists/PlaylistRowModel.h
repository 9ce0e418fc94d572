#pragma once
// What the playlist views do with rows, without a component: labels, the
// selection rules of a click, stepping from preset to preset, and the
// edits a drop, a paste, a duplicate or a delete make through the
// controller. Rows are indices into the controller's flattened list.

#include "Preset/PresetFiles.h"

#include <set>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class PlaylistController;
struct PlaylistRow;
}

namespace Quarvin::JuceQuarvinLib::Playlists
{

// How the views read a playlist's preset files.
inline constexpr uint32_t kReadPlaylistPreset = kReadCheckFileSystem | kReadConvert;

// The text of a preset row: its number from 1, blanks up to a common
// column ("1    Name", "10   Name", "100  Name"), its name.
std::string PresetRowLabel(int idx, const std::string& name);

struct ClickModifiers
{
    bool mShift = false;
    bool mCommand = false;
    // Right button or ctrl-click: the context menu.
    bool mPopup = false;
};

// A multiple selection with an anchor, changed by clicks as lists do.
class RowSelection
{
public:
    // True when the click left the clicked row as the only selected one.
    bool Click(int row, ClickModifiers modifiers);
    void Clear();
    void Add(int row) { mRows.insert(row); }
    void SelectOnly(int row);
    bool Contains(int row) const { return mRows.count(row) != 0; }
    const std::set<int>& Rows() const { return mRows; }
    int Anchor() const { return mAnchor; }
    void SetAnchor(int row) { mAnchor = row; }

private:
    std::set<int> mRows;
    int mAnchor = -1;
};

// One step from the current row towards the previous (-1) or next (1)
// preset row, headers passed over. mPresetRow is -1 when no preset lies
// that way; mParkRow is where the current row then stays (the last header
// passed), or the start when nothing moves.
struct PresetStep
{
    int mPresetRow = -1;
    int mParkRow = -1;
};
PresetStep StepToPreset(const std::vector<PlaylistRow>& rows, int current, int direction);

// The song (playlist) of a row and the preset's place in it (-1 for a header).
int SongOfRow(const std::vector<PlaylistRow>& rows, int row);
int PresetIndexOfRow(const std::vector<PlaylistRow>& rows, int row);

// Rows dropped after the target row: presets first, then whole playlists.
void MoveRows(PlaylistController& controller, int targetRow, const std::set<int>& rows);
// Copies of the rows after the target row; false when a playlist could not
// be copied (the rest is).
bool CopyRows(PlaylistController& controller, int targetRow, const std::set<int>& rows);
// Each preset copied in front of itself, each playlist after the last one;
// false when a playlist could not be copied.
bool DuplicateRows(PlaylistController& controller, const std::set<int>& rows);
// Each preset file read and put in the place of the preset at the target
// row's position and the ones after it (a header: from the first), as far
// as the playlist goes; a file that cannot be read is logged and skipped.
void ReplacePresetsInPlace(PlaylistController& controller, int targetRow, const std::vector<std::string>& paths);
// Presets of playlists that are not deleted themselves, then the playlists.
void DeleteRows(PlaylistController& controller, const std::set<int>& rows);

} // namespace Quarvin::JuceQuarvinLib::Playlists
