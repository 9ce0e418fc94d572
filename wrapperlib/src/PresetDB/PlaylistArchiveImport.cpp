#include "PresetDB/PlaylistArchiveImport.h"

#include "PresetDB/PlaylistController.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetTables.h"

#include "CLog.h"
#include "SafePath.h"
#include "ZipFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace Quarvin::JuceQuarvinLib
{

namespace fs = std::filesystem;

namespace
{

constexpr const char* kImportLog = "internal";
constexpr uint32_t kImportReadFlags = 3;

std::string ImportedInstrumentName(int64_t id)
{
    const InstrumentEntry* entry = FindInstrument(id);
    return entry != nullptr ? entry->mName : std::string();
}

// Stops an unpacking whose import went.
struct UnpackCancelled
{
};

// Unpacks every entry below the folder piece by piece, so that no entry is
// held in memory whole; entries that would land outside it are skipped.
bool UnpackPlaylistArchive(std::istream& in, const fs::path& folder, const std::string& archivePath,
                            const std::atomic<bool>& cancel)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return false;
    bool ok = true;
    bool skipping = false;
    std::ofstream out;
    ZipFile::ReadEach(in, kMaxPlaylistArchiveBytes,
                      [&](const ZipDirectoryEntry& entry, std::string_view piece, bool first) {
                          if (cancel)
                              throw UnpackCancelled{};
                          if (!ok)
                              return;
                          if (first)
                          {
                              if (out.is_open())
                              {
                                  out.close();
                                  ok = static_cast<bool>(out);
                              }
                              const std::string& name = entry.mName;
                              skipping = name.empty() || name.back() == '/';
                              if (skipping)
                                  return;
                              const auto target = ResolveUnder(folder, fs::path(name));
                              if (!target || *target == folder.lexically_normal())
                              {
                                  CLog::Log(kImportLog, CLog::kError, "Skipped the entry ", name, " of ",
                                            archivePath, ": it leads out of its folder");
                                  skipping = true;
                                  return;
                              }
                              fs::create_directories(target->parent_path(), ec);
                              out.clear();
                              out.open(*target, std::ios::binary | std::ios::trunc);
                              if (ec || !out)
                              {
                                  ok = false;
                                  return;
                              }
                          }
                          if (!skipping)
                          {
                              out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                              ok = static_cast<bool>(out);
                          }
                      });
    if (out.is_open())
    {
        out.close();
        ok = ok && static_cast<bool>(out);
    }
    return ok;
}

// The unpacked archive lives outside the playlists folder, so no playlist
// (not even one named like the folder) is touched; it goes with the scope.
class UnpackFolder
{
public:
    UnpackFolder()
    {
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        if (ec)
            return;
        do
            mPath = base / ("solvane-playlist-import-" + RandomizeNameTemplate(kPresetFolderTemplate));
        while (fs::exists(mPath, ec));
        mMade = fs::create_directories(mPath, ec) && !ec;
    }
    ~UnpackFolder()
    {
        std::error_code ec;
        if (mMade)
            fs::remove_all(mPath, ec);
    }
    UnpackFolder(const UnpackFolder&) = delete;
    UnpackFolder& operator=(const UnpackFolder&) = delete;
    bool IsMade() const { return mMade; }
    const fs::path& Path() const { return mPath; }

private:
    fs::path mPath;
    bool mMade = false;
};

// Each failure is logged and told to the caller.
class PlaylistImportReport
{
public:
    explicit PlaylistImportReport(std::vector<std::string>* refusals) : mRefusals(refusals) {}
    template <typename... Parts>
    void Refuse(const Parts&... parts)
    {
        std::string text;
        (text.append(std::string(parts)), ...);
        CLog::Log(kImportLog, CLog::kError, text);
        if (mRefusals == nullptr)
            return;
        // The reasons are shown a line each: past a screenful, one line
        // counts the rest (the log keeps them all).
        ++mCount;
        if (mCount <= kShownRefusals)
            mRefusals->push_back(text);
        else if (mCount == kShownRefusals + 1)
            mRefusals->push_back("and more: see the log");
    }

private:
    static constexpr std::size_t kShownRefusals = 20;
    std::vector<std::string>* mRefusals;
    std::size_t mCount = 0;
};

// Held from the importer's start until its work ends (or it goes, whichever
// comes first), released once: a finished importer kept alive for its last
// message must not refuse the next import.
class ImportClaim
{
public:
    explicit ImportClaim(PlaylistController& playlists) : mPlaylists(playlists), mHeld(playlists.ClaimImport()) {}
    ~ImportClaim() { Release(); }
    ImportClaim(const ImportClaim&) = delete;
    ImportClaim& operator=(const ImportClaim&) = delete;
    bool Held() const { return mHeld; }
    void Release()
    {
        if (mHeld)
            mPlaylists.ReleaseImport();
        mHeld = false;
    }

private:
    PlaylistController& mPlaylists;
    bool mHeld;
};

} // namespace

struct PlaylistArchiveImporter::State
{
    State(PlaylistController& playlists, std::string archive, std::vector<std::string> keys)
        : pc(playlists), archivePath(std::move(archive)), instrumentKeys(std::move(keys)), report(&refusals),
          claim(playlists),
          maxPresets(static_cast<std::size_t>(std::max(playlists.GetMaxPresetsPerPlaylist(), 0)))
    {
    }

    enum class Phase
    {
        kStart,
        kUnpacking,
        kSamples,
        kPlaylists,
        kDone
    };

    PlaylistController& pc;
    const std::string archivePath;
    const std::vector<std::string> instrumentKeys;
    std::vector<std::string> refusals;
    PlaylistImportReport report;
    Phase phase = Phase::kStart;
    bool result = true;
    // Two imports at once would mix their steps and copy samples for one
    // that is then refused: the second is refused before it unpacks.
    ImportClaim claim;
    // Whether this import was let in, kept after the claim is released.
    const bool claimed = claim.Held();
    // Read once where the controller lives: the unpacking thread needs it too.
    const std::size_t maxPresets;
    bool playlistsBegun = false;
    int stepsSinceWritten = 0;
    // The reload of the lists is owed: it runs at the next step's start,
    // inside that step's time.
    bool reloadDue = false;

    UnpackFolder unpacked;
    std::thread unpacker;
    std::atomic<bool> unpackEnded{false};
    std::atomic<bool> cancel{false};

    // Written by the unpacking, read once it ended.
    bool unpackOk = false;
    std::string describeError;
    fs::path folder;
    std::vector<PlaylistEntry> described;

    // The presets exported with their samples, their lists unpacked to files
    // on the unpacking thread; the copies go a piece of a file a call.
    std::vector<PlaylistController::ImportedSamples> withSamples;
    size_t nextSamples = 0;
    // Places the samples of withSamples[nextSamples] while it runs.
    std::thread placer;
    std::atomic<bool> placeEnded{false};
    std::mutex placeMutex;
    std::condition_variable placeEndedSignal;
    size_t next = 0;

    // File work only: no playlist is touched, so it may run on a thread of its own.
    void Unpack()
    {
        bool ok = false;
        try
        {
            std::ifstream in(archivePath, std::ios::binary);
            ok = in && UnpackPlaylistArchive(in, unpacked.Path(), archivePath, cancel);
            if (ok)
                Describe();
            if (ok && describeError.empty())
                SpillSamples();
        }
        catch (const UnpackCancelled&)
        {
            ok = false;
        }
        catch (const std::exception& e)
        {
            CLog::Log(kImportLog, CLog::kError, "Unpacking ", archivePath, ": ", e.what());
            ok = false;
        }
        catch (...)
        {
            CLog::Log(kImportLog, CLog::kError, "Unpacking ", archivePath, " failed");
            ok = false;
        }
        unpackOk = ok;
        unpackEnded = true;
    }

    // Reads the description of the playlists once, bounded.
    void Describe()
    {
        const fs::path& t = unpacked.Path();
        std::error_code ec;
        // The archive's own folder; archives written without one hold the description at the top.
        folder = t / fs::path(archivePath).filename();
        if (!fs::exists(folder / kConcertFileName, ec))
            folder = t;
        const fs::path description = folder / kConcertFileName;
        const auto size = fs::file_size(description, ec);
        if (!ec && size > kMaxPlaylistDescriptionBytes)
        {
            describeError = "The archive " + archivePath + " is refused: its description of the playlists (" +
                            kConcertFileName + ") is larger than " +
                            std::to_string(kMaxPlaylistDescriptionBytes >> 20) + " MiB";
            return;
        }
        if (ec || !PlaylistController::ParseFromFile(described, description.string()))
        {
            described.clear();
            describeError = "The archive " + archivePath + " describes no readable playlist";
        }
    }

    // Those of a playlist that is refused whole are left alone.
    void SpillSamples()
    {
        for (const PlaylistEntry& q : described)
            if (FitsAPlaylist(q))
                for (const PlaylistPresetRow& e : q.presets)
                    if (e.samples)
                        if (const auto p = PresetPath(q, e))
                        {
                            if (cancel)
                                throw UnpackCancelled{};
                            withSamples.push_back(PlaylistController::SpillImportedSamples(p->string(), &cancel));
                            if (cancel)
                                throw UnpackCancelled{};
                            // Unpacked, a list's bytes are not needed twice on disk.
                            std::error_code ec;
                            fs::remove(p->string() + kSampleExportSuffix, ec);
                        }
    }

    void Finish()
    {
        if (phase == Phase::kDone)
            return;
        phase = Phase::kDone;
        // The work has ended (the unpacking thread only runs while unpacking,
        // and ends at once when cancelled): the next import may start.
        cancel = true;
        if (unpacker.joinable())
            unpacker.join();
        JoinPlacer();
        // The lists are reloaded and the concert file rewritten at the end.
        if (!playlistsBegun)
        {
            claim.Release();
            return;
        }
        try
        {
            pc.LoadPlaylists();
        }
        catch (const std::exception& e)
        {
            CLog::Log(kImportLog, CLog::kError, "The playlists could not be reloaded: ", e.what());
        }
        catch (...)
        {
            CLog::Log(kImportLog, CLog::kError, "The playlists could not be reloaded");
        }
        claim.Release();
    }

    void Begin(bool threaded)
    {
        if (!claimed)
        {
            report.Refuse("Cannot import ", archivePath, ": another playlist import is running");
            result = false;
            Finish();
            return;
        }
        std::error_code ec;
        std::ifstream in(archivePath, std::ios::binary);
        if (!fs::exists(archivePath, ec) || ec || !in)
        {
            report.Refuse("Cannot read ", archivePath);
            result = false;
            Finish();
            return;
        }
        if (!unpacked.IsMade())
        {
            report.Refuse("Cannot unpack ", archivePath);
            result = false;
            Finish();
            return;
        }
        phase = Phase::kUnpacking;
        if (threaded)
            unpacker = std::thread([this] { Unpack(); });
        else
            Unpack();
    }

    bool FitsAPlaylist(const PlaylistEntry& q) const { return q.presets.size() <= maxPresets; }

    // Names from the description stay inside the playlist's folder.
    std::optional<fs::path> PresetPath(const PlaylistEntry& q, const PlaylistPresetRow& e) const
    {
        if (!IsSafePathComponent(q.name))
            return std::nullopt;
        auto p = ResolveUnder(folder / q.name, fs::path(e.filePath));
        if (p && *p == (folder / q.name).lexically_normal())
            return std::nullopt;
        return p;
    }

    void Unpacked()
    {
        if (unpacker.joinable())
            unpacker.join();
        if (!unpackOk)
        {
            report.Refuse("Cannot unpack ", archivePath);
            result = false;
            Finish();
            return;
        }
        if (!describeError.empty())
        {
            report.Refuse(describeError);
            result = false;
            Finish();
            return;
        }
        phase = Phase::kSamples;
    }

    // True once the placing ended, waiting for it until the step's end at most.
    bool PlacedBy(std::chrono::steady_clock::time_point end)
    {
        std::unique_lock<std::mutex> lock(placeMutex);
        return placeEndedSignal.wait_until(lock, end, [this] { return placeEnded.load(); });
    }

    void JoinPlacer()
    {
        if (placer.joinable())
            placer.join();
    }

    enum class Prepared
    {
        kMore,
        kWaiting,
        kDone
    };

    // A piece of one file at most a call: done once the preset is written back.
    Prepared PrepareSome(PlaylistController::ImportedSamples& samples, bool whole)
    {
        if (placer.joinable())
        {
            if (!placeEnded)
                return Prepared::kWaiting;
            placer.join();
        }
        if (!samples.placed)
        {
            // Placing compares the samples with the files already there,
            // whole: with the manager's plan that goes to a thread of its own.
            if (SampleImportPlan plan = pc.PlanImportedSamples(samples))
            {
                if (whole)
                {
                    PlaylistController::PlaceImportedSamples(samples, plan);
                    return Prepared::kMore;
                }
                placeEnded = false;
                // Closing mid-comparison (the importer going) ends it early.
                samples.rules.mStop = &cancel;
                placer = std::thread([this, &samples, plan = std::move(plan)] {
                    PlaylistController::PlaceImportedSamples(samples, plan);
                    {
                        const std::lock_guard<std::mutex> lock(placeMutex);
                        placeEnded = true;
                    }
                    placeEndedSignal.notify_all();
                });
                return Prepared::kWaiting;
            }
            pc.PlaceImportedSamples(samples);
        }
        if (PlaylistController::CopyImportedSample(samples))
            return Prepared::kMore;
        PlaylistController::EndImportedSamples(samples);
        for (const std::string& problem : samples.problems)
        {
            report.Refuse(problem);
            result = false;
        }
        samples = {};
        return Prepared::kDone;
    }

    void StartPlaylists()
    {
        playlistsBegun = true;
        phase = Phase::kPlaylists;
    }

    void ImportOne(PlaylistEntry& q)
    {
        // A playlist that cannot hold them all is not made, rather than left
        // short; it is refused before its presets are read.
        if (!FitsAPlaylist(q))
        {
            report.Refuse("Failed to import playlist ", q.name, ": it holds ", std::to_string(q.presets.size()),
                          " presets, more than the ", std::to_string(pc.GetMaxPresetsPerPlaylist()),
                          " a playlist may hold");
            result = false;
            return;
        }
        std::stable_sort(q.presets.begin(), q.presets.end(),
                         [](const PlaylistPresetRow& a, const PlaylistPresetRow& b) { return a.idx < b.idx; });
        std::vector<PresetData> kept;
        for (const PlaylistPresetRow& e : q.presets)
        {
            const auto p = PresetPath(q, e);
            PresetData preset;
            if (!p || !ReadPresetFile(p->string(), preset, kImportReadFlags))
            {
                report.Refuse("Failed to import playlist ", q.name, ": reading preset file ",
                              p ? p->string() : (folder / q.name / e.filePath).string(), " failed.");
                result = false;
                continue;
            }
            const std::string key = std::to_string(preset.mId.mInstrumentId);
            if (std::find(instrumentKeys.begin(), instrumentKeys.end(), key) == instrumentKeys.end())
            {
                report.Refuse("Failed to import playlist ", q.name, ": preset ", preset.mId.mName, " made with ",
                              ImportedInstrumentName(preset.mId.mInstrumentId), " cannot be imported into ",
                              ImportedInstrumentName(6));
                result = false;
                continue;
            }
            kept.push_back(std::move(preset));
        }
        const int index = pc.GetStoredPlaylistCount();
        if (index < 0 || !pc.CreatePlaylist(q.name, index, true))
        {
            report.Refuse("Failed to create playlist ", q.name, " while importing ", archivePath);
            result = false;
            return;
        }
        if (pc.AddPresetsToPlaylist(kept, index, -1) != static_cast<int>(kept.size()))
        {
            report.Refuse("Failed to import playlist ", q.name, ": not every preset could be added");
            result = false;
        }
    }

    void Run(std::chrono::milliseconds slice)
    {
        const bool whole = slice == std::chrono::milliseconds::max();
        const auto end = whole ? std::chrono::steady_clock::time_point::max() : std::chrono::steady_clock::now() + slice;
        const auto timeUp = [&] { return !whole && std::chrono::steady_clock::now() >= end; };
        if (phase == Phase::kStart)
            Begin(!whole);
        if (phase == Phase::kUnpacking)
        {
            if (!unpackEnded)
                return;
            Unpacked();
        }
        while (phase == Phase::kSamples)
        {
            if (nextSamples >= withSamples.size())
            {
                StartPlaylists();
                break;
            }
            const Prepared prepared = PrepareSome(withSamples[nextSamples], whole);
            if (prepared == Prepared::kDone)
                ++nextSamples;
            // A placing that ends within the step's time is carried on in it,
            // so that small presets do not take a step each.
            if (prepared == Prepared::kWaiting && !PlacedBy(end))
                return;
            if (timeUp())
                return;
        }
        if (phase != Phase::kPlaylists)
            return;
        if (reloadDue)
        {
            // The playlists made so far reach the concert file now and then,
            // so that an instrument killed mid-import still finds them; the
            // reload is this step's work when it takes the step's time.
            reloadDue = false;
            pc.LoadPlaylists();
            if (timeUp())
                return;
        }
        bool committed = false;
        {
            // One transaction a step; the lists are reloaded every
            // kStepsBetweenWrites steps and at the end: the database is not
            // held between steps, and changes made between them go through
            // (and reload the lists) as at any other time.
            PlaylistController::Batch step(pc, false);
            while (next < described.size())
            {
                ImportOne(described[next++]);
                if (timeUp())
                    break;
            }
            committed = step.Commit();
        }
        // A step whose changes could not be stored ends the import: they
        // were rolled back with the folders they made, and the user hears why.
        if (!committed)
        {
            report.Refuse("The import of ", archivePath,
                          " stopped: its playlists could not be stored in the database");
            result = false;
            Finish();
        }
        else if (next >= described.size())
            Finish();
        else if (++stepsSinceWritten >= kStepsBetweenWrites)
        {
            stepsSinceWritten = 0;
            reloadDue = true;
        }
    }
};

PlaylistArchiveImporter::PlaylistArchiveImporter(PlaylistController& playlists, std::string archivePath,
                                                 std::vector<std::string> instrumentKeys)
    : mState(std::make_unique<State>(playlists, std::move(archivePath), std::move(instrumentKeys)))
{
}

PlaylistArchiveImporter::~PlaylistArchiveImporter()
{
    mState->cancel = true;
    if (mState->unpacker.joinable())
        mState->unpacker.join();
    mState->JoinPlacer();
    try
    {
        mState->Finish();
    }
    catch (...)
    {
        CLog::Log(kImportLog, CLog::kError, "Ending the import of ", mState->archivePath, " failed");
    }
}

bool PlaylistArchiveImporter::Step(std::chrono::milliseconds slice)
{
    State& s = *mState;
    if (s.phase == State::Phase::kDone)
        return false;
    bool failed = true;
    try
    {
        s.Run(slice);
        failed = false;
    }
    catch (const std::exception& e)
    {
        s.report.Refuse("An error occured while importing ", s.archivePath, ": ", e.what());
    }
    catch (...)
    {
        s.report.Refuse("An error occured while importing ", s.archivePath);
    }
    if (failed)
    {
        // What was made before the fault is kept, as each change keeps its own part.
        s.result = false;
        s.Finish();
    }
    return s.phase != State::Phase::kDone;
}

size_t PlaylistArchiveImporter::GetDone() const
{
    return mState->phase == State::Phase::kSamples ? mState->nextSamples : mState->next;
}

size_t PlaylistArchiveImporter::GetTotal() const
{
    switch (mState->phase)
    {
    case State::Phase::kSamples: return mState->withSamples.size();
    case State::Phase::kPlaylists:
    case State::Phase::kDone: return mState->described.size();
    default: return 0;
    }
}

std::string PlaylistArchiveImporter::GetProgress() const
{
    if (GetTotal() == 0)
        return {};
    const std::string count = std::to_string(GetDone()) + " of " + std::to_string(GetTotal());
    return mState->phase == State::Phase::kSamples ? count + " presets' samples" : count + " playlists";
}

bool PlaylistArchiveImporter::IsDone() const { return mState->phase == State::Phase::kDone; }

bool PlaylistArchiveImporter::Succeeded() const { return IsDone() && mState->result; }

const std::vector<std::string>& PlaylistArchiveImporter::GetRefusals() const { return mState->refusals; }

bool ImportPlaylist(PlaylistController& playlists, const std::string& archivePath,
                    const std::vector<std::string>& instrumentKeys, std::vector<std::string>* refusals)
{
    try
    {
        PlaylistArchiveImporter importer(playlists, archivePath, instrumentKeys);
        while (importer.Step(std::chrono::milliseconds::max()))
        {
        }
        if (refusals != nullptr)
            refusals->insert(refusals->end(), importer.GetRefusals().begin(), importer.GetRefusals().end());
        return importer.Succeeded();
    }
    catch (const std::exception& e)
    {
        PlaylistImportReport(refusals).Refuse("An error occured while importing ", archivePath, ": ", e.what());
    }
    catch (...)
    {
        PlaylistImportReport(refusals).Refuse("An error occured while importing ", archivePath);
    }
    return false;
}

} // namespace Quarvin::JuceQuarvinLib
