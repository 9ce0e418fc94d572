/*
 * Exports the selected pack as a time-stamped folder of presets and samples, a .tonx bundle and a
 * zip. Presets are read, checked and copied one by one, and those that pass are also kept in
 * memory for the bundle, which is written after the loop. A fault in one preset is recorded in
 * mErrors, under mMutex, and counted for the final status while the export goes on. A missing
 * sample or an exception ends it early.
 */
#include "SoundDesign/SoundDesignerModeController.h"

#include "CLog.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetParts.h"
#include "Preset/PresetTables.h"
#include "SafePath.h"

#include <Poco/Exception.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
namespace fs = std::filesystem;

std::string SlugOf(int32_t id)
{
    const InstrumentEntry* entry = FindInstrument(id);
    return entry == nullptr ? std::string() : entry->mWebName;
}

// yyyymmdd_hhHmm in local time.
std::string Stamp(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    // The tm fields are offsets: tm_year 130 gives 2030 and tm_mon 0 gives 01.
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02dh%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return text;
}

// The first copy wins, so a sample shared by several presets is copied once; copy_file without
// options would fail on an existing target.
void CopyIfNew(const fs::path& source, const fs::path& target)
{
    if (!fs::exists(target))
        fs::copy_file(source, target);
}

void ZipFolder(const fs::path& folder, const fs::path& archive)
{
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + archive.string());
    Poco::Zip::Compress compress(out, true, false);
    compress.addRecursive(Poco::Path::forDirectory(folder.string()), Poco::Zip::ZipCommon::CL_MAXIMUM, true);
    compress.close();
    out.close();
    // Buffered data may reach the disk only on closing, so a write error can show up this late.
    if (!out)
        throw std::runtime_error("cannot write " + archive.string());
}
}  // namespace

void SoundDesignerModeController::ExportPackToInAppFormat()
{
    SetStatus("Exporting to In App", StatusWarning);
    // The pack name becomes part of folder and file names below, so it has to pass the component
    // check first.
    if (mSelectedPack.empty() || !IsSafePathComponent(mSelectedPack))
    {
        SetStatus("Please select a pack", StatusError);
        return;
    }
    try
    {
        const std::vector<PresetDataId> presets = GetSelectedPackPresets();
        const fs::path root = fs::path(GetExportPath()) / (mSelectedPack + "_InApp");
        if (!fs::exists(root))
            fs::create_directory(root);
        const fs::path dir = root / Stamp(Now());
        fs::create_directories(dir);
        // Only what this export finds decides its verdict.
        std::size_t errorsFound = 0;
        // Takes mMutex itself, so it must not be called while that lock is held; std::mutex cannot
        // be locked twice by one thread.
        const auto addError = [&](const std::string& message, const PresetData& data, int index) {
            const std::lock_guard<std::mutex> lock(mMutex);
            AddPresetCheckResult(mErrors, InvalidPresetData, message, data, index);
            ++errorsFound;
        };
        std::vector<PresetData> kept;
        // The loop gets half of the progress bar: with four presets each step is 0.125. The bundle
        // adds 0.25 and the zip completes it.
        const double step = presets.empty() ? 0.0 : 0.5 / static_cast<double>(presets.size());
        for (std::size_t i = 0; i < presets.size(); ++i)
        {
            if (IsCancelRequested())
                return;
            const int index = static_cast<int>(i);
            const PresetDataId& listed = presets[i];
            const std::string relative = GetPresetRelativePath(listed);
            const std::string path = Presets().GetPresetFilePath(listed, true);
            PresetData data;
            if (path.empty() || !ReadPresetFile(path, data, kReadConvert))
            {
                addError(relative, PresetData(), index);
                continue;
            }
            // Done before the write and the folder choice below, which both use the converted
            // data.
            if (data.mId.mInstrumentId == kHostInstrumentId && data.mId.mMode == 0)
                ConvertTonehallSlotToPluginSingle(data, 1);
            int version = 0;
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                // mErrors may hold earlier results, so only the growth counts: 5 before and 7
                // after add 2. The block ends the lock before addError can be called again.
                const std::size_t before = mErrors.Count();
                version = CheckPresetFileHeader(mErrors, path, index);
                errorsFound += mErrors.Count() - before;
            }
            // Files of these two versions are rewritten at their own path, so the copy made below
            // is taken from the new file.
            if ((version == 8 || version == 9) && !WritePresetFile(path, data))
            {
                addError(relative + " - write failed", data, index);
                continue;
            }
            if (!IsSafePathComponent(data.mId.mName))
            {
                addError(relative + " - invalid name", data, index);
                continue;
            }
            // From here on the preset is part of the bundle.
            kept.push_back(data);
            const fs::path presetsDir = dir / "presets" / SlugOf(data.mId.mInstrumentId);
            fs::create_directories(presetsDir);
            CopyIfNew(path, presetsDir / data.mId.mName);
            std::vector<FileToExport> samples;
            mPresetManager.ExportPresetSamples(data, samples, 1);
            for (const FileToExport& sample : samples)
            {
                int32_t instrument =
                    GetInstrumentIndexFromDisplayName(fs::path(sample.mExtra).filename().stem().string());
                // The sample's extra path names no known instrument, so it is filed under the
                // preset's own.
                if (instrument == 0)
                    instrument = data.mId.mInstrumentId;
                const fs::path samplesDir = dir / "samples" / SlugOf(instrument);
                fs::create_directories(samplesDir);
                const fs::path source(sample.mSourcePath);
                // Unlike a faulty preset, a missing sample stops the whole export, before bundle
                // and zip are made.
                if (!fs::exists(source))
                {
                    SetProgress(1.0);
                    SetStatus("Error ! The sample " + sample.mSourcePath + " doesn't exist", StatusError);
                    return;
                }
                const std::string name = source.filename().string();
                if (name != "Sine.wav" && name != "Square.wav")
                    CopyIfNew(source, samplesDir / name);
            }
            AddProgress(step);
        }
        SetStatus("Exporting to tonx... (may take some time)", StatusWarning);
        // Stays false when the locked body does not run, which rules out the success text.
        bool bundled = false;
        // The package carries its bundle even when no preset is left for it.
        RunWithMessageLock([&] {
            bundled = mPresetManager.Export((dir / (mSelectedPack + ".tonx")).string(), kept, EmptyBundle::kWrite);
        });
        AddProgress(0.25);
        if (IsCancelRequested())
        {
            SetProgress(1.0);
            SetStatus("...", StatusWarning);
            return;
        }
        SetStatus("Compressing to zip... (may take some time)", StatusWarning);
        // Packs the root with its earlier stamped exports, not just the new folder. The archive
        // lies beside the root, so it does not take in itself.
        ZipFolder(root, fs::path(root.string() + ".zip"));
        SetProgress(1.0);
        if (IsCancelRequested())
            SetStatus("Cancelling...", StatusWarning);
        else if (errorsFound == 0 && bundled)
            SetStatus("Successfully exported " + mSelectedPack + " to InApp", StatusInfo);
        else
            SetStatus("Error " + mSelectedPack + "Check _CONVERSION_INVALID.txt", StatusError);
    }
    catch (const Poco::Exception& e)
    {
        // Poco::Exception derives from std::exception, so this handler must come first for
        // displayText to be used.
        CLog::Log("common", CLog::kError, "In-app export failed: ", e.displayText());
        SetProgress(1.0);
        SetStatus("Error when exporting to InApp: " + e.displayText(), StatusError);
    }
    catch (const std::exception& e)
    {
        CLog::Log("common", CLog::kError, "In-app export failed: ", e.what());
        SetProgress(1.0);
        SetStatus(std::string("Error when exporting to InApp: ") + e.what(), StatusError);
    }
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
