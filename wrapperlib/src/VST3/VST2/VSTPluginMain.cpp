// The VST 2.4 entry of the bundle.
#include "VST3/PluginFactory.h"
#include "VST3/VST2/Vst2Wrapper.h"

namespace
{
// Handed on as a function rather than called here, which leaves the moment of the call to
// CreateVst2Effect.
Steinberg::IPluginFactory* GetBundleFactory()
{
    return Quarvin::WrapperLib::GetPluginFactory();
}
} // namespace

// C linkage and default visibility keep the symbol unmangled and exported, so a host can look it
// up by name.
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback hostCallback)
{
    return Quarvin::WrapperLib::Vst2::CreateVst2Effect(hostCallback, GetBundleFactory,
                                                       Quarvin::WrapperLib::kBaseControllerUID.toTUID(),
                                                       Quarvin::WrapperLib::kVst2UniqueId);
}
