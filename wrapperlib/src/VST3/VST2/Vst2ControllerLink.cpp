#include "VST3/VST2/Vst2Wrapper.h"

#include "VST3/BaseController.h"

namespace Quarvin::WrapperLib::Vst2
{
void LinkNotifierToController(Steinberg::Vst::IEditController* controller, Quarvin::NKSHostNotifier* notifier)
{
    if (auto* baseController = dynamic_cast<BaseController*>(controller))
        baseController->SetVst2HostLink(notifier);
}
} // namespace Quarvin::WrapperLib::Vst2
