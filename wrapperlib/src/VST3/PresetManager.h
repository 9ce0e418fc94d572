#pragma once
// The plug-in's preset manager: loads a preset into a processor slot of the
// controller, with the "PresetLoading" parameter raised and one undo step.

#include "Preset/IFloatPreferences.h"
#include "Interfaces/SoundDesignModes.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
#include "Samples/SampleExportHelper.h"

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>

namespace Quarvin::WrapperLib
{

class BaseController;
class PresetParamWrapper;
class PresetUndoRecorder;

class PresetManager : public JuceQuarvinLib::IPresetManager,
                      public JuceQuarvinLib::IFloatPreferences,
                      public ISoundDesignModes
{
public:
    // controller may be null: every operation then answers neutrally.
    explicit PresetManager(BaseController* controller);
    ~PresetManager() override;

    bool IsFactorySaveMode() override { return mModes.mFactorySave; }
    void SetFactorySaveMode(bool on) override;
    // The sound-design marker, read once: present makes the mode available,
    // a first character other than '0' turns it on.
    bool IsSoundDesignMode() override { return mSoundDesignOn; }
    bool IsSoundDesignModeOn() const override { return mSoundDesignOn; }
    bool IsSoundDesignModeAvailable() const override { return mModes.mSoundDesign; }
    // Rewrites the marker with "1" or "0"; availability stays as it was read.
    void SetSoundDesignMode(bool on) override;
    bool IsValidatorMode() override { return mModes.mValidator; }
    bool IsValidatorMode() const override { return mModes.mValidator; }
    // The product ids the store's catalogue gives this instrument.
    bool IsOwnInstrumentId(int32_t id) override { return id == 431 || id == 172; }
    bool IsOwnInstrumentVariantId(int32_t id) override { return id == 155; }
    void SetHardwareFilterMode(float value) override;
    void SetHardwareFilterDisplay(float index) override;
    void SendHardwareDisplayText(const std::string& text) override;
    void SetMapControllerTab(float value) override;
    float GetMapControllerTab() override;
    bool SetStateFromPresetData(const JuceQuarvinLib::PresetData& preset) override;
    bool IsMidiAssignOn() override;
    int32_t ControllerHook2() override;
    bool IsApplyingState() override;
    // Whether a preset load may take an undo step now.
    bool UndoStepCanBegin();
    bool IsPresetLoading() override;
    bool IsPresetLoadingOrApplyingState() override { return IsApplyingState() || IsPresetLoading(); }
    void SetPresetLoading(bool loading, uint32_t slot) override;
    // Ends the slot's load when it is still open: the refresh that follows a
    // load ends it; a load that threw before it ends itself.
    void EndOpenLoad(uint32_t slot);
    void UpdatePresetModeParameter(uint32_t slot) override;
    void SetLoadedPreset(const JuceQuarvinLib::PresetData& preset, uint32_t slot) override;
    bool Load(const JuceQuarvinLib::PresetData& preset, uint32_t slot) override;
    // Among the main slot's host parameters; empty when none has it.
    std::string FindParameterNameBySecondName(const std::string& secondName) override;
    bool SaveSlotPreset(const JuceQuarvinLib::PresetData& preset, uint32_t slot, bool makeCurrent) override;
    JuceQuarvinLib::PresetData GetCurrentPresetData() override;
    void ExportPresetSamples(JuceQuarvinLib::PresetData& preset, std::vector<JuceQuarvinLib::FileToExport>& files,
                             int32_t flag) override;
    void ImportPresetSamples(JuceQuarvinLib::PresetData& preset, std::vector<JuceQuarvinLib::FileToImport>& files,
                             int32_t flag, JuceQuarvinLib::ImportFileRules& rules) override;
    JuceQuarvinLib::SampleImportPlan PlanPresetSampleImport(const JuceQuarvinLib::PresetData& preset) override;
    JuceQuarvinLib::IUndoSystem* GetUndoSystem() override;
    // Through the controller, which owns the history.
    void SetUndoEnabled(bool enabled) override;
    void BeginPresetUndo(uint32_t slot) override;
    void EndPresetUndo() override;
    void CancelPresetUndo() override;

    // A multi-part host's single preset becomes a multi preset when a
    // continuous parameter of the main slot moves.
    void MarkPartModified(uint32_t paramId, uint32_t slot, uint32_t part) override;
    void SetEditedPart(int32_t part) override;
    // Both refused (false, nothing changed) while the browser has a preset pending.
    bool ConvertSingleOnSlot1ToMulti() override;
    bool TurnMultiToSingle(int32_t slot) override;
    bool CanImportSysEx(const std::string& file) override;
    void ImportSysEx(const std::string& file, std::vector<JuceQuarvinLib::PresetData>& presets,
                     const std::string& pack) override;
    void CheckPresetSamples(JuceQuarvinLib::IPresetCheckReport& report, const JuceQuarvinLib::PresetData& preset,
                            int32_t context) override;
    bool GetPreferenceInt(const std::string& name, int32_t& value) override;
    bool GetPreferenceFloat(const std::string& name, float& value) override;
    void SetPreferenceValue(const std::string& name, bool save, float value) override;
    bool GetPreferenceText(const std::string& name, std::string& text) override;
    void SetPreferenceText(const std::string& name, const std::string& text, bool save) override;
    bool ResetMacros(int32_t parts, uint64_t macro, bool thisMacroOnly) override;
    bool ReloadCurrentSlotMappings() override;
    bool ReloadPartMacros(int32_t part, uint64_t macro, bool oneMacro) override;

    // The letter-case test of sample paths; throws on a missing path or a wrong case.
    using PathCaseCheck = std::function<void(const std::string&)>;
    void SetPathCaseCheck(PathCaseCheck check) { mPathCaseCheck = std::move(check); }

    // Loads a single preset (of one part) into part slot 1 or 2; the other
    // slots keep their values.
    bool LoadIntoPart(const JuceQuarvinLib::PresetData& single, uint32_t part);
    // Part p of this plug-in is its part slot p + 1: the stored preset's part
    // sourcePart (the values of that slot, or a part preset as it is) goes there.
    bool LoadPresetIntoPart(const JuceQuarvinLib::PresetDataId& id, int32_t sourcePart,
                            uint32_t destinationPart) override;
    bool RemoveCurrentPresetSlot(uint32_t slot);
    // The current part: 0 none, 1 or 2. Making part 1 or 2 current brings
    // its interface in line with the instrument it holds.
    int32_t GetCurrentPart() const override { return mCurrentPart; }
    // The preset about to be applied to the slot: what kind of load starts,
    // and whether it is only a preview (the main slot's "Preview Mode").
    void NoteLoadRequest(const JuceQuarvinLib::PresetData& preset, uint32_t slot);
    // A multi preset filling the parts of the whole instrument.
    bool IsMultiPartLoad() const override { return mLoadMode == 1 && mLoadSlot == 0; }
    bool IsCurrentPresetPreview() const override { return mPreview; }
    void SetCurrentPart(int32_t part);
    // Empties the part's entry of the current multi preset.
    void ResetPartPreset(uint32_t part);
    PresetUndoRecorder* GetPresetUndoRecorder() { return mUndoRecorder.get(); }
    PresetParamWrapper* GetWrapper() { return mWrapper; }

private:
    void SetReservedSpecialParam(uint32_t role, float value);
    void SetReservedInternal(uint32_t index, float value);
    // The hardware display and speech after a load, as the browser asked for it.
    void GiveLoadFeedback(uint32_t slot);
    std::string SpokenPresetName(uint32_t slot);
    // The sample lists of an instrument's actions file, read once; null (logged) when unreadable.
    const SamplesManagerNode* FindSampleLists(int32_t instrumentId);

    BaseController* mController;
    PresetParamWrapper* mWrapper = nullptr;
    JuceQuarvinLib::SpecialModes mModes;
    bool mSoundDesignOn = false;
    std::unique_ptr<PresetUndoRecorder> mUndoRecorder;
    int64_t mCreationTime = 0;
    std::unordered_map<int32_t, SamplesManagerNode> mSampleLists;
    PathCaseCheck mPathCaseCheck;
    int32_t mCurrentPart = 0;
    // One bit per slot whose load has begun and not yet ended.
    std::atomic<uint32_t> mOpenLoads{0};
    // Mode and slot of the last requested load; kept until the next one, so
    // that the end of a load is told with the same kind as its start.
    int32_t mLoadMode = 0;
    int32_t mLoadSlot = 0;
    bool mPreview = false;
};

}  // namespace Quarvin::WrapperLib
