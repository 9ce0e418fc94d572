#pragma once
// One bound parameter as a widget sees it, and the factory of such
// controllers that the build context hands to widgets.

#include "math/mapping/PotardMapping.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class MidiAssignable;
}
namespace Quarvin::MappingTools
{
class PotardMappingVariant;
}

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

class SmartComponent;
class IViewControlled;

class IParameterController
{
public:
    virtual ~IParameterController() = default;
    virtual uint32_t GetParamId() const = 0;
    virtual float GetValue() const = 0;
    virtual float GetDefaultValue() const = 0;
    virtual const std::string& GetName() const = 0;
    virtual const std::string& GetDisplayName() const = 0;
    virtual std::string GetValueText() const = 0;
    virtual bool IsItemList() const = 0;
    virtual const std::vector<std::string>& GetItemList() const = 0;
    virtual int32_t GetNbDiscreteValues() const = 0;
    // The parameter takes its values from its item list (not merely shows item names).
    virtual bool IsDiscrete() const { return GetNbDiscreteValues() > 0; }
    virtual int32_t GetDiscreteIndex() const = 0;
    virtual uint32_t GetEngineParamId() const = 0;
    virtual bool BeginEdit() = 0;
    virtual bool EndEdit() = 0;
    virtual void SetValueFromGui(bool refresh, float value) = 0;
    virtual void SetValueData(const uint8_t* bytes, std::size_t length, bool refresh) = 0;
    // Data parameters hold a block of bytes of a fixed size.
    virtual bool IsDataParameter() const { return false; }
    virtual std::size_t GetDataSize() const { return 0; }
    virtual std::vector<uint8_t> GetValueData() const { return {}; }

    // The value's bytes as text, up to the first zero byte.
    std::string GetValueDataString() const;
    bool HasName() const { return !GetName().empty(); }
    virtual std::string GetMidiPrefixName() const { return {}; }
    virtual const std::string& GetTextDesc() const;
    // The unit values are shown in ("dB", "Hz", "%"), empty for none.
    virtual const std::string& GetUnit() const;
    // How a position (0..1) becomes the plain value the widget shows.
    virtual const MappingTools::PotardMappingVariant& GetMapping() const;
    // Whether an edit marks the preset as modified or is saved with it.
    virtual bool AffectsPresetState() const { return true; }
    virtual bool IsBypass() const { return false; }
    virtual bool IsAudioSamplePath() const { return false; }
    virtual bool IsAudioSampleObject() const { return false; }

    // MIDI learn and macro assignment. A press goes here first: true when an
    // assign mode takes it (the widget then leaves its value alone).
    virtual bool HandleMouseDown(bool /*popupClick*/, bool /*learnMode*/) { return false; }
    // Selects the parameter (or the widget's macro) for MIDI learn or macro
    // mapping; true when an assign mode takes it.
    virtual bool SelectForAssignment(bool /*removeAssignment*/, bool /*switchLearn*/) { return false; }
    virtual bool IsSelectedForMidiAssignment() const { return false; }
    virtual void ClearMidiAssignmentSelection() {}
    // True while the plug-in builds its interface or reloads its processors.
    virtual bool IsControllerBusy() const { return false; }
    virtual bool IsMidiAssignable() const { return false; }
    virtual bool IsMappable() const { return false; }
    // Turns MIDI learn on for this parameter: the next controller moved
    // drives it. False when the parameter cannot learn.
    virtual bool StartMidiLearn() { return false; }
    virtual bool IsMappingSource() const { return false; }
    virtual bool CanBeMappingDestination() const { return false; }
    // Whether a double click may restore the reset value.
    virtual bool IsResetable() const { return true; }
    // A value only the engine writes (a meter): shown, never edited.
    virtual bool IsReadOnly() const { return false; }
    // Whether the controller is bound to a parameter.
    virtual bool IsValid() const { return true; }
    // The overlay of the binding, which the controller keeps informed.
    virtual void SetMidiOverlay(MidiAssignable* /*overlay*/) {}
};

class IParameterControllerGenerator
{
public:
    virtual ~IParameterControllerGenerator() = default;
    // A new controller owned by the caller.
    virtual IParameterController* CreateParameterController(uint32_t paramId, SmartComponent* component,
                                                            IViewControlled* view) = 0;
    virtual void SetParameterControllerId(IParameterController* controller, uint32_t paramId) = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
