#pragma once
// The widget side of a parameter binding: one parameter controller per bound
// parameter, the binding's signals and slots, and the edit operations.

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Midi/MidiAssignable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class IUndoSystem;
struct SParameterAttribute;
struct SShared;
}  // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

// One line of the tooltip display.
struct STooltipEntry
{
    uint32_t paramId = 0xFFFFFFFFu;
    std::string name;
    std::string valueText;
    juce::Colour colour;
    bool flag = false;
    std::string value;
    std::string paramName;
};

class IViewControlled : public IRegisterSignalSlotListener
{
public:
    static constexpr uint32_t kNoParam = 0xFFFFFFFFu;

    struct SParamBinding
    {
        bool enabled = false;
        // Owned apart so that its address stays while the list grows; declared
        // first so that the controller, which points at it, goes first.
        std::unique_ptr<MidiAssignable> overlay = std::make_unique<MidiAssignable>();
        std::unique_ptr<IParameterController> controller;
        uint32_t paramId = kNoParam;
    };

    IViewControlled(IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds,
                    SmartComponent* component);
    IViewControlled(IParameterControllerGenerator* generator, uint32_t paramId, SmartComponent* component);
    ~IViewControlled() override;

    bool onSmartComponentSignalRegistered(SmartComponent* component, const std::string& name) override;
    bool onSmartComponentSlotRegistered(SmartComponent* component, const std::string& name) override;

    // The widget shows the parameter's current value.
    virtual void UpdateViewFromModel(uint32_t paramId) = 0;
    virtual void SetGhostValue(uint32_t, float) {}
    virtual void OnParamIdChanged(int32_t, uint32_t) {}
    // The parameter at a position of the binding was changed or refreshed.
    virtual void OnParameterValueChanged(std::size_t, uint32_t) {}

    // The engine parameter the id's descriptor is bound to; 0xFFFFFFFF unbound.
    virtual uint32_t GetEngineParamId(uint32_t paramId);
    virtual std::string GetParamName(uint32_t paramId);
    virtual std::string GetParamDisplayName(uint32_t paramId);
    virtual std::string GetParamValueText(uint32_t paramId);
    virtual const std::string& GetParamTextDesc(uint32_t paramId);
    virtual bool IsParamItemList(uint32_t paramId);
    // The value as the widget shows it, without unit; the parameter
    // controller's value text adds the unit to it. The base writes the value
    // in the parameter's mapping at its precision.
    virtual std::string GetValueString(uint32_t paramId);
    virtual float GetParamDefaultValue(uint32_t paramId);
    virtual int32_t GetParamNbDiscreteValues(uint32_t paramId);
    virtual IParameterController* GetParameterController(uint32_t paramId);
    // Names, value texts and values of the enabled bindings, in binding order.
    virtual std::vector<std::string> GetEnabledParamNames();
    virtual std::vector<std::string> GetEnabledValueTexts();
    virtual std::vector<float> GetEnabledValues();
    // The element's "param-tooltip-name", else the display name.
    virtual std::string GetTooltipName(uint32_t paramId);
    // Widgets that show one of several parameters answer which.
    virtual uint32_t GetDisplayedParamId() { return kNoParam; }
    // The list becomes one entry for the tooltip display.
    virtual void GetDisplayedParamInfo(std::vector<STooltipEntry>& entries);
    virtual void GetDisplayedParamDescription(std::vector<STooltipEntry>& entries);
    // Parameter tooltips: shown at all, and allowed to open the popup bubble.
    bool GetShowParamTooltip() const { return mShowParamTooltip; }
    void SetShowParamTooltip(bool on) { mShowParamTooltip = on; }
    bool GetTooltipPopup() const { return mTooltipPopup; }
    void SetTooltipPopup(bool on) { mTooltipPopup = on; }
    virtual void SetValueOnAll(bool refresh, float value);
    virtual void SetValueDataOnAll(const uint8_t* bytes, std::size_t length, bool refresh);
    virtual void SetValue(uint32_t paramId, bool refresh, float value);
    virtual void SetValueData(uint32_t paramId, const uint8_t* bytes, std::size_t length, bool refresh);
    virtual void SetDiscreteValue(uint32_t paramId, int32_t index, bool refresh);
    virtual void ResetAllToDefault(bool refresh);

    float GetParamValue(uint32_t paramId);
    uint32_t GetParamIdFromIdx(int32_t index) const;
    int32_t GetParamIdxFromId(uint32_t paramId) const;
    bool IsParamEnabled(int32_t index) const;
    std::size_t GetBindingCount() const { return mBindings.size(); }
    void SwitchParam(int32_t index);
    void NotifyParamIdx(int32_t index, int32_t enable);
    void SetParamIdForIndex(int32_t index, uint32_t paramId, bool notify);
    void OffsetParamIds(int32_t delta);
    void OffsetParamIdsBy(const std::function<int32_t(std::size_t index)>& deltaOf);
    void RefreshAllParameters();
    // The parameter of the element's "macro-param-id"; kNoParam without one.
    uint32_t GetMacroParamId() const;
    IParameterController* GetMacroController() const { return mMacroController.get(); }
    // Every binding's controller selects its parameter for assignment.
    void SelectAllForAssignment(bool removeAssignment);
    // For widgets that show a parameter as positions: its number of discrete
    // values; throws CException when it has none or not the expected number.
    int32_t CheckDiscreteParameter(uint32_t paramId);
    void CheckDiscreteParameterCount(uint32_t paramId, int32_t expected);
    // The undo system of the build's preset manager; null without one.
    IUndoSystem* GetUndoSystem();

    // The binding's own attributes: "macro-param-id" and "param-tooltip-name";
    // with rebind, the bindings are made anew from the record's ids.
    void ReadAttributes(xml_tools::Node* node, const std::string& title, SShared& shared,
                        const SParameterAttribute& record, bool rebind);

    // Binds every binding's MIDI-learn overlay to the widget.
    void InitMidiAssignables(IMidiAssignmentManager* manager, SmartComponent* component);
    // The overlay of the first binding of the id, else the first binding's.
    MidiAssignable* GetMidiAssignable(uint32_t paramId);
    // The overlay a widget paints: the current binding's, else the first.
    MidiAssignable* GetMidiOverlay();
    // Whether an assign mode of the current binding takes the widget's mouse.
    bool IsMidiLearnGuardActive();

    // Widgets call this when their value changed, to fire the binding's signals.
    void EmitValueSignals(uint32_t paramId, float value, int32_t discreteIndex);

protected:
    void Init(const std::vector<uint32_t>& paramIds);
    void RebindAt(std::size_t index, uint32_t paramId);

    std::unique_ptr<boost::signals2::signal<void(double)>> mValueChanged;
    std::unique_ptr<boost::signals2::signal<void(int, float)>> mValueChangedWithId;
    std::unique_ptr<boost::signals2::signal<void(int)>> mDiscreteValueChanged;
    int32_t mCurrentIndex = -1;
    std::vector<SParamBinding> mBindings;
    std::unique_ptr<IParameterController> mMacroController;
    std::string mTooltipName;
    bool mShowParamTooltip = true;
    bool mTooltipPopup = false;
    IParameterControllerGenerator* mGenerator;
    SmartComponent* mComponent;
};

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
