#pragma once
// A playlist archive (".tqplaylist") read back into the playlists of the
// running instrument: one new playlist per playlist it describes, after the
// existing ones, holding the presets made for the instruments the browser
// shows. The toolbar's import, the playlist view and the console share it.

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class PlaylistController;

// What a playlist archive's entries may hold together; a larger archive is
// refused before anything is unpacked.
inline constexpr uint64_t kMaxPlaylistArchiveBytes = uint64_t(2) << 30;

// True when every playlist was created and every preset came in; false when
// the archive is missing, unreadable or describes no readable playlists, and
// when a playlist, a preset or a preset's samples were skipped (each is
// logged, and told in refusals when given). A playlist with more presets
// than a playlist may hold is not made. instrumentKeys are the decimal ids
// of the instruments whose presets are taken. Never throws: a damaged
// archive is logged and gives false.
bool ImportPlaylist(PlaylistController& playlists, const std::string& archivePath,
                    const std::vector<std::string>& instrumentKeys, std::vector<std::string>* refusals = nullptr);

} // namespace Quarvin::JuceQuarvinLib
