#pragma once
// Where rows dragged over the playlist editor land, and whether they may:
// pure functions of the row list and the rows' boxes, so the rules can be
// checked without a window.

#include <juce_graphics/juce_graphics.h>

#include <set>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
struct PlaylistRow;
}

namespace Quarvin::JuceQuarvinLib::Playlists
{

// A row component's box in the editor; hidden rows take no room in the hit test.
struct RowBox
{
    juce::Rectangle<int> mBounds;
    bool mVisible = true;
};

// The result of ComputeDropIndex for a refused drop.
inline constexpr int kDropRefused = -2;

// The row under the position; with between, the row after which a drop goes
// (-1: before the first row). The gap above a row belongs to it.
int FindRowAt(const std::vector<RowBox>& boxes, juce::Point<int> position, int editorHeight, bool between);

// The insertion row for these rows dropped at the position, or kDropRefused
// when the drop would overfill a playlist, put presets outside any
// playlist or change nothing. Playlists moved alone snap to playlist edges.
int ComputeDropIndex(const std::vector<PlaylistRow>& rows, const std::vector<RowBox>& boxes,
                     juce::Point<int> position, int editorHeight, const std::set<int>& selection, bool copy,
                     int maxPresetsPerPlaylist);

// The number of presets the playlist of this index holds in the row list.
int PresetCountOfPlaylist(const std::vector<PlaylistRow>& rows, int playlist);

} // namespace Quarvin::JuceQuarvinLib::Playlists
