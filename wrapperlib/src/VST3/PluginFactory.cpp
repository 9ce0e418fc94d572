#include "VST3/PluginFactory.h"

#include "VST3/sdk/ClassFactory.h"

#include "CLog.h"
#include "PopulatedPages.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <mutex>

#include "VST3/BaseController.h"

#ifndef SOLVANE_VENDOR_URL
#define SOLVANE_VENDOR_URL "https://www.quarvin.com"
#endif
#ifndef SOLVANE_VENDOR_EMAIL
#define SOLVANE_VENDOR_EMAIL "support@quarvin.com"
#endif

using namespace Steinberg;

namespace Quarvin::WrapperLib
{

namespace
{
const TUID kClassIdBytes = {'Q', 'u', 'a', 'r', 'A', 'V', 'I', 'S', 'S', 'O', 'L', '3', 'P', 'r', 'o', 'c'};
}
const FUID kBaseControllerUID = FUID::fromTUID(kClassIdBytes);

namespace
{
std::mutex sFactoryMutex;
Sdk::ClassFactory* sFactory = nullptr;

ControllerClass& InstalledClass()
{
    static ControllerClass installed{sizeof(BaseController),
                                     [](void* block) -> BaseController* { return new (block) BaseController(); }};
    return installed;
}

const PFactoryInfo& FactoryInfo()
{
    static const PFactoryInfo info(kPluginVendor, SOLVANE_VENDOR_URL, SOLVANE_VENDOR_EMAIL, PFactoryInfo::kUnicode);
    return info;
}

// The factory's last release deletes it; forget it then so that the next
// call builds a fresh one instead of handing out a dangling pointer.
// Runs inside release(), never under sFactoryMutex held by this thread.
void ForgetFactory(Sdk::ClassFactory* factory)
{
    std::lock_guard lock(sFactoryMutex);
    if (sFactory == factory)
        sFactory = nullptr;
}

const PClassInfo2& ClassInfo()
{
    static const PClassInfo2 info(kBaseControllerUID.toTUID(), PClassInfo::kManyInstances, kVstAudioEffectClass,
                                  kPluginName, 0, kPluginSubCategories, "", kPluginVersion, kPluginSdkVersion);
    return info;
}
} // namespace

void SetControllerClass(ControllerClass controllerClass)
{
    if (controllerClass.mConstruct != nullptr && controllerClass.mSize >= sizeof(BaseController))
        InstalledClass() = controllerClass;
}

FUnknown* CreateBaseControllerInstance(void*)
{
    try
    {
        // Its constructor writes nearly all of it (the MIDI tables are most):
        // the pages come in one call. The delete in release frees it as any.
        const ControllerClass made = InstalledClass();
        void* block = ::operator new(made.mSize);
        PopulatePages(block, made.mSize);
        BaseController* controller = nullptr;
        try
        {
            controller = made.mConstruct(block);
        }
        catch (...)
        {
            ::operator delete(block);
            throw;
        }
        return static_cast<Vst::IEditController*>(controller);
    }
    catch (...)
    {
        CLog::Log("internal", CLog::kError, "could not create instance of controller\n");
        return nullptr;
    }
}

IPluginFactory* GetPluginFactory()
{
    std::lock_guard lock(sFactoryMutex);
    // A factory whose last reference is being released on another thread
    // must not be revived: build a fresh one instead.
    if (sFactory && sFactory->TryAddRef())
        return sFactory;
    sFactory = new Sdk::ClassFactory(FactoryInfo(), &ForgetFactory);
    sFactory->RegisterClass(ClassInfo(), &CreateBaseControllerInstance);
    return sFactory;
}

} // namespace Quarvin::WrapperLib
