#include "VST3/VST2/Vst2Wrapper.h"

#if __has_include("VST3/BaseController.h")
#include "VST3/BaseController.h"
#define SOLVANE_VST2_LINKS_CONTROLLER 1
#else
#define SOLVANE_VST2_LINKS_CONTROLLER 0
#endif

namespace Quarvin::WrapperLib::Vst2
{
namespace
{
template <typename Controller>
void StoreHostLink([[maybe_unused]] Controller* controller, [[maybe_unused]] Quarvin::NKSHostNotifier* notifier)
{
    if constexpr (requires { controller->SetVst2HostLink(notifier); })
        controller->SetVst2HostLink(notifier);
}
} // namespace

void LinkNotifierToController([[maybe_unused]] Steinberg::Vst::IEditController* controller,
                              [[maybe_unused]] Quarvin::NKSHostNotifier* notifier)
{
#if SOLVANE_VST2_LINKS_CONTROLLER
    if (auto* baseController = dynamic_cast<BaseController*>(controller))
        StoreHostLink(baseController, notifier);
#endif
}
} // namespace Quarvin::WrapperLib::Vst2
