#pragma once
// Which browser model a plug-in instance makes: a plain one unless a
// module installed in the bundle (the sound store) registers its own.

#include <functional>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class IPresetLoadTarget;
class IPresetManager;
class PresetBrowserModel;

using PresetBrowserFactory = std::function<std::unique_ptr<PresetBrowserModel>(
    const std::string& databasePath, IPresetLoadTarget* loadTarget, IPresetManager* manager)>;

// Set once when the bundle loads, before any instance makes its browser.
void SetPresetBrowserFactory(PresetBrowserFactory factory);

// Throws what the model's constructor throws.
std::unique_ptr<PresetBrowserModel> MakePresetBrowserModel(const std::string& databasePath,
                                                           IPresetLoadTarget* loadTarget, IPresetManager* manager);

} // namespace Quarvin::JuceQuarvinLib
