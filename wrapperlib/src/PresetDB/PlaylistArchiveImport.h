#pragma once
// A playlist archive (".tqplaylist") read back into the playlists of the
// running instrument: one new playlist per playlist it describes, after the
// existing ones, holding the presets made for the instruments the browser
// shows. The toolbar's import, the playlist view and the console share it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class PlaylistController;

// What a playlist archive's entries may hold together; a larger archive is
// refused before anything is unpacked.
inline constexpr uint64_t kMaxPlaylistArchiveBytes = uint64_t(2) << 30;
// What the archive's description of its playlists may take; a larger one is
// refused unread.
inline constexpr uint64_t kMaxPlaylistDescriptionBytes = uint64_t(32) << 20;
// Committed steps of playlists between two writes of the concert file (about
// a second of steps of the interface's pace).
inline constexpr int kStepsBetweenWrites = 12;

// True when every playlist was created and every preset came in; false when
// the archive is missing, unreadable or describes no readable playlists, and
// when a playlist, a preset or a preset's samples were skipped (each is
// logged, and told in refusals when given). A playlist with more presets
// than a playlist may hold is not made. instrumentKeys are the decimal ids
// of the instruments whose presets are taken. Never throws: a damaged
// archive is logged and gives false.
bool ImportPlaylist(PlaylistController& playlists, const std::string& archivePath,
                    const std::vector<std::string>& instrumentKeys, std::vector<std::string>* refusals = nullptr);

// The same import in steps, so that the thread that owns the playlists keeps
// answering: the archive is unpacked and its description read on a thread of
// its own, then each step brings back presets' samples (placed by the
// preset manager's plan on a thread of their own, copied a piece of a file a
// call), then makes playlists, for about the time it is given. Each step's changes are one
// transaction, committed when it ends, so that other writers of the database
// wait for a step at most and nothing changed between steps rides in it;
// a step that cannot be committed ends the import with that reason. A
// placing that ends within a step's time is waited for in it. The lists are
// reloaded and the concert file rewritten at the start of the step after
// every kStepsBetweenWrites committed steps, inside its time, and at the end
// (a change made between steps reloads them as always). One import runs at a
// time on a controller: another is refused at its first step, before it
// unpacks. Steps run where the controller's other calls do (the message
// thread, or under its lock). Ended early, what was made is kept. Never
// throws.
class PlaylistArchiveImporter
{
public:
    PlaylistArchiveImporter(PlaylistController& playlists, std::string archivePath,
                            std::vector<std::string> instrumentKeys);
    ~PlaylistArchiveImporter();
    PlaylistArchiveImporter(const PlaylistArchiveImporter&) = delete;
    PlaylistArchiveImporter& operator=(const PlaylistArchiveImporter&) = delete;

    // True while work is left. A step of milliseconds::max() runs to the end.
    bool Step(std::chrono::milliseconds slice);
    bool IsDone() const;
    // What the current stage handled and has to handle: the presets whose
    // samples come back, then the playlists; none are known while it unpacks.
    std::size_t GetDone() const;
    std::size_t GetTotal() const;
    // "N of M presets' samples", "N of M playlists", or empty while unpacking.
    std::string GetProgress() const;
    // As ImportPlaylist's result, once done.
    bool Succeeded() const;
    const std::vector<std::string>& GetRefusals() const;

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace Quarvin::JuceQuarvinLib
