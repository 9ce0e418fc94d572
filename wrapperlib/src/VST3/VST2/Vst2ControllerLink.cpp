/*
 * Connects the VST 2.4 adapter to BaseController, which it reaches from plain SDK interfaces by
 * dynamic_cast. A null pointer or an object of another class is no error: the two setters then do
 * nothing and CheckState answers kUnchecked.
 */
#include "VST3/VST2/Vst2Wrapper.h"

#include "VST3/BaseController.h"
#include "VST3/PluginState.h"

#include <public.sdk/source/common/memorystream.h>

namespace Quarvin::WrapperLib::Vst2
{
void LinkNotifierToController(Steinberg::Vst::IEditController* controller, Quarvin::NKSHostNotifier* notifier)
{
    if (auto* baseController = dynamic_cast<BaseController*>(controller))
        baseController->SetVst2HostLink(notifier);
}

void TellControllerTheHostProduct(Steinberg::Vst::IEditController* controller, const std::string& product)
{
    if (auto* baseController = dynamic_cast<BaseController*>(controller))
        baseController->SetVst2HostProduct(product);
}

StateCheck CheckState(Steinberg::Vst::IComponent* component, const char* bytes, Steinberg::int64 size)
{
    if (dynamic_cast<BaseController*>(component) == nullptr)
        return StateCheck::kUnchecked;
    // The stream reads the caller's bytes, and the result goes into a scratch preset, so the check
    // leaves the component's own state alone.
    Steinberg::MemoryStream stream(const_cast<char*>(bytes), size);
    JuceQuarvinLib::PresetData scratch;
    return PluginState::ReadState(&stream, scratch) == PluginState::kRead ? StateCheck::kReadable
                                                                           : StateCheck::kUnreadable;
}
} // namespace Quarvin::WrapperLib::Vst2
