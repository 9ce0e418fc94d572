#pragma once
// Which browser model a plug-in instance makes: a plain one unless the
// instance asks for the sound store and a module installed in the bundle
// (the store) registered its own.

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

// Whether a module registered its browser (the bundle carries the store).
bool HasPresetBrowserFactory();

// Throws what the model's constructor throws.
std::unique_ptr<PresetBrowserModel> MakePresetBrowserModel(const std::string& databasePath,
                                                           IPresetLoadTarget* loadTarget, IPresetManager* manager,
                                                           bool withSoundStore = true);

} // namespace Quarvin::JuceQuarvinLib
