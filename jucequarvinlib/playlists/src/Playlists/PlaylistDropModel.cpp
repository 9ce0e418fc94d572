/*
 * Turns a mouse position into the row after which a drop lands, or refuses the drop. The functions
 * here keep no state and work on two parallel lists, the playlist rows and their boxes, indexed
 * alike. ComputeDropIndex first asks FindRowAt for a gap between rows, then checks the target
 * playlist's capacity, and for a move also rejects places that would change nothing. A result of
 * -1 means before the first row, so refusal has its own value, kDropRefused.
 */
#include "Playlists/PlaylistDropModel.h"

#include "Playlists/PlaylistRowModel.h"
#include "PresetDB/PlaylistController.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::Playlists
{

namespace
{

bool InRange(const std::vector<PlaylistRow>& rows, int row)
{
    return row >= 0 && row < static_cast<int>(rows.size());
}

// The header row of the playlist of this index, or -1.
int HeaderRowOf(const std::vector<PlaylistRow>& rows, int playlist)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].isPlaylist && rows[i].playlist.idx == playlist)
            return static_cast<int>(i);
    return -1;
}

// The header row of the first playlist after the one whose header is at row, or -1.
int NextHeaderRow(const std::vector<PlaylistRow>& rows, int header)
{
    for (int i = header + 1; i < static_cast<int>(rows.size()); ++i)
        if (rows[static_cast<size_t>(i)].isPlaylist)
            return i;
    return -1;
}

// Needs ascending input. An empty or single-element list counts as consecutive, a duplicate does
// not.
bool Consecutive(const std::vector<int>& sorted)
{
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i] != sorted[i - 1] + 1)
            return false;
    return true;
}

} // namespace

// Counts the rows between two headers: with headers at 4 and 9 the playlist has 4 presets. The
// last playlist runs to the end of the rows, and an unknown one counts 0.
int PresetCountOfPlaylist(const std::vector<PlaylistRow>& rows, int playlist)
{
    const int header = HeaderRowOf(rows, playlist);
    if (header < 0)
        return 0;
    const int next = NextHeaderRow(rows, header);
    return (next < 0 ? static_cast<int>(rows.size()) : next) - header - 1;
}

int FindRowAt(const std::vector<RowBox>& boxes, juce::Point<int> position, int editorHeight, bool between)
{
    if (boxes.empty())
        return -1;
    int previousBottom = 0;
    bool first = true;
    int last = -1;
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
    {
        const RowBox& box = boxes[static_cast<size_t>(i)];
        if (!box.mVisible)
            continue;
        const juce::Rectangle<int>& b = box.mBounds;
        // The band starts at the previous visible row's bottom, so a gap between two rows belongs
        // to the lower one and no height between them is missed.
        const int top = first ? b.getY() : std::min(previousBottom, b.getY());
        const juce::Rectangle<int> band(b.getX(), top, b.getWidth(), b.getBottom() - top);
        if (band.contains(position))
        {
            if (!between)
                return i;
            // For a box at y 20 with height 20, y 29 lands after the row above and y 30 after this
            // one.
            return position.y < b.getY() + b.getHeight() / 2 ? i - 1 : i;
        }
        previousBottom = b.getBottom();
        first = false;
        last = i;
    }
    // No band matched: above the rows or beside them gives -1, while below the last visible row
    // gives that row, so a drop in the empty space appends.
    if (position.y < editorHeight && (last < 0 || position.y < boxes[static_cast<size_t>(last)].mBounds.getBottom()))
        return -1;
    return last;
}

int ComputeDropIndex(const std::vector<PlaylistRow>& rows, const std::vector<RowBox>& boxes,
                     juce::Point<int> position, int editorHeight, const std::set<int>& selection, bool copy,
                     int maxPresetsPerPlaylist)
{
    int r = FindRowAt(boxes, position, editorHeight, true);
    const int target = InRange(rows, r) ? SongOfRow(rows, r) : -1;

    std::vector<int> playlistRows;
    std::vector<int> presetRows;
    // The set iterates in ascending order, which Consecutive and front/back below rely on. Rows
    // out of range are ignored.
    for (int row : selection)
        if (InRange(rows, row))
            (rows[static_cast<size_t>(row)].isPlaylist ? playlistRows : presetRows).push_back(row);

    // Presets only land inside a playlist.
    bool allowed = r != -1 || presetRows.empty();
    if (target >= 0)
    {
        int entering = 0;
        // A preset moved within its own playlist adds nothing to the count; a copied one does.
        for (int row : presetRows)
            if (copy || SongOfRow(rows, row) != target)
                ++entering;
        allowed = allowed && PresetCountOfPlaylist(rows, target) + entering <= maxPresetsPerPlaylist;
    }
    else if (!presetRows.empty())
        allowed = false;

    // Copies skip the checks below, since a copy next to its source is still a change.
    if (copy)
        return allowed ? r : kDropRefused;

    if (playlistRows.empty() && !presetRows.empty())
    {
        // A run dropped onto itself or just above itself stays where it is.
        const int f = presetRows.front();
        const int l = presetRows.back();
        if (Consecutive(presetRows) && r >= f - 1 && r <= l)
            allowed = false;
    }
    else if (presetRows.empty() && !playlistRows.empty())
    {
        // Playlists move as blocks: snap to the edge of the playlist under the position.
        if (InRange(rows, r) && boxes.size() == rows.size())
        {
            const int header = HeaderRowOf(rows, target);
            const int next = NextHeaderRow(rows, header);
            const int lastRow = static_cast<int>(rows.size()) - 1;
            const int top = boxes[static_cast<size_t>(header)].mBounds.getY();
            const int end = next >= 0 ? boxes[static_cast<size_t>(next)].mBounds.getY()
                                      : boxes[static_cast<size_t>(lastRow)].mBounds.getBottom();
            // The upper half of the playlist gives the row before its header, the lower half its
            // last row.
            r = position.y < (top + end) / 2 ? header - 1 : (next >= 0 ? next - 1 : lastRow);
        }
        std::vector<int> playlists;
        for (int row : playlistRows)
            playlists.push_back(rows[static_cast<size_t>(row)].playlist.idx);
        std::sort(playlists.begin(), playlists.end());
        if (Consecutive(playlists))
        {
            const int firstRow = HeaderRowOf(rows, playlists.front());
            // With headers at 0, 4 and 7, moving the playlist at 4 is refused for r from 3 to 6.
            // When the block is last, following is -1 and only places above it remain.
            const int following = HeaderRowOf(rows, playlists.back() + 1);
            // Next to the block itself nothing would change.
            if (!(r < firstRow - 1 || (following >= 0 && r >= following)))
                allowed = false;
        }
    }
    return allowed ? r : kDropRefused;
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
