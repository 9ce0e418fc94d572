/*
 * Maps preset identities to paths and moves presets between memory and disk. A save is serialised,
 * written to a temporary sibling, read back, compared and then renamed over the target; the
 * smaller helpers do the same without the comparison. A load parses the file, then settles names,
 * favourite state, variation and part fields, and converts old names last. Shared state is limited
 * to a hook behind a mutex and an atomic counter for temporary names.
 */
#include "Preset/PresetFiles.h"

#include "Preset/PresetArchive.h"
#include "Preset/PresetConversions.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetTables.h"

#include "CLog.h"
#include "PathUtils.h"
#include "Resources.h"
#include "SafePath.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

namespace
{

// A function-local static is built on first use and its construction is thread-safe, so the hook
// can be set from any static initialiser.
std::mutex& HookMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to shared state: hold HookMutex for as long as the reference is used.
std::function<void(const std::string&)>& BeforeCommitHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

void RunBeforeCommitHook(const std::string& tempPath)
{
    // The hook is copied under the lock and called outside it. Calling it with the lock held would
    // deadlock a hook that calls SetBeforeCommitHook.
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(HookMutex());
        hook = BeforeCommitHook();
    }
    if (hook)
        hook(tempPath);
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A status that cannot be read counts as absent, and so does a link whose target is gone,
    // because status follows links.
    return !ec && status.type() != fs::file_type::not_found;
}

// A sibling of path that no other writer of this process picks.
std::string TemporarySibling(const std::string& path)
{
    // Separates threads of this process; the process id in the name separates processes.
    static std::atomic<uint64_t> counter{0};
    // Only the start of a long name: the suffix must fit a 255-byte file name.
    constexpr std::size_t kKeptNameBytes = 200;
    const fs::path target(path);
    // The suffix adds 6 fixed characters, up to 10 digits of process id and up to 20 of counter:
    // 200 + 36 = 236 bytes, below the limit.
    const std::string name = target.filename().string().substr(0, kKeptNameBytes);
    // Staying in the target's folder keeps the later rename or link within one file system. The
    // leading dot makes the temporary a hidden file.
    return (target.parent_path() /
            ("." + name + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1))))
        .string();
}

bool CreateParentFolders(const std::string& path)
{
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has no folder to create.
    if (parent.empty())
        return true;
    std::error_code ec;
    // Folders that already exist are not an error here, so repeated saves pass through.
    fs::create_directories(parent, ec);
    if (ec)
    {
        CLog::Log("preset", CLog::kError, " [ WritePresetFile ] ", "could not create folder ", QuotePath(parent.string()),
                  " : ", ec.message());
        return false;
    }
    return true;
}

std::string ExceptionText(const std::exception& e)
{
    const std::string text = e.what();
    return text.empty() ? std::string() : " with error : " + text;
}

std::vector<std::string> NormalisedTags(const std::vector<std::string>& tags)
{
    // The tags as a file gives them back: split at '|', empty pieces
    // dropped, at most 100, sorted without duplicates.
    std::vector<std::string> pieces;
    for (const std::string& tag : tags)
    {
        std::size_t start = 0;
        while (start <= tag.size())
        {
            // With no further '|' the piece runs to the end of the tag. "b|a" and "a||" give b, a,
            // a; the sort and unique below leave a, b.
            const std::size_t bar = std::min(tag.find('|', start), tag.size());
            if (bar > start)
                pieces.push_back(tag.substr(start, bar - start));
            start = bar + 1;
        }
    }
    // The cut comes before sorting, so it keeps the first 100 pieces in their given order, and
    // duplicates count towards the limit.
    if (pieces.size() > 100)
        pieces.resize(100);
    std::sort(pieces.begin(), pieces.end());
    // unique drops only adjacent duplicates, which is why the sort has to come first.
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    return pieces;
}

bool IdsReadBackEqual(const PresetDataId& read, const PresetDataId& written)
{
    // Works on copies, so the caller's tags keep their order and duplicates.
    PresetDataId a = read;
    PresetDataId b = written;
    a.mTags = NormalisedTags(a.mTags);
    b.mTags = NormalisedTags(b.mTags);
    return a == b;
}

bool ListsReadBackEqual(const std::vector<PresetDataId>& read, const std::vector<PresetDataId>& written)
{
    if (read.size() != written.size())
        return false;
    // Position matters: the same parts in another order are not equal.
    for (std::size_t i = 0; i < read.size(); ++i)
        if (!IdsReadBackEqual(read[i], written[i]))
            return false;
    return true;
}

}  // namespace

namespace Testing
{
// An empty function switches the hook off, since RunBeforeCommitHook tests it before the call.
void SetBeforeCommitHook(std::function<void(const std::string&)> hook)
{
    std::lock_guard lock(HookMutex());
    BeforeCommitHook() = std::move(hook);
}
}  // namespace Testing

std::string QuotePath(const std::string& path)
{
    std::string quoted = "\"";
    for (const char c : path)
    {
        // The escape character is itself escaped, so the quoted form stays unambiguous: a"b&c
        // becomes "a&"b&&c".
        if (c == '"' || c == '&')
            quoted += '&';
        quoted += c;
    }
    return quoted + "\"";
}

std::string GetPresetsFolder()
{
    Resources* resources = Resources::GetInstance();
    // Trailing separators go first so that the parent is taken of the resources folder itself:
    // "/app/Resources/" leads to "/app/preset".
    const std::string candidateA =
        GetParentFolder(RemoveTrailingSeparators(resources->GetResourcesFolder())) + "/preset";
    // This stays the answer when neither candidate exists, so callers can receive a folder that is
    // not there.
    std::string result = candidateA;
    // Never made here: the bundle may be read-only, and saves go to the
    // user's presets folder.
    if (!Exists(candidateA))
    {
        const std::string candidateB = resources->GetProgramDataPath() + "/Quarvin/Presets";
        if (Exists(candidateB))
            result = candidateB;
    }
    CLog::Log("description", CLog::kInfo, "[CONF] Presets located on ", result);
    return result;
}

// front() is undefined on an empty string, so it is reached only after the component check has
// passed.
bool IsPresetFileName(const std::string& name) { return IsSafePathComponent(name) && name.front() != '.'; }

std::string GetPresetFilePath(const std::string& folder, const PresetDataId& id)
{
    // Both names become path components, so they are checked before any path is built. The front()
    // calls further down also rely on this check having run.
    if (!IsSafePathComponent(id.mPackName) || !IsSafePathComponent(id.mName))
    {
        CLog::Log("preset", CLog::kError, " [ GetPresetFilePath ] ",
                  "refused a pack or preset name that is not a plain file name : ", QuotePath(id.mPackName), " - ",
                  QuotePath(id.mName));
        return {};
    }
    // The browser never lists hidden files: such a preset would be saved and lost.
    if (id.mPackName.front() == '.' || id.mName.front() == '.')
    {
        CLog::Log("preset", CLog::kError, " [ GetPresetFilePath ] ", "refused a name starting with '.': ",
                  QuotePath(id.mPackName), " - ", QuotePath(id.mName));
        return {};
    }
    const fs::path relative = fs::path(id.mIsFactory ? kFactoryBank : kUserBank) / id.mPackName / id.mName;
    // A linked bank folder must not carry a save out of the presets folder.
    if (!ResolveUnder(folder, relative))
    {
        CLog::Log("preset", CLog::kError, " [ GetPresetFilePath ] ", "refused a path that leaves ", QuotePath(folder),
                  ": ", QuotePath(relative.string()));
        return {};
    }
    // ResolveUnder serves only as a check; the result is the plain join, with links left
    // unresolved.
    return (fs::path(folder) / relative).string();
}

bool PresetsReadBackEqual(const PresetData& read, const PresetData& written)
{
    if (!IdsReadBackEqual(read.mId, written.mId))
        return false;
    if (read.mValues.size() != written.mValues.size())
        return false;
    // Both containers are walked in step. The size check above keeps w from running past its end.
    for (auto r = read.mValues.begin(), w = written.mValues.begin(); r != read.mValues.end(); ++r, ++w)
    {
        // The tolerance is absolute: 0.5 and 0.500001 count as equal, 0.5 and 0.5001 do not.
        // String values further down must match exactly.
        const float difference = std::fabs(r->second - w->second);
        if (r->first != w->first || difference >= 0.00001f)
        {
            CLog::Log("preset", CLog::kInfo, "Preset are different ", r->first, " : ", r->second, " =/= ", w->first,
                      " : ", w->second);
            return false;
        }
    }
    if (read.mStringValues != written.mStringValues)
        return false;
    if (!ListsReadBackEqual(read.mChildren, written.mChildren))
        return false;
    // Sizes are compared first because the loop indexes both lists with the same i.
    if (read.mChildrenOfChildren.size() != written.mChildrenOfChildren.size())
        return false;
    for (std::size_t i = 0; i < read.mChildrenOfChildren.size(); ++i)
        if (!ListsReadBackEqual(read.mChildrenOfChildren[i], written.mChildrenOfChildren[i]))
            return false;
    return true;
}

void OpenPresetOutputFile(std::ofstream& out, const std::string& path, std::ios::openmode mode)
{
    out.open(path, mode | std::ios::out);
}

namespace
{
// Writes the bytes to a new temporary sibling of the path: its name, or empty
// when it could not be written (nothing is left behind then).
std::string WriteTemporarySibling(const std::string& path, const std::string& bytes)
{
    const std::string temp = TemporarySibling(path);
    std::ofstream out;
    OpenPresetOutputFile(out, temp, std::ios::binary | std::ios::trunc);
    // A failed open is reported by the empty name alone; there is nothing to remove.
    if (!out)
        return {};
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may reach the disk only on close, so the stream is tested after it. A full
    // disk could otherwise go unnoticed.
    out.close();
    if (!out)
    {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return {};
    }
    return temp;
}
}  // namespace

// Neither creates the parent folder nor reads the bytes back: the folder must exist, and callers
// that need a check do it themselves.
bool WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    const std::string temp = WriteTemporarySibling(path, bytes);
    if (temp.empty())
        return false;
    std::error_code ec;
    // Within one file system the rename swaps the directory entry in a single step, so a reader
    // opens either the old file or the new one, not a half-written one.
    fs::rename(temp, path, ec);
    if (ec)
    {
        // The result is already decided, so ec is reused and the outcome of the removal is
        // ignored.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// After a successful link both names share the same data, and unlinking the temporary leaves path
// as the only one. After a failed link the same unlink discards the data. Any link failure gives
// false, not just an existing target, for example a file system without hard links.
bool CreateFileAtomically(const std::string& path, const std::string& bytes)
{
    const std::string temp = WriteTemporarySibling(path, bytes);
    if (temp.empty())
        return false;
    // A hard link is made only where no file is, where a rename would replace it.
    const bool linked = ::link(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());
    return linked;
}

// Until the final rename only the temporary is touched, so each earlier failure can discard it and
// leave the target as it was. Parent folders that were created stay in place.
bool WritePresetFile(const std::string& path, PresetData& data)
{
    if (path.empty())
        return false;
    if (Exists(path))
        CLog::Log("preset", CLog::kInfo, " [ WritePresetFile ] ", "Writing preset to a file that already exists.",
                  QuotePath(path));
    if (!CreateParentFolders(path))
        return false;

    const std::string temp = TemporarySibling(path);
    const auto discard = [&temp] {
        std::error_code ignored;
        fs::remove(temp, ignored);
    };
    try
    {
        // Serialised before the file is opened, so a preset that cannot be serialised never
        // creates a temporary.
        const std::string bytes = WritePresetDataToString(data);
        std::ofstream out;
        OpenPresetOutputFile(out, temp, std::ios::binary | std::ios::trunc);
        if (!out)
        {
            CLog::Log("preset", CLog::kError, " [ WritePresetFile ] ",
                      "could not reopen preset for save for error checking permissions: ", path);
            return false;
        }
        CLog::Log("preset", CLog::kNotice, " [ WritePresetFile ] ", "save preset to file : ", path);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Thrown to reach the handler below, which logs and discards the partial file.
        if (!out)
            throw std::runtime_error("output stream error");
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, " [ WritePresetFile ] ", "Failed to write data to ", QuotePath(path),
                  ExceptionText(e));
        discard();
        return false;
    }

    try
    {
        // Runs inside the try block, so an exception from the hook abandons the save like a failed
        // check.
        RunBeforeCommitHook(temp);
        std::ifstream in(temp, std::ios::binary);
        if (!in)
            CLog::Log("preset", CLog::kError, " [ WritePresetFile ] ",
                      "could not reopen preset after save for error checking: ", path);
        // Starts from a fresh object, so a value that did not reach the file cannot be masked by
        // the one in memory.
        PresetData readBack;
        ReadPresetDataFromStream(in, readBack);
        if (!PresetsReadBackEqual(readBack, data))
        {
            CLog::Log("preset", CLog::kError, " [ WritePresetFile ] ", "error while writing preset ",
                      data.mId.ToString());
            discard();
            return false;
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, " [ WritePresetFile ] ", "Failed to check for errors in file ",
                  QuotePath(path), ExceptionText(e));
        discard();
        return false;
    }

    std::error_code ec;
    // The reading stream ended with the try block, so the temporary is closed by the time it is
    // renamed.
    fs::rename(temp, path, ec);
    if (ec)
    {
        CLog::Log("preset", CLog::kError, " [ WritePresetFile ] ", "Failed to write data to ", QuotePath(path),
                  " with error : ", ec.message());
        discard();
        return false;
    }
    return true;
}

void CheckPresetDataAgainstFileSystem(const std::string& path, PresetDataId& id)
{
    // For ".../User/Jazz/Soft" the name is Soft and the pack is Jazz, whatever the file says
    // inside.
    const fs::path file(path);
    const std::string name = file.filename().string();
    const std::string pack = file.parent_path().filename().string();
    if (id.mName == name && id.mPackName == pack)
        return;
    // The correction writes the file: never through a link that leads out
    // of the bank's parent folder.
    if (!IsSafePathComponent(pack) || !ResolveUnder(file.parent_path().parent_path(), fs::path(pack) / name))
    {
        // Leaves id with the names stored in the file, so the caller goes on with those.
        CLog::Log("preset", CLog::kError, " [ CheckPresetDataAgainstFileSystem ] ", "not corrected through a link: ",
                  QuotePath(path));
        return;
    }
    // The whole preset is read again because the caller may hold only its id, as ReadPresetId
    // does, and the rewrite needs the values too. Exceptions pass to the caller's handler.
    std::ifstream in(path, std::ios::binary);
    PresetData corrected;
    ReadPresetDataFromStream(in, corrected);
    corrected.mId.mName = name;
    corrected.mId.mPackName = pack;
    if (!WriteFileAtomically(path, WritePresetDataToString(corrected)))
        CLog::Log("preset", CLog::kError, " [ CheckPresetDataAgainstFileSystem ] ",
                  "could not reopen preset for save for error checking permissions: ", path);
    else
        CLog::Log("preset", CLog::kNotice, " [ CheckPresetDataAgainstFileSystem ] ", "save preset to file : ", path);
    // Set even when the write failed: the caller still sees the names on disk, and the next read
    // with the check tries the correction again.
    id.mName = name;
    id.mPackName = pack;
}

std::string GetFactoryModifiedInfoPath(const std::string& presetPath)
{
    fs::path path(presetPath);
    std::vector<fs::path> tail;
    // Takes up to four trailing components and puts the edit folder in front of them.
    // "/data/preset/Factory/Jazz/Soft" becomes "/data", the edit folder, then
    // "preset/Factory/Jazz/Soft.info". A shorter path stops early with the components it has.
    for (int i = 0; i < 4 && path.has_relative_path(); ++i)
    {
        tail.push_back(path.filename());
        path = path.parent_path();
    }
    fs::path info = path / kFactoryEditFolder;
    for (auto it = tail.rbegin(); it != tail.rend(); ++it)
        info /= *it;
    // Appended as text, so an extension in the preset name is kept: "a.b" gives "a.b.info".
    return info.string() + ".info";
}

void ReadFactoryModifiedInfo(const std::string& presetPath, PresetDataId& id)
{
    std::ifstream in(GetFactoryModifiedInfoPath(presetPath), std::ios::binary);
    // No side file is the normal case for a preset never marked; the flag read from the preset
    // then stands.
    if (!in)
        return;
    PresetDataFactoryModified info;
    ReadFactoryModifiedFromString(ReadWholeStream(in), info);
    id.mIsFavorite = info.mIsFavorite;
}

bool WriteFactoryModifiedInfo(const std::string& presetPath, const PresetDataId& id)
{
    const std::string path = GetFactoryModifiedInfoPath(presetPath);
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    PresetDataFactoryModified info;
    info.mIsFavorite = id.mIsFavorite;
    // The folder error is tested first, so no write is tried when the folder could not be made.
    if (error || !WriteFileAtomically(path, WriteFactoryModifiedToString(info)))
    {
        CLog::Log("preset", CLog::kError, " [ WriteFactoryModifiedInfo ] ", "could not write ", QuotePath(path));
        return false;
    }
    return true;
}

bool ReadPresetFile(const std::string& path, PresetData& out, uint32_t flags)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        CLog::Log("preset", CLog::kError, " [ ReadPresetFile ] ", "Could not read preset. File not found: ", path);
        return false;
    }
    try
    {
        ReadPresetDataFromStream(in, out);
        // Comes before the other repairs, since it may rewrite the file from its stored content
        // and should not carry derived values into it.
        if (flags & kReadCheckFileSystem)
            CheckPresetDataAgainstFileSystem(path, out.mId);
        if (out.mId.mIsFactory)
            ReadFactoryModifiedInfo(path, out.mId);
        // Here -1 means the index is still unknown. The returned false is ignored because
        // DeriveVariationIndex has set 0 by then.
        if (out.mId.mVariationIndex == -1)
            DeriveVariationIndex(out);
        // Filled in only when both part fields are zero; one that is already set keeps the pair as
        // stored.
        if (IsMultiPartHost(out.mId.mInstrumentId) && out.mId.mInstrumentPart1 == 0 && out.mId.mInstrumentPart2 == 0)
            SetPartInstruments(out);
        // Conversion comes last, so the steps above look parameters up under the names the file
        // uses.
        if (flags & kReadConvert)
            ConvertPresetNames(out);
        CLog::Log("preset", CLog::kInfo, " [ ReadPresetFile ] ", "+ preset ", out.mId.mName, " in bank ",
                  out.mId.mPackName, " from file ", path);
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, " [ ReadPresetFile ] ", "Invalid preset : could not read data ", path,
                  ExceptionText(e));
        return false;
    }
}

// Uses the smaller parse helper and handles only the id. Without the parameter values no variation
// can be derived, so variation and part fields stay as stored.
bool ReadPresetId(const std::string& path, PresetDataId& out, uint32_t flags)
{
    try
    {
        std::ifstream in(path, std::ios::binary);
        PresetDataParseHelper helper;
        ReadPresetDataParseHelper(ReadWholeStream(in), helper);
        // Assigned only after the parse, so one that throws leaves out untouched.
        out = helper.mId;
        if (flags & kReadCheckFileSystem)
            CheckPresetDataAgainstFileSystem(path, out);
        if (out.mIsFactory)
            ReadFactoryModifiedInfo(path, out);
        if (flags & kReadConvert)
            ConvertPresetTypeNames(out);
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, " [ ReadPresetId ] ", "Invalid preset : could not read data ", path,
                  ExceptionText(e));
        return false;
    }
}

std::string GetModeMarkerFolder()
{
    return Resources::GetInstance()->GetProgramDataPath() + "/Quarvin";
}

SpecialModes ReadModeMarkerFiles()
{
    SpecialModes modes;
    const std::string folder = GetModeMarkerFolder();
    const std::string soundDesign = folder + "/sounddesignmode.txt";
    // The sound design marker wins: the validator marker is looked for only when it is absent.
    if (Exists(soundDesign))
    {
        modes.mSoundDesign = true;
        std::ifstream in(soundDesign, std::ios::binary);
        char first = '\0';
        // Only a leading '0' turns factory saving off; an empty or unreadable marker, or any other
        // first character, leaves it on.
        modes.mFactorySave = !(in.get(first) && first == '0');
    }
    else
        modes.mValidator = Exists(folder + "/validatormode.txt");
    return modes;
}

}  // namespace Quarvin::JuceQuarvinLib
