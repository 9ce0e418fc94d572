#pragma once
// The bundle's one plug-in class and its process-wide factory.

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <cstddef>
#include <new>

namespace Quarvin::WrapperLib
{

class BaseController;

// "QuarAVIS" followed by "SOL3Proc".
extern const Steinberg::FUID kBaseControllerUID;
// "SOL3", first character in the most significant byte.
inline constexpr Steinberg::int32 kVst2UniqueId = ('S' << 24) | ('O' << 16) | ('L' << 8) | '3';

inline constexpr const char* kPluginName = "Solvane X3";
inline constexpr const char* kPluginVendor = "Quarvin";
inline constexpr const char* kPluginSubCategories = "Instrument|Synth";
inline constexpr const char* kPluginVersion = "3.9.1.1843";
inline constexpr const char* kPluginSdkVersion = "VST 3.6.13";

// The process-wide factory with one more reference (the caller's). The
// factory deletes itself when the last reference goes; a later call makes
// a new one.
Steinberg::IPluginFactory* GetPluginFactory();

// Create function of the one class: a new controller as its
// IEditController, or null (logged) when construction throws.
Steinberg::FUnknown* CreateBaseControllerInstance(void* context);

// The class the factory makes: the bundle's product controller, set when
// the bundle loads; the base controller until then.
struct ControllerClass
{
    std::size_t mSize = 0;
    // Constructs the controller in a block of mSize bytes.
    BaseController* (*mConstruct)(void* block) = nullptr;
};
void SetControllerClass(ControllerClass controllerClass);

template <class Controller>
void InstallControllerClass()
{
    SetControllerClass({sizeof(Controller), [](void* block) -> BaseController* { return new (block) Controller(); }});
}

} // namespace Quarvin::WrapperLib
