#pragma once
// What the tutorial action needs of the plug-in around it: presets,
// preferences and the undo system. The plug-in's form goes through the
// preset manager; tests give their own.

#include <string>

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;

class ITutorialHost
{
public:
    virtual ~ITutorialHost() = default;
    virtual bool HasPresetBrowserController() = 0;
    // Loads a preset into part 0; a path may be relative to the presets folder.
    virtual bool LoadPreset(const std::string& path) = 0;
    virtual bool IsPresetModified() = 0;
    virtual bool GetPreference(const std::string& name, float& value) = 0;
    virtual void SetPreference(const std::string& name, float value, bool save) = 0;
    // Off also empties the history: a step from before would undo over the tour.
    virtual void SetUndoEnabled(bool enabled) = 0;
    virtual std::string GetPresetsFolder() = 0;
};

class PresetManagerTutorialHost final : public ITutorialHost
{
public:
    explicit PresetManagerTutorialHost(IPresetManager* manager) : mManager(manager) {}
    bool HasPresetBrowserController() override;
    bool LoadPreset(const std::string& path) override;
    bool IsPresetModified() override;
    bool GetPreference(const std::string& name, float& value) override;
    void SetPreference(const std::string& name, float value, bool save) override;
    void SetUndoEnabled(bool enabled) override;
    std::string GetPresetsFolder() override;

private:
    IPresetManager* mManager;
};

}  // namespace Quarvin::JuceQuarvinLib
