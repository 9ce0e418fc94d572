/*
 * Declares the adapter through which the mapping manager reaches parameters, undo and presets
 * without knowing the controller's class.
 */
#pragma once
// The plug-in object as the macro and mapping manager sees it.

#include "Macros/IMappingHost.h"

namespace Quarvin::WrapperLib
{

// A forward declaration is enough, as only a reference is stored here.
class BaseController;

class ControllerMappingHost : public IMappingHost
{
public:
    explicit ControllerMappingHost(BaseController& controller) : mController(controller) {}

    BaseParameter* GetInternalParameter(uint32_t role, uint32_t slot) override;
    BaseParameter* GetControllerParameter(uint32_t index, uint32_t slot) override;
    void SetParamTitle(uint32_t id, const std::string& title) override;
    bool CanRecordUndo() override;
    void AddUndoChange(std::function<bool()> redo, std::function<bool()> undo, const std::string& name) override;
    void NameNextUndoStep(const std::string& name) override;
    void RecordParamUndo(uint32_t id, const ParamValue& value) override;
    void MarkPresetModified() override;
    int32_t GetPresetInstrument(uint32_t slot) override;
    bool IsMultiPreset() override;
    SPresetFacts GetPresetFacts() override;
    void ShowMappingNotice(const std::string& text) override;

private:
    // Not owned: the controller must outlive this object. Notices still pending after that are
    // covered by the controller's liveness token, not by this reference.
    BaseController& mController;
};

} // namespace Quarvin::WrapperLib
