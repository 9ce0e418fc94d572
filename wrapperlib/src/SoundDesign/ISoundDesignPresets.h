#pragma once
// What the sound-design tool needs of the preset database and the preset
// files: the pack's presets, the browser's result list, file lookups, and
// removing and saving a preset (file and rows together).

#include "Preset/IPresetManager.h"
#include "Preset/PresetData.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

// A task stopped while it waited for the message thread.
class TaskCancelled : public std::runtime_error
{
public:
    TaskCancelled() : std::runtime_error("Task cancelled") {}
};

// Runs its argument while the message thread is held; false (not run) when
// the task was cancelled meanwhile.
using MessageLockRunner = std::function<bool(const std::function<void()>&)>;

class ISoundDesignPresets
{
public:
    virtual ~ISoundDesignPresets() = default;
    // How calls from a task reach what the message thread also uses.
    virtual void SetMessageLock(MessageLockRunner /*runLocked*/) {}
    // False until the preset browser and its database exist.
    virtual bool HasBrowser() = 0;
    // The presets of the pack (any mode, the tool's instrument), by lower-case name.
    virtual std::vector<PresetDataId> GetPackPresets(const std::string& pack, int instrumentKey) = 0;
    virtual std::vector<std::string> GetPackNames() = 0;
    // The files of the browser's current result list, in display order.
    virtual std::vector<std::string> GetResultListPaths() = 0;
    // The stored file of the preset; empty when no row matches.
    virtual std::string GetPresetFilePath(const PresetDataId& id, bool withFactory) = 0;
    // Removes the preset's rows and then its file; false when nothing was removed.
    virtual bool RemovePreset(const std::string& path) = 0;
    // Writes the preset at the path (creating its folder) and records it in
    // the database; false, with any previous file unchanged, on failure.
    virtual bool SavePreset(const std::string& path, PresetData& preset) = 0;
    virtual void CheckPresetSamples(IPresetCheckReport& report, const PresetData& preset, int presetIndex) = 0;
    // The folder that holds the instruments' preset folders.
    virtual std::string GetPresetsRoot() = 0;
    // Makes these presets the browser's result list; false when it cannot.
    virtual bool ShowResultList(const std::vector<std::string>& /*paths*/) { return false; }
    // The browser reads its lists again after presets were rewritten (message thread).
    virtual void RefreshBrowser() {}
    // Loads the preset file into the plug-in (message thread); false when it cannot.
    virtual bool LoadPreset(const std::string& /*path*/) { return false; }
    // The identity the database holds for the file; an empty name when none.
    virtual PresetDataId GetPresetIdFromPath(const std::string& /*path*/) { return {}; }
};

// The plug-in's own: the preset manager's browser model and files.
class BrowserSoundDesignPresets : public ISoundDesignPresets
{
public:
    explicit BrowserSoundDesignPresets(IPresetManager& manager) : mManager(manager) {}
    bool HasBrowser() override;
    std::vector<PresetDataId> GetPackPresets(const std::string& pack, int instrumentKey) override;
    std::vector<std::string> GetPackNames() override;
    std::vector<std::string> GetResultListPaths() override;
    std::string GetPresetFilePath(const PresetDataId& id, bool withFactory) override;
    bool RemovePreset(const std::string& path) override;
    bool SavePreset(const std::string& path, PresetData& preset) override;
    void CheckPresetSamples(IPresetCheckReport& report, const PresetData& preset, int presetIndex) override;
    std::string GetPresetsRoot() override;
    void RefreshBrowser() override;
    bool ShowResultList(const std::vector<std::string>& paths) override;
    bool LoadPreset(const std::string& path) override;
    PresetDataId GetPresetIdFromPath(const std::string& path) override;
    // The browser's database connection and rows belong to the message
    // thread: a task's calls hold it (throwing TaskCancelled when cancelled).
    void SetMessageLock(MessageLockRunner runLocked) override { mRunLocked = std::move(runLocked); }

private:
    template <typename Body>
    auto Locked(Body&& body);

    IPresetManager& mManager;
    MessageLockRunner mRunLocked;
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
