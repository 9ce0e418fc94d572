#include "PresetDB/PlaylistArchiveImport.h"

#include "PresetDB/PlaylistController.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetTables.h"

#include "CLog.h"
#include "SafePath.h"
#include "ZipFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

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

// Unpacks every entry below the folder piece by piece, so that no entry is
// held in memory whole; entries that would land outside it are skipped.
bool UnpackPlaylistArchive(std::istream& in, const fs::path& folder, const std::string& archivePath)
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
        if (mRefusals != nullptr)
            mRefusals->push_back(text);
    }

private:
    std::vector<std::string>* mRefusals;
};

bool ImportPlaylistUnguarded(PlaylistController& pc, const std::string& archivePath,
                             const std::vector<std::string>& instrumentKeys, PlaylistImportReport& report)
{
    std::error_code ec;
    std::ifstream in(archivePath, std::ios::binary);
    if (!fs::exists(archivePath, ec) || ec || !in)
    {
        report.Refuse("Cannot read ", archivePath);
        return false;
    }
    const UnpackFolder unpacked;
    if (!unpacked.IsMade() || !UnpackPlaylistArchive(in, unpacked.Path(), archivePath))
    {
        report.Refuse("Cannot unpack ", archivePath);
        return false;
    }
    const fs::path& t = unpacked.Path();
    // The archive's own folder; archives written without one hold the description at the top.
    fs::path f = t / fs::path(archivePath).filename();
    if (!fs::exists(f / kConcertFileName, ec))
        f = t;
    bool result = true;
    for (const std::string& problem : pc.PrepareImportedFolder(f.string()))
    {
        report.Refuse(problem);
        result = false;
    }
    std::vector<PlaylistEntry> described;
    if (!PlaylistController::ParseFromFile(described, (f / kConcertFileName).string()))
    {
        report.Refuse("The archive ", archivePath, " describes no readable playlist");
        return false;
    }

    // One transaction and one reload (with its one rewrite of the concert
    // file) for the whole archive, however many playlists it holds.
    PlaylistController::Batch batch(pc);
    for (PlaylistEntry& q : described)
    {
        std::stable_sort(q.presets.begin(), q.presets.end(),
                         [](const PlaylistPresetRow& a, const PlaylistPresetRow& b) { return a.idx < b.idx; });
        std::vector<PresetData> kept;
        for (const PlaylistPresetRow& e : q.presets)
        {
            // Names from the description stay inside the playlist's folder.
            const auto p = IsSafePathComponent(q.name) ? ResolveUnder(f / q.name, fs::path(e.filePath))
                                                        : std::optional<fs::path>();
            PresetData preset;
            if (!p || !ReadPresetFile(p->string(), preset, kImportReadFlags))
            {
                report.Refuse("Failed to import playlist ", q.name, ": reading preset file ",
                              p ? p->string() : (f / q.name / e.filePath).string(), " failed.");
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
        // A playlist that cannot hold them all is not made, rather than left empty.
        const int most = pc.GetMaxPresetsPerPlaylist();
        if (kept.size() > static_cast<std::size_t>(most))
        {
            report.Refuse("Failed to import playlist ", q.name, ": it holds ", std::to_string(kept.size()),
                          " presets, more than the ", std::to_string(most), " a playlist may hold");
            result = false;
            continue;
        }
        const int index = pc.GetStoredPlaylistCount();
        if (index < 0 || !pc.CreatePlaylist(q.name, index, true))
        {
            report.Refuse("Failed to create playlist ", q.name, " while importing ", archivePath);
            result = false;
            continue;
        }
        if (pc.AddPresetsToPlaylist(kept, index, -1) != static_cast<int>(kept.size()))
        {
            report.Refuse("Failed to import playlist ", q.name, ": not every preset could be added");
            result = false;
        }
    }
    return result;
}

} // namespace

bool ImportPlaylist(PlaylistController& playlists, const std::string& archivePath,
                    const std::vector<std::string>& instrumentKeys, std::vector<std::string>* refusals)
{
    PlaylistImportReport report(refusals);
    try
    {
        return ImportPlaylistUnguarded(playlists, archivePath, instrumentKeys, report);
    }
    catch (const std::exception& e)
    {
        report.Refuse("An error occured while importing ", archivePath, ": ", e.what());
    }
    catch (...)
    {
        report.Refuse("An error occured while importing ", archivePath);
    }
    return false;
}

} // namespace Quarvin::JuceQuarvinLib
