#pragma once
// The playlists (songs) of the instrument: ordered lists of private preset
// copies kept in the preset database (Playlists, Preset_Playlists), one folder
// per playlist below the playlists folder and a concert file mirroring both.
// The controller holds a connection of its own and rereads everything after
// each change, so its lists always match the database; its views are told
// through IView. Message thread only, except the clean-up of a renamed
// preset's old file.
//
// Every change that spans several rows runs in one transaction, and files are
// written before the rows that name them: a failure leaves the database and
// the folders as they were.

#include "PresetDB/Database.h"
#include "Preset/PresetBundle.h"
#include "Preset/PresetData.h"

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class IPresetManager;
class ProjectController;

struct PlaylistPresetRow
{
    int idx = -1;
    std::string filePath;  // absolute in the controller; relative to the playlist folder in parsed records
    std::string name;
    bool samples = false;  // parsed records: an exported preset whose sample list lies beside it
};

struct PlaylistEntry
{
    int idx = -1;
    std::string name;
    std::string notes;
    std::vector<PlaylistPresetRow> presets;
};

// One line of the flattened list: a playlist header or one of its presets.
struct PlaylistRow
{
    bool isPlaylist = false;
    PlaylistEntry playlist;
    PlaylistPresetRow preset;
};

// Outcome of a playlist rename, with the text the views show for it.
enum class PlaylistRenameResult
{
    kRenamed,
    kInvalidName,
    kSameName,
    kNameUsed,
    kFailed,
};

inline constexpr const char* kConcertFileName = "plugin.concert.xml";
inline constexpr const char* kPlaylistArchiveExtension = ".tqplaylist";
inline constexpr const char* kSampleExportSuffix = ".SampleExport";
inline constexpr const char* kPresetFolderTemplate = "%%%%%%%%%%";
inline constexpr const char* kLegacyPlaylistFileName = "plugin.playlist.xml";
inline constexpr const char* kLegacyPlaylistPreference = "LegacyPlaylistAlreadyLoaded";
// Set once the previous generation's concert became one project per playlist.
inline constexpr const char* kLegacyConcertPreference = "LegacyPlaylistQk7AlreadyLoaded";
// The project the oldest playlist file is imported into.
inline constexpr const char* kLegacyPlaylistProject = "Tonehall 3 Playlists";

// Each '%' replaced by a random lower-case hexadecimal digit.
std::string RandomizeNameTemplate(const std::string& nameTemplate);

// Copies a file beside itself as <path>.bck_<local time>; a backup of the same
// second gets "_2", "_3"... so that none replaces another.
void BackupFile(const std::string& path);

class PlaylistController
{
public:
    class IView
    {
    public:
        virtual ~IView() = default;
        virtual void OnPlaylistsChanged() = 0;
        virtual void OnCurrentPresetChanged(int row) = 0;
        virtual void AutoScrollToIndex(int row) = 0;
        virtual void HighlightRow(int row) = 0;
    };

    struct Services
    {
        // Samples carried by exported presets, preferences; may be null.
        IPresetManager* mPresetManager = nullptr;
        // Loads a playlist preset's file as the current preset.
        std::function<bool(const std::string& path)> mLoadPreset;
        // Saves the current preset over its file (the preset toolbar's save);
        // without it the controller saves the preset manager's live preset.
        std::function<bool()> mSaveCurrentPreset;
    };

    // 0: a modified playlist preset is saved before another one is selected;
    // absent or 1: it is not.
    static constexpr const char* kBypassAutosavePreference = "BypassPlaylistPresetAutosave";

    // Opens a connection of its own on the database file; the playlists
    // folder is created when missing.
    PlaylistController(const std::string& databasePath, const std::string& playlistsFolder, Services services,
                       const std::string& libraryPath = kSqliteLibrary);
    virtual ~PlaylistController();
    PlaylistController(const PlaylistController&) = delete;
    PlaylistController& operator=(const PlaylistController&) = delete;

    virtual bool IsResetMode() const { return false; }
    // A controller in reset mode resets the items the views would delete:
    // the items of those playlists, then the presets and those items reset.
    // Nothing happens in this controller.
    virtual std::vector<int> CollectResetItems(const std::vector<int>& /*playlists*/) { return {}; }
    virtual void ResetItems(const std::vector<std::string>& /*presetPaths*/, const std::vector<int>& /*items*/) {}
    // Below 1: no limit.
    virtual int GetMaxPlaylistCount() const { return -1; }
    virtual int GetMaxPresetsPerPlaylist() const { return 128; }
    virtual std::string GetItemWord(bool plural) const { return plural ? "Songs" : "Song"; }
    virtual bool CreateUntitledPlaylist();

    // Holds back the reloads of the lists (and the concert file's rewrite
    // each brings) for its lifetime, and keeps the changes made meanwhile in
    // one transaction. For imports of many playlists, whose cost would
    // otherwise grow with their square. A stepped import makes one a step,
    // so that nothing made between its steps rides in its transaction and
    // the lists keep answering changes made meanwhile.
    class Batch
    {
    public:
        // reloadAtEnd: the lists are reloaded (and the concert file
        // rewritten) once when it ends.
        explicit Batch(PlaylistController& playlists, bool reloadAtEnd = true);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        // Ends the transaction. False when it could not be committed: its
        // changes are then rolled back and the playlist folders made
        // meanwhile that the database does not hold removed, so the
        // database and the disk still agree.
        bool Commit();

    private:
        PlaylistController& mPlaylists;
        bool mWasSuspended;
        bool mReloadAtEnd;
        std::vector<std::string>* mOuterFolders;
        std::vector<std::string> mMadeFolders;
        std::optional<TransactionGuard> mTransaction;
    };
    // The playlists in the database (the lists may lag behind in a Batch).
    int GetStoredPlaylistCount() { return PlaylistCount(); }
    // One archive import at a time, whoever starts it (the console, the
    // playlists window, the toolbar): false when another holds the claim.
    bool ClaimImport() { return !std::exchange(mImportClaimed, true); }
    void ReleaseImport() { mImportClaimed = false; }
    bool IsImportRunning() const { return mImportClaimed; }

    void AddView(IView* view);
    void RemoveView(IView* view);

    // ---- reading
    const std::vector<PlaylistEntry>& GetPlaylists() const { return mPlaylists; }
    const std::vector<PlaylistRow>& GetRows() const { return mRows; }
    int GetCurrentRow() const { return mCurrentRow; }
    int GetSelectedRow() const { return mSelectedRow; }
    // The playlist at that index; an empty one (logged) out of range.
    const PlaylistEntry& GetPlaylist(int index) const;
    PlaylistPresetRow GetCurrentPreset() const;
    // The selected preset's name, optionally after its idx and a blank.
    std::string GetCurrentPresetLabel(bool withNumber) const;
    std::string GetCurrentPlaylist() const;
    // The playlist whose header precedes the row (-1 when none), and the
    // header's row.
    int GetPlaylistOfRow(int row) const;
    int GetHeaderRowOfPlaylist(int playlist) const;
    int FindPresetRowByPath(const std::string& path) const;
    const std::string& GetPlaylistsFolder() const { return mPlaylistsFolder; }
    const std::string& GetConcertFilePath() const { return mPlaylistXmlFilePath; }
    Database& GetDatabase() { return mDatabase; }

    // ---- selection
    bool SelectPreset(int row, bool skipAutosave, bool markOnly);
    bool SelectPresetByPath(const std::string& path, bool skipAutosave, bool markOnly);
    // Makes a row current without loading anything (a header the
    // preset-to-preset stepping stopped on); false out of range.
    bool MarkCurrentRow(int row);
    // Previous and next preset rows for browsing (headers passed over).
    bool SelectPreviousPreset();
    bool SelectNextPreset();
    // Entry n counted from the first entry of the current playlist (the first
    // playlist when none is current), on into the following playlists; it
    // becomes current. False for a negative n or an entry past the list.
    bool SelectEntryInPlaylist(int n);
    // The row shown as highlighted (browsing); the views are told.
    bool HighlightRow(int row);
    // The preset row after (before) the current one becomes current and is shown.
    bool SelectNextEntry();
    bool SelectPreviousEntry();

    // ---- changes
    void LoadPlaylists();
    bool CreatePlaylist(const std::string& name, int position, bool makeUnique);
    PlaylistRenameResult RenamePlaylist(int playlist, const std::string& newName);
    static std::string GetRenameMessage(PlaylistRenameResult result);
    bool RenamePreset(int playlist, int presetIndex, const std::string& newName);
    // Copies the presets into the playlist (negative: the last) at a position
    // (negative or too large: the end). Returns how many were added.
    int AddPresetsToPlaylist(const std::vector<PresetData>& presets, int playlist, int position);
    int AddPresetFilesToPlaylist(const std::vector<std::string>& paths, int playlist, int position);
    // False when nothing moved.
    bool MovePreset(int fromPlaylist, int fromIndex, int toPlaylist, int toIndex);
    // Moves playlist `from` to index `to`.
    bool MovePlaylist(int from, int to);
    void SetPlaylistNotes(int playlist, const std::string& notes);
    // Deletes every playlist of the instrument from the database, touching no
    // file; presets whose paths the records still name keep their rows. The
    // lists are emptied first; false (the database unchanged) on failure.
    bool ClearPlaylists(const std::vector<PlaylistEntry>& records);
    bool DeletePlaylists(std::vector<int> playlists);
    bool DeleteAllPlaylists();
    void RemovePresetsFromPlaylists(const std::vector<std::string>& paths);

    // ---- files
    bool SaveToFile();
    // The projects that carry these playlists (not owned; may be null): a
    // missing concert file is taken from the current project, a reload from
    // the file is no change of the project, and the oldest playlist file is
    // imported into a project of its own.
    void SetProjectController(ProjectController* projects) { mProjects = projects; }
    // Rebuilds the playlists from the concert file.
    void InitFromFile();
    // Once per preferences file: the playlists of the oldest playlist file
    // ("plugin.playlist.xml" in userFolder or userFolder/User, its items
    // relative to presetsFolder) replace the playlists, and the file goes.
    // Then, once too, a concert of several playlists becomes one project per
    // playlist (when there is no project yet), and from then on every reading
    // of the concert file keeps a single playlist.
    void ImportPlaylistLegacy(const std::string& userFolder, const std::string& presetsFolder);
    // While set, reading the concert file folds all playlists into the first.
    void SetSinglePlaylistMode(bool single) { mSinglePlaylist = single; }
    bool IsSinglePlaylistMode() const { return mSinglePlaylist; }
    static bool ParseFromFile(std::vector<PlaylistEntry>& records, const std::string& path);
    // Stores or restores the files each preset of the folder's concert file
    // needs besides itself (its samples).
    void PrepareForExport(const std::string& folder, std::vector<std::string>* problems = nullptr);
    void PrepareForImport(const std::string& folder);
    // As PrepareForImport, and says what could not be brought back: sample
    // lists missing, unreadable or naming files outside the samples folder,
    // presets that could not be read or written.
    std::vector<std::string> PrepareImportedFolder(const std::string& folder);
    // The same for one exported preset (its file and the sample list beside
    // it), adding its problems; false when the preset could not be read or
    // written back.
    bool PrepareImportedPreset(const std::string& path, std::vector<std::string>& problems);
    // The same in parts, so that an import need not hold the message thread
    // for a whole list: SpillImportedSamples reads the preset and unpacks
    // its list to files beside it (file work only: any thread); then, where
    // the controller's other calls run, PlaceImportedSamples has the preset
    // manager place them, CopyImportedSample copies or compares at most
    // kImportCopyChunk bytes of one file a call (false when none is left)
    // and EndImportedSamples writes the preset back (false when it could not
    // be read or written). A file is copied beside its place and moved there
    // only when whole and only while nothing is there; a different file
    // already there is kept and the sample is not imported (a problem says
    // so). A copy cut short (the samples going) leaves nothing behind.
    static constexpr std::size_t kImportCopyChunk = std::size_t(1) << 20;
    struct SampleCopy;
    struct ImportedSamples
    {
        std::string path;
        PresetData preset;
        bool readable = false;
        bool placed = false;
        std::vector<FileToImport> records;
        ImportFileRules rules;
        std::size_t next = 0;
        std::vector<std::string> problems;
        // The file of records[next] being copied or compared, if any.
        std::shared_ptr<SampleCopy> copying;
    };
    // Stops early (its problems say so) once cancel is set.
    static ImportedSamples SpillImportedSamples(const std::string& path, const std::atomic<bool>* cancel = nullptr);
    void PlaceImportedSamples(ImportedSamples& samples);
    // The preset manager's plan for placing them, made here; empty when it
    // has none (PlaceImportedSamples above places them then) or nothing is
    // to be placed. Placing by the plan is file work only: any thread, and
    // a failure is one of the problems.
    SampleImportPlan PlanImportedSamples(const ImportedSamples& samples) const;
    static void PlaceImportedSamples(ImportedSamples& samples, const SampleImportPlan& plan);
    static bool CopyImportedSample(ImportedSamples& samples);
    static bool EndImportedSamples(ImportedSamples& samples);
    // Writes the playlists (all when empty) with their samples as an archive.
    // A preset whose samples its import would refuse (too many files) stops
    // the export, with that reason.
    bool ExportPlaylists(const std::vector<int>& playlists, const std::string& archivePath,
                         std::string* reason = nullptr);

    // Waits for the clean-up of the last preset rename.
    void WaitForRenameTask();

    // Whether the current row's preset is loaded and modified (a playlist
    // preset with unsaved changes).
    bool IsCurrentPresetModified() const;
    // Saves the current row's preset when it is modified; false when there
    // was nothing to save or the save failed.
    bool SaveModifiedCurrentPreset();

private:
    std::optional<std::string> PlaylistKey(int playlist);
    int PlaylistCount();
    bool IsInsidePlaylistsFolder(const std::string& path, int depth) const;
    std::string PresetFolderOf(const std::string& presetFile) const;
    int AddOnePreset(const PresetData& preset, const std::string& playlistFolder, const std::string& playlistKey,
                     int position);
    void NotifyPlaylistsChanged();
    // Makes the row current and tells the views, without loading it.
    bool ShowAsCurrent(int row);
    void LoadFromFileIntoDb(std::vector<PlaylistEntry>& records);
    void FoldIntoFirstPlaylist();
    // Whether "Revert changes when switching Preset" leaves a changed preset
    // unsaved when another one is selected.
    bool IsAutosaveBypassed() const;
    void ConvertConcertToProjects();

    IPresetManager* mPresetManager;
    ProjectController* mProjects = nullptr;
    std::function<bool(const std::string&)> mLoadPreset;
    std::function<bool()> mSaveCurrentPreset;
    std::vector<IView*> mViews;
    std::future<void> mRenameTask;
    std::vector<PlaylistEntry> mPlaylists;
    std::vector<PlaylistRow> mRows;
    int mCurrentRow = -1;
    int mSelectedRow = -1;
    bool mSelecting = false;
    bool mLoadedFromFile = false;
    bool mReloadSuspended = false;
    bool mImportClaimed = false;
    // The playlist folders made while a Batch runs, removed when it cannot commit.
    std::vector<std::string>* mBatchFolders = nullptr;
    bool mSinglePlaylist = false;
    Database mDatabase;
    std::string mPlaylistsFolder;
    std::string mPlaylistXmlFilePath;
    int mInstrumentId;
    PlaylistEntry mEmptyPlaylist;
};

} // namespace Quarvin::JuceQuarvinLib
