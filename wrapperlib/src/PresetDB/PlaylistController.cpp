/*
 * Keeps playlists of presets in step across the database, the preset folders on disk, the concert
 * XML file and the rows shown to the views. Changes go through transactions and end in
 * LoadPlaylists, which rebuilds mPlaylists and mRows from the database, rewrites the concert file
 * and notifies the views. InitFromFile goes the other way: it parses the concert file, empties the
 * tables and refills them. mCurrentRow is the row in play and mSelectedRow the highlighted one,
 * while mSelecting and mReloadSuspended hold reloads back. Imported samples pass through four
 * stages in order: spill, place, copy, end.
 */
#include "PresetDB/PlaylistController.h"

#include "Preset/IFloatPreferences.h"

#include "PresetDB/NameValidation.h"
#include "PresetDB/PresetIndexer.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetConversions.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetTables.h"
#include "Projects/ProjectController.h"

#include "CLog.h"
#include "NumberText.h"
#include "SafePath.h"
#include "ZipFile.h"
#include "xml_tools.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <cmath>
#include <chrono>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <sstream>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

namespace
{

constexpr const char* kInternal = "internal";
constexpr const char* kGui = "gui";
// Read with the file system's names and the conversions of older files.
constexpr uint32_t kReadPresetMode = kReadCheckFileSystem | kReadConvert;

// Clears a flag when the scope ends, however it ends.
class FlagScope
{
public:
    // The flag ends at false whatever it held before, since the earlier value is not kept. Two
    // scopes on the same flag must therefore not overlap: the inner one would clear it while the
    // outer one still needs it.
    explicit FlagScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~FlagScope() { mFlag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
};

// A playlist name becomes a folder name: one plain path component besides
// the rules every user-given name follows.
unsigned CheckPlaylistName(const std::string& name)
{
    const unsigned code = ValidateName(name);
    if (code != kNameValid)
        return code;
    if (!IsSafePathComponent(name))
        return kNameNotAllowed;
    return kNameValid;
}

// "Live (12)" -> "Live"; "Live (x)" and "(3)" stay whole.
std::string StripCountSuffix(const std::string& name)
{
    if (name.size() < 5 || name.back() != ')')
        return name;
    const size_t open = name.rfind('(');
    // For "Live (12)" open is 5, name[4] is the space and the digits at 6 and 7 pass, so "Live" is
    // left. The test open + 2 > size - 1 refuses empty brackets: in "Ab ()" open is 3 and 5 > 4.
    // At least one character must stand before the space, so "A (1)" is the shortest name that is
    // cut.
    if (open == std::string::npos || open < 2 || name[open - 1] != ' ' || open + 2 > name.size() - 1)
        return name;
    for (size_t i = open + 1; i + 1 < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return name;
    return name.substr(0, open - 1);
}

// Accepts the text only when it is a number to its very end: "12x" stops at 2 of 3 characters and
// is refused. Missing text, empty text and a number too large for an int give false as well. After
// false the value may still have been written, so callers must go by the result.
bool ToInt(const std::optional<std::string>& text, int& value)
{
    if (!text || text->empty())
        return false;
    try
    {
        size_t used = 0;
        value = std::stoi(*text, &used);
        return used == text->size();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// A failure is logged and not reported to the caller: by the time folders are removed the database
// has already decided, and a leftover folder does not undo that.
void RemoveFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec)
        CLog::Log(kInternal, CLog::kError, "Could not remove ", folder.string(), ": ", ec.message());
}

std::string ErrorText(const std::exception& e)
{
    return e.what();
}

std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A list of samples read from the stream into one file per sample below the
// folder; the records name those files. Throws ArchiveError (or a filesystem
// error) on a damaged list or a failed write, and once cancel is set (a
// list may be a GiB: whoever waits for it is not kept waiting).
void SpillFileList(std::istream& in, uint64_t size, const fs::path& folder, std::vector<FileToImport>& records,
                   const std::atomic<bool>* cancel)
{
    fs::create_directories(folder);
    std::ofstream out;
    // Closing flushes what is still buffered, so a full disk may show up here and not in write().
    // The stream is therefore tested after close(), and the same step runs before each new file
    // and once more after the last one.
    const auto closeOut = [&out] {
        if (!out.is_open())
            return;
        out.close();
        if (!out)
            throw ArchiveError("output stream error");
    };
    ReadFileListFromStream(in, size, [&](const std::string& path, std::string_view piece, bool start, uint64_t) {
        if (cancel != nullptr && cancel->load())
            throw ArchiveError("cancelled");
        if (start)
        {
            closeOut();
            FileToImport record;
            record.mFilePath = path;
            // The files are named by the record's number, "0", "1" and so on, not by the path in
            // the list. A path taken from an archive thus has no say in where the bytes are
            // spilled, and two records of the same path do not overwrite each other.
            record.mDataFile = (folder / std::to_string(records.size())).string();
            records.push_back(std::move(record));
            out.clear();
            out.open(records.back().mDataFile, std::ios::binary | std::ios::trunc);
            if (!out)
                throw ArchiveError("output stream error");
            return;
        }
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (!out)
            throw ArchiveError("output stream error");
    });
    closeOut();
}

// A file larger than any list of samples may be is refused unread.
bool ReadBytes(const fs::path& path, std::string& bytes)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxFileListSize)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // The file may have changed size since it was measured. A shorter one is cut to what was read,
    // while a longer one still has a byte to peek at and is refused.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad() && in.peek() == std::char_traits<char>::eof();
}

// A fresh folder for an archive's contents, removed with the scope.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string& tag)
    {
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        // Another name is drawn while the last one is taken, so the folder does not start with
        // someone else's files in it. Callers must ask IsMade() before using Path(), as a failed
        // creation does not throw.
        do
            mPath = base / ("solvane-" + tag + "-" + RandomizeNameTemplate(kPresetFolderTemplate));
        while (fs::exists(mPath, ec));
        fs::create_directories(mPath, ec);
        mMade = !ec;
    }
    ~TemporaryFolder()
    {
        std::error_code ec;
        fs::remove_all(mPath, ec);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    bool IsMade() const { return mMade; }
    const fs::path& Path() const { return mPath; }

private:
    fs::path mPath;
    bool mMade = false;
};

// The concert file of a set of playlists: preset paths relative to their
// playlist's folder (the folder four levels above an absolute file).
bool WriteConcertFile(const std::string& path, const std::vector<PlaylistEntry>& playlists)
{
    auto document = std::make_unique<xml_tools::Document>();
    xml_tools::Node* root = xml_tools::CreateXmlDocument(document);
    if (root == nullptr)
    {
        CLog::Log(kGui, CLog::kError, " [ SaveToFile ] ", " Error on opening playlist XML document.");
        return false;
    }
    for (const PlaylistEntry& playlist : playlists)
    {
        xml_tools::Node* node = xml_tools::AppendNode(*document, "playlist", root);
        xml_tools::AppendAttribute(*document, node, "name", playlist.name);
        xml_tools::AppendAttribute(*document, node, "notes", playlist.notes);
        for (const PlaylistPresetRow& preset : playlist.presets)
        {
            if (preset.filePath.empty() || preset.name.empty())
                continue;
            // For /lists/Live/ab12/a/b/Lead the four parents lead up to /lists/Live, and the
            // stored path becomes ab12/a/b/Lead. ConcertPresetPath puts the same parts together
            // again on reading. A path without a root directory is written as it stands.
            fs::path file(preset.filePath);
            std::string relative = preset.filePath;
            if (file.has_root_directory())
                relative = file.lexically_relative(file.parent_path().parent_path().parent_path().parent_path())
                               .generic_string();
            xml_tools::Node* presetNode = xml_tools::AppendNode(*document, "preset", node);
            xml_tools::AppendAttribute(*document, presetNode, "name", preset.name);
            xml_tools::AppendAttribute(*document, presetNode, "path", relative);
        }
    }
    std::string error;
    if (!xml_tools::SaveXmlFileReplacing(path, document.get(), error))
    {
        CLog::Log(kGui, CLog::kError, " [ SaveToFile ] ", " Failed to save playlist on file ", path, ": ", error);
        return false;
    }
    return true;
}

// A missing attribute throws, which ends the whole parse: the functions here that call it while
// walking a document catch the exception around the complete walk, so one incomplete element
// refuses the file and not just itself.
const char* RequiredAttribute(const xml_tools::Node* node, const char* name)
{
    const xml_tools::Attribute* attribute = node->first_attribute(name);
    ThrowRequiredAttributeMissing(attribute, __FILE__, __LINE__, name, node->name());
    return attribute->value();
}

const char* OptionalAttribute(const xml_tools::Node* node, const char* name)
{
    const xml_tools::Attribute* attribute = node->first_attribute(name);
    return attribute == nullptr ? nullptr : attribute->value();
}

// The preset file a concert file names inside its folder; empty when the
// names would lead out of it.
std::string ConcertPresetPath(const fs::path& folder, const std::string& playlist, const std::string& relative)
{
    if (!IsSafePathComponent(playlist))
        return {};
    // ResolveUnder keeps the relative path below the playlist's folder, and the second test
    // refuses a path that resolves to that folder itself, since a preset has to be something
    // inside it. Callers treat the empty result as a preset to skip.
    const auto resolved = ResolveUnder(folder / playlist, relative);
    if (!resolved || *resolved == fs::path(folder / playlist).lexically_normal())
        return {};
    return resolved->string();
}

// The cleanup of a renamed preset: its old file, removed on this thread.
void RemoveRenamedPresetFile(const std::string& oldPath)
{
    // Each round removes the file, waits and looks again, so a file that comes back or could not
    // be removed at first gets another try. Ten rounds of 250 ms bound the work to about 2.5
    // seconds, which is also how long WaitForRenameTask may block. A successful removal ends at
    // the check of the next round.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        std::error_code ec;
        if (!fs::exists(oldPath, ec) || ec)
            return;
        fs::remove(oldPath, ec);
        if (ec)
            CLog::Log(kInternal, CLog::kWarning, "Failed to rename preset artefacts of the renamed preset:",
                      ec.message());
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

} // namespace

// Replaces each '%' by a random hexadecimal digit and leaves the other characters alone: "p-%%%%"
// may become "p-3fa0". Nothing here checks that the name is free. The callers draw again until it
// is, so a template without '%' would keep them looping on a name that is taken.
std::string RandomizeNameTemplate(const std::string& nameTemplate)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device device;
    std::mt19937 generator(device());
    std::uniform_int_distribution<int> digit(0, 15);
    std::string result = nameTemplate;
    for (char& c : result)
        if (c == '%')
            c = kDigits[digit(generator)];
    return result;
}

namespace
{

// The number of presets a playlist holds: its last index + 1.
bool PlaylistSize(Database& db, const std::string& playlistKey, int& size)
{
    // The highest idx plus one is used and not the number of rows: with idx 0, 1 and 4 the size is
    // 5, so a preset appended at that place cannot meet an existing idx. A playlist without rows
    // gives 0. False means the query failed or gave no number.
    return ToInt(db.QueryString("SELECT CASE WHEN max(idx + 1) IS NOT NULL THEN max(idx + 1) ELSE 0 END FROM "
                                "Preset_Playlists WHERE playlist_key = ?",
                                {playlistKey}),
                 size);
}

// The wanted place, or a random name beside it while that is taken on disk
// or by a copy still to come.
template <class Reserved>
fs::path FreePresetFolder(fs::path destination, const Reserved& reserved)
{
    std::error_code ec;
    // symlink_status looks at the name itself, so a link that leads nowhere counts as taken too.
    // The reserved test covers destinations that are planned but not yet on disk, which the file
    // system cannot know about.
    while (fs::exists(fs::symlink_status(destination, ec)) || reserved(destination))
        destination.replace_filename(RandomizeNameTemplate(kPresetFolderTemplate));
    return destination;
}

// A copy that fails half-way is removed again.
bool CopyPresetFolder(const fs::path& source, const fs::path& destination)
{
    // The destination must be free when this is called, as FreePresetFolder ensures: after a
    // failed copy it is removed whole, together with anything that was there before.
    std::error_code ec;
    fs::create_directories(destination.parent_path(), ec);
    fs::copy(source, destination, fs::copy_options::recursive, ec);
    if (!ec)
        return true;
    CLog::Log(kInternal, CLog::kError, "Failed to copy preset in playlists: ", source.string(), " cannot be copied to ",
              destination.string(), " because :", ec.message());
    RemoveFolder(destination);
    return false;
}

} // namespace

// Copies the file beside itself under a name with the local time to the second; the original stays
// in place. A second backup within the same second gets "_2", the next "_3". A failure is only
// logged, so the callers go on without a backup.
void BackupFile(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "%Y_%m_%d-%Hh%M_%S", &local);
    const std::string base = path + ".bck_" + stamp;
    std::string backup = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(backup, ec)); ++n)
        backup = base + "_" + std::to_string(n);
    fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec);
    if (ec)
        CLog::Log(kGui, CLog::kError, " [ BackupFile ] ", "[XML] Error on backup playlist file ", path, " to ", backup,
                  " : ", ec.message());
}

PlaylistController::PlaylistController(const std::string& databasePath, const std::string& playlistsFolder,
                                       Services services, const std::string& libraryPath)
    : mPresetManager(services.mPresetManager), mLoadPreset(std::move(services.mLoadPreset)),
      mSaveCurrentPreset(std::move(services.mSaveCurrentPreset)),
      mDatabase(databasePath, libraryPath), mInstrumentId(kOwnInstrumentId)
{
    std::error_code ec;
    fs::create_directories(playlistsFolder, ec);
    // Preset rows hold resolved paths: the folder is compared with them.
    const fs::path canonical = fs::weakly_canonical(playlistsFolder, ec);
    // When the path cannot be resolved the folder is used as given. Trailing slashes are then
    // taken off, because IsInsidePlaylistsFolder compares paths with this string part by part; a
    // lone "/" is kept.
    mPlaylistsFolder = ec ? playlistsFolder : canonical.string();
    while (mPlaylistsFolder.size() > 1 && mPlaylistsFolder.back() == '/')
        mPlaylistsFolder.pop_back();
    mPlaylistXmlFilePath = (fs::path(mPlaylistsFolder) / kConcertFileName).string();
}

PlaylistController::~PlaylistController()
{
    // A rename's clean-up may still be running on its own thread. It is waited for here, and
    // nothing may leave a destructor, so whatever is thrown ends in the catch below.
    try
    {
        WaitForRenameTask();
    }
    catch (...)
    {
    }
}

// get() waits for the task, hands on its exception and leaves the future without a state, so a
// second call returns at the first test. A failed clean-up leaves an old file behind at worst and
// is therefore only a warning.
void PlaylistController::WaitForRenameTask()
{
    if (!mRenameTask.valid())
        return;
    try
    {
        mRenameTask.get();
    }
    catch (const std::exception& e)
    {
        CLog::Log(kInternal, CLog::kWarning, "Preset rename clean-up failed: ", e.what());
    }
}

// Asks for a unique name, so with "Untitled X" already there the next one becomes "Untitled X
// (1)". The position is the present number of playlists, which puts it last.
bool PlaylistController::CreateUntitledPlaylist()
{
    return CreatePlaylist("Untitled " + GetItemWord(false), static_cast<int>(mPlaylists.size()), true);
}

// The views are held as plain pointers and not owned: a view must be taken out with RemoveView
// before it is destroyed. Adding null or the same view twice does nothing, so a view is not
// notified twice for one change.
void PlaylistController::AddView(IView* view)
{
    if (view != nullptr && std::find(mViews.begin(), mViews.end(), view) == mViews.end())
        mViews.push_back(view);
}

void PlaylistController::RemoveView(IView* view)
{
    mViews.erase(std::remove(mViews.begin(), mViews.end(), view), mViews.end());
}

// ---- reading

const PlaylistEntry& PlaylistController::GetPlaylist(int index) const
{
    // The reference points into mPlaylists and is good until the next reload, which clears that
    // vector. A bad index is logged and answered with the shared empty entry, so callers can read
    // the result without a test of their own.
    if (index >= 0 && index < static_cast<int>(mPlaylists.size()))
        return mPlaylists[static_cast<size_t>(index)];
    CLog::Log(kGui, CLog::kError, "[PlaylistController] Error : GetPlaylist() called with argument ", index,
              " when there is only ", mPlaylists.size(), " playlists.");
    return mEmptyPlaylist;
}

// Goes by mCurrentRow, the preset in play, whereas GetCurrentPresetLabel and GetCurrentPlaylist go
// by mSelectedRow, the highlighted row. The two differ after SelectNextPreset or HighlightRow. No
// current row, or a header row, gives an empty record.
PlaylistPresetRow PlaylistController::GetCurrentPreset() const
{
    if (mCurrentRow < 0 || mCurrentRow >= static_cast<int>(mRows.size()) ||
        mRows[static_cast<size_t>(mCurrentRow)].isPlaylist)
        return {};
    return mRows[static_cast<size_t>(mCurrentRow)].preset;
}

std::string PlaylistController::GetCurrentPresetLabel(bool withNumber) const
{
    if (mSelectedRow < 0 || mSelectedRow >= static_cast<int>(mRows.size()) ||
        mRows[static_cast<size_t>(mSelectedRow)].isPlaylist)
        return {};
    const PlaylistPresetRow& preset = mRows[static_cast<size_t>(mSelectedRow)].preset;
    // Numbered from 1, as the playlist's rows are.
    return withNumber ? std::to_string(static_cast<long long>(preset.idx) + 1) + " " + preset.name : preset.name;
}

std::string PlaylistController::GetCurrentPlaylist() const
{
    const int playlist = GetPlaylistOfRow(mSelectedRow);
    return playlist < 0 || playlist >= static_cast<int>(mPlaylists.size())
               ? std::string()
               : mPlaylists[static_cast<size_t>(playlist)].name;
}

// Walks up from the row to the nearest header, which works because LoadPlaylists puts each header
// directly before its presets. A header row answers with its own playlist. Returns -1 for a row
// out of range.
int PlaylistController::GetPlaylistOfRow(int row) const
{
    if (row < 0 || row >= static_cast<int>(mRows.size()))
        return -1;
    for (int r = row; r >= 0; --r)
        if (mRows[static_cast<size_t>(r)].isPlaylist)
            return mRows[static_cast<size_t>(r)].playlist.idx;
    return -1;
}

// Compares the stored idx and not the position among the headers. The result is a row number: with
// three presets in playlist 0, the header of playlist 1 is row 4.
int PlaylistController::GetHeaderRowOfPlaylist(int playlist) const
{
    for (size_t r = 0; r < mRows.size(); ++r)
        if (mRows[r].isPlaylist && mRows[r].playlist.idx == playlist)
            return static_cast<int>(r);
    return -1;
}

// The comparison is of exact text, so the path must be spelled as the database holds it. The first
// match wins when a path stands in several rows, and -1 means none.
int PlaylistController::FindPresetRowByPath(const std::string& path) const
{
    if (path.empty())
        return -1;
    for (size_t r = 0; r < mRows.size(); ++r)
        if (!mRows[r].isPlaylist && mRows[r].preset.filePath == path)
            return static_cast<int>(r);
    return -1;
}

// ---- selection

bool PlaylistController::IsCurrentPresetModified() const
{
    if (mPresetManager == nullptr || mCurrentRow < 0 || mCurrentRow >= static_cast<int>(mRows.size()) ||
        mRows[static_cast<size_t>(mCurrentRow)].isPlaylist)
        return false;
    // Two conditions must hold: the manager reports changes, and the preset it holds is marked as
    // a playlist copy. Without the second, edits of a preset loaded from elsewhere would be taken
    // for edits of the current row.
    const auto& state = mPresetManager->GetState();
    return state.mModified && state.mPresetData.mId.mPlaylistPreset != 0;
}

// Returns true only when something was saved; an unmodified preset gives false just as a failure
// does. The callers here ignore the result, so a failed save does not stop the selection or the
// rename that asked for it.
bool PlaylistController::SaveModifiedCurrentPreset()
{
    if (!IsCurrentPresetModified())
        return false;
    try
    {
        if (mSaveCurrentPreset)
            return mSaveCurrentPreset();
        // The toolbar's save: the sound as it plays, over the playlist copy.
        PresetData live = mPresetManager->GetPresetParamWrapper() != nullptr ? mPresetManager->GetLivePresetData(0)
                                                                            : mPresetManager->GetCurrentPresetData();
        // Live data without a name cannot be saved under one, so the manager's stored preset data
        // is used in that case.
        if (live.mId.mName.empty())
            live = mPresetManager->GetState().mPresetData;
        return mPresetManager->SavePresetFileAndUpdatePresetList(live, 0, false, 0);
    }
    catch (const std::exception& e)
    {
        CLog::Log(kInternal, CLog::kError, " [ SelectPreset ] ", "Playlist preset not saved: ", e.what());
        return false;
    }
}

bool PlaylistController::IsAutosaveBypassed() const
{
    if (mPresetManager == nullptr)
        return true;
    // Stored as a float: read as one where the manager can, so that 1.5 is
    // not taken for 1 nor NaN for 0. Absent, NaN or 1 bypass the save.
    const std::optional<float> value = ReadPreferenceFloat(*mPresetManager, kBypassAutosavePreference);
    return !value || std::isnan(*value) || *value == 1.f;
}

bool PlaylistController::SelectPreset(int row, bool skipAutosave, bool markOnly)
{
    // mSelecting is set while a selection runs, so a callback that selects again is turned away,
    // and LoadPlaylists, MarkCurrentRow and ShowAsCurrent return for the same reason. Without it
    // the rows could be rebuilt under a half-finished selection. Row -1 clears the current row
    // without loading, saving or telling the views.
    if (mSelecting || row < -1 || row >= static_cast<int>(mRows.size()))
        return false;
    if (row == -1)
    {
        mCurrentRow = -1;
        return true;
    }
    if (mRows[static_cast<size_t>(row)].isPlaylist)
        return false;
    FlagScope selecting(mSelecting);
    const bool hadCurrent = mCurrentRow >= 0 && mCurrentRow < static_cast<int>(mRows.size());
    // The save comes before mCurrentRow moves, because IsCurrentPresetModified looks at the row
    // that is still current. Selecting the current row again saves nothing.
    if (!skipAutosave && row != mCurrentRow && hadCurrent && !IsAutosaveBypassed())
        SaveModifiedCurrentPreset();
    // The preset already playing is not read again: its unsaved edits stay.
    const std::string path = mRows[static_cast<size_t>(row)].preset.filePath;
    // Loads unless the caller only wants the row marked, no loader was given or the current row
    // already has this very path. LoadPlaylists uses markOnly after a rebuild, when the preset
    // keeps playing and just its row number has changed.
    const bool load = !markOnly && mLoadPreset &&
                      (!hadCurrent || mRows[static_cast<size_t>(mCurrentRow)].isPlaylist ||
                       mRows[static_cast<size_t>(mCurrentRow)].preset.filePath != path);
    // The undo step remembers the row it comes from: taken before the row moves.
    if (load && mPresetManager != nullptr)
        mPresetManager->BeginPresetUndo(0);
    mCurrentRow = row;
    mSelectedRow = row;
    if (load)
    {
        // The rows have moved already and stay moved when the load fails or throws. The result
        // decides only what becomes of the undo step opened above.
        bool loaded = false;
        try
        {
            loaded = mLoadPreset(path);
        }
        catch (const std::exception& e)
        {
            CLog::Log(kInternal, CLog::kError, " [ SelectPreset ] ", "Playlist preset not loaded: ", e.what());
        }
        // A refused load leaves no open step to keep the history switched off.
        if (!loaded && mPresetManager != nullptr)
            mPresetManager->CancelPresetUndo();
    }
    // The views are called from a copy of the list, so one that adds or removes a view in its
    // callback does not upset the loop. The other notifying methods do the same.
    const std::vector<IView*> views = mViews;
    for (IView* view : views)
        view->AutoScrollToIndex(mSelectedRow);
    for (IView* view : views)
        view->OnCurrentPresetChanged(mCurrentRow);
    return true;
}

bool PlaylistController::SelectPresetByPath(const std::string& path, bool skipAutosave, bool markOnly)
{
    const int row = FindPresetRowByPath(path);
    return row >= 0 && SelectPreset(row, skipAutosave, markOnly);
}

// Sets the row without loading, saving or telling the views, and leaves mSelectedRow alone. Header
// rows are accepted, unlike in SelectPreset; GetCurrentPreset then answers with an empty record.
bool PlaylistController::MarkCurrentRow(int row)
{
    if (mSelecting || row < -1 || row >= static_cast<int>(mRows.size()))
        return false;
    mCurrentRow = row;
    return true;
}

namespace
{
// Looks beyond "from" and not at it, so callers can start outside the list: -1 with step 1 begins
// at row 0, and the size with step -1 begins at the last row. Returns -1 at either end, without
// wrapping round.
int NextPresetRow(const std::vector<PlaylistRow>& rows, int from, int step)
{
    for (int r = from + step; r >= 0 && r < static_cast<int>(rows.size()); r += step)
        if (!rows[static_cast<size_t>(r)].isPlaylist)
            return r;
    return -1;
}
} // namespace

// Moves the highlight only; the preset in play and mCurrentRow stay as they are. With nothing
// highlighted it starts below the last row and so lands on the last preset.
bool PlaylistController::SelectPreviousPreset()
{
    const int row = NextPresetRow(mRows, mSelectedRow < 0 ? static_cast<int>(mRows.size()) : mSelectedRow, -1);
    if (row < 0)
        return false;
    mSelectedRow = row;
    const std::vector<IView*> views = mViews;
    for (IView* view : views)
        view->HighlightRow(row);
    for (IView* view : views)
        view->AutoScrollToIndex(row);
    return true;
}

// The counterpart downwards. With mSelectedRow at -1 the search begins at row 0, so the first
// preset is highlighted.
bool PlaylistController::SelectNextPreset()
{
    const int row = NextPresetRow(mRows, mSelectedRow, 1);
    if (row < 0)
        return false;
    mSelectedRow = row;
    const std::vector<IView*> views = mViews;
    for (IView* view : views)
        view->HighlightRow(row);
    for (IView* view : views)
        view->AutoScrollToIndex(row);
    return true;
}

bool PlaylistController::SelectEntryInPlaylist(int n)
{
    // Without a current preset GetPlaylistOfRow gives -1, which max() turns into the first
    // playlist.
    const int playlist = std::max(0, GetPlaylistOfRow(mCurrentRow));
    if (n < 0 || playlist >= static_cast<int>(mPlaylists.size()))
        return false;
    const int header = GetHeaderRowOfPlaylist(playlist);
    if (header < 0)
        return false;
    // Header rows met on the way are stepped over, not counted.
    int row = header;
    // n counts from 0. With the header at row 3 and n = 1, the first round reaches row 4 and
    // lowers left to 0, the second reaches row 5 and stops. Running out of rows gives -1 and ends
    // the loop. An n beyond the playlist goes on into the presets of the next one.
    for (int left = n; row >= 0;)
    {
        row = NextPresetRow(mRows, row, 1);
        if (left-- == 0)
            break;
    }
    if (row < 0)
        return false;
    SelectPreset(row, false, false);
    return true;
}

// Accepts header rows too, so mSelectedRow may stand on a playlist's name; GetCurrentPresetLabel
// then gives an empty text while GetCurrentPlaylist still gives the name.
bool PlaylistController::HighlightRow(int row)
{
    if (row < 0 || row >= static_cast<int>(mRows.size()))
        return false;
    mSelectedRow = row;
    const std::vector<IView*> views = mViews;
    for (IView* view : views)
        view->HighlightRow(row);
    for (IView* view : views)
        view->AutoScrollToIndex(row);
    return true;
}

bool PlaylistController::SelectNextEntry()
{
    // When no preset follows, the fallback is the last row. That is then either the current row or
    // a header, and both are refused by the next test, so the end of the list gives false.
    int row = NextPresetRow(mRows, mCurrentRow, 1);
    if (row < 0)
        row = static_cast<int>(mRows.size()) - 1;
    if (row < 0 || row == mCurrentRow || mRows[static_cast<size_t>(row)].isPlaylist)
        return false;
    return ShowAsCurrent(row);
}

bool PlaylistController::SelectPreviousEntry()
{
    const int row = NextPresetRow(mRows, mCurrentRow < 0 ? static_cast<int>(mRows.size()) : mCurrentRow, -1);
    return row >= 0 && ShowAsCurrent(row);
}

// Shows a row as current and highlighted without loading its preset or saving the one before,
// which is what sets it apart from SelectPreset. The row must already be a valid preset row, as
// both callers make sure.
bool PlaylistController::ShowAsCurrent(int row)
{
    if (mSelecting)
        return false;
    mCurrentRow = row;
    mSelectedRow = row;
    const std::vector<IView*> views = mViews;
    for (IView* view : views)
        view->OnCurrentPresetChanged(row);
    for (IView* view : views)
        view->AutoScrollToIndex(row);
    return true;
}

// ---- queries

std::optional<std::string> PlaylistController::PlaylistKey(int playlist)
{
    // The idx of a playlist changes with each move or deletion while its key_id stays, so a change
    // looks the key up once and then works with that. An empty answer is treated like no answer.
    auto key = mDatabase.QueryString("SELECT key_id FROM Playlists WHERE idx = ? AND instrument_id = ?",
                                     {playlist, mInstrumentId});
    if (key && key->empty())
        return std::nullopt;
    return key;
}

// Counts in the database and not in mPlaylists, because the list stays behind while reloads are
// suspended. -1 means the query failed, which the callers must not take for an empty list.
int PlaylistController::PlaylistCount()
{
    int count = -1;
    if (!ToInt(mDatabase.QueryString("SELECT COUNT(key_id) FROM Playlists WHERE instrument_id = ?", {mInstrumentId}),
               count))
        return -1;
    return count;
}

bool PlaylistController::IsInsidePlaylistsFolder(const std::string& path, int depth) const
{
    // Below /lists, /lists/Live has depth 1 and /lists/Live/ab12 depth 2, a playlist's folder and
    // a preset's folder. Each part must pass as a plain component and the depth must match
    // exactly. This test comes before folders are deleted or copied, so that a wrong path in a row
    // does not reach beyond the playlists.
    const fs::path relative = fs::path(path).lexically_normal().lexically_relative(mPlaylistsFolder);
    int parts = 0;
    for (const fs::path& part : relative)
    {
        if (!IsSafePathComponent(part.string()))
            return false;
        ++parts;
    }
    return parts == depth && ResolveUnder(mPlaylistsFolder, relative).has_value();
}

// A preset file lies three levels below its own folder: for /lists/Live/ab12/a/b/Lead the result
// is /lists/Live/ab12. The path is only cut, not checked, so pass the result to
// IsInsidePlaylistsFolder with depth 2 before touching the folder.
std::string PlaylistController::PresetFolderOf(const std::string& presetFile) const
{
    return fs::path(presetFile).parent_path().parent_path().parent_path().string();
}

// ---- changes

void PlaylistController::LoadPlaylists()
{
    // Does nothing during a selection or while a batch or the reading of the concert file suspends
    // reloads. The lists then lag behind the database until the next call that gets through.
    if (mSelecting || mReloadSuspended)
        return;
    // The path is taken before the rows are cleared, since it is what finds the current preset
    // again once the row numbers have changed.
    const std::string current = mCurrentRow != -1 ? GetCurrentPreset().filePath : std::string();
    mRows.clear();
    mPlaylists.clear();
    std::unordered_map<int64_t, size_t> byKey;
    mDatabase.Execute("SELECT idx, name, notes, key_id FROM Playlists WHERE instrument_id = ? ORDER BY idx ASC",
                      {mInstrumentId}, [&](const SqlRow& row) {
                          PlaylistEntry entry;
                          entry.idx = static_cast<int>(row.Integer(0));
                          entry.name = row.String(1);
                          entry.notes = row.String(2);
                          // Maps the database key to the place in mPlaylists, so the second query
                          // can hand each preset to its playlist without a search.
                          byKey.emplace(row.Integer(3), mPlaylists.size());
                          mPlaylists.push_back(std::move(entry));
                      });
    // Every playlist's presets in one query: one per playlist would read
    // the whole table each time, which thousands of playlists feel.
    mDatabase.Execute("SELECT Preset_Playlists.playlist_key, Preset_Playlists.idx, Preset_Id.name, "
                      "Preset_Id.file_path FROM Preset_Playlists, Preset_Id, Playlists WHERE "
                      "Preset_Id.key_id = Preset_Playlists.preset_key AND Playlists.key_id = "
                      "Preset_Playlists.playlist_key AND Playlists.instrument_id = ? "
                      "ORDER BY Preset_Playlists.playlist_key ASC, Preset_Playlists.idx ASC",
                      {mInstrumentId}, [&](const SqlRow& row) {
                          const auto found = byKey.find(row.Integer(0));
                          if (found == byKey.end())
                              return;
                          PlaylistPresetRow preset{static_cast<int>(row.Integer(1)), row.String(3), row.String(2)};
                          // Rows without a path or name are left out, so the idx of a preset need
                          // not equal its place in the vector. Code that wants a certain idx has
                          // to compare the idx field, as RenamePreset and MovePreset do.
                          if (!preset.filePath.empty() && !preset.name.empty())
                              mPlaylists[found->second].presets.push_back(std::move(preset));
                      });
    for (size_t p = 0; p < mPlaylists.size(); ++p)
    {
        PlaylistEntry& entry = mPlaylists[p];
        PlaylistRow header;
        header.isPlaylist = true;
        header.playlist = entry;
        mRows.push_back(std::move(header));
        for (const PlaylistPresetRow& preset : entry.presets)
        {
            PlaylistRow row;
            row.preset = preset;
            mRows.push_back(std::move(row));
        }
    }
    // The concert file follows each reload that gets through. This is why reloads must stay
    // suspended while that same file is being read into the database: a half-filled list would be
    // written over it.
    SaveToFile();
    NotifyPlaylistsChanged();
    // Only the row changes: the preset is the one already playing.
    if (!current.empty())
        SelectPresetByPath(current, true, true);
}

PlaylistController::Batch::Batch(PlaylistController& playlists, bool reloadAtEnd)
    : mPlaylists(playlists), mWasSuspended(playlists.mReloadSuspended), mReloadAtEnd(reloadAtEnd),
      mOuterFolders(playlists.mBatchFolders)
{
    // While the batch lives the changes share this transaction, no reload takes place, and
    // CreatePlaylist notes the folders it makes in mMadeFolders. The earlier values of the flag
    // and the folder list were kept above, so batches can be nested.
    mTransaction.emplace(playlists.mDatabase);
    mPlaylists.mReloadSuspended = true;
    mPlaylists.mBatchFolders = &mMadeFolders;
}

// May be called by the owner to learn the outcome; the destructor calls it again and then finds no
// transaction, which counts as success. The folder list is used up here, whichever way the commit
// ends.
bool PlaylistController::Batch::Commit()
{
    if (!mTransaction)
        return true;
    const bool committed = mTransaction->Commit() == kSqlOk;
    mTransaction.reset();
    if (!committed)
    {
        CLog::Log(kInternal, CLog::kError, "The playlist changes could not be committed: they were rolled back");
        // A folder whose playlist the database still holds (one a change
        // committed on its own after the transaction was lost) stays, and so
        // does one the database cannot answer for. Names match as their
        // uniqueness does.
        for (const std::string& folder : mMadeFolders)
        {
            const auto held = mPlaylists.mDatabase.QueryString(
                "SELECT COUNT(key_id) FROM Playlists WHERE lower(name) = lower(?) AND instrument_id = ?",
                {fs::path(folder).filename().string(), mPlaylists.mInstrumentId});
            if (held && *held == "0")
                RemoveFolder(folder);
            else if (!held)
                CLog::Log(kInternal, CLog::kError, "The folder ", folder,
                          " is kept: the database could not say whether a playlist holds it");
        }
    }
    else if (mOuterFolders != nullptr)
        mOuterFolders->insert(mOuterFolders->end(), mMadeFolders.begin(), mMadeFolders.end());
    // By now an enclosing batch has taken over the folders of a successful commit, because its own
    // commit may still fail and must then be able to remove them.
    mMadeFolders.clear();
    return committed;
}

PlaylistController::Batch::~Batch()
{
    // Each change kept or rolled back its own part; what they left is kept.
    Commit();
    // Both values go back before the reload below, because LoadPlaylists returns at once while
    // mReloadSuspended is set. In a nested batch the earlier value is true, so the reload is left
    // to the outermost one.
    mPlaylists.mBatchFolders = mOuterFolders;
    mPlaylists.mReloadSuspended = mWasSuspended;
    if (!mReloadAtEnd)
        return;
    try
    {
        mPlaylists.LoadPlaylists();
    }
    catch (const std::exception& e)
    {
        CLog::Log(kInternal, CLog::kError, "The playlists could not be reloaded: ", e.what());
    }
    catch (...)
    {
        CLog::Log(kInternal, CLog::kError, "The playlists could not be reloaded");
    }
}

// Called after the lists are complete, so a view can read the new rows from within its callback.
void PlaylistController::NotifyPlaylistsChanged()
{
    const std::vector<IView*> views = mViews;
    for (IView* view : views)
        view->OnPlaylistsChanged();
}

// Adds a playlist as a database row and a folder of the same name. A position outside 0 to count -
// 1 means last. With makeUnique a taken name gets a counter; without it a taken name is refused.
// Names are compared without regard to case.
bool PlaylistController::CreatePlaylist(const std::string& name, int position, bool makeUnique)
{
    if (CheckPlaylistName(name) != kNameValid)
        return false;
    const int count = PlaylistCount();
    if (count < 0)
        return false;
    // A maximum below 1 means no limit.
    if (GetMaxPlaylistCount() >= 1 && count >= GetMaxPlaylistCount())
        return false;
    const int index = position >= 0 && position < count ? position : count;
    std::string unique = name;
    if (makeUnique)
    {
        // A count already in the name is dropped first, so a copy of "Live (1)" becomes "Live (2)"
        // and not "Live (1) (1)". The query then fetches "live" and whatever starts with "live (",
        // and the loop takes the first number not among them.
        const std::string base = StripCountSuffix(name);
        // The names taken by this base and its counted copies, read once: a
        // query per candidate made many playlists of one name cost the
        // square of their number.
        const std::vector<std::string> taken = mDatabase.QueryStringList(
            "SELECT lower(name) FROM Playlists WHERE instrument_id = ? AND (lower(name) = lower(?) OR "
            "substr(lower(name), 1, length(?) + 2) = lower(?) || ' (')",
            {mInstrumentId, base, base, base});
        const std::set<std::string> names(taken.begin(), taken.end());
        // As SQLite's lower() folds: ASCII letters only.
        const auto lower = [](std::string text) {
            for (char& c : text)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            return text;
        };
        unique = base;
        for (int n = 1; names.count(lower(unique)) > 0; ++n)
            unique = base + " (" + std::to_string(n) + ")";
    }
    // Asked for unique names as well: the query above answers with a list, and an empty one cannot
    // be told from a failed read. Here a missing answer refuses the playlist.
    const auto same = mDatabase.QueryString(
        "SELECT COUNT(key_id) FROM Playlists WHERE lower(name) = lower(?) AND instrument_id = ?",
        {unique, mInstrumentId});
    if (!same || *same != "0")
        return false;

    const fs::path folder = fs::path(mPlaylistsFolder) / unique;
    TransactionGuard transaction(mDatabase);
    // Makes room at the index: inserting at 1 among idx 0, 1, 2 turns 1 and 2 into 2 and 3 before
    // the new row takes 1. Nothing needs to move when the playlist goes last.
    if (index < count &&
        mDatabase.Execute("UPDATE Playlists SET idx = idx + 1 WHERE idx >= ? AND instrument_id = ?",
                          {index, mInstrumentId}) != kSqlOk)
        return false;
    if (mDatabase.Execute("INSERT INTO Playlists (name, idx, instrument_id) VALUES (?, ?, ?)",
                          {unique, index, mInstrumentId}) != kSqlOk)
        return false;
    std::error_code ec;
    // A folder that was there before is taken over with its contents, as happens when the concert
    // file is read back. It is remembered so that the failure paths and a batch remove only
    // folders made here.
    const bool existed = fs::is_directory(folder, ec);
    if (!existed && !fs::create_directories(folder, ec))
    {
        CLog::Log(kInternal, CLog::kError, " [ CreatePlaylist ] ", "Could not create the folder ", folder.string(),
                  ": ", ec.message());
        return false;
    }
    // The folder is made before the commit, so a folder that cannot be made leaves no committed
    // row behind. Should the commit fail instead, the new folder is removed again.
    if (transaction.Commit() != kSqlOk)
    {
        if (!existed)
            RemoveFolder(folder);
        return false;
    }
    // The commit above may still be undone by the enclosing batch, which then needs to know the
    // folder.
    if (!existed && mBatchFolders != nullptr)
        mBatchFolders->push_back(folder.string());
    LoadPlaylists();
    return true;
}

std::string PlaylistController::GetRenameMessage(PlaylistRenameResult result)
{
    switch (result)
    {
    case PlaylistRenameResult::kRenamed: return {};
    case PlaylistRenameResult::kInvalidName: return "This playlist name is not allowed.";
    case PlaylistRenameResult::kSameName: return "The playlist name is the same.";
    case PlaylistRenameResult::kNameUsed: return "This playlist name is already used.";
    case PlaylistRenameResult::kFailed: break;
    }
    // Reached by kFailed and by a value outside the enumeration.
    return "The playlist could not be renamed.";
}

// Renames folder, row and the stored preset paths together. The folder goes first, and if the
// database then refuses, the folder is put back. An index out of range answers kSameName, as does
// a playlist without a row, so this result also stands for nothing to do.
PlaylistRenameResult PlaylistController::RenamePlaylist(int playlist, const std::string& newName)
{
    if (CheckPlaylistName(newName) != kNameValid)
        return PlaylistRenameResult::kInvalidName;
    if (playlist < 0 || playlist >= static_cast<int>(mPlaylists.size()))
        return PlaylistRenameResult::kSameName;
    const auto oldName = mDatabase.QueryString("SELECT name FROM Playlists WHERE idx = ? AND instrument_id = ?",
                                               {playlist, mInstrumentId});
    if (!oldName || *oldName == newName)
        return PlaylistRenameResult::kSameName;
    const auto used = mDatabase.QueryString(
        "SELECT COUNT(key_id) FROM Playlists WHERE lower(name) = lower(?) AND instrument_id = ?",
        {newName, mInstrumentId});
    if (!used || *used != "0")
        return PlaylistRenameResult::kNameUsed;
    const auto key = PlaylistKey(playlist);
    if (!key)
        return PlaylistRenameResult::kFailed;

    // The folder moves first, and only onto a free name: nothing is replaced.
    const fs::path oldFolder = fs::path(mPlaylistsFolder) / *oldName;
    const fs::path newFolder = fs::path(mPlaylistsFolder) / newName;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(newFolder, ec)))
        return PlaylistRenameResult::kNameUsed;
    // Without an old folder a new empty one is made, so that the playlist has its folder
    // afterwards. The flag also tells undoFolder which of the two steps to take back: a move is
    // reversed, a new folder is removed.
    const bool hadFolder = IsSafePathComponent(*oldName) && fs::is_directory(oldFolder, ec);
    if (hadFolder)
        fs::rename(oldFolder, newFolder, ec);
    else
        fs::create_directories(newFolder, ec);
    if (ec)
    {
        CLog::Log(kInternal, CLog::kWarning, "There was an error on copy file while renaming the playlist (",
                  ec.message(), "). The playlist may be corrupted.");
        return PlaylistRenameResult::kFailed;
    }
    const auto undoFolder = [&] {
        std::error_code undo;
        if (hadFolder)
            fs::rename(newFolder, oldFolder, undo);
        else
            fs::remove_all(newFolder, undo);
    };

    const std::string oldPrefix = oldFolder.string() + "/";
    const std::string newPrefix = newFolder.string() + "/";
    std::vector<std::pair<std::string, std::string>> moved;
    mDatabase.Execute("SELECT Preset_Id.key_id, Preset_Id.file_path FROM Preset_Id, Preset_Playlists WHERE "
                      "Preset_Id.key_id = Preset_Playlists.preset_key AND Preset_Playlists.playlist_key = ?",
                      {*key}, [&](const SqlRow& row) {
                          const std::string path = row.String(1);
                          // With the slash at the end, the prefix "/lists/Live/" does not match a
                          // file in "/lists/Live 2". A match keeps what follows it:
                          // /lists/Live/ab12/a/b/Lead becomes /lists/Gig/ab12/a/b/Lead. Other
                          // paths are left as they are.
                          if (path.compare(0, oldPrefix.size(), oldPrefix) == 0)
                              moved.emplace_back(row.String(0), newPrefix + path.substr(oldPrefix.size()));
                      });
    bool written = true;
    {
        // Name and paths change together: with the name alone, the rows would point into a folder
        // that no longer exists. After the first failure the remaining updates are skipped and
        // there is no commit.
        TransactionGuard transaction(mDatabase);
        written = mDatabase.Execute("UPDATE Playlists SET name = ? WHERE key_id = ?", {newName, *key}) == kSqlOk;
        for (const auto& [presetKey, path] : moved)
            written = written &&
                      mDatabase.Execute("UPDATE Preset_Id SET file_path = ? WHERE key_id = ?", {path, presetKey}) ==
                          kSqlOk;
        if (written && transaction.Commit() != kSqlOk)
            written = false;
    }
    if (!written)
    {
        undoFolder();
        return PlaylistRenameResult::kFailed;
    }
    LoadPlaylists();
    return PlaylistRenameResult::kRenamed;
}

// Writes the preset to a file of the new name, points the database row at it and removes the old
// file later on another thread. Until the row has changed the old file stays untouched, so a
// failure leaves the preset as it was.
bool PlaylistController::RenamePreset(int playlist, int presetIndex, const std::string& newName)
{
    if (playlist < 0 || presetIndex < 0 || playlist >= static_cast<int>(mPlaylists.size()))
        return false;
    if (ValidateName(newName) != kNameValid || !IsPresetFileName(newName))
        return false;
    const PlaylistEntry& entry = mPlaylists[static_cast<size_t>(playlist)];
    PlaylistPresetRow record;
    // Searched by the idx field, because the vector may have gaps. When nothing matches, the empty
    // path of record is the sign for it.
    for (const PlaylistPresetRow& preset : entry.presets)
        if (preset.idx == presetIndex)
            record = preset;
    if (entry.name.empty() || record.filePath.empty())
        return false;
    // The unsaved changes of the preset being renamed go with it.
    if (GetHeaderRowOfPlaylist(playlist) + presetIndex + 1 == mCurrentRow)
        SaveModifiedCurrentPreset();
    if (newName == record.name)
        return true;
    const std::string oldPath = record.filePath;
    const std::string newPath = (fs::path(oldPath).parent_path() / newName).string();
    // The paths agree when only the name in the record differs from the file's name. The file is
    // then written over itself, and must not be removed as the old one, neither on failure nor at
    // the end.
    const bool samePath = newPath == oldPath;
    std::error_code ec;
    if (!samePath && fs::exists(fs::symlink_status(newPath, ec)))
    {
        CLog::Log(kInternal, CLog::kError, "Preset ", newPath, " already exists");
        return false;
    }
    PresetData preset;
    if (!ReadPresetFile(oldPath, preset, kReadPresetMode))
    {
        CLog::Log(kInternal, CLog::kError, "Preset ", oldPath, " could not be read");
        return false;
    }
    preset.mId.mName = newName;
    if (!WritePresetFile(newPath, preset))
    {
        CLog::Log(kInternal, CLog::kError, "Preset ", newPath, " could not be written");
        return false;
    }
    if (mDatabase.Execute("UPDATE Preset_Id SET name = ?, file_path = ? WHERE file_path = ?",
                          {newName, newPath, oldPath}) != kSqlOk)
    {
        if (!samePath)
            fs::remove(newPath, ec);
        return false;
    }
    const int current = mCurrentRow;
    LoadPlaylists();
    // With no current row SelectPreset sees no earlier preset: it does not save again, and it
    // loads the row, whose file now has the new path. The number taken before the reload is still
    // right, as a rename does not change the order.
    mCurrentRow = -1;
    if (current >= 0)
        SelectPreset(current, false, false);
    // Waits for the clean-up of an earlier rename, so that one at a time runs and its failure is
    // logged before the future is replaced.
    WaitForRenameTask();
    // The new file may be the old one (only the stored name changed): it stays.
    if (!samePath)
        mRenameTask = std::async(std::launch::async, RemoveRenamedPresetFile, oldPath);
    return true;
}

// Writes a copy of one preset into a new folder of the playlist and enters it at the position.
// Returns 0, or -1 with the files removed and no rows committed. It does not reload the lists and
// does not check the position, both of which AddPresetsToPlaylist does.
int PlaylistController::AddOnePreset(const PresetData& preset, const std::string& playlistFolder,
                                     const std::string& playlistKey, int position)
{
    PresetData copy = preset;
    PresetDataId& id = copy.mId;
    // The copy belongs to the user, so it loses the factory mark and may not stay in the factory
    // bank. Pack and name are noted as the original ones before the bank is changed just below;
    // the other way round the user bank would be recorded.
    if (id.mIsFactory)
    {
        id.mOriginalPackName = id.mPackName;
        id.mOriginalPresetName = id.mName;
        id.mIsFactory = false;
    }
    if (id.mPackName == kFactoryBank)
        id.mPackName = kUserBank;
    // This mark is what IsCurrentPresetModified looks for before it saves edits back into the
    // playlist.
    id.mPlaylistPreset = 1;
    id.mPlaylistPresetMappingInitialized = false;
    // A host preset carries presets of its own as parts, which need the same change of owner and
    // the same playlist mark as the whole.
    if (id.mInstrumentId == kHostInstrumentId)
        for (PresetDataId& part : copy.mChildren)
        {
            part.mIsFactory = false;
            if (part.mPackName == kFactoryBank)
                part.mPackName = kUserBank;
            part.mPlaylistPreset = 1;
            part.mPlaylistPresetMappingInitialized = false;
        }
    // The names become parts of the file path, so they are checked after the bank has been changed
    // and before a path is made of them.
    if (ValidateName(id.mName) != kNameValid || ValidateName(id.mPackName) != kNameValid)
    {
        CLog::Log(kInternal, CLog::kError, "Preset ", id.mName, " could not be written: its name is not allowed");
        return -1;
    }
    std::error_code ec;
    fs::path presetFolder;
    do
        presetFolder = fs::path(playlistFolder) / RandomizeNameTemplate(kPresetFolderTemplate);
    while (fs::exists(fs::symlink_status(presetFolder, ec)) && !ec);
    const std::string path = GetPresetFilePath(presetFolder.string(), id);
    if (path.empty())
    {
        CLog::Log(kInternal, CLog::kError, "Preset ", id.mName, " could not be written");
        return -1;
    }
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec || !WritePresetFile(path, copy))
    {
        CLog::Log(kInternal, CLog::kError, "Preset ", path, " could not be written");
        RemoveFolder(presetFolder);
        return -1;
    }
    // The rows of one preset go in together; the file goes when they do not.
    TransactionGuard transaction(mDatabase);
    PresetIndexer indexer(mDatabase);
    // The index entry, the shift and the new row depend on each other. The chain stops at its
    // first failure with the text for the log, and the commit is its last link. Inserting at 1 in
    // A, B moves B to 2 before the new preset takes 1.
    const int64_t key = indexer.AddPresetFromFile(copy.mId, path, 0, false, true);
    const char* failure = nullptr;
    if (key < 0)
        failure = " was written but could not be added to database";
    else if (mDatabase.Execute("UPDATE Preset_Playlists SET idx = idx + 1 WHERE idx >= ? AND playlist_key = ?",
                               {position, playlistKey}) != kSqlOk)
        failure = " was written but could not be added to playlist database (index shifting failed)";
    else if (mDatabase.Execute("INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, ?, ?)",
                               {key, playlistKey, position}) != kSqlOk)
        failure = " was written but could not be added to playlist database";
    else if (transaction.Commit() != kSqlOk)
        failure = " was written but could not be added to playlist database";
    // The whole random folder goes and not just the file, since it was made for this preset alone.
    if (failure != nullptr)
    {
        CLog::Log(kInternal, CLog::kError, "Preset ", path, failure);
        RemoveFolder(presetFolder);
        return -1;
    }
    return 0;
}

// Returns how many presets were added, which may be fewer than asked for: one that cannot be
// written is logged and passed over. A negative playlist means the last one. Limits and the folder
// are checked before the first file is written.
int PlaylistController::AddPresetsToPlaylist(const std::vector<PresetData>& presets, int playlist, int position)
{
    if (playlist < 0)
        playlist = static_cast<int>(mPlaylists.size()) - 1;
    const auto key = PlaylistKey(playlist);
    if (!key)
    {
        CLog::Log(kInternal, CLog::kError, "Could not find playlist with index ", playlist, " in database.");
        return 0;
    }
    const std::string name =
        mDatabase.QueryString("SELECT name FROM Playlists WHERE key_id = ?", {*key}).value_or(std::string());
    int next = 0;
    if (!PlaylistSize(mDatabase, *key, next))
    {
        CLog::Log(kInternal, CLog::kError, "Could not find playlist preset indexes for playlist ", name,
                  " in database.");
        return 0;
    }
    // A place that does not exist means the end, so callers pass -1 to append.
    if (position < 0 || position > next)
        position = next;
    // The limit holds for the whole request: with 3 presets held, 4 given and a maximum of 6, none
    // is added.
    if (static_cast<int>(presets.size()) + next > GetMaxPresetsPerPlaylist())
    {
        CLog::Log(kInternal, CLog::kError, "Presets could not be inserted into playlist ", name,
                  " because it would exceed the maximum number of presets inside a playlist");
        return 0;
    }
    const std::string folder = (fs::path(mPlaylistsFolder) / name).string();
    if (!IsInsidePlaylistsFolder(folder, 1))
    {
        CLog::Log(kInternal, CLog::kError, "Presets could not be inserted into playlist ", name,
                  ": its folder is not in the playlists folder");
        return 0;
    }
    // The rows stay as they were until the reload, which finds the current
    // preset again by its file; a current header row of a later playlist
    // moves down by the rows added.
    const bool currentIsLaterHeader = !mSelecting && !mReloadSuspended && mCurrentRow >= 0 && mCurrentRow < static_cast<int>(mRows.size()) &&
                                      mRows[static_cast<size_t>(mCurrentRow)].isPlaylist &&
                                      GetPlaylistOfRow(mCurrentRow) > playlist;
    int added = 0;
    for (const PresetData& preset : presets)
    {
        if (AddOnePreset(preset, folder, *key, position) < 0)
            continue;
        // Moves on only after a success. The presets keep their given order, and a failed one
        // leaves no gap in the idx values.
        ++position;
        ++added;
    }
    // With the header of playlist 2 current at row 8 and three presets added to playlist 1, that
    // header is at row 11 after the reload. A current preset needs no such sum, as LoadPlaylists
    // finds it by its path.
    const int headerRow = mCurrentRow + added;
    LoadPlaylists();
    if (currentIsLaterHeader && headerRow < static_cast<int>(mRows.size()))
        mCurrentRow = headerRow;
    return added;
}

// Unreadable files are logged and left out, and the rest are added in the given order. The result
// can thus be smaller than the number of paths.
int PlaylistController::AddPresetFilesToPlaylist(const std::vector<std::string>& paths, int playlist, int position)
{
    std::vector<PresetData> presets;
    for (const std::string& path : paths)
    {
        PresetData preset;
        if (ReadPresetFile(path, preset, kReadPresetMode))
            presets.push_back(std::move(preset));
        else
            CLog::Log(kInternal, CLog::kError, "Preset ", path, " could not be read");
    }
    return AddPresetsToPlaylist(presets, playlist, position);
}

// Within a playlist just the idx values change. Between two playlists the preset's folder is
// copied, the rows are changed, and the old folder is removed last. False also comes back when the
// preset already is at the target.
bool PlaylistController::MovePreset(int fromPlaylist, int fromIndex, int toPlaylist, int toIndex)
{
    const auto sourceKey = PlaylistKey(fromPlaylist);
    if (!sourceKey)
        return false;
    const auto destinationKey = toPlaylist == fromPlaylist ? sourceKey : PlaylistKey(toPlaylist);
    if (!destinationKey)
        return false;
    int size = 0;
    if (!PlaylistSize(mDatabase, *destinationKey, size))
        return false;
    const auto entryKey = mDatabase.QueryString("SELECT key_id FROM Preset_Playlists WHERE idx = ? AND playlist_key = ?",
                                                {fromIndex, *sourceKey});
    if (!entryKey || entryKey->empty())
        return false;
    const bool samePlaylist = *sourceKey == *destinationKey;
    // In its own playlist of 5 a preset can go to 4 at most, since it leaves its place; in another
    // playlist of 5 it can go to 5, behind the last one. A negative or larger index means that
    // last place.
    const int last = samePlaylist ? size - 1 : size;
    const int target = toIndex < 0 || toIndex > last ? last : toIndex;

    if (samePlaylist)
    {
        if (target == fromIndex)
            return false;
        TransactionGuard transaction(mDatabase);
        // The presets between the two places close up by one. Moving 1 to 3 turns idx 2 and 3 into
        // 1 and 2, then the moved row gets 3. For a moment two rows share an idx, so the moved one
        // is found by its key_id.
        const int shifted =
            target > fromIndex
                ? mDatabase.Execute("UPDATE Preset_Playlists SET idx = idx - 1 WHERE idx > ? AND idx <= ? AND "
                                    "playlist_key = ?",
                                    {fromIndex, target, *sourceKey})
                : mDatabase.Execute("UPDATE Preset_Playlists SET idx = idx + 1 WHERE idx >= ? AND idx < ? AND "
                                    "playlist_key = ?",
                                    {target, fromIndex, *sourceKey});
        if (shifted != kSqlOk ||
            mDatabase.Execute("UPDATE Preset_Playlists SET idx = ? WHERE key_id = ?", {target, *entryKey}) != kSqlOk)
            return false;
        if (transaction.Commit() != kSqlOk)
            return false;
        LoadPlaylists();
        return true;
    }

    if (size >= GetMaxPresetsPerPlaylist())
        return false;
    // Taken from mPlaylists by idx, since the file path is needed for the copy. An empty path
    // means the list has no such preset, and nothing has been changed yet.
    PlaylistPresetRow moved;
    if (fromPlaylist >= 0 && fromPlaylist < static_cast<int>(mPlaylists.size()))
        for (const PlaylistPresetRow& preset : mPlaylists[static_cast<size_t>(fromPlaylist)].presets)
            if (preset.idx == fromIndex)
                moved = preset;
    if (moved.filePath.empty())
        return false;
    const std::string destinationName =
        mDatabase.QueryString("SELECT name FROM Playlists WHERE key_id = ?", {*destinationKey})
            .value_or(std::string());
    const std::string source = PresetFolderOf(moved.filePath);
    // The source folder is removed at the end, so it must be exactly a preset folder below the
    // playlists. A path that leads elsewhere stops the move here.
    if (!IsInsidePlaylistsFolder(source, 2) || !IsSafePathComponent(destinationName))
    {
        CLog::Log(kInternal, CLog::kError, "Failed to copy preset in playlists: ", source,
                  " is not a preset folder of the playlists");
        return false;
    }
    const fs::path destination =
        FreePresetFolder(fs::path(mPlaylistsFolder) / destinationName / fs::path(source).filename(),
                         [](const fs::path&) { return false; });

    // The copy comes first: the rows change only once it is complete.
    if (!CopyPresetFolder(source, destination))
        return false;
    // Keeps the part below the preset's folder: /lists/Live/ab12/a/b/Lead with the destination
    // /lists/Gig/ab12 becomes /lists/Gig/ab12/a/b/Lead.
    const std::string newPath = destination.string() + moved.filePath.substr(source.size());
    bool written = false;
    {
        TransactionGuard transaction(mDatabase);
        // The gap in the source closes first and the destination opens up at the target; the moved
        // row is touched by neither, as its idx equals fromIndex and it still has the source's
        // key. Then it changes playlist and the path of its preset follows.
        written =
            mDatabase.Execute("UPDATE Preset_Playlists SET idx = idx - 1 WHERE playlist_key = ? AND idx > ?",
                              {*sourceKey, fromIndex}) == kSqlOk &&
            mDatabase.Execute("UPDATE Preset_Playlists SET idx = idx + 1 WHERE playlist_key = ? AND idx >= ?",
                              {*destinationKey, target}) == kSqlOk &&
            mDatabase.Execute("UPDATE Preset_Playlists SET playlist_key = ?, idx = ? WHERE key_id = ?",
                              {*destinationKey, target, *entryKey}) == kSqlOk &&
            mDatabase.Execute("UPDATE Preset_Id SET file_path = ? WHERE file_path = ?", {newPath, moved.filePath}) ==
                kSqlOk;
        if (written && transaction.Commit() != kSqlOk)
            written = false;
    }
    if (!written)
    {
        RemoveFolder(destination);
        return false;
    }
    // Only after the commit: until then the rows name the files in this folder.
    RemoveFolder(source);
    LoadPlaylists();
    return true;
}

bool PlaylistController::MovePlaylist(int from, int to)
{
    const int count = static_cast<int>(mPlaylists.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return false;
    // Fetched before the shift, because afterwards two rows share the idx "from" or its neighbour
    // and the idx no longer names one playlist.
    const auto key = PlaylistKey(from);
    if (!key)
        return false;
    TransactionGuard transaction(mDatabase);
    // Moving 3 to 1 turns idx 1 and 2 into 2 and 3, then the moved playlist gets 1. Folders are
    // named after the playlists and not after their order, so no files change.
    const int shifted =
        from < to ? mDatabase.Execute("UPDATE Playlists SET idx = idx - 1 WHERE idx > ? AND idx <= ? AND "
                                      "instrument_id = ?",
                                      {from, to, mInstrumentId})
                  : mDatabase.Execute("UPDATE Playlists SET idx = idx + 1 WHERE idx >= ? AND idx < ? AND "
                                      "instrument_id = ?",
                                      {to, from, mInstrumentId});
    if (shifted != kSqlOk || mDatabase.Execute("UPDATE Playlists SET idx = ? WHERE key_id = ?", {to, *key}) != kSqlOk)
        return false;
    if (transaction.Commit() != kSqlOk)
        return false;
    LoadPlaylists();
    return true;
}

void PlaylistController::SetPlaylistNotes(int playlist, const std::string& notes)
{
    if (playlist < 0)
        return;
    // The range is checked against the database and not mPlaylists: LoadFromFileIntoDb sets notes
    // while reloads are suspended and the list is still empty.
    const int count = PlaylistCount();
    if (count < 0 || playlist >= count)
        return;
    if (mDatabase.Execute("UPDATE Playlists SET notes = ? WHERE idx = ? AND instrument_id = ?",
                          {notes, playlist, mInstrumentId}) == kSqlOk)
        LoadPlaylists();
}

// Empties the tables of this instrument to make room for the records. Index rows of presets the
// records still name are kept, and LoadFromFileIntoDb finds them again by path instead of reading
// each file. The lists in memory are cleared at once, so after false the caller has to reload
// them.
bool PlaylistController::ClearPlaylists(const std::vector<PlaylistEntry>& records)
{
    mRows.clear();
    mPlaylists.clear();
    mCurrentRow = -1;
    mSelectedRow = -1;
    // The paths the records still name, as written and as the concert
    // loader stores them, so that their rows are reused.
    std::set<std::string> keep;
    for (const PlaylistEntry& record : records)
        for (const PlaylistPresetRow& preset : record.presets)
        {
            keep.insert((fs::path(mPlaylistsFolder) / record.name / preset.filePath).lexically_normal().string());
            if (const std::string path = ConcertPresetPath(mPlaylistsFolder, record.name, preset.filePath);
                !path.empty())
                keep.insert(GetCanonicalPath(path, true));
        }
    std::vector<std::string> discard;
    TransactionGuard transaction(mDatabase);
    // The discarded keys are collected first, because the query goes through Preset_Playlists and
    // would find nothing once those rows are deleted.
    bool ok = mDatabase.Execute("SELECT Preset_Playlists.preset_key, Preset_Id.file_path FROM Preset_Id, "
                                "Preset_Playlists, Playlists WHERE Preset_Playlists.playlist_key = Playlists.key_id "
                                "AND Preset_Id.key_id = Preset_Playlists.preset_key AND instrument_id = ?",
                                {mInstrumentId}, [&](const SqlRow& row) {
                                    if (keep.count(row.String(1)) == 0)
                                        discard.push_back(row.String(0));
                                }) == kSqlOk;
    ok = ok && mDatabase.Execute("DELETE FROM Preset_Playlists WHERE playlist_key IN (SELECT key_id FROM Playlists "
                                 "WHERE instrument_id = ?)",
                                 {mInstrumentId}) == kSqlOk;
    for (const std::string& key : discard)
        ok = ok && mDatabase.Execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {key}) == kSqlOk &&
             mDatabase.Execute("DELETE FROM Preset_Id WHERE key_id = ?", {key}) == kSqlOk;
    ok = ok && mDatabase.Execute("DELETE FROM Playlists WHERE instrument_id = ?", {mInstrumentId}) == kSqlOk;
    if (!ok)
        return false;
    if (transaction.Commit() != kSqlOk)
        return false;
    // No file goes: the callers rebuild the playlists from the same folders
    // right after, and a folder the records leave out may be all a user has
    // of those presets.
    return true;
}

// Removes the rows in one transaction and the folders after its commit, so that a rollback does
// not leave playlists without files. Repeated indices are dropped and negative ones skipped. The
// vector is taken by value because it is sorted here.
bool PlaylistController::DeletePlaylists(std::vector<int> playlists)
{
    // Highest first, since each deletion moves the later playlists up. For 1 and 3, deleting 3
    // leaves 1 where it was; the other way round the playlist wanted as 3 would by then be 2.
    std::sort(playlists.begin(), playlists.end(), std::greater<int>());
    playlists.erase(std::unique(playlists.begin(), playlists.end()), playlists.end());
    const int currentPlaylist = GetPlaylistOfRow(mCurrentRow);
    std::vector<fs::path> folders;
    bool currentGone = false;
    {
        TransactionGuard transaction(mDatabase);
        bool ok = true;
        for (int p : playlists)
        {
            if (p < 0)
                continue;
            if (p < static_cast<int>(mPlaylists.size()))
            {
                // The folder comes from the name in mPlaylists, which is not reloaded inside the
                // loop, so p still names the same playlist there.
                const fs::path folder = fs::path(mPlaylistsFolder) / mPlaylists[static_cast<size_t>(p)].name;
                if (IsInsidePlaylistsFolder(folder.string(), 1))
                    folders.push_back(folder);
            }
            currentGone = currentGone || p == currentPlaylist;
            const auto key = PlaylistKey(p);
            if (!key)
                continue;
            // Read before the membership rows go, because those rows are what ties the presets to
            // this playlist.
            const std::vector<std::string> presetKeys =
                mDatabase.QueryStringList("SELECT preset_key FROM Preset_Playlists WHERE playlist_key = ?", {*key});
            ok = ok && mDatabase.Execute("DELETE FROM Preset_Playlists WHERE playlist_key = ?", {*key}) == kSqlOk;
            for (const std::string& presetKey : presetKeys)
                ok = ok &&
                     mDatabase.Execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {presetKey}) ==
                         kSqlOk &&
                     mDatabase.Execute("DELETE FROM Preset_Id WHERE key_id = ?", {presetKey}) == kSqlOk;
            ok = ok && mDatabase.Execute("DELETE FROM Playlists WHERE key_id = ?", {*key}) == kSqlOk &&
                 mDatabase.Execute("UPDATE Playlists SET idx = idx - 1 WHERE idx >= ? AND instrument_id = ?",
                                   {p, mInstrumentId}) == kSqlOk;
        }
        if (!ok)
            return false;
        if (transaction.Commit() != kSqlOk)
            return false;
    }
    for (const fs::path& folder : folders)
        RemoveFolder(folder);
    // Reset before the reload. LoadPlaylists would not find the preset and would leave the old
    // number standing on some other row.
    if (currentGone)
        mCurrentRow = -1;
    LoadPlaylists();
    return true;
}

bool PlaylistController::DeleteAllPlaylists()
{
    std::vector<int> all;
    for (int p = 0; p < static_cast<int>(mPlaylists.size()); ++p)
        all.push_back(p);
    DeletePlaylists(all);
    return true;
}

// Takes each preset out in a transaction of its own, so a failure for one path does not undo the
// others. The lists are reloaded once at the end and only when something was removed.
void PlaylistController::RemovePresetsFromPlaylists(const std::vector<std::string>& paths)
{
    bool changed = false;
    // A path that cannot be resolved is logged and skipped: the others asked
    // for still go.
    for (const std::string& path : paths)
    {
        const auto fail = [&path](const char* what) {
            CLog::Log(kInternal, CLog::kError, "Failed remove preset ", path, " from playlists : ", what);
        };
        const auto key = mDatabase.QueryString("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path});
        if (!key || key->empty())
        {
            fail("preset key id not found in database.");
            continue;
        }
        const auto playlistKey = mDatabase.QueryString(
            "SELECT Playlists.key_id FROM Playlists, Preset_Playlists WHERE Preset_Playlists.playlist_key = "
            "Playlists.key_id AND Playlists.instrument_id = ? AND Preset_Playlists.preset_key = ?",
            {mInstrumentId, *key});
        if (!playlistKey || playlistKey->empty())
        {
            fail("playlist key id not found in database.");
            continue;
        }
        const auto position = mDatabase.QueryString(
            "SELECT idx FROM Preset_Playlists WHERE playlist_key = ? AND preset_key = ?", {*playlistKey, *key});
        int index = 0;
        if (!ToInt(position, index))
        {
            fail("inner index not found in database.");
            continue;
        }
        TransactionGuard transaction(mDatabase);
        // The place was read above, before its row is deleted here; the presets behind it then
        // move up by one. Removing idx 1 of 0, 1, 2 turns 2 into 1.
        const bool ok =
            mDatabase.Execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {*key}) == kSqlOk &&
            mDatabase.Execute("DELETE FROM Preset_Playlists WHERE preset_key = ? AND playlist_key = ?",
                              {*key, *playlistKey}) == kSqlOk &&
            mDatabase.Execute("DELETE FROM Preset_Id WHERE key_id = ?", {*key}) == kSqlOk &&
            mDatabase.Execute("UPDATE Preset_Playlists SET idx = idx - 1 WHERE idx > ? AND playlist_key = ?",
                              {index, *playlistKey}) == kSqlOk;
        if (!ok || transaction.Commit() != kSqlOk)
        {
            fail("the database could not be changed.");
            continue;
        }
        changed = true;
        // Only a preset's own folder inside a playlist's folder is ever removed.
        const std::string folder = PresetFolderOf(path);
        if (IsInsidePlaylistsFolder(folder, 2))
            RemoveFolder(folder);
        else
            CLog::Log(kInternal, CLog::kWarning, "Kept ", folder, ": it is not a preset folder of the playlists");
        // mRows is not reloaded inside the loop, so the current row still shows the preset that
        // has just been removed and can be compared with its path.
        if (GetCurrentPreset().filePath == path)
            mCurrentRow = -1;
    }
    if (changed)
        LoadPlaylists();
}

// ---- files

bool PlaylistController::SaveToFile()
{
    // An empty list before the concert file was read or written says nothing about the user's
    // playlists, and writing it would wipe the file. Once mLoadedFromFile is set, an empty list is
    // taken as the user's wish and is written.
    if (!mLoadedFromFile && mPlaylists.empty())
    {
        CLog::Log(kGui, CLog::kInfo, " [ SaveToFile ] ",
                  " Cannot save playlist to file because playlist have not been initialized from file.");
        return false;
    }
    if (mPlaylistXmlFilePath.empty())
    {
        CLog::Log(kGui, CLog::kError, " [ SaveToFile ] ",
                  " Cannot save playlist to file because mPlaylistXmlFilePath is empty");
        return false;
    }
    const std::string path = mPlaylistXmlFilePath;
    try
    {
        if (!WriteConcertFile(path, mPlaylists))
            return false;
    }
    catch (const std::exception& e)
    {
        CLog::Log(kGui, CLog::kError, " [ SaveToFile ] ", "[XML] Error on write playlist file ", path, " : ", e.what());
        return false;
    }
    catch (...)
    {
        CLog::Log(kGui, CLog::kError, " [ SaveToFile ] ", "[XML] Error on write playlist file ", path);
        return false;
    }
    // Once written, a list emptied later is still written.
    mLoadedFromFile = true;
    return true;
}

// Reads the concert file into records without touching the database or the lists. Paths stay
// relative, as written. When an element is incomplete the file is backed up and false returned;
// the records read up to there are still in the vector, so callers must go by the result.
bool PlaylistController::ParseFromFile(std::vector<PlaylistEntry>& records, const std::string& path)
{
    records.clear();
    std::error_code ec;
    if (!fs::exists(path, ec) || ec)
    {
        CLog::Log(kGui, CLog::kInfo, " [ ParseFromFile ] ", " File not found : ", path);
        return false;
    }
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string buffer;
        xml_tools::Node* root = nullptr;
        if (xml_tools::LoadXmlFile(path, document, buffer))
            root = document->first_node("rootnode");
        if (root == nullptr)
        {
            CLog::Log(kGui, CLog::kError, " [ ParseFromFile ] ", " Error on opening playlist XML file : ", path);
            return false;
        }
        int playlistIndex = 0;
        for (const xml_tools::Node* node : XmlChildIterator(root, "playlist"))
        {
            PlaylistEntry entry;
            // The idx follows the order in the file, and so does that of the presets below; no
            // number is read from the file.
            entry.idx = playlistIndex++;
            entry.name = RequiredAttribute(node, "name");
            if (const char* notes = OptionalAttribute(node, "notes"))
                entry.notes = notes;
            int presetIndex = 0;
            for (const xml_tools::Node* presetNode : XmlChildIterator(node, "preset"))
            {
                PlaylistPresetRow preset;
                preset.idx = presetIndex++;
                preset.filePath = RequiredAttribute(presetNode, "path");
                const char* name = OptionalAttribute(presetNode, "name");
                // A preset without a name takes the last part of its path: "ab12/a/b/Lead" gives
                // "Lead".
                preset.name = name != nullptr ? std::string(name) : FileName(preset.filePath);
                preset.samples = presetNode->first_attribute("samples") != nullptr;
                entry.presets.push_back(std::move(preset));
            }
            records.push_back(std::move(entry));
        }
        return true;
    }
    catch (const std::exception& e)
    {
        BackupFile(path);
        const std::string text = ErrorText(e);
        if (text.empty())
            CLog::Log(kGui, CLog::kError, " [ ParseFromFile ] ", "[XML] Error on parse playlist file ", path);
        else
            CLog::Log(kGui, CLog::kError, " [ ParseFromFile ] ", "[XML] Error on parse playlist file ", path, " : ",
                      text);
        return false;
    }
}

// Rebuilds the playlists from the concert file. The order is parse, clear, fill, reload: a file
// that cannot be parsed must be noticed before the tables are emptied. Where mProjects is set, its
// changed flag is put back, as the reloads may set it.
void PlaylistController::InitFromFile()
{
    mLoadedFromFile = true;
    // Reading the playlists back is no edit of the project.
    const bool wasChanged = mProjects != nullptr && mProjects->IsProjectChanged();
    const auto keepChangeFlag = [this, wasChanged] {
        // Only ever clears the flag, and only when the project was unchanged at the start, so
        // edits that were already pending stay marked.
        if (mProjects != nullptr && !wasChanged)
            mProjects->SetProjectChanged(false);
    };
    std::error_code ec;
    if (!fs::exists(mPlaylistXmlFilePath, ec))
    {
        CLog::Log("preset", CLog::kError, "[Playlist] Playlist XML File ", mPlaylistXmlFilePath,
                  " could not be found ! Presets might have been lost.");
        // The current project still holds them.
        if (mProjects != nullptr)
            if (const std::string current = mProjects->ReadCurrentProjectName(); !current.empty())
                if (mProjects->LoadProject(current, true, true, false))
                    return;
        LoadPlaylists();
        keepChangeFlag();
        return;
    }
    std::vector<PlaylistEntry> records;
    if (!ParseFromFile(records, mPlaylistXmlFilePath))
    {
        CLog::Log("init", CLog::kError, "Failed to parse playlist file.");
        // Leaves without a reload, because LoadPlaylists would write the concert file anew and
        // replace the text that could not be read.
        return;
    }
    if (!ClearPlaylists(records))
    {
        CLog::Log("init", CLog::kError, "The playlists could not be emptied before loading the playlist file.");
        // Nothing was removed: the lists show the database again.
        LoadPlaylists();
        keepChangeFlag();
        return;
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const PlaylistEntry& a, const PlaylistEntry& b) { return a.idx < b.idx; });
    {
        // CreatePlaylist and SetPlaylistNotes each end in LoadPlaylists, which would write the
        // unfinished list over the concert file. Suspended, the file keeps its contents until all
        // records are in, and LoadFromFileIntoDb can still back up the original when something
        // fails.
        FlagScope suspended(mReloadSuspended);
        LoadFromFileIntoDb(records);
    }
    LoadPlaylists();
    if (mSinglePlaylist)
        FoldIntoFirstPlaylist();
    // Folding is part of the reading, no edit of the project either.
    keepChangeFlag();
}

// Moves the presets of the later playlists behind those of the first, up to the preset limit. With
// 3 in the first, a limit of 5 and 4 in the second, two move to idx 3 and 4, the other two become
// 0 and 1 of the second, and the folding stops there.
void PlaylistController::FoldIntoFirstPlaylist()
{
    if (mPlaylists.size() < 2)
        return;
    const auto fail = [this](const std::string& name) {
        CLog::Log("preset", CLog::kError, "[Playlist] The playlist ", name, " could not be folded into the first one.");
    };
    const auto firstKey = PlaylistKey(0);
    const std::string firstName = mPlaylists[0].name;
    int size = 0;
    if (!firstKey || !IsSafePathComponent(firstName) || !PlaylistSize(mDatabase, *firstKey, size))
    {
        fail(mPlaylists[1].name);
        return;
    }
    // The others' presets in order, while the first has room; a playlist
    // whose presets all went is removed after, one that keeps some stops
    // the folding there.
    struct Move
    {
        std::string entryKey;
        std::string oldPath;
        std::string newPath;
        fs::path source;
        fs::path destination;
    };
    std::vector<Move> moves;
    std::vector<int> emptied;
    std::string partKey;
    int partTaken = 0;
    for (size_t p = 1; p < mPlaylists.size(); ++p)
    {
        const PlaylistEntry& playlist = mPlaylists[p];
        const auto key = PlaylistKey(static_cast<int>(p));
        if (!key)
        {
            fail(playlist.name);
            break;
        }
        int taken = 0;
        for (const PlaylistPresetRow& preset : playlist.presets)
        {
            // The planned moves count as well, since the rows have not changed yet and size still
            // is the number from before.
            if (size + static_cast<int>(moves.size()) >= GetMaxPresetsPerPlaylist())
                break;
            const auto entryKey = mDatabase.QueryString(
                "SELECT key_id FROM Preset_Playlists WHERE idx = ? AND playlist_key = ?", {preset.idx, *key});
            const std::string source = PresetFolderOf(preset.filePath);
            if (!entryKey || entryKey->empty() || !IsInsidePlaylistsFolder(source, 2))
                break;
            const fs::path destination =
                FreePresetFolder(fs::path(mPlaylistsFolder) / firstName / fs::path(source).filename(),
                                 [&](const fs::path& path) {
                                     // Two playlists may hold preset folders of the same name. The
                                     // first copy is not on disk while the second is planned, so
                                     // the destinations planned so far are checked too.
                                     return std::any_of(moves.begin(), moves.end(),
                                                        [&](const Move& m) { return m.destination == path; });
                                 });
            moves.push_back({*entryKey, preset.filePath, destination.string() + preset.filePath.substr(source.size()),
                             source, destination});
            ++taken;
        }
        if (taken < static_cast<int>(playlist.presets.size()))
        {
            if (taken > 0)
            {
                // At most one playlist is moved in part, as the loop ends with it. Its key and the
                // number taken are kept to renumber what remains.
                partKey = *key;
                partTaken = taken;
            }
            fail(playlist.name);
            break;
        }
        // Playlists without presets come here too, with nothing to move; this is why the test
        // below looks at both lists.
        emptied.push_back(static_cast<int>(p));
    }
    if (moves.empty() && emptied.empty())
        return;

    // The copies come first; the rows change in one transaction once all are complete.
    const auto removeCopies = [&] {
        for (const Move& move : moves)
            RemoveFolder(move.destination);
    };
    for (const Move& move : moves)
        if (!CopyPresetFolder(move.source, move.destination))
        {
            removeCopies();
            fail(mPlaylists[1].name);
            return;
        }
    bool written = true;
    {
        TransactionGuard transaction(mDatabase);
        // The moved presets are numbered on from the first playlist's size, in the order they were
        // planned.
        int idx = size;
        for (const Move& move : moves)
            written = written &&
                      mDatabase.Execute("UPDATE Preset_Playlists SET playlist_key = ?, idx = ? WHERE key_id = ?",
                                        {*firstKey, idx++, move.entryKey}) == kSqlOk &&
                      mDatabase.Execute("UPDATE Preset_Id SET file_path = ? WHERE file_path = ?",
                                        {move.newPath, move.oldPath}) == kSqlOk;
        // What remains starts at 0 again: after two presets have gone, idx 2 and 3 become 0 and 1.
        if (!partKey.empty())
            written = written && mDatabase.Execute("UPDATE Preset_Playlists SET idx = idx - ? WHERE playlist_key = ?",
                                                   {partTaken, partKey}) == kSqlOk;
        if (written && transaction.Commit() != kSqlOk)
            written = false;
    }
    if (!written)
    {
        removeCopies();
        fail(mPlaylists[1].name);
        return;
    }
    // The sources go after the commit, when no row names their files any more. Up to then a
    // failure removes the copies and leaves the playlists as they were.
    for (const Move& move : moves)
        RemoveFolder(move.source);
    // The emptied playlists have lost their preset rows by now, so this deletes just the playlists
    // and their folders. DeletePlaylists reloads by itself when it succeeds; otherwise the reload
    // is done here, so the moved presets show in either case.
    if (emptied.empty() || !DeletePlaylists(emptied))
        LoadPlaylists();
}

// Makes one project of each playlist. mProjects must be set, as the caller has checked.
void PlaylistController::ConvertConcertToProjects()
{
    InitFromFile();
    mProjects->Init();
    // A copy, because loading a project and deleting playlists both change mPlaylists while the
    // names and the count are still needed.
    const std::vector<PlaylistEntry> playlists = mPlaylists;
    // Each project is first saved with all playlists, then keeps its own.
    for (const PlaylistEntry& playlist : playlists)
        if (!mProjects->SaveProjectAs(playlist.name))
            CLog::Log("preset", CLog::kError, "[Playlist] No project could be made of the playlist ", playlist.name);
    const int count = static_cast<int>(playlists.size());
    for (int kept = 0; kept < count; ++kept)
    {
        if (!mProjects->LoadProject(playlists[static_cast<size_t>(kept)].name, true, true, false))
            continue;
        // The project was saved with the complete list, so the indices are the same after loading
        // it. With three playlists and kept = 1, playlists 0 and 2 are deleted. The project is
        // saved again only when that succeeded, otherwise it keeps all of them.
        std::vector<int> others;
        for (int index = 0; index < count; ++index)
            if (index != kept)
                others.push_back(index);
        if (others.empty() || DeletePlaylists(others))
            mProjects->SaveProject();
    }
}

namespace
{

// Reads a user preset as a read that checks the file system would (the
// names on disk win) without writing them back into the user's own file:
// the playlist takes a copy, the preset itself stays as it is.
bool ReadPresetLeavingFile(const std::string& path, PresetData& preset)
{
    if (!ReadPresetFile(path, preset, 0))
        return false;
    const fs::path file(path);
    // The names come from where the file lies: for .../Bass/Lead the preset is Lead of the pack
    // Bass. The conversion runs after that, on the names that were just set.
    preset.mId.mName = file.filename().string();
    preset.mId.mPackName = file.parent_path().filename().string();
    ConvertPresetNames(preset);
    return true;
}

} // namespace

// Runs at start-up in two one-time steps and then the normal reading. First an old playlist file
// is turned into a project of its own, then a concert with several playlists is split into
// projects. A preference marks each step as done; it is set even when there was nothing to
// convert, so the step is not tried again.
void PlaylistController::ImportPlaylistLegacy(const std::string& userFolder, const std::string& presetsFolder)
{
    int32_t done = 0;
    if (mPresetManager != nullptr && !mPresetManager->GetPreferenceInt(kLegacyPlaylistPreference, done))
    {
        std::error_code ec;
        fs::path file = fs::path(userFolder) / kLegacyPlaylistFileName;
        if (!fs::exists(file, ec))
            file = fs::path(userFolder) / "User" / kLegacyPlaylistFileName;
        struct LegacyPlaylist
        {
            int idx = 0;
            std::string name;
            std::vector<std::string> paths;
        };
        std::vector<LegacyPlaylist> playlists;
        bool read = false;
        if (fs::exists(file, ec))
        {
            try
            {
                auto document = std::make_unique<xml_tools::Document>();
                std::string buffer;
                xml_tools::Node* root = nullptr;
                if (xml_tools::LoadXmlFile(file.string(), document, buffer))
                    root = document->first_node("rootnode");
                if (root == nullptr)
                    throw std::runtime_error("Error on opening playlist XML file : " + file.string());
                for (const xml_tools::Node* node : XmlChildIterator(root, "playlist"))
                {
                    LegacyPlaylist playlist;
                    // Read without the locale and clamped: a huge idx places it last.
                    playlist.idx = static_cast<int>(std::clamp<int64_t>(
                        ReadLeadingInteger(RequiredAttribute(node, "idx")), std::numeric_limits<int>::min(),
                        std::numeric_limits<int>::max()));
                    playlist.name = RequiredAttribute(node, "name");
                    for (const xml_tools::Node* item : XmlChildIterator(node, "item"))
                    {
                        // The value is not needed, as the items are taken in file order, but an
                        // item without it makes the file invalid and throws.
                        RequiredAttribute(item, "idx");
                        // Items stay inside the presets folder.
                        const auto path = ResolveUnder(presetsFolder, fs::path(RequiredAttribute(item, "path")).relative_path());
                        if (path)
                            playlist.paths.push_back(path->string());
                        else
                            CLog::Log(kGui, CLog::kError, "[XML] Skipped the item ", item->first_attribute("path")->value(),
                                      " of ", file.string(), ": it is not in the presets folder");
                    }
                    playlists.push_back(std::move(playlist));
                }
                // Set only after the last element, so a file that breaks off half-way imports
                // nothing and is not deleted.
                read = true;
            }
            catch (const std::exception& e)
            {
                CLog::Log(kGui, CLog::kError, "[XML] Error on parse playlist file ", file.string(), " : ", e.what());
            }
        }
        // An empty record list keeps no index rows, so the tables start out empty for the imported
        // playlists.
        if (read && ClearPlaylists({}))
        {
            // The imported playlists make a project of their own.
            if (mProjects != nullptr)
                mProjects->CreateNewProject(kLegacyPlaylistProject, false, true);
            int imported = 0;
            for (const LegacyPlaylist& playlist : playlists)
            {
                // Where CreatePlaylist puts it: at its idx, or last.
                const int count = static_cast<int>(mPlaylists.size());
                const int position = playlist.idx >= 0 && playlist.idx < count ? playlist.idx : count;
                if (CreatePlaylist(playlist.name, playlist.idx, true))
                {
                    std::vector<PresetData> presets;
                    for (const std::string& path : playlist.paths)
                    {
                        PresetData preset;
                        if (ReadPresetLeavingFile(path, preset))
                            presets.push_back(std::move(preset));
                        else
                            CLog::Log(kInternal, CLog::kError, "Preset ", path, " could not be read");
                    }
                    AddPresetsToPlaylist(presets, position, -1);
                    ++imported;
                }
            }
            LoadPlaylists();
            if (mProjects != nullptr && imported > 0)
                mProjects->SaveProject();
            // The old file goes only after its playlists are imported.
            fs::remove(file, ec);
        }
        mPresetManager->SetPreferenceValue(kLegacyPlaylistPreference, false, 1.f);
    }
    // The previous generation's concert held several playlists; a project
    // now carries one. Without projects there is nothing to convert into.
    if (mProjects == nullptr)
    {
        InitFromFile();
        return;
    }
    int32_t converted = 0;
    if (mPresetManager != nullptr && !mPresetManager->GetPreferenceInt(kLegacyConcertPreference, converted))
    {
        // The split is made only where no project exists yet, so that projects made earlier are
        // not mixed with ones made from the concert.
        const bool convert = mProjects->GetCurrentProjectName().empty() && mProjects->GetProjectNames().empty();
        if (convert)
        {
            ConvertConcertToProjects();
            mSinglePlaylist = true;
        }
        mPresetManager->SetPreferenceValue(kLegacyConcertPreference, false, 1.f);
        if (convert)
            return;
    }
    // Set before InitFromFile, which looks at it to decide whether further playlists are folded
    // into the first. The conversion above needs them separate and therefore sets it only
    // afterwards.
    mSinglePlaylist = true;
    InitFromFile();
    mProjects->Init();
}

// Enters the parsed records into the emptied tables. A playlist or preset that fails is logged and
// passed over, and the rest still go in. Reloads must be suspended by the caller, and the records
// must already be in their order.
void PlaylistController::LoadFromFileIntoDb(std::vector<PlaylistEntry>& records)
{
    bool error = false;
    int position = 0;
    PresetIndexer indexer(mDatabase);
    for (const PlaylistEntry& record : records)
    {
        if (!CreatePlaylist(record.name, position, false))
        {
            CLog::Log("preset", CLog::kError, "[Playlist] Playlist ", record.name, " could not be created.");
            error = true;
            continue;
        }
        const auto key = PlaylistKey(position);
        if (!key)
        {
            CLog::Log("preset", CLog::kError, "[Playlist] Playlist ", record.name, " not found on database.");
            error = true;
            continue;
        }
        SetPlaylistNotes(position, record.notes);
        // Advances only for a playlist that was created, so the next one takes the free idx and
        // the order has no gap.
        ++position;
        int presetIndex = 0;
        for (const PlaylistPresetRow& preset : record.presets)
        {
            const std::string path = ConcertPresetPath(mPlaylistsFolder, record.name, preset.filePath);
            // The path in canonical form is the one looked up in Preset_Id, and ClearPlaylists
            // keeps rows by the same form. A preset found there is not read from disk again.
            const std::string stored = path.empty() ? std::string() : GetCanonicalPath(path, true);
            std::optional<std::string> presetKey;
            if (!stored.empty())
                presetKey = mDatabase.QueryString("SELECT key_id FROM Preset_Id WHERE file_path = ?", {stored});
            // One transaction per preset: the index entry and its place in the playlist go in
            // together, and leaving the round early commits neither.
            TransactionGuard transaction(mDatabase);
            if (!presetKey || presetKey->empty())
            {
                PresetData data;
                if (path.empty() || !ReadPresetFile(path, data, kReadPresetMode))
                {
                    CLog::Log(kInternal, CLog::kError, "Preset file ", path.empty() ? preset.filePath : path,
                              " not found or couldn't be read.");
                    error = true;
                    continue;
                }
                const int64_t added = indexer.AddPresetFromFile(data.mId, path, 0, false, true);
                if (added < 0)
                {
                    CLog::Log(kInternal, CLog::kError, "Adding Preset file ", path, " to db failed.");
                    error = true;
                    continue;
                }
                presetKey = std::to_string(added);
            }
            if (mDatabase.Execute("INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, ?, ?)",
                                  {*presetKey, *key, presetIndex}) != kSqlOk ||
                transaction.Commit() != kSqlOk)
            {
                error = true;
                continue;
            }
            // Counts just the presets that went in. When the second of three is unreadable, the
            // others get idx 0 and 1.
            ++presetIndex;
        }
    }
    // The concert file still has its original text here. The reload that follows in InitFromFile
    // writes it without the failed entries, so this copy is what keeps them.
    if (error)
        BackupFile(mPlaylistXmlFilePath);
}

namespace
{

// Walks the concert file of a folder: each preset element with its file.
// The callback returns true when it changed the element.
void ForEachConcertPreset(const std::string& folder, const char* operation,
                          const std::function<bool(xml_tools::Document&, xml_tools::Node&, const std::string&)>& visit)
{
    const std::string concert = (fs::path(folder) / kConcertFileName).string();
    const std::string tag = std::string("[PlaylistController::") + operation + "]";
    std::error_code ec;
    if (!fs::exists(concert, ec))
    {
        CLog::Log(kGui, CLog::kError, tag, " File not found : ", concert);
        return;
    }
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string buffer;
        xml_tools::Node* root = nullptr;
        if (xml_tools::LoadXmlFile(concert, document, buffer))
            root = document->first_node("rootnode");
        if (root == nullptr)
        {
            CLog::Log(kGui, CLog::kError, tag, " Error on opening playlist XML file : ", concert);
            return;
        }
        // The file is written once after the walk and only when some visit changed an element. An
        // exception in between skips the write, so changes made to the document up to then do not
        // reach the concert file.
        bool changed = false;
        for (const xml_tools::Node* playlist : XmlChildIterator(root, "playlist"))
        {
            const std::string name = RequiredAttribute(playlist, "name");
            for (xml_tools::Node* preset : XmlChildIterator(playlist, "preset"))
            {
                const std::string path = ConcertPresetPath(folder, name, RequiredAttribute(preset, "path"));
                if (path.empty())
                {
                    CLog::Log(kInternal, CLog::kError, "Preset ", preset->first_attribute("path")->value(),
                              " of playlist ", name, " lies outside its playlist and is skipped");
                    continue;
                }
                // The call stands on the left so that it runs for every preset; the other way
                // round, || would skip the remaining visits after the first change.
                changed = visit(*document, *preset, path) || changed;
            }
        }
        std::string error;
        if (changed && !xml_tools::SaveXmlFileReplacing(concert, document.get(), error))
            CLog::Log(kGui, CLog::kError, " [ ", operation, " ] ", " Failed to save playlist on file ", concert, ": ",
                      error);
    }
    catch (const std::exception& e)
    {
        const std::string text = e.what();
        if (text.empty())
            CLog::Log(kGui, CLog::kError, tag, " Error on parse playlist file '", concert, "'");
        else
            CLog::Log(kGui, CLog::kError, tag, " Error on parse playlist file '", concert, "' : ", text);
    }
}

// Where an imported sample may go: below the root's owned folder, with a
// listed extension, never over a different file.
std::optional<fs::path> PlaceImportedFile(const FileToImport& file, const ImportFileRules& rules)
{
    // Without a root there is nowhere to put samples, and each one is refused.
    if (rules.mRoot.empty())
        return std::nullopt;
    const auto owned = ResolveUnder(rules.mRoot, rules.mOwnedFolder);
    const auto target = ResolveUnder(rules.mRoot, file.mFilePath);
    // The target must lie below the owned folder and not be that folder itself. Both are resolved
    // against the same root first, so a path that climbs out of the owned folder is refused
    // although it may still be below the root.
    if (!owned || !target || *target == *owned || !ResolveUnder(*owned, target->lexically_relative(*owned)))
        return std::nullopt;
    std::string extension = target->extension().string();
    // Lowers ASCII letters without the locale, so ".WAV" matches ".wav". The extensions in the
    // rules are compared as they stand and have to be lower case. An empty list lets any extension
    // pass.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (!rules.mExtensions.empty() &&
        std::find(rules.mExtensions.begin(), rules.mExtensions.end(), extension) == rules.mExtensions.end())
        return std::nullopt;
    return target;
}

} // namespace

// Gathers the samples of each preset into one list file beside it and marks its element in the
// concert file. The presets in the folder are rewritten, which is why ExportPlaylists calls it on
// a staging copy. A missing or unreadable sample is only logged; too many samples end up in
// problems.
void PlaylistController::PrepareForExport(const std::string& folder, std::vector<std::string>* problems)
{
    ForEachConcertPreset(folder, "PrepareForExport",
                         [this, problems](xml_tools::Document& document, xml_tools::Node& element,
                                          const std::string& path) {
                             PresetData preset;
                             if (!ReadPresetFile(path, preset, kReadPresetMode))
                             {
                                 CLog::Log(kInternal, CLog::kError, "Preset ", path, " could not be read");
                                 return false;
                             }
                             std::vector<FileToExport> files;
                             if (mPresetManager != nullptr)
                                 mPresetManager->ExportPresetSamples(preset, files, 0);
                             // A list its own import would refuse is not written.
                             if (files.size() > kMaxFileListEntries)
                             {
                                 const std::string text = "The samples of preset " + preset.mId.mName +
                                                          " cannot be exported: it uses " +
                                                          std::to_string(files.size()) + " files, more than the " +
                                                          std::to_string(kMaxFileListEntries) + " an archive may hold";
                                 CLog::Log("preset", CLog::kError, " [ PrepareForExport ] ", text);
                                 if (problems != nullptr)
                                     problems->push_back(text);
                                 return false;
                             }
                             std::vector<FileToImport> records;
                             for (const FileToExport& file : files)
                             {
                                 std::error_code ec;
                                 if (!fs::exists(file.mSourcePath, ec))
                                 {
                                     CLog::Log("preset", CLog::kError, " [ PrepareForExport ] ",
                                               "Couldn't find file to export: ", file.mSourcePath);
                                     continue;
                                 }
                                 std::string bytes;
                                 if (!ReadBytes(file.mSourcePath, bytes))
                                 {
                                     CLog::Log("preset", CLog::kError, " [ PrepareForExport ] ",
                                               "Failed to read file for export: ", file.mSourcePath);
                                     continue;
                                 }
                                 records.push_back({file.mBundlePath, std::move(bytes)});
                             }
                             // Without samples nothing is written and the element stays unmarked,
                             // which tells the import that there is no list to look for.
                             if (records.empty())
                                 return false;
                             if (!WritePresetFile(path, preset))
                             {
                                 CLog::Log(kInternal, CLog::kError, "Preset ", path, " could not be written");
                                 return false;
                             }
                             // The preset was written first and the mark is set last, after the
                             // list is complete, so a marked element has its list beside it.
                             if (!WriteFileAtomically(path + kSampleExportSuffix, WriteFileListToString(records)))
                             {
                                 CLog::Log(kInternal, CLog::kError, "Preset ", path, " samples could not be written");
                                 return false;
                             }
                             // The folder may have been prepared before; a second attribute of the
                             // same name is not added.
                             if (element.first_attribute("samples") == nullptr)
                                 xml_tools::AppendAttribute(document, &element, "samples", "1");
                             return true;
                         });
}

void PlaylistController::PrepareForImport(const std::string& folder)
{
    PrepareImportedFolder(folder);
}

std::vector<std::string> PlaylistController::PrepareImportedFolder(const std::string& folder)
{
    std::vector<std::string> problems;
    ForEachConcertPreset(folder, "PrepareForImport",
                         [this, &problems](xml_tools::Document&, xml_tools::Node& element, const std::string& path) {
                             xml_tools::Attribute* mark = element.first_attribute("samples");
                             // Elements without the mark have no sample list and need no work.
                             if (mark == nullptr)
                                 return false;
                             if (!PrepareImportedPreset(path, problems))
                                 return false;
                             // Taken off only after success. A preset that failed keeps its mark
                             // in the concert file, and its list has not been removed either.
                             element.remove_attribute(mark);
                             return true;
                         });
    return problems;
}

// Runs all stages of an import in one go on the calling thread. Callers that cannot wait use the
// same stages singly: spilling can be cancelled, and the copying comes in pieces.
bool PlaylistController::PrepareImportedPreset(const std::string& path, std::vector<std::string>& problems)
{
    ImportedSamples samples = SpillImportedSamples(path);
    PlaceImportedSamples(samples);
    while (CopyImportedSample(samples))
    {
    }
    const bool written = EndImportedSamples(samples);
    problems.insert(problems.end(), samples.problems.begin(), samples.problems.end());
    return written;
}

namespace
{

// Logged as before, and kept for the caller to show.
void ReportSamples(PlaylistController::ImportedSamples& samples, const std::string& text)
{
    CLog::Log("preset", CLog::kError, " [ PrepareForImport ] ", text);
    samples.problems.push_back(text);
}

} // namespace

// First stage: reads the preset and spreads its sample list over files of their own. An unreadable
// preset leaves readable at false, which turns the later stages into no-ops. A bad or cancelled
// list only loses the samples: the preset itself is still finished by EndImportedSamples.
PlaylistController::ImportedSamples PlaylistController::SpillImportedSamples(const std::string& path,
                                                                             const std::atomic<bool>* cancel)
{
    ImportedSamples samples;
    samples.path = path;
    if (!ReadPresetFile(path, samples.preset, kReadPresetMode))
    {
        CLog::Log(kInternal, CLog::kError, "Preset ", path, " could not be read");
        samples.problems.push_back("Preset " + path + " could not be read");
        return samples;
    }
    samples.readable = true;
    const std::string archive = path + kSampleExportSuffix;
    // The list is read through one buffer and each file's bytes
    // go to a file of their own beside it: no sample is held whole.
    const fs::path spill = archive + ".files";
    std::error_code ec;
    const auto size = fs::file_size(archive, ec);
    std::ifstream in;
    if (!ec && size <= kMaxFileListSize)
        in.open(archive, std::ios::binary);
    if (!in.is_open() || !in)
    {
        ReportSamples(samples, "Unreadable samples of " + path + ": the list is missing, unreadable or too large");
        return samples;
    }
    try
    {
        SpillFileList(in, size, spill, samples.records, cancel);
    }
    catch (const std::exception& e)
    {
        ReportSamples(samples, "Unreadable samples of " + path + ": " + e.what());
        // Some records may already stand for files that were only partly written, so none of them
        // is used.
        samples.records.clear();
    }
    return samples;
}

// Second stage, done by the preset manager, which is also given the rules that CopyImportedSample
// checks each target against. The placed flag lets it run once, whichever of the two overloads is
// called.
void PlaylistController::PlaceImportedSamples(ImportedSamples& samples)
{
    if (samples.placed)
        return;
    samples.placed = true;
    if (samples.readable && !samples.records.empty() && mPresetManager != nullptr)
        mPresetManager->ImportPresetSamples(samples.preset, samples.records, 0, samples.rules);
}

// Returns the placing as a function to be called later through the other overload. Nothing in
// samples changes here. An empty plan means there is nothing left to place.
SampleImportPlan PlaylistController::PlanImportedSamples(const ImportedSamples& samples) const
{
    if (samples.placed || !samples.readable || samples.records.empty() || mPresetManager == nullptr)
        return {};
    return mPresetManager->PlanPresetSampleImport(samples.preset);
}

// Unlike the direct overload this one catches what the plan throws. The records are then dropped,
// so the copy stage finds nothing to do and the preset can still be written.
void PlaylistController::PlaceImportedSamples(ImportedSamples& samples, const SampleImportPlan& plan)
{
    if (samples.placed)
        return;
    samples.placed = true;
    if (!samples.readable || samples.records.empty() || !plan)
        return;
    try
    {
        plan(samples.preset, samples.records, samples.rules);
    }
    catch (const std::exception& e)
    {
        ReportSamples(samples, "The samples of " + samples.path + " could not be placed: " + e.what());
        samples.records.clear();
    }
    catch (...)
    {
        ReportSamples(samples, "The samples of " + samples.path + " could not be placed");
        samples.records.clear();
    }
}

// One sample on its way to its place: compared with the file already there,
// or copied beside its place under a hidden name of its own, a piece a call.
struct PlaylistController::SampleCopy
{
    fs::path target;
    std::unique_ptr<std::istream> source;
    // Comparing: the file already at the target.
    std::ifstream existing;
    // Copying: the partial file, made by this copy only.
    fs::path partial;
    // Tells the two ways of working apart: set, the sample is being copied to partial; null, it is
    // being compared with the file in existing.
    std::FILE* out = nullptr;

    SampleCopy() = default;
    SampleCopy(const SampleCopy&) = delete;
    SampleCopy& operator=(const SampleCopy&) = delete;
    ~SampleCopy() { Drop(); }
    // Closes and removes an unfinished copy. CopyImportedSample clears partial once the file has
    // reached its place, so a finished sample has nothing left to remove here.
    void Drop()
    {
        if (out != nullptr)
            std::fclose(out);
        out = nullptr;
        std::error_code ec;
        if (!partial.empty())
            fs::remove(partial, ec);
        partial.clear();
    }
};

namespace
{

// A record holds its bytes either in memory or in a spilled file, and an empty mDataFile means
// memory. The caller has to test the stream, since opening the file may fail.
std::unique_ptr<std::istream> ImportedBytes(const FileToImport& record)
{
    if (record.mDataFile.empty())
        return std::make_unique<std::istringstream>(record.mFileData, std::ios::binary);
    return std::make_unique<std::ifstream>(record.mDataFile, std::ios::binary);
}

uint64_t ImportedSize(const FileToImport& record)
{
    if (record.mDataFile.empty())
        return record.mFileData.size();
    std::error_code ec;
    const auto size = fs::file_size(record.mDataFile, ec);
    // A size that cannot be read becomes the largest number, which no existing file equals. The
    // sample then counts as different and the file at the target is kept.
    return ec ? std::numeric_limits<uint64_t>::max() : size;
}

// A partial copy left behind by an import that was killed is ours to
// remove: a plain file of our own hidden name that no copy holds (each holds
// its own locked while it writes) and nothing touched for a while.
constexpr std::time_t kStalePartialSeconds = 60;
bool RemoveStalePartialFile(const fs::path& partial)
{
    // O_NOFOLLOW refuses a symbolic link under this name, and O_NONBLOCK keeps the open from
    // hanging on a pipe.
    const int fd = ::open(partial.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat held{};
    struct stat named{};
    // The age is tested before the lock, and the lock fails while another copy still writes. The
    // name is then looked up once more: if device or inode differ, the name has passed to another
    // file since the open, and that one must not be unlinked. A second hard link also rules the
    // file out.
    const bool stale = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_nlink == 1 &&
                       std::time(nullptr) - held.st_mtime > kStalePartialSeconds &&
                       ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(partial.c_str(), &named) == 0 &&
                       named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    const bool removed = stale && ::unlink(partial.c_str()) == 0;
    ::close(fd);
    return removed;
}

// A new file of a hidden name beside the target, made by this call only and
// held locked; a process the host starts does not inherit it.
std::FILE* MakePartialFile(const fs::path& target, fs::path& partial)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // For Kick.wav the names are ".Kick.wav.importing", ".Kick.wav.importing1" and so on. The
        // file lies in the target's own folder, so that it can be renamed into place without
        // crossing file systems.
        partial = target.parent_path() /
                  ("." + target.filename().string() + ".importing" + (attempt > 0 ? std::to_string(attempt) : ""));
        // "x" makes the open fail when the name exists, so a file of another copy is not taken
        // over, and "e" closes it in started processes. errno is saved at once, because the stale
        // check makes system calls of its own.
        std::FILE* file = std::fopen(partial.c_str(), "wbxe");
        int error = errno;
        if (file == nullptr && error == EEXIST && RemoveStalePartialFile(partial))
        {
            file = std::fopen(partial.c_str(), "wbxe");
            error = errno;
        }
        if (file != nullptr)
        {
            // Fresh, it is not taken for stale even should the lock fail.
            ::flock(::fileno(file), LOCK_EX | LOCK_NB);
            return file;
        }
        // Only a taken name is worth another attempt; a missing right or a full disk would fail
        // the same way each time.
        if (error != EEXIST)
            break;
    }
    partial.clear();
    return nullptr;
}

// Moves the whole copy to its place only while nothing is there.
enum class Placed
{
    kDone,
    kTaken,
    kFailed
};
Placed PlaceWithoutReplacing(const fs::path& partial, const fs::path& target)
{
    // An ordinary rename would silently replace a file that appeared at the target since it was
    // checked. With RENAME_NOREPLACE that case gives EEXIST and is reported as kTaken.
    if (::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return Placed::kDone;
    if (errno == EEXIST)
        return Placed::kTaken;
    // Filesystems without the exclusive rename still refuse a link over a file.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return Placed::kFailed;
    // The link gives the file its second name and fails if that name exists, so it keeps the same
    // promise. The hidden name is taken away afterwards.
    if (::link(partial.c_str(), target.c_str()) != 0)
        return errno == EEXIST ? Placed::kTaken : Placed::kFailed;
    ::unlink(partial.c_str());
    return Placed::kDone;
}

} // namespace

// Third stage, one piece of at most kImportCopyChunk bytes a call, so the caller can do other work
// in between. True means call again, also after a sample was finished or refused; false means no
// sample is left. Problems are reported in samples and do not stop the others.
bool PlaylistController::CopyImportedSample(ImportedSamples& samples)
{
    const auto done = [&samples] {
        // Dropping the copy closes its files and removes a partial one, so each way out through
        // done() cleans up before the next sample.
        samples.copying.reset();
        ++samples.next;
        return true;
    };
    const auto kept = [&](const fs::path& target) {
        ReportSamples(samples, "The sample " + target.string() + " of preset " + samples.preset.mId.mName +
                                   " was not imported: a different file of that name is already there and was kept");
        return done();
    };
    if (samples.next >= samples.records.size())
        return false;
    const FileToImport& record = samples.records[samples.next];
    // No copy under way: the sample is checked and its files are opened, then its first piece is
    // handled in the same call.
    if (samples.copying == nullptr)
    {
        if (fs::path(record.mFilePath).parent_path().empty())
        {
            ReportSamples(samples, "Additional file: " + record.mFilePath + " has an empty parent directory");
            return done();
        }
        const auto target = PlaceImportedFile(record, samples.rules);
        if (!target)
        {
            ReportSamples(samples, "Skipped additional file outside the samples folder: " + record.mFilePath);
            return done();
        }
        auto copy = std::make_shared<SampleCopy>();
        copy->target = *target;
        copy->source = ImportedBytes(record);
        if (!*copy->source)
        {
            ReportSamples(samples, "Couldn't import additional file: " + target->string());
            return done();
        }
        std::error_code ec;
        if (fs::exists(fs::symlink_status(*target, ec)))
        {
            // An identical file is the one wanted; any other is the user's.
            std::error_code sizeError;
            // Different sizes settle the matter without reading the contents. A directory or a
            // link at the target takes the same way out as a different file, unless the link leads
            // to a regular file.
            if (!fs::is_regular_file(*target, ec) || fs::file_size(*target, sizeError) != ImportedSize(record) ||
                sizeError)
                return kept(*target);
            copy->existing.open(*target, std::ios::binary);
            if (!copy->existing)
                return kept(*target);
        }
        else
        {
            fs::create_directories(target->parent_path(), ec);
            if (!ec)
                copy->out = MakePartialFile(*target, copy->partial);
            if (copy->out == nullptr)
            {
                ReportSamples(samples, "Couldn't import additional file: " + target->string());
                return done();
            }
        }
        samples.copying = std::move(copy);
    }
    SampleCopy& copy = *samples.copying;
    std::string piece(kImportCopyChunk, '\0');
    copy.source->read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto got = static_cast<std::size_t>(copy.source->gcount());
    // A short read marks the end, so a sample of exactly two chunks needs a third call that reads
    // 0 bytes. An empty sample ends in its first call.
    const bool last = got < piece.size();
    // Short but not at the end means the read failed, and a truncated sample must not be taken for
    // a whole one.
    if (last && !copy.source->eof())
    {
        ReportSamples(samples, "Couldn't import additional file: " + copy.target.string());
        return done();
    }
    if (copy.out == nullptr)
    {
        std::string theirs(got, '\0');
        // Compares the same stretch of both files. On the last piece the existing file must end
        // too, in case it has grown since its size was checked. The first difference keeps the
        // user's file and reports the sample.
        copy.existing.read(theirs.data(), static_cast<std::streamsize>(got));
        if (static_cast<std::size_t>(copy.existing.gcount()) != got || theirs.compare(0, got, piece, 0, got) != 0 ||
            (last && copy.existing.peek() != std::char_traits<char>::eof()))
            return kept(copy.target);
        return last ? done() : true;
    }
    if (got > 0 && std::fwrite(piece.data(), 1, got, copy.out) != got)
    {
        ReportSamples(samples, "Couldn't import additional file: " + copy.target.string());
        return done();
    }
    if (!last)
        return true;
    // Closing writes the remaining buffer, so its result counts as a write error. The pointer is
    // cleared first so that Drop() does not close the file twice, while partial stays set and
    // Drop() removes the file on failure.
    if (std::fclose(std::exchange(copy.out, nullptr)) != 0)
    {
        ReportSamples(samples, "Couldn't import additional file: " + copy.target.string());
        return done();
    }
    switch (PlaceWithoutReplacing(copy.partial, copy.target))
    {
    case Placed::kDone:
        copy.partial.clear();
        return done();
    case Placed::kTaken:
        // Something came to the place meanwhile: it is compared as one
        // that was there from the start.
        samples.copying.reset();
        return true;
    case Placed::kFailed:
        break;
    }
    ReportSamples(samples, "Couldn't import additional file: " + copy.target.string());
    return done();
}

// Last stage, to be called when the copying is over, because it removes the spilled files the
// records read from. False means the preset was unreadable or could not be written.
bool PlaylistController::EndImportedSamples(ImportedSamples& samples)
{
    if (!samples.readable)
        return false;
    const std::string archive = samples.path + kSampleExportSuffix;
    std::error_code ec;
    fs::remove_all(archive + ".files", ec);
    if (!WritePresetFile(samples.path, samples.preset))
    {
        CLog::Log(kInternal, CLog::kError, "Preset ", samples.path, " could not be written");
        samples.problems.push_back("Preset " + samples.path + " could not be written");
        return false;
    }
    // Removed only after the preset is written; when that fails the list stays beside the preset.
    fs::remove(archive, ec);
    return true;
}

// Packs the chosen playlists into one archive; an empty choice means all of them. The reason is
// filled only when a preset's samples could not be exported, so other failures return false
// without a text.
bool PlaylistController::ExportPlaylists(const std::vector<int>& playlists, const std::string& archivePath,
                                         std::string* reason)
{
    std::vector<PlaylistEntry> chosen;
    for (size_t p = 0; p < mPlaylists.size(); ++p)
        if (playlists.empty() ||
            std::find(playlists.begin(), playlists.end(), static_cast<int>(p)) != playlists.end())
            chosen.push_back(mPlaylists[p]);
    if (chosen.empty())
        return false;
    // The work is done on copies, because PrepareForExport rewrites presets and adds sample lists,
    // which must not happen in the user's own playlists. The folder goes with the scope on each
    // return.
    TemporaryFolder staging("playlist-export");
    if (!staging.IsMade())
        return false;
    std::error_code ec;
    for (const PlaylistEntry& playlist : chosen)
    {
        const fs::path source = fs::path(mPlaylistsFolder) / playlist.name;
        if (!IsInsidePlaylistsFolder(source.string(), 1))
            return false;
        fs::create_directories(staging.Path() / playlist.name, ec);
        if (fs::is_directory(source, ec))
            fs::copy(source, staging.Path() / playlist.name, fs::copy_options::recursive, ec);
        if (ec)
        {
            CLog::Log(kInternal, CLog::kError, "Playlist ", playlist.name, " could not be exported: ", ec.message());
            return false;
        }
    }
    // Written before PrepareForExport, which finds the presets through this file and adds its
    // marks to it.
    if (!WriteConcertFile((staging.Path() / kConcertFileName).string(), chosen))
        return false;
    std::vector<std::string> problems;
    PrepareForExport(staging.Path().string(), &problems);
    if (!problems.empty())
    {
        // One problem stops the export, so no archive is written that lacks a preset's samples
        // because of it. The first text is the one handed out.
        if (reason != nullptr)
            *reason = problems.front();
        return false;
    }
    ZipFile zip;
    for (auto it = fs::recursive_directory_iterator(staging.Path(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
    {
        if (!it->is_regular_file(ec))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        // The names in the archive are relative to the staging folder, so it holds the concert
        // file at its top and the playlists' folders beside it. Folders are not added themselves,
        // only the files in them.
        if (!zip.AddFile(it->path().lexically_relative(staging.Path()).generic_string(), in))
            return false;
    }
    if (ec)
        return false;
    // The archive is built in memory and written in one step, so an earlier file at that path is
    // replaced by a complete archive or not at all.
    std::ostringstream out;
    zip.Write(out);
    return WriteFileAtomically(archivePath, out.str());
}

} // namespace Quarvin::JuceQuarvinLib
