#include "GUI/JucedUIBuilder.h"

#include "GUI/JucedGuiParamController.h"
#include "Params/ParameterDescriptors.h"

#include "CException.h"

namespace Quarvin::WrapperLib
{

namespace DUI = JuceQuarvinLib::DeclarativeUI;

JucedUIBuilder::JucedUIBuilder(JuceQuarvinLib::IPresetManager* presetManager,
                               JuceQuarvinLib::IMidiAssignmentManager* midiManager, DUI::SmartComponent* root,
                               int32_t slotIndex, IParamManager* paramManager,
                               const InstrumentParamDescProxy* descriptors)
    : UIBuilder(presetManager, midiManager, root, slotIndex), mParamManager(paramManager), mDescriptors(descriptors)
{
}

const ParamDescriptor* JucedUIBuilder::DescriptorOf(uint32_t paramId) const
{
    if (!mDescriptors)
        return nullptr;
    const uint32_t slot = (paramId & 0x7FFFFFFFu) / 1000000u;
    const uint32_t index = paramId - slot * 1000000u;
    try
    {
        return &mDescriptors->GetDescriptor(slot, index);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

DUI::IParameterController* JucedUIBuilder::CreateParameterController(uint32_t paramId, DUI::SmartComponent* component,
                                                                      DUI::IViewControlled* view)
{
    return new JucedGuiParamController(mParamManager, paramId, component, view, DescriptorOf(paramId));
}

void JucedUIBuilder::SetParameterControllerId(DUI::IParameterController* controller, uint32_t paramId)
{
    if (auto* juced = dynamic_cast<JucedGuiParamController*>(controller))
        juced->Rebind(paramId, DescriptorOf(paramId));
}

uint32_t JucedUIBuilder::GetParamIdFromName(const std::string& context, const std::string& name, bool& internal)
{
    const bool internalOnEntry = internal;
    const auto slot = static_cast<uint32_t>(mShared.slotIndex);
    uint32_t index = 0xFFFFFFFFu;
    if (mDescriptors && mDescriptors->FindParamIndex(slot, name, index))
    {
        const uint32_t id = slot * 1000000u + index;
        if (mBuilderFlags & kCheckFlag)
            internal = (id & 0x80000000u) != 0;
        return id;
    }
    if (!(mBuilderFlags & kCheckFlag))
        return index;
    throw CException(std::string(internalOnEntry ? "Internal" : "Vst") + " Parameter (name:" + name +
                         ",idx:" + std::to_string(index) + ") not defined for component " + context,
                     __FILE__, __LINE__);
}

}  // namespace Quarvin::WrapperLib
