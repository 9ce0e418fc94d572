#pragma once
// What the preset browser needs of the preset manager: loading a preset the
// user picked, as one undoable step.

#include "Preset/PresetData.h"

#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class IPresetManager;

class IPresetLoadTarget
{
public:
    virtual ~IPresetLoadTarget() = default;
    virtual void BeginPresetUndo(uint32_t slot) = 0;
    // The preset about to be applied, told before the start of its load is
    // reported, so that listeners asking what kind of load starts are answered.
    virtual void PrepareLoad(const PresetData& /*preset*/, uint32_t /*slot*/) {}
    // Applies the preset to the slot (0 the whole instrument) and makes it
    // the current one; false when refused.
    virtual bool LoadPreset(const PresetData& preset, uint32_t slot) = 0;
    // The preset playing now: a part whose file is gone is emptied from a copy of it.
    virtual PresetData GetCurrentPreset() { return PresetData(); }
    // Who the preset playing now is, without copying its values.
    virtual PresetDataId GetCurrentPresetId() { return PresetDataId(); }
    // A part changed: the current preset is marked modified and the listeners told.
    virtual void MarkPartModified(uint32_t /*slot*/) {}
    // Sound designers write every preset they touch as a factory preset.
    virtual bool IsSoundDesignMode() { return false; }
    // The current preset's information is being changed: no load now.
    virtual bool IsPresetInfoEdited() { return false; }
    // A usage event with a text (a filter name chosen).
    virtual void AddUsageEvent(const std::string& /*category*/, const std::string& /*action*/,
                               const std::string& /*text*/)
    {
    }
};

// The preset manager as a load target (not owned).
class PresetManagerLoadTarget : public IPresetLoadTarget
{
public:
    explicit PresetManagerLoadTarget(IPresetManager& manager) : mManager(manager) {}
    void BeginPresetUndo(uint32_t slot) override;
    bool LoadPreset(const PresetData& preset, uint32_t slot) override;
    PresetData GetCurrentPreset() override;
    PresetDataId GetCurrentPresetId() override;
    void MarkPartModified(uint32_t slot) override;
    bool IsSoundDesignMode() override;
    bool IsPresetInfoEdited() override;
    void AddUsageEvent(const std::string& category, const std::string& action, const std::string& text) override;

private:
    IPresetManager& mManager;
};

} // namespace Quarvin::JuceQuarvinLib
