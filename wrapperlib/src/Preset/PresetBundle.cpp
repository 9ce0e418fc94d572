/*
 * Packs presets and the sample files they use into a ZIP bundle, and unpacks such a bundle into
 * presets and files on disk. Export prepares a preset in place, turns it into a text archive with
 * an optional file list behind it, and adds that as one ZIP entry. The target path is written only
 * once the whole ZIP stands in memory. Import works in two passes: it first reads and checks the
 * entries, collecting presets, planned files and refusals, and goes on to write files and hand
 * over presets only if nothing was refused.
 */
#include "Preset/PresetBundle.h"

#include "Preset/PresetArchive.h"
#include "Preset/PresetConversions.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetParts.h"
#include "Preset/PresetTables.h"

#include "CLog.h"
#include "SafePath.h"
#include "ZipFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

namespace
{

// Strips spaces only; tabs and other whitespace stay. A name made up of spaces ends up empty,
// which Import relies on when it decides whether to skip an entry.
void TrimTrailingBlanks(std::string& text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
}

// Appends the files the hook listed as a second archive; false when they
// are more than an import would read back.
bool AddFilesToStream(std::string& entry, const std::vector<FileToExport>& files)
{
    std::vector<FileToImport> records;
    for (const FileToExport& file : files)
    {
        std::error_code ec;
        // A missing file is only logged here. Opening it then fails too, so the loop moves on and
        // the entry is written without that file.
        if (!fs::exists(file.mSourcePath, ec))
            CLog::Log("preset", CLog::kError, " [ AddFilesToStream ] ", "Couldn't find file to export: ",
                      file.mSourcePath);
        std::ifstream in(file.mSourcePath, std::ios::binary);
        if (!in)
            continue;
        try
        {
            records.push_back({file.mBundlePath, ReadWholeStream(in, kMaxFileListSize)});
        }
        catch (const std::exception&)
        {
            CLog::Log("preset", CLog::kError, " [ AddFilesToStream ] ", "Failed to read file for export: ",
                      file.mSourcePath);
        }
    }
    if (records.empty())
        return true;
    std::string list = WriteFileListToString(records);
    // The contents now sit in list as well, so the first copy is dropped before the read-back
    // makes another; sample files can be large.
    records.clear();
    // One limit on both sides: the list is read back as an import reads it.
    try
    {
        std::vector<FileToImport> readBack;
        ReadFileListFromString(list, readBack);
    }
    catch (const std::exception&)
    {
        return false;
    }
    entry += list;
    return true;
}

constexpr std::size_t kMaxFileNameBytes = 255;

// Folds A to Z only, independent of the locale, so "Kit/Kick.WAV" gives ".wav". A name such as
// "Kit/.wav" has no extension for std::filesystem and gives an empty string.
std::string LowerExtension(const fs::path& path)
{
    std::string extension = path.extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// Compares sizes first, so a file of another length is never read. Any filesystem error counts as
// a mismatch.
bool HoldsExactly(const fs::path& path, const std::string& bytes)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != bytes.size() || ec)
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string content(bytes.size(), '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    return in && content == bytes;
}

// One carried file, checked before anything is written.
struct PlannedFile
{
    fs::path mTarget;
    // Points into the FileToImport held by Import, which has to outlive the plan and stay
    // unchanged until the files are written.
    const std::string* mData = nullptr;
    bool mAlreadyThere = false;
};

// Why the file cannot be written as the rules say; empty when it can.
std::string PlanFile(const FileToImport& file, const ImportFileRules& rules, std::vector<PlannedFile>& planned)
{
    if (rules.mRoot.empty())
        return "no samples folder takes its files";
    const fs::path relative(file.mFilePath);
    if (relative.parent_path().empty())
        return "a file name without a folder";
    // The comparison is exact, so the entries of mExtensions must already be lower case and carry
    // their dot.
    const std::string extension = LowerExtension(relative);
    if (std::find(rules.mExtensions.begin(), rules.mExtensions.end(), extension) == rules.mExtensions.end())
        return "not a sample file";
    // The target is resolved below mRoot first, then checked again relative to the owned folder.
    // With "Kits" as owned folder, "Other/a.wav" lies under the root but is "../Other/a.wav" seen
    // from "Kits", which the last ResolveUnder is there to turn down. The owned folder itself is
    // no valid target either.
    const auto target = ResolveUnder(rules.mRoot, relative);
    const auto owned = ResolveUnder(rules.mRoot, rules.mOwnedFolder);
    if (!target || !owned || target->filename().empty() || *target == *owned ||
        !ResolveUnder(*owned, target->lexically_relative(*owned)))
        return "outside the folder it belongs to";
    // Two presets may carry the same sample. Equal contents share the one planned entry, since
    // creating the file a second time would fail; differing contents are refused because only one
    // could be kept.
    for (const PlannedFile& other : planned)
        if (other.mTarget == *target)
        {
            if (*other.mData != file.mFileData)
                return "carried twice with different contents";
            return {};
        }
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing; HoldsExactly
    // then finds no regular file behind it and the target is refused.
    const bool exists = fs::exists(fs::symlink_status(*target, ec));
    if (exists && !HoldsExactly(*target, file.mFileData))
        return "would replace an existing file";
    planned.push_back({*target, &file.mFileData, exists});
    return {};
}

// Writes the planned files; on a failure removes the ones it made.
bool WritePlannedFiles(const std::vector<PlannedFile>& planned, std::string& failure)
{
    // Holds just the files created by this call, so the rollback never removes one that was there
    // before. Folders made on the way are left in place.
    std::vector<fs::path> written;
    for (const PlannedFile& file : planned)
    {
        if (file.mAlreadyThere)
            continue;
        std::error_code ec;
        fs::create_directories(file.mTarget.parent_path(), ec);
        if (ec || !CreateFileAtomically(file.mTarget.string(), *file.mData))
        {
            failure = QuotePath(file.mTarget.string()) + ": could not be written";
            for (const fs::path& made : written)
                fs::remove(made, ec);
            return false;
        }
        written.push_back(file.mTarget);
    }
    return true;
}

}  // namespace

std::string BundleEntryName(const PresetDataId& id)
{
    if (!IsSafePathComponent(id.mPackName) || !IsSafePathComponent(id.mName))
        return {};
    // Without an instrument name the leading part is dropped along with its slash, so the entry
    // never starts with "/".
    const std::string instrument = GetInstrumentName(id.mInstrumentId);
    return (instrument.empty() ? std::string() : instrument + "/") + kUserBank + "/" + id.mPackName + "/" + id.mName;
}

std::string StripNumericSuffix(const std::string& text)
{
    const std::size_t bar = text.rfind('_');
    const std::string rest = bar == std::string::npos ? text : text.substr(bar + 1);
    // strtol reports overflow only through errno, which must be cleared first. Where long has 64
    // bits, a value like 3000000000 raises no ERANGE, and the INT32 bounds catch it instead.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(rest.c_str(), &end, 10);
    if (end == rest.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return text;
    return bar == std::string::npos ? text : text.substr(0, bar);
}

bool Export(const std::string& path, std::vector<PresetData>& presets, const ExportHook& hook, EmptyBundle empty)
{
    std::error_code ec;
    if (fs::exists(path, ec))
        CLog::Log("preset", CLog::kError, " [ Export ] ",
                  "This file is already existing, delete it before exporting: ", path);
    ZipFile zip;
    std::size_t entries = 0;
    for (PresetData& preset : presets)
    {
        // Has to come before the entry name and the archive are made, as both are built from the
        // converted preset.
        if (preset.mId.mInstrumentId == kHostInstrumentId && preset.mId.mMode == 0)
            ConvertTonehallSlotToPluginSingle(preset, 1);
        if (preset.mId.mIsFactory)
        {
            // The factory names are kept as the original names before the flag is cleared, so the
            // archive written below still tells where the preset came from.
            preset.mId.mOriginalPackName = preset.mId.mPackName;
            preset.mId.mOriginalPresetName = preset.mId.mName;
            preset.mId.mIsFactory = false;
        }
        // Taken before the hook runs, so a hook that renames the preset changes the archive but
        // not the entry name.
        const std::string name = BundleEntryName(preset.mId);
        if (name.empty())
        {
            CLog::Log("preset", CLog::kError, " [ Export ] ", "refused a preset whose names are not plain file names: ",
                      preset.mId.ToString());
            continue;
        }
        std::vector<FileToExport> files;
        if (hook)
            hook(preset, files);
        std::string entry = WritePresetDataToString(preset);
        if (!files.empty() && !AddFilesToStream(entry, files))
        {
            CLog::Log("preset", CLog::kError, " [ Export ] ", "the samples of ", preset.mId.ToString(),
                      " are more than a bundle may carry: nothing written");
            // Nothing has touched path yet, so an earlier bundle there survives; the presets
            // handled so far keep their in-place changes.
            return false;
        }
        std::istringstream input(entry);
        if (zip.AddFile(name, input))
            ++entries;
        else
            CLog::Log("preset", CLog::kWarning, " [ Export ] ", "entry refused by the bundle: ", name);
    }
    // A bundle holding no preset would be a success in name only.
    if (entries == 0 && empty == EmptyBundle::kRefuse)
    {
        CLog::Log("preset", CLog::kError, " [ Export ] ", "no preset to export: nothing written to ", QuotePath(path));
        return false;
    }
    std::ostringstream output;
    zip.Write(output);
    if (!output || !WriteFileAtomically(path, output.str()))
    {
        CLog::Log("preset", CLog::kError, " [ Export ] ", "could not write the bundle ", QuotePath(path));
        return false;
    }
    return true;
}

std::string PresetNameProblem(const PresetDataId& id)
{
    // Must stay the first check: front() below is undefined on an empty string, so it relies on
    // IsSafePathComponent having turned such names down.
    if (!IsSafePathComponent(id.mName) || !IsSafePathComponent(id.mPackName))
        return "its names are not plain file names";
    if (id.mName.size() > kMaxFileNameBytes || id.mPackName.size() > kMaxFileNameBytes)
        return "a name longer than 255 bytes";
    // Hidden files are never listed by the browser.
    if (id.mName.front() == '.' || id.mPackName.front() == '.')
        return "a name starting with '.'";
    if (id.mPlaylistPreset != 0)
        return "a playlist's preset";
    return {};
}

ImportReport Import(const std::string& path, std::vector<PresetData>& presets, const ImportHook& hook,
                    const ImportFileRules& rules)
{
    ImportReport report;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
    {
        report.mRefused.push_back(QuotePath(path) + ": not a regular file");
        CLog::Log("preset", CLog::kError, " [ Import ] ", "can only import regular files : ", path);
        return report;
    }
    ZipFile zip;
    try
    {
        std::ifstream in(path, std::ios::binary);
        zip.Read(in);
    }
    catch (const std::exception& e)
    {
        const std::string why = e.what();
        // Keeps the first line of the message only; without a line break, find returns npos and
        // substr keeps it all.
        report.mRefused.push_back(QuotePath(path) + ": not a bundle: " + why.substr(0, why.find('\n')));
        CLog::Log("preset", CLog::kError, " [ Import ] ", "not a bundle: ", QuotePath(path), " ", e.what());
        return report;
    }
    report.mRead = true;

    // Every entry and file is checked before the first byte is written.
    std::vector<PresetData> taken;
    std::vector<std::vector<FileToImport>> carried;
    // At most one element is added per ZIP entry, so the vector never reallocates while planned
    // points at the file data inside it.
    carried.reserve(zip.mDatas.size());
    std::vector<PlannedFile> planned;
    for (const auto& [name, data] : zip.mDatas)
    {
        // The init-capture is needed because a structured binding cannot be captured directly
        // before C++20.
        const auto refuse = [&report, &entry = name](const std::string& why) {
            report.mRefused.push_back(entry + ": " + why);
        };
        try
        {
            PresetData preset;
            const std::size_t used = ReadPresetDataPrefix(data, preset);
            TrimTrailingBlanks(preset.mId.mName);
            TrimTrailingBlanks(preset.mId.mPackName);
            // An entry with both names empty is passed over without a refusal. If just one is
            // empty, it goes on to the name check.
            if (preset.mId.mName.empty() && preset.mId.mPackName.empty())
                continue;
            std::vector<FileToImport>& files = carried.emplace_back();
            // More than one character must follow the archive to count as a file list. With used
            // at 500, an entry of 501 characters has none, while one of 502 is read from offset
            // 500.
            if (used + 1 < data.size())
                ReadFileListFromString(std::string_view(data).substr(used), files);
            // An imported preset is the user's, and so are the files it brings.
            preset.mId.mIsFactory = false;
            // A fresh copy for each entry, so what the hook changes for one preset does not carry
            // over to the next.
            ImportFileRules entryRules = rules;
            if (const std::string why = hook ? hook(preset, files, entryRules) : std::string(); !why.empty())
            {
                refuse(why);
                continue;
            }
            ConvertPresetTypeNames(preset.mId);
            // Checked after the hook and the conversion, because the hook may have renamed the
            // preset.
            if (const std::string why = PresetNameProblem(preset.mId); !why.empty())
            {
                refuse(why);
                continue;
            }
            // The loop goes on after a refusal so that the report names each unfit file. Files
            // already planned for this preset can stay in the plan, as one refusal stops all
            // writing.
            bool filesFit = true;
            for (const FileToImport& file : files)
                if (const std::string why = PlanFile(file, entryRules, planned); !why.empty())
                {
                    refuse(QuotePath(file.mFilePath) + " " + why);
                    filesFit = false;
                }
            if (!filesFit)
                continue;
            // The name is recorded before the preset is moved away on the next line.
            report.mImported.push_back(preset.mId.mPackName + "/" + preset.mId.mName);
            taken.push_back(std::move(preset));
        }
        catch (const std::exception& e)
        {
            // A damaged entry refuses itself only; the remaining entries are still checked, so one
            // import reports all their problems.
            const std::string text = e.what();
            refuse(text.empty() ? std::string("not a preset") : text);
        }
    }
    std::string failure;
    // The short circuit keeps the disk untouched once anything was refused. A write failure
    // becomes a refusal itself and takes the same way out below.
    if (report.mRefused.empty() && !WritePlannedFiles(planned, failure))
        report.mRefused.push_back(failure);
    if (!report.mRefused.empty())
    {
        for (const std::string& refusal : report.mRefused)
            CLog::Log("preset", CLog::kError, " [ Import ] ", QuotePath(path), " refused: ", refusal);
        report.mImported.clear();
        return report;
    }
    // Reached only when the files are in place, so the caller's vector never receives presets from
    // a failed import.
    for (PresetData& preset : taken)
        presets.push_back(std::move(preset));
    return report;
}

}  // namespace Quarvin::JuceQuarvinLib
