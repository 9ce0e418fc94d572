// Carrying sample files along with exported presets, and placing them in the
// samples folder when such presets come back.

#include "Samples/SampleExport.h"
#include "Samples/SamplesManager.h"

#include "CLog.h"
#include "SafePath.h"
#include "LogAssert.h"

#include <Poco/DigestEngine.h>
#include <Poco/MD5Engine.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace Quarvin::WrapperLib
{
namespace
{
using AudioSample = JuceQuarvinLib::ISamplesManager::AudioSample;

// The result keeps its dot and its case: "kick.wav" gives ".wav". The ignored extensions are
// compared with it exactly.
std::string ExtensionOf(const std::string& path)
{
    const fs::path name = fs::path(path).filename();
    if (name == "." || name == "..")
        return {};
    return name.extension().string();
}

// "Factory" or "User", the sample's export subfolder, the bank, the file name.
std::string StandardDestination(const JuceQuarvinLib::PresetData& preset, const SampleExportHelper& settings,
                                size_t position, const std::string& samplePath)
{
    // For example a user preset of pack "Bank" with subfolder "Loops" and sample "x/a.wav" gives
    // "User/Loops/Bank/a.wav". The sample's own folders are dropped.
    fs::path destination = preset.mId.mIsFactory ? "Factory" : "User";
    if (position < settings.mExportSubfolders.size() && !settings.mExportSubfolders[position].empty())
        destination /= settings.mExportSubfolders[position];
    destination /= preset.mId.mPackName;
    destination /= fs::path(samplePath).filename();
    return destination.generic_string();
}

// The name joined to the samples folder, or none when it would leave it.
std::optional<std::string> UnderSamplesFolder(const std::string& folder, const std::string& name)
{
    const auto resolved = Quarvin::ResolveUnder(folder, NormalizePath(name));
    if (!resolved)
        return std::nullopt;
    return resolved->generic_string();
}

bool ImportPathExists(const std::string& path)
{
    // With an error code a failed query counts as "not there" instead of throwing.
    std::error_code error;
    return fs::exists(path, error);
}

// Asked before contents are compared, because a directory of the same name would make the size
// query in HasSameContent throw.
bool ImportIsRegularFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool SameImportedContent(const std::string& path, const SamplesManager::ImportEntry& entry,
                         const std::atomic<bool>* stop)
{
    // The data file, when named, stands for the entry's bytes and mContent is not looked at. Only
    // this comparison is given the stop flag; the one in memory runs to its end.
    if (!entry.mDataFile.empty())
        return Quarvin::SameFileBytes(path, entry.mDataFile, stop);
    std::istringstream stream(entry.mContent, std::ios::binary);
    return HasSameContent(path, stream, entry.mContent.size());
}

void StoreReference(JuceQuarvinLib::PresetData& preset, const std::string& key, const AudioSample& reference)
{
    preset.mStringValues[key] = reference.Serialize();
}
} // namespace

// Digests from the stream's current position to its end and leaves it consumed. The last read
// usually fails for want of a full block, so gcount decides: 10000 bytes come as 8192 and then
// 1808.
std::string ComputeMd5Hex(std::istream& stream)
{
    Poco::MD5Engine engine;
    char block[8192];
    while (stream)
    {
        stream.read(block, sizeof(block));
        const std::streamsize got = stream.gcount();
        if (got <= 0)
            break;
        engine.update(block, static_cast<std::size_t>(got));
    }
    return Poco::DigestEngine::digestToHex(engine.digest());
}

// Files of another length are told apart without reading either side. The stream must stand at its
// start and hold size bytes; it is used up, so each comparison needs a fresh one.
bool HasSameContent(const std::string& path, std::istream& stream, uint64_t size)
{
    // Throws for a path that is not a regular file, as the size query does.
    if (fs::file_size(path) != size)
        return false;
    std::ifstream file(path, std::ios::binary);
    const std::string fileDigest = ComputeMd5Hex(file);
    return fileDigest == ComputeMd5Hex(stream);
}

// Copies no file: it appends one record of source and destination per sample and points the preset
// at the destination. A sample that is skipped adds no record and keeps its old reference.
void SamplesManager::ExportSamples(JuceQuarvinLib::PresetData& preset, std::vector<ExportRecord>& records,
                                   const SampleExportHelper& settings, const std::string& namePrefix, bool inApp)
{
    // Both conditions are needed to override the ignored extensions and folders.
    const bool exportAll = inApp && settings.mFullInAppExport;
    for (size_t m = 0; m < settings.mSampleParams.size(); ++m)
    {
        const std::string key = namePrefix + settings.mSampleParams[m];
        const auto value = preset.mStringValues.find(key);
        if (value == preset.mStringValues.end())
            continue;
        const AudioSample reference(value->second);
        const std::string path = reference.GetPath();
        if (path.empty())
            continue;
        const std::string extension = ExtensionOf(path);
        const bool ignoredExtension =
            std::find(settings.mIgnoredExportExtensions.begin(), settings.mIgnoredExportExtensions.end(),
                      extension) != settings.mIgnoredExportExtensions.end();
        if (ignoredExtension && !exportAll)
            continue;
        ExportRecord record;
        // A reference comes from a preset: only a file of the samples folder
        // (or of the user's own samples) goes into a bundle, never one it
        // merely names.
        std::optional<fs::path> source;
        // Absolute references are not checked against the ignored folders, and their record gets
        // no base folder.
        if (fs::path(path).has_root_directory())
        {
            // The samples folder comes first; once a source is found the other folder is passed
            // over.
            for (const std::string& folder : {settings.mSamplesFolder, settings.mUserSamplesFolder})
            {
                const auto base = folder.empty() ? std::nullopt : Quarvin::ResolveUnder(folder, "");
                if (!base || source)
                    continue;
                std::error_code error;
                // Links and ".." are resolved before the comparison, so the real location counts.
                // Against "/s/Samples", "/s/Samples/a/k.wav" becomes "a/k.wav" and is taken, while
                // "/s/Other/k.wav" becomes "../Other/k.wav" and is refused.
                const fs::path inside = fs::weakly_canonical(path, error).lexically_relative(*base);
                if (!error && !inside.empty() && *inside.begin() != "..")
                    source = Quarvin::ResolveUnder(*base, inside);
            }
        }
        else if (const auto base = Quarvin::ResolveUnder(settings.mSamplesFolder, ""))
        {
            // A plain substring test: the folder "Loops" also matches "MyLoops/a.wav".
            const bool ignoredFolder =
                std::any_of(settings.mIgnoredExportFolders.begin(), settings.mIgnoredExportFolders.end(),
                            [&](const std::string& folder) { return path.find(folder) != std::string::npos; });
            if (ignoredFolder && !exportAll)
                continue;
            source = Quarvin::ResolveUnder(*base, NormalizePath(path));
            record.mBaseFolder = settings.mSamplesFolder;
            // A user sample lies in the user's own samples folder.
            std::error_code error;
            // The user folder is tried only when the samples folder lacks the file. If both lack
            // it, the samples folder path stays and the record is still made.
            if (source && !settings.mUserSamplesFolder.empty() && !fs::exists(*source, error))
                if (const auto user = Quarvin::ResolveUnder(settings.mUserSamplesFolder, NormalizePath(path));
                    user && fs::exists(*user, error))
                {
                    source = user;
                    record.mBaseFolder = settings.mUserSamplesFolder;
                }
        }
        if (!source)
        {
            CLog::Log("internal", CLog::kError, "Sample outside the samples folder left out of the export: ", path);
            continue;
        }
        record.mSource = source->generic_string();
        record.mDestination = StandardDestination(preset, settings, m, path);
        // Record and reference carry the same name, by which the import later matches the preset
        // to its file.
        StoreReference(preset, key, AudioSample(record.mDestination, 0, 0));
        records.push_back(std::move(record));
    }
}

// Settles where each referenced sample goes. An entry that must be written ends with its full
// target path as mName; one whose bytes are already on disk is erased. The preset's reference
// changes whenever the final place differs from the one it named. Entries that no parameter refers
// to stay untouched.
void SamplesManager::ImportSamplesFromArchive(JuceQuarvinLib::PresetData& preset, std::vector<ImportEntry>& entries,
                                              const SampleExportHelper& settings, const std::string& namePrefix,
                                              const std::atomic<bool>* stop)
{
    const std::string& folder = settings.mSamplesFolder;
    // A null flag means the import cannot be stopped. After a stop, preset and entries may be only
    // partly rewritten.
    const auto stopped = [stop] { return stop != nullptr && stop->load(); };
    for (size_t i = 0; i < settings.mSampleParams.size() && !stopped(); ++i)
    {
        const std::string key = namePrefix + settings.mSampleParams[i];
        const auto value = preset.mStringValues.find(key);
        if (value == preset.mStringValues.end())
            continue;
        const AudioSample reference(value->second);
        const std::string wanted = NormalizePath(reference.GetPath());
        if (wanted.empty())
            continue;
        // Names that would leave the samples folder are never taken.
        auto entry = entries.end();
        if (UnderSamplesFolder(folder, wanted))
            entry = std::find_if(entries.begin(), entries.end(),
                                 [&](const ImportEntry& e) { return NormalizePath(e.mName) == wanted; });
        std::optional<std::string> joined;
        if (entry != entries.end())
            joined = UnderSamplesFolder(folder, entry->mName);
        if (!joined)
        {
            CLog::Log("internal", CLog::kError, "Couldn't find sample file ", wanted, " in imported archive.", " (",
                      SourceBaseName(__FILE__), ":", __LINE__, ")");
            continue;
        }

        std::string target = *joined;
        // The named place is free. Unless it already is the standard place for this preset, the
        // sample moves to the standard one and the reference follows.
        if (!ImportPathExists(target))
        {
            const std::string destination = StandardDestination(preset, settings, i, entry->mName);
            if (fs::path(destination) == fs::path(entry->mName))
            {
                entry->mName = target;
                continue;
            }
            const auto destinationTarget = UnderSamplesFolder(folder, destination);
            if (!destinationTarget)
            {
                CLog::Log("internal", CLog::kError, "Couldn't find sample file ", wanted, " in imported archive.");
                continue;
            }
            target = *destinationTarget;
            StoreReference(preset, key, AudioSample(destination, 0, reference.mNodeIndex));
            if (!ImportPathExists(target))
            {
                entry->mName = target;
                continue;
            }
            // The standard place is taken as well. The entry takes its relative name, so that the
            // numbering below starts from it and not from the archive's name.
            entry->mName = destination;
        }
        // The same sample is already installed and the reference names it, so nothing is left to
        // write. Erasing invalidates the iterator, hence the immediate continue.
        if (ImportIsRegularFile(target) && SameImportedContent(target, *entry, stop))
        {
            entries.erase(entry);
            continue;
        }
        // Another file holds the name. Numbers are tried from 1 until one is free or holds these
        // same bytes: if 1 is taken by other audio and 2 is absent, n ends at 2. Importing the
        // same bundle again thus finds its earlier numbered copy instead of adding one more.
        int n = 1;
        std::string candidate;
        for (;; ++n)
        {
            if (stopped())
                return;
            candidate = MakeNumberedFileName(target, n);
            if (!ImportPathExists(candidate) ||
                (ImportIsRegularFile(candidate) && SameImportedContent(candidate, *entry, stop)))
                break;
        }
        // A stop raised during the last comparison is caught here, before its answer renames or
        // erases anything.
        if (stopped())
            return;
        // The same n is applied to the relative name, so the reference and the file on disk agree.
        // The reference must be stored before the next step, which replaces this name by the full
        // path or drops the entry.
        entry->mName = MakeNumberedFileName(entry->mName, n);
        StoreReference(preset, key, AudioSample(entry->mName, 0, reference.mNodeIndex));
        if (!ImportPathExists(candidate))
            entry->mName = candidate;
        else
            entries.erase(entry);
    }
}

// Runs the import on a bundle's file list. Contents are moved out and back, not copied, and files
// already installed are missing from the list afterwards.
void SamplesManager::ImportSamplesIntoBundleFiles(JuceQuarvinLib::PresetData& preset,
                                                  std::vector<JuceQuarvinLib::FileToImport>& files,
                                                  const SampleExportHelper& settings, const std::string& namePrefix,
                                                  const std::atomic<bool>* stop)
{
    std::vector<ImportEntry> entries;
    entries.reserve(files.size());
    for (auto& file : files)
        entries.push_back({std::move(file.mFilePath), std::move(file.mFileData), std::move(file.mDataFile)});
    ImportSamplesFromArchive(preset, entries, settings, namePrefix, stop);
    const auto root = Quarvin::ResolveUnder(settings.mSamplesFolder, "");
    files.clear();
    for (auto& entry : entries)
    {
        std::string name = std::move(entry.mName);
        // Full target paths become relative to the samples folder again: under "/s/Samples",
        // "/s/Samples/User/Bank/a.wav" turns into "User/Bank/a.wav". Relative names, left by
        // entries the import did not place, pass unchanged.
        if (root && fs::path(name).is_absolute())
            name = fs::path(name).lexically_relative(*root).generic_string();
        files.push_back({std::move(name), std::move(entry.mContent), std::move(entry.mDataFile)});
    }
}

} // namespace Quarvin::WrapperLib
