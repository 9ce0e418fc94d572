// The bundle's exported entry points. They live in the bundle target itself:
// the linker would drop them from an archive since nothing references them.

#include "Store/SoundStoreInstall.h"
#include "VST3/BaseController.h"
#include "VST3/PluginFactory.h"
#include "VST3/sdk/ModuleEntry.h"
#if SOLVANE_WITH_EDITOR
#include "GUI/ControllerEditor.h"
#include "GUI/SpeechOutput.h"
#endif

#include <pluginterfaces/base/fplatform.h>

namespace
{
// The product's controller: its preset browser is the sound store's.
class SolvaneController final : public Quarvin::WrapperLib::BaseController
{
public:
    bool IsSoundStoreEnabled() const override { return true; }
};

// The store module's browser, made for the instances that ask for it.
const bool kStoreInstalled = (Quarvin::JuceQuarvinLib::InstallSoundStore(), true);
const bool kControllerInstalled = (Quarvin::WrapperLib::InstallControllerClass<SolvaneController>(), true);
}  // namespace

#if SOLVANE_WITH_EDITOR
namespace
{
// Installed when the bundle is loaded, before the host creates a controller.
const bool kEditorInstalled = (Quarvin::WrapperLib::InstallControllerEditor(), true);
const bool kSpeechInstalled = (Quarvin::WrapperLib::InstallSpeechOutput(), true);
}  // namespace
#endif

extern "C"
{

SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return Quarvin::WrapperLib::GetPluginFactory();
}

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle)
{
    return Quarvin::WrapperLib::Sdk::ModuleEntry(sharedLibraryHandle);
}

SMTG_EXPORT_SYMBOL bool ModuleExit()
{
    return Quarvin::WrapperLib::Sdk::ModuleExit();
}

// The names some hosts look for (the macOS names).
SMTG_EXPORT_SYMBOL bool bundleEntry(void* sharedLibraryHandle) __attribute__((alias("ModuleEntry")));
SMTG_EXPORT_SYMBOL bool bundleExit() __attribute__((alias("ModuleExit")));

} // extern "C"
