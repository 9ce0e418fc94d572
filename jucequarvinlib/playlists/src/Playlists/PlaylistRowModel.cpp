/*
 * Turns clicks and steps into selected rows, and selected rows into edits of the playlists. A row
 * number holds only until the next edit, because the controller then rereads its flattened list.
 * Moving, copying, duplicating and deleting therefore first let CollectItems note the file paths,
 * names and indices behind the rows. Moves look each path or name up again right before using it.
 * SongOfRow and PresetIndexOfRow translate a row into a playlist and a place in it.
 */
#include "Playlists/PlaylistRowModel.h"

#include "PresetDB/PlaylistController.h"

#include "CLog.h"
#include "Preset/PresetFiles.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::Playlists
{

// The blanks fill the number up to five characters: idx 9 gives "10" and three blanks. From five
// digits on, one blank still separates number and name.
std::string PresetRowLabel(int idx, const std::string& name)
{
    const int number = idx + 1;
    int digits = 1;
    for (int rest = number; rest >= 10; rest /= 10)
        ++digits;
    return std::to_string(number) + std::string(static_cast<size_t>(std::max(1, 5 - digits)), ' ') + name;
}

// The clicked row becomes the new anchor, also after a shift click: with the anchor at 2, shift on
// 5 selects 2 to 5, and shift on 7 then selects 5 to 7. A negative row changes nothing.
bool RowSelection::Click(int row, ClickModifiers modifiers)
{
    if (row < 0)
        return false;
    bool single = false;
    int anchor = row;
    if (modifiers.mShift && mAnchor >= 0)
    {
        // Shift alone replaces the selection by the range; with command the range is added to it.
        if (!modifiers.mCommand)
            mRows.clear();
        for (int r = std::min(mAnchor, row); r <= std::max(mAnchor, row); ++r)
            mRows.insert(r);
    }
    else if (!modifiers.mCommand)
    {
        // A context click on a selected row keeps the whole selection.
        if (!(modifiers.mPopup && Contains(row)))
            SelectOnly(row);
        // False when a context click kept a selection of several rows.
        single = mRows.size() == 1;
    }
    else if (Contains(row))
    {
        if (!modifiers.mPopup)
        {
            mRows.erase(row);
            // A row just taken out can't start a range: without an anchor the next shift click
            // counts as a plain one.
            anchor = -1;
        }
    }
    else
        mRows.insert(row);
    mAnchor = anchor;
    return single;
}

void RowSelection::Clear()
{
    mRows.clear();
    mAnchor = -1;
}

void RowSelection::SelectOnly(int row)
{
    mRows.clear();
    mRows.insert(row);
}

// Rows header, header, preset with current 2 and direction -1: both headers are passed, so
// mPresetRow stays -1 and mParkRow ends at 0. A current of -1 going down starts at row 0.
PresetStep StepToPreset(const std::vector<PlaylistRow>& rows, int current, int direction)
{
    PresetStep step;
    step.mParkRow = current;
    const int count = static_cast<int>(rows.size());
    if ((direction < 0 && current < 1) || (direction > 0 && current >= count - 1))
        return step;
    for (int r = direction < 0 ? current - 1 : std::max(0, current + 1); r >= 0 && r < count; r += direction < 0 ? -1 : 1)
    {
        if (rows[static_cast<size_t>(r)].isPlaylist)
        {
            step.mParkRow = r;
            continue;
        }
        step.mPresetRow = r;
        return step;
    }
    return step;
}

// Walks back to the nearest header, so it relies on each header standing before its presets.
// Returns -1 for a row outside the list.
int SongOfRow(const std::vector<PlaylistRow>& rows, int row)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return -1;
    for (int r = row; r >= 0; --r)
        if (rows[static_cast<size_t>(r)].isPlaylist)
            return rows[static_cast<size_t>(r)].playlist.idx;
    return -1;
}

int PresetIndexOfRow(const std::vector<PlaylistRow>& rows, int row)
{
    if (row < 0 || row >= static_cast<int>(rows.size()) || rows[static_cast<size_t>(row)].isPlaylist)
        return -1;
    return rows[static_cast<size_t>(row)].preset.idx;
}

namespace
{

// What the rows stand for, taken before the first change rereads them.
struct RowItems
{
    std::vector<std::string> mPresetPaths;
    std::vector<std::string> mPlaylistNames;
    std::vector<int> mPlaylists;
};

// The set is walked in ascending order, so the items come out in the order they are shown. The
// selected playlists are gathered in a pass of their own, because a preset can only be left out
// once they are known.
RowItems CollectItems(const PlaylistController& controller, const std::set<int>& rows, bool skipInSelectedPlaylists)
{
    RowItems items;
    const auto& all = controller.GetRows();
    std::set<int> playlists;
    for (int row : rows)
        if (row >= 0 && row < static_cast<int>(all.size()) && all[static_cast<size_t>(row)].isPlaylist)
            playlists.insert(all[static_cast<size_t>(row)].playlist.idx);
    for (int row : rows)
    {
        if (row < 0 || row >= static_cast<int>(all.size()))
            continue;
        const PlaylistRow& item = all[static_cast<size_t>(row)];
        if (item.isPlaylist)
        {
            items.mPlaylistNames.push_back(item.playlist.name);
            items.mPlaylists.push_back(item.playlist.idx);
        }
        else if (!skipInSelectedPlaylists || playlists.count(SongOfRow(all, row)) == 0)
            items.mPresetPaths.push_back(item.preset.filePath);
    }
    return items;
}

std::vector<std::string> PresetPathsOf(const PlaylistEntry& playlist)
{
    std::vector<std::string> paths;
    for (const PlaylistPresetRow& preset : playlist.presets)
        paths.push_back(preset.filePath);
    return paths;
}

// Gives the first playlist of that name, or -1.
int FindPlaylistByName(const PlaylistController& controller, const std::string& name)
{
    const auto& playlists = controller.GetPlaylists();
    for (size_t p = 0; p < playlists.size(); ++p)
        if (playlists[p].name == name)
            return static_cast<int>(p);
    return -1;
}

} // namespace

// With target row -1 only playlists move, since no playlist contains that row and the presets are
// passed over.
void MoveRows(PlaylistController& controller, int targetRow, const std::set<int>& rows)
{
    const RowItems items = CollectItems(controller, rows, false);
    int target = targetRow;
    const int targetPlaylist = SongOfRow(controller.GetRows(), targetRow);
    for (const std::string& path : items.mPresetPaths)
    {
        const int row = controller.FindPresetRowByPath(path);
        if (row < 0 || row == target + 1)
            continue;
        const auto& all = controller.GetRows();
        const int source = SongOfRow(all, row);
        const int destination = SongOfRow(all, target);
        if (source < 0 || destination < 0)
            continue;
        const int sourceHeader = controller.GetHeaderRowOfPlaylist(source);
        const int destinationHeader = controller.GetHeaderRowOfPlaylist(destination);
        // The place inside the destination. With the header at 0, moving row 4 after row 1 gives 1
        // + 1 - 0 - 1 = 1. Moving row 1 after row 3 gives 3 - 0 - 1 = 2, without the extra one,
        // because the preset's own removal closes the gap. A preset from an earlier playlist
        // leaves no gap in the destination, so the second term adds the one back.
        const int index = target + (target < row ? 1 : 0) + (source < destination ? 1 : 0) - destinationHeader - 1;
        if (!controller.MovePreset(source, row - sourceHeader - 1, destination, index))
            continue;
        // The next preset follows the one just placed, wherever the reload put it.
        const int header = controller.GetHeaderRowOfPlaylist(destination);
        const int size = static_cast<int>(controller.GetPlaylists()[static_cast<size_t>(destination)].presets.size());
        target = header + 1 + std::clamp(index, 0, std::max(0, size - 1));
    }
    // Row -1 is before the first playlist: the moved playlists go to the top.
    const bool top = targetRow == -1;
    // The playlist after which the next one goes; still valid here, as moving presets doesn't
    // reorder playlists.
    int place = top ? -1 : targetPlaylist;
    for (const std::string& name : items.mPlaylistNames)
    {
        const int from = FindPlaylistByName(controller, name);
        if (from < 0 || (place < 0 && !top))
            continue;
        if (from != place)
        {
            // From 3 with place 1, the playlist goes to 2 and place becomes 2. From 0 with place 2
            // it goes to 2, since its removal shifts the others up, and place stays 2. Either way
            // place ends on the playlist just moved.
            const int to = from >= place ? place + 1 : place;
            const int count = static_cast<int>(controller.GetPlaylists().size());
            if (from != to && to < count)
                controller.MovePlaylist(from, to);
        }
        if (place < from)
            ++place;
    }
}

bool CopyRows(PlaylistController& controller, int targetRow, const std::set<int>& rows)
{
    const RowItems items = CollectItems(controller, rows, false);
    const auto& all = controller.GetRows();
    // Row -1 is before the first playlist: copied playlists go to the top.
    const bool top = targetRow == -1;
    int playlist = top ? -1 : SongOfRow(all, targetRow);
    // A target outside the list counts as success only when there was nothing to copy.
    if (playlist < 0 && !top)
        return items.mPresetPaths.empty() && items.mPlaylistNames.empty();
    // After a header means the first place, after a preset the one behind it.
    const int position =
        top || all[static_cast<size_t>(targetRow)].isPlaylist ? 0 : PresetIndexOfRow(all, targetRow) + 1;
    if (!items.mPresetPaths.empty())
        controller.AddPresetFilesToPlaylist(items.mPresetPaths, playlist, position);
    bool ok = true;
    for (const std::string& name : items.mPlaylistNames)
    {
        const int source = FindPlaylistByName(controller, name);
        // A playlist renamed or deleted since the copy is skipped.
        if (source < 0)
            continue;
        // Taken before the creation, which changes the list that source points into.
        const std::vector<std::string> paths = PresetPathsOf(controller.GetPlaylists()[static_cast<size_t>(source)]);
        if (!controller.CreatePlaylist(name, playlist + 1, true))
        {
            ok = false;
            continue;
        }
        controller.AddPresetFilesToPlaylist(paths, playlist + 1, -1);
        // Moves on only after a success, so a failed copy leaves no hole: with the target in
        // playlist 2, the copies take 3, 4 and so on.
        ++playlist;
    }
    return ok;
}

bool DuplicateRows(PlaylistController& controller, const std::set<int>& rows)
{
    const RowItems items = CollectItems(controller, rows, false);
    for (const std::string& path : items.mPresetPaths)
    {
        // Looked up for each preset, because every copy added before shifts the rows below it.
        const int row = controller.FindPresetRowByPath(path);
        const int playlist = row < 0 ? -1 : SongOfRow(controller.GetRows(), row);
        const int position = row < 0 ? -1 : PresetIndexOfRow(controller.GetRows(), row);
        controller.AddPresetFilesToPlaylist({path}, playlist, position);
    }
    bool ok = true;
    std::vector<int> playlists = items.mPlaylists;
    std::sort(playlists.begin(), playlists.end());
    // The copies go after the last playlist; the originals keep their places.
    int next = static_cast<int>(controller.GetPlaylists().size());
    for (int index : playlists)
    {
        if (index < 0 || index >= static_cast<int>(controller.GetPlaylists().size()))
            continue;
        // A copy of the entry, so that its name and presets don't depend on the list once the new
        // playlist is in it.
        const PlaylistEntry source = controller.GetPlaylists()[static_cast<size_t>(index)];
        if (!controller.CreatePlaylist(source.name, next, true))
        {
            ok = false;
            continue;
        }
        controller.AddPresetFilesToPlaylist(PresetPathsOf(source), next, -1);
        ++next;
    }
    return ok;
}

void ReplacePresetsInPlace(PlaylistController& controller, int targetRow, const std::vector<std::string>& paths)
{
    const auto& rows = controller.GetRows();
    if (targetRow < 0 || targetRow >= static_cast<int>(rows.size()))
        return;
    const int playlist = SongOfRow(rows, targetRow);
    int position = rows[static_cast<size_t>(targetRow)].isPlaylist ? 0 : PresetIndexOfRow(rows, targetRow);
    // Position advances for an unreadable file too, so each file keeps its own partner. Three
    // paths from place 2 of a playlist of four replace places 2 and 3, and the third path is
    // dropped.
    for (const std::string& path : paths)
    {
        const PlaylistEntry& entry = controller.GetPlaylist(playlist);
        if (position < 0 || position >= static_cast<int>(entry.presets.size()))
            break;
        // Copied out, as the entry may change with the add below. The old preset is removed by its
        // path, because the new one has taken its position.
        const std::string replaced = entry.presets[static_cast<size_t>(position)].filePath;
        PresetData preset;
        // A file that reads well but lacks a preset or pack name is skipped as well.
        if (!ReadPresetFile(path, preset, kReadPlaylistPreset) || preset.mId.mName.empty() || preset.mId.mPackName.empty())
            CLog::Log("internal", CLog::kError, "Preset ", path, " could not be read");
        // The new one first: the old one goes only once the new one is in.
        else if (controller.AddPresetsToPlaylist({preset}, playlist, position) == 1)
            controller.RemovePresetsFromPlaylists({replaced});
        ++position;
    }
}

void DeleteRows(PlaylistController& controller, const std::set<int>& rows)
{
    const RowItems items = CollectItems(controller, rows, true);
    if (!items.mPresetPaths.empty())
        controller.RemovePresetsFromPlaylists(items.mPresetPaths);
    // These indices count playlists, not rows, so the presets removed above don't shift them.
    if (!items.mPlaylists.empty())
        controller.DeletePlaylists(items.mPlaylists);
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
