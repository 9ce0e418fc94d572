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

void TrimTrailingBlanks(std::string& text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
}

// Appends the files the hook listed as a second archive.
void AddFilesToStream(std::string& entry, const std::vector<FileToExport>& files)
{
    std::vector<FileToImport> records;
    for (const FileToExport& file : files)
    {
        std::error_code ec;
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
    if (!records.empty())
        entry += WriteFileListToString(records);
}

bool WriteAdditionalFile(const FileToImport& file, const std::string& fileRoot)
{
    const fs::path relative(file.mFilePath);
    if (relative.parent_path().empty())
    {
        CLog::Log("preset", CLog::kError, " [ Import ] ", "Additional file: ", file.mFilePath,
                  " has an empty parent directory");
        return false;
    }
    const auto target = ResolveUnder(fileRoot, relative);
    if (!target || target->filename().empty())
    {
        CLog::Log("preset", CLog::kError, " [ Import ] ", "Additional file: ", QuotePath(file.mFilePath),
                  " is outside the folder it belongs to: refused");
        return false;
    }
    std::error_code ec;
    fs::create_directories(target->parent_path(), ec);
    if (ec || !WriteFileAtomically(target->string(), file.mFileData))
    {
        CLog::Log("preset", CLog::kError, " [ Import ] ", "Couldn't import additional file: ", file.mFilePath);
        return false;
    }
    return true;
}

}  // namespace

std::string BundleEntryName(const PresetDataId& id)
{
    if (!IsSafePathComponent(id.mPackName) || !IsSafePathComponent(id.mName))
        return {};
    const std::string instrument = GetInstrumentName(id.mInstrumentId);
    return (instrument.empty() ? std::string() : instrument + "/") + kUserBank + "/" + id.mPackName + "/" + id.mName;
}

std::string StripNumericSuffix(const std::string& text)
{
    const std::size_t bar = text.rfind('_');
    const std::string rest = bar == std::string::npos ? text : text.substr(bar + 1);
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(rest.c_str(), &end, 10);
    if (end == rest.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return text;
    return bar == std::string::npos ? text : text.substr(0, bar);
}

bool Export(const std::string& path, std::vector<PresetData>& presets, const ExportHook& hook)
{
    std::error_code ec;
    if (fs::exists(path, ec))
        CLog::Log("preset", CLog::kError, " [ Export ] ",
                  "This file is already existing, delete it before exporting: ", path);
    ZipFile zip;
    for (PresetData& preset : presets)
    {
        if (preset.mId.mInstrumentId == kHostInstrumentId && preset.mId.mMode == 0)
            ConvertTonehallSlotToPluginSingle(preset, 1);
        if (preset.mId.mIsFactory)
        {
            preset.mId.mOriginalPackName = preset.mId.mPackName;
            preset.mId.mOriginalPresetName = preset.mId.mName;
            preset.mId.mIsFactory = false;
        }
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
        if (!files.empty())
            AddFilesToStream(entry, files);
        std::istringstream input(entry);
        if (!zip.AddFile(name, input))
            CLog::Log("preset", CLog::kWarning, " [ Export ] ", "entry refused by the bundle: ", name);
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

bool Import(const std::string& path, std::vector<PresetData>& presets, const ImportHook& hook,
            const std::string& fileRoot)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
    {
        CLog::Log("preset", CLog::kError, " [ Import ] ", "can only import regular files : ", path);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    ZipFile zip;
    zip.Read(in);

    bool result = true;
    std::vector<PresetData> output = presets;
    for (const auto& [name, data] : zip.mDatas)
    {
        try
        {
            PresetData preset;
            const std::size_t used = ReadPresetDataPrefix(data, preset);
            TrimTrailingBlanks(preset.mId.mName);
            TrimTrailingBlanks(preset.mId.mPackName);
            if (preset.mId.mName.empty() && preset.mId.mPackName.empty())
                continue;
            std::vector<FileToImport> files;
            if (used + 1 < data.size())
            {
                try
                {
                    ReadFileListFromString(std::string_view(data).substr(used), files);
                }
                catch (const std::exception& e)
                {
                    CLog::Log("preset", CLog::kError, " [ Import ] ",
                              "Failed to read additional files in imported archive. With error : ", e.what());
                    result = false;
                }
            }
            std::string root = fileRoot;
            if (hook)
                hook(preset, files, root);
            for (const FileToImport& file : files)
                if (!WriteAdditionalFile(file, root))
                    result = false;
            ConvertPresetTypeNames(preset.mId);
            output.push_back(std::move(preset));
        }
        catch (const std::exception& e)
        {
            const std::string text = e.what();
            CLog::Log("preset", CLog::kError, " [ Import ] ", "Couldn't import file: ", name,
                      text.empty() ? std::string() : " With error : " + text);
            result = false;
        }
    }
    presets = std::move(output);
    return result;
}

}  // namespace Quarvin::JuceQuarvinLib
