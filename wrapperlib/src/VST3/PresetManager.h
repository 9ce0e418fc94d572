#pragma once
// The plug-in's preset manager: loads a preset into a processor slot of the
// controller, with the "PresetLoading" parameter raised and one undo step.

#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"

#include <memory>

namespace Quarvin::WrapperLib
{

class BaseController;
class PresetParamWrapper;
class PresetUndoRecorder;

class PresetManager : public JuceQuarvinLib::IPresetManager
{
public:
    // controller may be null: every operation then answers neutrally.
    explicit PresetManager(BaseController* controller);
    ~PresetManager() override;

    bool IsFactorySaveMode() override { return mModes.mFactorySave; }
    void SetFactorySaveMode(bool on) override;
    bool IsSoundDesignMode() override { return mModes.mSoundDesign; }
    bool IsValidatorMode() override { return mModes.mValidator; }
    void SetHardwareFilterMode(float value) override;
    void SetHardwareFilterDisplay(float index) override;
    void SendHardwareDisplayText(const std::string& text) override;
    void SetMapControllerTab(float value) override;
    float GetMapControllerTab() override;
    bool SetStateFromPresetData(const JuceQuarvinLib::PresetData& preset) override;
    bool IsMidiAssignOn() override;
    bool IsApplyingState() override;
    bool IsPresetLoading() override;
    bool IsPresetLoadingOrApplyingState() override { return IsApplyingState() || IsPresetLoading(); }
    void SetPresetLoading(bool loading, uint32_t slot) override;
    void UpdatePresetModeParameter(uint32_t slot) override;
    void SetLoadedPreset(const JuceQuarvinLib::PresetData& preset, uint32_t slot) override;
    bool Load(const JuceQuarvinLib::PresetData& preset, uint32_t slot) override;
    bool SaveSlotPreset(const JuceQuarvinLib::PresetData& preset, uint32_t slot, bool makeCurrent) override;
    JuceQuarvinLib::PresetData GetCurrentPresetData() override;
    void ExportPresetSamples(JuceQuarvinLib::PresetData& preset, std::vector<JuceQuarvinLib::FileToExport>& files,
                             int32_t flag) override;
    void ImportPresetSamples(JuceQuarvinLib::PresetData& preset, std::vector<JuceQuarvinLib::FileToImport>& files,
                             int32_t flag, std::string& fileRoot) override;
    JuceQuarvinLib::IUndoSystem* GetUndoSystem() override;
    void BeginPresetUndo(uint32_t slot) override;
    void EndPresetUndo() override;
    void CancelPresetUndo() override;

    // Loads a single preset (of one part) into part slot 1 or 2; the other
    // slots keep their values.
    bool LoadIntoPart(const JuceQuarvinLib::PresetData& single, uint32_t part);
    bool RemoveCurrentPresetSlot(uint32_t slot);
    // The current part: 0 none, 1 or 2. Making part 1 or 2 current brings
    // its interface in line with the instrument it holds.
    int32_t GetCurrentPart() const { return mCurrentPart; }
    void SetCurrentPart(int32_t part);
    // Empties the part's entry of the current multi preset.
    void ResetPartPreset(uint32_t part);
    PresetUndoRecorder* GetPresetUndoRecorder() { return mUndoRecorder.get(); }
    PresetParamWrapper* GetWrapper() { return mWrapper; }

private:
    void SetReservedSpecialParam(uint32_t role, float value);
    void SetReservedInternal(uint32_t index, float value);

    BaseController* mController;
    PresetParamWrapper* mWrapper = nullptr;
    JuceQuarvinLib::SpecialModes mModes;
    std::unique_ptr<PresetUndoRecorder> mUndoRecorder;
    int64_t mCreationTime = 0;
    int32_t mCurrentPart = 0;
};

}  // namespace Quarvin::WrapperLib
