/*
 * Declares the object that stands between one widget and one parameter. Towards the plug-in it is
 * a listener that can be moved to another id; towards the widget it is the interface through which
 * values, names, edits and MIDI or macro assignment pass. A null view or descriptor is accepted,
 * and most answers depend on whether a descriptor is there. The assignment half works only when
 * the manager is a BaseController.
 */
#pragma once
// The plug-in side of a widget's parameter binding: listens to one parameter
// through the controller and edits it with its own source id.

#include "DeclarativeUI/IParameterController.h"
#include "Params/GuiParamController.h"
#include "Params/ParamValueText.h"
#include "Params/ParameterDescriptors.h"

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{
class SmartComponent;
class IViewControlled;
}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI

namespace Quarvin::WrapperLib
{

class JucedGuiParamController : public GuiParamController, public JuceQuarvinLib::DeclarativeUI::IParameterController
{
public:
    JucedGuiParamController(IParamManager* manager, uint32_t paramId,
                            JuceQuarvinLib::DeclarativeUI::SmartComponent* context,
                            JuceQuarvinLib::DeclarativeUI::IViewControlled* view, const ParamDescriptor* descriptor);
    // Defined beside MidiLearnFeed, where that type is complete.
    ~JucedGuiParamController() override;

    // Rebinding: the registration follows the new id.
    void Rebind(uint32_t paramId, const ParamDescriptor* descriptor);

    // GuiParamController
    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;
    void UpdateViewFromModel(const ParamValue& value) override;
    void SetGhostValue(const ParamValue& value) override;

    // IParameterController
    uint32_t GetParamId() const override { return mParamId; }
    float GetValue() const override;
    float GetDefaultValue() const override;
    const std::string& GetName() const override;
    const std::string& GetDisplayName() const override;
    std::string GetValueText() const override;
    bool IsItemList() const override;
    const std::vector<std::string>& GetItemList() const override { return Items(); }
    int32_t GetNbDiscreteValues() const override;
    bool IsDiscrete() const override;
    // Also 0 when there are no items, so check IsItemList before using it as an index.
    int32_t GetDiscreteIndex() const override;
    uint32_t GetEngineParamId() const override;
    bool BeginEdit() override;
    bool EndEdit() override;
    // The value is normalized. With refresh false, neither the manager's notification nor the
    // widget's update takes place.
    void SetValueFromGui(bool refresh, float value) override;
    void SetValueData(const uint8_t* bytes, std::size_t length, bool refresh) override;
    bool IsDataParameter() const override;
    std::size_t GetDataSize() const override;
    std::vector<uint8_t> GetValueData() const override;
    std::string GetMidiPrefixName() const override;
    const std::string& GetTextDesc() const override;
    const std::string& GetUnit() const override;
    const MappingTools::PotardMappingVariant& GetMapping() const override;
    bool AffectsPresetState() const override;
    bool IsBypass() const override;
    bool IsAudioSamplePath() const override;
    bool IsAudioSampleObject() const override;
    // True when the press falls to MIDI learn or to a mapping in progress; the selection is
    // recorded either way.
    bool HandleMouseDown(bool popupClick, bool learnMode) override;
    bool SelectForAssignment(bool removeAssignment, bool switchLearn) override;
    bool IsSelectedForMidiAssignment() const override;
    void ClearMidiAssignmentSelection() override;
    bool IsControllerBusy() const override;
    bool IsMidiAssignable() const override;
    bool IsMappable() const override;
    bool StartMidiLearn() override;
    bool IsMappingSource() const override;
    bool CanBeMappingDestination() const override;
    bool IsResetable() const override;
    bool IsReadOnly() const override { return mDescriptor && (mDescriptor->mVstFlags & kVstIsReadOnly) != 0; }
    // Null detaches the current overlay. An attached overlay is held by reference, so detach it
    // before it is destroyed.
    void SetMidiOverlay(JuceQuarvinLib::MidiAssignable* overlay) override;

private:
    // Follows the MIDI-learn state of the plug-in for the binding's overlay.
    class MidiLearnFeed;
    // Refers back to this object for the current id and view. As a member it is released before
    // the base classes, which hold the id it reads.
    std::shared_ptr<MidiLearnFeed> mMidiLearnFeed;  // shared: complete only in its own file

    // The one place that chooses between the descriptor's list and the parameter's, so that count,
    // index and text agree.
    const std::vector<std::string>& Items() const;
    void RefreshAfterOwnEdit();

    // Neither pointer is owned: the view and the descriptor must outlive this object or, for the
    // descriptor, its next Rebind.
    JuceQuarvinLib::DeclarativeUI::IViewControlled* mView;
    const ParamDescriptor* mDescriptor;
};

// The index of a normalized value among n items: truncation, then clamped.
int32_t DiscreteIndexOf(float value, int32_t count);

}  // namespace Quarvin::WrapperLib
