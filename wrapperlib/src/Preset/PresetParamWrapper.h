#pragma once

#include "Preset/IPresetManager.h"

#include "Params/ParameterDescriptors.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

class IParamManager;

// Conversions of stored values that the versioned descriptors cannot express.
// One converter serves the process; the base changes nothing.
class VersionedPresetConverter
{
public:
    struct Context
    {
        const InstrumentParamDescProxy& mDescriptors;
        ParamDescRange mInternal; // the slot's tables (empty without one)
        ParamDescRange mHost;
        std::string mPartPrefix;  // before the slot's keys
        uint32_t mSlot = 0;
        JuceQuarvinLib::PresetData& mPreset;
        JuceQuarvinLib::PresetDataId* mId = nullptr; // the slot's identity in the preset, null when absent
    };
    virtual ~VersionedPresetConverter() = default;
    // True when the preset was converted.
    virtual bool Convert(Context& /*context*/) { return false; }

    static VersionedPresetConverter& Get();
    // An instrument's own converter (kept, not owned); null brings the base back.
    static void Install(VersionedPresetConverter* converter);
};

// Moves values between presets and the live parameters: the parameters are
// enumerated from the descriptor tables (internal ones first), filtered by
// their descriptor flags, and set through the controller's edit path.
class PresetParamWrapper : public JuceQuarvinLib::IPresetParamWrapper
{
public:
    PresetParamWrapper(IParamManager& controller, const InstrumentParamDescProxy& descriptors);

    void ClearFilter() override { mMask = 0; }
    void SelectStateFilter() override { Select(1, 1u << 0); }
    void SelectPresetLoadFilter() override { Select(4, 1u << 1); }
    void SelectPresetSaveFilter() override { Select(4, 1u << 1); }
    void SelectPresetTransferFilter() override { Select(2, 1u << 1); }
    void SelectFilterBit16() override { Select(2, 1u << 16); }
    std::vector<uint32_t> GetParameterIds(uint32_t slot) override;
    bool ApplyPresetData(JuceQuarvinLib::PresetData& preset, uint32_t slot) override;
    JuceQuarvinLib::PresetData GetPresetData(uint32_t slot) override;
    std::string GetInstrumentVersion(int32_t instrumentId) override;
    std::string GetParameterName(uint32_t id) override;
    void RemoveFilteredParameters(JuceQuarvinLib::PresetData& preset, uint32_t slot) override;
    void StoreParameterInPreset(JuceQuarvinLib::PresetData& preset, uint32_t id) override;
    void ApplyParameterFromPreset(const JuceQuarvinLib::PresetData& preset, uint32_t id) override;
    std::string GetParameterSecondName(uint32_t id) override;
    int32_t GetParameterPart(uint32_t id) override;
    void ConvertVersionedParameter(JuceQuarvinLib::PresetData& preset, uint32_t id) override;
    bool RunPresetConverter(JuceQuarvinLib::PresetData& preset, uint32_t slot) override;
    // The copy between voice groups that follows edits as an internal change;
    // the origin in place before comes back once it is made.
    void PrepareGroupCopy() override
    {
        mOriginBeforeGroupCopy = mOrigin;
        mOrigin = kOriginInternal;
    }
    // A part's voice groups are its parameters named "VoiceGroup<n>_<setting>"
    // (n from 1): each setting of the source group is given to the destination
    // group's setting of that name; false when the part has no such setting.
    bool GetPresetDataForSlot(int32_t sourceGroup, int32_t destinationGroup, uint32_t part) override;

    // Parameters stored only after a mapping edit ask this whether there was one.
    void SetMappingEditedSource(std::function<bool()> source) { mMappingEdited = std::move(source); }

    // The version text presets of an instrument get when saved.
    void SetInstrumentVersion(int32_t instrumentId, const std::string& version)
    {
        mVersions[instrumentId] = version;
    }
    // Asked for instruments without a version of their own here (the parts'
    // instruments, whose description files carry it).
    void SetInstrumentVersionSource(std::function<std::string(int32_t)> source)
    {
        mVersionSource = std::move(source);
    }

    uint64_t GetMask() const { return mMask; }
    int32_t GetOrigin() const { return mOrigin; }
    // "_Slot<N>_" before the names of part slots.
    static std::string PresetKey(uint32_t slot, const std::string& name);

private:
    void Select(int32_t origin, uint64_t mask)
    {
        mOrigin = origin;
        mMask = mask;
    }
    bool Passes(const ParamDescriptor& descriptor) const;
    // A sound's load resets these; the host's own state brings every value
    // back, so a project reopens as it was saved.
    bool ResetsOnLoad(const ParamDescriptor& descriptor) const;
    std::vector<uint32_t> SlotList(uint32_t slot) const;
    template <typename Visit>
    void ForEachFilteredParameter(uint32_t slot, Visit visit);
    // key null: the preset is known to hold no value under this parameter's key.
    void ApplyParameter(const JuceQuarvinLib::PresetData& preset, uint32_t id, const ParamDescriptor& descriptor,
                        const std::string* key);
    void StoreParameter(JuceQuarvinLib::PresetData& preset, uint32_t id, const ParamDescriptor& descriptor,
                        const std::string& key);
    // Brings the value stored under key from the preset's version to the current one.
    void ConvertVersionedValue(JuceQuarvinLib::PresetData& preset, const ParamDescriptor& descriptor,
                               const std::string& key, uint32_t slot);
    bool ConversionGateOpen(const JuceQuarvinLib::PresetData& preset, uint32_t slot) const;

    IParamManager& mController;
    const InstrumentParamDescProxy& mDescriptors;
    const ParamDescriptor* FindDescriptor(uint32_t id) const;

    uint64_t mMask = 0;
    int32_t mOrigin = 0;
    int32_t mOriginBeforeGroupCopy = -1;
    std::map<int32_t, std::string> mVersions;
    std::function<bool()> mMappingEdited;
    std::function<std::string(int32_t)> mVersionSource;
};

}  // namespace Quarvin::WrapperLib
