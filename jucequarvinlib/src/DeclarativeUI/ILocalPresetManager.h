#pragma once
// What a local preset browser asks of the manager that keeps the presets of
// a group of parameters, and how the manager tells the browser that a
// target's preset name changed. The manager lives with the actions, the
// browsers with the controls: both meet here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class ILocalPresetManager;

class LocalPresetGuiHandler
{
public:
    virtual ~LocalPresetGuiHandler();
    virtual void OnPresetNameChanged(std::size_t /*target*/, const std::string& /*name*/) {}

    // Set by the manager when it binds the handler; null until then.
    ILocalPresetManager* mLocalPresetManager = nullptr;
};

class ILocalPresetManager
{
public:
    virtual ~ILocalPresetManager() = default;

    virtual void RefreshPresetLists() = 0;
    virtual const std::vector<std::string>& GetFactoryPresets() const = 0;
    virtual const std::vector<std::string>& GetUserPresets() const = 0;
    virtual std::string GetPresetNameFromIdx(std::size_t index) = 0;
    virtual bool LoadPreset(std::size_t index, std::size_t target) = 0;
    virtual bool SavePreset(const std::string& name, std::size_t target, bool mustBeNew) = 0;
    virtual bool RemovePreset(std::size_t index) = 0;
    virtual std::string GetErrorMessage() const = 0;
    virtual std::string GetPresetNameOfTarget(std::size_t target) = 0;
    virtual void SetPresetNameOfTarget(std::size_t target, const std::string& name) = 0;
    // A handler going away must not be called again.
    virtual void RemoveHandler(LocalPresetGuiHandler* handler) = 0;
};

inline LocalPresetGuiHandler::~LocalPresetGuiHandler()
{
    if (mLocalPresetManager)
        mLocalPresetManager->RemoveHandler(this);
    mLocalPresetManager = nullptr;
}

}  // namespace Quarvin::JuceQuarvinLib
