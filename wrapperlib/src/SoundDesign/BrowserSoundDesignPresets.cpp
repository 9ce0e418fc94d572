/*
 * Answers preset queries and edits by forwarding them to the preset browser's model, which is
 * looked up again from the manager on each call and not kept. Work on the model goes through one
 * wrapper that hands it to the optional mRunLocked runner, or runs it in place when there is none.
 * Without a browser the model calls fall back to an empty list, string or id, or to false. Sample
 * checks and the presets root go straight to the manager, outside that wrapper.
 */
#include "SoundDesign/ISoundDesignPresets.h"

#include "Preset/PresetFiles.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetIndexer.h"
#include "PresetDB/PresetListQueries.h"

#include <filesystem>
#include <optional>
#include <type_traits>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
// Null when the manager has no browser, so callers test the result before use.
PresetBrowserModel* ModelOf(IPresetManager& manager)
{
    IPresetBrowser* browser = manager.GetPresetBrowser();
    return browser == nullptr ? nullptr : browser->GetBrowserModel();
}
}  // namespace

// Runs the body through mRunLocked and passes its result on; a runner that answers false becomes a
// TaskCancelled exception, so callers never mistake a cancelled call for an empty answer. The body
// and the result slot are captured by reference, so the runner must finish the body before it
// returns.
template <typename Body>
auto BrowserSoundDesignPresets::Locked(Body&& body)
{
    using Result = decltype(body());
    if (!mRunLocked)
        return body();
    // A void body needs its own branch because std::optional cannot hold void.
    if constexpr (std::is_void_v<Result>)
    {
        if (!mRunLocked([&] { body(); }))
            throw TaskCancelled();
    }
    else
    {
        std::optional<Result> result;
        if (!mRunLocked([&] { result.emplace(body()); }))
            throw TaskCancelled();
        // Relies on the runner answering true only after the body ran; otherwise the optional
        // would be empty here.
        return std::move(*result);
    }
}

bool BrowserSoundDesignPresets::HasBrowser()
{
    // Asking may make the browser: on the message thread only.
    return Locked([&] { return ModelOf(mManager) != nullptr; });
}

std::vector<PresetDataId> BrowserSoundDesignPresets::GetPackPresets(const std::string& pack, int instrumentKey)
{
    return Locked([&] {
        std::vector<PresetDataId> presets;
        PresetBrowserModel* model = ModelOf(mManager);
        if (model == nullptr)
            return presets;
        // The instrument query covers more than one pack, so the pack is matched by exact name
        // here.
        for (PresetDataId& id : model->GetInstrumentPresets(2, instrumentKey))
            if (id.mPackName == pack)
                presets.push_back(std::move(id));
        return presets;
    });
}

std::vector<std::string> BrowserSoundDesignPresets::GetPackNames()
{
    return Locked([&] {
        PresetBrowserModel* model = ModelOf(mManager);
        return model == nullptr ? std::vector<std::string>{} : model->GetPackNames(2, 2, 6);
    });
}

std::vector<std::string> BrowserSoundDesignPresets::GetResultListPaths()
{
    return Locked([&] {
        std::vector<std::string> paths;
        if (PresetBrowserModel* model = ModelOf(mManager))
            for (const auto& row : model->GetRows())
                paths.push_back(row.mFilePath);
        return paths;
    });
}

std::string BrowserSoundDesignPresets::GetPresetFilePath(const PresetDataId& id, bool withFactory)
{
    return Locked([&] {
        PresetBrowserModel* model = ModelOf(mManager);
        return model == nullptr ? std::string() : model->FindPresetFilePath(id, withFactory);
    });
}

bool BrowserSoundDesignPresets::RemovePreset(const std::string& path)
{
    return Locked([&] {
        PresetBrowserModel* model = ModelOf(mManager);
        return model != nullptr && DeletePresetAtPath(*model, path);
    });
}

// True means the file was written; a missing browser only skips the registration.
bool BrowserSoundDesignPresets::SavePreset(const std::string& path, PresetData& preset)
{
    if (path.empty())
        return false;
    std::error_code error;
    // A failure here is not reported by itself; the write below decides the outcome.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (!WritePresetFile(path, preset))
        return false;
    // Comes after the write, so the model gets no entry for a preset whose file could not be
    // written.
    Locked([&] {
        if (PresetBrowserModel* model = ModelOf(mManager))
            model->AddOrUpdatePreset(preset.mId, path);
    });
    return true;
}

void BrowserSoundDesignPresets::CheckPresetSamples(IPresetCheckReport& report, const PresetData& preset,
                                                   int presetIndex)
{
    mManager.CheckPresetSamples(report, preset, presetIndex);
}

void BrowserSoundDesignPresets::RefreshBrowser()
{
    Locked([&] {
        if (PresetBrowserModel* model = ModelOf(mManager))
            model->ReloadAfterDatabaseEdit();
    });
}

bool BrowserSoundDesignPresets::ShowResultList(const std::vector<std::string>& paths)
{
    return Locked([&] {
        PresetBrowserModel* model = ModelOf(mManager);
        if (model == nullptr)
            return false;
        std::vector<PresetResultRow> rows;
        for (const std::string& path : paths)
        {
            PresetResultRow row;
            // The lookup uses the canonical path, while the row keeps the path as the caller
            // spelled it.
            row.mKey = model->GetDatabase().QueryInteger("SELECT key_id FROM Preset_Id WHERE file_path = ?",
                                                         {GetCanonicalPath(path, true)});
            row.mId = model->GetPresetIdByKey(row.mKey);
            row.mFilePath = path;
            rows.push_back(std::move(row));
        }
        model->ShowResultRows(std::move(rows));
        return true;
    });
}

bool BrowserSoundDesignPresets::LoadPreset(const std::string& path)
{
    return Locked([&] {
        PresetBrowserModel* model = ModelOf(mManager);
        // An empty path is rejected before the model is asked to load, and any result other than
        // kLoaded counts as failure.
        return model != nullptr && !path.empty() && model->LoadPresetFromPath(path, 0) == PresetLoadResult::kLoaded;
    });
}

PresetDataId BrowserSoundDesignPresets::GetPresetIdFromPath(const std::string& path)
{
    return Locked([&] {
        PresetBrowserModel* model = ModelOf(mManager);
        return model == nullptr ? PresetDataId() : model->GetPresetIdByPath(path);
    });
}

std::string BrowserSoundDesignPresets::GetPresetsRoot()
{
    return mManager.GetPresetsFolderOfManager();
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
